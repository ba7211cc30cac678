// The dock's search field: the bound text, the focus reports, Return and
// Escape, and giving up the keyboard on a Space transition.
#include "widgets/DockSearchField.h"
#include "widgets/AreaWidgetServices.h"
#include "widgets/SearchWidget.h"

#include "dock/model/DockStore.h"
#include "dock/model/ProfileTestSupport.h"
#include "platform/AppNotifications.h"
#include "support/InkContrast.h"
#include "support/TestEnvironment.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/WidgetView.h"
#include "widgets/utility/WebSearchService.h"
#include "support/UtilityServicesSupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Fixture for the field on its own: bound, writes, focusReports and submits record what its
// callbacks deliver, so a test can compare exact sequences without a store behind the field.
class DockSearchFieldTest : public ::testing::Test {
protected:
    // The text the binding reads and writes. A test that assigns it directly plays the part of an
    // outside change, which leaves writes untouched.
    QString bound;
    QStringList writes;
    // Keeps repeats and order, so two reports of false in a row can be told from one.
    QList<bool> focusReports;
    int submits = 0;

    // Declared before the window because members are destroyed in reverse order: the window takes
    // its child field down first, while the notifications and the lists that the field's callbacks
    // append to still exist.
    AppNotifications notifications;
    QWidget window;
    // A second widget that can take the keyboard, so tests can move focus away from the field. The
    // window owns both widgets once the layout has adopted them.
    QLineEdit* other = nullptr;
    DockSearchField* field = nullptr;

    // Each call builds a new binding, but both closures go through the fixture, so all bindings
    // made here share the same text and the same record of writes.
    DockSearchField::Binding binding()
    {
        return {[this] { return bound; },
                [this](const QString& text) {
                    bound = text;
                    writes.append(text);
                }};
    }

    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        field = new DockSearchField(
            notifications, binding(), QStringLiteral("Search web\u2026"),
            [this](bool focused) { focusReports.append(focused); }, [this] { ++submits; });
        other = new QLineEdit;
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        // A widget only reports hasFocus() inside the active window, so every focus check below
        // depends on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void startEditing()
    {
        field->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
        // Drops the report of true that gaining focus has just produced, so a test that starts
        // here sees only what happens after editing began.
        focusReports.clear();
    }

    void postSpaceTransition() { notifications.post(NotificationName::spaceTransition); }
};

} // namespace

