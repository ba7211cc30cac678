// The details of the one-action utility widgets: texts and titles from the
// kit's state, and the actions that run inside the panel.
#include "widgets/WidgetDetails.h"

#include "clipboard/ClipboardManagerWindowController.h"
#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "dock/model/FolderPins.h"
#include "widgets/utility/FakeProgram.h"
#include "widgets/utility/UtilityKit.h"
#include "widgets/utility/UtilityProcessWorker.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

using Role = WidgetDetailsItem::Role;

class WidgetDetailsUtilityTest : public DockStoreFixture {
protected:
    std::unique_ptr<DockStore> store;
    QTemporaryDir programs{privateRoot() + QStringLiteral("/programs-XXXXXX")};

    void SetUp() override
    {
        store = makeStore();
        // No click in these tests may reach a real system program.
        const QString fail = writeFakeProgram(programs.path(), QStringLiteral("fail"), QStringLiteral("exit 1"));
        UtilityPrograms& p = store->utilities()->programs;
        for (QString* program : {&p.ping, &p.pactl, &p.terminal, &p.resolvectl, &p.nmcli, &p.rfkill, &p.gsettings,
                                 &p.loginctl, &p.systemctl, &p.systemdInhibit, &p.sleep, &p.ip, &p.brew})
            *program = fail;
    }

    static WidgetDetailsContext context(DockStore* on, const DockWidget& widget)
    {
        WidgetDetailsContext result;
        result.store = on;
        result.widget = widget;
        return result;
    }

    WidgetDetailsContent content(WidgetKind kind, DockStore* on = nullptr) const
    {
        return WidgetDetails::utilityContent(context(on ? on : store.get(), DockWidget::create(kind)));
    }

    static QStringList texts(const WidgetDetailsContent& items)
    {
        QStringList result;
        for (const WidgetDetailsItem& item : items)
            result.append(item.text);
        return result;
    }

    static const WidgetDetailsItem* button(const WidgetDetailsContent& items, const QString& title)
    {
        for (const WidgetDetailsItem& item : items) {
            if (item.role == Role::button && item.text == title)
                return &item;
        }
        return nullptr;
    }
};

} // namespace

TEST_F(WidgetDetailsUtilityTest, everyUtilityKindHasItsDescriptionThenItsWorkingButtons)
{
    const auto& kinds = allCases<WidgetKind>();
    const auto first = std::find(kinds.begin(), kinds.end(), WidgetKind::clipboard);
    const auto last = std::find(kinds.begin(), kinds.end(), WidgetKind::caffeinate);
    ASSERT_EQ(last - first, 73);
    for (auto kind = first; kind <= last; ++kind) {
        SCOPED_TRACE(rawValue(*kind).toStdString());
        const WidgetDetailsContent items = content(*kind);
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.front().role, Role::description);
        EXPECT_FALSE(items.front().text.isEmpty());
        for (size_t i = 1; i < items.size(); ++i) {
            EXPECT_EQ(items[i].role, Role::button);
            EXPECT_TRUE(bool(items[i].action));
        }
    }
}

TEST_F(WidgetDetailsUtilityTest, kindsWithoutAButtonShowTheirDescriptionOnly)
{
    const std::vector<std::pair<WidgetKind, QString>> cases = {
        {WidgetKind::worldClock, QStringLiteral("Local time for a city you pick. No network lookup.")},
        {WidgetKind::countdown, QStringLiteral("Tap to start a one-hour countdown from now.")},
        {WidgetKind::volume, QStringLiteral("Changes this Mac\u2019s output volume through the standard volume settings. "
                                            "It does not list per-app devices.")},
        {WidgetKind::calculator, QStringLiteral("A tiny local calculator. C clears, = evaluates + \u2212 \u00d7 \u00f7.")},
        {WidgetKind::units, QStringLiteral("Local unit conversion. No network.")},
        {WidgetKind::appearanceToggle, QStringLiteral("Cycles this dock between system, light, and dark.")},
        {WidgetKind::shareClip, QStringLiteral("Offers the current clipboard text through AirDrop when available.")},
        {WidgetKind::uptime, QStringLiteral("Time since this Mac last booted, from kern.boottime.")},
        {WidgetKind::weekNumber, QStringLiteral("Shows the current week of year from the system calendar.")},
    };
    for (const auto& [kind, description] : cases) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        const WidgetDetailsContent items = content(kind);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].role, Role::description);
        EXPECT_EQ(items[0].text, description);
    }
}

