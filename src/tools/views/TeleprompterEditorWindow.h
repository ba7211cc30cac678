#pragma once

// The "Script Reader" window: 880 x 740 at first (at least 760 x 580),
// centred, always dark, kept when closed and shown again by the next show.
// Each show puts a fresh editor in it. Its import panel and alerts are
// sheets on it (window-modal dialogs).

#include "tools/TeleprompterWindowController.h"
#include "widgets/kit/FileDialogFolders.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QFileDialog;
class QMessageBox;

namespace pierlane {

class ScriptModelStore;
class SystemAppearance;
class TeleprompterEditorView;
class TeleprompterModel;
class WindowActivation;

class TeleprompterEditorWindow : public QWidget, public ScriptEditorWindow {
    Q_OBJECT

public:
    struct Parts {
        TeleprompterModel* model = nullptr;
        ScriptModelStore* models = nullptr;
        SystemAppearance* appearance = nullptr;
        std::function<void()> read;
        std::function<void()> closed;
        std::function<void()> importScript;
        // Adds the window to the capture-privacy registry.
        std::function<void(QWidget*)> registerWindow;
        // Brings the window back to the user on every present(); none: Qt's
        // own requests only.
        WindowActivation* activation = nullptr;
    };

    explicit TeleprompterEditorWindow(Parts parts);
    ~TeleprompterEditorWindow() override;

    void present(bool models) override;
    void orderOut() override;
    bool isShown() const override;
    void chooseFile(std::function<void(const QString& path)> chosen) override;
    void showAlert(const QString& text) override;

    TeleprompterEditorView* editor() const { return m_editor; }
    QMessageBox* alert() const;
    QFileDialog* filePanel() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Parts m_parts;
    TeleprompterEditorView* m_editor = nullptr;
    QPointer<QMessageBox> m_alert;
    QPointer<QFileDialog> m_panel;
    FileDialogFolders m_folders;
};

} // namespace pierlane
