#pragma once

// The Presentations to PDF window's two open panels, shown as window-modal
// sheets: one for presentations, one for the output folder. Behind an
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

// A panel while it is shown; cancel() ends it as given up.
class PresentationPDFPanel {
public:
    virtual ~PresentationPDFPanel() = default;
    virtual void cancel() = 0;
};

class PresentationPDFPanels {
public:
    // Once, on the main thread, after the panel closed: the chosen URLs, or
    // nothing when the user gave up.
    using Chosen = std::function<void(std::optional<QList<QUrl>>)>;
    struct Request {
        QString prompt;
        QString message;
    };
    virtual ~PresentationPDFPanels() = default;
    // PPT and PPTX files, several at once, links not resolved.
    virtual std::unique_ptr<PresentationPDFPanel> choosePresentations(QWidget* window, const Request& request,
                                                                      Chosen chosen) = 0;
    // One folder, which the panel may create.
    virtual std::unique_ptr<PresentationPDFPanel> chooseFolder(QWidget* window, const Request& request,
                                                               Chosen chosen) = 0;
};

// The desktop's file dialogs as sheets, each opening where the last one of
// its kind was answered.
class PresentationPDFFileDialogPanels : public PresentationPDFPanels {
public:
    std::unique_ptr<PresentationPDFPanel> choosePresentations(QWidget* window, const Request& request,
                                                              Chosen chosen) override;
    std::unique_ptr<PresentationPDFPanel> chooseFolder(QWidget* window, const Request& request,
                                                       Chosen chosen) override;

private:
    FileDialogFolders m_folders;
};

} // namespace pierlane
