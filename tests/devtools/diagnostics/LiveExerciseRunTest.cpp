#include "devtools/diagnostics/LiveExerciseRun.h"

#include "devtools/LiveAppExercise.h"
#include "dock/model/DockStoreTestFixture.h"
#include "dock/model/NotchPreferences.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

namespace {

// What the fake notch and gauges saw, in order.
struct Trace {
    QStringList notch;          // "open music", "collapse", "sync"
    std::vector<bool> musicModes; // every music mode the run set
    int samplerStarts = 0;
    int samplerResets = 0;
    int samplerStops = 0;
    int loadsStarted = 0;
    double loadSeconds = 0;
    bool loadStopped = false;
    int drainPolls = 0;
};

class LiveExerciseRunTest : public testsupport::DockStoreFixture {
protected:
    std::unique_ptr<DockStore> store = makeStore();
    QTemporaryDir data;
    QTemporaryDir reports;
    QString output = reports.filePath(QStringLiteral("live.json"));
    Trace trace;
    double clock = 100;
    double cpu = 2;
    QWidget dock;
    LiveExerciseTiming fast{20, 2, 1, 12};

    LiveExerciseRunTest()
    {
        QObject::connect(store.get(), &DockStore::musicModeChanged, [this] {
            trace.musicModes.push_back(store->musicMode());
        });
    }

    LiveExerciseRun::Scene scene()
    {
        LiveExerciseRun::Scene scene;
        scene.store = store.get();
        scene.preferences = &store->notchPreferences();
        // Like the notch controller: an open request switches the notch on.
        scene.open = [this](NotchActivity activity) {
            trace.notch.append(QStringLiteral("open ") + rawValue(activity));
            store->notchPreferences().setEnabled(true);
            store->setNotchPresentation(true, activity);
            return true;
        };
        scene.collapse = [this] {
            trace.notch.append(QStringLiteral("collapse"));
            store->setNotchPresentation(false, std::nullopt);
        };
        scene.sync = [this] { trace.notch.append(QStringLiteral("sync")); };
        scene.dock = &dock;
        scene.dockOnActiveSpace = [] { return true; };
        scene.markerFolder = data.path();
        return scene;
    }

    LiveExerciseRun::Gauges gauges()
    {
        LiveExerciseRun::Gauges gauges;
        // Each reading: one second on, a quarter of it on the processor.
        gauges.read = [this] {
            clock += 1;
            cpu += 0.25;
            return LiveExerciseRun::Gauges::Reading{clock, cpu};
        };
        gauges.startSampler = [this](QScreen*) { ++trace.samplerStarts; };
        gauges.resetSampler = [this] { ++trace.samplerResets; };
        gauges.samplerReport = [] {
            QJsonObject report;
            report.insert(QStringLiteral("displayIntervals"), 3);
            report.insert(QStringLiteral("intervalP50MS"), QJsonValue::Null);
            return report;
        };
        gauges.stopSampler = [this] { ++trace.samplerStops; };
        gauges.startLoad = [this](double seconds) {
            ++trace.loadsStarted;
            trace.loadSeconds = seconds;
            return LiveExerciseRun::Gauges::Load{[this] { trace.loadStopped = true; },
                                                 [this] { return trace.loadStopped && ++trace.drainPolls > 3; }};
        };
        return gauges;
    }

