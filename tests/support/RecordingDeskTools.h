#pragma once

// Desk tools that only write down what was asked of them, for views that open
// the desk tools' windows. A File shelf request can also be handed on, so a
// test can show a real shelf window.

#include "dock/model/DeskTools.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QStringList>

#include <functional>

namespace pierlane::testsupport {

class RecordingDeskTools final : public DeskTools {
public:
    // One entry a request, in order: "recorder", "textRecognition",
    // "fullScreenText", "selectedAreaText", "localUtilities", "pdfWorkbench",
    // "presentationPDF", "teleprompter", "teleprompterModels", "clipboardHistory", "fileShelf".
    QStringList calls;
    QList<DockStore*> shelfStores;
    // The files of each presentation export request.
    QList<QList<QUrl>> presentationUrls;
    std::function<void(DockStore*)> onFileShelf;

    void showRecorder() override { calls.append(QStringLiteral("recorder")); }
    void showTextRecognition() override { calls.append(QStringLiteral("textRecognition")); }
    void captureFullScreenText() override { calls.append(QStringLiteral("fullScreenText")); }
    void captureSelectedAreaText() override { calls.append(QStringLiteral("selectedAreaText")); }
    void showLocalUtilities() override { calls.append(QStringLiteral("localUtilities")); }
    void showPDFWorkbench() override { calls.append(QStringLiteral("pdfWorkbench")); }
    void showPresentationPDF(const QList<QUrl>& urls) override
    {
        calls.append(QStringLiteral("presentationPDF"));
        presentationUrls.append(urls);
    }
    void pasteScript() override { calls.append(QStringLiteral("pasteScript")); }
    void showTeleprompter(bool models) override
    {
        calls.append(models ? QStringLiteral("teleprompterModels") : QStringLiteral("teleprompter"));
    }
    void showClipboardHistory() override { calls.append(QStringLiteral("clipboardHistory")); }
    void showFileShelf(DockStore* store) override
    {
        calls.append(QStringLiteral("fileShelf"));
        shelfStores.append(store);
        if (onFileShelf)
            onFileShelf(store);
    }
};

} // namespace pierlane::testsupport
