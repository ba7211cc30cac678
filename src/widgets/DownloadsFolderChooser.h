#pragma once

// The Downloads widget's folder dialog: folders only, in no window, one at a
// time (asking again while it is open brings it forward). The dialog answers
// only a confirmed folder; cancelling answers nothing. When the chooser goes,
// an open dialog goes with it.

#include <QPointer>
#include <QString>

#include <functional>

class QFileDialog;

namespace pierlane {

class DownloadsFolderChooser {
public:
    DownloadsFolderChooser() = default;
    ~DownloadsFolderChooser();
    DownloadsFolderChooser(const DownloadsFolderChooser&) = delete;
    DownloadsFolderChooser& operator=(const DownloadsFolderChooser&) = delete;

    // Opens the dialog in `startFolder`, or brings the open one forward; a
    // confirmed folder goes to `chosen`.
    void choose(const QString& startFolder, std::function<void(const QString&)> chosen);

    // The open dialog; none when it is closed.
    QFileDialog* dialog() const;

private:
    QPointer<QFileDialog> m_dialog;
};

} // namespace pierlane
