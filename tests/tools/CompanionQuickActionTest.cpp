#include "tools/CompanionQuickAction.h"

#include "clipboard/ClipboardManagerSearch.h"
#include "dock/model/ProfileTestSupport.h"
#include "platform/PermissionFocusSession.h"
#include "support/RecordingDeskTools.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

using A = CompanionQuickAction;
using Origin = CompanionQuickActionsOrigin;

QStringList titles(const std::vector<A>& actions)
{
    QStringList list;
    for (A action : actions)
        list.append(title(action));
    return list;
}

const QStringList offered{"Music",         "Events",          "Mirror",         "Recording controls",
                          "Agents",        "Read script",     "Extract text",   "Recorder",
                          "PDF Workbench", "Local utilities", "File converter", "Edit script",
                          "Presentations to PDF"};

// A store whose companion open handler and posted notifications are written down.
struct CatalogueHarness {
    CatalogueHarness()
    {
        store = &harness.make();
        access.tools = &tools;
        store->companionOpenHandler = [this](NotchActivity activity, bool transferMusic) {
            opened.append(rawValue(activity) + (transferMusic ? QStringLiteral("+music") : QString()));
            return handlerAnswer;
        };
        QObject::connect(&harness.notifications, &AppNotifications::posted,
                         [this](const QString& name, const QVariant& object, const QVariantMap& userInfo) {
                             if (name != QLatin1String("PierLane.revealConverter")
                                 && name != QLatin1String("PierLane.collapseCompanion"))
                                 return;
                             EXPECT_EQ(object.value<QObject*>(), store);
                             EXPECT_TRUE(userInfo.isEmpty());
                             posted.append(name);
                         });
    }

    StoreHarness harness;
    DockStore* store = nullptr;
    RecordingDeskTools tools;
    DeskToolsAccess access;
    QStringList opened;
    QStringList posted;
    bool handlerAnswer = true;
};

} // namespace

TEST(CompanionQuickAction, SearchFindsAndRanksTheOfferedActions)
{
    const struct {
        const char* query;
        QStringList expected;
    } cases[] = {
        {"", offered},
        {"   \t ", offered},
        {"pdf", {"PDF Workbench", "File converter", "Presentations to PDF"}},
        {"rec", {"Recording controls", "Recorder", "Extract text"}},
        {"e",
         {"Events", "Extract text", "Edit script", "Music", "Mirror", "Recording controls", "Agents", "Read script",
          "Recorder", "PDF Workbench", "Local utilities", "File converter", "Presentations to PDF"}},
        {"  Read   Scr ", {"Read script"}},
        {"text", {"Extract text", "Local utilities", "Edit script"}},
        {"notch", {"Music", "Events", "Mirror", "Recording controls", "Agents", "Read script"}},
        {"window",
         {"Extract text", "Recorder", "PDF Workbench", "Local utilities", "Edit script", "Presentations to PDF"}},
        {"camera", {"Mirror"}},
        {"xyz", {}},
        {"routine", {}},
        {"wendo", {}},
        {"shortcuts", {}},
        // Folding: case, accents and full-width forms count for nothing.
        {"CAMÉRA", {"Mirror"}},
        {"ｃａｍｅｒａ", {"Mirror"}},
        {"ÉDIT Scrípt", {"Edit script"}},
        {"ÉVENTS", {"Events"}},
        // Words in any order, inside words, through the search words alone.
        {"pages pdf", {"PDF Workbench"}},
        {"sha256", {"Local utilities"}},
        {"heic", {"File converter"}},
        {"lyrics", {"Music"}},
        {"ecr", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(titles(matching(QString::fromUtf8(c.query))), c.expected);
    }
}

TEST(CompanionQuickAction, FoldedAccentedQueryMatchesItsPlainForm)
{
    // The search folds the way the clipboard's does: "Écran" reads "ecran".
    EXPECT_EQ(ClipboardManagerSearchIndex::fold(QStringLiteral("Écran")), "ecran");
    for (const char* query : {"Éxtract", "EXTRACT", "ｅｘｔｒａｃｔ", "extract"})
        EXPECT_EQ(titles(matching(QString::fromUtf8(query))), QStringList{"Extract text"}) << query;
}

TEST(CompanionQuickAction, AvailableHoldsThirteenInCatalogueOrder)
{
    EXPECT_EQ(titles(availableQuickActions()), offered);
    EXPECT_EQ(fromRawValue<A>(QStringLiteral("askWendo")), A::askWendo);
    EXPECT_EQ(fromRawValue<A>(QStringLiteral("AskWendo")), std::nullopt);
    EXPECT_EQ(fromRawValue<A>(QStringLiteral("")), std::nullopt);
}

TEST(CompanionQuickAction, MovesStopAtBothEnds)
{
    const std::vector<A> list{A::music, A::pdf, A::ocr};
    const struct {
        std::optional<A> current;
        int offset;
        std::optional<A> expected;
    } cases[] = {
        {std::nullopt, 1, A::music},   {std::nullopt, -1, A::ocr},   {std::nullopt, 0, A::music},
        {A::events, 1, A::music},      {A::events, -1, A::ocr},      {A::music, 1, A::pdf},
        {A::music, -1, A::music},      {A::pdf, -1, A::music},       {A::pdf, 5, A::ocr},
        {A::ocr, 1, A::ocr},           {A::ocr, -7, A::pdf},         {A::pdf, 0, A::ocr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset));
        EXPECT_EQ(moved(c.current, c.offset, list), c.expected);
    }
    EXPECT_EQ(moved(std::nullopt, 1, {}), std::nullopt);
    EXPECT_EQ(moved(A::music, -1, {}), std::nullopt);
    EXPECT_EQ(moved(A::music, 1, {A::music}), A::music);
}