TEST_F(WidgetDetailsUtilityTest, buttonTitlesFollowTheKitStateWhenThePanelIsBuilt)
{
    auto preview = makeStore(true);
    struct Case {
        WidgetKind kind;
        QString live;    // a fresh kit
        QString sample;  // a preview kit: hidden files shown, microphone muted
    };
    const std::vector<Case> cases = {
        {WidgetKind::network, QStringLiteral("Turn Wi-Fi off"), QStringLiteral("Turn Wi-Fi off")},
        {WidgetKind::bluetooth, QStringLiteral("Turn off"), QStringLiteral("Turn off")},
        {WidgetKind::focusToggle, QStringLiteral("Turn Focus on"), QStringLiteral("Turn Focus on")},
        {WidgetKind::hideDesktop, QStringLiteral("Hide windows"), QStringLiteral("Hide windows")},
        {WidgetKind::hiddenFiles, QStringLiteral("Show dots"), QStringLiteral("Hide dots")},
        {WidgetKind::muteMic, QStringLiteral("Mute"), QStringLiteral("Unmute")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.kind).toStdString());
        EXPECT_EQ(texts(content(c.kind)).mid(1), QStringList{c.live});
        EXPECT_EQ(texts(content(c.kind, preview.get())).mid(1), QStringList{c.sample});
    }
}

TEST_F(WidgetDetailsUtilityTest, stayAwakeTextsFollowTheStateAndAClickReadsItAgain)
{
    UtilityKit* kit = store->utilities();
    kit->setStayAwake(true);
    const WidgetDetailsContent held = content(WidgetKind::stayAwake);
    EXPECT_EQ(texts(held), (QStringList{QStringLiteral("Display sleep is blocked until you turn this off or quit PierLane."),
                                        QStringLiteral("Allow sleep")}));
    button(held, QStringLiteral("Allow sleep"))->action();
    EXPECT_FALSE(kit->stayAwake());
    EXPECT_EQ(texts(content(WidgetKind::stayAwake)),
              (QStringList{QStringLiteral("Click to keep the display awake."), QStringLiteral("Stay awake")}));

    // An old panel's click still toggles from the state as it is now.
    kit->setStayAwake(true);
    button(held, QStringLiteral("Allow sleep"))->action();
    EXPECT_FALSE(kit->stayAwake());
    button(held, QStringLiteral("Allow sleep"))->action();
    EXPECT_TRUE(kit->stayAwake());
}

TEST_F(WidgetDetailsUtilityTest, folderTextAndTitleFollowNameAndBookmark)
{
    const QString pinned = QStringLiteral(
        "Pinned folder: Projects. Click to open it in Finder. Add as many folder widgets as you need.");
    const QString unpinned = QStringLiteral("Pin any folder you use often. Each widget keeps its own folder.");
    struct Case {
        std::optional<QString> name;
        std::optional<QByteArray> bookmark;
        QString description;
        QString title;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, unpinned, QStringLiteral("Choose folder\u2026")},
        {QStringLiteral("Projects"), std::nullopt, pinned, QStringLiteral("Choose folder\u2026")},
        {QStringLiteral("Projects"), QByteArrayLiteral("bookmark"), pinned, QStringLiteral("Replace folder\u2026")},
    };
    for (const Case& c : cases) {
        DockWidget widget = DockWidget::create(WidgetKind::folder);
        widget.folderName = c.name;
        widget.folderBookmark = c.bookmark;
        EXPECT_EQ(texts(WidgetDetails::utilityContent(context(store.get(), widget))), (QStringList{c.description, c.title}));
    }

    // The button asks the store for a folder for this widget.
    std::optional<QUuid> asked;
    store->folders()->chooser = [&](const QUuid& id) -> std::optional<FolderPins::Choice> {
        asked = id;
        return std::nullopt;
    };
    const DockWidget widget = DockWidget::create(WidgetKind::folder);
    const WidgetDetailsContent items = WidgetDetails::utilityContent(context(store.get(), widget));
    button(items, QStringLiteral("Choose folder\u2026"))->action();
    EXPECT_EQ(asked, widget.id);
}

TEST_F(WidgetDetailsUtilityTest, uuidGoesToTheKitAndTheClipboardInLowerCase)
{
    UtilityKit* kit = store->utilities();
    const WidgetDetailsContent items = content(WidgetKind::uuidMake);
    button(items, QStringLiteral("Generate"))->action();
    const QString uuid = kit->lastUUID();
    EXPECT_EQ(uuid.size(), 36);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(uuid)
                    .hasMatch());
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Clipboard), uuid);
    EXPECT_EQ(kit->latestClip(), uuid);

    button(items, QStringLiteral("Generate"))->action();
    EXPECT_NE(kit->lastUUID(), uuid);
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Clipboard), kit->lastUUID());
}

