/*
 * Checks the surface behind the dock: a look is chosen from the material, the reduce transparency
 * setting and what the window can show, then built as a root widget that carries the dock's
 * content. update() brings the configuration and mount() the panel; the look needs the first and
 * the panel's window the second. Notices posted for the panel can suspend the surface, which holds
 * back changes until it resumes, or ask for the root to be built again. An in-memory compositing
 * records blur and shape per window, so the tests can read back what was applied.
 */
#include "dock/view/DockSurfaceView.h"

#include "dock/apps/DockMotionTrace.h"
#include "dock/view/NativeMaterial.h"
#include "platform/AppNotifications.h"
#include "platform/WindowCompositing.h"
#include "platform/memory/MemoryWindowCompositing.h"
#include "support/FeedbackDiagnostics.h"
#include "support/RecordingPaintDevice.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace pierlane;
using Provider = DockSurfaceView::Provider;

namespace {

// A configuration that differs from the default just in what the surface draws. Glass settings are
// attached only when a clarity is given, so the other calls cover the case without any.
DockConfiguration configured(DockMaterial material, double radius = 16,
                             std::optional<GlassClarity> clarity = std::nullopt)
{
    DockConfiguration configuration;
    configuration.shortcuts.clear(); // default shortcuts get fresh ids: equal calls give equal values
    configuration.material = material;
    configuration.radius = radius;
    if (clarity) {
        DockGlassSettings glass;
        glass.clarity = *clarity;
        configuration.glassSettings = glass;
    }
    return configuration;
}

// The object travels along as the sender. The surface compares it with its panel to tell whether a
// notice concerns it.
void post(AppNotifications& notifications, const QString& name, QObject* object, const QVariantMap& userInfo)
{
    notifications.post(name, QVariant::fromValue(object), userInfo);
}

// The value is a QVariant, not a bool, so that a test can also send one of the wrong type.
void suspend(AppNotifications& notifications, QObject* panel, const QVariant& value)
{
    post(notifications, NotificationName::compositorSuspensionChanged, panel, {{QStringLiteral("suspended"), value}});
}

// Takes a QVariant for the same reason: a revision may be sent as text.
void requestRecovery(AppNotifications& notifications, QObject* panel, const QVariant& revision)
{
    post(notifications, NotificationName::surfaceRecoveryRequested, panel, {{QStringLiteral("revision"), revision}});
}

// A panel with its native window, a surface with its content, on in-memory
// compositing.
struct Mounted {
    // The notifications and the compositing come first because the surface is built on both.
    // Members are destroyed in reverse order, so these two outlive the panel and what hangs below
    // it.
    AppNotifications notifications;
    MemoryWindowCompositing compositing;
    QWidget panel;
    QWidget* content = new QWidget;
    // Qt deletes a widget together with its parent, so a plain pointer could be left dangling
    // here.
    QPointer<DockSurfaceView> surface;

