#pragma once

// The "Script Reader" window's controller: it opens the window from
// anywhere in the application, reads a script from a plain-text, RTF or PDF
// file (off the main thread, so a slow or hostile file never holds the
// interface), puts the pasteboard's text into the reader, and keeps the
// notch and the model in step when the window opens and closes: opening or
// closing pauses reading and makes the notch leave the script tab.
//
// The window itself is a view above this library; the controller reaches it
// through ScriptEditorWindow, made on the first show. Main thread only.

#include "foundation/SerialWorker.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace pierlane {

class AppNotifications;
class Pasteboard;
class PdfPageRenderer;
class TeleprompterModel;

// What the controller asks of the window.
class ScriptEditorWindow {
public:
    virtual ~ScriptEditorWindow() = default;
    // Puts a fresh editor into the window (on the voice-model sheet when
    // `models` is set) and brings the window to the front.
    virtual void present(bool models) = 0;
    // Hides the window (it is kept for the next show).
    virtual void orderOut() = 0;
    virtual bool isShown() const = 0;
    // Lets the user pick one plain-text, RTF or PDF file as a sheet on the
    // window; `chosen` gets its path, or is not called when cancelled.
    virtual void chooseFile(std::function<void(const QString& path)> chosen) = 0;
    // The standard alert with `text`, as a sheet on the window.
    virtual void showAlert(const QString& text) = 0;
};

class TeleprompterWindowController : public QObject {
    Q_OBJECT

public:
    struct Environment {
        // Required, outliving the controller.
        TeleprompterModel* model = nullptr;
        AppNotifications* notifications = nullptr;
        // The session's pasteboard; none: pasting finds no text.
        Pasteboard* pasteboard = nullptr;
        // Reads the text of imported PDFs; none: every PDF is refused.
        PdfPageRenderer* pdf = nullptr;
        // Whether presentation mode is on: the window then does not open.
        std::function<bool()> presentationMode;
        // Opens the notch on the script tab.
        std::function<void()> openReader;
        // Makes the window; `read` is the editor's read action and `closed`
        // is called when the user closes the window.
        std::function<std::unique_ptr<ScriptEditorWindow>(std::function<void()> read, std::function<void()> closed)>
            makeWindow;
    };

    explicit TeleprompterWindowController(Environment environment, QObject* parent = nullptr);
    ~TeleprompterWindowController() override;

    // Opens or raises the window, on the voice-model sheet with `models`.
    // Nothing while presentation mode is on.
    void show(bool models);
    // Lets the user pick a file and reads it into the model; nothing
    // without a window.
    void importScript();
    // Reads the file at `path` into the model off the main thread; a file
    // that cannot be read is reported as an alert on the window and the
    // script stays as it was.
    void importFile(const QString& path);
    // The pasteboard's text becomes the script and the notch opens on it;
    // without text the window opens instead.
    void pasteAndRead();
    // The editor's read action: pause, hide the window, open the reader.
    void read();
    // The window was closed by the user.
    void windowClosed();

    ScriptEditorWindow* window() const { return m_window.get(); }
    // An import is being read.
    bool importing() const { return m_importing; }

signals:
    // An import ended: the script was replaced, or `failure` is the alert
    // that was shown.
    void importFinished(bool imported, const QString& failure);

private:
    Environment m_environment;
    std::unique_ptr<ScriptEditorWindow> m_window;
    SerialWorker m_reader;
    bool m_importing = false;
};

} // namespace pierlane
