#pragma once

// One recorder window over an in-memory session, options and editor
// backends, with floating controls that log what the window asks of them,
// a scripted close question, and takes that record nothing but run through
// the session's real phases (countdown, recording, stopping, ready).

#include "platform/memory/MemoryMediaAssetReader.h"
#include "platform/memory/MemoryMediaAudioTimeStretch.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "recorder/capture/RecordingOptions.h"
#include "recorder/capture/RecordingSession.h"
#include "recorder/capture/RecordingTakeCapture.h"
#include "recorder/editing/VideoEditModelFixture.h"
#include "recorder/window/RecorderWindowController.h"
#include "support/StagedFileCapture.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <optional>

namespace pierlane::testsupport {

// What the window asked of the floating controls, in order:
// "show", "hide" and "update:<phase>".
struct FloatingLog {
    QStringList calls;
    int count(const QString& call) const { return int(calls.count(call)); }
};

class LoggedFloating : public RecorderWindowController::FloatingControls {
public:
    explicit LoggedFloating(std::shared_ptr<FloatingLog> log)
        : m_log(std::move(log))
    {
    }
    void update(RecordingPhase phase) override { m_log->calls << QStringLiteral("update:") + rawValue(phase); }
    void showControls() override { m_log->calls << QStringLiteral("show"); }
    void hideControls() override { m_log->calls << QStringLiteral("hide"); }

private:
    std::shared_ptr<FloatingLog> m_log;
};

struct RecorderWindowHarness {
    MemoryUserDefaults defaults;
    RecordingOptions options{defaults};
    std::unique_ptr<RecordingSession> session;
    MemoryMediaAssetReader reader;
    MemoryMediaAudioTimeStretch stretch;
    test::ScriptedVideoEditPanels panels;
    std::shared_ptr<FloatingLog> floating = std::make_shared<FloatingLog>();
    // The questions asked, and the button the next one answers with.
    QList<RecorderWindowController::Question> questions;
    std::optional<int> answer;
    std::optional<QRect> screen = QRect(0, 0, 1920, 1080);
    QList<RecordingSource> sources{{RecordingSource::Kind::display(1), QStringLiteral("Display 1 · 1920 × 1080")}};
    QTemporaryDir folder;
    std::unique_ptr<RecorderWindowController> controller;

    // Where the editor keeps its recovery copy.
    QUrl recoveryURL() const { return QUrl::fromLocalFile(folder.filePath(QStringLiteral("recovery.pierlaneproject"))); }
    // Where the next take is saved.
    QUrl takeURL(const QString& name = QStringLiteral("Demo.mp4")) const
    {
        return QUrl::fromLocalFile(folder.filePath(name));
    }

    explicit RecorderWindowHarness(bool withController = true, bool loggedFloating = true)
        : m_loggedFloating(loggedFloating)
    {
        RecordingSession::Services services;
        services.options = &options;
        services.availableBytes = [](const QString&) { return std::optional<qint64>(); };
        services.countdownStep = std::chrono::milliseconds(5);
        services.tickInterval = std::chrono::milliseconds(2);
        services.listSources = [this] { return sources; };
        session = std::make_unique<RecordingSession>(services);
        if (withController)
            makeController();
    }

    ~RecorderWindowHarness()
    {
        controller.reset();
        session.reset();
    }

    void makeController()
    {
        RecorderWindowController::Services services;
        services.session = session.get();
        services.options = &options;
        services.editor.reader = &reader;
        services.editor.timeStretch = &stretch;
        services.editor.panels = &panels;
        services.editor.recoveryURL = recoveryURL();
        services.editor.recoveryDelay = std::chrono::milliseconds(60'000);
        if (m_loggedFloating)
            services.makeFloating = [log = floating](VideoEditModel&, std::function<void()>) {
                return std::make_unique<LoggedFloating>(log);
            };
        services.ask = [this](QWidget*, const RecorderWindowController::Question& question,
                              std::function<void(std::optional<int>)> done) {
            questions.append(question);
            done(answer);
        };
        services.availableGeometry = [this] { return screen; };
        controller = std::make_unique<RecorderWindowController>(std::move(services));
    }

    QWidget& window() const { return *controller->window(); }

    // Starts a take with `hideNotch` and waits until it records; the take
    // saved as `name` reads as a six-second movie.
    bool startTake(bool hideNotch, const QString& name = QStringLiteral("Demo.mp4"))
    {
        options.setHideNotch(hideNotch);
        const QUrl destination = takeURL(name);
        reader.addFile(destination.toLocalFile(), test::VideoEditModelFixture::fileOf(test::VideoEditTake{}));
        const bool begun = session->begin(destination, [](const RecordingTakeRequest& request) {
            return std::make_unique<StagedFileCapture>(request.url);
        });
        return begun && waitUntil([&] { return session->phase() == RecordingPhase::recording; });
    }

    // Stops the running take and waits until it is saved.
    bool finishTake()
    {
        session->stop();
        return waitUntil([&] { return session->phase() == RecordingPhase::ready; });
    }

    // Waits until the editor has loaded what it opened.
    bool loaded() const
    {
        return waitUntil([&] { return controller->editor().source() && !controller->editor().loading(); });
    }

private:
    bool m_loggedFloating = true;
};

} // namespace pierlane::testsupport
