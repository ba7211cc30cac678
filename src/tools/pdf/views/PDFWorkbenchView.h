#pragma once

// The whole content of the PDF workbench window: a dark card with a header,
// a middle region (the entry screen with the three actions, or the chosen
// action's workspace) and a footer with the status line, the details and the
// Cancel, Show in Folder and Clear buttons. The whole card takes dropped PDFs.
// The model does the work; the view tells its host when it switches between
// the entry screen and an action, so that the window grows or shrinks.

#include "tools/pdf/PDFWorkbenchValues.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMessageBox;
class QStackedWidget;
class QToolButton;

namespace pierlane {

class ActivitySpinner;
class FileReveal;
class PDFWorkbenchButton;
class PDFWorkbenchModel;
class PDFWorkbenchWorkspace;
class PierLaneIcon;
class SystemAppearance;

class PDFWorkbenchView : public QWidget {
    Q_OBJECT
public:
    // `expanded`: an action's workspace shows; `reduceMotion`: resize at once.
    using PresentationChanged = std::function<void(bool expanded, bool reduceMotion)>;

    struct Callbacks {
        std::function<void()> importFiles;
        std::function<void()> exportPages;
        PresentationChanged presentationChanged;
    };

    // `appearance` and `reveal` (which may be null: nothing is revealed)
    // outlive the view.
    PDFWorkbenchView(PDFWorkbenchModel& model, Callbacks callbacks, SystemAppearance& appearance,
                     FileReveal* reveal, std::optional<PDFWorkbenchAction> action = std::nullopt,
                     QWidget* parent = nullptr);
    ~PDFWorkbenchView() override;

    const std::optional<PDFWorkbenchAction>& action() const { return m_action; }
    void select(std::optional<PDFWorkbenchAction> action);
    void collapse();
    void clear();
    void cancel();
    void showInFinder();
    bool dropTargeted() const { return m_dropTargeted; }
    bool showingDetails() const;
    void setShowingDetails(bool showing);

    // The entry screen's texts, word for word.
    static QString subtitle(PDFWorkbenchAction action);

    // The parts, for tests and for a look at the window.
    PDFWorkbenchButton* collapseButton() const { return m_collapse; }
    QWidget* entryScreen() const { return m_entry; }
    PDFWorkbenchButton* actionButton(PDFWorkbenchAction action) const;
    PDFWorkbenchButton* addButton() const { return m_add; }
    QLabel* hintLabel() const { return m_hint; }
    PDFWorkbenchWorkspace* workspace() const { return m_workspace; }
    QLabel* statusLabel() const { return m_status; }
    QWidget* busyIndicator() const;
    QToolButton* detailsButton() const { return m_details; }
    QWidget* detailsPopover() const { return m_popover; }
    QWidget* buttonRow() const { return m_buttonRow; }
    PDFWorkbenchButton* cancelButton() const { return m_cancel; }
    PDFWorkbenchButton* showInFinderButton() const { return m_reveal; }
    PDFWorkbenchButton* clearButton() const { return m_clear; }
    QMessageBox* errorAlert() const { return m_alert; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class DropHighlight;

    QWidget* makeEntryScreen();
    QWidget* makeFooter();
    void setAction(std::optional<PDFWorkbenchAction> action);
    void setDropTargeted(bool targeted);
    void follow();
    void followBusy();
    void followAssembly();
    void followError();

    PDFWorkbenchModel& m_model;
    Callbacks m_callbacks;
    SystemAppearance& m_appearance;
    FileReveal* m_fileReveal;
    std::optional<PDFWorkbenchAction> m_action;
    bool m_dropTargeted = false;
    bool m_wasBusy = false;
    qsizetype m_pageCount = 0;

    QWidget* m_surface = nullptr;
    DropHighlight* m_highlight = nullptr;
    PDFWorkbenchButton* m_collapse = nullptr;
    QStackedWidget* m_middle = nullptr;
    QWidget* m_entry = nullptr;
    QList<PDFWorkbenchButton*> m_actionButtons;
    PDFWorkbenchButton* m_add = nullptr;
    QLabel* m_hint = nullptr;
    PDFWorkbenchWorkspace* m_workspace = nullptr;
    ActivitySpinner* m_spinner = nullptr;
    PierLaneIcon* m_hourglass = nullptr;
    QLabel* m_status = nullptr;
    QToolButton* m_details = nullptr;
    QWidget* m_popover = nullptr;
    QWidget* m_buttonRow = nullptr;
    PDFWorkbenchButton* m_cancel = nullptr;
    PDFWorkbenchButton* m_reveal = nullptr;
    PDFWorkbenchButton* m_clear = nullptr;
    QMessageBox* m_alert = nullptr;
};

} // namespace pierlane
