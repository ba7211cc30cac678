#pragma once

// The converter's open and save panels as Qt file dialogs: Qt's own dialog
// rather than the desktop's, so that the confirm button says "Convert" and
// the save panel carries its note; free-standing windows that block nothing.
// One panel is up at a time; presenting another closes the first without
// answering.

#include "tools/conversion/FileConversionPanels.h"
#include "widgets/kit/FileDialogFolders.h"

#include <QPointer>

#include <QFileDialog>

namespace pierlane {

class FileConversionFileDialogs : public FileConversionPanels {
public:
    FileConversionFileDialogs() = default;
    ~FileConversionFileDialogs() override;
    FileConversionFileDialogs(const FileConversionFileDialogs&) = delete;
    FileConversionFileDialogs& operator=(const FileConversionFileDialogs&) = delete;

    void presentOpen(const FileConversionOpenPanelRequest& request, Completion completion) override;
    void presentSave(const FileConversionSavePanelRequest& request, Completion completion) override;
    void cancel() override;

    // The dialog that is up, for tests; null when none is.
    QFileDialog* dialog() const { return m_dialog; }

private:
    void show(QFileDialog* dialog, Completion completion);
    void dismiss();

    QPointer<QFileDialog> m_dialog;
    FileDialogFolders m_folders;
};

} // namespace pierlane
