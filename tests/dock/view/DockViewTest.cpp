// The dock strip's root against a real store over in-memory defaults: its
// pure rules (tiles phase, tint and edge opacity, colour scheme, notices),
// the composition it resolves, the parts it stacks and where, the file-drop
// hint and notices, the popovers' interaction holds and the Space
// transition, launch errors, liveness, the album colours reaching the
// widgets, music mode (phase, the row giving way, the overlay) and the
// system-Dock preview with its icon morph.

#include "dock/model/ProfileTestSupport.h"
#include "dock/services/DockMusicServices.h"
#include "dock/apps/AppIconButton.h"
#include "dock/apps/AppRailView.h"
#include "dock/apps/DockMotionTrace.h"
#include "dock/apps/NativeDockPreviewContent.h"
#include "dock/model/RunningAppsService.h"
#include "dock/view/DockAlbumSpread.h"
#include "dock/view/DockDropHint.h"
#include "dock/model/DockLayout.h"
#include "dock/view/DockMusicOverlay.h"
#include "dock/view/DockMusicPhase.h"
#include "dock/view/DockPreviewMorph.h"
#include "dock/view/DockPreviewPresenter.h"
#include "dock/view/DockProfilesButton.h"
#include "dock/view/DockStripRow.h"
#include "dock/view/DockSurfaceView.h"
#include "dock/apps/DockTrashButton.h"
#include "dock/view/DockView.h"
#include "foundation/Animation.h"
#include "foundation/Json.h"
#include "music/NowPlayingService.h"
#include "onboarding/DockOnboardingFlow.h"
#include "onboarding/DockPermissionNotice.h"
#include "platform/AppNotifications.h"
#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryWorkspace.h"
#include "support/FeedbackDiagnostics.h"
#include "support/TestEnvironment.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/WidgetView.h"

#include <QFile>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QGraphicsEffect>
#include <QVariantAnimation>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

constexpr double viewNaN = std::numeric_limits<double>::quiet_NaN();

// The width is set after create(), so it replaces whatever width a new widget of that kind starts
// with. Tests find the widget again by its kind and take its id from there, so nothing needs to
// know the id at this point.
DockWidget viewWidget(WidgetKind kind, double width)
{
    DockWidget w = DockWidget::create(kind);
    w.width = width;
    return w;
}

const AlbumPalette viewPalette{{0.9, 0.3, 0.1}, {0.2, 0.4, 0.8}};

// A strip over a fresh store with clock, music and activity widgets; the
// system's settings are in memory (Reduce Motion on unless asked otherwise,
// so that changes land at once).
struct ViewHarness {
    // The width handed to the view is the room it may use, not the size it takes. With the
    // automatic width off and a limit of 900, the default 1000 leaves the limit in charge, and the
    // width tests drive the strip by changing that limit.
    explicit ViewHarness(bool reduceMotion = true, bool nativeSurface = false, double width = 1000)
    {
        appearance.set({true, reduceMotion, false, false});
        // Only the address is kept, so a test can call set() on the same object later and the
        // running dock hears of it. That is how Reduce Motion gets switched on in the middle of a
        // test.
        harness.appearance = &appearance;
        // The store asks the dock's player what plays, as the application
        // wires it.
        harness.musicPlayback = [this] { return DockMusicServices::playbackOf(nowPlaying.item()); };
        // A borrowed pointer: nothing in this struct deletes the store, and it is good for as long
        // as the harness member lives. Both hooks above are filled in before the store is made.
        store = &harness.make();
        store->setOnboardingVisible(false); // past the first run
        // A small, known strip: three widgets of fixed width and no pinned applications. Tests
        // that need a pinned icon add a shortcut themselves, so the others do not depend on icon
        // files.
        DockConfiguration configuration = store->configuration();
        configuration.widgets = {viewWidget(WidgetKind::clock, 120), viewWidget(WidgetKind::music, 200),
                                 viewWidget(WidgetKind::activity, 70)};
        configuration.shortcuts = {};
        configuration.autoWidth = false;
        configuration.widthLimit = 900;
        store->setConfiguration(configuration);
        // Built after the configuration is in place, so the first composition is already the one
        // the tests measure. Were the widgets set afterwards, a view with motion allowed could
        // begin its life in the middle of a width change.
        view = std::make_unique<DockView>(*store, store->runningApps(), store->theme(), &nowPlaying, width,
                                          nativeSurface);
        // The view reads the same in-memory defaults a test writes through harness.defaults. The
        // album test relies on this when it changes the glow's keys and expects the strip to
        // follow.
        view->setDefaults(&harness.defaults);
    }
    ~ViewHarness()
    {
        // The view refers to the store, the player and the defaults, so it goes before them. The
        // order of the members gives the same result, since the last one declared is destroyed
        // first; keep view last if members are added. Tests may also reset it earlier, and a
        // second reset does nothing.
        view.reset();
    }

    // Gives the first widget of the kind as the store holds it now. The reference points into the
    // store's configuration, so use it at once, as the callers do, and do not keep it across
    // setConfiguration(). A missing kind throws, which GoogleTest reports as a failure of the
    // test.
    const DockWidget& configured(WidgetKind kind) const
    {
        for (const DockWidget& w : store->configuration().widgets) {
            if (w.kind == kind)
                return w;
        }
        throw std::runtime_error("no such widget");
    }
    // Goes from the kind to the widget's id and from there to its cell in the row. The result is
    // null when the cell is missing or is not a WidgetView, so a test should check it once before
    // reading from it.
    WidgetView* viewOf(WidgetKind kind) const
    {
        return qobject_cast<WidgetView*>(view->row()->cell(configured(kind).id));
    }

    // Declared ahead of the harness because the harness points at the appearance and its playback
    // hook reads nowPlaying. Destruction runs backwards, so both outlive the store that may still
    // ask them. The hook captures this, which means a ViewHarness must stay where it was made.
    MemorySystemAppearance appearance;
    // What plays, handed to the dock as the shell hands its own.
    NowPlayingService nowPlaying;
    StoreHarness harness;
    DockStore* store = nullptr;
    std::unique_ptr<DockView> view;
};

// Collects the painter complaints Qt prints while it is installed (nested
// widget effects drawn wrongly show up here).
class PainterWarnings {
public:
    // One instance at a time. The previous handler is kept in a static, so a second instance alive
    // beside the first would store handle() as its own predecessor and pass other messages round
    // to itself without end.
    PainterWarnings() { s_previous = qInstallMessageHandler(&PainterWarnings::handle); }
    ~PainterWarnings() { qInstallMessageHandler(s_previous); }
    // The list outlives the instances and is shared by every test in the process. Each test
    // therefore clears it right after installing the handler, or it would count messages left by
    // an earlier one.
    static QStringList& seen()
    {
        static QStringList messages;
        return messages;
    }

private:
    // Messages that match are collected and not printed, which is why the tests append the list to
    // their failure text. Everything else goes on to the handler that was there before, so
    // unrelated warnings still show.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.contains(QStringLiteral("Painter")) || message.contains(QStringLiteral("paint device")))
            seen().append(message);
        else if (s_previous)
            s_previous(type, context, message);
    }
    static inline QtMessageHandler s_previous = nullptr;
};

// Whether a click at `point` of the strip reaches the row (or one of its parts).
bool rowTakesClickAt(const DockView& view, const QPoint& point)
{
    // QWidget::childAt gives the deepest visible child under the point and passes over widgets
    // that are transparent for mouse events, together with their children. It gives null when only
    // the strip itself is there. The answer therefore covers hidden parts, parts lying on top and
    // parts that let clicks through.
    QWidget* hit = view.strip()->childAt(point);
    return hit && (hit == view.row() || view.row()->isAncestorOf(hit));
}

bool overlayTakesClickAt(const DockView& view, const QPoint& point)
{
    // The same test for the music overlay, which lies above the row. A point belongs to one of the
    // two at most, since childAt names a single widget.
    QWidget* hit = view.strip()->childAt(point);
    return hit && (hit == view.musicOverlay() || view.musicOverlay()->isAncestorOf(hit));
}

// The centre of the music overlay's resting player in strip coordinates.
QPoint restingPlayerCentre(const DockView& view)
{
    // mapTo() needs the strip to be an ancestor of the slot. Take the point while the player is at
    // rest and keep it, as the preview test does, to ask later who gets a click at that same
    // place.
    QWidget* slot = view.musicOverlay()->playerSlot();
    return slot->mapTo(view.strip(), slot->rect().center());
}

// The centre of a widget's cell in strip coordinates.
QPoint cellCentre(const DockView& view, const QUuid& widget)
{
    // The cell is not checked for null, so the widget has to be in the row. Tests call this before
    // anything moves: in music mode the row slides sideways, and a point worked out then would be
    // a different place on the strip.
    QWidget* cell = view.row()->cell(widget);
    return cell->mapTo(view.strip(), cell->rect().center());
}

double layerOpacity(const QWidget& layer)
{
    // A part can vanish in two ways, by being hidden or by being drawn at opacity 0. A hidden one
    // counts as 0 here whatever opacity was last set on it, so tests need not know which way was
    // taken.
    return layer.isHidden() ? 0 : DockPreviewLayer::opacity(layer);
}

// Qt keeps sibling widgets in their parent's child list from back to front, so a larger index is
// drawn further in front. Objects that are not widgets are skipped: with the children timer,
// material, row, the row has index 1. A widget that is not a direct child gives -1.
int stackIndex(QWidget* parent, QWidget* child)
{
    int index = 0;
    for (QObject* object : parent->children()) {
        if (object == child)
            return index;
        if (object->isWidgetType())
            ++index;
    }
    return -1;
}

} // namespace

