#pragma once

// The whole content of the "Script Reader" window: the script column (the
// text editor bound to the model, its word count, the import button and the
// footer that says whether the script is saved), the side panel (the
// preview card, the reading controls and the voice model section) and the
// read button (Ctrl+Return). It holds no data of its own beyond the voice
// model sheet's flag: every edit goes to the model, which saves it.

#include <QWidget>

#include <functional>

class QDialog;
class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace pierlane {

class DeskToolActionButton;
class ScriptModelStore;
class SystemAppearance;
class TeleprompterModel;

class TeleprompterEditorView : public QWidget {
    Q_OBJECT

public:
    // `read` opens the reader; `importScript` opens the import panel.
    TeleprompterEditorView(TeleprompterModel& model, ScriptModelStore& models, SystemAppearance& appearance,
                           bool showsModels, std::function<void()> read, std::function<void()> importScript,
                           QWidget* parent = nullptr);
    ~TeleprompterEditorView() override;

    QString readTitle() const;
    QString footerStatus() const;
    QString savedText() const;
    QString wordCountText() const;
    bool showsModels() const { return m_showsModels; }
    void setShowsModels(bool shows);
    // The read button's action (also Ctrl+Return).
    void readAction();

    QPlainTextEdit* editor() const { return m_editor; }
    DeskToolActionButton* readButton() const { return m_read; }
    QWidget* placeholder() const { return m_placeholder; }
    QDialog* modelSheet() const { return m_sheet; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void syncEditor();
    bool modelReady() const;

    TeleprompterModel& m_model;
    ScriptModelStore& m_models;
    SystemAppearance& m_appearance;
    std::function<void()> m_readReader;
    bool m_showsModels = false;
    bool m_syncing = false;
    QPlainTextEdit* m_editor = nullptr;
    QWidget* m_placeholder = nullptr;
    QLabel* m_words = nullptr;
    QLabel* m_saved = nullptr;
    QLabel* m_status = nullptr;
    DeskToolActionButton* m_read = nullptr;
    QLabel* m_modelTitle = nullptr;
    QLabel* m_modelDetail = nullptr;
    QWidget* m_download = nullptr;
    QLabel* m_downloadText = nullptr;
    QProgressBar* m_downloadBar = nullptr;
    DeskToolActionButton* m_modelButton = nullptr;
    QDialog* m_sheet = nullptr;
};

} // namespace pierlane