    explicit Mounted(QSize size = {300, 60})
    {
        panel.resize(size);
        // Asking for the id creates the native window. Without it id() would return 0, and the
        // blur and shape could not be looked up by window.
        panel.winId();
        surface = new DockSurfaceView(notifications, content, &compositing);
    }
    ~Mounted()
    {
        // This runs before the panel is destroyed. A surface with a parent is left for that parent
        // to delete, one without a parent has to be deleted here.
        if (surface && !surface->parentWidget())
            delete surface.data();
    }
    // Unlike winId(), this never creates a window, so reading the id has no side effect.
    WId id() const { return panel.internalWinId(); }
};

// The rules in order: reduced transparency or the solid material gives the solid look. Glass
// materials give the liquid look where glass is available, even in a window that is not
// translucent. What remains is frosted in a translucent window and solid in an opaque one. So
// mooryGlass with neither glass nor translucency ends up solid.
TEST(DockSurfaceView, ChoosesTheLook)
{
    struct Case {
        DockMaterial material;
        bool reduceTransparency;
        bool glassAvailable;
        bool translucent;
        Provider expected;
    };
    const std::vector<Case> cases{
        {DockMaterial::glass, true, true, true, Provider::solid},
        {DockMaterial::frosted, true, false, true, Provider::solid},
        {DockMaterial::solid, false, true, true, Provider::solid},
        {DockMaterial::frosted, false, true, true, Provider::frosted},
        {DockMaterial::frosted, false, false, false, Provider::solid},
        {DockMaterial::glass, false, true, true, Provider::liquid},
        {DockMaterial::mooryGlass, false, true, false, Provider::liquid},
        {DockMaterial::desktopGlass, false, false, true, Provider::frosted},
        {DockMaterial::glass, false, false, true, Provider::frosted},
        {DockMaterial::mooryGlass, false, false, false, Provider::solid},
    };
    for (const Case& c : cases) {
        // The label is made from the inputs, since these cases carry no names of their own.
        SCOPED_TRACE(rawValue(c.material).toStdString() + (c.reduceTransparency ? " rt" : "")
                     + (c.glassAvailable ? " glass" : "") + (c.translucent ? " translucent" : ""));
        EXPECT_EQ(DockSurfaceView::chooseProvider(c.material, c.reduceTransparency, c.glassAvailable, c.translucent),
                  c.expected);
    }
}

// Runs the whole path from the configuration and the window's abilities to the pixels. The frosted
// look needs both a running compositor and a window with an alpha channel. Where one of them is
// lacking, a material that asked for transparency gets a light solid root, while the solid
// material and reduced transparency get the dark one.
TEST(DockSurfaceView, BuildsTheLookForTheWindowItIsDrawnIn)
{
    struct Case {
        const char* name;
        DockConfiguration configuration;
        bool reduceTransparency;
        bool compositor;
        bool alphaVisual;
        bool blurOffered;
        Provider provider;
        // Set for the frosted look alone. Its presence also tells the checks below which type of
        // root to expect.
        std::optional<DockRootFrostView::Material> frostMaterial;
        bool blur;
        bool shaped;
        // The solid look stands in for a light glass or frosted one.
        bool lightSolid;
    };
    // Blur behind the window is asked for only with a frosted look and a compositor that offers
    // it. The soft frost has its own material, whereas glass and clear frost share one.
    const std::vector<Case> cases{
        {"solid", configured(DockMaterial::solid), false, true, true, true, Provider::solid, {}, false, true, false},
        {"reduce transparency", configured(DockMaterial::glass), true, true, true, true, Provider::solid, {}, false,
         true, false},
        {"glass, blur offered", configured(DockMaterial::glass), false, true, true, true, Provider::frosted,
         DockRootFrostView::Material::underWindowBackground, true, true, false},
        {"soft frost, no blur offer", configured(DockMaterial::frosted, 16, GlassClarity::soft), false, true, true,
         false, Provider::frosted, DockRootFrostView::Material::hudWindow, false, true, false},
        {"clear frost", configured(DockMaterial::frosted, 16, GlassClarity::clear), false, true, true, true,
         Provider::frosted, DockRootFrostView::Material::underWindowBackground, true, true, false},
        {"frosted without compositor", configured(DockMaterial::frosted), false, false, true, true, Provider::solid,
         {}, false, true, true},
        {"glass on an opaque visual", configured(DockMaterial::glass), false, true, false, true, Provider::solid, {},
         false, true, true},
        {"solid without compositor", configured(DockMaterial::solid), false, false, true, false, Provider::solid, {},
         false, true, false},
        {"reduce transparency without compositor", configured(DockMaterial::glass), true, false, true, false,
         Provider::solid, {}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mounted m;
        m.compositing.setRunning(c.compositor);
        m.compositing.offersBlur = c.blurOffered;
        // The fake treats windows as translucent unless they are listed here, so this must happen
        // before the surface looks at the window.
        if (!c.alphaVisual)
            m.compositing.opaqueWindows.insert(m.id());
        m.surface->update(c.configuration, c.reduceTransparency, false);
        m.surface->mount(m.panel);

        ASSERT_EQ(m.surface->provider(), c.provider);
        QWidget* material = m.surface->materialView();
        ASSERT_NE(material, nullptr);
        // The widgets are nested: the panel holds the root, and the root holds the content. Both
        // fill the panel completely.
        EXPECT_EQ(material->parentWidget(), &m.panel);
        EXPECT_EQ(m.content->parentWidget(), material);
        EXPECT_EQ(material->geometry(), QRect(0, 0, 300, 60));
        EXPECT_EQ(m.content->geometry(), QRect(0, 0, 300, 60));
        EXPECT_FALSE(m.surface->isVisibleTo(&m.panel)); // the surface itself is not drawn in the panel

        // One of the two casts gives null. The branch below insists on the type that belongs to
        // the expected look.
        auto* frost = qobject_cast<DockRootFrostView*>(material);
        auto* solid = qobject_cast<DockSolidRootView*>(material);
        QColor centre;
        if (c.frostMaterial) {
            ASSERT_NE(frost, nullptr);
            EXPECT_EQ(frost->material(), *c.frostMaterial);
            EXPECT_EQ(frost->cornerRadius(), 16);
            centre = frost->materialColor();
        } else {
            ASSERT_NE(solid, nullptr);
            // The two solid colours: light grey where the solid root stands in for a see-through
            // material, near black otherwise.
            centre = c.lightSolid ? QColor(236, 236, 236) : QColor(10, 10, 10);
            EXPECT_EQ(solid->backgroundColor(), centre);
            EXPECT_EQ(solid->cornerRadius(), 16);
        }
        EXPECT_EQ(m.surface->drawsLightSolid(), c.lightSolid);
        EXPECT_EQ(m.compositing.blurBehind(m.id()), c.blur);
        // The surface's own record must agree with what the compositing was told in the line
        // above.
        EXPECT_EQ(m.surface->windowBlurApplied(), c.blur);
        EXPECT_EQ(m.surface->windowShaped(), c.shaped);
        if (c.shaped) {
            EXPECT_EQ(m.compositing.shape(m.id()), DockSurfaceView::roundedShape({300, 60}, 16));
        } else {
            EXPECT_FALSE(m.compositing.shape(m.id()).has_value());
        }

        const QImage image = material->grab().toImage();
        const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
        // Translucent colours are rounded when they are multiplied by their alpha, hence the
        // tolerance of 2.
        EXPECT_NEAR(middle.alpha(), centre.alpha(), 2);
        EXPECT_NEAR(middle.red(), centre.red(), 2);
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0); // rounded corner
    }
}

TEST(DockSurfaceView, FollowsThePanelAndRebuildsOnlyForAnotherLook)
{
    Mounted m;
    m.compositing.setRunning(false); // the window is shaped: the shape follows the size too
    m.surface->update(configured(DockMaterial::solid), false, false);
    m.surface->mount(m.panel);
    // Null as soon as the root is deleted. This is how the test tells a restyled root from a
    // rebuilt one.
    QPointer<QWidget> first = m.surface->materialView();

    // Resized, then the same update: the tree is kept and fitted.
    m.panel.resize(420, 64);
    // A hidden widget gets its resize event only when it is shown, so here it is the update that
    // fits the tree to the new size, although its arguments are the same as before.
    m.surface->update(configured(DockMaterial::solid), false, false);
    EXPECT_EQ(m.surface->materialView(), first.data());
    EXPECT_EQ(first->geometry(), QRect(0, 0, 420, 64));
    EXPECT_EQ(m.content->geometry(), QRect(0, 0, 420, 64));
    EXPECT_EQ(m.compositing.shape(m.id()), DockSurfaceView::roundedShape({420, 64}, 16));
    // The count is taken after the fitting, so a further call with the same size and radius must
    // leave it unchanged.
    const int shapeWrites = m.compositing.shapeWrites(m.id());
    m.surface->synchronizeContentBounds();
    EXPECT_EQ(m.compositing.shapeWrites(m.id()), shapeWrites); // nothing changed, nothing written

    // Only the music flag: the look is applied again on the same root.
    m.surface->update(configured(DockMaterial::solid), false, true);
    EXPECT_TRUE(m.surface->musicSurface());
    // The material stays solid, so there is no reason to build another root for the flag.
    EXPECT_EQ(m.surface->materialView(), first.data());

    // Another radius restyles the same root.
    m.surface->update(configured(DockMaterial::solid, 24), false, true);
    // 24 is below half the height of 64, so it is applied without being cut down.
    EXPECT_EQ(m.surface->materialView(), first.data());
    EXPECT_EQ(qobject_cast<DockSolidRootView*>(first.data())->cornerRadius(), 24);

    // A compositor appears: the frosted look replaces the solid root and the
    // content moves over; the window stays cut round, as the compositor
    // casts its shadow from the shape.
    m.compositing.setRunning(true);
    m.surface->update(configured(DockMaterial::frosted, 24), false, true);
    // The old root is gone when update() returns, without an event loop having run. The content
    // must have been moved out before that, or it would have been deleted with it.
    EXPECT_TRUE(first.isNull());
    auto* frost = qobject_cast<DockRootFrostView*>(m.surface->materialView());
    ASSERT_NE(frost, nullptr);
    EXPECT_EQ(frost->parentWidget(), &m.panel);
    EXPECT_EQ(m.content->parentWidget(), frost);
    EXPECT_EQ(m.content->geometry(), QRect(0, 0, 420, 64));
    EXPECT_EQ(m.compositing.shape(m.id()), DockSurfaceView::roundedShape({420, 64}, 24));
    EXPECT_TRUE(m.surface->windowShaped());
}

// While suspended the surface only remembers what it is asked for: the last configuration and the
// last panel. Resuming applies those two and skips everything in between.
TEST(DockSurfaceView, HoldsEverythingBackWhileTheCompositorIsSuspended)
{
    Mounted m;
    m.surface->update(configured(DockMaterial::solid), false, false);
    m.surface->mount(m.panel);
    QPointer<QWidget> first = m.surface->materialView();

    // Another object's notice is not about this panel.
    QObject stranger;
    // Every surface on the same notifications receives this notice, so the sender decides whom it
    // concerns.
    suspend(m.notifications, &stranger, true);
    EXPECT_FALSE(m.surface->compositorSuspended());

    suspend(m.notifications, &m.panel, true);
    ASSERT_TRUE(m.surface->compositorSuspended());
    // Three updates in a row, with different radii. The radius of 12 found after resuming proves
    // that the last one was kept.
    m.surface->update(configured(DockMaterial::frosted, 10), false, false);
    m.surface->update(configured(DockMaterial::glass, 11), false, false);
    m.surface->update(configured(DockMaterial::frosted, 12), false, true);
    QWidget otherPanel;
    otherPanel.resize(200, 50);
    otherPanel.winId();
    // Asking for another panel is held back in the same way, so panel() keeps naming the first
    // one.
    m.surface->mount(otherPanel);
    m.panel.resize(500, 70);
    // Nothing moved.
    EXPECT_EQ(m.surface->lastConfiguration(), configured(DockMaterial::solid));
    EXPECT_EQ(m.surface->materialView(), first.data());
    EXPECT_EQ(m.surface->panel(), &m.panel);
    // The panel is 500 by 70 by now, but the root keeps the size it had when the suspension began.
    EXPECT_EQ(first->geometry(), QRect(0, 0, 300, 60));

    // A notice without a usable value counts as not suspended: the last
    // panel is mounted, then only the last update is applied.
    suspend(m.notifications, &m.panel, QStringLiteral("yes"));
    // QVariant's own conversion would read this text as true, so the result shows that a value of
    // another type is not converted.
    EXPECT_FALSE(m.surface->compositorSuspended());
    EXPECT_EQ(m.surface->panel(), &otherPanel);
    EXPECT_EQ(m.surface->lastConfiguration(), configured(DockMaterial::frosted, 12));
    EXPECT_TRUE(m.surface->musicSurface());
    auto* frost = qobject_cast<DockRootFrostView*>(m.surface->materialView());
    ASSERT_NE(frost, nullptr);
    // The root now hangs in the second panel and takes its size, 200 by 50, not that of the first.
    EXPECT_EQ(frost->parentWidget(), &otherPanel);
    EXPECT_EQ(frost->geometry(), QRect(0, 0, 200, 50));
    EXPECT_EQ(frost->cornerRadius(), 12);

    // From now on the notices of the new panel count.
    suspend(m.notifications, &m.panel, true);
    // The first panel is no longer the surface's own, so its notice counts as a stranger's.
    EXPECT_FALSE(m.surface->compositorSuspended());
    suspend(m.notifications, &otherPanel, true);
    EXPECT_TRUE(m.surface->compositorSuspended());
}

// The surface listens to the compositing itself, so a compositor that stops or starts changes the
// look without a call to update(). While suspended such a change waits as well, and resuming
// judges the state found then, not the steps that led to it.
TEST(DockSurfaceView, FollowsTheCompositorWithoutAnUpdate)
{
    enum class Step { stop, start, suspend, resume, updateRadius20 };
    struct Case {
        const char* name;
        DockMaterial material;
        bool opaqueWindow;
        std::vector<Step> steps;
        Provider provider;
        bool shaped;
        double radius;
        // Whether the first root was deleted on the way. This tells a new look apart from one that
        // was merely applied again.
        bool rebuilt;
    };
    // Stopping and starting again while suspended leaves the same look as before, so the root is
    // kept. Doing the same without a suspension passes through the solid look, so the root is
    // replaced even though the look ends where it began.
    const std::vector<Case> cases{
        {"stops", DockMaterial::frosted, false, {Step::stop}, Provider::solid, true, 16, true},
        {"stops, starts again", DockMaterial::glass, false, {Step::stop, Step::start}, Provider::frosted, true, 16,
         true},
        {"stops while suspended", DockMaterial::frosted, false, {Step::suspend, Step::stop}, Provider::frosted, true,
         16, false},
        {"stops while suspended, resumed", DockMaterial::frosted, false, {Step::suspend, Step::stop, Step::resume},
         Provider::solid, true, 16, true},
        {"a held-back update, then stops, resumed",
         DockMaterial::frosted,
         false,
         {Step::suspend, Step::updateRadius20, Step::stop, Step::resume},
         Provider::solid,
         true,
         20,
         true},
        {"stops and starts while suspended, resumed",
         DockMaterial::frosted,
         false,
         {Step::suspend, Step::stop, Step::start, Step::resume},
         Provider::frosted,
         true,
         16,
         false},
        {"solid look: the same root, now shaped", DockMaterial::solid, false, {Step::stop}, Provider::solid, true, 16,
         false},
        {"opaque window: nothing to change", DockMaterial::glass, true, {Step::stop}, Provider::solid, true, 16,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mounted m;
        if (c.opaqueWindow)
            m.compositing.opaqueWindows.insert(m.id());
        // The music flag is set here so that the check after the steps can show that choosing the
        // look again does not lose it.
        m.surface->update(configured(c.material), false, true);
        m.surface->mount(m.panel);
        m.panel.show();
        QPointer<QWidget> first = m.surface->materialView();
        ASSERT_NE(first, nullptr);
        for (Step step : c.steps) {
            switch (step) {
            case Step::stop:
                m.compositing.setRunning(false);
                break;
            case Step::start:
                m.compositing.setRunning(true);
                break;
            case Step::suspend:
                suspend(m.notifications, &m.panel, true);
                break;
            case Step::resume:
                suspend(m.notifications, &m.panel, false);
                break;
            case Step::updateRadius20:
                // Sent only while suspended. The radius of 20 in the result shows that the
                // held-back configuration was used for the look chosen on resuming.
                m.surface->update(configured(c.material, 20), false, true);
                break;
            }
        }
        ASSERT_EQ(m.surface->provider(), c.provider);
        // An assertion, because the next line reads the value inside.
        ASSERT_TRUE(m.surface->lastConfiguration().has_value());
        EXPECT_EQ(m.surface->lastConfiguration()->radius, c.radius);
        EXPECT_TRUE(m.surface->musicSurface());
        EXPECT_EQ(first.isNull(), c.rebuilt);
        QWidget* material = m.surface->materialView();
        ASSERT_NE(material, nullptr);
        // Both sides must be true or both false, which covers the frosted and the solid root in
        // one line.
        EXPECT_EQ(c.provider == Provider::frosted, qobject_cast<DockRootFrostView*>(material) != nullptr);
        EXPECT_EQ(material->parentWidget(), &m.panel);
        EXPECT_EQ(m.content->parentWidget(), material);
        EXPECT_EQ(m.content->geometry(), QRect(0, 0, 300, 60));
        EXPECT_EQ(m.surface->windowShaped(), c.shaped);
        if (c.shaped) {
            // The shape has to match the radius in force at the end, which is 20 in the held-back
            // case and 16 in the others.
            EXPECT_EQ(m.compositing.shape(m.id()), DockSurfaceView::roundedShape({300, 60}, c.radius));
        } else {
            EXPECT_FALSE(m.compositing.shape(m.id()).has_value());
        }
    }

    // The notice comes only for a real change; before the first update
    // there is no look to choose again.
    MemoryWindowCompositing compositing;
    QList<bool> notices;
    QObject::connect(&compositing, &WindowCompositing::compositorRunningChanged,
                     [&notices](bool running) { notices.append(running); });
    compositing.setRunning(true);
    compositing.setRunning(false);
    compositing.setRunning(false);
    compositing.setRunning(true);
    // The compositing starts out running. The first call and the repeated false therefore change
    // nothing, and four calls give two notices.
    EXPECT_EQ(notices, QList<bool>({false, true}));
    AppNotifications notifications;
    QWidget panel;
    panel.resize(300, 60);
    panel.winId();
    auto* surface = new DockSurfaceView(notifications, new QWidget, &compositing);
    // Mounted but never updated: there is a panel whose compositor stops, yet no configuration to
    // choose a look from.
    surface->mount(panel);
    compositing.setRunning(false);
    EXPECT_FALSE(surface->provider().has_value());
    EXPECT_FALSE(surface->lastConfiguration().has_value());
}

// A recovery builds the root again for a revision higher than the last one recovered. After 3,
// both 2 and another 3 are ignored. A request that cannot be met, during a suspension or before
// the first update, is kept as pending, and of several the highest stays: 5 and then 4 leave 5.
TEST(DockSurfaceView, RecoversTheBackingOncePerRevision)
{
    enum class Step { update, suspend, resume, request, requestAsText };
    struct Action {
        Step step;
        // Read by the two request steps alone. The others leave it at 0.
        int revision = 0;
    };
    struct Case {
        const char* name;
        std::vector<Action> actions;
        int recoveries;
        int lastRecovery;
        std::optional<int> pending;
    };
    // In the case with 4 before the first update, the update does not recover by itself. The next
    // request, for 3, sets off the recovery, which uses the higher pending 4, so the count is 1
    // and the last revision 4.
    const std::vector<Case> cases{
        {"3, 2, 3", {{Step::update}, {Step::request, 3}, {Step::request, 2}, {Step::request, 3}}, 1, 3, {}},
        {"rising", {{Step::update}, {Step::request, 1}, {Step::request, 2}}, 2, 2, {}},
        {"5 and 4 while suspended",
         {{Step::update}, {Step::suspend}, {Step::request, 5}, {Step::request, 4}},
         0,
         0,
         5},
        {"5 and 4 while suspended, then resumed",
         {{Step::update}, {Step::suspend}, {Step::request, 5}, {Step::request, 4}, {Step::resume}},
         1,
         5,
         {}},
        {"before the first update", {{Step::request, 2}}, 0, 0, 2},
        {"before the first update, then resumed",
         {{Step::request, 2}, {Step::update}, {Step::suspend}, {Step::resume}},
         1,
         2,
         {}},
        {"before the first update, then another request",
         {{Step::request, 4}, {Step::update}, {Step::request, 3}},
         1,
         4,
         {}},
        {"a revision that is not a number", {{Step::update}, {Step::requestAsText, 3}}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mounted m;
        QStringList lines;
        m.surface->trace = [&lines](const QString& line) { lines.append(line); };
        // Mounted before the first action, so that the panel's requests are heard even in the
        // cases without an earlier update.
        m.surface->mount(m.panel);
        QPointer<QWidget> before;
        for (const Action& action : c.actions) {
            switch (action.step) {
            case Step::update:
                m.surface->update(configured(DockMaterial::solid), false, false);
                m.surface->mount(m.panel);
                // Taken at the end of the update step. If this root is gone at the end, a later
                // step replaced it.
                before = m.surface->materialView();
                break;
            case Step::suspend:
                suspend(m.notifications, &m.panel, true);
                break;
            case Step::resume:
                suspend(m.notifications, &m.panel, false);
                break;
            case Step::request:
                requestRecovery(m.notifications, &m.panel, action.revision);
                break;
            case Step::requestAsText:
                // The digits are right but the type is text. Such a request is dropped, and does
                // not become pending either.
                requestRecovery(m.notifications, &m.panel, QString::number(action.revision));
                break;
            }
        }
        EXPECT_EQ(m.surface->backingRecoveryCount(), c.recoveries);
        // 0 stands for no recovery so far, which is why the revisions in these cases begin at 1.
        EXPECT_EQ(m.surface->lastRecovery(), c.lastRecovery);
        EXPECT_EQ(m.surface->pendingRecovery(), c.pending);
        if (c.recoveries > 0) {
            // Built again from scratch, attached and sized as before.
            EXPECT_TRUE(before.isNull());
            QWidget* material = m.surface->materialView();
            ASSERT_NE(material, nullptr);
            EXPECT_EQ(material->parentWidget(), &m.panel);
            EXPECT_EQ(m.content->parentWidget(), material);
            EXPECT_EQ(m.content->geometry(), QRect(0, 0, 300, 60));
            // The recovery uses the configuration already in force and does not alter it.
            EXPECT_EQ(m.surface->lastConfiguration(), configured(DockMaterial::solid));
            // One line for each recovery, and the count in the last line agrees with their number.
            ASSERT_EQ(lines.size(), c.recoveries);
            EXPECT_EQ(lines.last(),
                      QStringLiteral("dock backing recovered revision=%1 count=%2 attached=true size=(300.0, 60.0)")
                          .arg(c.lastRecovery)
                          .arg(c.recoveries));
        } else {
            EXPECT_TRUE(lines.isEmpty());
            // Null in the case where no update ran, as no root was built there.
            if (before) {
                EXPECT_EQ(m.surface->materialView(), before.data());
            }
        }
    }
}

// The recovery line goes to the motion trace handed in, and through it to
// the diagnostic log a feedback report attaches (its details left out).
TEST(DockSurfaceView, TheRecoveryLineReachesTheTracesFeedbackLog)
{
    AppNotifications notifications;
    MemoryWindowCompositing compositing;
    QWidget panel;
    panel.resize(300, 60);
    panel.winId();
    FeedbackLogBuffer log;
    DockMotionTrace trace(&log);
    QStringList lines;
    trace.setObserver([&lines](const QString& line) { lines.append(line); });
    // The trace is handed to the constructor here, while the other tests set the surface's trace
    // callback themselves or do without one.
    QPointer<DockSurfaceView> surface = new DockSurfaceView(notifications, new QWidget, &compositing, nullptr, &trace);
    surface->mount(panel);
    surface->update(configured(DockMaterial::solid), false, false);
    surface->mount(panel);
    // The first request for a surface that has its look and its panel, so it is met at once and
    // gives a single line.
    requestRecovery(notifications, &panel, 2);

    EXPECT_EQ(lines, QStringList{QStringLiteral(
                         "dock backing recovered revision=2 count=1 attached=true size=(300.0, 60.0)")});
    const QList<FeedbackLogEvent> events = log.recent(DockMotionTrace::uptime());
    ASSERT_EQ(events.size(), 1);
    // The log keeps the words that say what happened and drops the revision, the count and the
    // size, which the observer above did receive.
    EXPECT_EQ(events[0].message, QStringLiteral("dock backing recovered [details omitted]"));
    // The same rule as in Mounted: a surface with a parent is deleted by that parent.
    if (surface && !surface->parentWidget())
        delete surface.data();
}

// Without a trace handed in the line goes nowhere until one is set.
TEST(DockSurfaceView, WithoutATraceTheRecoveryIsNotTraced)
{
    Mounted m;
    EXPECT_FALSE(bool(m.surface->trace));
}

// The effective radius is the wanted one held between 0 and half the shorter side: 30 on a height
// of 40 becomes 20, -4 becomes 0, and 16 on a width of 20 becomes 10. The mask is as small as it
// can be for that radius, two corners and one pixel between them: 2 x 20 + 1 = 41.
TEST(DockSurfaceView, FrostOutlineFollowsTheEffectiveRadius)
{
    struct Case {
        QSize size;
        double cornerRadius;
        double radius;
        int maskSide;
    };
    const std::vector<Case> cases{
        {{300, 40}, 30, 20, 41},
        {{300, 60}, 12, 12, 25},
        {{300, 60}, -4, 0, 1},
        {{20, 60}, 16, 10, 21},
    };
    for (const Case& c : cases) {
        DockRootFrostView frost;
        frost.show();
        frost.setCornerRadius(c.cornerRadius);
        frost.resize(c.size);
        // Called directly, so the outline is up to date whether or not the resize has already
        // refreshed it.
        frost.updateOutline();
        ASSERT_EQ(frost.appliedRadius(), c.radius);
        EXPECT_EQ(frost.maskImage().size(), QSize(c.maskSide, c.maskSide));
        // The caps are as wide as the radius, so the corners keep their form and the single middle
        // pixel is what stretches.
        EXPECT_EQ(frost.maskCapInset(), int(c.radius));
        // The mask is the rounded rectangle: corners clear, centre black.
        const QImage& mask = frost.maskImage();
        EXPECT_EQ(mask.pixelColor(c.maskSide / 2, c.maskSide / 2), QColor(Qt::black));
        // With a small radius the corner pixel may be partly covered, and at radius 0 the mask is
        // one pixel that is corner and centre at once.
        if (c.radius >= 4) {
            EXPECT_EQ(mask.pixelColor(0, 0).alpha(), 0);
        }
    }

    // An empty view forgets its radius; its next real size builds the mask again.
    DockRootFrostView frost;
    frost.show(); // resize events reach shown views at once
    frost.setCornerRadius(30);
    frost.resize(300, 40);
    ASSERT_EQ(frost.appliedRadius(), 20);
    frost.resize(0, 0);
    frost.updateOutline();
    // Empty, not 0, since 0 is a real radius with square corners.
    EXPECT_FALSE(frost.appliedRadius().has_value());
    EXPECT_EQ(frost.maskImage().size(), QSize(41, 41)); // the mask stays
    frost.resize(300, 50);
    // No call to updateOutline() this time: the resize alone brings the radius back, now 50 / 2 =
    // 25, with a mask of 2 x 25 + 1 = 51.
    EXPECT_EQ(frost.appliedRadius(), 25);
    EXPECT_EQ(frost.maskImage().size(), QSize(51, 51));
}

TEST(DockSolidRootView, ARepaintAwayFromTheCornersIsAPlainFill)
{
    // A 300 x 60 root with 16-point corners. Only a repaint that reaches
    // within a pixel of a corner's square (17 pixels) or of the outer edge
    // rasterises the rounded outline.
    DockSolidRootView root;
    // A see-through colour, so the plain fill is shown to serve translucent roots as well.
    root.setBackgroundColor(QColor(10, 10, 10, 200));
    root.setCornerRadius(16);
    root.resize(300, 60);
    // The band between the corners starts at 16 + 1 = 17 and is 300 - 2 x 17 = 266 wide. Its top
    // is at 1, not 0, because the outer edge belongs to the outline.
    const struct {
        QRect region;
        int outlines;
    } cases[] = {
        {{172, 26, 14, 8}, 0},  // a seconds hand's box in the middle
        {{17, 1, 266, 58}, 0},  // the straight band between the corners
        {{1, 17, 298, 26}, 0},  // the straight band across the ends
        {{16, 1, 4, 4}, 1},     // the top-left corner's square
        {{280, 50, 20, 10}, 1}, // the bottom-right corner
        {{100, 0, 10, 3}, 1},   // the top edge itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.region.x() << "," << c.region.y() << " " << c.region.width() << "x"
                                        << c.region.height());
        testsupport::RecordingPaintDevice device(root.size());
        // The device reports the clip as the area to repaint, in the way a partial update of a
        // window would.
        device.clipTo(c.region);
        // render() puts the region's top left at the given offset. Passing the same point for both
        // keeps the part at its true place in the root.
        root.render(&device, c.region.topLeft(), QRegion(c.region));
        EXPECT_EQ(device.engine().outlines, c.outlines);
        if (c.outlines == 0) {
            // No outline must not mean that nothing was drawn: the part is filled by at least one
            // rectangle.
            EXPECT_GT(device.engine().rectangles, 0);
        }
    }
}

TEST(DockSolidRootView, ARepaintOfAnyPartLooksLikeTheWholeRootDrawn)
{
    // Repainting a part (cleared first, as a translucent window's store is)
    // gives the pixels of the whole root drawn at once, for opaque and
    // see-through colours, corners small and large, and parts inside, on
    // the corners and on the edges.
    for (const QColor& colour : {QColor(10, 10, 10), QColor(30, 40, 50, 200), QColor(255, 255, 255, 9)}) {
        // 30 is exactly half the height, where the two corners of an end meet and no straight side
        // is left. 7.5 puts the corner off the pixel grid.
        for (const double radius : {0.0, 7.5, 16.0, 30.0}) {
            DockSolidRootView root;
            root.setBackgroundColor(colour);
            root.setCornerRadius(radius);
            root.resize(300, 60);
            // The reference: the whole root drawn once on a clear image. Each part below is
            // cleared and redrawn in a copy of it.
            QImage whole(root.size(), QImage::Format_ARGB32_Premultiplied);
            whole.fill(Qt::transparent);
            root.render(&whole);
            for (const QRect& part : {QRect(172, 26, 14, 8), QRect(0, 0, 40, 60), QRect(250, 40, 50, 20),
                                      QRect(17, 0, 266, 3), QRect(5, 20, 290, 20), QRect(0, 0, 300, 60)}) {
                QImage kept = whole;
                {
                    // The inner block ends this painter before render() below opens its own on the
                    // same image, as an image takes one painter at a time.
                    QPainter clear(&kept);
                    // In the default mode a transparent fill would leave the pixels as they are.
                    // Source mode replaces them, which makes this a real clearing.
                    clear.setCompositionMode(QPainter::CompositionMode_Source);
                    clear.fillRect(part, Qt::transparent);
                }
                root.render(&kept, part.topLeft(), QRegion(part));
                int differing = 0;
                for (int y = 0; y < whole.height(); ++y)
                    for (int x = 0; x < whole.width(); ++x)
                        differing += kept.pixel(x, y) != whole.pixel(x, y);
                // No tolerance here: a difference of one level would show as a seam between
                // repainted and untouched pixels. Pixels outside the part are compared too, so
                // painting beyond it fails as well.
                EXPECT_EQ(differing, 0) << colour.name(QColor::HexArgb).toStdString() << " radius " << radius
                                        << " part " << part.x() << "," << part.y();
            }
        }
    }
}

TEST(DockSurfaceView, WindowShapeAndSizeText)
{
    // The wanted radius of 30 is cut to 20, half the height. The points below lie in two opposite
    // corners, on the straight top edge, inside, and halfway down the left edge where the two arcs
    // meet.
    const QRegion shape = DockSurfaceView::roundedShape({200, 40}, 30); // radius 20
    EXPECT_EQ(shape.boundingRect(), QRect(0, 0, 200, 40));
    EXPECT_FALSE(shape.contains(QPoint(1, 1)));
    EXPECT_FALSE(shape.contains(QPoint(198, 38)));
    EXPECT_TRUE(shape.contains(QPoint(100, 0)));
    EXPECT_TRUE(shape.contains(QPoint(20, 20)));
    EXPECT_TRUE(shape.contains(QPoint(0, 20)));
    // Without a radius the shape is the full rectangle, corners included.
    EXPECT_EQ(DockSurfaceView::roundedShape({200, 40}, 0), QRegion(0, 0, 200, 40));
    // A window without any width has nothing to show, so its shape is empty whatever the radius.
    EXPECT_TRUE(DockSurfaceView::roundedShape({0, 40}, 10).isEmpty());
    // On a screen of two device pixels per point the window's shape, in
    // device pixels, is twice as large with corners twice as round: (8, 8)
    // lies inside a 20-pixel corner but outside a 40-pixel one.
    const QRegion sharp = WindowCompositing::roundedShape({200, 40}, 20, 2);
    EXPECT_EQ(sharp.boundingRect(), QRect(0, 0, 400, 80));
    EXPECT_FALSE(sharp.contains(QPoint(8, 8)));
    EXPECT_TRUE(shape.contains(QPoint(8, 8)));
    EXPECT_TRUE(sharp.contains(QPoint(200, 40)));
    // A scale of 0 is treated as 1, so the shape comes out in its plain size and does not vanish.
    EXPECT_EQ(WindowCompositing::roundedShape({200, 40}, 20, 0), shape);

    EXPECT_EQ(DockSurfaceView::sizeText({400, 64}), QStringLiteral("(400.0, 64.0)"));
    // Both numbers are written with one decimal, a whole number and zero included.
    EXPECT_EQ(DockSurfaceView::sizeText({12.5, 0}), QStringLiteral("(12.5, 0.0)"));
}

// Here the surface is an ordinary child that draws inside itself and has no panel. It applies
// neither a window shape nor a choice by compositor, so the frosted look is used even with no
// compositor running.
TEST(NativeMaterial, FillsItsOwnBoundsAndIsNeverMounted)
{
    MemoryWindowCompositing compositing;
    compositing.setRunning(false); // drawn over the window's own pixels: no compositor needed
    QWidget strip;
    strip.resize(320, 64);
    strip.show(); // resize events reach shown views at once
    AppNotifications notifications;
    DockSurfaceView* view =
        NativeMaterial{configured(DockMaterial::solid, 14), false, false}.makeView(notifications, &strip, &compositing);
    // Nothing fits this surface to its parent, so the caller sets its geometry, and the root and
    // the content follow.
    view->setGeometry(strip.rect());
    EXPECT_EQ(view->parentWidget(), &strip);
    EXPECT_EQ(view->panel(), nullptr);
    EXPECT_EQ(view->provider(), Provider::solid);
    QWidget* material = view->materialView();
    ASSERT_NE(material, nullptr);
    // The root hangs in the surface itself, where a mounted surface would put it into the panel.
    EXPECT_EQ(material->parentWidget(), view);
    EXPECT_EQ(material->geometry(), QRect(0, 0, 320, 64));
    EXPECT_EQ(view->content()->parentWidget(), material);
    EXPECT_EQ(view->content()->geometry(), QRect(0, 0, 320, 64));

    // The strip is shown, so the resize event arrives at once and the sizes can be checked without
    // processing events.
    view->resize(200, 50);
    EXPECT_EQ(material->geometry(), QRect(0, 0, 200, 50));
    EXPECT_EQ(view->content()->geometry(), QRect(0, 0, 200, 50));

    // updateView() passes the new values to the existing surface, which swaps its root. The view
    // pointer therefore stays valid, but the earlier material pointer must not be used from here
    // on.
    NativeMaterial{configured(DockMaterial::frosted, 14), false, true}.updateView(*view);
    EXPECT_EQ(view->provider(), Provider::frosted);
    EXPECT_TRUE(view->musicSurface());
    // Drawn over the window's own pixels: a compositor coming or going
    // changes nothing here.
    compositing.setRunning(true);
    compositing.setRunning(false);
    EXPECT_EQ(view->provider(), Provider::frosted);
    EXPECT_FALSE(view->windowShaped());
    EXPECT_EQ(view->materialView()->geometry(), QRect(0, 0, 200, 50));
    // Reduced transparency still decides here as it does in a panel, and turns the frosted look
    // back into the solid one.
    NativeMaterial{configured(DockMaterial::frosted, 14), true, true}.updateView(*view);
    EXPECT_EQ(view->provider(), Provider::solid);
    EXPECT_EQ(view->panel(), nullptr);
}

} // namespace