TEST(DockViewTest, TilesPhase)
{
    struct Case {
        bool reduceMotion, music;
        double phase, expected;
    };
    // Under Reduce Motion the running phase of 0.3 is ignored and the answer jumps to an end, 1
    // with music and 0 without. Otherwise the phase comes back unchanged and the music flag plays
    // no part, as 0.7 without music shows.
    const std::vector<Case> cases{{true, true, 0.3, 1}, {true, false, 0.3, 0}, {false, true, 0.3, 0.3},
                                  {false, false, 0.7, 0.7}, {false, true, 1, 1}};
    for (const Case& test : cases)
        EXPECT_EQ(DockView::tilesPhase(test.reduceMotion, test.music, test.phase), test.expected);
}

TEST(DockViewTest, TintAndEdgeOpacity)
{
    struct Tint {
        bool solid, reduceTransparency;
        double preview, tiles, expected;
    };
    // A solid surface or Reduce Transparency leaves no tint at all. The remaining rows follow (1 -
    // preview) * tiles: a preview a quarter in with full tiles gives 0.75, and both half-way give
    // 0.5 * 0.5 = 0.25.
    const std::vector<Tint> tints{{true, false, 0, 1, 0},     {false, true, 0, 1, 0},   {false, false, 0, 1, 1},
                                  {false, false, 0.25, 1, 0.75}, {false, false, 0.5, 0.5, 0.25},
                                  {false, false, 1, 1, 0},    {false, false, 0, 0, 0}};
    for (const Tint& test : tints)
        EXPECT_DOUBLE_EQ(DockView::tintOpacity(test.solid, test.reduceTransparency, test.preview, test.tiles),
                         test.expected)
            << test.solid << test.reduceTransparency << " " << test.preview << " " << test.tiles;

    struct Edge {
        double preview, tiles;
        bool dark, reduceTransparency;
        double expected;
    };
    // The rows fit base * (1 - tiles * (1 - preview)), where the base is 0.55 on a light strip and
    // 1 on a dark one or under Reduce Transparency. With both half-way on a dark strip that is 1 -
    // 0.5 * 0.5 = 0.75; a light strip with tiles at 0.5 and no preview gives 0.55 * 0.5 = 0.275.
    // The edge thus comes in as the tint goes out.
    const std::vector<Edge> edges{
        {0, 0, true, false, 1},      {0, 0, false, false, 0.55},   {0, 0, false, true, 1},
        {0, 1, true, false, 0},      {0, 0.5, false, false, 0.275}, {1, 1, true, false, 1},
        {0.5, 1, false, false, 0.275}, {0.5, 0.5, true, true, 0.75},
    };
    for (const Edge& test : edges)
        EXPECT_DOUBLE_EQ(DockView::edgeOpacity(test.preview, test.tiles, test.dark, test.reduceTransparency),
                         test.expected)
            << test.preview << " " << test.tiles << " " << test.dark << test.reduceTransparency;
}

TEST(DockViewTest, ColourSchemeAndNotices)
{
    // Light appearance on a dark system: light, but dark while music plays or
    // under Reduce Transparency.
    struct Scheme {
        bool dark, reduceTransparency, music, expected;
    };
    // Light needs all three flags off. The last row is the plain case of a dark setting, with
    // nothing else to force it.
    const std::vector<Scheme> schemes{{false, false, false, false}, {false, false, true, true},
                                      {false, true, false, true},   {true, false, false, true}};
    for (const Scheme& test : schemes)
        EXPECT_EQ(DockView::darkColorScheme(test.dark, test.reduceTransparency, test.music), test.expected);

    EXPECT_TRUE(DockView::showsPermissionNotice(true, false));
    EXPECT_FALSE(DockView::showsPermissionNotice(true, true)); // the welcome wins
    EXPECT_FALSE(DockView::showsPermissionNotice(false, false));
    EXPECT_FALSE(DockView::showsPermissionNotice(false, true));
}

TEST(DockViewTest, CompositionOnAndOffThePanelSurface)
{
    // The same configuration, limit 500 and automatic width, is resolved for 800 points on both
    // surfaces. What differs is who decides the width: the panel in one case, the configuration in
    // the other.
    for (bool native : {false, true}) {
        ViewHarness h(true, native);
        DockConfiguration configuration = h.store->configuration();
        configuration.widthLimit = 500;
        configuration.autoWidth = true;
        h.store->setConfiguration(configuration);

        const DockConfiguration panel = h.store->panelConfiguration();
        DockConfiguration prepared = panel;
        if (native) {
            // On the panel's surface the expected composition comes from a configuration whose
            // limit is the width asked for and whose automatic width is off. The 500 set above
            // must leave no trace in the result.
            prepared.widthLimit = 800;
            prepared.autoWidth = false;
        }
        // The number of running applications comes from the same service and the same panel
        // configuration the view uses. A count from elsewhere could differ and make the two
        // compositions unequal for a reason that has nothing to do with width.
        const int running = int(h.store->runningApps()->rightApps(panel).size());
        const DockComposition expected = DockComposition::resolve(prepared, running, 800, h.store->layoutContext(), false);
        const DockComposition actual = h.view->composition(800);
        EXPECT_EQ(actual, expected) << native;
        if (native) {
            EXPECT_EQ(actual.width, 800) << "the panel's width, not the configured limit";
        } else {
            // Off the panel the room offered is an upper bound and the configured limit still
            // holds, so 800 points of room must not stretch the strip past 500.
            EXPECT_LE(actual.width, 500);
        }
    }
}

