#pragma once

// The editor's file panels and its questions, which the editing model asks
// through this interface and the recorder window answers with its own
// dialogs (attached to the window, not blocking the event loop). Every
// request answers exactly once, on the main thread, later; cancel() closes
// an open panel, which then answers as cancelled.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

namespace pierlane {

class VideoEditPanels {
public:
    virtual ~VideoEditPanels() = default;

    struct FileRequest {
        QString title;
        QString message;
        QString prompt;            // the confirm button's label; empty: the dialog's own
        QString nameFieldValue;    // save panels: the proposed file name
        std::optional<QUrl> directory;
        // MIME types the panel offers (QMimeDatabase names, a trailing "/*"
        // for a whole family such as "video/*"); empty: any file.
        QStringList mimeTypes;
        // Types the MIME database has no name for (the project document),
        // as a description and a file suffix without the dot; offered
        // beside mimeTypes.
        QList<std::pair<QString, QString>> fileTypes;
        bool canCreateDirectories = true;
        // Save panels: the caller never replaces the file chosen (a taken
        // name gets a numbered one), so no replace question is asked.
        bool neverReplaces = false;
    };

    struct Question {
        QString message;
        QString informativeText;
        // In the order shown; the first is the default.
        QStringList buttons;
    };

    using FileAnswer = std::function<void(std::optional<QUrl> chosen)>;
    // The index in `buttons` of the one pressed; none when the question was
    // dismissed otherwise.
    using QuestionAnswer = std::function<void(std::optional<int> button)>;

    virtual void chooseSaveFile(const FileRequest& request, FileAnswer answer) = 0;
    virtual void chooseOpenFile(const FileRequest& request, FileAnswer answer) = 0;
    virtual void ask(const Question& question, QuestionAnswer answer) = 0;
    // Closes the open file panel, if any, which answers none.
    virtual void cancel() = 0;
};

} // namespace pierlane
