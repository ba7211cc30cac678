#pragma once

// The text-recognition window controller, reduced to what the shell drives:
// showing its window, the two captures, and the state the quit clears. The
// recognition itself is not built yet; the controller records each request.

#include <QObject>

#include <optional>

namespace pierlane {

// The state of a capture in progress.
class OCRModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isCapturing READ isCapturing NOTIFY isCapturingChanged)
public:
    using QObject::QObject;

    bool isCapturing() const { return m_capturing; }
    void setCapturing(bool capturing);
    // Ends a capture in progress.
    void cancel();
    int cancelCount() const { return m_cancelCount; }

signals:
    void isCapturingChanged(bool isCapturing);

private:
    bool m_capturing = false;
    int m_cancelCount = 0;
};

class OCRWindowController : public QObject {
    Q_OBJECT
public:
    explicit OCRWindowController(QObject* parent = nullptr);

    void show();
    // Recognises the text of the display under the pointer and copies it.
    void captureFullScreen();
    // Lets the user drag an area, recognises it and copies its text.
    void captureSelectedArea();

    // The clipboard's change count when a hot key capture began; the quit
    // clears it.
    std::optional<qint64> shortcutClipboardChange;
    // Whether the window comes back once a capture ends; the quit clears it.
    bool restoreAfterCapture = false;

    OCRModel& model() { return m_model; }

    int showCount() const { return m_showCount; }
    int fullScreenCaptureCount() const { return m_fullScreenCaptures; }
    int selectedAreaCaptureCount() const { return m_selectedAreaCaptures; }

private:
    OCRModel m_model;
    int m_showCount = 0;
    int m_fullScreenCaptures = 0;
    int m_selectedAreaCaptures = 0;
};

} // namespace pierlane