TEST(DockViewTest, StacksItsPartsAndPlacesTheRow)
{
    ViewHarness h;
    h.view->show();
    DockView& view = *h.view;
    const DockComposition& composition = view.currentComposition();
    const DockConfiguration configuration = h.store->panelConfiguration();
    const double inset = DockLayout::contentInset(configuration);

    EXPECT_EQ(view.accessibleName(), QStringLiteral("PierLane"));
    // Compositions carry fractions while widgets sit on whole pixels, so expected sizes are
    // rounded with lround, here and throughout. A plain cast would drop the fraction and be one
    // pixel short for a width such as 899.6.
    EXPECT_EQ(view.size(), QSize(int(std::lround(composition.width)), int(std::lround(configuration.height))));
    EXPECT_EQ(view.strip()->geometry(), view.rect());
    ASSERT_NE(view.material(), nullptr) << "off the panel's surface the strip draws its own material";
    EXPECT_EQ(view.row()->geometry(), QRect(int(std::lround(inset)), 0,
                                           int(std::lround(composition.width - 2 * inset)),
                                           int(std::lround(configuration.height))));

    // Back to front: material, row (in its layer), music overlay, edge,
    // notices, drop hint.
    QWidget* strip = view.strip();
    // The row sits in a layer of its own because two things happen to it separately: the layer
    // covers the strip and carries the fade, while the row inside it keeps its inset and can
    // slide.
    ASSERT_EQ(view.row()->parentWidget(), view.rowLayer());
    EXPECT_EQ(view.rowLayer()->geometry(), strip->rect());
    const int material = stackIndex(strip, view.material());
    const int row = stackIndex(strip, view.rowLayer());
    const int music = stackIndex(strip, view.musicOverlay());
    // The welcome is built when it is first asked for; it then takes its
    // place among the others.
    h.store->setOnboardingVisible(true);
    h.store->setOnboardingVisible(false);
    ASSERT_NE(view.onboardingFlow(), nullptr);
    // These three are read after the welcome exists. It is put in among its siblings, so an index
    // read earlier for a part in front of it, such as the hint, would be one too small.
    const int permission = stackIndex(strip, view.permissionNotice());
    const int welcome = stackIndex(strip, view.onboardingFlow());
    const int hint = stackIndex(strip, view.dropHint());
    EXPECT_LT(material, row);
    EXPECT_LT(row, music);
    EXPECT_LT(music, permission);
    EXPECT_LT(permission, welcome);
    EXPECT_LT(welcome, hint);
    // Looked up among direct children only, because stackIndex() can compare just the widgets that
    // share the strip as their parent.
    QWidget* edge = strip->findChild<QWidget*>(QStringLiteral("dock-boundary-edge"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(edge, nullptr);
    EXPECT_LT(music, stackIndex(strip, edge));

    // The widgets sit where the plan puts them, after the inset; each is
    // named by its identity.
    const QList<DockStripRow::Item> plan =
        DockStripRow::plan(composition, configuration, composition.width - 2 * inset);
    for (const DockStripRow::Item& item : plan) {
        // Rails, gaps and other entries of the plan have no widget cell to look up. The music
        // widget's slot does have one, although its player is drawn in the overlay, so it is
        // checked along with the plain widgets.
        if (item.kind != DockStripRow::Item::Kind::widget && item.kind != DockStripRow::Item::Kind::musicSlot)
            continue;
        QWidget* cell = view.row()->cell(item.widget);
        ASSERT_NE(cell, nullptr);
        // The plan counts from the row's own left edge, so the inset is added. Each part is
        // rounded by itself, as the row and the cell are placed one after the other: an inset of
        // 8.4 and an x of 10.4 give 8 + 10 = 18, where rounding the sum 18.8 would give 19.
        EXPECT_EQ(cell->mapTo(strip, QPoint(0, 0)).x(), int(std::lround(inset)) + int(std::lround(item.x)));
    }
    EXPECT_EQ(h.viewOf(WidgetKind::clock)->objectName(),
              QStringLiteral("widget-") + json::uuidText(h.configured(WidgetKind::clock).id));
    EXPECT_EQ(view.row()->trashButton()->objectName(), QStringLiteral("dock-trash"));

    // The strip renders, and can be looked at.
    const QImage image = view.grab().toImage();
    // A grab is measured in device pixels and the view in logical ones. On a screen with ratio 2 a
    // strip of 900 by 64 comes back as 1800 by 128, hence the division.
    EXPECT_EQ(image.size() / image.devicePixelRatio(), view.size());
    // Saving a picture is optional and decides nothing: without the variable the test writes no
    // file. The folder has to exist already, as saving an image does not create it.
    const QString folder = qEnvironmentVariable("PIERLANE_VIEW_SNAPSHOTS");
    if (!folder.isEmpty())
    {
        image.save(folder + QStringLiteral("/dock-view.png"));
    }
}

TEST(DockViewTest, OnThePanelSurfaceTheStripMeasuresItsSize)
{
    // The 300 given at construction is deliberately far from the size set next. If the strip kept
    // using it, the composition would not come out at 880.
    ViewHarness h(true, true, 300);
    h.view->resize(880, 70);
    h.view->show();
    EXPECT_EQ(h.view->material(), nullptr);
    EXPECT_EQ(h.view->currentComposition().width, 880);
    EXPECT_EQ(h.view->stripHeight(), 70);
    EXPECT_EQ(h.view->strip()->geometry(), QRect(0, 0, 880, 70));
}

TEST(DockViewTest, DropHintWhileFilesAreDraggedOver)
{
    for (bool reduceMotion : {true, false}) {
        ViewHarness h(reduceMotion);
        h.view->show();
        DockDropHint* hint = h.view->dropHint();
        EXPECT_TRUE(hint->isHidden());
        EXPECT_EQ(DockDropHint::title, QStringLiteral("Drop files for actions"));
        EXPECT_EQ(DockDropHint::subtitle, QStringLiteral("Extract text · Organize PDFs · Convert a copy"));

        h.store->setFileDropTargeted(true);
        EXPECT_TRUE(hint->isVisible()) << reduceMotion;
        // The hint is visible from the first moment and only its opacity takes time. Waiting for
        // exactly 1 covers both runs, since under Reduce Motion the first look already finds it
        // there.
        EXPECT_TRUE(waitUntil([&] { return hint->opacity() == 1; })) << reduceMotion;
        EXPECT_EQ(hint->geometry(), h.view->strip()->rect());
        // The hint covers the whole strip, so without this attribute it would take the mouse from
        // every part below it.
        EXPECT_TRUE(hint->testAttribute(Qt::WA_TransparentForMouseEvents));
        // The topmost of n sibling widgets has index n - 1. Both sides count direct widget
        // children only, so the comparison goes on holding when the strip gains another part.
        EXPECT_EQ(stackIndex(h.view->strip(), hint), int(h.view->strip()->findChildren<QWidget*>(
                                                          Qt::FindDirectChildrenOnly).size()) - 1)
            << "on top of everything";

        h.store->setFileDropTargeted(false);
        // Without Reduce Motion the hint may still be fading at this moment, so being hidden at
        // once is required of the other run alone. The wait below asks both for the same end
        // state.
        if (reduceMotion) {
            EXPECT_TRUE(hint->isHidden());
        }
        EXPECT_TRUE(waitUntil([&] { return hint->isHidden() && hint->opacity() == 0; })) << reduceMotion;
    }
}

TEST(DockViewTest, TheDropHintsLinesAreTheDesignsSizesAndStayOneLine)
{
    // The title is 14 points, the caption 10: as pixels, whatever the
    // screen's font resolution. A strip of a usual dock holds both whole;
    // one too narrow for them ends each in "…" instead of cutting it.
    struct Case {
        QSizeF strip;
        bool whole;
    };
    // The last strip is narrow enough to force shortening. The symbol takes 22 of its 150 points
    // and the gap at least 10, which leaves no more than 118 for the text.
    const Case cases[] = {{{1100, 64}, true}, {{880, 70}, true}, {{480, 48}, true}, {{150, 64}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strip.width() << " x " << c.strip.height());
        const DockDropHint::Placement where = DockDropHint::place(c.strip, QFont());
        EXPECT_EQ(where.titleFont.pixelSize(), 14);
        EXPECT_EQ(where.captionFont.pixelSize(), 10);
        EXPECT_EQ(where.symbol.size(), QSizeF(22, 22));
        const QRectF inside(QPointF(0, 0), c.strip);
        // No piece may stick out of the strip, in height as well as in width. The strip of 48
        // points is the tight case for the two lines of text, which must also not overlap.
        for (const QRectF& piece : {where.symbol, where.title, where.caption})
            EXPECT_TRUE(inside.contains(piece)) << piece.left() << " " << piece.top() << " " << piece.right() << " "
                                                << piece.bottom();
        EXPECT_GE(where.caption.top(), where.title.bottom());
        EXPECT_GE(where.title.left(), where.symbol.right() + 10);
        // Measures the text that will really be drawn, in the font it will be drawn in. For a
        // shortened line this shows that the ellipsis fits as well, so nothing is cut off at the
        // edge.
        EXPECT_LE(QFontMetricsF(where.titleFont).horizontalAdvance(where.titleText), where.title.width());
        EXPECT_LE(QFontMetricsF(where.captionFont).horizontalAdvance(where.captionText), where.caption.width());
        if (c.whole) {
            EXPECT_EQ(where.titleText, QStringLiteral("Drop files for actions"));
            EXPECT_EQ(where.captionText, QStringLiteral("Extract text · Organize PDFs · Convert a copy"));
        } else {
            // Only the caption has to end in an ellipsis here. It is the longer line, and whether
            // the title needs one too depends on the font in use, so the test leaves that open.
            EXPECT_TRUE(where.captionText.endsWith(QChar(0x2026))) << where.captionText.toStdString();
        }
    }
}

TEST(DockViewTest, NoticesShowAsTheStoreAsks)
{
    struct Case {
        bool permission, welcome, permissionShown, welcomeShown;
    };
    // The order matters because all four cases share one dock. The first two never ask for the
    // welcome, so they run while it has not been built; once built it stays and is merely shown or
    // hidden. When both notices are asked for, the welcome is the one on screen.
    const std::vector<Case> cases{{false, false, false, false}, {true, false, true, false},
                                  {false, true, false, true},   {true, true, false, true}};
    ViewHarness h;
    h.view->show();
    // A dock whose welcome was never asked for builds none.
    EXPECT_EQ(h.view->onboardingFlow(), nullptr);
    for (const Case& test : cases) {
        h.store->setPermissionNoticeVisible(test.permission);
        h.store->setOnboardingVisible(test.welcome);
        // May be null in the first two cases, which counts as not shown. It is read again in every
        // round because asking for the welcome in between can create it.
        const QWidget* welcome = h.view->onboardingFlow();
        EXPECT_EQ(h.view->permissionNotice()->isVisible(), test.permissionShown) << test.permission << test.welcome;
        EXPECT_EQ(welcome && welcome->isVisible(), test.welcomeShown) << test.permission << test.welcome;
        if (test.welcomeShown) {
            EXPECT_EQ(h.view->onboardingFlow()->geometry(), h.view->strip()->rect());
        }
    }
}

TEST(DockViewTest, PopoversHoldTheDockAndASpaceTransitionClosesThem)
{
    ViewHarness h;
    h.view->show();
    DockView& view = *h.view;
    DockStore& store = *h.store;
    ASSERT_FALSE(store.hasDockInteraction());

    // The button toggles: this click opens the popover and the same click further down closes it.
    // An open popover holds a dock interaction in the store, which hasDockInteraction() reports
    // for as long as at least one hold is left.
    view.row()->profilesButton()->click();
    EXPECT_TRUE(view.profilesOpen());
    EXPECT_TRUE(store.hasDockInteraction());
    ASSERT_TRUE(view.profilesPopover());
    EXPECT_TRUE(view.profilesPopover()->isVisible());

    // The converter is opened through the store and the view follows, whereas the profiles
    // popover's state belongs to the view. The checks on closing therefore ask the store about one
    // and the view about the other.
    store.setConverterOpen(true);
    ASSERT_TRUE(view.converterPopover());
    EXPECT_TRUE(view.converterPopover()->isVisible());

    // Closing one popover keeps the other's hold.
    view.row()->profilesButton()->click();
    EXPECT_FALSE(view.profilesOpen());
    EXPECT_TRUE(store.hasDockInteraction());

    view.setProfilesOpen(true);
    // Closing a popover may delete it at once or later. A QPointer turns null on deletion, so the
    // checks after the notification can accept either outcome without touching a dead widget.
    QPointer<QWidget> profiles = view.profilesPopover();
    QPointer<QWidget> converter = view.converterPopover();
    ASSERT_TRUE(profiles && converter);
    // The results are checked straight after post(), without waiting, so both popovers and both
    // holds must be gone by the time the notification returns.
    h.harness.notifications.post(NotificationName::spaceTransition);
    EXPECT_FALSE(view.profilesOpen());
    EXPECT_FALSE(store.converterOpen());
    EXPECT_FALSE(store.hasDockInteraction());
    EXPECT_TRUE(!profiles || !profiles->isVisible());
    EXPECT_TRUE(!converter || !converter->isVisible());
    // The view must also forget its pointers, not just hide the widgets. The next opening should
    // start from a fresh popover and not from one on its way out.
    EXPECT_EQ(view.profilesPopover(), nullptr);
    EXPECT_EQ(view.converterPopover(), nullptr);

    // Other notices change nothing.
    view.setProfilesOpen(true);
    h.harness.notifications.post(NotificationName::compositorSuspensionChanged);
    EXPECT_TRUE(view.profilesOpen());

    // A popover dismissed by a click outside closes and lets go.
    ASSERT_TRUE(view.profilesPopover());
    // Closing the widget itself, without going through the view or the store, is what a dismissal
    // from outside amounts to. The news has to travel back: the open flag is cleared and the hold
    // released, or the dock would stay held with nothing on screen.
    view.profilesPopover()->close();
    EXPECT_FALSE(view.profilesOpen());
    EXPECT_FALSE(store.hasDockInteraction());
    store.setConverterOpen(true);
    ASSERT_TRUE(view.converterPopover());
    view.converterPopover()->close();
    EXPECT_FALSE(store.converterOpen());
    EXPECT_FALSE(store.hasDockInteraction());
}

// The converter's popover stays while a dialog of the application is up
// (its own file choosers: a pop-up window is closed by Qt as soon as another
// window is shown), also through clicks in that dialog; it goes on a click
// in another of the application's windows and on Escape.
TEST(DockViewTest, TheConverterPopoverStaysWhileADialogIsUp)
{
    ViewHarness h;
    h.view->show();
    DockView& view = *h.view;
    DockStore& store = *h.store;
    store.setConverterOpen(true);
    QPointer<QWidget> popover = view.converterPopover();
    ASSERT_TRUE(popover && popover->isVisible());

    QFileDialog dialog(nullptr, QStringLiteral("Choose source"));
    // Qt's own dialog is made of widgets in this process, so its text field can be found and sent
    // clicks and keys. A dialog drawn by the desktop would offer nothing to reach.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    // Lets the events that come with showing another window be delivered. This is the moment at
    // which an ordinary pop-up window would be closed, so the checks that follow would prove
    // little without it.
    QApplication::processEvents();
    EXPECT_TRUE(popover && popover->isVisible());
    EXPECT_TRUE(store.converterOpen());
    EXPECT_TRUE(store.hasDockInteraction());
    auto* name = dialog.findChild<QLineEdit*>();
    ASSERT_NE(name, nullptr);
    // A click inside the dialog lies outside the popover, yet must not count as a click away from
    // it. Typing a name afterwards shows that the popover does not keep the keyboard from the
    // dialog either.
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClicks(name, QStringLiteral("photo.png"));
    EXPECT_EQ(name->text(), QStringLiteral("photo.png"));
    EXPECT_TRUE(popover && popover->isVisible());
    dialog.close();
    QApplication::processEvents();
    EXPECT_TRUE(popover && popover->isVisible());

    // A click on the dock, another window of the application.
    QTest::mouseClick(view.strip(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(!popover || !popover->isVisible());
    EXPECT_FALSE(store.converterOpen());
    EXPECT_FALSE(store.hasDockInteraction());

    // Opened a second time because the click on the strip has just closed it. The popover is
    // fetched again too, as the old pointer may be null by now.
    store.setConverterOpen(true);
    popover = view.converterPopover();
    ASSERT_TRUE(popover && popover->isVisible());
    QTest::keyClick(popover, Qt::Key_Escape);
    EXPECT_TRUE(!popover || !popover->isVisible());
    EXPECT_FALSE(store.converterOpen());
}

TEST(DockViewTest, TheGivenHoldTokensAreUsedAndReleasedWithTheView)
{
    ViewHarness h;
    const QUuid profile = QUuid::createUuid();
    const QUuid converter = QUuid::createUuid();
    // A second view over the same store, with hold tokens chosen by the caller. The harness's view
    // was given none and has made its own.
    auto view = std::make_unique<DockView>(*h.store, h.store->runningApps(), h.store->theme(), &h.nowPlaying,
                                           900, false, nullptr, profile, converter);
    EXPECT_EQ(view->profileHold(), profile);
    EXPECT_EQ(view->converterHold(), converter);
    // The two holds of one view need different tokens. With a shared one, closing the profiles
    // popover would also let go of the converter's hold.
    EXPECT_NE(h.view->profileHold(), h.view->converterHold());

    view->setProfilesOpen(true);
    h.store->setConverterOpen(true);
    EXPECT_TRUE(h.store->hasDockInteraction());
    // Destroyed with both popovers still open. Nobody closes them first, so the release of the
    // holds has to come from the view's own end; otherwise the store would count an interaction
    // for ever.
    view.reset();
    // The converter's open state lives in the store, and the harness's view follows that store as
    // well. It may hold an interaction of its own, so it goes too before the store is asked
    // whether any is left.
    h.view.reset();
    EXPECT_FALSE(h.store->hasDockInteraction());
}

TEST(DockViewTest, LaunchErrorsBecomeTheStoresMessage)
{
    ViewHarness h;
    MemoryWorkspace workspace;
    // Every attempt to open something is answered with this error text, so the test needs no real
    // launch to fail. The text must arrive in the store word for word.
    workspace.answerOpens = std::optional<QString>(QStringLiteral("The application could not be opened."));
    RunningAppsService::Environment environment;
    environment.workspace = &workspace;
    environment.defaults = &h.harness.defaults;
    // A fixed uptime and click interval keep the service independent of the machine's clock and of
    // the desktop's settings.
    environment.uptime = [] { return 10.0; };
    environment.clickInterval = [] { return 0.5; };
    RunningAppsService running(environment, nullptr);
    // Declared after the service, and the service after the workspace, so they are destroyed in
    // the order in which they lean on each other. The harness's own view listens to the store's
    // service and not to this one, so the message can only come through this view.
    DockView view(*h.store, &running, h.store->theme(), &h.nowPlaying, 900, false);

    running.open(QStringLiteral("/nonexistent/editor.desktop"));
    // The answer to an open need not come within the call, so the test waits for a message first
    // and compares its text afterwards. If none comes, the comparison fails as well and shows what
    // is there.
    EXPECT_TRUE(waitUntil([&] { return h.store->message().has_value(); }));
    EXPECT_EQ(h.store->message(), std::optional<QString>(QStringLiteral("The application could not be opened.")));
}

TEST(DockViewTest, LivenessAndEnvironmentOfTheRow)
{
    ViewHarness h;
    h.view->show();
    DockTrashButton* trash = h.view->row()->trashButton();
    WidgetView* clock = h.viewOf(WidgetKind::clock);
    ASSERT_NE(clock, nullptr);
    EXPECT_TRUE(trash->live());
    EXPECT_TRUE(clock->environment().widgetLive);
    EXPECT_TRUE(clock->environment().darkDockSurface);

    h.store->setDockVisible(false);
    // Hiding the dock pauses the row's parts without removing them. The trash button and the clock
    // stand for the two ways this reaches a part: a property of its own and the widget
    // environment.
    EXPECT_FALSE(h.view->row()->trashButton()->live());
    EXPECT_FALSE(h.viewOf(WidgetKind::clock)->environment().widgetLive);
    h.store->setDockVisible(true);
    EXPECT_TRUE(h.view->row()->trashButton()->live());

    // Music mode while playing: the row is paused, takes no hits.
    h.store->setMusicMode(true);
    h.nowPlaying.setItem(PlayingItem{QStringLiteral("Song"), true});
    EXPECT_TRUE(h.view->musicActive());
    EXPECT_FALSE(h.view->row()->trashButton()->live());
    EXPECT_FALSE(h.viewOf(WidgetKind::clock)->environment().widgetLive);
    EXPECT_TRUE(h.viewOf(WidgetKind::clock)->environment().musicSurfaceClear);
    EXPECT_TRUE(h.view->row()->testAttribute(Qt::WA_TransparentForMouseEvents));

    // A light appearance: the widgets see a light surface.
    h.store->setMusicMode(false);
    DockConfiguration configuration = h.store->configuration();
    configuration.appearance = DockAppearance::light;
    h.store->setConfiguration(configuration);
    // The song is still playing at this point and music mode alone was switched off. A light
    // surface therefore shows that playback by itself does not darken the strip; it takes music
    // mode together with playback.
    EXPECT_FALSE(h.viewOf(WidgetKind::clock)->environment().darkDockSurface);
    EXPECT_FALSE(h.viewOf(WidgetKind::clock)->environment().darkAppearance);
    EXPECT_FALSE(h.view->row()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(DockViewTest, AlbumColoursReachTheGlowAndTheWidgets)
{
    ViewHarness h;
    h.view->show();
    DockView& view = *h.view;
    NowPlayingService& nowPlaying = h.nowPlaying;
    WidgetView* clock = h.viewOf(WidgetKind::clock);
    ASSERT_NE(clock, nullptr);
    EXPECT_FALSE(view.displayedPalette().has_value());
    EXPECT_FALSE(clock->ambientTint().has_value());

    // Centres as the spread rules compute them; the source is the music widget's.
    const QHash<QUuid, double> centers = DockAlbumSpread::widgetCenters(
        view.currentComposition(), view.currentComposition().widgets, h.store->panelConfiguration());
    // The view's method and the plain rule must agree for the same composition. The tints below
    // are worked out from these centres, so a difference here would show up there as a wrong
    // distance.
    EXPECT_EQ(view.widgetCenters(view.currentComposition(), view.currentComposition().widgets), centers);
    ASSERT_TRUE(centers.contains(h.configured(WidgetKind::music).id));
    EXPECT_EQ(view.ambientSource(), std::optional<double>(centers.value(h.configured(WidgetKind::music).id)));

    nowPlaying.setPalette(viewPalette);
    nowPlaying.setItem(PlayingItem{QStringLiteral("Song"), true});
    EXPECT_EQ(view.displayedPalette(), std::optional<AlbumPalette>(viewPalette));
    // The harness runs under Reduce Motion, so the spread is at its end without a wait. The rest
    // of this test depends on that, as every step reads its result straight away.
    EXPECT_EQ(view.albumSpread(), 1);
    // The expected tint is worked out from the inputs the view itself reports, which checks that
    // the value reaches the widget unchanged. The lines after it pin the numbers separately, so
    // that a mistake in the shared rule would not pass unnoticed.
    const std::optional<WidgetAmbientTint> expected =
        DockWidgetTint::tint(h.configured(WidgetKind::clock), clock->widgetWidth(), view.tintInputs());
    ASSERT_TRUE(expected);
    EXPECT_EQ(clock->ambientTint(), expected);
    EXPECT_DOUBLE_EQ(clock->ambientTint()->spread, 1);
    // 0.75 * 0.22 is 0.165, which is below the 0.18 that a stronger setting ends at further down.
    // The cap is therefore not at work here.
    EXPECT_NEAR(clock->ambientTint()->strength, 0.75 * 0.22, 1e-12);
    EXPECT_NEAR(clock->ambientTint()->distance,
                std::abs(centers.value(h.configured(WidgetKind::clock).id) - *view.ambientSource()), 1e-12);

    // A stronger setting is capped on the dark strip.
    h.harness.defaults.setValue(DockView::ambientStrengthKey, 0.5);
    EXPECT_NEAR(h.viewOf(WidgetKind::clock)->ambientTint()->strength, 0.18, 1e-12);

    // The glow switched off: the spread goes back, the palette stays.
    h.harness.defaults.setValue(DockView::ambientEnabledKey, false);
    // Writing the default is enough: the view notices the change and draws the spread in without
    // any other call. Turning the key back on must spread it again from the palette that was kept.
    EXPECT_EQ(view.albumSpread(), 0);
    EXPECT_EQ(view.displayedPalette(), std::optional<AlbumPalette>(viewPalette));
    EXPECT_DOUBLE_EQ(h.viewOf(WidgetKind::clock)->ambientTint()->spread, 0);
    h.harness.defaults.setValue(DockView::ambientEnabledKey, true);
    EXPECT_EQ(view.albumSpread(), 1);

    // Paused: gathered again; the palette gone: no tint at all.
    nowPlaying.setItem(PlayingItem{QStringLiteral("Song"), false});
    // A pause and a missing palette are different states. After a pause the colours stay known and
    // are only drawn in; once the palette is taken away there is nothing left to tint with, so the
    // widget's tint is empty and not merely weak.
    EXPECT_EQ(view.albumSpread(), 0);
    nowPlaying.setPalette(std::nullopt);
    EXPECT_FALSE(view.displayedPalette().has_value());
    EXPECT_FALSE(h.viewOf(WidgetKind::clock)->ambientTint().has_value());
}

TEST(DockViewTest, DockHiddenWhenPlaybackStartsSettlesTheSpreadAtOnce)
{
    // Motion is allowed here, so the hidden dock is the one reason for the spread to land at once.
    // Nobody would see it move.
    ViewHarness h(false);
    h.view->show();
    h.store->setDockVisible(false);
    h.nowPlaying.setPalette(viewPalette);
    h.nowPlaying.setItem(PlayingItem{QStringLiteral("Song"), true});
    EXPECT_EQ(h.view->albumSpread(), 1);
    // The spread aimed at and the spread drawn are two values. The first would read 1 during an
    // animation as well; only the second, with no animation running, shows that the colours have
    // settled.
    EXPECT_EQ(h.view->albumColors()->presentedSpread(), 1);
    EXPECT_FALSE(h.view->albumColors()->isAnimating());
}

TEST(DockViewTest, MusicModeSwitchesTheRowForTheOverlay)
{
    // Settled at once under Reduce Motion and while the dock is hidden;
    // otherwise the phase runs to its end.
    struct Case {
        const char* name;
        bool reduceMotion;
        bool dockVisible;
        bool atOnce;
    };
    const std::vector<Case> cases{
        {"reduce motion", true, true, true},
        {"dock hidden", false, false, true},
        {"animated", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewHarness h(c.reduceMotion);
        h.view->show();
        DockView& view = *h.view;
        h.store->setDockVisible(c.dockVisible);
        // Taken once, with the row at rest, and used for the whole case. The question each time is
        // who gets a click at this place on the strip, even after the row has slid away from it.
        const QPoint clock = cellCentre(view, h.configured(WidgetKind::clock).id);
        const DockConfiguration panel = h.store->panelConfiguration();
        const double inset = DockLayout::contentInset(panel);
        const QRect overlayFrame(int(std::lround(inset)), 0,
                                 int(std::lround(view.currentComposition().width - 2 * inset)),
                                 int(std::lround(panel.height)));
        // The overlay is always there, over the row at the inset.
        EXPECT_EQ(view.musicOverlay()->geometry(), overlayFrame);
        EXPECT_TRUE(view.musicOverlay()->isVisible());
        EXPECT_EQ(view.musicPhase(), 0);
        EXPECT_TRUE(rowTakesClickAt(view, clock));

        // Music mode on but nothing plays: still the row.
        h.store->setMusicMode(true);
        h.nowPlaying.setItem(PlayingItem{QStringLiteral("Song"), false});
        EXPECT_FALSE(view.musicActive());
        // The driver's target is checked besides the phase, because a phase still at 0 could also
        // mean that a run to 1 has just begun.
        EXPECT_EQ(view.musicPhaseDriver()->target(), 0);
        EXPECT_TRUE(rowTakesClickAt(view, clock));

        h.nowPlaying.setItem(PlayingItem{QStringLiteral("Song"), true});
        ASSERT_TRUE(view.musicActive());
        // Hits and accessibility follow music mode at once, not the phase.
        EXPECT_TRUE(view.row()->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_TRUE(isHiddenFromAccessibility(view.row()));
        // The switch for clicks comes before the fade. Were it to wait for the phase, a click
        // during the transition would still land on a widget that is already leaving.
        EXPECT_FALSE(rowTakesClickAt(view, clock));
        EXPECT_TRUE(view.musicOverlay()->musicModePlaying());
        EXPECT_TRUE(view.musicOverlay()->lyricsState().hitTesting);
        EXPECT_EQ(view.musicPhaseDriver()->target(), 1);
        if (c.atOnce) {
            EXPECT_EQ(view.musicPhase(), 1);
            EXPECT_FALSE(view.musicPhaseDriver()->isAnimating());
        } else {
            // Below 1 right after the switch shows that the phase really runs and does not jump.
            // The wait then lets it finish, so that the checks after it hold for all three cases
            // alike.
            EXPECT_LT(view.musicPhase(), 1);
            EXPECT_TRUE(waitUntil([&] { return view.musicPhase() == 1; }));
        }
        // At phase 1: the row has faded out and slid towards the leading
        // edge, the player is drawn at the drawing phase.
        EXPECT_EQ(view.musicOverlay()->phase(), 1);
        EXPECT_EQ(layerOpacity(*view.rowLayer()), 0);
        // The row moves by the full travel distance from its inset, while the overlay keeps its
        // frame. The layer around the row carries the fade, which is why opacity is read from one
        // widget and position from the other.
        EXPECT_EQ(view.row()->x(), int(std::lround(inset - MusicTilesTransition::travel)));
        EXPECT_EQ(view.musicOverlay()->geometry(), overlayFrame);
        EXPECT_EQ(view.musicOverlay()->layout(), view.musicLayout());
        EXPECT_NEAR(*view.ambientSource(), *view.musicLayout().musicSource(), 1e-12)
            << "the tints take their source at the player";
        const QString folder = qEnvironmentVariable("PIERLANE_VIEW_SNAPSHOTS");
        // Limited to the Reduce Motion case, so one run writes the picture once instead of
        // overwriting it with each case.
        if (!folder.isEmpty() && c.reduceMotion) {
            view.grab().save(folder + QStringLiteral("/dock-view-music.png"));
        }

        // Playback stops: back to the row.
        h.nowPlaying.setItem(PlayingItem{QStringLiteral("Song"), false});
        EXPECT_FALSE(view.row()->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_FALSE(isHiddenFromAccessibility(view.row()));
        if (!c.atOnce) {
            EXPECT_TRUE(waitUntil([&] { return view.musicPhase() == 0; }));
        }
        EXPECT_EQ(view.musicPhase(), 0);
        EXPECT_EQ(layerOpacity(*view.rowLayer()), 1);
        EXPECT_EQ(view.row()->x(), int(std::lround(inset)));
        EXPECT_TRUE(rowTakesClickAt(view, clock));
    }
}

TEST(DockViewTest, TheRowFadesWithoutPainterComplaints)
{
    // Every widget and rail icon inside the row carries an effect of its
    // own; the row's fade must not draw them through a second one.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The shortcut needs a real desktop entry to point at, so that the pinned rail has an icon
    // inside the row and its effect takes part in the painting.
    const QString app = dir.filePath(QStringLiteral("editor.desktop"));
    QFile file(app);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n");
    file.close();

    // With Reduce Motion on, the fades would jump from end to end and none of the frames in
    // between would ever be painted. Those frames are what this test is about.
    ViewHarness h(false);
    DockConfiguration configuration = h.store->configuration();
    configuration.shortcuts = {AppShortcut::create(app)};
    h.store->setConfiguration(configuration);
    h.view->show();
    DockView& view = *h.view;
    PainterWarnings warnings;
    PainterWarnings::seen().clear();
    double lowest = 1;
    // grab() paints the view and all its children on the spot, effects included, so any complaint
    // is raised during this call. The lowest opacity is noted on the side, as evidence that the
    // row really faded while it was being painted.
    const auto frame = [&] {
        view.grab();
        lowest = std::min(lowest, layerOpacity(*view.rowLayer()));
    };
    frame(); // at rest, fully opaque

    h.store->setMusicMode(true);
    h.nowPlaying.setItem(PlayingItem{QStringLiteral("Song"), true});
    // Each poll paints a frame before it looks at the phase, so the whole fade is sampled and not
    // just its ends.
    EXPECT_TRUE(waitUntil([&] {
        frame();
        return view.musicPhase() == 1;
    }));
    frame();
    // Guards the test against passing for nothing: if the row had never faded, there would be no
    // complaint to find either.
    EXPECT_EQ(lowest, 0);
    h.nowPlaying.setItem(PlayingItem{QStringLiteral("Song"), false});
    EXPECT_TRUE(waitUntil([&] {
        frame();
        return view.musicPhase() == 0;
    }));
    frame(); // opaque again

    // The preview fades the row the same way, and shows a strip of its own.
    h.store->prepareStarterProfiles(std::nullopt);
    // A second cause for the same fade, this time with the preview's own strip drawn above. It
    // runs both ways like music mode, to catch an effect left on after the return.
    h.store->setNativeDockPreview(h.store->defaultPreviewConfiguration());
    EXPECT_TRUE(waitUntil([&] {
        frame();
        return view.nativePreviewPhase() == 1;
    }));
    frame();
    h.store->setNativeDockPreview(std::nullopt);
    EXPECT_TRUE(waitUntil([&] {
        frame();
        return view.nativePreviewPhase() == 0;
    }));
    frame();
    EXPECT_TRUE(PainterWarnings::seen().isEmpty()) << PainterWarnings::seen().join(QLatin1Char('\n')).toStdString();
}

TEST(DockViewTest, PreviewReplacesTheStripWhileShown)
{
    ViewHarness h;
    h.view->show();
    DockView& view = *h.view;
    ASSERT_EQ(view.previewContent(), nullptr);
    // Both points are taken before the preview appears and asked about again after it has gone.
    // The same places must give up their clicks and then get them back.
    const QPoint clock = cellCentre(view, h.configured(WidgetKind::clock).id);
    ASSERT_TRUE(rowTakesClickAt(view, clock));
    // The music widget rests in the overlay above the row, and takes its clicks there.
    const QPoint player = restingPlayerCentre(view);
    ASSERT_TRUE(overlayTakesClickAt(view, player));
    h.store->prepareStarterProfiles(std::nullopt);
    const std::optional<DockConfiguration> preview = h.store->defaultPreviewConfiguration();
    ASSERT_TRUE(preview.has_value());

    h.store->setNativeDockPreview(preview);
    EXPECT_TRUE(view.previewActive());
    EXPECT_EQ(view.retainedPreview(), preview);
    EXPECT_EQ(view.nativePreviewPhase(), 1) << "Reduce Motion: at once";
    // The own strip gives way: no hits, no screen reader, faded out.
    EXPECT_TRUE(view.rowLayer()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(isHiddenFromAccessibility(view.rowLayer()));
    EXPECT_EQ(layerOpacity(*view.rowLayer()), 0);
    EXPECT_FALSE(rowTakesClickAt(view, clock));
    // The music overlay above the row gives way with it: its resting player
    // neither shows over the preview nor takes its clicks.
    EXPECT_EQ(layerOpacity(*view.musicOverlay()), 0);
    EXPECT_TRUE(isHiddenFromAccessibility(view.musicOverlay()));
    EXPECT_FALSE(overlayTakesClickAt(view, player));
    // The preview shows the presenter's content, centred, and takes the hits.
    NativeDockPreviewContent* content = view.previewContent();
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(content->opacity(), 1);
    EXPECT_FALSE(content->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(isHiddenFromAccessibility(content));
    const DockConfiguration shown = view.previewPresenter()->previewContent();
    // The layout is rebuilt from what the strip has to offer: the presenter's configuration, the
    // running applications it would show, and the strip's width and height. Equality means the
    // preview was fitted into this strip and not given a size of its own.
    EXPECT_EQ(content->layout(),
              NativeDockPreviewLayout(shown, int(h.store->runningApps()->rightApps(shown).size()),
                                      view.currentComposition().width, view.stripHeight(),
                                      h.store->layoutContext()));
    EXPECT_EQ(content->geometry().center(), view.strip()->rect().center());
    // The preview has to lie above the music overlay as well as the row, as the overlay holds the
    // resting player and would otherwise cover part of it.
    EXPECT_GT(stackIndex(view.strip(), content), stackIndex(view.strip(), view.musicOverlay()));

    h.store->setNativeDockPreview(std::nullopt);
    EXPECT_FALSE(view.previewActive());
    EXPECT_EQ(view.nativePreviewPhase(), 0);
    EXPECT_EQ(view.retainedPreview(), preview) << "kept after the peek";
    // The content goes away with the peek while the configuration it showed is retained. Code that
    // looks for the content must therefore be ready for null between peeks.
    EXPECT_EQ(view.previewContent(), nullptr);
    EXPECT_FALSE(view.rowLayer()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(isHiddenFromAccessibility(view.rowLayer()));
    EXPECT_EQ(layerOpacity(*view.rowLayer()), 1);
    EXPECT_TRUE(rowTakesClickAt(view, clock));
    EXPECT_EQ(layerOpacity(*view.musicOverlay()), 1);
    EXPECT_TRUE(view.musicOverlay()->isVisible());
    EXPECT_FALSE(isHiddenFromAccessibility(view.musicOverlay()));
    EXPECT_TRUE(overlayTakesClickAt(view, player));
}

// Real desktop entries in a temporary folder and a running-apps service over
// an in-memory workspace in which "Mail" runs.
struct RunningMail {
    // The service keeps the address of the defaults, so the object passed in has to outlive this
    // one. Tests hand over the harness's defaults and declare the harness first.
    explicit RunningMail(UserDefaults& defaults)
    {
        mail = entry(QStringLiteral("Mail"));
        workspace.applications.append(
            MemoryWorkspaceApplication::make(20, QStringLiteral("Mail"), mail, QStringLiteral("Mail.desktop")));
        RunningAppsService::Environment environment;
        environment.workspace = &workspace;
        environment.defaults = &defaults;
        environment.uptime = [] { return 10.0; };
        environment.clickInterval = [] { return 0.5; };
        // Different from 20 and 21, the numbers the test applications are made with, so none of
        // them can be mistaken for the dock itself.
        environment.ownPID = 1;
        running = std::make_unique<RunningAppsService>(environment, nullptr);
        // Mail is in the workspace before this call and no launch is announced for it. It stands
        // for an application that was already running when the dock came up.
        running->start();
    }

    // Writes a minimal desktop entry named after the application and returns its path; the file is
    // closed when the function returns. The check is an EXPECT because GoogleTest's ASSERT macros
    // cannot be used in a function that returns a value.
    QString entry(const QString& name) const
    {
        const QString path = dir.filePath(name + QStringLiteral(".desktop"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=true\n");
        return path;
    }

    // The order matters: the service is declared last and so is destroyed before the workspace it
    // points to, and the folder with the entries is removed after both.
    QTemporaryDir dir;
    QString mail;
    MemoryWorkspace workspace;
    std::unique_ptr<RunningAppsService> running;
};

TEST(DockViewTest, IconMorphReachesBothRailsAndThePreview)
{
    // One pinned application and one running one, both real entries.
    ViewHarness h(false);
    RunningMail apps(h.harness.defaults);
    ASSERT_TRUE(apps.dir.isValid());
    const QString editor = apps.entry(QStringLiteral("Editor"));
    RunningAppsService& running = *apps.running;

    DockConfiguration configuration = h.store->configuration();
    configuration.shortcuts = {AppShortcut::create(editor)};
    h.store->setConfiguration(configuration);
    // The harness's view listens to the store's own service. It is dropped before a new one is
    // built over the service in which Mail runs, so that there is one view on the store at a time.
    h.view.reset();
    h.view = std::make_unique<DockView>(*h.store, &running, h.store->theme(), &h.nowPlaying, 1000, false);
    h.view->show();
    DockView& view = *h.view;
    ASSERT_NE(view.pinnedRail(), nullptr);
    ASSERT_NE(view.runningRail(), nullptr);

    // The view and every rail must carry the same context, so that an icon's place is judged alike
    // wherever it is drawn. The preview and each of its rails are looked at only if they exist,
    // which lets the same check serve before, during and after a peek.
    const auto expectEverywhere = [&](const std::optional<DockIconMorphContext>& expected) {
        EXPECT_EQ(view.iconMorph(), expected);
        EXPECT_EQ(view.pinnedRail()->iconMorph(), expected);
        EXPECT_EQ(view.runningRail()->iconMorph(), expected);
        if (NativeDockPreviewContent* content = view.previewContent()) {
            for (AppRailView* rail : {content->pinnedRail(), content->runningRail()}) {
                if (rail) {
                    EXPECT_EQ(rail->iconMorph(), expected);
                }
            }
        }
    };

    // No preview yet: the context still places the own icons, at phase 0.
    std::optional<DockIconMorphContext> morph =
        view.previewPresenter()->iconMorph(view.currentComposition(), view.stripHeight());
    ASSERT_TRUE(morph.has_value());
    // One key for the pinned application and one for the running one: both rails have to
    // contribute their icons to the same map.
    EXPECT_TRUE(morph->home.contains(DockIconPositions::applicationKey(editor)));
    EXPECT_TRUE(morph->home.contains(DockIconPositions::applicationKey(apps.mail)));
    EXPECT_EQ(morph->phase, 0);
    expectEverywhere(morph);

    // The dock hidden: the peek lands at once; the context carries phase 1.
    h.store->setDockVisible(false);
    h.store->prepareStarterProfiles(std::nullopt);
    h.store->setNativeDockPreview(h.store->defaultPreviewConfiguration());
    ASSERT_EQ(view.nativePreviewPhase(), 1);
    ASSERT_NE(view.previewContent(), nullptr);
    // Asked for again, because the context is a snapshot: the one taken earlier still says phase
    // 0. The hidden dock has let the peek land at once, so no wait is needed.
    morph = view.previewPresenter()->iconMorph(view.currentComposition(), view.stripHeight());
    ASSERT_TRUE(morph.has_value());
    EXPECT_EQ(morph->phase, 1);
    expectEverywhere(morph);

    // Reduce Motion: no morph anywhere.
    h.appearance.set({true, true, false, false});
    // The preview is still up here. The context disappears because of Reduce Motion alone, and the
    // change of setting has to reach the rails without a new preview.
    EXPECT_FALSE(view.iconMorph().has_value());
    expectEverywhere(std::nullopt);
    // The service was declared after the harness and would be destroyed first, leaving the view
    // with a dead pointer. Tests that build their own service therefore drop the view by hand
    // before they end.
    h.view.reset();
    running.stop();
}

namespace {

// Sets the configured width limit (the harness's strip does not size itself).
void setWidthLimit(DockStore& store, double limit)
{
    // Works on a copy of the current configuration, so widgets and shortcuts set by the test stay
    // as they are and the limit is the one thing that changes.
    DockConfiguration configuration = store.configuration();
    configuration.widthLimit = limit;
    store.setConfiguration(configuration);
}

// The shared checks of a motion of the strip: ease-out over `seconds`, from
// `from` to `to`.
void expectEaseOut(const QVariantAnimation& motion, double seconds, double from, double to)
{
    // Seconds become whole milliseconds, so 0.22 is 220. Rounding keeps a product that falls just
    // short of a whole number from losing a millisecond.
    EXPECT_EQ(motion.duration(), int(std::lround(seconds * 1000)));
    EXPECT_DOUBLE_EQ(motion.startValue().toDouble(), from);
    EXPECT_DOUBLE_EQ(motion.endValue().toDouble(), to);
    // Five points of the curve are compared with the shared easing function, ends included.
    // Matching duration and end values alone would let a different curve through.
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        EXPECT_DOUBLE_EQ(motion.easingCurve().valueForProgress(t), easeOutProgress(t)) << t;
    }
    EXPECT_GT(motion.easingCurve().valueForProgress(0.5), 0.5) << "ease-out, not linear";
}

} // namespace

// The trace handed to the view reaches every icon: those of both rails and
// those of the system-Dock preview. Their lines carry sizes, so the trace's
// diagnostic log keeps none of them.
TEST(DockViewTest, EveryIconTracesItsPressesToTheTraceHandedIn)
{
    ViewHarness h(false);
    RunningMail apps(h.harness.defaults);
    ASSERT_TRUE(apps.dir.isValid());
    const QString editor = apps.entry(QStringLiteral("Editor"));
    DockConfiguration configuration = h.store->configuration();
    configuration.shortcuts = {AppShortcut::create(editor)};
    h.store->setConfiguration(configuration);

    FeedbackLogBuffer log;
    // The trace and its log are declared after the harness, so they end before it. The view holds
    // the trace's address, which is why it is reset on the last line of this test.
    DockMotionTrace trace(&log);
    QStringList lines;
    trace.setObserver([&lines](const QString& line) { lines.append(line); });
    h.view.reset();
    h.view = std::make_unique<DockView>(*h.store, apps.running.get(), h.store->theme(), &h.nowPlaying, 1000,
                                        false, nullptr, std::nullopt, std::nullopt, &trace);
    h.view->show();
    h.store->setDockVisible(false);
    h.store->prepareStarterProfiles(std::nullopt);
    h.store->setNativeDockPreview(h.store->defaultPreviewConfiguration());
    // Available without a wait because the dock is hidden and the peek lands at once, although
    // motion is allowed.
    NativeDockPreviewContent* preview = h.view->previewContent();
    ASSERT_NE(preview, nullptr);

    // The first three rails must exist; the preview's running rail may be absent and is then
    // passed over. With at least one icon in each of the three, no fewer than three presses are
    // made.
    QList<AppRailView*> rails{h.view->pinnedRail(), h.view->runningRail(), preview->pinnedRail(),
                              preview->runningRail()};
    ASSERT_NE(rails[0], nullptr);
    ASSERT_NE(rails[1], nullptr);
    ASSERT_NE(rails[2], nullptr);
    int presses = 0;
    for (AppRailView* rail : rails) {
        if (!rail)
            continue;
        for (AppRailSlot* slot : rail->slotWidgets()) {
            QTest::mousePress(slot->button(), Qt::LeftButton);
            QTest::mouseRelease(slot->button(), Qt::LeftButton);
            ++presses;
        }
    }
    ASSERT_GE(presses, 3);
    // One line for each press and none for a release. A missing line would mean an icon that was
    // never given the trace, an extra one an icon that reports twice.
    ASSERT_EQ(lines.size(), presses);
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith(QStringLiteral("icon mouseDown clickCount=1 control=false frame=(")))
            << line.toStdString();
    EXPECT_TRUE(log.recent(DockMotionTrace::uptime()).isEmpty());
    h.view.reset();
}

TEST(DockViewTest, WhenTheWidthAnimates)
{
    struct Case {
        bool nativeSurface, reduceMotion, dockVisible, musicActive, animates;
    };
    // A single row animates, the one with all four conditions in its favour. The next four each
    // break exactly one of them, and the last breaks several at once.
    const std::vector<Case> cases{
        {false, false, true, false, true},  {true, false, true, false, false}, {false, true, true, false, false},
        {false, false, false, false, false}, {false, false, true, true, false}, {true, true, false, true, false},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(DockView::animatesWidth(test.nativeSurface, test.reduceMotion, test.dockVisible, test.musicActive),
                  test.animates)
            << test.nativeSurface << test.reduceMotion << test.dockVisible << test.musicActive;
    }
}

TEST(DockViewTest, AWidthChangeAnimatesTheFrameFromTheOldWidthToTheNew)
{
    ViewHarness h(false);
    h.view->show();
    DockView& view = *h.view;
    const double inset = DockLayout::contentInset(h.store->panelConfiguration());
    const int before = view.width();
    ASSERT_EQ(before, int(std::lround(view.currentComposition().width)));
    ASSERT_FALSE(view.widthAnimation()->state() == QAbstractAnimation::Running);

    PainterWarnings warnings;
    PainterWarnings::seen().clear();
    setWidthLimit(*h.store, 700);
    // Two compositions are in play from here on. The current one is resolved at once and holds the
    // final width; the presented one is what is drawn and follows with the animation. At rest the
    // two are equal.
    const double target = view.currentComposition().width;
    ASSERT_EQ(target, view.composition(1000).width);
    // Without a real difference there would be no motion, and the checks that follow would be
    // looking at an idle animation.
    ASSERT_NE(int(std::lround(target)), before);

    // The frame starts where it was and heads for the new width.
    QVariantAnimation* motion = view.widthAnimation();
    EXPECT_EQ(motion->state(), QAbstractAnimation::Running);
    expectEaseOut(*motion, 0.22, before, target);
    // Read before any time has passed. The strip inside has to stay at the old width together with
    // the frame, or the two would part for a moment.
    EXPECT_EQ(view.width(), before) << "the frame does not jump";
    EXPECT_EQ(view.strip()->width(), before);

    // Painting on every poll draws the strip at its in-between widths, so that painter complaints
    // raised on the way are collected as well.
    EXPECT_TRUE(waitUntil([&] {
        view.grab();
        return motion->state() == QAbstractAnimation::Stopped;
    }));
    const int after = int(std::lround(target));
    EXPECT_EQ(view.width(), after);
    EXPECT_EQ(view.strip()->geometry(), view.rect());
    EXPECT_EQ(view.row()->width(), int(std::lround(target - 2 * inset)));
    EXPECT_EQ(view.presentedComposition(), view.currentComposition());
    EXPECT_EQ(view.sizeHint().width(), after);

    // A change back while under way starts from where the frame is: the
    // motion is put half-way by hand, then the width changes again.
    setWidthLimit(*h.store, 900);
    const double wide = view.currentComposition().width;
    ASSERT_EQ(motion->state(), QAbstractAnimation::Running);
    expectEaseOut(*motion, 0.22, target, wide);
    // Setting the time by hand makes the result independent of how fast the machine is. 110 of 220
    // milliseconds is half the time, and with an ease-out curve more than half the distance.
    motion->setCurrentTime(110);
    const double midway = view.presentedComposition().width;
    EXPECT_GT(midway, target);
    EXPECT_LT(midway, wide);
    EXPECT_EQ(view.width(), int(std::lround(midway)));
    setWidthLimit(*h.store, 700);
    // The new motion starts at the width drawn at that moment, not at 900, which was never
    // reached. Starting from 900 would make the frame jump outwards before shrinking.
    expectEaseOut(*motion, 0.22, midway, target);
    EXPECT_TRUE(waitUntil([&] { return motion->state() == QAbstractAnimation::Stopped; }));
    EXPECT_EQ(view.width(), int(std::lround(view.currentComposition().width)));
    EXPECT_TRUE(PainterWarnings::seen().isEmpty()) << PainterWarnings::seen().join(QLatin1Char('\n')).toStdString();
}

TEST(DockViewTest, TheWidthJumpsWhenItMustNotAnimate)
{
    enum class Reason { reduceMotion, dockHidden, musicActive, nativeSurface, notShown };
    for (Reason reason :
         {Reason::reduceMotion, Reason::dockHidden, Reason::musicActive, Reason::nativeSurface, Reason::notShown}) {
        // Every round allows motion except for the one reason it is named after, so each reason is
        // shown to be enough by itself.
        ViewHarness h(reason == Reason::reduceMotion, reason == Reason::nativeSurface);
        DockView& view = *h.view;
        if (reason == Reason::nativeSurface)
            view.resize(880, 70);
        if (reason != Reason::notShown)
            view.show();
        if (reason == Reason::dockHidden)
            h.store->setDockVisible(false);
        if (reason == Reason::musicActive) {
            h.store->setMusicMode(true);
            h.nowPlaying.setItem(PlayingItem{QStringLiteral("Song"), true});
            ASSERT_TRUE(view.musicActive());
        }
        // Taken after the set-up, as showing the dock or starting the music may have an effect of
        // its own. What is compared is purely the step from here to 700.
        const int before = view.strip()->width();
        if (reason == Reason::nativeSurface)
            view.resize(700, 70);
        else
            setWidthLimit(*h.store, 700);
        const int target = int(std::lround(view.currentComposition().width));
        // Makes sure the width really has to change. If it did not, an animation that never
        // started would prove nothing.
        ASSERT_NE(target, before) << int(reason);
        EXPECT_NE(view.widthAnimation()->state(), QAbstractAnimation::Running) << int(reason);
        EXPECT_EQ(view.strip()->width(), target) << int(reason);
        EXPECT_EQ(view.presentedComposition(), view.currentComposition()) << int(reason);
    }
}

TEST(DockViewTest, ReduceMotionMidwayLandsTheFrameAtOnce)
{
    ViewHarness h(false);
    h.view->show();
    DockView& view = *h.view;
    setWidthLimit(*h.store, 700);
    ASSERT_EQ(view.widthAnimation()->state(), QAbstractAnimation::Running);
    // Comes while the frame is on its way. The running motion must be ended and the frame put at
    // its goal, not left where it happened to be or allowed to finish slowly.
    h.appearance.set({true, true, false, false});
    EXPECT_NE(view.widthAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(view.width(), int(std::lround(view.currentComposition().width)));
}

TEST(DockViewTest, ALaunchedApplicationAnimatesTheRunningWidth)
{
    ViewHarness h(false);
    RunningMail apps(h.harness.defaults);
    ASSERT_TRUE(apps.dir.isValid());
    const QString notes = apps.entry(QStringLiteral("Notes"));
    RunningAppsService& running = *apps.running;
    MemoryWorkspace& workspace = apps.workspace;
    h.view.reset();
    h.view = std::make_unique<DockView>(*h.store, &running, h.store->theme(), &h.nowPlaying, 1000, false);
    h.view->show();
    DockView& view = *h.view;
    const double before = view.currentComposition().runningWidth;
    // Mail is already running, so the running part has a width to grow from. What is tested is
    // growth between two widths, not the first appearance of the rail.
    ASSERT_GT(before, 0);

    auto app = MemoryWorkspaceApplication::make(21, QStringLiteral("Notes"), notes, QStringLiteral("Notes.desktop"));
    workspace.applications.append(app);
    // The application is added to the list first and announced second, so a service that reads the
    // list when it gets the signal finds it there.
    emit workspace.didLaunchApplication(app);
    ASSERT_TRUE(waitUntil([&] { return view.currentComposition().runningWidth > before; }));
    const double target = view.currentComposition().runningWidth;
    expectEaseOut(*view.runningWidthAnimation(), 0.22, before, target);
    // Half-way (put there by hand) the row places the running rail at the
    // drawn running width.
    view.runningWidthAnimation()->setCurrentTime(110);
    // The running width has an animation of its own, apart from the strip's. The row is laid out
    // from the presented composition, so its neighbours shift along with the rail in every frame.
    const double midway = view.presentedComposition().runningWidth;
    EXPECT_GT(midway, before);
    EXPECT_LT(midway, target);
    bool railPlaced = false;
    for (const DockStripRow::Item& item : view.row()->items()) {
        if (item.kind == DockStripRow::Item::Kind::runningRail) {
            EXPECT_DOUBLE_EQ(item.width, midway);
            railPlaced = true;
        }
    }
    // The loop above checks a width only if it meets a running rail. This makes sure it met one.
    EXPECT_TRUE(railPlaced);

    EXPECT_TRUE(waitUntil([&] {
        return view.runningWidthAnimation()->state() == QAbstractAnimation::Stopped &&
               view.presentedComposition().runningWidth == target;
    }));
    // At rest the running rail stands where the resolved composition puts it.
    const double inset = DockLayout::contentInset(h.store->panelConfiguration());
    const QList<DockStripRow::Item> plan = DockStripRow::plan(view.currentComposition(),
                                                              h.store->panelConfiguration(),
                                                              view.currentComposition().width - 2 * inset);
    for (const DockStripRow::Item& item : plan) {
        if (item.kind == DockStripRow::Item::Kind::runningRail) {
            // The rail's widget begins to the left of its planned place by the overhang. With a
            // place at 300 and an overhang of 12, the widget stands at 288 and 288 + 12 gives the
            // 300 that the plan asks for.
            EXPECT_EQ(view.runningRail()->x() + view.runningRail()->leadingOverhang(), int(std::lround(item.x)));
        }
    }
    EXPECT_EQ(view.row()->items(), plan);
    h.view.reset();
    running.stop();
}

TEST(DockViewTest, TheWelcomeFadesInAndOut)
{
    for (bool reduceMotion : {false, true}) {
        ViewHarness h(reduceMotion);
        h.view->show();
        DockView& view = *h.view;
        // Installed anew in each round and removed at its end, so the two rounds never overlap.
        // The shared list is cleared for the second round as well.
        PainterWarnings warnings;
        PainterWarnings::seen().clear();

        h.store->setOnboardingVisible(true);
        QWidget* welcome = view.onboardingFlow();
        ASSERT_NE(welcome, nullptr);
        if (reduceMotion) {
            EXPECT_NE(view.welcomeAnimation()->state(), QAbstractAnimation::Running);
            EXPECT_TRUE(welcome->isVisible());
            EXPECT_EQ(view.welcomeOpacity(), 1);
        } else {
            EXPECT_EQ(view.welcomeAnimation()->state(), QAbstractAnimation::Running);
            expectEaseOut(*view.welcomeAnimation(), 0.18, 0, 1);
            // Part way (put there by hand) it is drawn through an opacity
            // effect at its opacity.
            view.welcomeAnimation()->setCurrentTime(90);
            EXPECT_GT(view.welcomeOpacity(), 0);
            EXPECT_LT(view.welcomeOpacity(), 1);
            EXPECT_TRUE(welcome->isVisible());
            ASSERT_NE(welcome->graphicsEffect(), nullptr);
            EXPECT_TRUE(welcome->graphicsEffect()->isEnabled());
            // The opacity the view reports and the one the effect really draws with are kept in
            // different places. They have to agree while the fade is under way.
            EXPECT_DOUBLE_EQ(layerOpacity(*welcome), view.welcomeOpacity());
            view.grab();
        }
        EXPECT_TRUE(waitUntil([&] {
            view.grab();
            return view.welcomeAnimation()->state() != QAbstractAnimation::Running;
        }));
        EXPECT_EQ(view.welcomeOpacity(), 1);
        EXPECT_TRUE(welcome->isVisible());
        // Fully shown, no effect stays on to be drawn through.
        auto* effect = welcome->graphicsEffect();
        // An effect left on at full opacity would still send every repaint of the welcome through
        // an extra image. It may be removed or just switched off; both are accepted.
        EXPECT_TRUE(!effect || !effect->isEnabled()) << reduceMotion;

        h.store->setOnboardingVisible(false);
        if (reduceMotion) {
            EXPECT_TRUE(welcome->isHidden());
        } else {
            // The way out uses the same duration and curve with the ends exchanged. The welcome
            // has to stay visible meanwhile, since hiding it first would leave nothing to fade.
            expectEaseOut(*view.welcomeAnimation(), 0.18, 1, 0);
            EXPECT_TRUE(welcome->isVisible()) << "it leaves by fading";
        }
        // Both conditions together mark the end: at opacity 0 the welcome must also be hidden, so
        // that it no longer lies over the strip and takes its clicks.
        EXPECT_TRUE(waitUntil([&] {
            view.grab();
            return welcome->isHidden() && view.welcomeOpacity() == 0;
        }));
        EXPECT_TRUE(PainterWarnings::seen().isEmpty())
            << PainterWarnings::seen().join(QLatin1Char('\n')).toStdString();
    }
}
