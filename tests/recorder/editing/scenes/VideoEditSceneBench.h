#pragma once

// The scene and layer tests' start: a take opened in the editor as scenes
// of it, with the history started, the way an opened project reaches the
// editor.

#include "recorder/editing/VideoEditModelFixture.h"

#include <utility>
#include <vector>

namespace pierlane::test {

// Opens a take of `seconds` named `name` as scenes over the given source
// ranges (the whole take when none are given); true once the editor shows
// them.
inline bool openTake(VideoEditModelFixture& bench, double seconds = 10,
                     const QString& name = QStringLiteral("take.mp4"),
                     std::vector<std::pair<double, double>> ranges = {})
{
    const QUrl take = bench.addTake(name, VideoEditTake().lasting(seconds));
    if (ranges.empty())
        ranges.emplace_back(0, seconds);
    RecorderProject project;
    for (const auto& [start, end] : ranges)
        project.clips.push_back(RecorderClip{QUuid::createUuid(), take, start, end, 1});
    project.trimStart = 0;
    project.trimEnd = project.duration();
    project.renderOptions = VideoEditModel::editorRenderOptions();
    project.exportSettings = VideoEditModel::editorExportSettings();
    project.motionSettings = VideoEditModel::editorMotionSettings();
    bench.model().restoreProject(project, true);
    return bench.waitUntilIdle() && bench.model().clips() == project.clips && bench.model().duration() > 0;
}

} // namespace pierlane::test
