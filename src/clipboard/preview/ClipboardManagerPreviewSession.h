#pragma once

// One run of the clipboard preview mode: a synthetic history service and two
// ordinary windows over it, the history library and the notch's clipboard
// tab on a notch surface of its own, in light or dark, wide or narrow, full,
// empty or switched off. Nothing is saved, no pasteboard is read and nothing goes to the
// network. Main thread only.

#include "clipboard/ClipboardManagerService.h"

#include <QList>
#include <QObject>
#include <QPalette>
#include <QSet>
#include <QString>

#include <memory>

class QWidget;

namespace pierlane {

class AppNotifications;
class SystemAppearance;

class ClipboardManagerPreviewSession : public QObject {
    Q_OBJECT

public:
    // `options`: the arguments after the mode flag, each one of "--dark",
    // "--light", "--narrow", "--empty" and "--welcome". Without "--dark" or
    // "--light" the windows follow the dark or light of `appearance`, which
    // outlives the session. The library window becoming key is posted on
    // `notifications`. `sample`: the synthetic history the windows show
    // (none with "--empty"), which the caller makes.
    ClipboardManagerPreviewSession(SystemAppearance& appearance, AppNotifications& notifications,
                                   const QSet<QString>& options, QList<ClipboardManagerItem> sample,
                                   QObject* parent = nullptr);
    ~ClipboardManagerPreviewSession() override;

    ClipboardManagerService& service() const { return *m_service; }
    const QSet<QString>& options() const { return m_options; }
    // The library window first, then the notch window, once built.
    const QList<QWidget*>& windows() const { return m_windows; }

    // Builds and shows both windows and prints the ready line.
    void applicationDidFinishLaunching();
    // Closing the last window ends the run.
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
    // The library window announces that it became the active window, as the
    // real history window does; any other window is ignored.
    void windowDidBecomeKey(QWidget* window);

    // The ready line printed on standard output.
    static QString readyLine();
    // Writes `line` and a newline on standard output and flushes it, so a
    // script reading the pipe sees it at once.
    static void printLine(const QString& line);
    // The colours the windows take for dark or light.
    static QPalette palette(bool dark);

    static constexpr int libraryWidth = 1080;
    static constexpr int narrowLibraryWidth = 520;
    static constexpr int libraryHeight = 580;
    static constexpr int libraryMinimumHeight = 460;
    static constexpr int notchWidth = 480;
    static constexpr int notchHeight = 274;
    static constexpr int paneWidth = 384;
    static constexpr int paneHeight = 164;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildLibrary();
    QWidget* buildNotch();
    void placeNotch(QWidget* notch, QWidget* library) const;
    void applyAppearance();
    void openLibrary();

    AppNotifications& m_notifications;
    std::unique_ptr<ClipboardManagerService> m_service;
    SystemAppearance& m_appearance;
    QSet<QString> m_options;
    QList<QWidget*> m_windows;
    bool m_raiseNotchOnActivation = false;
};

} // namespace pierlane
