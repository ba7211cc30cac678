// The widget library: its catalogue and filter, the preview frames, what the
// add button does to the store, the lazily built cards and the blind previews.
#include "widgets/WidgetLibrary.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/WidgetFrame.h"
#include "widgets/WidgetView.h"
#include "widgets/DownloadsWidget.h"
#include "widgets/GitHubWidget.h"
#include "widgets/utility/DownloadsService.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Checks the widget library at two levels: the static catalogue, with its groups, filter and
// preview widths, and a live library over a store built anew for each test. Adding a widget goes
// from the library into the store's active content target, so those tests compare the store before
// and after. Tests of cards show a real window first, because cards are built only once they are
// in view, and then wait for the kinds they need. Previews draw from a separate preview store,
// which must stay apart from the store being edited.
QStringList groupTitles(const std::vector<WidgetLibrary::Group>& groups)
{
    QStringList result;
    for (const WidgetLibrary::Group& group : groups)
        result.append(group.title);
    return result;
}

// Each test gets its own fixture object, and SetUp gives it a new store, so widgets added in one
// test never show up in another.
class WidgetLibraryTest : public DockStoreFixture {
protected:
    std::unique_ptr<DockStore> store;
    void SetUp() override { store = makeStore(); }

    QList<DockWidget> widgetsOf(const DockContentTarget& target) const
    {
        // A target the store has no configuration for reads as an empty list, so callers that
        // expect widgets check for that before they take the last one.
        const std::optional<DockConfiguration> configuration = store->contentConfiguration(target);
        return configuration ? configuration->widgets : QList<DockWidget>{};
    }

    // Fills the target's configuration with clocks up to `count` widgets.
    void fill(const DockContentTarget& target, int count)
    {
        // All clocks go in through one update, which bypasses the library's add and so does not
        // depend on the code under test. A target already holding `count` widgets or more is left
        // as it is.
        store->updateContent(target, [&](DockConfiguration& configuration) {
            while (configuration.widgets.size() < count)
                configuration.widgets.append(DockWidget::create(WidgetKind::clock));
        });
        // ASSERT_EQ returns without a value, so this helper must stay void; a failure here ends
        // the helper, not the test that called it.
        ASSERT_EQ(widgetsOf(target).size(), count);
    }
};

// A library shown in its own window, with its first cards built.
struct ShownLibrary {
    explicit ShownLibrary(DockStore& store) : library(store)
    {
        // The size limits how many cards are in view at first. Tests that expect the end of the
        // catalogue to be unbuilt, or two cards in one row, depend on it.
        library.resize(760, 520);
        library.show();
        // ASSERT macros cannot be used in a constructor, hence EXPECT. The order matters: the
        // window has to be exposed before cards are built, and the second wait lets the event loop
        // build the first of them.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&library));
        EXPECT_TRUE(waitUntil([&] { return !library.builtKinds().isEmpty(); }));
    }

    // A click at the centre of `widget`, delivered to the window so that it
    // reaches whatever takes the pointer there.
    void clickThroughWindow(QWidget* widget, Qt::MouseButton button = Qt::LeftButton)
    {
        // `widget` must be a descendant of the library, since mapTo converts only to an ancestor's
        // coordinates.
        const QPoint at = widget->mapTo(&library, widget->rect().center());
        // Sending to the window handle makes Qt look up the receiver, so a widget transparent to
        // the mouse is passed over; a click sent straight to the widget would skip that lookup.
        // The move comes first so that hover reacts as it would for a real pointer.
        QTest::mouseMove(library.windowHandle(), at);
        QTest::mouseClick(library.windowHandle(), button, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    }

    // Holds the library by value over a store it was passed by reference, so the store has to
    // outlive this object. In the tests it does: the store belongs to the fixture, this to the
    // test body.
    WidgetLibrary library;
};

} // namespace