    QJsonObject readReport() const
    {
        QFile file(output);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    QString marker() const { return data.filePath(LiveExerciseRun::markerName); }
};

} // namespace

// A completed run: two samples, "live" first, and every setting it touched
// as it was before.
TEST_F(LiveExerciseRunTest, ACompletedRunWritesTwoSamplesAndPutsTheSettingsBack)
{
    struct Case {
        const char* name;
        bool musicMode;
        bool expanded;
        std::optional<NotchActivity> activity;
        bool enabled;
        std::optional<NotchActivity> reopenedOn;
    };
    const std::vector<Case> cases{
        {"collapsed, notch off", false, false, std::nullopt, false, std::nullopt},
        {"music mode, open on the agenda", true, true, NotchActivity::agenda, true, NotchActivity::agenda},
        {"open without a tab", false, true, std::nullopt, true, NotchActivity::home},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace = {};
        store->setMusicMode(c.musicMode);
        store->setNotchPresentation(c.expanded, c.activity);
        store->notchPreferences().setEnabled(c.enabled);
        dock.show();

        LiveExerciseRun run(scene(), gauges(), output, fast);
        QSignalSpy finished(&run, &LiveExerciseRun::finished);
        run.start();
        EXPECT_TRUE(run.isRunning());
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_FALSE(run.isRunning());

        const QJsonObject report = readReport();
        EXPECT_EQ(report.value(QStringLiteral("status")).toString(), QStringLiteral("completed"));
        EXPECT_TRUE(report.value(QStringLiteral("error")).isNull());
        EXPECT_EQ(report.value(QStringLiteral("captureStarted")), QJsonValue(false));
        EXPECT_EQ(report.value(QStringLiteral("fixture")).toString(),
                  QStringLiteral("Full AppDelegate, saved configuration, live services; no seeded media"));
        EXPECT_EQ(report.value(QStringLiteral("timingDefinition")).toString(),
                  QStringLiteral("Main-thread display callbacks, not presented or recorded frames"));
        const QJsonArray samples = report.value(QStringLiteral("samples")).toArray();
        ASSERT_EQ(samples.size(), 2);
        const QStringList phases{QStringLiteral("live"), QStringLiteral("liveContention")};
        for (int i = 0; i < 2; ++i) {
            const QJsonObject sample = samples[i].toObject();
            EXPECT_EQ(sample.value(QStringLiteral("phase")).toString(), phases[i]);
            EXPECT_EQ(sample.value(QStringLiteral("realConfiguration")), QJsonValue(true));
            EXPECT_EQ(sample.value(QStringLiteral("seconds")).toDouble(), 1.0);
            EXPECT_EQ(sample.value(QStringLiteral("cpuPercentOfOneCore")).toDouble(), 25.0);
            EXPECT_EQ(sample.value(QStringLiteral("dockVisible")), QJsonValue(true));
            EXPECT_EQ(sample.value(QStringLiteral("dockOnActiveSpace")), QJsonValue(true));
            EXPECT_EQ(sample.value(QStringLiteral("playing")), QJsonValue(false));
            EXPECT_EQ(sample.value(QStringLiteral("timedLyrics")), QJsonValue(false));
            // The frame metrics' keys, a null kept as null.
            EXPECT_EQ(sample.value(QStringLiteral("displayIntervals")).toInt(), 3);
            EXPECT_TRUE(sample.contains(QStringLiteral("intervalP50MS")));
            EXPECT_TRUE(sample.value(QStringLiteral("intervalP50MS")).isNull());
        }
        // The load ran in the second phase only, for 12 seconds, and every
        // worker returned before the run went on.
        EXPECT_EQ(trace.loadsStarted, 1);
        EXPECT_EQ(trace.loadSeconds, 12);
        EXPECT_TRUE(trace.loadStopped);
        EXPECT_GE(trace.drainPolls, 4);
        EXPECT_EQ(trace.samplerStarts, 1);
        EXPECT_EQ(trace.samplerResets, 2);
        EXPECT_EQ(trace.samplerStops, 1);

        EXPECT_EQ(store->musicMode(), c.musicMode);
        EXPECT_EQ(store->notchExpanded(), c.expanded);
        EXPECT_EQ(store->notchActivity(), c.reopenedOn);
        EXPECT_EQ(store->notchPreferences().enabled(), c.enabled);
        EXPECT_EQ(trace.notch.last(), QStringLiteral("sync"));
        EXPECT_FALSE(QFile::exists(marker()));
        QFile::remove(output);
    }
}

// One phase's rhythm: open on music with music mode off, then 23 steps of
// collapse (even k) or open (odd k) with music mode off at k = 2, 5, ... 20,
// then open with music mode on.
TEST_F(LiveExerciseRunTest, TheToggleSequenceOfAPhase)
{
    auto run = std::make_unique<LiveExerciseRun>(scene(), gauges(), output, fast);
    QSignalSpy finished(run.get(), &LiveExerciseRun::finished);
    store->setMusicMode(true);
    trace = {};
    run->start();
    ASSERT_TRUE(finished.wait(10000));
    // The store publishes only changes: rebuild the expected sequence of
    // changes from the schedule.
    std::vector<bool> wanted;
    bool current = true;
    auto set = [&](bool mode) {
        if (mode != current)
            wanted.push_back(mode);
        current = mode;
    };
    for (int phase = 0; phase < 2; ++phase) {
        set(false);
        for (int k = 0; k <= 22; ++k)
            set(LiveExerciseRun::musicModeAt(k));
        set(true);
    }
    set(true); // restored
    EXPECT_EQ(trace.musicModes, wanted);
    const QString openMusic = QStringLiteral("open ") + rawValue(NotchActivity::music);
    QStringList expectedNotch;
    for (int phase = 0; phase < 2; ++phase) {
        expectedNotch.append(openMusic);
        for (int k = 0; k <= 22; ++k)
            expectedNotch.append(k % 2 == 0 ? QStringLiteral("collapse") : openMusic);
        expectedNotch.append(openMusic);
    }
    // Restored: it was collapsed.
    expectedNotch.append(QStringLiteral("collapse"));
    expectedNotch.append(QStringLiteral("sync"));
    EXPECT_EQ(trace.notch.join(QLatin1Char(',')).toStdString(), expectedNotch.join(QLatin1Char(',')).toStdString());
    // Music mode off exactly at k = 2, 5, 8, 11, 14, 17, 20.
    std::vector<int> off;
    for (int k = 0; k <= 22; ++k) {
        if (!LiveExerciseRun::musicModeAt(k))
            off.push_back(k);
    }
    EXPECT_EQ(off, (std::vector<int>{2, 5, 8, 11, 14, 17, 20}));
}

// Cancelling writes what was finished with the cancellation as its error,
// stops the load and still puts the settings back.
TEST_F(LiveExerciseRunTest, CancellationWritesTheFinishedSamples)
{
    struct Case {
        const char* name;
        // Cancel once this many samplers resets happened (0: in the first
        // settle) and this many steps later.
        int resets;
        int samples;
        bool loadStopped;
    };
    const std::vector<Case> cases{
        {"during the first settle", 0, 0, false},
        {"during the second phase's steps", 2, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace = {};
        store->setMusicMode(false);
        store->setNotchPresentation(false, std::nullopt);
        store->notchPreferences().setEnabled(false);
        LiveExerciseTiming slow{200, 20, 1, 12};
        LiveExerciseRun run(scene(), gauges(), output, slow);
        QSignalSpy finished(&run, &LiveExerciseRun::finished);
        run.start();
        if (c.resets > 0) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return trace.samplerResets >= c.resets; }, 10000));
        }
        // A few steps into the phase (or into the settle).
        testsupport::spinFor(50);
        EXPECT_TRUE(QFile::exists(marker()));
        run.cancel();
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(run.isRunning());
        const QJsonObject report = readReport();
        EXPECT_EQ(report.value(QStringLiteral("status")).toString(), QStringLiteral("failed"));
        EXPECT_EQ(report.value(QStringLiteral("error")).toString(), QStringLiteral("CancellationError()"));
        const QJsonArray samples = report.value(QStringLiteral("samples")).toArray();
        ASSERT_EQ(samples.size(), c.samples);
        if (c.samples == 1) {
            EXPECT_EQ(samples[0].toObject().value(QStringLiteral("phase")).toString(), QStringLiteral("live"));
        }
        EXPECT_EQ(trace.loadStopped, c.loadStopped);
        EXPECT_FALSE(store->musicMode());
        EXPECT_FALSE(store->notchExpanded());
        EXPECT_FALSE(store->notchPreferences().enabled());
        EXPECT_FALSE(QFile::exists(marker()));
        // Nothing more happens after the end.
        run.cancel();
        EXPECT_EQ(finished.count(), 1);
        QFile::remove(output);
    }
}

