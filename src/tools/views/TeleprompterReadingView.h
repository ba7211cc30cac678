#pragma once

// The notch's script tab: a header with the reader's state, the reading
// surface, a thin progress bar and one row of controls; without a script a
// short invitation to paste or write one. It owns no reading logic: every
// button calls the model, the window controller or opens one of three
// popovers (reading options, privacy, the voice failure). Leaving the
// screen pauses reading.

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace pierlane {

class CompanionButton;
class DeskToolActionButton;
class ScriptModelStore;
class ScriptProgressBar;
class ScriptReadingSurface;
class SystemAppearance;
class TeleprompterModel;

class TeleprompterReadingView : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        // TeleprompterWindowController::show(models).
        std::function<void(bool models)> showWindow;
        std::function<void()> pasteAndRead;
        // The privacy panel for the popover (the recorder's options).
        std::function<QWidget*(QWidget* parent)> makePrivacyView;
    };

    TeleprompterReadingView(TeleprompterModel& model, ScriptModelStore& models, SystemAppearance& appearance,
                            Actions actions, QWidget* parent = nullptr);
    ~TeleprompterReadingView() override;

    // The derived texts, as drawn now.
    QString status() const;
    QString primaryTitle() const;
    QString primarySymbol() const;
    bool primaryEnabled() const;
    QString sentenceCounter() const;
    QString progressValue() const;
    // Runs the primary button's action.
    void primaryAction();

    DeskToolActionButton* primaryButton() const { return m_primary; }
    QWidget* emptyState() const { return m_empty; }
    QWidget* readingContent() const { return m_content; }
    ScriptReadingSurface* surface() const { return m_surface; }
    QAbstractButton* pasteButton() const;
    // How much of the progress bar is filled as drawn now, 0...1.
    double progressShown() const;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    bool modelReady() const;
    void showPopover(QWidget* content, QWidget* anchor);

    TeleprompterModel& m_model;
    ScriptModelStore& m_models;
    SystemAppearance& m_appearance;
    Actions m_actions;
    QWidget* m_statusPill = nullptr;
    QLabel* m_statusDot = nullptr;
    QLabel* m_statusText = nullptr;
    QLabel* m_counter = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_empty = nullptr;
    ScriptReadingSurface* m_surface = nullptr;
    ScriptProgressBar* m_progress = nullptr;
    DeskToolActionButton* m_primary = nullptr;
    DeskToolActionButton* m_paste = nullptr;
    CompanionButton* m_previous = nullptr;
    CompanionButton* m_next = nullptr;
};

} // namespace pierlane
