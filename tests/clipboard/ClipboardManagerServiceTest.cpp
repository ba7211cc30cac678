// The clipboard history service's state machine over an in-memory
// pasteboard, in-memory defaults and session, the real store in a private
// folder, a stand-in snapshot child (the snapshot the real one would print
// for each change count, behind a gate the test opens) and a clock the test
// sets.

#include "clipboard/ClipboardHistoryFiles.h"
#include "clipboard/ClipboardManagerCache.h"
#include "clipboard/ClipboardManagerCaptureHelper.h"
#include "clipboard/ClipboardManagerPasteboardPolicy.h"
#include "clipboard/ClipboardManagerService.h"
#include "clipboard/ClipboardPngFixtures.h"
#include "platform/memory/MemoryPasteboard.h"
#include "platform/memory/MemorySessionState.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <memory>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

namespace Helper = ClipboardManagerCaptureHelper;
namespace Policy = ClipboardManagerPasteboardPolicy;
using State = ClipboardManagerCacheLoad::State;

const QString clearedText = QStringLiteral("History cleared");
const QString clearFailedText = QStringLiteral("Saved history could not be cleared. Try again.");
const QString turnedOffText = QStringLiteral("History is off and saved clips were cleared.");
const QString turnedOnText = QStringLiteral("History is on. Copy something to keep it here.");
const QString saveFailedText = QStringLiteral("History is available until quit; local saving failed.");

// The snapshot child as the service sees it: for each change count, the
// bytes the real child would print for the pasteboard at that count.
class SnapshotChild {
public:
    std::optional<QByteArray> run(const QStringList& arguments, UtilityProcessCancellation& token)
    {
        const qint64 count = arguments.value(1).toLongLong();
        {
            QMutexLocker lock(&m_mutex);
            m_runs.append(count);
        }
        if (m_gated)
            m_gate.acquire();
        if (token.isCancelled())
            return std::nullopt;
        QMutexLocker lock(&m_mutex);
        if (!m_outputs.contains(count))
            return std::nullopt;
        return m_outputs.value(count);
    }

    void record(qint64 count, const QByteArray& output)
    {
        QMutexLocker lock(&m_mutex);
        m_outputs.insert(count, output);
    }
    QList<qint64> runs() const
    {
        QMutexLocker lock(&m_mutex);
        return m_runs;
    }
    // From now on each run waits for one release().
    void hold() { m_gated = true; }
    void release() { m_gate.release(); }

private:
    mutable QMutex m_mutex;
    QMap<qint64, QByteArray> m_outputs;
    QList<qint64> m_runs;
    std::atomic<bool> m_gated{false};
    QSemaphore m_gate;
};

class ClipboardManagerServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        folder = root.path() + QStringLiteral("/PierLane/ClipboardHistory");
        file = folder + QStringLiteral("/history.plist");
        defaults.setValue(ClipboardManagerService::enabledKey, true);
    }

    void TearDown() override
    {
        child->hold();
        // Whatever waits at the gate goes on.
        for (int i = 0; i < 8; ++i)
            child->release();
        service.reset();
    }

    ClipboardManagerServiceEnvironment environment()
    {
        ClipboardManagerServiceEnvironment env;
        env.defaults = &defaults;
        env.cache = std::make_shared<ClipboardManagerCache>(folder);
        env.pasteboard = &pasteboard;
        env.presentationMode = [this] { return presenting; };
        env.sessionGuard = [this](ClipboardManagerSessionGuard::Changed changed) {
            ++guardsMade;
            return std::make_unique<ClipboardManagerSessionGuard>(
                session,
                ClipboardManagerSessionGuard::PresentationMode{[] { return false; },
                                                               [](QObject*, std::function<void(bool)>) {
                                                                   return QMetaObject::Connection();
                                                               }},
                std::move(changed));
        };
        env.executable = QStringLiteral("/nonexistent/pierlane");
        std::shared_ptr<SnapshotChild> stub = child;
        env.readSnapshot = [stub](const QString&, const QStringList& arguments, int, double,
                                  UtilityProcessCancellation& token) { return stub->run(arguments, token); };
        env.fetchPreview = [this](const QString&, UtilityProcessCancellation&) {
            QMutexLocker lock(&fetchMutex);
            ++fetches;
            return previewResult;
        };
        env.saveDelayMs = 0;
        env.readRetryMs = 1000;
        env.clock = [this] { return clock; };
        return env;
    }

    ClipboardManagerService& make(std::optional<ClipboardManagerServiceEnvironment> env = std::nullopt)
    {
        service = std::make_unique<ClipboardManagerService>(env ? std::move(*env) : environment());
        return *service;
    }

    // Another program copies; the child will print what it would see.
    void copy(const QList<PasteboardItem>& items, const std::optional<QString>& owner = std::nullopt)
    {
        pasteboard.setContent(items, owner);
        const qint64 count = pasteboard.changeCount();
        if (const auto snapshot = Helper::capture(pasteboard, count))
            child->record(count, Helper::encode(*snapshot).value_or(QByteArray()));
    }
    void copyText(const QString& text) { copy({{{Policy::plainTextType, text.toUtf8()}}}); }

    // Polls until the load has landed and a baseline is recorded.
    void openAndSettle()
    {
        ASSERT_TRUE(waitUntil([&] {
            service->pollFromExistingTimer();
            return service->loaded() && !service->loading();
        }));
        service->pollFromExistingTimer();
    }

    QStringList texts() const
    {
        QStringList list;
        for (const ClipboardManagerItem& item : service->items())
            list.append(item.originalText.value_or(QString()));
        return list;
    }

    // Polls until the captures of the copies so far have landed.
    bool captureLands(int expected)
    {
        return waitUntil([&] {
            service->pollFromExistingTimer();
            return service->items().size() == expected;
        });
    }

    QList<ClipboardManagerItem> onDisk() const { return ClipboardManagerCache(folder).load().items; }

    // A reason capture may not run, how it begins and how it ends.
    struct CaptureHold {
        const char* name;
        std::function<void()> hold;
        std::function<void()> free;
    };
    std::vector<CaptureHold> captureHolds()
    {
        return {
            {"paused", [this] { service->setPaused(true, pasteboard.changeCount()); },
             [this] { service->setPaused(false, std::nullopt); }},
            {"locked",
             [this] {
                 session.set({false, false, true, true});
                 ASSERT_TRUE(waitUntil([&] { return service->sessionHidden(); }));
             },
             [this] {
                 session.set({});
                 ASSERT_TRUE(waitUntil([&] { return !service->sessionHidden(); }));
             }},
            {"suspended", [this] { service->suspend(); }, [] {}},
        };
    }

    QTemporaryDir root;
    QString folder;
    QString file;
    MemoryUserDefaults defaults;
    MemoryPasteboard pasteboard;
    MemorySessionState session;
    std::shared_ptr<SnapshotChild> child = std::make_shared<SnapshotChild>();
    bool presenting = false;
    int guardsMade = 0;
    qint64 clock = 0;
    int fetchCount()
    {
        QMutexLocker lock(&fetchMutex);
        return fetches;
    }
    QMutex fetchMutex;
    int fetches = 0;
    // Read by the preview queue only while the test waits.
    std::optional<ClipboardManagerPreviewResult> previewResult;
    std::unique_ptr<ClipboardManagerService> service;
};

TEST_F(ClipboardManagerServiceTest, SwitchesAndCapComeFromTheDefaults)
{
    struct Case {
        QVariant cap;
        int expected;
    };
    for (const Case& c : {Case{25, 25}, Case{50, 50}, Case{100, 100}, Case{30, 50}, Case{0, 50},
                          Case{QStringLiteral("lots"), 50}, Case{QVariant(), 50}}) {
        SCOPED_TRACE(c.cap.toString().toStdString());
        MemoryUserDefaults own;
        if (c.cap.isValid())
            own.setValue(ClipboardManagerService::capKey, c.cap);
        own.setValue(ClipboardManagerService::pausedKey, true);
        own.setValue(ClipboardManagerService::previewsKey, true);
        ClipboardManagerServiceEnvironment env = environment();
        env.defaults = &own;
        ClipboardManagerService service(std::move(env));
        EXPECT_EQ(service.historyCap(), c.expected);
        EXPECT_FALSE(service.enabled());
        EXPECT_TRUE(service.paused());
        EXPECT_TRUE(service.previewsEnabled());
    }
    ClipboardManagerService& history = make();
    history.setHistoryCap(30);
    EXPECT_EQ(history.historyCap(), 50);
    history.setHistoryCap(25);
    EXPECT_EQ(history.historyCap(), 25);
    EXPECT_EQ(defaults.integerValue(ClipboardManagerService::capKey), 25);
}

