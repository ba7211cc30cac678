#pragma once

// The workbench's working area once an action is chosen: the action's title
// with an add button, a hint, then the page list with its selection and
// editing controls (or, with no pages, an invitation to add PDFs), and the
// export button. It keeps no state of its own: every count and enabled state
// follows the model, and edits go straight to the model's assembly.

#include "tools/pdf/PDFWorkbenchValues.h"

#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QStackedWidget;
class QToolButton;

namespace pierlane {

class PDFWorkbenchButton;
class PDFWorkbenchModel;
class PierLaneIcon;
class SystemAppearance;

class PDFWorkbenchWorkspace : public QWidget {
    Q_OBJECT
public:
    PDFWorkbenchWorkspace(PDFWorkbenchModel& model, PDFWorkbenchAction action, std::function<void()> importFiles,
                          std::function<void()> exportPages, SystemAppearance& appearance,
                          QWidget* parent = nullptr);

    PDFWorkbenchAction action() const { return m_action; }
    void setAction(PDFWorkbenchAction action);

    // The per-action texts, word for word.
    static QString title(PDFWorkbenchAction action);
    static QString symbol(PDFWorkbenchAction action);
    static QString hint(PDFWorkbenchAction action);

    // The parts, for the window's tests and for a look at it.
    QLabel* titleLabel() const { return m_title; }
    QLabel* hintLabel() const { return m_hint; }
    PDFWorkbenchButton* addButton() const { return m_add; }
    PDFWorkbenchButton* emptyAddButton() const { return m_emptyAdd; }
    QWidget* emptyState() const { return m_empty; }
    QWidget* pageArea() const { return m_pageArea; }
    QLabel* selectionText() const { return m_selectionText; }
    QToolButton* selectionMenu() const { return m_selectionMenu; }
    PDFWorkbenchButton* moveUpButton() const { return m_moveUp; }
    PDFWorkbenchButton* moveDownButton() const { return m_moveDown; }
    PDFWorkbenchButton* rotateButton() const { return m_rotate; }
    PDFWorkbenchButton* removeButton() const { return m_remove; }
    QListWidget* pageList() const { return m_list; }
    PDFWorkbenchButton* exportButton() const { return m_exportButton; }
    void selectAll();
    void deselectAll();

private:
    PDFWorkbenchButton* pageAction(const QString& title, const QString& symbol, std::function<void()> action);
    void editAssembly(const std::function<void(PDFWorkbenchAssembly&)>& edit);
    void follow();
    void syncList();
    void listSelectionChanged();

    PDFWorkbenchModel& m_model;
    PDFWorkbenchAction m_action;
    SystemAppearance& m_appearance;
    std::function<void()> m_importFiles;
    std::function<void()> m_export;
    bool m_syncing = false;

    PierLaneIcon* m_titleIcon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_hint = nullptr;
    PDFWorkbenchButton* m_add = nullptr;
    QStackedWidget* m_content = nullptr;
    QWidget* m_empty = nullptr;
    PDFWorkbenchButton* m_emptyAdd = nullptr;
    QWidget* m_pageArea = nullptr;
    QWidget* m_selectionRow = nullptr;
    QLabel* m_selectionText = nullptr;
    QToolButton* m_selectionMenu = nullptr;
    QWidget* m_pageActions = nullptr;
    PDFWorkbenchButton* m_moveUp = nullptr;
    PDFWorkbenchButton* m_moveDown = nullptr;
    PDFWorkbenchButton* m_rotate = nullptr;
    PDFWorkbenchButton* m_remove = nullptr;
    QListWidget* m_list = nullptr;
    PDFWorkbenchButton* m_exportButton = nullptr;
};

} // namespace pierlane
