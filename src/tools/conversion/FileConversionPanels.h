#pragma once

// The two file panels the converter asks through: one to pick the source,
// one to pick where the copy goes. The model only states what each panel
// should offer; the views library shows Qt file dialogs, tests answer from
// memory.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace pierlane {

struct FileConversionOpenPanelRequest {
    // The MIME types a source may have; folders are never chosen and only
    // one file is.
    QStringList mimeTypes;
};

struct FileConversionSavePanelRequest {
    QString title;
    QString prompt;
    // The one type the copy will have, and its extension without the dot.
    QString mimeType;
    QString fileExtension;
    QString proposedName;
    // The folder the panel opens in: the source's.
    QUrl directory;
    QString message;
    bool canCreateDirectories = true;
};

class FileConversionPanels {
public:
    using Completion = std::function<void(std::optional<QUrl> chosen)>;

    virtual ~FileConversionPanels() = default;

    // Shows the panel; `completion` is called once on the main thread when
    // it closes, with the confirmed file or nothing.
    virtual void presentOpen(const FileConversionOpenPanelRequest& request, Completion completion) = 0;
    virtual void presentSave(const FileConversionSavePanelRequest& request, Completion completion) = 0;
    // Closes the panel that is up as if the user cancelled it: its
    // completion is answered with nothing. Nothing when none is up.
    virtual void cancel() = 0;
};

} // namespace pierlane