TEST_F(ClipboardManagerServiceTest, TheFirstPollRecordsABaselineAndTheNextCopyIsCapturedAndSaved)
{
    copyText(QStringLiteral("already there"));
    make();
    openAndSettle();
    EXPECT_EQ(guardsMade, 1);
    service->pollFromExistingTimer();
    EXPECT_TRUE(child->runs().isEmpty());
    EXPECT_TRUE(service->items().isEmpty());

    copyText(QStringLiteral("first clip"));
    ASSERT_TRUE(captureLands(1));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("first clip")});
    EXPECT_EQ(child->runs(), QList<qint64>{pasteboard.changeCount()});
    ASSERT_TRUE(waitUntil([&] { return onDisk() == service->items(); }));
    EXPECT_EQ(guardsMade, 1);
}

TEST_F(ClipboardManagerServiceTest, WhatIsCopiedWhileCaptureMayNotRunIsNeverCapturedLater)
{
    std::vector<CaptureHold> cases = captureHolds();
    cases.push_back({"presentation mode", [&] { presenting = true; }, [&] { presenting = false; }});
    make();
    openAndSettle();
    int captured = 0;
    for (const CaptureHold& c : cases) {
        SCOPED_TRACE(c.name);
        c.hold();
        copyText(QStringLiteral("while %1").arg(QLatin1String(c.name)));
        service->pollFromExistingTimer();
        c.free();
        // The session guard reports in a task of its own.
        spinFor(0);
        for (int i = 0; i < 3; ++i)
            service->pollFromExistingTimer();
        // A capture wrongly started would land now, before the next copy.
        ASSERT_TRUE(waitUntil([&] { return !service->capturing(); }));
        EXPECT_EQ(service->items().size(), captured);
        copyText(QStringLiteral("after %1").arg(QLatin1String(c.name)));
        ASSERT_TRUE(captureLands(++captured));
        EXPECT_EQ(texts().first(), QStringLiteral("after %1").arg(QLatin1String(c.name)));
    }
    for (const QString& text : texts())
        EXPECT_FALSE(text.startsWith(QStringLiteral("while "))) << text.toStdString();
}

TEST_F(ClipboardManagerServiceTest, ASecondCopyDuringACaptureSupersedesTheFirst)
{
    make();
    openAndSettle();
    child->hold();
    copyText(QStringLiteral("first"));
    service->pollFromExistingTimer();
    ASSERT_TRUE(waitUntil([&] { return child->runs().size() == 1; }));
    copyText(QStringLiteral("second"));
    // No second child while one runs; the change waits for the next tick.
    service->pollFromExistingTimer();
    EXPECT_EQ(child->runs().size(), 1);
    child->release();
    child->release();
    ASSERT_TRUE(captureLands(1));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("second")});
    EXPECT_EQ(child->runs().size(), 2);
}

TEST_F(ClipboardManagerServiceTest, RefusedContentStartsNoChildOrYieldsNoItem)
{
    make();
    openAndSettle();
    // A password manager owns the copy: not even a child is started.
    copy({{{Policy::plainTextType, QByteArray("correct horse")}}}, QStringLiteral("keepassxc"));
    service->pollFromExistingTimer();
    EXPECT_TRUE(child->runs().isEmpty());
    // A secret-looking text: the child prints nothing, nothing is kept.
    copyText(QStringLiteral("api_key = 0123456789abcdef"));
    service->pollFromExistingTimer();
    ASSERT_TRUE(waitUntil([&] { return child->runs().size() == 1; }));
    copyText(QStringLiteral("ordinary"));
    ASSERT_TRUE(captureLands(1));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("ordinary")});
}

TEST_F(ClipboardManagerServiceTest, AClipTheStoreCouldNotWriteIsNotKeptAndLaterClipsAreSaved)
{
    make();
    openAndSettle();
    copyText(QStringLiteral("before"));
    ASSERT_TRUE(captureLands(1));
    struct Case {
        const char* name;
        PasteboardItem item;
    };
    const std::vector<Case> cases{
        {"a text holding a NUL", {{Policy::plainTextType, QByteArray("has\0nul", 7)}}},
        {"a GIF offered as PNG on a screen of 63745 by 4", {{Policy::pngType, gifOf(63745, 4, 1, 1)}}},
        {"a GIF offered as PNG on a screen of 505 by 26987", {{Policy::pngType, gifOf(505, 26987, 1, 1)}}},
    };
    QStringList expected{QStringLiteral("before")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype runs = child->runs().size();
        copy({c.item});
        ASSERT_TRUE(waitUntil([&] {
            service->pollFromExistingTimer();
            return child->runs().size() == runs + 1;
        }));
        // The capture lands before the next copy supersedes it.
        spinFor(50);
        const QString after = QStringLiteral("after ") + QLatin1String(c.name);
        copyText(after);
        expected.prepend(after);
        ASSERT_TRUE(captureLands(int(expected.size())));
        EXPECT_EQ(texts(), expected);
        ASSERT_TRUE(waitUntil([&] { return onDisk() == service->items(); }));
        EXPECT_NE(service->status(), saveFailedText);
    }
}