TEST(WidgetLibraryCatalogue, CategoriesAndTheFilter)
{
    // The list is "All" followed by the group titles in display order.
    EXPECT_EQ(WidgetLibrary::categories(),
              (QStringList{"All", "Essentials", "Desk tools", "Productivity", "System"}));

    const std::vector<std::pair<QString, QStringList>> cases{
        {"All", {"Essentials", "Desk tools", "Productivity", "System"}},
        {"Essentials", {"Essentials"}},
        {"Desk tools", {"Desk tools"}},
        {"Productivity", {"Productivity"}},
        {"System", {"System"}},
        {"productivity", {}}, // titles match exactly
        {"Games", {}},
        {"", {}},
    };
    for (const auto& [category, expected] : cases) {
        SCOPED_TRACE(category.toStdString());
        const std::vector<WidgetLibrary::Group> filtered = WidgetLibrary::filteredGroups(category);
        EXPECT_EQ(groupTitles(filtered), expected);
        for (const WidgetLibrary::Group& group : filtered) {
            // Looks up the unfiltered group by title and compares the whole of it, so a filter
            // that dropped or reordered kinds would fail even with the right titles.
            const auto same = std::find_if(WidgetLibrary::groups().cbegin(), WidgetLibrary::groups().cend(),
                                           [&](const auto& whole) { return whole.title == group.title; });
            ASSERT_NE(same, WidgetLibrary::groups().cend());
            EXPECT_EQ(group, *same) << "a filtered group keeps all its kinds in order";
        }
    }
}

TEST(WidgetLibraryCatalogue, GroupsHoldEveryOfferedKindOnceInDisplayOrder)
{
    using K = WidgetKind;
    // Pins a group by its size, its first few kinds and its last one, so that a change in the
    // middle needs no edit here unless the size changes.
    struct Expected {
        QString title;
        size_t count;
        std::vector<WidgetKind> leading;
        WidgetKind last;
    };
    const std::vector<Expected> expected{
        {"Essentials", 5, {K::clock, K::weather, K::music, K::photo, K::weekNumber}, K::weekNumber},
        {"Desk tools", 5, {K::screenRecorder, K::ocr, K::localUtilities, K::pdfWorkbench, K::teleprompter},
         K::teleprompter},
        {"Productivity", 41, {K::github, K::downloads, K::folder, K::quickNote, K::focus, K::stopwatch},
         K::shotsFolder},
        {"System", 52, {K::storage, K::battery, K::cpu, K::memory, K::controls, K::emoji}, K::caffeinate},
    };
    const std::vector<WidgetLibrary::Group>& groups = WidgetLibrary::groups();
    // Has to be fatal, because the loop uses the same index for both lists.
    ASSERT_EQ(groups.size(), expected.size());
    std::map<WidgetKind, int> seen;
    for (size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(expected[i].title.toStdString());
        EXPECT_EQ(groups[i].title, expected[i].title);
        // Also guards the comparison below: std::equal reads as many kinds as `leading` holds and
        // does not check where the group ends.
        ASSERT_EQ(groups[i].kinds.size(), expected[i].count);
        EXPECT_TRUE(std::equal(expected[i].leading.cbegin(), expected[i].leading.cend(), groups[i].kinds.cbegin()));
        EXPECT_EQ(groups[i].kinds.back(), expected[i].last);
        for (WidgetKind kind : groups[i].kinds)
            ++seen[kind];
    }

    // These kinds must be absent from the groups, every other kind present once. The four sizes, 5
    // + 5 + 41 + 52, come to 103 offered kinds.
    const QSet<WidgetKind> neverOffered{K::apps, K::revenue, K::visitors, K::tokens};
    for (WidgetKind kind : allCases<WidgetKind>()) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        // Indexing the map inserts 0 for a kind no group held, so a forgotten kind shows up as 0
        // against 1, and one listed twice as 2.
        EXPECT_EQ(seen[kind], neverOffered.contains(kind) ? 0 : 1);
    }
}

