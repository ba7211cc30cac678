#include "notch/tabs/views/NotchAgendaContent.h"
#include "notch/tabs/views/NotchCameraContent.h"
#include "notch/tabs/views/NotchFocusContent.h"
#include "notch/tabs/views/NotchHomeContent.h"
#include "notch/tabs/views/NotchMonthGrid.h"
#include "notch/tabs/views/NotchRecordingContent.h"
#include "notch/tabs/views/NotchTabKit.h"
#include "notch/tabs/views/NotchUsageContent.h"

#include "agents/TokenUsageService.h"
#include "agents/views/AgentReplyComposer.h"
#include "agents/views/AgentViewTestService.h"
#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "dock/model/PermissionMonitor.h"
#include "platform/memory/MemoryCalendarStore.h"
#include "platform/memory/MemoryCameraCapture.h"
#include "platform/memory/MemoryCaptureDevices.h"
#include "platform/memory/MemoryFileReveal.h"
#include "platform/SystemAppearance.h"
#include "recorder/capture/RecordingSession.h"
#include "support/ProportionalDigits.h"
#include "support/TestEnvironment.h"
#include "widgets/live/CalendarService.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/live/FocusService.h"
#include "support/StoreRecorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QToolButton>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace pierlane;
using testsupport::DockStoreFixture;
using testsupport::waitUntil;

namespace {

template <typename T>
T* named(QWidget* root, const QString& name)
{
    return root->findChild<T*>(name);
}

CalendarEventSnapshot wordsEvent(const QDateTime& start, const QDateTime& end, bool allDay = false)
{
    CalendarEventSnapshot event;
    event.identifier = QStringLiteral("event");
    event.title = QStringLiteral("Review");
    event.startDate = start;
    event.endDate = end;
    event.isAllDay = allDay;
    return event;
}

// The agenda's list is on screen, laid out in the tab.
bool listShown(QWidget& tab)
{
    auto* list = tab.findChild<QScrollArea*>(QStringLiteral("PierLane.Notch.Agenda.List"));
    return list && list->isVisible() && list->viewport()->height() > 0;
}

} // namespace