TEST_F(ClipboardManagerServiceTest, APagePreviewKeepsOnlyWhatTheStoreCanWrite)
{
    make();
    openAndSettle();
    copy({{{Policy::plainTextType, QByteArray("https://example.com/page")}}});
    ASSERT_TRUE(captureLands(1));
    const QUuid link = service->items().first().id;
    const QByteArray image = encodedImage(24, 16);
    // 200 characters of one letter and ten combining marks each: 4,200 bytes of UTF-8.
    QString heavy;
    for (int i = 0; i < 200; ++i)
        heavy += QLatin1Char('a') + QString(10, QChar(0x0301));
    struct Case {
        const char* name;
        ClipboardManagerPreviewResult result;
        std::optional<QString> title;
        bool image;
        QString status;
    };
    const QString saved = QStringLiteral("Page image saved locally.");
    const QString none = QStringLiteral("No page image available. The original link is saved.");
    const std::vector<Case> cases{
        {"a title holding a NUL", {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), image}, std::nullopt, true,
         saved},
        {"a title of 4,200 bytes", {heavy, std::nullopt}, std::nullopt, false, none},
        {"an image wider than a thumbnail", {QStringLiteral("Wide"), encodedImage(641, 10)}, QStringLiteral("Wide"),
         false, none},
        {"a title and image the store keeps", {QStringLiteral("Fine"), image}, QStringLiteral("Fine"), true, saved},
    };
    service->setPreviewsEnabled(true);
    service->select(link);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        previewResult = c.result;
        service->requestPreview(link);
        ASSERT_TRUE(waitUntil([&] { return !service->fetchingID(); }));
        EXPECT_EQ(service->status(), c.status);
        ASSERT_EQ(service->items().size(), 1);
        const ClipboardManagerItem item = service->items().first();
        if (c.title) {
            EXPECT_EQ(item.pageTitle, c.title);
        } else {
            EXPECT_NE(item.pageTitle, c.result.title);
        }
        if (c.image) {
            EXPECT_EQ(item.thumbnailPNG, c.result.image);
        } else if (c.result.image) {
            EXPECT_NE(item.thumbnailPNG, c.result.image);
        }
        ASSERT_TRUE(waitUntil([&] { return onDisk() == service->items(); }));
    }
}

TEST_F(ClipboardManagerServiceTest, CopyingBackIsNotANewClip)
{
    make();
    openAndSettle();
    copyText(QStringLiteral("copy me back"));
    ASSERT_TRUE(captureLands(1));
    copyText(QStringLiteral("something else"));
    ASSERT_TRUE(captureLands(2));
    const QUuid id = service->items().last().id;
    const int runs = int(child->runs().size());
    EXPECT_TRUE(service->copy(id));
    EXPECT_EQ(service->status(), QStringLiteral("Copied"));
    EXPECT_EQ(pasteboard.items().value(0).value(Policy::plainTextType), QByteArray("copy me back"));
    EXPECT_TRUE(pasteboard.items().value(0).contains(Policy::markerType));
    service->pollFromExistingTimer();
    EXPECT_EQ(child->runs().size(), runs);
    EXPECT_EQ(service->items().size(), 2);

    // Another pasteboard: the general one is left alone.
    MemoryPasteboard other;
    const qint64 before = pasteboard.changeCount();
    EXPECT_TRUE(service->copy(id, &other));
    EXPECT_EQ(other.items().value(0).value(Policy::plainTextType), QByteArray("copy me back"));
    EXPECT_EQ(pasteboard.changeCount(), before);
    // An unknown id changes nothing.
    EXPECT_FALSE(service->copy(QUuid::createUuid()));
    other.setWritable(false);
    EXPECT_FALSE(service->copy(id, &other));
    EXPECT_EQ(service->status(), QStringLiteral("Could not copy this item"));
}

