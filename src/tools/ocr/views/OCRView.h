#pragma once

// The whole content of the text-recognition window ("Extract Text"): an
// action row with the source panel's toggle, the title and the Save and
// Copy buttons; a workspace whose leading side panel is the source sidebar
// and whose main area edits the recognised text, with a placeholder while
// there is none; and a status area with the model's error, its message, a
// spinner and Cancel while it works. It only chooses what to show: every
// action calls the model, the permission (through the sidebar) or the
// capture action its creator hands in. Always dark, whatever the system's
// appearance.

#include <QWidget>

#include <functional>

class QLabel;
class QTextEdit;

namespace pierlane {

class ActivitySpinner;
class CompanionButton;
class DeskToolActionButton;
class DeskToolPanelToggle;
class DeskToolWorkspace;
class OCRModel;
class OCRSourceSidebar;
class ScreenCapturePermission;
class SystemAppearance;

class OCRView : public QWidget {
    Q_OBJECT

public:
    // The source panel's width and the least width left to the editor.
    static constexpr int panelWidth = 224;
    static constexpr int minimumContentWidth = 400;

    // `model`, `permission` and `appearance` outlive the view; `capture`
    // starts a region capture from the sidebar. `showsSource`: whether the
    // source panel shows at first.
    OCRView(OCRModel& model, ScreenCapturePermission& permission, std::function<void()> capture,
            SystemAppearance& appearance, bool showsSource = true, QWidget* parent = nullptr);

    bool showsSource() const { return m_showsSource; }
    void setShowsSource(bool shows);

    // The window's exit command (Escape where no control takes it): cancels
    // the work while the model is busy, otherwise hides the source panel.
    void exitCommand();

    // The parts, for the window's tests and the developer renderings.
    DeskToolPanelToggle* sourceToggle() const { return m_toggle; }
    QLabel* titleLabel() const { return m_title; }
    CompanionButton* saveButton() const { return m_save; }
    DeskToolActionButton* copyButton() const { return m_copy; }
    DeskToolWorkspace* workspace() const { return m_workspace; }
    OCRSourceSidebar* sidebar() const { return m_sidebar; }
    QTextEdit* editor() const { return m_editor; }
    QWidget* placeholder() const { return m_placeholder; }
    QLabel* placeholderTitle() const { return m_placeholderTitle; }
    QLabel* placeholderLine() const { return m_placeholderLine; }
    QWidget* errorRow() const { return m_errorRow; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* messageLabel() const { return m_message; }
    ActivitySpinner* progressIndicator() const { return m_progress; }
    CompanionButton* cancelButton() const { return m_cancel; }

signals:
    void showsSourceChanged(bool shows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build(SystemAppearance& appearance, std::function<void()> capture);
    QWidget* buildEditor();
    QWidget* buildStatusArea(SystemAppearance& appearance);
    void refresh();
    void editorEdited();
    void applyLineSpacing();

    OCRModel& m_model;
    ScreenCapturePermission& m_permission;
    bool m_showsSource = true;
    QWidget* m_backdrop = nullptr;
    DeskToolPanelToggle* m_toggle = nullptr;
    QLabel* m_title = nullptr;
    CompanionButton* m_save = nullptr;
    DeskToolActionButton* m_copy = nullptr;
    DeskToolWorkspace* m_workspace = nullptr;
    OCRSourceSidebar* m_sidebar = nullptr;
    QWidget* m_editorArea = nullptr;
    QTextEdit* m_editor = nullptr;
    QWidget* m_placeholder = nullptr;
    QLabel* m_placeholderTitle = nullptr;
    QLabel* m_placeholderLine = nullptr;
    QWidget* m_errorRow = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_message = nullptr;
    ActivitySpinner* m_progress = nullptr;
    CompanionButton* m_cancel = nullptr;
    bool m_writingEditor = false;
};

} // namespace pierlane
