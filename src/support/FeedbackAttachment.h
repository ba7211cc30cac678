#pragma once

// The diagnostic report lent to a mail composition as a file: a private
// folder of its own in the temporary folder ("PierLane-Feedback-" and a fresh
// identifier, mode 0700) holding "PierLane-diagnostics.txt" (mode 0600, the
// report's text in UTF-8).
//
// Removal takes only what was made here: our one file, unlinked through the
// folder's own descriptor, then the folder if it is empty. It never recurses
// and never follows a symbolic link, so whatever else turns up in the folder
// (or a link put in its place) is left alone.

#include "support/FeedbackDiagnostics.h"

#include <QString>

#include <chrono>
#include <optional>

namespace pierlane {

class TaskCancellation;

struct FeedbackAttachmentCreated;

struct FeedbackAttachment {
    static inline const QString folderPrefix = QStringLiteral("PierLane-Feedback-");
    static inline const QString fileName = QStringLiteral("PierLane-diagnostics.txt");

    QString directory;
    QString file;

    // Writes `report` into a new private folder inside `temporaryFolder`.
    // Blocks while the file system works; may run on any thread. A text over
    // 24,576 bytes is refused before any folder is made; a failed write
    // leaves no folder behind.
    static FeedbackAttachmentCreated create(const FeedbackDiagnosticReport& report, const QString& temporaryFolder,
                          const TaskCancellation* cancellation = nullptr);

    // Deletes our file and then the folder; errors are ignored.
    void remove() const;

    // Clears the attachments that a composition killed before it ended left
    // in `temporaryFolder`: each folder of this user named by create() in
    // which nothing has changed for `olderThan`, removed the way remove()
    // does, so a folder holding anything else stays. Symbolic links are never
    // followed and every other name is left alone. Answers how many folders
    // went. Blocks while the file system works; may run on any thread.
    static int sweepAbandoned(const QString& temporaryFolder, std::chrono::seconds olderThan);

    friend bool operator==(const FeedbackAttachment&, const FeedbackAttachment&) = default;
};

// What FeedbackAttachment::create() made, or why nothing.
struct FeedbackAttachmentCreated {
    std::optional<FeedbackAttachment> attachment;
    QString error; // empty with an attachment
    bool cancelled = false;
};

} // namespace pierlane