TEST_F(ClipboardManagerServiceTest, AClearIsReportedOnlyOnceTheSavedHistoryIsGone)
{
    make();
    openAndSettle();
    copyText(QStringLiteral("to be cleared"));
    ASSERT_TRUE(captureLands(1));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(file); }));

    service->clear(pasteboard.changeCount());
    EXPECT_TRUE(service->items().isEmpty());
    EXPECT_NE(service->status(), clearedText);
    ASSERT_TRUE(waitUntil([&] { return service->status() == clearedText; }));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(service->purgePending());
    EXPECT_FALSE(defaults.contains(ClipboardManagerService::purgeKey));
}

TEST_F(ClipboardManagerServiceTest, AFailedClearStaysPendingAndIsRetriedAtLaunchAndOnEverySwitch)
{
    // Something the store cannot remove sits where the file belongs.
    ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("/obstacle")));
    defaults.setValue(ClipboardManagerService::enabledKey, false);
    make();
    service->enableHistory(pasteboard.changeCount());
    service->disableHistory(pasteboard.changeCount());
    ASSERT_TRUE(waitUntil([&] { return service->status() == clearFailedText; }));
    EXPECT_TRUE(service->purgePending());
    EXPECT_EQ(defaults.boolValue(ClipboardManagerService::purgeKey), true);

    // The next launch tries again and shows that it failed.
    service.reset();
    make();
    EXPECT_TRUE(service->purgePending());
    ASSERT_TRUE(waitUntil([&] { return service->status() == clearFailedText; }));

    // Enabling retries; now it works and the pending mark goes.
    ASSERT_TRUE(QDir(file).removeRecursively());
    ASSERT_TRUE(writeBytes(file, archiveBytes(qlonglong(1), recordsOf({savedTextItem(QStringLiteral("old clip"))}))));
    service->enableHistory(pasteboard.changeCount());
    ASSERT_TRUE(waitUntil([&] { return !service->purgePending(); }));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(service->status(), turnedOnText);
    EXPECT_FALSE(defaults.contains(ClipboardManagerService::purgeKey));
    // The old clips were never read back.
    openAndSettle();
    EXPECT_TRUE(service->items().isEmpty());

    // Disabling: the status comes after the deletion.
    copyText(QStringLiteral("new clip"));
    ASSERT_TRUE(captureLands(1));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(file); }));
    service->disableHistory(pasteboard.changeCount());
    EXPECT_NE(service->status(), turnedOffText);
    ASSERT_TRUE(waitUntil([&] { return service->status() == turnedOffText; }));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(defaults.boolValue(ClipboardManagerService::enabledKey), false);
}

TEST_F(ClipboardManagerServiceTest, AHistoryThatCannotBeReadIsNeverOverwrittenAndIsReadAgainLater)
{
    ASSERT_TRUE(QDir().mkpath(file));
    make();
    service->pollFromExistingTimer();
    ASSERT_TRUE(waitUntil([&] { return service->status().has_value() && !service->loading(); }));
    EXPECT_FALSE(service->loaded());
    service->pollFromExistingTimer();
    copyText(QStringLiteral("captured meanwhile"));
    ASSERT_TRUE(captureLands(1));
    // Not read yet: nothing is written in its place, not even later.
    EXPECT_TRUE(QFileInfo(file).isDir());

    const QList<ClipboardManagerItem> saved{savedTextItem(QStringLiteral("saved before"), 60)};
    ASSERT_TRUE(QDir(file).removeRecursively());
    ASSERT_TRUE(writeBytes(file, archiveBytes(qlonglong(1), recordsOf(saved))));
    // Too early: no second read yet.
    service->pollFromExistingTimer();
    EXPECT_FALSE(service->loading());
    clock += 1000;
    ASSERT_TRUE(waitUntil([&] {
        service->pollFromExistingTimer();
        return service->loaded();
    }));
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("captured meanwhile"), QStringLiteral("saved before")}));
    ASSERT_TRUE(waitUntil([&] { return onDisk() == service->items(); }));
}

TEST_F(ClipboardManagerServiceTest, ANewerHistoryIsLeftAsItIs)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray newer = archiveBytes(qlonglong(2), QVariantList{QStringLiteral("from the future")});
    ASSERT_TRUE(writeBytes(file, newer));
    make();
    // A removal before the load lands saves an empty list behind the load.
    service->open();
    service->remove(QUuid::createUuid());
    openAndSettle();
    ASSERT_TRUE(service->status());
    EXPECT_TRUE(service->status()->contains(QStringLiteral("newer version")));
    EXPECT_EQ(readBytes(file), newer);
    copyText(QStringLiteral("kept in memory"));
    ASSERT_TRUE(captureLands(1));
    // Going away is the point where a pending save would be written.
    service.reset();
    EXPECT_EQ(readBytes(file), newer);
}

