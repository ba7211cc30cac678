#pragma once

// The workbench window's two file panels, shown as window-modal sheets on
// the window: one to add PDFs, one to choose the new PDF's name. Behind an
// interface so that tests answer them.

#include "widgets/kit/FileDialogFolders.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace pierlane {

// A panel while it is shown. cancel() ends it as cancelled.
class PDFWorkbenchPanel {
public:
    virtual ~PDFWorkbenchPanel() = default;
    virtual void cancel() = 0;
};

class PDFWorkbenchPanels {
public:
    // Once, on the main thread: the chosen files in the panel's order, or
    // nothing when the user gave up.
    using Chosen = std::function<void(std::optional<QList<QUrl>>)>;
    struct Request {
        QString prompt;
        QString message;
        // Save panels only: the name proposed.
        QString proposedName;
    };
    virtual ~PDFWorkbenchPanels() = default;
    virtual std::unique_ptr<PDFWorkbenchPanel> openPDFs(QWidget* window, const Request& request, Chosen chosen) = 0;
    virtual std::unique_ptr<PDFWorkbenchPanel> savePDF(QWidget* window, const Request& request, Chosen chosen) = 0;
};

// The desktop's file dialogs as sheets. The save dialog never asks about
// replacing a file: the export refuses a taken name instead.
class PDFWorkbenchFileDialogPanels : public PDFWorkbenchPanels {
public:
    std::unique_ptr<PDFWorkbenchPanel> openPDFs(QWidget* window, const Request& request, Chosen chosen) override;
    std::unique_ptr<PDFWorkbenchPanel> savePDF(QWidget* window, const Request& request, Chosen chosen) override;

private:
    // Each panel opens where the last one of its kind was answered.
    FileDialogFolders m_folders;
};

} // namespace pierlane
