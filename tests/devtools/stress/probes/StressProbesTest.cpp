/*
 * Runs the dock, notch and settings stress probes whole, from construction to the report file they
 * leave. Each test builds an environment from the fixture's in-memory stores, redirects the
 * probe's output lines, calls run() and then compares the exit status, the lines and the JSON read
 * back from disk. Three situations are covered: no screen, a watchdog that fires early, and a full
 * schedule on a shortened clock. The reports have to keep the same shape in failure and success,
 * so many checks count or list keys and not just values.
 */
#include "devtools/stress/NativeDockStressProbe.h"
#include "devtools/stress/NativeNotchStressProbe.h"
#include "devtools/stress/NativeSettingsStressProbe.h"
#include "settings/SettingsNavigation.h"

#include "dock/model/DockStoreTestFixture.h"
#include "dock/model/NotchPreferences.h"
#include "widgets/OverlayPrivacyController.h"
#include "widgets/SettingsPageRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pierlane {
namespace {

using testsupport::DockStoreFixture;

// The settings probe's work deadline shrinks with its waits, but under the
// address checker each page mounts several times slower than its waits
// suggest; there the run keeps more of its real budget, so that a saturated
// machine still leaves it time to finish.
#if defined(__SANITIZE_ADDRESS__)
constexpr double settingsTimeScale = 0.4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Compilers that offer __has_feature are asked here, those that define __SANITIZE_ADDRESS__ above.
// The query is nested because a compiler without __has_feature could not parse it in the same
// condition.
constexpr double settingsTimeScale = 0.4;
#else
constexpr double settingsTimeScale = 0.1;
#endif
#else
constexpr double settingsTimeScale = 0.1;
#endif

// Holds what the probes work on, with defaults kept in memory so that a run does not touch real
// settings. Declaration order matters: the notch preferences and the privacy controller are built
// from the stores declared just before them and are destroyed before those stores.
class StressProbesTest : public DockStoreFixture {
protected:
    MemoryUserDefaults notchDefaults;
    NotchPreferences notchPreferences{&notchDefaults};
    MemoryUserDefaults privacyDefaults;
    OverlayPrivacyController privacy{privacyDefaults};
    SettingsPageRegistry pages;
    // Removed together with the fixture, so reports do not carry over from one test to the next.
    QTemporaryDir reports;
    // Both lists collect over the whole test; a test that runs several probes sees their lines in
    // order.
    QStringList out;
    QStringList err;

    // Hands out pointers to fixture members, so a probe built from it must not outlive the test.
    // The probes in one test share these members.
    NativeStressEnvironment stressEnvironment()
    {
        NativeStressEnvironment stress;
        stress.store = environment();
        stress.notifications = &notifications;
        stress.defaults = &defaults;
        stress.notchPreferences = &notchPreferences;
        stress.privacy = &privacy;
        stress.settingsPages = &pages;
        // Every call makes a new, empty store and ignores the requested name, so nothing persists
        // between suites.
        stress.makeSuite = [](const QString&) -> std::unique_ptr<UserDefaults> {
            return std::make_unique<MemoryUserDefaults>();
        };
        // A fixed text keeps the host's own system name out of the reports.
        stress.operatingSystem = QStringLiteral("test system");
        return stress;
    }

    QString reportPath(const QString& name) const { return reports.filePath(name); }

    // A template, because the three probe classes are used here just through their common member
    // named lines. The sinks capture the fixture, and they must be set before run().
    template <typename Probe>
    void capture(Probe& probe)
    {
        probe.lines.out = [this](const QString& line) { out.append(line); };
        probe.lines.err = [this](const QString& line) { err.append(line); };
    }