TEST(WidgetLibraryCatalogue, PreviewFrameWidthsStayBetween110And300)
{
    const std::vector<std::pair<WidgetKind, double>> kinds{
        {WidgetKind::activity, 110}, // default 60
        {WidgetKind::clock, 110},    // default 90
        {WidgetKind::reminders, 250},
        {WidgetKind::music, 200},
    };
    for (const auto& [kind, width] : kinds) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        EXPECT_DOUBLE_EQ(WidgetLibrary::previewFrameWidth(kind), width);
    }
    // The overload taking a width tests the clamp apart from the kinds' defaults: 60 rises to 110,
    // 320 and 480 drop to 300, and the bounds 110 and 300 come back unchanged.
    const std::vector<std::pair<double, double>> defaults{{60, 110}, {110, 110}, {250, 250}, {300, 300}, {320, 300},
                                                          {480, 300}};
    for (const auto& [defaultWidth, width] : defaults)
        EXPECT_DOUBLE_EQ(WidgetLibrary::previewFrameWidth(defaultWidth), width) << defaultWidth;
}

TEST_F(WidgetLibraryTest, PreviewIsAStillPictureOfAFreshWidget)
{
    const auto previewStore = makeStore(true);
    for (WidgetKind kind : {WidgetKind::activity, WidgetKind::reminders, WidgetKind::photo}) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        std::unique_ptr<WidgetView> view(WidgetLibrary::makePreview(*previewStore, kind));
        // Only the frame is clamped. The widget inside keeps its kind's default width, checked
        // below, so a kind with a default of 60 sits in a frame 110 wide.
        EXPECT_EQ(view->size(), QSize(int(WidgetLibrary::previewFrameWidth(kind)), 88));
        EXPECT_DOUBLE_EQ(view->widgetHeight(), 88);
        EXPECT_EQ(view->widget().kind, kind);
        EXPECT_DOUBLE_EQ(view->widget().width, defaultWidth(kind));
        EXPECT_DOUBLE_EQ(view->widget().heightFraction, 1);
        EXPECT_FALSE(view->widget().compact);
        EXPECT_FALSE(view->widget().photoAssetID || view->widget().folderBookmark || view->widget().preserveWidth);
        // Not live, yet a snapshot: the two flags are separate, and a still picture needs both set
        // this way.
        EXPECT_FALSE(view->environment().widgetLive);
        EXPECT_TRUE(view->environment().widgetSnapshot);
        EXPECT_TRUE(view->environment().darkAppearance);
        EXPECT_TRUE(view->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(view->contextMenuPolicy(), Qt::NoContextMenu);

        // A picture without a name or children for screen readers.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view.get());
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::Graphic);
        EXPECT_TRUE(accessible->text(QAccessible::Name).isEmpty());
        EXPECT_EQ(accessible->childCount(), 0);
    }
    // Each preview shows a widget of its own.
    std::unique_ptr<WidgetView> first(WidgetLibrary::makePreview(*previewStore, WidgetKind::clock));
    std::unique_ptr<WidgetView> second(WidgetLibrary::makePreview(*previewStore, WidgetKind::clock));
    // Two previews of one kind must not share an id, or they would stand for the same widget.
    EXPECT_NE(first->widget().id, second->widget().id);
    // An ordinary widget frame keeps its accessible name.
    WidgetView plain(*previewStore, withSessionServices(*previewStore), DockWidget::create(WidgetKind::clock), 110, 88.0);
    // The control for the empty name above: it is the preview that drops the name, not WidgetView
    // in general.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&plain)->text(QAccessible::Name), title(WidgetKind::clock));
}

