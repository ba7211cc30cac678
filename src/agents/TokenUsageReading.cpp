/*
 * Turns read failures into the sentences shown to the user; a poll failure defers to its reader
 * error when it has one.
 */
#include "agents/TokenUsageReading.h"

namespace pierlane {

QString message(TokenUsageReadError error)
{
    switch (error) {
    case TokenUsageReadError::localOnly: return QStringLiteral("Choose a source on a local disk.");
    case TokenUsageReadError::unavailable:
        return QStringLiteral("Source unavailable. Choose it again or check file access.");
    case TokenUsageReadError::noLogs:
        return QStringLiteral("No immediate JSONL files. Choose a session file or its containing folder.");
    case TokenUsageReadError::folderLimit:
        // The 512 is written out here and has to follow TokenUsageLogReader::maximumFolderEntries.
        return QStringLiteral("Folder exceeds 512 entries. Choose a smaller folder or a session file.");
    case TokenUsageReadError::invalidFile: return QStringLiteral("Choose a regular JSONL session log.");
    }
    return {};
}

// Looks only at `error`, so a cancellation also gives the general sentence.
QString message(const TokenUsagePollFailure& failure)
{
    if (failure.error)
        return message(*failure.error);
    return QStringLiteral("Local log unavailable.");
}

} // namespace pierlane
