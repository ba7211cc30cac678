// The window list of one application, against windows held in memory: the
// worker's listing and actions, and the service's one-request-at-a-time and
// stale-result rules.
#include "dock/apps/AppWindowService.h"
#include "dock/apps/AppWindowWorker.h"
#include "platform/memory/MemoryAppWindowAccess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;
using Window = MemoryAppWindowAccess::Window;

namespace {

// The process the tests list by default. Windows meant to belong to some other application use 77.
constexpr qint32 serviceAppPid = 4242;

// Makes a window with the in-memory defaults for everything but id, process and title. A missing
// title stands for a window that reports none, which is not the same as an empty one.
Window window(quint32 id, std::optional<QString> title, qint32 pid = serviceAppPid)
{
    Window w;
    w.id = id;
    w.pid = pid;
    w.title = std::move(title);
    return w;
}

// Makes windows with ids from 100 and titles from 1, so id 100 is "Document 1". Two lists made for
// different processes share ids and titles and differ only in their process and length.
QList<Window> serviceWindows(int count, qint32 pid = serviceAppPid)
{
    QList<Window> windows;
    for (int i = 0; i < count; ++i)
        windows.append(window(quint32(100 + i), QStringLiteral("Document %1").arg(i + 1), pid));
    return windows;
}

// Ties a service to windows held in memory that the test can change, hold back or make fail while
// the worker reads them.
struct WindowServiceFixture {
    // Has to stay above the service, whose initializer uses it. Both sides share ownership, so the
    // worker and the test act on the same windows.
    std::shared_ptr<MemoryAppWindowAccess> access = std::make_shared<MemoryAppWindowAccess>();
    std::unique_ptr<AppWindowService> service = std::make_unique<AppWindowService>(access);
    // Every value `items` took, in order.
    std::vector<QList<AppWindowItem>> itemsSeen;

    WindowServiceFixture()
    {
        // Records the items on each change, so a test can also find lists that were shown for a
        // moment and then replaced. The service is the context object, which ends the connection
        // together with it.
        QObject::connect(service.get(), &AppWindowService::itemsChanged, service.get(),
                         [this] { itemsSeen.push_back(service->items()); });
    }

    // The body runs before the members are destroyed. Without the release, the service's
    // destruction could wait for a worker that is itself stuck in a held listing.
    ~WindowServiceFixture()
    {
        // A test that held the listings lets them go before the worker waits.
        access->holdListings(false);
    }

    // Starts a listing and runs events until it has ended. True means only that loading is over in
    // time; a listing that failed also returns true, so tests check the message or the items as
    // well.
    bool list(qint32 pid = serviceAppPid)
    {
        service->refresh(pid);
        return waitUntil([&] { return !service->loading(); });
    }

