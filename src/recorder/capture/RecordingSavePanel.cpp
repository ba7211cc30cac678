/*
 * Fills in the fixed wording and MPEG-4 file type of a take's save panel, leaving only the name
 * and folder to the caller.
 */
#include "recorder/capture/RecordingSavePanel.h"

#include <utility>

namespace pierlane {

RecordingSavePanelRequest RecordingSavePanelRequest::forTake(const QString& proposedName,
                                                             std::optional<QUrl> directory)
{
    RecordingSavePanelRequest request;
    request.title = QStringLiteral("Save original recording");
    request.prompt = QStringLiteral("Start countdown");
    request.message = QStringLiteral(
        "The full source is preserved. Follow mouse and Auto zoom are applied in the editor when enabled.");
    request.contentTypeName = QStringLiteral("MPEG-4 movie");
    request.fileSuffix = QStringLiteral("mp4");
    request.canCreateDirectories = true;
    request.proposedName = proposedName;
    // An absent folder stays absent here, which leaves the opening place to the panel instead of
    // picking a default.
    request.directory = std::move(directory);
    return request;
}

} // namespace pierlane
