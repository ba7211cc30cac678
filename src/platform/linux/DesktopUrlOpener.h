#pragma once

// Opens files, web pages and mail addresses the way the desktop does, through
// xdg-open, started in the user's home (launchFolder()). Qt's own opener
// starts xdg-open in this process's working folder, which the program it
// hands the address to then inherits: a file manager or editor opened from
// the shell would start wherever PierLane happened to be launched from.
//
// While an opener exists, QDesktopServices::openUrl hands it every address of
// its schemes, so each part of the shell that opens an address goes through
// it without knowing. Without xdg-open on the search path when the opener is
// made, Qt's own opener keeps the addresses. Main thread only.

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <vector>

namespace pierlane {

class ChildProcess;

class DesktopUrlOpener : public QObject {
    Q_OBJECT
public:
    // The schemes handed to the opener.
    static const QStringList& schemes();

    explicit DesktopUrlOpener(QObject* parent = nullptr);
    ~DesktopUrlOpener() override;

    // Starts xdg-open for `url`; false when there is no xdg-open or it could
    // not be started.
    bool open(const QUrl& url);

public slots:
    // QDesktopServices's handler: open(), else Qt's own opener.
    void openUrl(const QUrl& url);

private:
    // Whether QDesktopServices hands addresses here.
    bool m_installed = false;
    // Kept until they end, so that they are reaped.
    std::vector<std::unique_ptr<ChildProcess>> m_children;
};

} // namespace pierlane
