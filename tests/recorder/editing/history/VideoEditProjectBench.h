#pragma once

// The bench of the history and project-file tests: the editing model's
// shared bench with a short recovery wait, projects made of its synthetic
// takes, and the edit these tests make most (the recording's own volume).

#include "platform/memory/MemoryMediaFileEncoder.h"
#include "recorder/editing/VideoEditModelFixture.h"
#include "recorder/project/RecorderScratchFolder.h"

#include <chrono>

namespace pierlane::test {

class ProjectBench : public VideoEditModelFixture {
public:
    explicit ProjectBench(std::chrono::milliseconds recoveryDelay = std::chrono::milliseconds(60))
    {
        services().recoveryDelay = recoveryDelay;
        services().encoder = &encoder;
    }
    // The model's work uses the encoder: it ends before the encoder does.
    ~ProjectBench() override
    {
        releaseModel();
        pool().waitForDone();
    }

    QString recoveryPath() const { return pathOf(QStringLiteral("Recovery/project.pierlaneproject")); }

    using VideoEditModelFixture::addTake;
    QUrl addTake(const QString& name, double seconds) { return addTake(name, Take().lasting(seconds)); }
    // Declares a movie at `path` in the reader only (the file is the test's).
    void declare(const QString& path, double seconds = 10) { reader().addFile(path, fileOf(Take().lasting(seconds))); }

    // The scenes with the whole timeline kept and the editor's defaults.
    static RecorderProject projectOf(const std::vector<RecorderClip>& clips)
    {
        RecorderProject project;
        project.clips = clips;
        project.trimStart = 0;
        project.trimEnd = project.duration();
        project.renderOptions = VideoEditModel::editorRenderOptions();
        project.exportSettings = VideoEditModel::editorExportSettings();
        project.motionSettings = VideoEditModel::editorMotionSettings();
        return project;
    }
    static RecorderClip scene(const QUrl& source, double start, double end)
    {
        return RecorderClip{QUuid::createUuid(), source, start, end, 1};
    }

    // The project opened as a fresh edit with its history started.
    bool open(const RecorderProject& project)
    {
        model().restoreProject(project, true);
        return waitUntilIdle() && model().clips() == project.clips;
    }
    bool settle() { return waitUntilIdle(); }

    void setVolume(double volume)
    {
        RecorderRenderOptions options = model().renderOptions();
        options.sourceVolume = volume;
        model().setRenderOptions(options);
    }
    // The export's encoder: writes small files for real.
    MemoryMediaFileEncoder encoder;
};

// A bench with one ten-second take (media/take.mov) open.
struct OpenBench : ProjectBench {
    explicit OpenBench(std::chrono::milliseconds recoveryDelay = std::chrono::milliseconds(60))
        : ProjectBench(recoveryDelay)
    {
        take = addTake(QStringLiteral("media/take.mov"), 10);
        opened = open(projectOf({scene(take, 0, 10)}));
    }
    QUrl take;
    bool opened = false;
};

} // namespace pierlane::test