TEST_F(WidgetDetailsUtilityTest, userNameGoesToTheKitAndTheClipboard)
{
    ScopedEnvironment user("USER", QByteArrayLiteral("ada"));
    UtilityKit* kit = store->utilities();
    button(content(WidgetKind::userName), QStringLiteral("Copy"))->action();
    EXPECT_EQ(kit->userName(), QStringLiteral("ada"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Clipboard), QStringLiteral("ada"));
    EXPECT_EQ(kit->latestClip(), QStringLiteral("ada"));
}

TEST_F(WidgetDetailsUtilityTest, flushClickedTwiceSubmitsOneJob)
{
    UtilityKit* kit = store->utilities();
    const QString runs = programs.filePath(QStringLiteral("runs"));
    const QString release = programs.filePath(QStringLiteral("release"));
    kit->programs.resolvectl = writeFakeProgram(programs.path(), QStringLiteral("resolvectl"),
                                                QStringLiteral("echo run >> '%1'\n").arg(runs) + waitForFile(release));
    const WidgetDetailsContent items = content(WidgetKind::flushDNS);
    const WidgetDetailsItem* flush = button(items, QStringLiteral("Flush"));
    ASSERT_NE(flush, nullptr);

    flush->action();
    EXPECT_EQ(kit->dnsStatus(), QStringLiteral("Flushing\u2026"));
    int changes = 0;
    QObject::connect(kit, &UtilityKit::textsChanged, [&] { ++changes; });
    flush->action();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(kit->dnsStatus(), QStringLiteral("Flushing\u2026"));

    touch(release);
    ASSERT_TRUE(waitUntil([&] { return kit->dnsStatus() == QStringLiteral("Flushed"); }));
    EXPECT_EQ(readText(runs), QStringLiteral("run\n"));
}

TEST_F(WidgetDetailsUtilityTest, diskFreeReadsNothingInAPreviewKit)
{
    auto preview = makeStore(true);
    UtilityKit* sample = preview->utilities();
    const QString before = sample->diskFree();
    button(content(WidgetKind::diskFree, preview.get()), QStringLiteral("Refresh"))->action();
    EXPECT_FALSE(sample->commands().isRunning(QStringLiteral("diskFree")));
    spinFor(50);
    EXPECT_EQ(sample->diskFree(), before);

    // The live kit reads the free space.
    UtilityKit* kit = store->utilities();
    ASSERT_EQ(kit->diskFree(), QStringLiteral("Checking"));
    button(content(WidgetKind::diskFree), QStringLiteral("Refresh"))->action();
    ASSERT_TRUE(waitUntil([&] { return kit->diskFree() != QStringLiteral("Checking"); }));
    EXPECT_TRUE(kit->diskFree().endsWith(QStringLiteral(" free"))) << kit->diskFree().toStdString();
}

TEST_F(WidgetDetailsUtilityTest, clipboardWindowButtonIsDisabledInAPreviewStore)
{
    auto preview = makeStore(true);
    // The content outlives the pointer into it.
    const WidgetDetailsContent previewItems = content(WidgetKind::clipboard, preview.get());
    const WidgetDetailsItem* disabled = button(previewItems, QStringLiteral("Open clipboard\u2026"));
    ASSERT_NE(disabled, nullptr);
    EXPECT_FALSE(disabled->enabled);

    const WidgetDetailsContent items = content(WidgetKind::clipboard);
    const WidgetDetailsItem* enabled = button(items, QStringLiteral("Open clipboard\u2026"));
    ASSERT_NE(enabled, nullptr);
    EXPECT_TRUE(enabled->enabled);
    const int shown = ClipboardManagerWindowController::shared().showCount();
    enabled->action();
    EXPECT_EQ(ClipboardManagerWindowController::shared().showCount(), shown + 1);
}

TEST_F(WidgetDetailsUtilityTest, trashOffersOpenAndEmptyAndPlainKindsRunTheirOperation)
{
    EXPECT_EQ(texts(content(WidgetKind::trash)).mid(1),
              (QStringList{QStringLiteral("Open Trash"), QStringLiteral("Empty Trash")}));

    // A plain row runs its kit operation: here the Base64 transform.
    QGuiApplication::clipboard()->setText(QStringLiteral("hi"), QClipboard::Clipboard);
    button(content(WidgetKind::base64), QStringLiteral("Encode"))->action();
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Clipboard), QStringLiteral("aGk="));
}