    // An unreadable or invalid file gives an empty object, which the tests notice through its size
    // or its missing keys.
    static QJsonObject read(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // As a set, so comparisons ignore order but still fail on a missing or an extra key.
    static QSet<QString> keys(const QJsonObject& object)
    {
        const QStringList list = object.keys();
        return QSet<QString>(list.begin(), list.end());
    }
};

// Without a screen each probe fails before any phase: its report is still
// complete, its line goes to standard error and the exit status is 1.
TEST_F(StressProbesTest, DockProbeWithoutAScreenWritesAFailedReportAndEndsWithOne)
{
    const QString path = reportPath(QStringLiteral("missing/dock.json"));
    NativeDockStressProbe probe(path, stressEnvironment());
    capture(probe);
    // The cast gives the lambda the return type QScreen*; a bare nullptr would make it return
    // nullptr_t.
    probe.screen = [] { return static_cast<QScreen*>(nullptr); };
    EXPECT_EQ(probe.run(), 1);
    EXPECT_EQ(err, QStringList{"Dock stress probe failed; report saved."});
    EXPECT_TRUE(out.isEmpty());
    // The scratch location must be gone even though the run failed before any phase.
    EXPECT_FALSE(QFileInfo::exists(probe.scratch()));
    EXPECT_EQ(probe.panel(), nullptr);

    const QJsonObject report = read(path);
    // Equality of the sets means that a failed report has no key missing and none added, so a
    // reader can treat it like a completed one.
    EXPECT_EQ(keys(report), (QSet<QString>{"fixture", "status", "error", "captureStarted", "syntheticTimedLyricLines",
                                           "requestedDisplayRate", "configuredMusicTransitionSeconds",
                                           "missedDisplayOpportunitiesDefinition", "musicCompletionDefinition",
                                           "samples", "musicTransitions", "contention", "backingRecoveryCount",
                                           "screenStudioRunning", "lowPowerMode", "reduceMotion", "operatingSystem"}));
    EXPECT_EQ(report.value("status").toString(), "failed");
    EXPECT_EQ(report.value("error").toString(), "No display is available");
    EXPECT_TRUE(report.value("samples").toArray().isEmpty());
    EXPECT_TRUE(report.value("musicTransitions").toArray().isEmpty());
    EXPECT_TRUE(report.value("contention").toArray().isEmpty());
    // With -1 as the fallback, a missing count does not pass for zero.
    EXPECT_EQ(report.value("backingRecoveryCount").toInt(-1), 0);
    // These describe the configured schedule and not the measurement, so they are filled in even
    // when nothing was measured.
    EXPECT_EQ(report.value("syntheticTimedLyricLines").toInt(), 110);
    EXPECT_EQ(report.value("requestedDisplayRate").toInt(), 60);
    EXPECT_EQ(report.value("configuredMusicTransitionSeconds").toDouble(), 0.36);
    // Compared as a JSON value, because toBool() would return false for a missing or null entry as
    // well.
    EXPECT_EQ(report.value("captureStarted"), QJsonValue(false));
    EXPECT_EQ(report.value("screenStudioRunning"), QJsonValue(false));
}

TEST_F(StressProbesTest, DockProbeWhoseReportCannotBeWrittenSaysSoAndStillCleansUp)
{
    // A regular file stands where the report's folder should be.
    const QString blocker = reportPath(QStringLiteral("file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    NativeDockStressProbe probe(blocker + QStringLiteral("/dock.json"), stressEnvironment());
    capture(probe);
    probe.screen = [] { return static_cast<QScreen*>(nullptr); };
    EXPECT_EQ(probe.run(), 1);
    // Exactly one line: the failure to write the report takes the place of the usual closing line,
    // and the two must not both appear.
    ASSERT_EQ(err.size(), 1);
    EXPECT_TRUE(err[0].startsWith("Dock stress report failed: ")) << err[0].toStdString();
    EXPECT_TRUE(out.isEmpty());
    // Clean-up does not depend on the report having been saved.
    EXPECT_FALSE(QFileInfo::exists(probe.scratch()));
}

TEST_F(StressProbesTest, NotchProbeWithoutAScreenWritesAFailedReport)
{
    const QString path = reportPath(QStringLiteral("notch.json"));
    NativeNotchStressProbe probe(path, stressEnvironment());
    capture(probe);
    probe.screen = [] { return static_cast<QScreen*>(nullptr); };
    EXPECT_EQ(probe.run(), 1);
    EXPECT_EQ(err, QStringList{"Notch stress probe failed; report saved."});
    const QJsonObject report = read(path);
    // The full run further down expects the same 33 keys, so a failure must not shorten the
    // report.
    EXPECT_EQ(report.size(), 33);
    EXPECT_EQ(report.value("harnessRevision").toString(), "notch-stress-v2");
    EXPECT_EQ(report.value("status").toString(), "failed");
    EXPECT_EQ(report.value("error").toString(), "No display is available");
    EXPECT_TRUE(report.value("samples").toArray().isEmpty());
    // No load was started in this run; the flag must still read true and not look like workers
    // left running.
    EXPECT_EQ(report.value("contentionWorkersFinished"), QJsonValue(true));
    EXPECT_EQ(report.value("deadlineSeconds").toInt(), 65);
    EXPECT_EQ(report.value("responseFailures").toInt(-1), 0);
    // No build number here: written as null, not left out.
    ASSERT_TRUE(report.contains("appBuild"));
    EXPECT_TRUE(report.value("appBuild").isNull());
    const QJsonObject schedule = report.value("schedule").toObject();
    // The planned schedule is written out even though none of it ran, which lets a reader see what
    // the run should have contained.
    EXPECT_EQ(schedule.size(), 8);
    EXPECT_EQ(schedule.value("reversalsPerCondition").toInt(), 40);
    EXPECT_EQ(schedule.value("playbackTransitions").toInt(), 7);
}

TEST_F(StressProbesTest, SettingsProbeWithoutAScreenWritesAFailedReport)
{
    const QString path = reportPath(QStringLiteral("settings.json"));
    NativeSettingsStressProbe probe(path, stressEnvironment());
    capture(probe);
    probe.screen = [] { return static_cast<QScreen*>(nullptr); };
    EXPECT_EQ(probe.run(), 1);
    EXPECT_EQ(err, QStringList{"Settings stress probe failed; report saved."});
    const QJsonObject report = read(path);
    // The same count as in a completed run, checked again in the full settings test.
    EXPECT_EQ(report.size(), 31);
    EXPECT_EQ(report.value("harnessRevision").toString(), "settings-stress-v1");
    // This probe has one text for two causes, a missing display and missing isolated defaults,
    // unlike the other two probes.
    EXPECT_EQ(report.value("error").toString(), "Display or isolated defaults unavailable");
    EXPECT_EQ(report.value("requests").toInt(-1), 0);
    EXPECT_TRUE(report.value("samples").toArray().isEmpty());
    EXPECT_TRUE(report.value("resources").toArray().isEmpty());
    // With no requests made there is nothing to summarise: the object is there but holds no
    // groups.
    EXPECT_TRUE(report.value("latency").toObject().isEmpty());
    // No page host was ever found, and no starting configuration recorded.
    EXPECT_EQ(report.value("stopPresentationClean"), QJsonValue(false));
    EXPECT_EQ(report.value("configurationUnchanged"), QJsonValue(false));
    // Both are true without any phase having run, since nothing is left pending or open; the two
    // flags above need evidence from a run and stay false.
    EXPECT_EQ(report.value("timersAndTasksCancelled"), QJsonValue(true));
    EXPECT_EQ(report.value("windowClosed"), QJsonValue(true));
    EXPECT_FALSE(QFileInfo::exists(probe.suiteFile()));
}

// A watchdog that fires while the schedule sleeps decides the report's
// error; the cancelled schedule's own finish changes nothing after it.
TEST_F(StressProbesTest, EachWatchdogEndsItsRunOnceWithItsDeadlineText)
{
    {
        NativeDockStressProbe probe(reportPath(QStringLiteral("dock.json")), stressEnvironment());
        capture(probe);
        // Shortens the real deadline but leaves the schedule at its normal pace, so the watchdog
        // fires long before the schedule could end.
        probe.watchdog = 0.4;
        EXPECT_EQ(probe.run(), 1);
        const QJsonObject report = read(reportPath(QStringLiteral("dock.json")));
        // The text names the nominal deadline, not the shortened one set above; it is the same in
        // the tests below for 65 and 58 seconds.
        EXPECT_EQ(report.value("error").toString(), "75-second fixture deadline exceeded");
        // Before the first phase: complete, with empty lists.
        EXPECT_TRUE(report.value("samples").toArray().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(probe.scratch()));
    }
    {
        NativeNotchStressProbe probe(reportPath(QStringLiteral("notch.json")), stressEnvironment());
        capture(probe);
        // Longer than for the dock probe, so that the first phase is already open when it fires
        // and leaves a row to check.
        probe.watchdog = 1.5;
        EXPECT_EQ(probe.run(), 1);
        const QJsonObject report = read(reportPath(QStringLiteral("notch.json")));
        EXPECT_EQ(report.value("error").toString(), "65-second fixture deadline exceeded");
        // The phase open when it fired is closed with what it had.
        const QJsonArray rows = report.value("samples").toArray();
        // Fatal, because the next line reads the first row. Exactly one row also shows that no
        // later phase began after the watchdog.
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].toObject().value("phase").toString(), "idleBefore");
    }
    {
        NativeSettingsStressProbe probe(reportPath(QStringLiteral("settings.json")), stressEnvironment());
        capture(probe);
        probe.watchdog = 0.5;
        EXPECT_EQ(probe.run(), 1);
        const QJsonObject report = read(reportPath(QStringLiteral("settings.json")));
        EXPECT_EQ(report.value("error").toString(), "58-second deadline exceeded");
        EXPECT_EQ(report.value("timersAndTasksCancelled"), QJsonValue(true));
        EXPECT_EQ(report.value("windowClosed"), QJsonValue(true));
    }
    // One line for each probe, in the order they ran. If the cancelled schedule finished a second
    // time, an extra line would appear here.
    EXPECT_EQ(err, (QStringList{"Dock stress probe failed; report saved.", "Notch stress probe failed; report saved.",
                                "Settings stress probe failed; report saved."}));
    EXPECT_TRUE(out.isEmpty());
}

// A whole dock run on a shortened clock: the schedule's rows, transitions
// and load reports, each with its keys.
TEST_F(StressProbesTest, DockProbeRunsItsWholeScheduleInTwoLooks)
{
    const QString path = reportPath(QStringLiteral("dock.json"));
    NativeDockStressProbe probe(path, stressEnvironment());
    capture(probe);
    // Scales the schedule to a fiftieth, so it fits a unit test while keeping its phases and their
    // order.
    probe.timeScale = 0.02;
    const int status = probe.run();
    const QJsonObject report = read(path);
    ASSERT_FALSE(report.isEmpty());
    // Either outcome is accepted here; what matters is that the exit status agrees with the
    // report, and the rows are checked in both cases.
    EXPECT_EQ(status, report.value("status").toString() == "completed" ? 0 : 1);
    EXPECT_FALSE(QFileInfo::exists(probe.scratch()));
    // The immersive dock at 85 points, centred on the screen's bottom edge.
    ASSERT_TRUE(probe.panel());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect panel = probe.panel()->geometry();
    EXPECT_EQ(panel.height(), 85);
    // QRect::bottom() is top + height - 1 on both sides, so equality means that the edges meet
    // exactly.
    EXPECT_EQ(panel.bottom(), screen.bottom());
    // Centres are whole pixels, so widths of different parity can put them one apart.
    EXPECT_LE(std::abs(panel.center().x() - screen.center().x()), 1);

    const QJsonArray rows = report.value("samples").toArray();
    QStringList phases;
    for (const QJsonValue& row : rows)
        phases.append(row.toObject().value("phase").toString());
    // Seven phases for each of two looks make 14 rows, with all of solid before any of frosted.
    QStringList expected;
    for (const QString look : {"solid", "frosted"}) {
        for (const QString phase : {"idle", "entryExit", "timedLyrics", "rapidReversals", "contentionLyrics",
                                    "contentionEntryExit", "idleAfter"})
            expected.append(look + "." + phase);
    }
    EXPECT_EQ(phases, expected);
    // The first six are the keys of the frame metrics report, merged into the row beside the
    // phase's own readings.
    const QSet<QString> rowKeys{"displayIntervals", "missedDisplayOpportunities", "intervalP50MS", "intervalP95MS",
                                "intervalP99MS", "maximumIntervalMS", "phase", "seconds", "cpuPercentOfOneCore",
                                "residentMB", "peakResidentMB", "dockOrdered", "dockOnActiveSpace", "dockExposed",
                                "contentLive", "lyricTimelineEvaluations", "distinctActiveLyricLines",
                                "lyricElapsedAdvance", "syntheticContention", "processCPUIncludesSyntheticWorkers",
                                "thermalState"};
    for (const QJsonValue& row : rows) {
        const QJsonObject object = row.toObject();
        EXPECT_EQ(keys(object), rowKeys) << object.value("phase").toString().toStdString();
        // The leading dot ties the match to the start of the phase name, so contentionLyrics and
        // contentionEntryExit match while idleAfter, which follows them, must be back to no load.
        const bool loaded = object.value("phase").toString().contains(".contention");
        EXPECT_EQ(object.value("syntheticContention").toBool(), loaded);
        // Even on the shortened clock a row must not report a duration of zero; a missing value
        // would read as 0 and fail too.
        EXPECT_GE(object.value("seconds").toDouble(), 0.001);
    }

    const QJsonArray transitions = report.value("musicTransitions").toArray();
    // The indexes checked below fit 26 transitions a look: 0 to 7 for entryExit, 8 to 19 for
    // rapidReversals and 20 to 25 for contentionEntryExit. Fatal, because those indexes are read
    // directly.
    ASSERT_EQ(transitions.size(), 52);
    // Each entry-and-exit phase starts with "enter", the others with "exit".
    EXPECT_EQ(transitions[0].toObject().value("direction").toString(), "enter");
    EXPECT_EQ(transitions[0].toObject().value("phase").toString(), "solid.entryExit");
    EXPECT_EQ(transitions[8].toObject().value("direction").toString(), "exit");
    EXPECT_EQ(transitions[8].toObject().value("phase").toString(), "solid.rapidReversals");
    EXPECT_EQ(transitions[19].toObject().value("direction").toString(), "enter");
    EXPECT_EQ(transitions[20].toObject().value("phase").toString(), "solid.contentionEntryExit");
    EXPECT_EQ(transitions[20].toObject().value("direction").toString(), "exit");
    // The first three come from the music timing report; the others add which transition it was
    // and what was seen of it.
    const QSet<QString> transitionKeys{"intermediatePhaseSamples", "firstInterpolatedPhaseMS",
                                       "targetInterpolatedPhaseMS", "phase", "direction", "observedForMS",
                                       "firstDisplayCallbackMS", "modelReachedTarget"};
    for (const QJsonValue& transition : transitions)
        EXPECT_EQ(keys(transition.toObject()), transitionKeys);

    // The probe hears the production dock's own lyric strip and music
    // transition: the timed-lyric phases count evaluations of the strip, and
    // the transitions sample the player's phase on its way.
    for (const QJsonValue& row : rows) {
        const QJsonObject object = row.toObject();
        // The dot keeps the match to the unloaded lyric phase of each look.
        if (object.value("phase").toString().endsWith(".timedLyrics")) {
            EXPECT_GT(object.value("lyricTimelineEvaluations").toInt(), 0)
                << object.value("phase").toString().toStdString();
        }
    }
    // Summed over all transitions, because a single one on the shortened clock may pass without an
    // intermediate sample.
    int phaseSamples = 0;
    for (const QJsonValue& transition : transitions)
        phaseSamples += transition.toObject().value("intermediatePhaseSamples").toInt();
    EXPECT_GT(phaseSamples, 0);

    const QJsonArray contention = report.value("contention").toArray();
    // Two load reports stand against four rows marked as loaded, so they are not counted by phase.
    ASSERT_EQ(contention.size(), 2);
    for (const QJsonValue& load : contention)
        EXPECT_EQ(load.toObject().value("kind").toString(), "synthetic CPU and memory bandwidth");
}

TEST_F(StressProbesTest, NotchProbeRunsItsPhasesAndReportsEachDirection)
{
    const QString path = reportPath(QStringLiteral("notch.json"));
    NativeNotchStressProbe probe(path, stressEnvironment());
    capture(probe);
    probe.timeScale = 0.02;
    const int status = probe.run();
    const QJsonObject report = read(path);
    // Fatal, since an empty or partial report would make the checks below meaningless.
    ASSERT_EQ(report.size(), 33);
    // The report, the line and the exit status agree.
    const bool completed = report.value("status").toString() == "completed";
    EXPECT_EQ(status, completed ? 0 : 1);
    // The line is looked up on the stream that fits the outcome, so both a completed and a failed
    // run are held to the same agreement.
    EXPECT_EQ(completed ? out : err, QStringList{completed ? "Notch stress probe completed; report saved."
                                                           : "Notch stress probe failed; report saved."});
    QStringList phases;
    for (const QJsonValue& row : report.value("samples").toArray())
        phases.append(row.toObject().value("phase").toString());
    // The same three phases run first without and then with load, so their rows can be compared
    // pair by pair; playback comes after both.
    EXPECT_EQ(phases, (QStringList{"idleBefore", "uncontended.normalOpenClose", "uncontended.rapidReversals",
                                   "uncontended.idleAfter", "contention.normalOpenClose", "contention.rapidReversals",
                                   "contention.idleAfter", "compactPlayback", "playbackStartStop",
                                   "idleAfterPlayback"}));
    const QJsonArray rows = report.value("samples").toArray();
    // Guards the fixed row numbers used below, which follow the phase order just checked.
    ASSERT_EQ(rows.size(), 10);
    for (const QJsonValue& row : rows)
        EXPECT_EQ(row.toObject().size(), 24) << row.toObject().value("phase").toString().toStdString();
    // The idle phase makes no requests, so its responses are an empty object.
    EXPECT_TRUE(rows[0].toObject().value("responses").toObject().isEmpty());
    const QJsonObject reversals = rows[2].toObject().value("responses").toObject();
    EXPECT_EQ(keys(reversals), (QSet<QString>{"open", "close"}));
    // 20 opens and 20 closes make the 40 reversals for each condition that the schedule announces.
    EXPECT_EQ(reversals.value("open").toObject().value("requests").toInt(), 20);
    EXPECT_EQ(reversals.value("close").toObject().value("requests").toInt(), 20);
    const QJsonObject playback = rows[8].toObject().value("responses").toObject();
    // Four stops and three starts add up to the seven playback transitions in the schedule.
    EXPECT_EQ(playback.value("playbackStop").toObject().value("requests").toInt(), 4);
    EXPECT_EQ(playback.value("playbackStart").toObject().value("requests").toInt(), 3);
    EXPECT_EQ(rows[4].toObject().value("syntheticContention"), QJsonValue(true));
    // Row 3 is the last one before the load begins and row 4 the first one under it, so the pair
    // checks the boundary.
    EXPECT_EQ(rows[3].toObject().value("syntheticContention"), QJsonValue(false));
    EXPECT_EQ(report.value("contention").toArray().size(), 2);
    // The animator must be at rest at the end, whichever way the run finished.
    EXPECT_EQ(report.value("animatorStopped"), QJsonValue(true));
}

TEST_F(StressProbesTest, SettingsProbeRequestsEveryPageAndLeavesTheHostEmpty)
{
    const QString path = reportPath(QStringLiteral("settings.json"));
    NativeSettingsStressProbe probe(path, stressEnvironment());
    capture(probe);
    // Depends on the build, because mounting pages costs processor time that a shorter clock does
    // not shrink.
    probe.timeScale = settingsTimeScale;
    const int status = probe.run();
    const QJsonObject report = read(path);
    ASSERT_EQ(report.size(), 31);
    // This probe has to complete, where the dock and notch tests also accept a failed run; the
    // error text is printed to explain a failure.
    EXPECT_EQ(report.value("status").toString(), "completed") << report.value("error").toString().toStdString();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, QStringList{"Settings stress probe completed; report saved."});
    // Taken from the navigation tables so that a new page raises the expected number by itself.
    // The local name hides the fixture's registry from here on.
    const int pages = int(settingsPages(SettingsSurface::dock).size() + settingsPages(SettingsSurface::notch).size());
    // Each page is requested once cold, then 96 requests repeat. Comparing both counters shows
    // that no request was left unanswered.
    EXPECT_EQ(report.value("requests").toInt(), pages + 96);
    EXPECT_EQ(report.value("completedRequests").toInt(), pages + 96);
    const QJsonArray samples = report.value("samples").toArray();
    ASSERT_FALSE(samples.isEmpty());
    const QJsonObject first = samples[0].toObject();
    EXPECT_EQ(first.size(), 12);
    // The first request is for the dock's first expected page, and it is cold because nothing was
    // mounted before it.
    EXPECT_EQ(first.value("page").toString(), "My dock");
    EXPECT_EQ(first.value("surface").toString(), "Dock");
    EXPECT_EQ(first.value("cold"), QJsonValue(true));
    const QJsonObject latency = report.value("latency").toObject();
    EXPECT_EQ(latency.value("repeated").toObject().value("samples").toInt(), 96);
    // Requested just once, in the cold pass, so it has no part in the repeated cycles.
    EXPECT_EQ(latency.value("Dock.My dock").toObject().value("samples").toInt(), 1);
    // Two requests a cycle for each of these.
    EXPECT_EQ(latency.value("Dock.Size & spacing").toObject().value("samples").toInt(), 24 + 1);
    // At most four pages may be held at a time, however many were visited.
    EXPECT_LE(report.value("maximumCacheSize").toInt(), 4);
    // These flags are false in the run without a screen; here they must be true, which shows that
    // the host was found, emptied and watched afterwards.
    EXPECT_EQ(report.value("stopPresentationClean"), QJsonValue(true));
    EXPECT_EQ(report.value("stayedStoppedFor2Seconds"), QJsonValue(true));
    EXPECT_EQ(report.value("configurationUnchanged"), QJsonValue(true));
    QStringList phases;
    for (const QJsonValue& row : report.value("resources").toArray())
        phases.append(row.toObject().value("phase").toString());
    // Four resource rows in this order, with an idle reading at each end, so the state after
    // unmounting can be set against the state before.
    EXPECT_EQ(phases, (QStringList{"idleBefore", "coldAllPages", "repeated", "idleAfterUnmount"}));
    // The isolated settings file must not remain after a successful run either.
    EXPECT_FALSE(QFileInfo::exists(probe.suiteFile()));
}

} // namespace
} // namespace pierlane