    // Runs an action to its end; the completion's answer, or nothing when it
    // was not called.
    std::optional<bool> perform(AppWindowAction action, const AppWindowItem& item)
    {
        std::optional<bool> answer;
        service->perform(action, item, [&](bool success) { answer = success; });
        // The result of the wait is left unused on purpose: a completion that did not come within
        // 3 seconds leaves the answer empty, and that equals neither true nor false in the
        // callers' checks.
        waitUntil([&] { return answer.has_value(); }, 3000);
        return answer;
    }
};

TEST(AppWindowWorker, DisplayTitleTrimsCutsAndNamesUntitledWindows)
{
    // One visible character made of a letter and a combining accent, so two UTF-16 units.
    const QString combining = QStringLiteral("e\u0301");
    // One visible character made of two code points outside the basic plane, so four UTF-16 units.
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
    struct Case {
        const char* name;
        std::optional<QString> title;
        int index;
        QString expected;
    };
    // The limit of 240 counts characters as a reader sees them. The accented letter repeated 250
    // times is 500 units and is cut to 240 letters or 480 units; cutting by units would leave 120
    // letters, or split a pair. The number in the fallback is the index plus one, so index 2 gives
    // "Window 3".
    const std::vector<Case> cases = {
        {"no title", std::nullopt, 0, QStringLiteral("Window 1")},
        {"spaces only, third", QStringLiteral("   "), 2, QStringLiteral("Window 3")},
        {"line breaks and tabs only", QStringLiteral("\n\t\r\n"), 9, QStringLiteral("Window 10")},
        {"trimmed at both ends", QStringLiteral(" \n Inbox — Mail \t"), 0, QStringLiteral("Inbox — Mail")},
        {"inner spaces stay", QStringLiteral("a  b"), 0, QStringLiteral("a  b")},
        {"300 characters", QString(300, QLatin1Char('x')), 0, QString(240, QLatin1Char('x'))},
        {"exactly 240", QString(240, QLatin1Char('y')), 0, QString(240, QLatin1Char('y'))},
        {"combining marks count with their letter", combining.repeated(250), 0, combining.repeated(240)},
        {"flags are one character of two code points", flag.repeated(241), 0, flag.repeated(240)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppWindowWorker::displayTitle(c.title, c.index), c.expected);
    }
}

TEST(AppWindowWorker, ErrorsReadTheirSentencesAndNamesRoundTrip)
{
    const std::vector<std::pair<AppWindowError, QString>> sentences = {
        {AppWindowError::permission, QStringLiteral("Allow Accessibility to list and manage app windows.")},
        {AppWindowError::unavailable, QStringLiteral("This app is not responding to window requests. Try again.")},
        {AppWindowError::expired, QStringLiteral("That window has closed. Refresh the list.")},
        {AppWindowError::unsupported, QStringLiteral("This app does not support that window action.")},
    };
    // Compares the counts, so an error added later without a sentence in this table fails here.
    ASSERT_EQ(allCases<AppWindowError>().size(), sentences.size());
    for (const auto& [error, sentence] : sentences) {
        EXPECT_EQ(message(error), sentence);
        // The raw names must convert back to the same value.
        EXPECT_EQ(fromRawValue<AppWindowError>(rawValue(error)), error);
    }
    const QStringList actions = {QStringLiteral("focus"), QStringLiteral("minimize"), QStringLiteral("close")};
    ASSERT_EQ(allCases<AppWindowAction>().size(), size_t(actions.size()));
    // The order of the cases is checked along with their names.
    for (qsizetype i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(rawValue(allCases<AppWindowAction>()[size_t(i)]), actions[i]);
        EXPECT_EQ(fromRawValue<AppWindowAction>(actions[i]), allCases<AppWindowAction>()[size_t(i)]);
    }
    // An unknown name yields nothing instead of falling back to some action.
    EXPECT_EQ(fromRawValue<AppWindowAction>(QStringLiteral("raise")), std::nullopt);
}

TEST(AppWindowWorker, ListsWindowsOfTheProcessWithTheirFacts)
{
    auto access = std::make_shared<MemoryAppWindowAccess>();
    Window minimized = window(1, QStringLiteral("Minimised"));
    minimized.minimized = true;
    Window fixed = window(2, QStringLiteral("Fixed"));
    // Without a settable minimised state and an enabled close button, the item must offer neither
    // action.
    fixed.minimizeSettable = false;
    fixed.closeEnabled = false;
    Window unreadable = window(3, QStringLiteral("Unreadable"));
    // Really minimised, but with a state that cannot be read. The listing must not report a value
    // it could not obtain.
    unreadable.minimized = true;
    unreadable.stateUnreadable = true;
    // The other application's window stands between the expected ones, so the test shows both that
    // it is left out and that the order of the rest is kept.
    access->setWindows({minimized, window(9, QStringLiteral("Other app"), 77), fixed, unreadable});

    AppWindowWorker worker(access);
    const AppWindowListing listing = worker.list(serviceAppPid);
    ASSERT_FALSE(listing.error);
    ASSERT_FALSE(listing.cancelled);
    ASSERT_EQ(listing.items.size(), 3);
    // The fields are title, minimised, can minimise and can close, in the order the loop below
    // reads them.
    const QList<std::tuple<QString, bool, bool, bool>> expected = {
        {QStringLiteral("Minimised"), true, true, true},
        {QStringLiteral("Fixed"), false, false, false},
        // A state that cannot be read counts as not minimised.
        {QStringLiteral("Unreadable"), false, true, true},
    };
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const AppWindowItem& item = listing.items[i];
        EXPECT_EQ(item.title, std::get<0>(expected[i]));
        EXPECT_EQ(item.minimized, std::get<1>(expected[i]));
        EXPECT_EQ(item.canMinimize, std::get<2>(expected[i]));
        EXPECT_EQ(item.canClose, std::get<3>(expected[i]));
        EXPECT_FALSE(item.id.isNull());
    }
    EXPECT_EQ(worker.owner(), serviceAppPid);
    EXPECT_EQ(worker.windows().size(), 3);
    // The worker keeps the link from the identifiers it hands out to the real window ids. The
    // second item is "Fixed", whose id is 2.
    EXPECT_EQ(worker.windows().value(listing.items[1].id), 2u);