TEST_F(DockSearchFieldTest, IsAPlainLightGreyFieldForTheWebSearch)
{
    EXPECT_FALSE(field->hasFrame());
    EXPECT_EQ(field->accessibleName(), QStringLiteral("Search the web in your default browser"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Search web\u2026"));
    // The system font of 12 points: 12 device-independent pixels whatever
    // the screen's font resolution, not 12 typographic points.
    EXPECT_EQ(field->font().pixelSize(), 12);
    EXPECT_EQ(field->font().weight(), QFont::Normal);
    const QPalette colours = field->palette();
    EXPECT_EQ(colours.color(QPalette::Text), QColor::fromRgbF(0.94f, 0.94f, 0.94f, 1));
    // Zero alpha means the field paints no background of its own, and whatever lies behind it
    // shows through.
    EXPECT_EQ(colours.color(QPalette::Base).alpha(), 0);
    EXPECT_EQ(colours.color(QPalette::HighlightedText), QColor(Qt::white));
    EXPECT_EQ(colours.color(QPalette::Highlight), QColor::fromRgbF(0.45f, 0.45f, 0.45f, 0.3f));
    EXPECT_EQ(field->completer(), nullptr) << "no automatic completion";
    // The hints must be ordered this way for a layout to have room to shrink the field below its
    // preferred width.
    EXPECT_LE(field->minimumSizeHint().width(), field->sizeHint().width());
    EXPECT_LE(field->minimumWidth(), 1) << "the owner may squeeze it";
}

TEST_F(DockSearchFieldTest, WritesEveryEditAndReadsTheBindingBack)
{
    startEditing();
    // Checked before typing, to show that no late focus report arrives after startEditing() has
    // emptied the list.
    EXPECT_TRUE(focusReports.isEmpty());
    QTest::keyClicks(field, QStringLiteral("abc"));
    // One write for each key, each carrying the whole text so far and not just the new letter.
    EXPECT_EQ(writes, (QStringList{"a", "ab", "abc"}));
    EXPECT_EQ(bound, QStringLiteral("abc"));

    // An update with the same text does not set the field again: the cursor
    // stays where the user put it.
    field->setCursorPosition(1);
    // Created after the typing, so its count starts at zero and covers only changes made by the
    // refreshes below.
    QSignalSpy changes(field, &QLineEdit::textChanged);
    field->refresh();
    // Setting the text again would move the cursor to the end, position 3, so a cursor still at 1
    // shows that the text was left alone.
    EXPECT_EQ(field->cursorPosition(), 1);
    EXPECT_EQ(changes.count(), 0);

    // Cleared from outside: empty on the next update, the placeholder shows.
    bound.clear();
    // Changing bound tells the field nothing. The refresh is what makes it read the binding again.
    field->refresh();
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(changes.count(), 1);
    // The three writes are those for a, ab and abc. An echo of the cleared text would make a
    // fourth.
    EXPECT_EQ(writes.size(), 3) << "a write from outside is not echoed to the binding";

    bound = QStringLiteral("weather");
    // No refresh() follows: updateField() has to read the new text by itself, as well as take the
    // new placeholder.
    field->updateField(binding(), QStringLiteral("Find\u2026"), [this](bool focused) { focusReports.append(focused); },
                       [this] { ++submits; });
    EXPECT_EQ(field->text(), QStringLiteral("weather"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Find\u2026"));
}

TEST_F(DockSearchFieldTest, ReportsWhenEditingBeginsAndEnds)
{
    // Focus is set directly because startEditing() would erase the very report of true that is
    // checked here.
    field->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    EXPECT_EQ(focusReports, (QList<bool>{true}));
    other->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return other->hasFocus(); }));
    EXPECT_EQ(focusReports, (QList<bool>{true, false}));
}

TEST_F(DockSearchFieldTest, ReturnSubmitsAndStaysInEditingEscapeEndsIt)
{
    startEditing();
    QTest::keyClicks(field, QStringLiteral("pier"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(submits, 1);
    // Return and the keypad's Enter are different key codes, and each must submit exactly once.
    QTest::keyClick(field, Qt::Key_Enter);
    EXPECT_EQ(submits, 2);
    EXPECT_TRUE(field->hasFocus());
    // Submitting must not drop and regain focus on the way. That would leave focus at the end but
    // add false and true here.
    EXPECT_TRUE(focusReports.isEmpty());
    EXPECT_EQ(field->text(), QStringLiteral("pier")) << "Return inserts nothing and clears nothing";

    QTest::keyClick(field, Qt::Key_Escape);
    // Read straight after the key click with no wait, so Escape must end editing while the key
    // press is being handled.
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(focusReports, (QList<bool>{false}));
    EXPECT_EQ(submits, 2);
    EXPECT_TRUE(window.isActiveWindow()) << "the window keeps the keyboard";
}

TEST_F(DockSearchFieldTest, ASpaceTransitionEndsEditing)
{
    struct Case {
        const char* name;
        bool editing;
        // The complete list expected after one transition. Even an idle field reports false once,
        // although no editing had begun.
        QList<bool> reports;
    };
    // While editing: once from the end of editing, once from the transition.
    const std::vector<Case> cases{{"idle", false, {false}}, {"editing", true, {false, false}}};
    for (const Case& c : cases) {
        if (c.editing) {
            startEditing();
        } else {
            other->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(waitUntil([&] { return other->hasFocus(); }));
            // Moving focus to the other widget may itself make the field report false, and that
            // must not count towards the transition.
            focusReports.clear();
        }
        postSpaceTransition();
        // Waits on the number of reports and not on the first one, since the editing case needs
        // both before its list can be compared.
        ASSERT_TRUE(waitUntil([&] { return focusReports.size() == c.reports.size(); })) << c.name;
        EXPECT_EQ(focusReports, c.reports) << c.name;
        EXPECT_FALSE(field->hasFocus()) << c.name;
        if (!c.editing) {
            EXPECT_TRUE(other->hasFocus()) << "an idle field leaves the keyboard where it was";
        }
    }
    // Other notifications are not read.
    focusReports.clear();
    notifications.post(QStringLiteral("PierLane.openNotch"));
    // Nothing is expected, so there is no condition to wait for. Running the pending events gives
    // a wrongly queued report the chance to show up.
    QCoreApplication::processEvents();
    EXPECT_TRUE(focusReports.isEmpty());
}

TEST_F(DockSearchFieldTest, ARemovedFieldReportsTheEndAndHearsNoLaterTransition)
{
    startEditing();
    // Deleted while it has the keyboard: the report of false must come from within the deletion,
    // as the next check does not wait.
    delete field;
    field = nullptr;
    EXPECT_EQ(focusReports, (QList<bool>{false}));
    postSpaceTransition();
    // Two passes, so that work queued by events in the first pass is also run before the list is
    // compared.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(focusReports, (QList<bool>{false}));
}

TEST_F(DockSearchFieldTest, TheLatestCallbacksAreTheOnesCalled)
{
    int older = 0;
    int newer = 0;
    field->updateField(binding(), QString(), [](bool) {}, [&] { ++older; });
    // The second update must replace the callbacks, not add to them: one Return then gives older
    // 0, newer 1, and 0 for the callback passed to the constructor.
    field->updateField(binding(), QString(), [](bool) {}, [&] { ++newer; });
    startEditing();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(older, 0);
    EXPECT_EQ(newer, 1);
    EXPECT_EQ(submits, 0);
}

namespace {

// Fixture for the field as webSearch() wires it, with a real store and web search service in place
// of recording callbacks.
class DockWebSearchFieldTest : public ::testing::Test {
protected:
    StoreHarness harness;
    DockStore* store = nullptr;
    std::unique_ptr<UtilityServicesOver> utility;
    // Declared after the store's harness and the services, so the window and its field are
    // destroyed before the objects the field was built on.
    QWidget window;
    QLineEdit* other = nullptr;
    DockSearchField* field = nullptr;

    void SetUp() override
    {
        store = &harness.make();
        utility = std::make_unique<UtilityServicesOver>(*store);
        auto* layout = new QVBoxLayout(&window);
        field = DockSearchField::webSearch(*store, utility->owner.webSearch(), store->notifications());
        other = new QLineEdit;
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The window may hand the field the keyboard when it activates.
        focus(other);
    }

    void focus(QWidget* widget)
    {
        widget->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(waitUntil([&] { return widget->hasFocus(); }));
    }
};

} // namespace

TEST_F(DockWebSearchFieldTest, EditsTheStoresSearchTextAndHoldsTheDockWhileEditing)
{
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Search web\u2026"));
    EXPECT_FALSE(store->hasDockInteraction()) << "nothing held before editing";

    focus(field);
    EXPECT_TRUE(store->hasDockInteraction());
    QTest::keyClicks(field, QStringLiteral("qt"));
    EXPECT_EQ(store->searchText(), QStringLiteral("qt"));

    // A change from elsewhere shows in the field.
    store->setSearchText(QStringLiteral("pierlane"));
    // No refresh is called here: the field wired to the store follows it by itself, and at once.
    EXPECT_EQ(field->text(), QStringLiteral("pierlane"));

    // Return runs the web search (no default browser here: the store shows
    // why) and keeps the text and the hold.
    WebSearchService::Environment environment;
    // Replaces the lookup of the default browser, so the outcome does not depend on the settings
    // of the desktop running the test.
    environment.defaultBrowser = [] { return QString(); };
    utility->owner.webSearch()->setEnvironment(environment);
    QTest::keyClick(field, Qt::Key_Return);
    // The message may arrive after the key click returns, so its presence is awaited before its
    // wording is compared.
    ASSERT_TRUE(waitUntil([&] { return store->message().has_value(); }));
    EXPECT_EQ(store->message(), QStringLiteral("No default web browser is set. Set one in your desktop\u2019s default applications settings, or "
                                  "with \u201Cxdg-settings set default-web-browser\u201D and the browser\u2019s .desktop file."));
    EXPECT_EQ(field->text(), QStringLiteral("pierlane"));
    EXPECT_TRUE(store->hasDockInteraction());

    focus(other);
    EXPECT_FALSE(store->hasDockInteraction());

    // Released again by Escape, by a Space transition, and by removal.
    focus(field);
    ASSERT_TRUE(store->hasDockInteraction());
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(store->hasDockInteraction());

    focus(field);
    ASSERT_TRUE(store->hasDockInteraction());
    harness.notifications.post(NotificationName::spaceTransition);
    EXPECT_TRUE(waitUntil([&] { return !store->hasDockInteraction(); }));

    focus(field);
    ASSERT_TRUE(store->hasDockInteraction());
    // Removal during editing has to release the hold, since no later focus change of this field
    // could do it.
    delete field;
    EXPECT_FALSE(store->hasDockInteraction());
}

namespace {

// The query field inside the search widget's face.
DockSearchField* webSearchFieldOf(const WidgetView& view)
{
    // The cast gives null for a face of another class, which lets the clock widget below serve as
    // the counterexample.
    auto* face = qobject_cast<SearchWidget*>(view.faceView());
    return face ? face->field() : nullptr;
}

// Where the field sits in the widget.
QRect webSearchFieldFrame(const WidgetView& view, const DockSearchField* field)
{
    // Maps the field's top left corner through its parents into the view's coordinates, so the
    // view must be an ancestor of the field.
    return QRect(field->mapTo(&view, QPoint(0, 0)), field->size());
}

} // namespace

TEST_F(DockWebSearchFieldTest, TheWebSearchWidgetsFaceHoldsTheField)
{
    WidgetView search(*store, withSessionServices(*store), DockWidget::create(WidgetKind::search), 220);
    // The view is never shown in a window, so it is given its preferred size by hand before any
    // geometry is read.
    search.resize(search.sizeHint());
    auto* face = webSearchFieldOf(search);
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(search.rect().contains(webSearchFieldFrame(search, face)));
    // In the face, too, the text is 12 pixels high and the field holds a line of it.
    EXPECT_EQ(face->font().pixelSize(), 12);
    EXPECT_LE(QFontMetrics(face->font()).height(), face->height());
    // Set after the widget was built, to show that the field in the face follows the store just as
    // the fixture's own field does.
    store->setSearchText(QStringLiteral("maps"));
    EXPECT_EQ(face->text(), QStringLiteral("maps"));
    WidgetView clock(*store, withSessionServices(*store), DockWidget::create(WidgetKind::clock), 120);
    EXPECT_EQ(webSearchFieldOf(clock), nullptr);
}

TEST_F(DockWebSearchFieldTest, ThePlaceholderTakesTheSchemesSecondaryTextColour)
{
    struct Case {
        bool darkAppearance;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.darkAppearance);
        WidgetView search(*store, withSessionServices(*store), DockWidget::create(WidgetKind::search), 220);
        WidgetEnvironment environment;
        // Stays true for both cases, so the appearance is the only thing that differs between
        // them.
        environment.darkDockSurface = true;
        environment.darkAppearance = c.darkAppearance;
        search.setEnvironment(environment);
        auto* face = webSearchFieldOf(search);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->darkAppearance(), c.darkAppearance);
        EXPECT_EQ(face->palette().color(QPalette::PlaceholderText), WidgetStyle::secondary(c.darkAppearance));
    }

    // On the dark dock the empty field's hint reads clearly against the
    // widget's plate.
    WidgetView search(*store, withSessionServices(*store), DockWidget::create(WidgetKind::search), 220);
    WidgetEnvironment environment;
    environment.darkDockSurface = true;
    environment.darkAppearance = true;
    search.setEnvironment(environment);
    search.resize(search.sizeHint());
    auto* face = webSearchFieldOf(search);
    ASSERT_NE(face, nullptr);
    // A placeholder is drawn only while the field is empty. With text present, the contrast
    // measured below would be that of the text.
    ASSERT_TRUE(face->text().isEmpty());
    const QImage picture = search.grab().toImage();
    // Trims two rows from the top and two from the bottom: a frame 20 high starting at y 10
    // becomes 16 high starting at y 12. This local rectangle hides the fixture's field pointer.
    const QRect field = webSearchFieldFrame(search, face).adjusted(0, 2, 0, -2);
    const InkOnBackground drawn = inkOnBackground(picture, field);
    // The lower bound is inclusive, and a failure prints both measured colours.
    EXPECT_GE(drawn.contrast(), 3.0) << drawn.ink.name().toStdString() << " on "
                                     << drawn.background.name().toStdString();
}