TEST(NotchMonthGrid, MonthsInThreeLocales)
{
    const struct {
        const char* locale;
        QDate date;
        int offset;
        int days;
        QStringList weekdays;
        QString title;
        QString tenth; // the cell of day 10
        QString label;
    } cases[] = {
        // March 2026 begins on a Sunday: no blank where the week starts on
        // Sunday, six where it starts on Monday, one where on Saturday.
        {"en_US", QDate(2026, 3, 10), 0, 31, {"S", "M", "T", "W", "T", "F", "S"}, "March 2026", "10",
         "Tuesday, March 10, 2026"},
        {"de_DE", QDate(2026, 3, 10), 6, 31, {"M", "D", "M", "D", "F", "S", "S"}, QStringLiteral("März 2026"), "10",
         QStringLiteral("Dienstag, 10. März 2026")},
        {"ar", QDate(2026, 3, 10), 1, 31,
         {QStringLiteral("س"), QStringLiteral("ح"), QStringLiteral("ن"), QStringLiteral("ث"), QStringLiteral("ر"),
          QStringLiteral("خ"), QStringLiteral("ج")},
         QStringLiteral("مارس ٢٠٢٦"), QStringLiteral("١٠"), QStringLiteral("الثلاثاء، ١٠ مارس ٢٠٢٦")},
        {"en_US", QDate(2028, 2, 29), 2, 29, {"S", "M", "T", "W", "T", "F", "S"}, "February 2028", "10",
         "Tuesday, February 29, 2028"},
        {"de_DE", QDate(2026, 4, 1), 2, 30, {"M", "D", "M", "D", "F", "S", "S"}, "April 2026", "10",
         "Mittwoch, 1. April 2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.date.toString(Qt::ISODate).toStdString());
        const NotchMonthGrid::Layout layout = NotchMonthGrid::layout(c.date, QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(layout.first, QDate(c.date.year(), c.date.month(), 1));
        EXPECT_EQ(layout.offset, c.offset);
        EXPECT_EQ(layout.dayCount, c.days);
        EXPECT_EQ(layout.markedDay, c.date.day());
        EXPECT_EQ(layout.weekdays, c.weekdays);
        EXPECT_EQ(layout.title, c.title);
        EXPECT_EQ(layout.accessibleLabel, c.label);
        ASSERT_EQ(layout.cells.size(), c.offset + c.days);
        for (int i = 0; i < c.offset; ++i)
            EXPECT_TRUE(layout.cells.at(i).isEmpty());
        EXPECT_EQ(layout.cells.at(c.offset + 9), c.tenth);
    }
}

TEST(NotchMonthGrid, DayNumbersGiveEachDigitOneWidth)
{
    const std::optional<QFont> font = testsupport::proportionalDigitsFont(10);
    if (!font)
        GTEST_SKIP() << "no installed font whose digits differ in width";
    const QFont before = QApplication::font();
    const QLocale locale;
    QApplication::setFont(*font);
    // March 2026 begins on a Sunday: the third row's third cell reads "17"
    // where weeks start on Sunday and "11" where they start on Monday.
    auto cell = [](const char* name) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        NotchMonthGrid grid(QDateTime(QDate(2026, 3, 1), QTime(12, 0)), false);
        grid.resize(7 * 18 + 6, grid.sizeHint().height());
        // Title 17 high, a gap of 8, weekdays 14 high and rows of 17 with 2
        // between them; columns 18 wide with 1 between them.
        return grid.grab().toImage().copy(QRect(2 * 19, 17 + 8 + 14 + 2 + 2 * 19, 18, 17));
    };
    const QImage sunday = cell("en_US");
    const QImage monday = cell("de_DE");
    QLocale::setDefault(locale);
    QApplication::setFont(before);
    // The leading 1 keeps its cell whatever digit follows it: the pictures
    // differ only right of the middle.
    const int first = testsupport::firstDifferingColumn(sunday, monday);
    EXPECT_GE(first, 9);
}

TEST(NotchCalendarWords, HomeAndAgendaLines)
{
    const QLocale english(QStringLiteral("en_US"));
    const QDate today(2026, 3, 10);
    auto at = [](const QDate& day, int hour, int minute = 0) { return QDateTime(day, QTime(hour, minute)); };
    const CalendarEventSnapshot meeting = wordsEvent(at(today, 10), at(today, 11));
    const CalendarEventSnapshot allDay = wordsEvent(at(today, 0), at(today.addDays(1), 0), true);
    const CalendarEventSnapshot sinceYesterday = wordsEvent(at(today.addDays(-1), 0), at(today.addDays(1), 0), true);
    const CalendarEventSnapshot tomorrow = wordsEvent(at(today.addDays(1), 9), at(today.addDays(1), 10));
    const CalendarEventSnapshot later = wordsEvent(at(today.addDays(3), 9), at(today.addDays(3), 10));
    const CalendarEventSnapshot overnight = wordsEvent(at(today.addDays(-1), 22), at(today, 11));

    const struct {
        const char* name;
        CalendarEventSnapshot event;
        QDateTime now;
        QString home;
        QString agenda;
    } cases[] = {
        {"before it starts", meeting, at(today, 9), "Today · 10:00 AM", "Today · 10:00 AM"},
        {"while it runs", meeting, at(today, 10, 30), "Now", "Now · 10:00 AM"},
        {"all day", allDay, at(today, 12), "Today · All day", "Today · All day"},
        {"all day since yesterday", sinceYesterday, at(today, 12), "Mar 9 · All day", "Today · All day"},
        {"tomorrow", tomorrow, at(today, 12), "Mar 11 · 9:00 AM", "Tomorrow · 9:00 AM"},
        {"three days ahead", later, at(today, 12), "Mar 13 · 9:00 AM", "Mar 13 · 9:00 AM"},
        {"began yesterday, still running", overnight, at(today, 8), "Now", "Now · 10:00 PM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NotchCalendarWords::homeTimeLabel(c.event, c.now, english), c.home);
        EXPECT_EQ(NotchCalendarWords::agendaFirstLine(c.event, c.now, english), c.agenda);
    }
    EXPECT_EQ(NotchCalendarWords::monthDay(today, QLocale(QStringLiteral("de_DE"))), QStringLiteral("10. März"));
}

TEST(NotchRecordingPresentation, Phases)
{
    using Primary = NotchRecordingPresentation::Primary;
    using Input = NotchRecordingPresentation::Input;
    auto input = [](RecordingPhase phase, QString status = {}, std::optional<QString> error = std::nullopt) {
        Input made;
        made.phase = phase;
        made.statusText = std::move(status);
        made.error = std::move(error);
        return made;
    };
    Input quick = input(RecordingPhase::idle);
    quick.canQuickStart = true;
    Input counting = input(RecordingPhase::countdown, QStringLiteral("Starting in 3…"));
    Input recording = input(RecordingPhase::recording, QStringLiteral("Recording"));
    recording.systemAudio = true;
    Input stopping = input(RecordingPhase::stopping, QStringLiteral("Finishing original video…"));
    stopping.camera = true;
    Input failedSettings = input(RecordingPhase::failed, QStringLiteral("Screen Recording blocked"),
                                 QStringLiteral("Allow screen recording."));
    failedSettings.errorNeedsSettings = true;
    Input warned = input(RecordingPhase::ready, {}, QStringLiteral("The last take could not be saved."));
    const struct {
        const char* name;
        Input input;
        bool preview;
        QString title, subtitle;
        Primary primary;
        bool failure, warning, settings, discard, timer, microphone, camera;
    } cases[] = {
        {"idle without a last source", input(RecordingPhase::idle), false, "Screen recording", "Pick a source to start.",
         Primary::record, false, false, false, false, false, false, false},
        {"idle with a last source", quick, false, "Screen recording", "Record starts with your last source.",
         Primary::record, false, false, false, false, false, false, false},
        {"counting down", counting, false, "Starting in 3…", "Click Cancel to abort", Primary::cancel, false, false,
         false, false, false, false, false},
        {"recording with system audio", recording, false, "Recording", "Stop to save, or discard to throw it away",
         Primary::stop, false, false, false, true, true, true, false},
        {"stopping keeps the timer", stopping, false, "Finishing original video…", "Saving the recording…",
         Primary::none, false, false, false, false, true, false, true},
        {"failed without texts", input(RecordingPhase::failed), false, "Recording failed",
         "Something went wrong. Try again.", Primary::retry, true, false, false, false, false, false, false},
        {"failed for a permission", failedSettings, false, "Screen Recording blocked", "Allow screen recording.",
         Primary::retry, true, false, true, false, false, false, false},
        {"an error left on a ready session", warned, false, "Screen recording", "The last take could not be saved.",
         Primary::record, false, true, false, false, false, false, false},
        {"preview shows idle while recording", recording, true, "Screen recording", "Pick a source to start.",
         Primary::record, false, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NotchRecordingPresentation shown = NotchRecordingPresentation::derive(c.input, c.preview);
        EXPECT_EQ(shown.title, c.title);
        EXPECT_EQ(shown.subtitle, c.subtitle);
        EXPECT_EQ(shown.primary, c.primary);
        EXPECT_EQ(shown.isFailure, c.failure);
        EXPECT_EQ(shown.isWarning, c.warning);
        EXPECT_EQ(shown.showsOpenSettings, c.settings);
        EXPECT_EQ(shown.showsDiscard, c.discard);
        EXPECT_EQ(shown.showsTimer, c.timer);
        EXPECT_EQ(shown.showsMicrophone, c.microphone);
        EXPECT_EQ(shown.showsCamera, c.camera);
    }
}

TEST(NotchFocusContent, WordsAndRuler)
{
    FocusSession fresh;
    FocusSession running = fresh;
    running.deadline = 1000.0;
    FocusSession paused = fresh;
    paused.remaining = 600;
    FocusSession done = fresh;
    done.remaining = 0;
    done.completed = true;
    const struct {
        const char* name;
        FocusSession session;
        QString status, action;
    } cases[] = {
        {"not started", fresh, "Time to focus", "Start"},
        {"running", running, "In the flow", "Pause"},
        {"paused part-way", paused, "Paused", "Resume"},
        {"completed", done, "Focus complete", "Start again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NotchFocusContent::status(c.session), c.status);
        EXPECT_EQ(NotchFocusContent::actionTitle(c.session), c.action);
    }
    EXPECT_EQ(NotchFocusContent::durations(),
              (QList<int>{5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70}));
    QStringList labelled;
    for (int m : NotchFocusContent::durations())
        if (NotchFocusContent::tickLabelled(m, false))
            labelled << QString::number(m);
    EXPECT_EQ(labelled, (QStringList{"5", "10", "20", "30", "40", "50", "60", "70"}));
    EXPECT_TRUE(NotchFocusContent::tickLabelled(25, true));
    EXPECT_EQ(NotchFocusContent::percent(0.999), QStringLiteral("99%"));
    EXPECT_EQ(NotchFocusContent::percent(0), QStringLiteral("0%"));
}

class NotchTabViewsFixture : public DockStoreFixture {
protected:
    void SetUp() override
    {
        store = makeStore();
        recorder = pierlane::testsupport::storeRecorder(*store);
        // The tabs' services as the application makes them over the store:
        // the focus timer on its defaults, the calendar on its permissions.
        focusService = std::make_unique<FocusService>(false, store->defaults());
        calendarService = std::make_unique<CalendarService>(store->permissionHandoff(), store->notifications(),
                                                            store->permissions()->provider());
    }
    std::unique_ptr<DockStore> store;
    std::unique_ptr<RecorderServices> recorder;
    std::unique_ptr<FocusService> focusService;
    std::unique_ptr<CalendarService> calendarService;
};

TEST_F(NotchTabViewsFixture, FocusRulerAndRefreshFollowTheCountdown)
{
    FocusService& focus = *focusService;
    focus.reset(25);
    NotchFocusContent tab(focus, store->appearance(), true);
    tab.show();
    auto tick = [&](int minutes) {
        for (QAbstractButton* b : tab.findChildren<QAbstractButton*>())
            if (b->accessibleName() == QStringLiteral("Set focus duration to %1 minutes").arg(minutes) && b->isVisible())
                return b;
        return static_cast<QAbstractButton*>(nullptr);
    };
    ASSERT_NE(tick(25), nullptr);
    EXPECT_TRUE(tick(25)->isChecked());
    EXPECT_FALSE(tab.refreshing());
    EXPECT_EQ(named<QLabel>(&tab, QStringLiteral("PierLane.Notch.Focus.Time"))->text(), QStringLiteral("25:00"));
    tick(40)->click();
    EXPECT_EQ(focus.session().duration, 2400);
    QCoreApplication::processEvents();
    named<QAbstractButton>(&tab, QStringLiteral("PierLane.Notch.Focus.Toggle"))->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(focus.running());
    EXPECT_TRUE(tab.refreshing());
    // While running the ruler is locked and says why.
    ASSERT_NE(tick(10), nullptr);
    EXPECT_FALSE(tick(10)->isEnabled());
    EXPECT_EQ(tick(10)->toolTip(), QStringLiteral("Pause to change duration"));
    tab.setLive(false);
    EXPECT_FALSE(tab.refreshing());
    tab.setLive(true);
    EXPECT_TRUE(tab.refreshing());
    named<QAbstractButton>(&tab, QStringLiteral("PierLane.Notch.Focus.Reset"))->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(focus.running());
    EXPECT_FALSE(tab.refreshing());
    EXPECT_EQ(focus.session().remaining, 2400);
}

TEST(NotchUsageContent, CompactCounts)
{
    const struct {
        qint64 count;
        const char* text;
    } cases[] = {
        {0, "0"},          {999, "999"},        {1000, "1k"},          {1500, "1.5k"},          {2000, "2k"},
        {999'999, "1000k"}, {1'000'000, "1m"}, {2'345'678, "2.3m"}, {1'234'567'890, "1234.6m"},
    };
    // The full stop whatever the locale.
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    for (const auto& c : cases)
        EXPECT_EQ(NotchUsageContent::compactCount(c.count), QString::fromLatin1(c.text)) << c.count;
    QLocale::setDefault(before);
}

TEST_F(NotchTabViewsFixture, TheAgentReplyFieldAndItsOpenHostSetupOutliveTheTabsRefreshes)
{
    // The tab redraws its cards on every change of the token counts; the
    // agent list below, with the selected session's reply field and the
    // host setup the user opened there, stays as it is.
    agentViewTest::TestActivity activity;
    const QDateTime now = agentViewTest::at("2026-12-19T12:00:00Z");
    AgentActivitySession thread = agentViewTest::session("t3:thread-1", AgentActivityStatus::waiting, now.addSecs(-3));
    activity.publish({thread}, now);
    TokenUsageService service; // finds nothing, as the session's own does in a test
    NotchUsageContent tab(service, nullptr, activity.service.get(), store->appearance(), store->fileReveal());
    tab.show();
    QCoreApplication::processEvents();
    QPointer<AgentReplyComposer> composer = tab.findChild<AgentReplyComposer*>();
    ASSERT_NE(composer, nullptr);
    auto* setup = composer->findChild<QToolButton*>(QStringLiteral("agent-reply-host-setup"));
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(setup->isVisibleTo(composer));
    setup->click();
    ASSERT_TRUE(setup->isChecked());
    auto* field = composer->findChild<QLineEdit*>(QStringLiteral("agent-reply-field"));
    ASSERT_NE(field, nullptr);

    struct Refresh {
        const char* name;
        std::function<void()> run;
    };
    const Refresh refreshes[] = {
        {"the usage service picks the other application",
         [&] { service.selectProvider(service.selectedProvider() == TokenUsageProvider::codex
                                          ? TokenUsageProvider::claude
                                          : TokenUsageProvider::codex); }},
        {"a pass over the token logs", [&] { service.refresh(); }},
        {"the next agent poll reads the same thread", [&] { activity.publish({thread}, now.addSecs(3)); }},
        {"the tab is hidden and shown again", [&] {
             tab.hide();
             QCoreApplication::processEvents();
             tab.show();
         }},
    };
    for (const Refresh& refresh : refreshes) {
        SCOPED_TRACE(refresh.name);
        refresh.run();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(tab.findChild<AgentReplyComposer*>(), composer.data());
        EXPECT_TRUE(setup->isChecked());
        EXPECT_TRUE(setup->isVisibleTo(composer));
    }
    // Closed by the user, it stays closed.
    setup->click();
    service.refresh();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(tab.findChild<AgentReplyComposer*>(), composer.data());
    EXPECT_FALSE(setup->isChecked());
}

TEST_F(NotchTabViewsFixture, UsageCardsWaitForTheTabToShow)
{
    TokenUsageService service; // finds nothing, as the session's own does in a test
    NotchUsageContent tab(service, nullptr, nullptr, store->appearance(), store->fileReveal());
    QCoreApplication::processEvents();
    auto cards = [&] {
        QList<QAbstractButton*> found;
        for (QAbstractButton* b : tab.findChildren<QAbstractButton*>())
            if (b->objectName().startsWith(QStringLiteral("PierLane.Notch.Usage.Card.")) && !b->isHidden())
                found << b;
        return found;
    };
    ASSERT_EQ(cards().size(), 2);
    for (QAbstractButton* card : cards())
        EXPECT_FALSE(card->isEnabled());
    tab.show();
    ASSERT_TRUE(waitUntil([&] { return !cards().isEmpty() && cards().first()->isEnabled(); }));
    EXPECT_EQ(named<QLabel>(&tab, QStringLiteral("PierLane.Notch.Usage.Badge"))->text(),
              service.automatic() ? QStringLiteral("LOCAL / AUTO") : QStringLiteral("LOCAL / MANUAL"));
    // Without counts: a dash and "unavailable".
    EXPECT_TRUE(cards().first()->accessibleName().endsWith(QStringLiteral(", unavailable tokens")));
    // A card opens the details of its application.
    cards().last()->click();
    ASSERT_TRUE(waitUntil([&] { return named<QWidget>(&tab, QStringLiteral("PierLane.Notch.Usage.Detail")) != nullptr; }));
    EXPECT_TRUE(tab.detailed());
    EXPECT_EQ(named<QLabel>(&tab, QStringLiteral("PierLane.Notch.Usage.Total"))->text(), QStringLiteral("—"));
}

TEST(NotchAgendaContent, OnlyWebAddressesAreOpened)
{
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://zoom.us/j/123", true},
        {"http://example.com/event", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"https://user:secret@example.com/", false},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"ical://ekevent/2026/abc?method=show", false},
        {"ftp://example.com/file", false},
        {"smb://server/share", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NotchAgendaContent::opensAsLink(QUrl(QString::fromLatin1(c.url))), c.opens) << c.url;
}

TEST_F(NotchTabViewsFixture, AgendaActionsReportTheirFailuresUntilTheTabLeaves)
{
    QList<QUrl> opened;
    bool succeeds = true;
    NotchAgendaContent::Environment environment;
    environment.openURL = [&](const QUrl& url) {
        opened << url;
        return succeeds;
    };
    NotchAgendaContent tab(*calendarService, false, store->appearance(), environment);
    // Hidden: every action is inert.
    tab.open(QUrl(QStringLiteral("https://example.com")));
    EXPECT_TRUE(opened.isEmpty());
    tab.show();
    tab.open(QUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(tab.actionError(), QStringLiteral("This event link could not be opened."));
    tab.open(QUrl(QStringLiteral("https://meet.example.com/abc")));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://meet.example.com/abc"))}));
    EXPECT_EQ(tab.actionError(), std::nullopt);
    // No calendar application on this desktop.
    tab.openCalendar(std::nullopt);
    EXPECT_EQ(tab.actionError(), QStringLiteral("Calendar could not be opened."));
    QCoreApplication::processEvents();
    EXPECT_NE(named<QLabel>(&tab, QStringLiteral("PierLane.Notch.Agenda.Message")), nullptr);
    tab.hide();
    EXPECT_EQ(tab.actionError(), std::nullopt);
    // Without access the list gives way to the connect button.
    tab.show();
    QCoreApplication::processEvents();
    auto* connectButton = named<QAbstractButton>(&tab, QStringLiteral("PierLane.Notch.Agenda.Connect"));
    ASSERT_NE(connectButton, nullptr);
    EXPECT_EQ(connectButton->text(), QStringLiteral("Connect Calendar"));
}

TEST_F(NotchTabViewsFixture, AgendaPreviewShowsNoEventsAndDisablesItsButton)
{
    NotchAgendaContent tab(*calendarService, true, store->appearance(), {});
    tab.show();
    QCoreApplication::processEvents();
    EXPECT_NE(named<QLabel>(&tab, QStringLiteral("PierLane.Notch.Agenda.Empty")), nullptr);
    EXPECT_EQ(named<QAbstractButton>(&tab, QStringLiteral("PierLane.Notch.Agenda.Connect")), nullptr);
    EXPECT_FALSE(named<QAbstractButton>(&tab, QStringLiteral("PierLane.Notch.Agenda.OpenCalendar"))->isEnabled());
}

TEST_F(NotchTabViewsFixture, MirrorWithoutACameraSaysSoAndOffersARetry)
{
    MemoryCameraCapture camera;
    MemoryCaptureDevices devices; // no camera on this machine
    NotchCameraModel::Environment environment;
    environment.captureFactory = [&] { return std::make_unique<NotchCameraCapture>(camera, devices); };
    NotchCameraContent tab(*store, store->appearance(), store->notifications(), store->permissionHandoff(),
                           *recorder, false, true, std::make_unique<NotchCameraModel>(environment));
    tab.show();
    QCoreApplication::processEvents();
    auto detail = [&] { return named<QLabel>(&tab, QStringLiteral("PierLane.Notch.Camera.Detail")); };
    auto start = [&] { return named<QAbstractButton>(&tab, QStringLiteral("PierLane.Notch.Camera.Start")); };
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(start()->text(), QStringLiteral("Start Camera"));
    EXPECT_EQ(detail()->text(), NotchCameraModel::readyDetail);
    start()->click();
    ASSERT_TRUE(waitUntil([&] {
        return detail() && detail()->isVisible()
               && detail()->text() == QStringLiteral("No camera found. Connect one and try again.");
    }));
    EXPECT_EQ(start()->text(), QStringLiteral("Try Again"));
    tab.hide();
    EXPECT_EQ(tab.model().detail(), QStringLiteral("Camera off. Nothing was recorded."));
}

TEST(NotchTabSymbols, TheCameraAndMeetingControlsDrawTheirSymbols)
{
    // "Join" on a meeting, "Start Camera" and "Try Again" show the camera
    // symbol, "Cancel" the cross; a name the catalog lacks draws nothing.
    for (const char* name : {"video", "xmark", "link"}) {
        EXPECT_TRUE(SymbolCatalog::isKnown(QString::fromLatin1(name))) << name;
        EXPECT_FALSE(SymbolCatalog::pixmap(QString::fromLatin1(name), 16, Qt::white).isNull()) << name;
    }
}

TEST_F(NotchTabViewsFixture, MirrorLiveShowsTheFlippedPictureAndTurnsOff)
{
    MemoryCameraCapture camera;
    camera.setDevices({QStringLiteral("/dev/video-test")});
    MemoryCaptureDevices devices;
    devices.setCameras({{QStringLiteral("/dev/video-test"), QStringLiteral("Test Camera")}});
    NotchCameraModel::Environment environment;
    environment.captureFactory = [&] { return std::make_unique<NotchCameraCapture>(camera, devices); };
    NotchCameraContent tab(*store, store->appearance(), store->notifications(), store->permissionHandoff(),
                           *recorder, false, true, std::make_unique<NotchCameraModel>(environment));
    tab.resize(400, 150);
    tab.show();
    tab.model().start();
    ASSERT_TRUE(waitUntil([&] {
        auto* status = named<QLabel>(&tab, QStringLiteral("PierLane.Notch.Camera.Status"));
        return status && status->isVisible() && status->text() == QStringLiteral("Camera on");
    }));
    auto* preview = named<NotchCameraPreview>(&tab, QStringLiteral("PierLane.Notch.Camera.Preview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->accessibleName(), QStringLiteral("Live mirrored camera preview"));
    EXPECT_FALSE(tab.grab().isNull());
    named<QAbstractButton>(&tab, QStringLiteral("PierLane.Notch.Camera.Mirror"))->click();
    EXPECT_FALSE(preview->mirrored());
    EXPECT_EQ(preview->accessibleName(), QStringLiteral("Live camera preview"));
    named<QAbstractButton>(&tab, QStringLiteral("PierLane.Notch.Camera.Off"))->click();
    EXPECT_EQ(tab.model().phase(), NotchCameraModel::Phase::off);
    EXPECT_TRUE(waitUntil([&] { return camera.running() == 0; }));
}

TEST_F(NotchTabViewsFixture, MirrorPreviewStaysOff)
{
    NotchCameraContent tab(*store, store->appearance(), store->notifications(), store->permissionHandoff(),
                           *recorder, true, false);
    tab.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(named<QLabel>(&tab, QStringLiteral("PierLane.Notch.Camera.Detail"))->text(),
              QStringLiteral("Camera stays off in previews."));
    EXPECT_FALSE(named<QAbstractButton>(&tab, QStringLiteral("PierLane.Notch.Camera.Start"))->isEnabled());
}

TEST_F(NotchTabViewsFixture, HomeWithNothingPlaying)
{
    QList<NotchActivity> selected;
    NotchHomeContent tab(*store, store->appearance(), calendarService.get(), [&](NotchActivity activity) { selected << activity; }, true);
    tab.show();
    QCoreApplication::processEvents();
    QStringList transport;
    for (QAbstractButton* b : tab.findChildren<QAbstractButton*>()) {
        if (b->accessibleName().endsWith(QStringLiteral("track")) || b->accessibleName().endsWith(QStringLiteral("music"))) {
            if (b->accessibleName() != QStringLiteral("Open music")) {
                transport << b->accessibleName();
                EXPECT_FALSE(b->isEnabled());
            }
        }
    }
    EXPECT_EQ(transport, (QStringList{"Previous track", "Play music", "Next track"}));
    bool titled = false;
    for (QLabel* label : tab.findChildren<QLabel*>())
        titled = titled || label->text() == QStringLiteral("Your music");
    EXPECT_TRUE(titled);
    // Without calendar access and without events.
    EXPECT_EQ(named<QLabel>(&tab, QStringLiteral("PierLane.Notch.Home.Calendar.When"))->text(), QStringLiteral("Calendar"));
    EXPECT_EQ(named<QLabel>(&tab, QStringLiteral("PierLane.Notch.Home.Calendar.What"))->text(),
              QStringLiteral("Connect in Events"));
    named<QAbstractButton>(&tab, QStringLiteral("PierLane.Notch.Home.Calendar"))->click();
    named<QAbstractButton>(&tab, QStringLiteral("PierLane.Notch.Home.Music"))->click();
    EXPECT_EQ(selected, (QList<NotchActivity>{NotchActivity::agenda, NotchActivity::music}));
}

TEST_F(NotchTabViewsFixture, HomePreviewStoreShowsTheSampleAndNoEvent)
{
    auto preview = makeStore(true);
    NotchHomeContent tab(*preview, preview->appearance(), nullptr, nullptr, false);
    tab.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(named<QLabel>(&tab, QStringLiteral("PierLane.Notch.Home.Calendar.When"))->text(), QStringLiteral("Upcoming"));
    EXPECT_EQ(named<QLabel>(&tab, QStringLiteral("PierLane.Notch.Home.Calendar.What"))->text(),
              QStringLiteral("No upcoming events"));
}

TEST_F(NotchTabViewsFixture, RecordingIdleOffersRecordAndChooseSource)
{
    NotchRecordingContent tab(store->appearance(), store->permissions(), nullptr, *recorder, false);
    tab.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(named<QLabel>(&tab, QStringLiteral("PierLane.Notch.Recording.Title"))->text(), QStringLiteral("Screen recording"));
    QStringList buttons;
    for (QAbstractButton* b : tab.findChildren<QAbstractButton*>())
        if (!b->text().isEmpty() && b->isVisible())
            buttons << b->text();
    EXPECT_EQ(buttons, (QStringList{"Record", "Choose source"}));
    QStringList tiles;
    for (QAbstractButton* b : tab.findChildren<QAbstractButton*>())
        if (b->text().isEmpty() && b->isVisible())
            tiles << b->accessibleName() + QLatin1Char('=') + b->accessibleDescription();
    EXPECT_EQ(tiles, (QStringList{"Hide notch=On", "Follow mouse=Off", "Auto zoom=Off"}));
}

TEST_F(NotchTabViewsFixture, UsageInManualModeOffersOnlyTheChosenApplication)
{
    TokenUsageService service; // finds nothing, as the session's own does in a test
    const QString log = folder.path() + QStringLiteral("/codex-session.jsonl");
    TokenUsageSource source;
    source.url = QUrl::fromLocalFile(log);
    source.kind = TokenUsageSource::Kind::file;
    source.provider = TokenUsageProvider::codex;
    service.configure(source);
    NotchUsageContent tab(service, nullptr, nullptr, store->appearance(), store->fileReveal());
    tab.show();
    auto card = [&](const QString& name) {
        for (QAbstractButton* b : tab.findChildren<QAbstractButton*>())
            if (b->objectName() == QStringLiteral("PierLane.Notch.Usage.Card.") + name && b->isVisible())
                return b;
        return static_cast<QAbstractButton*>(nullptr);
    };
    ASSERT_TRUE(waitUntil([&] { return card(QStringLiteral("Codex")) && card(QStringLiteral("Codex"))->isEnabled(); }));
    EXPECT_FALSE(card(QStringLiteral("Claude Code"))->isEnabled());
    EXPECT_EQ(named<QLabel>(&tab, QStringLiteral("PierLane.Notch.Usage.Badge"))->text(), QStringLiteral("LOCAL / MANUAL"));
    EXPECT_EQ(named<QAbstractButton>(&tab, QStringLiteral("PierLane.Notch.Usage.Source"))->text(), QStringLiteral("Source…"));
    auto* reveal = named<QAbstractButton>(&tab, QStringLiteral("PierLane.Notch.Usage.Reveal"));
    ASSERT_NE(reveal, nullptr);
    EXPECT_EQ(reveal->toolTip(), QStringLiteral("Show the manual source in Folder"));
    reveal->click();
    auto* revealed = dynamic_cast<MemoryFileReveal*>(&store->fileReveal());
    ASSERT_NE(revealed, nullptr);
    EXPECT_EQ(revealed->revealed(), QStringList{log});
    // The sources pane opens in a popup over the tab.
    named<QAbstractButton>(&tab, QStringLiteral("PierLane.Notch.Usage.Details"))->click();
    EXPECT_TRUE(tab.showingDetails());
    ASSERT_NE(tab.detailsPopup(), nullptr);
    EXPECT_TRUE(tab.detailsPopup()->windowFlags().testFlag(Qt::Popup));
    EXPECT_EQ(tab.detailsPopup()->width(), 360);

    // Under the black notch the popup is dark and its buttons ("Source…",
    // "Refresh") are faint raised capsules, not the style's light ground and
    // grey bevelled buttons.
    QWidget* popup = tab.detailsPopup();
    QCoreApplication::processEvents();
    const QImage picture = popup->grab().toImage();
    EXPECT_LE(qGray(picture.pixel(3, 3)), 20);
    // Its parts show that ground: the picture is dark on the whole, a few
    // light letters aside.
    qint64 lightness = 0;
    int letters = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            lightness += qGray(picture.pixel(x, y));
            letters += qGray(picture.pixel(x, y)) > 150 ? 1 : 0;
        }
    }
    EXPECT_LE(lightness / (qint64(picture.width()) * picture.height()), 40);
    // Its texts are written in light ink on it.
    EXPECT_GE(letters, 200);
    int buttons = 0;
    for (QPushButton* button : popup->findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(popup) || button->isFlat())
            continue;
        ++buttons;
        SCOPED_TRACE(button->text().toStdString());
        const QPoint face = button->mapTo(popup, QPoint(4, button->height() / 2));
        EXPECT_LE(qGray(picture.pixel(face)), 28);
        EXPECT_GE(button->height(), 24);
    }
    EXPECT_GE(buttons, 2);
}

TEST_F(NotchTabViewsFixture, AgendaRowsCarryTheirDayTimeAndLinks)
{
    auto calendar = std::make_shared<MemoryCalendarStore>();
    calendar->setAccess(CalendarStore::Kind::events, CalendarStore::Access::full);
    const QDateTime now = QDateTime::currentDateTime();
    auto event = [&](const QString& id, int startMinutes, std::optional<QString> url, std::optional<QString> notes) {
        CalendarStore::Event made;
        made.eventIdentifier = id;
        made.calendarItemIdentifier = id;
        made.title = id == QStringLiteral("blank") ? std::optional<QString>(QStringLiteral("  ")) : id;
        made.startDate = now.addSecs(startMinutes * 60);
        made.endDate = made.startDate.addSecs(1800);
        if (url)
            made.url = QUrl(*url);
        made.notes = notes;
        return made;
    };
    calendar->setEvents({event(QStringLiteral("standup"), 60, QStringLiteral("https://example.com/page"),
                               QStringLiteral("Join at https://zoom.us/j/42")),
                         event(QStringLiteral("page"), 120, QStringLiteral("https://example.org/agenda"), std::nullopt),
                         event(QStringLiteral("local"), 180, QStringLiteral("file:///etc/passwd"), std::nullopt),
                         event(QStringLiteral("blank"), 240, std::nullopt, std::nullopt)});
    DockStore calendarStore(false, documentPath(), environment());
    CalendarService service(calendarStore.permissionHandoff(), calendarStore.notifications(), calendar);
    service.refresh();
    ASSERT_TRUE(waitUntil([&] { return service.upcomingEvents().size() == 4; }));
    QList<QUrl> opened;
    NotchAgendaContent::Environment hands;
    hands.openURL = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    NotchAgendaContent tab(service, false, calendarStore.appearance(), hands);
    // Tall enough for all four rows: the list makes only the rows on screen.
    tab.resize(520, 320);
    tab.show();
    ASSERT_TRUE(waitUntil([&] { return listShown(tab); }));
    ASSERT_EQ(tab.rows().size(), 4);
    QStringList events;
    QStringList links;
    for (QAbstractButton* b : tab.findChildren<QAbstractButton*>()) {
        if (b->objectName() == QStringLiteral("PierLane.Notch.Agenda.Event"))
            events << b->accessibleName();
        if (b->objectName() == QStringLiteral("PierLane.Notch.Agenda.Link"))
            links << b->text() + QLatin1Char('|') + b->toolTip() + QLatin1Char('|') + b->accessibleName();
    }
    EXPECT_EQ(events, (QStringList{"Open standup in Calendar", "Open page in Calendar", "Open local in Calendar",
                                   "Open Untitled event in Calendar"}));
    // The meeting in the notes wins over the plain page; a file address is
    // no link at all.
    EXPECT_EQ(links, (QStringList{"Join|Join meeting: zoom.us|Join standup",
                                  "Link|Open event link: example.org|Open link for page"}));
    for (QAbstractButton* b : tab.findChildren<QAbstractButton*>())
        if (b->objectName() == QStringLiteral("PierLane.Notch.Agenda.Link") && b->text() == QStringLiteral("Join"))
            b->click();
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://zoom.us/j/42"))}));
}

TEST_F(NotchTabViewsFixture, AgendaMakesOnlyTheRowsOnScreenAndKeepsItsRowsThroughARedraw)
{
    auto calendar = std::make_shared<MemoryCalendarStore>();
    calendar->setAccess(CalendarStore::Kind::events, CalendarStore::Access::full);
    const QDateTime now = QDateTime::currentDateTime();
    auto events = [&](int count) {
        std::vector<CalendarStore::Event> made;
        for (int i = 0; i < count; ++i) {
            CalendarStore::Event event;
            event.eventIdentifier = event.calendarItemIdentifier = QStringLiteral("e%1").arg(i);
            event.title = QStringLiteral("Event %1").arg(i, 2, 10, QLatin1Char('0'));
            event.startDate = now.addSecs(3600 * (i + 1));
            event.endDate = event.startDate.addSecs(1800);
            made.push_back(event);
        }
        return made;
    };
    calendar->setEvents(events(30));
    DockStore calendarStore(false, documentPath(), environment());
    CalendarService service(calendarStore.permissionHandoff(), calendarStore.notifications(), calendar);
    service.refresh();
    ASSERT_TRUE(waitUntil([&] { return service.upcomingEvents().size() == 30; }));
    NotchAgendaContent tab(service, false, calendarStore.appearance(), {});
    tab.resize(520, 200);
    tab.show();
    ASSERT_TRUE(waitUntil([&] { return listShown(tab); }));
    ASSERT_EQ(tab.rows().size(), 30);

    auto* list = named<QScrollArea>(&tab, QStringLiteral("PierLane.Notch.Agenda.List"));
    ASSERT_NE(list, nullptr);
    const auto made = [&] {
        QStringList titles;
        for (QAbstractButton* b : list->findChildren<QAbstractButton*>())
            if (b->objectName() == QStringLiteral("PierLane.Notch.Agenda.Event"))
                titles << b->accessibleName();
        titles.sort();
        return titles;
    };
    const auto titles = [](int from, int to) {
        QStringList list;
        for (int i = from; i <= to; ++i)
            list << QStringLiteral("Open Event %1 in Calendar").arg(i, 2, 10, QLatin1Char('0'));
        return list;
    };
    // Rows 36 points high and 12 apart: as many as reach into the view.
    const int height = list->viewport()->height();
    ASSERT_GT(height, 0);
    const int shown = (height - 1) / 48 + 1;
    ASSERT_LT(shown, 30);
    EXPECT_EQ(made(), titles(0, shown - 1));

    // Scrolled to the end, the last rows are made as they come into view.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    EXPECT_TRUE(made().contains(QStringLiteral("Open Event 29 in Calendar")));
    EXPECT_LT(made().size(), 30);

    // A redraw (the service starts refreshing) draws the same rows again
    // without working them out anew.
    const NotchCompanionAgenda::Row* rows = tab.rows().constData();
    const QPointer<QScrollArea> drawn = list;
    emit service.refreshingCalendarChanged(true);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(drawn);
    EXPECT_NE(named<QScrollArea>(&tab, QStringLiteral("PierLane.Notch.Agenda.List")), nullptr);
    EXPECT_EQ(tab.rows().constData(), rows);
    // A redraw keeps the list where it was scrolled; coming on screen again
    // starts it at the top.
    const auto currentList = [&] { return named<QScrollArea>(&tab, QStringLiteral("PierLane.Notch.Agenda.List")); };
    ASSERT_TRUE(waitUntil([&] { return listShown(tab); }));
    currentList()->verticalScrollBar()->setValue(300);
    ASSERT_EQ(currentList()->verticalScrollBar()->value(), 300);
    const QPointer<QScrollArea> scrolled = currentList();
    emit service.refreshingCalendarChanged(false);
    ASSERT_TRUE(waitUntil([&] { return !scrolled && listShown(tab); }));
    EXPECT_EQ(currentList()->verticalScrollBar()->value(), 300);
    list = currentList();
    // Row 6 begins at 6 × 48 points.
    EXPECT_TRUE(made().contains(QStringLiteral("Open Event 06 in Calendar")));
    EXPECT_FALSE(made().contains(QStringLiteral("Open Event 00 in Calendar")));
    tab.hide();
    tab.show();
    const QPointer<QScrollArea> before = currentList();
    ASSERT_TRUE(waitUntil([&] { return !before && listShown(tab); }));
    EXPECT_EQ(currentList()->verticalScrollBar()->value(), 0);

    // New events do.
    calendar->setEvents(events(3));
    service.refresh();
    ASSERT_TRUE(waitUntil([&] { return tab.rows().size() == 3; }));
}

TEST_F(NotchTabViewsFixture, RecordingTimerCountsUpInPlaceAndChangesAtOnceUnderReduceMotion)
{
    auto& appearance = static_cast<MemorySystemAppearance&>(store->appearance());
    RecordingSession& session = recorder->session();
    const struct {
        const char* name;
        bool reduceMotion;
        bool rolls;
    } cases[] = {
        {"with motion", false, true},
        {"under reduce motion", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppearanceSettings settings;
        settings.reduceMotion = c.reduceMotion;
        appearance.set(settings);
        session.setStateForTesting(RecordingPhase::recording);
        session.setElapsedSecondsForTesting(61.25);
        NotchRecordingContent tab(store->appearance(), store->permissions(), nullptr, *recorder, false);
        tab.show();
        QCoreApplication::processEvents();
        auto* timer = named<NotchDigitsLabel>(&tab, QStringLiteral("PierLane.Notch.Recording.Timer"));
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->text(), QStringLiteral("01:01.25"));
        QList<QPointer<QWidget>> before;
        for (QWidget* child : tab.findChildren<QWidget*>())
            before.append(child);

        // Each publication of the elapsed time changes the timer's text, and
        // nothing of the tab is made anew.
        session.setElapsedSecondsForTesting(62.5);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<QWidget>& child : before)
            EXPECT_FALSE(child.isNull());
        EXPECT_EQ(named<NotchDigitsLabel>(&tab, QStringLiteral("PierLane.Notch.Recording.Timer")), timer);
        EXPECT_EQ(timer->text(), QStringLiteral("01:02.50"));
        if (c.rolls) {
            // Counting up: the changed digits roll from the old time.
            EXPECT_EQ(timer->leavingText(), QStringLiteral("01:01.25"));
            EXPECT_FALSE(timer->countsDown());
            EXPECT_LT(timer->transitionProgress(), 1);
        } else {
            EXPECT_TRUE(timer->leavingText().isEmpty());
            EXPECT_DOUBLE_EQ(timer->transitionProgress(), 1);
        }

        // Saving the take: the same controls, with the actions row empty and
        // the timer still shown.
        session.setStateForTesting(RecordingPhase::stopping);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<QWidget>& child : before)
            EXPECT_FALSE(child.isNull());
        EXPECT_TRUE(timer->isVisible());
        QStringList buttons;
        for (QAbstractButton* b : tab.findChildren<QAbstractButton*>())
            if (!b->text().isEmpty() && b->isVisible())
                buttons << b->text();
        EXPECT_TRUE(buttons.isEmpty()) << buttons.join(u',').toStdString();
        session.setStateForTesting(RecordingPhase::idle);
        QCoreApplication::processEvents();
        EXPECT_FALSE(timer->isVisible());
    }
}

TEST_F(NotchTabViewsFixture, RecordingButtonsFollowThePhaseInOneTab)
{
    RecordingSession& session = recorder->session();
    NotchRecordingContent tab(store->appearance(), store->permissions(), nullptr, *recorder, false);
    tab.show();
    const auto shown = [&] {
        QCoreApplication::processEvents();
        QStringList buttons;
        for (QAbstractButton* b : tab.findChildren<QAbstractButton*>())
            if (!b->text().isEmpty() && b->isVisible())
                buttons << b->text();
        return buttons;
    };
    const struct {
        RecordingPhase phase;
        std::optional<QString> error;
        QStringList buttons;
        bool tilesShown;
    } cases[] = {
        {RecordingPhase::countdown, std::nullopt, {"Cancel", "Open recorder"}, true},
        {RecordingPhase::recording, std::nullopt, {"Stop", "Discard"}, true},
        {RecordingPhase::failed, QStringLiteral("The disk is full."), {"Retry", "Choose source"}, false},
        {RecordingPhase::idle, std::nullopt, {"Record", "Choose source"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buttons.join(u',').toStdString());
        session.setStateForTesting(c.phase, c.error);
        EXPECT_EQ(shown(), c.buttons);
        int tiles = 0;
        for (QAbstractButton* b : tab.findChildren<QAbstractButton*>())
            if (b->text().isEmpty() && b->isVisible())
                ++tiles;
        EXPECT_EQ(tiles, c.tilesShown ? 3 : 0);
    }
}

TEST_F(NotchTabViewsFixture, TheFocusRulersNumbersGiveEachDigitOneWidth)
{
    const std::optional<QFont> font = testsupport::proportionalDigitsFont(10);
    if (!font)
        GTEST_SKIP() << "no installed font whose digits differ in width";
    const QFont before = QApplication::font();
    QApplication::setFont(*font);
    FocusService& focus = *focusService;
    focus.reset(25);
    {
        NotchFocusContent tab(focus, store->appearance(), true);
        // Fourteen ticks of 30 points each.
        tab.resize(14 * 30, 300);
        tab.show();
        QCoreApplication::processEvents();
        auto tick = [&](int minutes) {
            for (QAbstractButton* b : tab.findChildren<QAbstractButton*>())
                if (b->accessibleName() == QStringLiteral("Set focus duration to %1 minutes").arg(minutes))
                    return b;
            return static_cast<QAbstractButton*>(nullptr);
        };
        ASSERT_NE(tick(10), nullptr);
        ASSERT_NE(tick(70), nullptr);
        ASSERT_EQ(tick(10)->size(), tick(70)->size());
        const QImage ten = tick(10)->grab().toImage();
        const QImage seventy = tick(70)->grab().toImage();
        // "10" and "70" differ in their first digit only: the 0 keeps its
        // cell right of the middle whatever digit stands before it.
        const int last = testsupport::lastDifferingColumn(ten, seventy);
        EXPECT_GE(last, 0);
        EXPECT_LE(last, tick(10)->width() / 2 + 1);
    }
    QApplication::setFont(before);
}