TEST(CompanionQuickAction, NotchActionsOpenTheirTabThroughTheStore)
{
    const struct {
        A action;
        Origin origin;
        const char* tab;
    } cases[] = {
        {A::music, Origin::notch, "Music"},        {A::events, Origin::dock, "Events"},
        {A::mirror, Origin::notch, "Mirror"},      {A::recording, Origin::dock, "Recording"},
        {A::usage, Origin::notch, "AI usage"},     {A::script, Origin::dock, "Script"},
        {A::music, Origin::dock, "Music"}, // no music surface shown: the tab opens
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.action).toStdString());
        CatalogueHarness h;
        EXPECT_TRUE(perform(c.action, *h.store, h.store->notifications(), &h.access, c.origin));
        EXPECT_EQ(h.opened, QStringList{QString::fromUtf8(c.tab)});
        // The notch stays open on its new tab.
        EXPECT_TRUE(h.posted.isEmpty());
        EXPECT_TRUE(h.tools.calls.isEmpty());
    }
}

TEST(CompanionQuickAction, WindowActionsReachTheirToolAndCollapseTheNotch)
{
    const struct {
        A action;
        const char* call; // empty: none
        const char* notification; // empty: none
    } cases[] = {
        {A::ocr, "textRecognition", ""},
        {A::recorder, "recorder", ""},
        {A::pdf, "pdfWorkbench", ""},
        {A::utilities, "localUtilities", ""},
        {A::editScript, "teleprompter", ""},
        {A::presentationPDF, "presentationPDF", ""},
        {A::converter, "", "PierLane.revealConverter"},
    };
    for (Origin origin : {Origin::dock, Origin::notch}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(rawValue(c.action).toStdString() + (origin == Origin::dock ? " dock" : " notch"));
            CatalogueHarness h;
            EXPECT_TRUE(perform(c.action, *h.store, h.store->notifications(), &h.access, origin));
            EXPECT_EQ(h.tools.calls, *c.call ? QStringList{QString::fromUtf8(c.call)} : QStringList{});
            QStringList notifications;
            if (*c.notification)
                notifications.append(QString::fromUtf8(c.notification));
            if (origin == Origin::notch)
                notifications.append(QStringLiteral("PierLane.collapseCompanion"));
            EXPECT_EQ(h.posted, notifications);
            EXPECT_TRUE(h.opened.isEmpty());
            if (c.action == A::presentationPDF) {
                ASSERT_EQ(h.tools.presentationUrls.size(), 1);
                EXPECT_TRUE(h.tools.presentationUrls.front().isEmpty());
            }
        }
    }
}

