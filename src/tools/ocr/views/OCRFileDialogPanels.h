#pragma once

// The text-recognition model's open and save panels as the desktop's file
// dialogs, each shown on its own (not as a sheet of the window). The save
// dialog does not ask about replacing a file: the write never replaces one,
// and a taken name ends as a failed save the user can retry elsewhere.

#include "tools/ocr/OCRModel.h"
#include "widgets/kit/FileDialogFolders.h"

namespace pierlane {

class OCRFileDialogPanels : public OCRFilePanels {
public:
    std::unique_ptr<OCRFilePanel> chooseImage(const QString& title, Chosen chosen) override;
    std::unique_ptr<OCRFilePanel> chooseSaveDestination(const QString& title, const QString& proposedName,
                                                        Chosen chosen) override;

private:
    // Each panel opens where the last one of its kind was answered.
    FileDialogFolders m_folders;
};

} // namespace pierlane