TEST_F(ClipboardManagerServiceTest, ADamagedHistoryIsSetAsideAndANewOneBegins)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeBytes(file, QByteArray("bplist00garbage")));
    make();
    openAndSettle();
    ASSERT_TRUE(service->status());
    EXPECT_TRUE(service->status()->contains(QStringLiteral("damaged")));
    copyText(QStringLiteral("fresh start"));
    ASSERT_TRUE(captureLands(1));
    ASSERT_TRUE(waitUntil([&] { return onDisk() == service->items(); }));
    const QStringList copies =
        QDir(folder).entryList({QStringLiteral("history.damaged-*")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(readBytes(folder + QLatin1Char('/') + copies[0]), QByteArray("bplist00garbage"));
}

TEST_F(ClipboardManagerServiceTest, LoadsThatLandLateAreDroppedOrRestarted)
{
    const QList<ClipboardManagerItem> saved{savedTextItem(QStringLiteral("saved"), 10)};
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeBytes(file, archiveBytes(qlonglong(1), recordsOf(saved))));

    // Pausing while the load runs leaves it running; it lands.
    make();
    service->open();
    ASSERT_TRUE(service->loading());
    service->setPaused(true, std::nullopt);
    EXPECT_TRUE(service->loading());
    ASSERT_TRUE(waitUntil([&] { return service->loaded(); }));
    EXPECT_EQ(service->items(), saved);

    // Disabling while it runs drops what it read.
    service.reset();
    defaults.setValue(ClipboardManagerService::pausedKey, false);
    ASSERT_TRUE(writeBytes(file, archiveBytes(qlonglong(1), recordsOf(saved))));
    make();
    service->open();
    ASSERT_TRUE(service->loading());
    service->disableHistory(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return service->status() == turnedOffText; }));
    EXPECT_TRUE(service->items().isEmpty());
}

TEST_F(ClipboardManagerServiceTest, ABurstOfChangesIsSavedOnceWithTheLatestList)
{
    ClipboardManagerServiceEnvironment env = environment();
    env.saveDelayMs = 3600 * 1000; // never within the test: only the last state can reach the disk
    make(std::move(env));
    openAndSettle();
    for (const char* text : {"one", "two", "three"}) {
        copyText(QString::fromLatin1(text));
        ASSERT_TRUE(captureLands(int(service->items().size()) + 1));
    }
    service->remove(service->items().last().id);
    EXPECT_EQ(service->status(), QStringLiteral("Clip removed"));
    EXPECT_FALSE(QFileInfo::exists(file));
    const QList<ClipboardManagerItem> latest = service->items();
    service.reset(); // a pending save is written on the way out
    EXPECT_EQ(onDisk(), latest);
    EXPECT_EQ(latest.size(), 2);
}

TEST_F(ClipboardManagerServiceTest, ASaveFailureIsShownOnlyWhileItIsTheLatestState)
{
    // A file where the store's parent folder should be: no save can succeed.
    ASSERT_TRUE(QDir().mkpath(root.path()));
    const QString obstacle = root.path() + QStringLiteral("/PierLane");
    ASSERT_TRUE(writeBytes(obstacle, QByteArray("in the way")));
    defaults.setValue(ClipboardManagerService::enabledKey, false);
    ClipboardManagerServiceEnvironment env = environment();
    const std::shared_ptr<ClipboardManagerCache> cache = env.cache;
    make(std::move(env));
    service->enableHistory(pasteboard.changeCount());
    service->pollFromExistingTimer();
    copyText(QStringLiteral("cannot be saved"));
    ASSERT_TRUE(captureLands(1));
    ASSERT_TRUE(waitUntil([&] { return service->status() == saveFailedText; }));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("cannot be saved")});

    // A save fails, but a later change comes before its result: the failure
    // is not shown, the later save succeeds.
    const quint64 before = cache->revision();
    service->remove(QUuid::createUuid()); // changes nothing, but saves again
    auto* saveTimer = service->findChild<QTimer*>();
    ASSERT_NE(saveTimer, nullptr);
    while (saveTimer->isActive())
        QCoreApplication::processEvents();
    // The store is locked for the whole save: once it tells the new revision
    // the failed save is over, and its result waits in the event queue.
    while (cache->revision() == before)
        QThread::yieldCurrentThread();
    ASSERT_TRUE(QFile::remove(obstacle));
    service->remove(QUuid::createUuid());
    ASSERT_TRUE(waitUntil([&] { return onDisk() == service->items(); }));
    EXPECT_EQ(service->status(), QStringLiteral("Clip removed"));
}

