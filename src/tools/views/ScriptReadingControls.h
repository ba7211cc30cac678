#pragma once

// The reading controls of the script reader, each bound to the model:
// reading mode, visible lines, text size, word highlight and, in timed mode,
// scroll speed. They keep no state: every control shows the model's value
// and writes through its setter. ScriptReadingOptions is the dark panel
// around them that the notch shows as a popover; ScriptPrivacyView is the
// "Read privately" panel.

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QSlider;
class QVBoxLayout;

namespace pierlane {

class RecordingOptions;
class RecordingSession;
class SystemAppearance;
class TeleprompterModel;

// One segment of the reader's segmented pickers (reading mode, visible
// lines): its title on a dark segment, the chosen one brighter. Sized by its
// title, so a row of them fits the editor's side panel.
class ScriptSegmentButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ScriptSegmentButton(const QString& title, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A word highlight option: a dot in the option's colour and its title in a
// box of the row's width, the chosen one on a brighter ground with a border
// in its own colour.
class ScriptHighlightButton : public QAbstractButton {
    Q_OBJECT

public:
    ScriptHighlightButton(const QString& title, const QColor& colour, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};

class ScriptReadingControls : public QWidget {
    Q_OBJECT

public:
    ScriptReadingControls(TeleprompterModel& model, SystemAppearance& appearance, QWidget* parent = nullptr);

    // What the controls show now, for tests.
    QString modeDescription() const;
    QString sizeReadout() const;
    QString speedReadout() const;
    bool showsSpeed() const;
    QAbstractButton* modeButton(int index) const;
    QAbstractButton* linesButton(int lines) const;
    QAbstractButton* highlightButton(int index) const;
    QSlider* sizeSlider() const { return m_size; }
    QSlider* speedSlider() const { return m_speed; }

private:
    void refresh();

    TeleprompterModel& m_model;
    QList<QAbstractButton*> m_modes;
    QList<QAbstractButton*> m_lines;
    QList<QAbstractButton*> m_highlights;
    QLabel* m_description = nullptr;
    QLabel* m_sizeReadout = nullptr;
    QSlider* m_size = nullptr;
    QWidget* m_speedSection = nullptr;
    QLabel* m_speedReadout = nullptr;
    QSlider* m_speed = nullptr;
};

// "Reading options" over the controls, 310 wide, on the reader's canvas.
class ScriptReadingOptions : public QWidget {
    Q_OBJECT

public:
    ScriptReadingOptions(TeleprompterModel& model, SystemAppearance& appearance, QWidget* parent = nullptr);
};

class ScriptPrivacyView : public QWidget {
    Q_OBJECT

public:
    // `hideOverlays` turns presentation mode on (which pauses the reader and
    // takes the floating windows off the screen).
    ScriptPrivacyView(RecordingOptions& options, RecordingSession& recording, SystemAppearance& appearance,
                      std::function<void()> hideOverlays, QWidget* parent = nullptr);

    QCheckBox* hideNotchToggle() const { return m_toggle; }

private:
    void refresh();

    RecordingOptions& m_options;
    RecordingSession& m_recording;
    QCheckBox* m_toggle = nullptr;
};

} // namespace pierlane
