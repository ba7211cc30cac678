// Recorder project documents as the editor opens them: whatever the bytes,
// decoding never crashes and refuses only with the project model's own
// errors or the JSON decoder's. A project that decodes passes the
// whole-project check, is written again within the document limits, and
// reads back from what was written as an equal project.

#include "FuzzSupport.h"

#include "foundation/Json.h"
#include "recorder/project/RecorderProjectCoding.h"
#include "recorder/project/RecorderProjectError.h"
#include "recorder/project/RecorderRenderError.h"
#include "recorder/project/RecorderTimelineError.h"

#include <QUrl>

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::inputBytes(data, size);
    const QUrl document = QUrl::fromLocalFile(QStringLiteral("/srv/projects/Demo/edit.pierlaneproject"));
    std::optional<RecorderProject> project;
    try {
        project = RecorderProjectCoding::decode(bytes, document);
    } catch (const RecorderProjectError&) {
    } catch (const RecorderTimelineException&) {
    } catch (const RecorderRenderException&) {
    } catch (const JsonDecodeError&) {
    }
    if (!project)
        return 0;
    project->validate();
    const QByteArray written = RecorderProjectCoding::encode(*project, document);
    PIERLANE_FUZZ_CHECK(written.size() <= RecorderProjectCoding::maximumBytes);
    PIERLANE_FUZZ_CHECK(RecorderProjectCoding::decode(written, document) == *project);
    return 0;
}