TEST_F(ClipboardManagerServiceTest, CapBeforeTheLoadTrimsWithoutSavingAndAppliesWhenItLands)
{
    QList<ClipboardManagerItem> saved;
    for (int i = 0; i < 30; ++i)
        saved.append(savedTextItem(QStringLiteral("saved %1").arg(i), i + 1));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray bytes = archiveBytes(qlonglong(1), recordsOf(saved));
    ASSERT_TRUE(writeBytes(file, bytes));
    make();
    service->setHistoryCap(25);
    EXPECT_EQ(readBytes(file), bytes);
    openAndSettle();
    EXPECT_EQ(service->items().size(), 25);
    EXPECT_EQ(service->items().first().originalText, QStringLiteral("saved 0"));
    ASSERT_TRUE(waitUntil([&] { return onDisk().size() == 25; }));
}

TEST_F(ClipboardManagerServiceTest, PreviewsRunOnlyForTheSelectedPublicLinkWithPreviewsOn)
{
    make();
    openAndSettle();
    copy({{{Policy::plainTextType, QByteArray("https://example.com/page")}}});
    ASSERT_TRUE(captureLands(1));
    copy({{{Policy::plainTextType, QByteArray("http://example.com/plain")}}});
    ASSERT_TRUE(captureLands(2));
    const QUuid httpsLink = service->items().last().id;
    const QUuid httpLink = service->items().first().id;
    previewResult = ClipboardManagerPreviewResult{QStringLiteral("Example page"), encodedImage(24, 16)};

    struct Case {
        const char* name;
        bool previews;
        QUuid selected;
        QUuid requested;
    };
    const std::vector<Case> cases{
        {"previews off", false, httpsLink, httpsLink},
        {"not the selected item", true, httpLink, httpsLink},
        {"not an https link", true, httpLink, httpLink},
    };
    const std::optional<QString> status = service->status();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service->setPreviewsEnabled(c.previews);
        service->select(c.selected);
        service->requestPreview(c.requested);
        EXPECT_FALSE(service->fetchingID());
        EXPECT_EQ(service->status(), status);
    }
    EXPECT_EQ(fetchCount(), 0);

    // Selecting another item cancels the fetch at once.
    service->setPreviewsEnabled(true);
    service->select(httpsLink);
    service->requestPreview(httpsLink);
    EXPECT_EQ(service->fetchingID(), httpsLink);
    service->select(httpLink);
    EXPECT_FALSE(service->fetchingID());

    // A fetch that runs to its end enriches the item.
    service->select(httpsLink);
    service->requestPreview(httpsLink);
    service->requestPreview(httpsLink); // one fetch at a time: ignored
    ASSERT_TRUE(waitUntil([&] { return !service->fetchingID(); }));
    EXPECT_EQ(service->status(), QStringLiteral("Page image saved locally."));
    EXPECT_EQ(fetchCount(), 2);
    const auto item = std::find_if(service->items().cbegin(), service->items().cend(),
                                   [&](const ClipboardManagerItem& entry) { return entry.id == httpsLink; });
    ASSERT_NE(item, service->items().cend());
    EXPECT_EQ(item->pageTitle, QStringLiteral("Example page"));
    EXPECT_TRUE(item->thumbnailPNG);
    ASSERT_TRUE(waitUntil([&] { return onDisk() == service->items(); }));

    // No result at all.
    previewResult.reset();
    service->requestPreview(httpsLink);
    ASSERT_TRUE(waitUntil([&] { return !service->fetchingID(); }));
    EXPECT_EQ(service->status(), QStringLiteral("No page image available. The original link is saved."));
}

// A pasteboard that announces its changes is watched: nothing polls the
// service in these tests.
class WatchedClipboardTest : public ClipboardManagerServiceTest {
protected:
    void SetUp() override
    {
        ClipboardManagerServiceTest::SetUp();
        pasteboard.setAnnouncesChanges(true);
    }

    // Waits, without polling, until the service has loaded the saved history
    // and taken the pasteboard of now as seen.
    bool watching()
    {
        return waitUntil([&] {
            return service->loaded() && !service->loading() && service->observedCount() == pasteboard.changeCount();
        });
    }