// A run killed mid-way leaves its marker; the next launch's recovery puts the
// notch preference back from it and removes it.
TEST_F(LiveExerciseRunTest, AKilledRunsMarkerRestoresTheNotchPreference)
{
    store->notchPreferences().setEnabled(false);
    {
        LiveExerciseRun run(scene(), gauges(), output, LiveExerciseTiming{200, 20, 1, 12});
        run.start();
        ASSERT_TRUE(testsupport::waitUntil([&] { return trace.samplerResets >= 1; }, 10000));
        testsupport::spinFor(30);
        // The open requests have switched the notch on.
        EXPECT_TRUE(store->notchPreferences().enabled());
        ASSERT_TRUE(QFile::exists(marker()));
        // A kill: the run goes without its restore.
    }
    EXPECT_TRUE(QFile::exists(marker()));
    // The next launch: the preferences as the killed run left them.
    ASSERT_TRUE(store->notchPreferences().enabled());
    EXPECT_TRUE(LiveExerciseRun::recover(store->notchPreferences(), data.path()));
    EXPECT_FALSE(store->notchPreferences().enabled());
    EXPECT_FALSE(QFile::exists(marker()));
    // No marker: nothing to do.
    EXPECT_FALSE(LiveExerciseRun::recover(store->notchPreferences(), data.path()));
    // A marker that is not one is removed and changes nothing.
    QFile junk(marker());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not json");
    junk.close();
    store->notchPreferences().setEnabled(true);
    EXPECT_FALSE(LiveExerciseRun::recover(store->notchPreferences(), data.path()));
    EXPECT_TRUE(store->notchPreferences().enabled());
    EXPECT_FALSE(QFile::exists(marker()));
}