TEST_F(WidgetLibraryTest, AddingTwiceAddsTwoWidgetsAtTheEnd)
{
    WidgetLibrary library(*store);
    const DockContentTarget target = store->activeContentTarget();
    const QList<DockWidget> before = widgetsOf(target);
    // Both adds need room below the limit; otherwise the second would be refused and the count
    // below would be wrong for another reason.
    ASSERT_LT(before.size() + 2, DockStore::maximumWidgets);

    library.add(WidgetKind::reminders);
    library.add(WidgetKind::reminders);

    const QList<DockWidget> after = widgetsOf(target);
    ASSERT_EQ(after.size(), before.size() + 2);
    // The old widgets must come first and unchanged, which proves that adding appends rather than
    // inserts or rewrites.
    EXPECT_EQ(after.mid(0, before.size()), before);
    for (const DockWidget& added : after.mid(before.size())) {
        EXPECT_EQ(added.kind, WidgetKind::reminders);
        EXPECT_DOUBLE_EQ(added.width, defaultWidth(WidgetKind::reminders));
        EXPECT_DOUBLE_EQ(added.heightFraction, 1);
        EXPECT_FALSE(added.compact);
    }
    EXPECT_NE(after[before.size()].id, after[before.size() + 1].id);
    EXPECT_EQ(library.previewStore(), nullptr) << "never drawn, so no preview store";
}

TEST_F(WidgetLibraryTest, AddGoesToTheActiveProfileOrTheUnsavedConfiguration)
{
    WidgetLibrary library(*store);
    ASSERT_TRUE(store->activePresetID()) << "the starter profiles make one active";
    // Copied out now because the active profile is cleared later in the test, while the id is
    // still used to read that profile back.
    const QUuid active = *store->activePresetID();
    const QList<SavedPreset> presetsBefore = store->presets();
    const qsizetype liveBefore = store->configuration().widgets.size();

    library.add(WidgetKind::water);
    // With an active profile, one add has to reach both the live configuration and the saved
    // profile; the other profiles must keep their widgets.
    EXPECT_EQ(store->configuration().widgets.size(), liveBefore + 1);
    EXPECT_EQ(store->configuration().widgets.last().kind, WidgetKind::water);
    const QList<DockWidget> profile = widgetsOf(DockContentTarget::preset(active));
    ASSERT_FALSE(profile.isEmpty());
    EXPECT_EQ(profile.last().kind, WidgetKind::water);
    for (const SavedPreset& preset : store->presets()) {
        if (preset.id == active)
            continue;
        const auto before = std::find_if(presetsBefore.cbegin(), presetsBefore.cend(),
                                         [&](const SavedPreset& old) { return old.id == preset.id; });
        ASSERT_NE(before, presetsBefore.cend());
        EXPECT_EQ(preset.configuration.widgets, before->configuration.widgets) << preset.name.toStdString();
    }

    // Without an active profile the unsaved live configuration changes, and
    // no profile does.
    store->setActivePresetID(std::nullopt);
    ASSERT_TRUE(store->activeContentTarget().isUnsaved());
    // Taken again because the first add changed the active profile; comparing with the earlier
    // list would fail.
    const QList<SavedPreset> presetsUnsaved = store->presets();
    const qsizetype unsavedBefore = store->configuration().widgets.size();
    library.add(WidgetKind::battery);
    EXPECT_EQ(store->configuration().widgets.size(), unsavedBefore + 1);
    EXPECT_EQ(store->configuration().widgets.last().kind, WidgetKind::battery);
    EXPECT_EQ(store->presets(), presetsUnsaved);
}

TEST_F(WidgetLibraryTest, AddAtTheLimitChangesNothingAndLeavesTheStoresMessage)
{
    WidgetLibrary library(*store);
    const DockContentTarget target = store->activeContentTarget();
    fill(target, DockStore::maximumWidgets);
    // Cleared after filling, so that the text checked below can come only from the refused add.
    store->setMessage(std::nullopt);
    const QList<DockWidget> full = widgetsOf(target);

    library.add(WidgetKind::cpu);
    EXPECT_EQ(widgetsOf(target), full);
    EXPECT_EQ(store->message(), QStringLiteral("This prototype supports up to 24 widgets."));
}

