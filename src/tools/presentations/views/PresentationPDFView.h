#pragma once

// The content of the Presentations to PDF window, drawn from the export
// queue's state: the header with "Add files…", the list of presentations
// with their states (or an invitation to choose some), the output folder
// bar and the footer with the status line and the export, retry, cancel and
// organise buttons. It only shows and forwards: the queue does the work,
// the window controller shows the panels.

#include <QHash>
#include <QUuid>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace pierlane {

class CompanionButton;
class DeskToolActionButton;
class PresentationPDFModel;
struct PresentationPDFItem;
class SystemAppearance;

class PresentationPDFView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> chooseFiles;
        std::function<void()> chooseFolder;
    };

    // The model and the appearance outlive the view.
    PresentationPDFView(PresentationPDFModel& model, Actions actions, SystemAppearance& appearance,
                        QWidget* parent = nullptr);

    // The detail line of an item in its state.
    static QString detail(const PresentationPDFItem& item);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void rebuildRows();

    PresentationPDFModel& m_model;
    Actions m_actions;
    SystemAppearance& m_appearance;
    CompanionButton* m_addFiles = nullptr;
    QStackedLayout* m_fileArea = nullptr;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowLayout = nullptr;
    QLabel* m_folderName = nullptr;
    CompanionButton* m_chooseFolder = nullptr;
    QLabel* m_status = nullptr;
    CompanionButton* m_organize = nullptr;
    CompanionButton* m_cancel = nullptr;
    CompanionButton* m_retry = nullptr;
    DeskToolActionButton* m_export = nullptr;
};

} // namespace pierlane