TEST_F(LiveExerciseRunTest, ReportWritingFailures)
{
    // A folder that does not exist is not made.
    const QString missing = reports.filePath(QStringLiteral("no-folder/live.json"));
    EXPECT_FALSE(LiveExerciseRun::write({}, missing, std::nullopt).isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
    // The run still ends and puts the settings back.
    store->notchPreferences().setEnabled(false);
    LiveExerciseRun run(scene(), gauges(), missing, fast);
    QSignalSpy finished(&run, &LiveExerciseRun::finished);
    run.start();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(store->notchPreferences().enabled());
    // A written report is pretty-printed with sorted keys.
    ASSERT_TRUE(LiveExerciseRun::write({}, output, QStringLiteral("boom")).isEmpty());
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("{\n    \"captureStarted\": false,\n    \"error\": \"boom\",\n"));
}

// The launch flags, in their order: the first that applies starts its task.
TEST_F(LiveExerciseRunTest, LaunchFlagOrder)
{
    struct Case {
        const char* name;
        QStringList arguments;
        bool preview;
        QStringList started; // "editor", "reader <path>", "live <path>"
    };
    const QString a = QStringLiteral("/tmp/a.json");
    const QString b = QStringLiteral("/tmp/b.json");
    const QString exe = QStringLiteral("pierlane");
    const std::vector<Case> cases{
        {"live alone", {exe, QStringLiteral("--exercise-live"), a}, false, {QStringLiteral("live ") + a}},
        {"live as the last argument", {exe, QStringLiteral("--exercise-live")}, false, {}},
        {"reader before live",
         {exe, QStringLiteral("--exercise-live"), a, QStringLiteral("--exercise-script-reader"), b},
         false,
         {QStringLiteral("reader ") + b}},
        {"a reader without its path gives way to live",
         {exe, QStringLiteral("--exercise-live"), a, QStringLiteral("--exercise-script-reader")},
         false,
         {QStringLiteral("live ") + a}},
        {"the editor before both, at any position",
         {exe, QStringLiteral("--exercise-live"), a, QStringLiteral("--open-script-editor")},
         false,
         {QStringLiteral("editor")}},
        {"a preview store starts nothing",
         {exe, QStringLiteral("--open-script-editor"), QStringLiteral("--exercise-live"), a},
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveAppExercise exercise;
        QStringList started;
        exercise.openScriptEditor = [&] {
            if (c.preview)
                return false;
            started.append(QStringLiteral("editor"));
            return true;
        };
        exercise.scriptReader = [&](const QString& path) {
            if (c.preview)
                return false;
            started.append(QStringLiteral("reader ") + path);
            return true;
        };
        exercise.live = [&](const QString& path) {
            if (c.preview)
                return false;
            started.append(QStringLiteral("live ") + path);
            return true;
        };
        bool cancelled = false;
        exercise.cancelTask = [&] { cancelled = true; };
        exercise.start(*store, nullptr, nullptr, c.arguments);
        EXPECT_EQ(started, c.started);
        const bool task = !c.started.isEmpty() && c.started.first() != QStringLiteral("editor");
        EXPECT_EQ(exercise.hasTask(), task);
        exercise.cancel();
        EXPECT_EQ(cancelled, task);
        EXPECT_FALSE(exercise.hasTask());
    }
}

// The application's hook clears itself when its run ends, which happens
// inside the cancellation: the cancel must not run a hook that is gone.
TEST_F(LiveExerciseRunTest, ACancelHookThatClearsItselfRunsToItsEnd)
{
    LiveAppExercise exercise;
    exercise.live = [](const QString&) { return true; };
    QString seen;
    // Captures larger than the function's own storage live on the heap.
    exercise.cancelTask = [&exercise, &seen, name = QStringLiteral("live run ").repeated(16)] {
        exercise.cancelTask = nullptr;
        seen = name;
    };
    exercise.start(*store, nullptr, nullptr,
                   {QStringLiteral("pierlane"), QStringLiteral("--exercise-live"), QStringLiteral("/tmp/l.json")});
    ASSERT_TRUE(exercise.hasTask());
    exercise.cancel();
    EXPECT_EQ(seen, QStringLiteral("live run ").repeated(16));
    EXPECT_FALSE(exercise.hasTask());
    EXPECT_FALSE(exercise.cancelTask);
}
