#pragma once

// What the history and project-file tests of the editing model stand on: a
// model over the in-memory media reader whose takes are also real (empty)
// files in a fresh mkdtemp folder, so that the project store's media checks
// see them; panels that answer as a test scripts them and keep what they
// were asked; and a wait for the model's project work to end.

#include "platform/memory/MemoryMediaAssetReader.h"
#include "platform/memory/MemoryMediaAudioTimeStretch.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/editing/VideoEditPanels.h"
#include "recorder/project/RecorderScratchFolder.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace pierlane::test {

// Panels whose answers the test queues in advance: each request takes the
// next answer of its kind; a request with none queued stays open until the
// test answers it (or cancel() does, answering none). Answers arrive queued,
// as the real dialogs' do.
class ScriptedPanels : public VideoEditPanels {
public:
    struct Asked {
        enum class Kind { save, open, question } kind;
        FileRequest file;
        Question question;
    };

    std::vector<Asked> asked;
    std::deque<std::optional<QUrl>> fileAnswers;
    std::deque<std::optional<int>> questionAnswers;

    void chooseSaveFile(const FileRequest& request, FileAnswer answer) override
    {
        asked.push_back({Asked::Kind::save, request, {}});
        answerFile(std::move(answer));
    }
    void chooseOpenFile(const FileRequest& request, FileAnswer answer) override
    {
        asked.push_back({Asked::Kind::open, request, {}});
        answerFile(std::move(answer));
    }
    void ask(const Question& question, QuestionAnswer answer) override
    {
        asked.push_back({Asked::Kind::question, {}, question});
        if (questionAnswers.empty()) {
            m_openQuestion = std::move(answer);
            return;
        }
        const std::optional<int> button = questionAnswers.front();
        questionAnswers.pop_front();
        later([answer, button] { answer(button); });
    }
    void cancel() override
    {
        if (m_openFile) {
            FileAnswer answer = std::move(m_openFile);
            m_openFile = {};
            later([answer] { answer(std::nullopt); });
        }
    }

    bool fileOpen() const { return bool(m_openFile); }
    void answerOpenFile(std::optional<QUrl> chosen)
    {
        FileAnswer answer = std::move(m_openFile);
        m_openFile = {};
        if (answer)
            later([answer, chosen] { answer(chosen); });
    }

private:
    void answerFile(FileAnswer answer)
    {
        if (fileAnswers.empty()) {
            m_openFile = std::move(answer);
            return;
        }
        const std::optional<QUrl> chosen = fileAnswers.front();
        fileAnswers.pop_front();
        later([answer, chosen] { answer(chosen); });
    }
    static void later(std::function<void()> f) { QTimer::singleShot(0, qApp, std::move(f)); }

    FileAnswer m_openFile;
    QuestionAnswer m_openQuestion;
};

class EditorUnderTest {
public:
    explicit EditorUnderTest(std::chrono::milliseconds recoveryDelay = std::chrono::milliseconds(60))
        : folder("/tmp")
    {
        QDir().mkpath(path(QStringLiteral("media")));
        VideoEditModel::Services services;
        services.reader = &reader;
        services.timeStretch = &stretch;
        services.panels = &panels;
        services.recoveryURL = QUrl::fromLocalFile(recoveryPath());
        services.recoveryDelay = recoveryDelay;
        model = std::make_unique<VideoEditModel>(std::move(services));
    }

    QString path(const QString& relative) const { return folder.path() + QLatin1Char('/') + relative; }
    QString recoveryPath() const { return path(QStringLiteral("recovery/project.pierlaneproject")); }

    // A take of `seconds` at `relative` in the folder: a file on disk for the
    // store's checks, a declared video with sound for the reader.
    QUrl addTake(const QString& relative, double seconds = 10)
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).path());
        put(file, QByteArray("take"));
        declare(file, seconds);
        return QUrl::fromLocalFile(file);
    }
    void declare(const QString& file, double seconds = 10)
    {
        MemoryMediaAssetReader::File media;
        media.duration = MediaTime::fromSeconds(seconds);
        media.video = MemoryMediaAssetReader::Video{};
        media.audio = MemoryMediaAssetReader::Audio{};
        reader.addFile(file, media);
    }

    // One scene of the whole take, trimmed to all of it.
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

    // The take opened as a fresh edit with its history started.
    bool open(const RecorderProject& project)
    {
        model->restoreProject(project, true);
        return settle() && model->clips() == project.clips;
    }

    // Runs the event loop until no project work runs and the queued answers
    // have come.
    bool settle()
    {
        const bool idle = testsupport::waitUntil([&] { return !model->loading(); });
        testsupport::spinFor(5);
        return idle;
    }

    // The edit with the recording's own sound at `volume`.
    void setVolume(double volume)
    {
        RecorderRenderOptions options = model->renderOptions();
        options.sourceVolume = volume;
        model->setRenderOptions(options);
    }

    ScratchFolder folder;
    MemoryMediaAssetReader reader;
    MemoryMediaAudioTimeStretch stretch;
    ScriptedPanels panels;
    std::unique_ptr<VideoEditModel> model;
};

// An editor with one ten-second take (media/take.mov) open and its history
// started.
struct OpenEditor : EditorUnderTest {
    explicit OpenEditor(std::chrono::milliseconds recoveryDelay = std::chrono::milliseconds(60))
        : EditorUnderTest(recoveryDelay)
    {
        take = addTake(QStringLiteral("media/take.mov"));
        opened = open(projectOf({scene(take, 0, 10)}));
    }
    QUrl take;
    bool opened = false;
};

} // namespace pierlane::test