TEST(CompanionQuickAction, RefusalsHaveNoEffect)
{
    // Hidden actions are refused before any routing.
    for (A action : {A::buddy, A::routines, A::askWendo}) {
        for (Origin origin : {Origin::dock, Origin::notch}) {
            CatalogueHarness h;
            EXPECT_FALSE(perform(action, *h.store, h.store->notifications(), &h.access, origin));
            EXPECT_TRUE(h.opened.isEmpty());
            EXPECT_TRUE(h.posted.isEmpty());
            EXPECT_TRUE(h.tools.calls.isEmpty());
        }
    }
    // The notch refuses to open.
    {
        CatalogueHarness h;
        h.handlerAnswer = false;
        EXPECT_FALSE(perform(A::mirror, *h.store, h.store->notifications(), &h.access, Origin::dock));
        EXPECT_EQ(h.opened, QStringList{"Mirror"});
    }
    // No notch to open.
    {
        CatalogueHarness h;
        h.store->companionOpenHandler = nullptr;
        EXPECT_FALSE(perform(A::events, *h.store, h.store->notifications(), &h.access, Origin::notch));
    }
    // Presentation mode: nothing at all is done.
    {
        CatalogueHarness h;
        h.store->presentationMode = [] { return true; };
        for (A action : availableQuickActions())
            EXPECT_FALSE(perform(action, *h.store, h.store->notifications(), &h.access, Origin::notch));
        EXPECT_TRUE(h.opened.isEmpty());
        EXPECT_TRUE(h.posted.isEmpty());
        EXPECT_TRUE(h.tools.calls.isEmpty());
    }
    // A permission request in progress.
    {
        CatalogueHarness h;
        PermissionFocusSession request(h.store->permissionHandoff(), h.harness.notifications);
        EXPECT_FALSE(perform(A::pdf, *h.store, h.store->notifications(), &h.access, Origin::dock));
        EXPECT_TRUE(h.tools.calls.isEmpty());
        request.finish();
        EXPECT_TRUE(perform(A::pdf, *h.store, h.store->notifications(), &h.access, Origin::dock));
        EXPECT_EQ(h.tools.calls, QStringList{"pdfWorkbench"});
    }
}

TEST(CompanionQuickAction, MusicFromTheDockHandsTheMusicSurfaceOver)
{
    // A titled track that plays.
    DockMusicPlayback titled;
    titled.present = true;
    titled.titled = true;
    titled.playing = true;
    // From the dock with its music surface and a titled track: the hand-over,
    // whose answer is the result.
    for (bool answer : {true, false}) {
        CatalogueHarness h;
        h.handlerAnswer = answer;
        h.harness.musicPlayback = [titled] { return titled; };
        h.store->setMusicMode(true);
        EXPECT_EQ(perform(A::music, *h.store, h.store->notifications(), &h.access, Origin::dock), answer);
        EXPECT_EQ(h.opened, QStringList{"Music+music"});
    }
    // From the notch the tab opens without a hand-over.
    {
        CatalogueHarness h;
        h.harness.musicPlayback = [titled] { return titled; };
        h.store->setMusicMode(true);
        EXPECT_TRUE(perform(A::music, *h.store, h.store->notifications(), &h.access, Origin::notch));
        EXPECT_EQ(h.opened, QStringList{"Music"});
    }
    // A track without a title: the tab opens.
    {
        CatalogueHarness h;
        DockMusicPlayback untitled = titled;
        untitled.titled = false;
        h.harness.musicPlayback = [untitled] { return untitled; };
        h.store->setMusicMode(true);
        EXPECT_TRUE(perform(A::music, *h.store, h.store->notifications(), &h.access, Origin::dock));
        EXPECT_EQ(h.opened, QStringList{"Music"});
    }
}