    // Every listing gives fresh identifiers and forgets the old ones, even
    // when it fails.
    const AppWindowListing again = worker.list(serviceAppPid);
    EXPECT_NE(again.items[0].id, listing.items[0].id);
    EXPECT_FALSE(worker.windows().contains(listing.items[0].id));
    access->setTrusted(false);
    // A failed listing still changes the worker's state: 77 becomes the owner and the earlier
    // windows are dropped, so old items cannot be acted on afterwards.
    EXPECT_EQ(worker.list(77).error, AppWindowError::permission);
    EXPECT_TRUE(worker.windows().isEmpty());
    EXPECT_EQ(worker.owner(), 77);
    access->setTrusted(true);
    access->setUnavailable(serviceAppPid);
    EXPECT_EQ(worker.list(serviceAppPid).error, AppWindowError::unavailable);
    EXPECT_TRUE(worker.windows().isEmpty());

    // Cancelled before it starts: nothing is touched.
    access->setUnavailable(std::nullopt);
    worker.list(serviceAppPid);
    // The callback reports cancellation from the first question on. The three windows counted
    // below are those of the listing just before.
    const AppWindowListing cancelled = worker.list(serviceAppPid, [] { return true; });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(worker.windows().size(), 3);
}

TEST(AppWindowWorker, ASlowApplicationShowsWhatTheDeadlineAllows)
{
    auto access = std::make_shared<MemoryAppWindowAccess>();
    // Thirty windows, more than the limit, so that a short result comes from the deadline and not
    // from running out of windows.
    access->setWindows(serviceWindows(30));
    // Each window answers after the per-window time-out: its facts stay
    // unread, and the listing runs into its deadline before the 24th.
    access->setWindowDelay(AppWindowWorker::windowTimeout + std::chrono::milliseconds(30));
    AppWindowWorker worker(access);
    const AppWindowListing listing = worker.list(serviceAppPid);
    ASSERT_FALSE(listing.error);
    // A partial list counts as a success: what was reached in time is returned without an error.
    EXPECT_GE(listing.items.size(), 1);
    EXPECT_LT(listing.items.size(), AppWindowWorker::windowLimit);
    // A window whose title did not arrive in time is still listed, under the numbered name used
    // for untitled windows.
    for (qsizetype i = 0; i < listing.items.size(); ++i)
        EXPECT_EQ(listing.items[i].title, QStringLiteral("Window %1").arg(i + 1));
}

TEST(AppWindowWorker, ActsOnlyOnWindowsOfItsLastListing)
{
    auto access = std::make_shared<MemoryAppWindowAccess>();
    access->setWindows({window(1, QStringLiteral("One")), window(2, QStringLiteral("Two"), 77)});
    AppWindowWorker worker(access);
    // Nothing has been listed yet, so there is no owner and no known identifier, and the request
    // counts as expired.
    EXPECT_EQ(worker.perform(AppWindowAction::focus, QUuid::createUuid(), serviceAppPid).error, AppWindowError::expired);
    const QUuid one = worker.list(serviceAppPid).items.at(0).id;
    // The identifier is known, but it was listed for another process. Both have to match.
    EXPECT_EQ(worker.perform(AppWindowAction::focus, one, 77).error, AppWindowError::expired);
    EXPECT_EQ(worker.perform(AppWindowAction::focus, QUuid::createUuid(), serviceAppPid).error, AppWindowError::expired);
    // A default outcome carries no error and is not cancelled, which is how success looks.
    EXPECT_EQ(worker.perform(AppWindowAction::focus, one, serviceAppPid), AppWindowOutcome{});
    EXPECT_EQ(access->raised(), 1u);
    EXPECT_EQ(access->mainWindow(), 1u);
    // Cancellation is asked for before the action, so the button must not have been pressed.
    EXPECT_TRUE(worker.perform(AppWindowAction::close, one, serviceAppPid, [] { return true; }).cancelled);
    EXPECT_TRUE(access->closePresses().isEmpty());
    // Drops the owner and the identifiers, after which the item that worked a moment ago has
    // expired.
    worker.forget();
    EXPECT_EQ(worker.owner(), std::nullopt);
    EXPECT_EQ(worker.perform(AppWindowAction::focus, one, serviceAppPid).error, AppWindowError::expired);
}

