#pragma once

// File panels for the converter's tests: they keep what they were asked
// and answer when the test says.

#include "tools/conversion/FileConversionPanels.h"

#include <QList>

namespace pierlane {

class ScriptedConversionPanels : public FileConversionPanels {
public:
    void presentOpen(const FileConversionOpenPanelRequest& request, Completion completion) override
    {
        openRequests.append(request);
        pending = std::move(completion);
    }
    void presentSave(const FileConversionSavePanelRequest& request, Completion completion) override
    {
        saveRequests.append(request);
        pending = std::move(completion);
    }
    void cancel() override { answer(std::nullopt); }

    void answer(std::optional<QUrl> chosen)
    {
        if (!pending)
            return;
        Completion completion = std::move(pending);
        pending = nullptr;
        completion(std::move(chosen));
    }

    QList<FileConversionOpenPanelRequest> openRequests;
    QList<FileConversionSavePanelRequest> saveRequests;
    Completion pending;
};

} // namespace pierlane