TEST_F(WidgetLibraryTest, CardsAreBuiltAsTheyScrollIntoView)
{
    ShownLibrary shown(*store);
    WidgetLibrary& library = shown.library;
    EXPECT_EQ(library.sectionTitles(), (QStringList{"Essentials", "Desk tools", "Productivity", "System"}));
    ASSERT_NE(library.previewStore(), nullptr);
    EXPECT_TRUE(library.previewStore()->isPreview());
    // Kept to check at the end that changing the category does not replace the preview store.
    DockStore* previewStore = library.previewStore();

    // The top of the catalogue is built; the end of it is not.
    EXPECT_EQ(library.builtKinds().first(), WidgetKind::clock);
    EXPECT_TRUE(library.builtKinds().contains(WidgetKind::weather));
    EXPECT_FALSE(library.builtKinds().contains(WidgetKind::caffeinate));
    EXPECT_LT(library.builtKinds().size(), 40);
    EXPECT_NE(library.addButton(WidgetKind::clock), nullptr);
    EXPECT_EQ(library.addButton(WidgetKind::caffeinate), nullptr);

    QScrollBar* bar = library.scrollArea()->verticalScrollBar();
    // Jumps to the end in one step. Rows in between are never in view, so their cards must stay
    // unbuilt, as the checks after the wait confirm.
    bar->setValue(bar->maximum());
    ASSERT_TRUE(waitUntil([&] { return library.builtKinds().contains(WidgetKind::caffeinate); }));
    EXPECT_FALSE(library.builtKinds().contains(WidgetKind::jsonPretty)) << "sections scrolled past are skipped";
    EXPECT_FALSE(library.builtKinds().contains(WidgetKind::storage)) << "and so are rows scrolled past";
    // A set drops duplicates, so equal sizes mean that no kind is in the list twice.
    EXPECT_EQ(QSet<WidgetKind>(library.builtKinds().cbegin(), library.builtKinds().cend()).size(),
              library.builtKinds().size())
        << "no card is built twice";

    // One category: only its section, its cards from the top; the preview
    // store stays the same.
    QTest::mouseClick(library.categoryButton(QStringLiteral("Productivity")), Qt::LeftButton);
    EXPECT_EQ(library.category(), QStringLiteral("Productivity"));
    EXPECT_EQ(library.sectionTitles(), QStringList{"Productivity"});
    EXPECT_TRUE(library.categoryButton(QStringLiteral("Productivity"))->isChecked());
    EXPECT_FALSE(library.categoryButton(QStringLiteral("All"))->isChecked());
    ASSERT_TRUE(waitUntil([&] { return library.builtKinds().contains(WidgetKind::github); }));
    // Index 2 relies on the display order, in which Productivity is the third group.
    const std::vector<WidgetKind>& productivity = WidgetLibrary::groups()[2].kinds;
    // Choosing a category must also clear the record of built cards: System's caffeinate was built
    // just before and would fail this check if it were still listed.
    for (WidgetKind kind : library.builtKinds())
        EXPECT_NE(std::find(productivity.cbegin(), productivity.cend(), kind), productivity.cend());
    EXPECT_EQ(library.previewStore(), previewStore);
}

TEST_F(WidgetLibraryTest, TheGitHubAndDownloadsCardsDrawTheirFacesOverThePreviewsOwnServices)
{
    // The library is handed no utility services of the live dock: its
    // previews draw their faces over services of the preview store's own.
    ShownLibrary shown(*store);
    WidgetLibrary& library = shown.library;
    // GitHub and Downloads lead the Productivity group, so this category brings both into view
    // without scrolling.
    QTest::mouseClick(library.categoryButton(QStringLiteral("Productivity")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        return library.builtKinds().contains(WidgetKind::github) && library.builtKinds().contains(WidgetKind::downloads);
    }));
    ASSERT_NE(library.preview(WidgetKind::github), nullptr);
    // The cast gives null for any other view, so this fails if the card draws some other face in
    // place of the real one.
    EXPECT_NE(qobject_cast<GitHubWidget*>(library.preview(WidgetKind::github)->faceView()), nullptr);
    ASSERT_NE(library.preview(WidgetKind::downloads), nullptr);
    auto* downloads = qobject_cast<DownloadsWidget*>(library.preview(WidgetKind::downloads)->faceView());
    ASSERT_NE(downloads, nullptr);
    EXPECT_TRUE(downloads->service().isPreview());
}