TEST(AppWindowService, StartsIdleAndEmpty)
{
    // A new service must not start a listing by itself; it waits for refresh().
    WindowServiceFixture f;
    EXPECT_TRUE(f.service->items().isEmpty());
    EXPECT_FALSE(f.service->loading());
    EXPECT_FALSE(f.service->permissionRequired());
    EXPECT_EQ(f.service->message(), std::nullopt);
    EXPECT_EQ(f.service->pending(), std::nullopt);
}

TEST(AppWindowService, ListsTheApplicationsWindows)
{
    struct Case {
        const char* name;
        QList<Window> windows;
        QStringList titles;
        std::optional<QString> message;
    };
    QList<Window> thirdBlank = serviceWindows(4);
    thirdBlank[2].title = QStringLiteral("   ");
    QList<Window> longTitle = serviceWindows(1);
    longTitle[0].title = QString(300, QLatin1Char('L'));
    QStringList first24;
    for (int i = 0; i < 24; ++i)
        first24.append(QStringLiteral("Document %1").arg(i + 1));
    // The first case has a window, but of process 77. An empty result is then a success with a
    // sentence of its own, not an error. In the third case the blank title is numbered by its
    // place in the list, hence "Window 3".
    const std::vector<Case> cases = {
        {"no windows", {window(1, QStringLiteral("Elsewhere"), 77)}, {}, QStringLiteral("No windows open")},
        {"thirty windows: the first 24", serviceWindows(30), first24, std::nullopt},
        {"a blank third title",
         thirdBlank,
         {QStringLiteral("Document 1"), QStringLiteral("Document 2"), QStringLiteral("Window 3"),
          QStringLiteral("Document 4")},
         std::nullopt},
        {"a 300-character title", longTitle, {QString(240, QLatin1Char('L'))}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowServiceFixture f;
        f.access->setWindows(c.windows);
        bool sawLoading = false;
        // list() returns only after loading has ended, so the loading state in between has to be
        // caught through its signal.
        QObject::connect(f.service.get(), &AppWindowService::loadingChanged, f.service.get(),
                         [&] { sawLoading |= f.service->loading(); });
        ASSERT_TRUE(f.list());
        EXPECT_TRUE(sawLoading);
        QStringList titles;
        for (const AppWindowItem& item : f.service->items())
            titles.append(item.title);
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(f.service->message(), c.message);
        EXPECT_FALSE(f.service->permissionRequired());
        EXPECT_FALSE(f.service->loading());
    }
}

TEST(AppWindowService, FailedListingsExplainAndCheckTrust)
{
    struct Case {
        const char* name;
        bool trusted;
        bool unavailable;
        QString message;
        bool permissionRequired;
    };
    // The unanswering application is a trusted one, so the two errors cannot be confused and only
    // the missing trust sets the permission flag.
    const std::vector<Case> cases = {
        {"not trusted", false, false, message(AppWindowError::permission), true},
        {"not answering", true, true, message(AppWindowError::unavailable), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowServiceFixture f;
        f.access->setWindows(serviceWindows(2));
        // A successful listing comes first, so the empty list checked below is the work of the
        // failure and not just the initial state.
        ASSERT_TRUE(f.list());
        ASSERT_EQ(f.service->items().size(), 2);
        f.access->setTrusted(c.trusted);
        if (c.unavailable)
            f.access->setUnavailable(serviceAppPid);
        ASSERT_TRUE(f.list());
        EXPECT_TRUE(f.service->items().isEmpty());
        EXPECT_EQ(f.service->message(), c.message);
        EXPECT_EQ(f.service->permissionRequired(), c.permissionRequired);

        // Trust back: the next listing clears the flag and the sentence.
        f.access->setTrusted(true);
        f.access->setUnavailable(std::nullopt);
        ASSERT_TRUE(f.list());
        // The same service recovers without being made anew.
        EXPECT_EQ(f.service->items().size(), 2);
        EXPECT_FALSE(f.service->permissionRequired());
        EXPECT_EQ(f.service->message(), std::nullopt);
    }
}

TEST(AppWindowService, RefusesRequestsWhileAListingRuns)
{
    WindowServiceFixture f;
    // Three windows for the first process and two for the other, so the count at the end tells
    // whose listing was shown.
    f.access->setWindows(serviceWindows(3) + serviceWindows(2, 77));
    // Held before the refresh, so the listing cannot end before the other requests are made.
    f.access->holdListings(true);
    f.service->refresh(serviceAppPid);
    // Waits for the worker to have entered the listing; until then the count checked below would
    // still be 0.
    ASSERT_TRUE(waitUntil([&] { return f.access->listingsStarted() == 1; }));
    // A second listing and any action are ignored meanwhile.
    f.service->refresh(77);
    bool completed = false;
    f.service->perform(AppWindowAction::focus, AppWindowItem{QUuid::createUuid(), QStringLiteral("x")},
                       [&](bool) { completed = true; });
    // A refused action does not become pending, and its completion is not called either, not even
    // with false.
    EXPECT_EQ(f.service->pending(), std::nullopt);
    // Keeps events running for a while, so that a request wrongly queued instead of dropped would
    // have time to show.
    spinFor(100);
    EXPECT_EQ(f.access->listingsStarted(), 1);

    f.access->holdListings(false);
    ASSERT_TRUE(waitUntil([&] { return !f.service->loading(); }));
    EXPECT_EQ(f.service->items().size(), 3);
    EXPECT_FALSE(completed);
    EXPECT_EQ(f.access->raised(), std::nullopt);
    EXPECT_EQ(f.access->listingsStarted(), 1);
}

TEST(AppWindowService, RefusesActionsBeforeAListingAndWhileAnotherActionRuns)
{
    WindowServiceFixture f;
    f.access->setWindows(serviceWindows(2));
    bool completed = false;
    f.service->perform(AppWindowAction::close, AppWindowItem{QUuid::createUuid(), QStringLiteral("x")},
                       [&](bool) { completed = true; });
    // Before the first listing there is no process to act on, so the action is dropped without a
    // pending mark.
    EXPECT_EQ(f.service->pending(), std::nullopt);

    ASSERT_TRUE(f.list());
    const AppWindowItem first = f.service->items().at(0);
    const AppWindowItem second = f.service->items().at(1);
    std::optional<bool> focused;
    f.service->perform(AppWindowAction::focus, first, [&](bool success) { focused = success; });
    // Pending is set within the call, before the worker has answered. That is what shuts out the
    // two requests that follow.
    EXPECT_EQ(f.service->pending(), first.id);
    f.service->perform(AppWindowAction::close, second, [&](bool) { completed = true; });
    f.service->refresh(serviceAppPid);
    EXPECT_EQ(f.service->pending(), first.id);
    EXPECT_FALSE(f.service->loading());
    ASSERT_TRUE(waitUntil([&] { return focused.has_value(); }));
    EXPECT_TRUE(*focused);
    // Gives a close that was wrongly kept for later the time to run before its absence is checked.
    spinFor(50);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(f.access->closePresses().isEmpty());
    EXPECT_EQ(f.service->pending(), std::nullopt);
}

TEST(AppWindowService, StopDuringAListingDropsItsResult)
{
    WindowServiceFixture f;
    // Five windows against one: any recorded list with more than one item must come from the
    // stopped listing.
    f.access->setWindows(serviceWindows(5) + serviceWindows(1, 77));
    f.access->holdListings(true);
    f.service->refresh(serviceAppPid);
    ASSERT_TRUE(waitUntil([&] { return f.access->listingsStarted() == 1; }));
    // The worker is still held inside the listing. stop() does not wait for it, but resets the
    // visible state at once and leaves the late result to be ignored.
    f.service->stop();
    EXPECT_FALSE(f.service->loading());
    EXPECT_TRUE(f.service->items().isEmpty());
    f.access->holdListings(false);

    // The next listing runs behind the stopped one on the same worker: by
    // the time it ends, the stopped one has ended too.
    ASSERT_TRUE(f.list(77));
    ASSERT_EQ(f.service->items().size(), 1);
    EXPECT_EQ(f.service->items().at(0).title, QStringLiteral("Document 1"));
    // The final items could be right even if the old result had flashed up in between, so the
    // recorded history is checked too.
    for (const QList<AppWindowItem>& seen : f.itemsSeen)
        EXPECT_LE(seen.size(), 1) << "the stopped listing's windows were shown";
}

TEST(AppWindowService, StopForgetsTheWindowsAndKeepsTheMessage)
{
    WindowServiceFixture f;
    f.access->setWindows(serviceWindows(2));
    ASSERT_TRUE(f.list());
    // A copy, because stop() empties the service's list.
    const AppWindowItem item = f.service->items().at(0);
    f.service->stop();
    EXPECT_TRUE(f.service->items().isEmpty());
    EXPECT_FALSE(f.service->loading());
    // No process any more: actions are refused outright.
    bool completed = false;
    // The item was valid a moment ago. It is refused because stop() also gave up the process it
    // was listed for.
    f.service->perform(AppWindowAction::focus, item, [&](bool) { completed = true; });
    EXPECT_EQ(f.service->pending(), std::nullopt);
    spinFor(50);
    EXPECT_FALSE(completed);
    EXPECT_EQ(f.access->raised(), std::nullopt);

    // A failed listing's sentence and the permission flag outlive stop().
    f.access->setTrusted(false);
    ASSERT_TRUE(f.list());
    ASSERT_TRUE(f.service->permissionRequired());
    f.service->stop();
    // The user still needs to read why the list is empty, so stop() clears the windows but not the
    // explanation.
    EXPECT_EQ(f.service->message(), message(AppWindowError::permission));
    EXPECT_TRUE(f.service->permissionRequired());
}

TEST(AppWindowService, ActionsActAndListAgain)
{
    // The steps below build on each other: every action changes the windows that the next one
    // finds, so their order matters.
    WindowServiceFixture f;
    Window minimized = window(1, QStringLiteral("Minimised"));
    minimized.minimized = true;
    Window open = window(2, QStringLiteral("Open"));
    Window hidden = window(3, QStringLiteral("Hidden"));
    hidden.minimized = true;
    f.access->setWindows({minimized, open, hidden});
    ASSERT_TRUE(f.list());
    ASSERT_EQ(f.service->items().size(), 3);

    // Minimise on a minimised window restores it; the list is read again.
    int listings = f.access->listingsStarted();
    EXPECT_EQ(f.perform(AppWindowAction::minimize, f.service->items().at(0)), true);
    // Not loading is not enough, since that may also be true before the follow-up listing starts.
    // The higher count shows that it has started, and the end of loading that it is complete.
    ASSERT_TRUE(waitUntil([&] { return f.access->listingsStarted() > listings && !f.service->loading(); }));
    EXPECT_FALSE(f.service->items().at(0).minimized);
    // Checked in the window itself as well, not just in the list the service shows.
    EXPECT_FALSE(f.access->find(1)->minimized);

    // And minimises an open one.
    listings = f.access->listingsStarted();
    EXPECT_EQ(f.perform(AppWindowAction::minimize, f.service->items().at(1)), true);
    ASSERT_TRUE(waitUntil([&] { return f.access->listingsStarted() > listings && !f.service->loading(); }));
    EXPECT_TRUE(f.service->items().at(1).minimized);

    // Focus restores, makes main and raises; no listing follows.
    listings = f.access->listingsStarted();
    EXPECT_EQ(f.perform(AppWindowAction::focus, f.service->items().at(2)), true);
    EXPECT_FALSE(f.access->find(3)->minimized);
    EXPECT_EQ(f.access->raised(), 3u);
    EXPECT_EQ(f.access->mainWindow(), 3u);
    EXPECT_EQ(f.service->pending(), std::nullopt);
    // Focus changes nothing the list has to show at once, so the test allows time for an unwanted
    // listing and then expects the count to be unchanged.
    spinFor(50);
    EXPECT_EQ(f.access->listingsStarted(), listings);
    EXPECT_FALSE(f.service->loading());

    // Close presses the button; the list shows what is left.
    listings = f.access->listingsStarted();
    // The second item is "Open", by now minimised by the step above. It has id 2, which is the one
    // press recorded.
    EXPECT_EQ(f.perform(AppWindowAction::close, f.service->items().at(1)), true);
    EXPECT_EQ(f.access->closePresses(), QList<quint32>{2});
    ASSERT_TRUE(waitUntil([&] { return f.access->listingsStarted() > listings && !f.service->loading(); }));
    QStringList titles;
    for (const AppWindowItem& item : f.service->items())
        titles.append(item.title);
    EXPECT_EQ(titles, QStringList({QStringLiteral("Minimised"), QStringLiteral("Hidden")}));
}

TEST(AppWindowService, FailedActionsExplain)
{
    struct Case {
        const char* name;
        // Runs after the first listing, so it changes the windows behind items the service already
        // shows.
        std::function<void(WindowServiceFixture&)> arrange;
        AppWindowAction action;
        // True uses the item copied before arrange ran; false takes the first item of the current
        // list.
        bool earlierItem;
        AppWindowError error;
        bool listEmptied;
    };
    // In the first case arrange lists again, which gives new identifiers and makes the earlier
    // item expire although its window is still open. In the others the item is current and the
    // window or the access has changed behind it. Only lost trust empties the list.
    const std::vector<Case> cases = {
        {"an item from before the last listing", [](WindowServiceFixture& f) { ASSERT_TRUE(f.list()); }, AppWindowAction::focus,
         true, AppWindowError::expired, false},
        {"a window that has gone", [](WindowServiceFixture& f) { f.access->removeWindow(1); }, AppWindowAction::minimize, false,
         AppWindowError::expired, false},
        {"no close button", [](WindowServiceFixture& f) {
             // Keeps id 1, so the listed item still leads to a window and the missing close button
             // is the reason for the failure.
             Window fixed = window(1, QStringLiteral("Fixed"));
             fixed.closeEnabled = false;
             f.access->setWindows({fixed});
         },
         AppWindowAction::close, false, AppWindowError::unsupported, false},
        {"the application refuses", [](WindowServiceFixture& f) { f.access->setActionFailure(AppWindowAccessResult::failure); },
         AppWindowAction::focus, false, AppWindowError::unsupported, false},
        {"trust withdrawn", [](WindowServiceFixture& f) { f.access->setTrusted(false); }, AppWindowAction::close, false,
         AppWindowError::permission, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowServiceFixture f;
        f.access->setWindows({window(1, QStringLiteral("One")), window(2, QStringLiteral("Two"))});
        ASSERT_TRUE(f.list());
        // Copied before arrange, since a new listing replaces the service's items.
        const AppWindowItem item = f.service->items().at(0);
        c.arrange(f);
        // Counted after arrange, because the first case makes a listing of its own there.
        const int listings = f.access->listingsStarted();
        EXPECT_EQ(f.perform(c.action, c.earlierItem ? item : f.service->items().at(0)), false);
        EXPECT_EQ(f.service->message(), message(c.error));
        EXPECT_EQ(f.service->pending(), std::nullopt);
        EXPECT_EQ(f.service->items().isEmpty(), c.listEmptied);
        EXPECT_EQ(f.service->permissionRequired(), c.error == AppWindowError::permission);
        EXPECT_TRUE(f.access->closePresses().isEmpty());
        spinFor(50);
        // Unlike a successful minimise or close, a failed action does not read the list again,
        // which would replace the sentence that explains it.
        EXPECT_EQ(f.access->listingsStarted(), listings);
    }
}

} // namespace
