#pragma once

// The export's save panel: a file dialog shown as a sheet over `window`,
// proposing the name, for plain text, with folder creation allowed.

#include "support/FeedbackSavePanel.h"
#include "widgets/kit/FileDialogFolders.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace pierlane {

class FileDialogSheet;

class FeedbackFileDialogSavePanel : public FeedbackSavePanel {
public:
    explicit FeedbackFileDialogSavePanel(QWidget* window);
    ~FeedbackFileDialogSavePanel() override;

    void begin(const QString& title, const QString& name, Done done) override;
    void cancel() override;

private:
    QPointer<QWidget> m_window;
    std::unique_ptr<FileDialogSheet> m_sheet;
    FileDialogFolders m_folders;
};

} // namespace pierlane
