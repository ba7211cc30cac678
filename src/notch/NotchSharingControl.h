#pragma once

// The eye button in the open notch's tab bar: it shows whether the notch is
// asked to stay out of screen captures and opens a small dark popover with
// two switches, the capture exclusion of the notch windows and the hiding of
// the notch in this application's own recordings. On this desktop the
// exclusion is honoured by the application's own captures only; the texts
// say "requested", never that other programs obey it.

#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;

namespace pierlane {

class OverlayPrivacyController;
class RecordingOptions;
class RecordingSession;

class NotchSharingControl : public QWidget {
    Q_OBJECT

public:
    NotchSharingControl(OverlayPrivacyController& privacy, RecordingOptions& options, RecordingSession& recording,
                        double width, QWidget* parent = nullptr);
    ~NotchSharingControl() override;

    // Hiding is requested (the capture exclusion of the notch is on).
    bool hidingRequested() const;
    // A take is being prepared, counted down, started, recorded or stopped.
    bool recordingInProgress() const;

    QString symbolName() const;  // "eye.slash" or "eye"
    QColor symbolColour() const; // pale green when hiding, else secondary
    QString accessibilityValue() const;

    double slotWidth() const { return m_width; }
    void setSlotWidth(double width);

    // The popover is shown.
    bool isOpen() const { return m_isOpen; }
    void setOpen(bool open);
    // The popover while it is open.
    QWidget* popover() const { return m_popover; }
    QCheckBox* captureSwitch() const { return m_captureSwitch; }
    QCheckBox* recordingsSwitch() const { return m_recordingsSwitch; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* stopNote() const { return m_stopNote; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void buildPopover();

    OverlayPrivacyController& m_privacy;
    RecordingOptions& m_options;
    RecordingSession& m_recording;
    double m_width = 0;
    bool m_isOpen = false;
    bool m_pressed = false;
    QPointer<QWidget> m_popover;
    QCheckBox* m_captureSwitch = nullptr;
    QCheckBox* m_recordingsSwitch = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_stopNote = nullptr;
};

} // namespace pierlane