TEST_F(WidgetLibraryTest, CardHeaderAndPreviewLayout)
{
    ShownLibrary shown(*store);
    CompanionButton* button = shown.library.addButton(WidgetKind::weather);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->symbol(), QStringLiteral("plus.circle"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Add Weather to dock"));
    EXPECT_TRUE(button->style().showsHoverSurface);
    EXPECT_EQ(button->style().surfaceInk, QColor(Qt::white));
    EXPECT_DOUBLE_EQ(button->style().horizontalPadding, 6);
    EXPECT_EQ(button->style().minimumHeight, 28.0);
    EXPECT_EQ(button->palette().color(QPalette::Active, QPalette::ButtonText), DeskToolStyle::accent());

    // The preview sits 9 points under the header, at the card's leading edge;
    // the button at its trailing edge.
    WidgetView* preview = shown.library.preview(WidgetKind::weather);
    ASSERT_NE(preview, nullptr);
    QWidget* card = preview->parentWidget();
    EXPECT_EQ(button->parentWidget(), card);
    EXPECT_EQ(preview->x(), 0);
    // QRect's bottom() is y + height - 1, hence the 1 added. A button at y 0 and 28 tall has its
    // bottom at 27, so with a spacing of 9 the preview starts at 37. The right edge below is
    // offset by one in the same way.
    EXPECT_EQ(preview->y(), button->geometry().bottom() + 1 + WidgetLibrary::cardSpacing);
    EXPECT_EQ(button->geometry().right(), card->width() - 1);
    EXPECT_GE(card->width(), WidgetLibrary::minimumColumnWidth);

    // On screen, the preview is skipped by screen readers; the button is not.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(preview)->state().invisible);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(button)->state().invisible);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(card)->state().invisible);

    // Clock and weather share the first row.
    QWidget* clockCard = shown.library.preview(WidgetKind::clock)->parentWidget();
    EXPECT_EQ(clockCard->y(), card->y());
    EXPECT_LT(clockCard->x(), card->x());
}

TEST_F(WidgetLibraryTest, OnlyTheAddButtonActsOnTheCard)
{
    ShownLibrary shown(*store);
    const WidgetKind kind = WidgetKind::clock;
    // Guards the premise: if this kind handled its own clicks, a tap would not open details anyway
    // and the checks below would prove little.
    ASSERT_FALSE(WidgetFrame::interactiveContent(kind)) << "a display-only face: a tap would open its details";
    WidgetView* preview = shown.library.preview(kind);
    ASSERT_NE(preview, nullptr);
    const DockConfiguration before = store->configuration();

    // The checks run after each click, so a state switched on by the first click and off again by
    // the second would still be caught.
    for (int click = 0; click < 2; ++click) {
        shown.clickThroughWindow(preview);
        EXPECT_FALSE(preview->hovering());
        EXPECT_FALSE(preview->pressed());
        EXPECT_FALSE(preview->expanded());
        EXPECT_FALSE(shown.library.previewStore()->hasDockInteraction());
        EXPECT_EQ(store->configuration(), before);
    }

    // The same click path now has to work on the button, which shows that the earlier clicks had
    // no effect because of the preview and not because they never reached the window.
    shown.clickThroughWindow(shown.library.addButton(kind));
    ASSERT_EQ(store->configuration().widgets.size(), before.widgets.size() + 1);
    EXPECT_EQ(store->configuration().widgets.last().kind, kind);
}
