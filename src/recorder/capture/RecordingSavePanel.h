#pragma once

// Where the user says where a take is to be saved before its countdown. The
// session asks through this interface; the window that asks is a view above
// the capture core, handed down from the application.

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace pierlane {

// What the panel shows and proposes.
struct RecordingSavePanelRequest {
    QString title;
    // The confirm button's label.
    QString prompt;
    QString message;
    // The only kind of file the panel offers: its name and its file suffix
    // (a chosen name without it gets it).
    QString contentTypeName;
    QString fileSuffix;
    bool canCreateDirectories = true;
    // The name field's text.
    QString proposedName;
    // The folder it opens in; none: the panel's own choice.
    std::optional<QUrl> directory;

    // The request of a take's save panel: "Save original recording",
    // confirmed with "Start countdown", MPEG-4 movies only, folders may be
    // made, proposing `proposedName` in `directory`.
    static RecordingSavePanelRequest forTake(const QString& proposedName, std::optional<QUrl> directory);

    friend bool operator==(const RecordingSavePanelRequest&, const RecordingSavePanelRequest&) = default;
};

class RecordingSavePanel {
public:
    virtual ~RecordingSavePanel() = default;

    // Shows a free-standing panel and returns at once. `completion` runs
    // once on the main thread: with the chosen file, or with none when the
    // user cancelled or closed the panel without choosing.
    virtual void present(const RecordingSavePanelRequest& request,
                         std::function<void(std::optional<QUrl> chosen)> completion) = 0;
    // Takes the open panel away without answering: its completion never
    // runs. Nothing when no panel is open.
    virtual void close() = 0;
};

} // namespace pierlane