    bool landsWithoutPolling(int expected)
    {
        return waitUntil([&] { return service->items().size() == expected && !service->capturing(); });
    }
};

TEST_F(WatchedClipboardTest, EachAnnouncedChangeIsCapturedOnceWithoutATick)
{
    copyText(QStringLiteral("already there"));
    make();
    EXPECT_TRUE(service->watchesChanges());
    ASSERT_TRUE(watching());
    EXPECT_EQ(guardsMade, 1);
    EXPECT_TRUE(child->runs().isEmpty());
    EXPECT_TRUE(service->items().isEmpty());

    QStringList expected;
    QList<qint64> counts;
    for (int i = 0; i < 20; ++i) {
        const QString text = QStringLiteral("copy number %1").arg(i);
        copyText(text);
        counts.append(pasteboard.changeCount());
        expected.prepend(text);
        ASSERT_TRUE(landsWithoutPolling(i + 1)) << i;
    }
    EXPECT_EQ(texts(), expected);
    // One child per change, none for the content found at the start.
    EXPECT_EQ(child->runs(), counts);
    ASSERT_TRUE(waitUntil([&] { return onDisk() == service->items(); }));

    // A copy back is no new clip.
    EXPECT_TRUE(service->copy(service->items().last().id));
    // The announcement of the copy back is looked at.
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitUntil([&] { return !service->capturing(); }));
    EXPECT_EQ(child->runs(), counts);
    EXPECT_EQ(service->items().size(), 20);
}

TEST_F(WatchedClipboardTest, ChangesAnnouncedDuringACaptureAreLookedAtTogetherWhenItEnds)
{
    make();
    ASSERT_TRUE(watching());
    child->hold();
    copyText(QStringLiteral("first"));
    ASSERT_TRUE(waitUntil([&] { return child->runs().size() == 1; }));
    // Each announcement is looked at while the capture runs.
    copyText(QStringLiteral("second"));
    QCoreApplication::processEvents();
    copyText(QStringLiteral("third"));
    QCoreApplication::processEvents();
    // No second child while one runs.
    EXPECT_EQ(child->runs().size(), 1);
    child->release();
    child->release();
    // The first capture finds newer content and is dropped; the look at its
    // end captures the newest content.
    ASSERT_TRUE(waitUntil([&] { return child->runs().size() == 2 && !service->capturing(); }));
    EXPECT_EQ(child->runs().last(), pasteboard.changeCount());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("third")});
}

TEST_F(WatchedClipboardTest, WhatIsCopiedWhileCaptureMayNotRunIsNeverCapturedAndTheNextCopyIs)
{
    make();
    ASSERT_TRUE(watching());
    int captured = 0;
    for (const CaptureHold& c : captureHolds()) {
        SCOPED_TRACE(c.name);
        c.hold();
        copyText(QStringLiteral("while %1").arg(QLatin1String(c.name)));
        QCoreApplication::processEvents();
        c.free();
        // The pasteboard of now is taken as seen, with no tick to do it.
        ASSERT_TRUE(watching());
        EXPECT_EQ(service->items().size(), captured);
        copyText(QStringLiteral("after %1").arg(QLatin1String(c.name)));
        ASSERT_TRUE(landsWithoutPolling(++captured));
        EXPECT_EQ(texts().first(), QStringLiteral("after %1").arg(QLatin1String(c.name)));
    }
    for (const QString& text : texts())
        EXPECT_FALSE(text.startsWith(QStringLiteral("while "))) << text.toStdString();
}

TEST(ClipboardManagerPreviewService, NeverCapturesSavesWritesOrFetches)
{
    const QList<ClipboardManagerItem> items{savedTextItem(QStringLiteral("sample"), 3),
                                            savedTextItem(QStringLiteral("https://example.com/x"), 1)};
    ClipboardManagerService preview(items);
    EXPECT_TRUE(preview.isPreview());
    EXPECT_TRUE(preview.enabled());
    EXPECT_TRUE(preview.loaded());
    EXPECT_EQ(preview.items().size(), 2);
    EXPECT_EQ(preview.pasteboardBaseline(), 0);
    preview.pollFromExistingTimer();
    EXPECT_FALSE(preview.loading());
    EXPECT_TRUE(preview.copy(items[0].id));
    EXPECT_EQ(preview.status(), QStringLiteral("Copied"));
    preview.requestPreview(items[1].id);
    EXPECT_EQ(preview.status(), QStringLiteral("Synthetic preview \u00B7 networking disabled"));
}

} // namespace
