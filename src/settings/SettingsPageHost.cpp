/*
 * Shows the selected settings page by keeping one full-size hosting view per route and raising the
 * one asked for. showPage() takes the old page down, finds or builds the new route's entry, mounts
 * its content, marks it active and lets follow() carry that state into the widgets. schedule()
 * reaches the same path one event-loop turn later. Entries live in m_hosted, and m_recentRoutes
 * orders them by last use for eviction. Nothing here listens to the activities' changed(), so
 * flags must be set before follow() is called.
 */
#include "settings/SettingsPageHost.h"

#include "dock/model/DockStore.h"
#include "platform/SystemAppearance.h"
#include "settings/SettingsPageContent.h"
#include "widgets/WidgetView.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/SettingsStyle.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace pierlane {

// The new value is stored before the signal, so a slot reading the activity sees it; an unchanged
// value emits nothing. The other two setters work the same way.
void SettingsPageActivity::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit changed();
}

void SettingsPageActivity::setContentMounted(bool mounted)
{
    if (m_contentMounted == mounted)
        return;
    m_contentMounted = mounted;
    emit changed();
}

void SettingsPageActivity::setInteractionEnabled(bool enabled)
{
    if (m_interactionEnabled == enabled)
        return;
    m_interactionEnabled = enabled;
    emit changed();
}

// A route's hosting view, its activity, and the widget faces paused while
// the page is off screen (those the page itself had live).
struct SettingsPageContainer::Hosted {
    // A child widget of the container, not owned by this struct: whoever erases an entry has to
    // delete the view first.
    QPointer<QWidget> view;
    std::unique_ptr<SettingsPageActivity> activity;
    QPointer<SettingsPageContent> content;
    std::vector<QPointer<WidgetView>> pausedFaces;
    // What follow() last applied to the mounted view (none: nothing yet).
    std::optional<bool> interactive;
    std::optional<bool> live;
};

// deactivateCurrent() pauses these pages and tears down all others. Being retained does not exempt
// a page from eviction: once four other routes have been shown since, it is released too.
const std::set<SettingsPage>& SettingsPageContainer::retainedContentPages()
{
    static const std::set<SettingsPage> pages{SettingsPage::layout, SettingsPage::behavior};
    return pages;
}

SettingsPageContainer::SettingsPageContainer(DockStore& store, UserDefaults& defaults,
                                             const SettingsPageRegistry& pages, SystemAppearance& appearance,
                                             QWidget* parent, WidgetServices services)
    : QWidget(parent)
    , m_store(store)
    , m_defaults(defaults)
    , m_pages(pages)
    , m_appearance(appearance)
    , m_services(services)
{
    setObjectName(QStringLiteral("SettingsPageContainer"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The pages follow the appearance the container follows, unless the
    // services hand one of their own.
    if (!m_services.appearance)
        m_services.appearance = &m_appearance;
}

// Left to Qt, the child views would be deleted by the QWidget destructor, after m_hosted and its
// activities are already gone.
SettingsPageContainer::~SettingsPageContainer()
{
    // Pages go before the activities they follow.
    for (auto& [route, hosted] : m_hosted)
        delete hosted->view;
}

SettingsPageContainer::Hosted* SettingsPageContainer::find(const SettingsPageRoute& route) const
{
    const auto found = m_hosted.find(route);
    return found == m_hosted.end() ? nullptr : found->second.get();
}

QWidget* SettingsPageContainer::hostingView(const SettingsPageRoute& route) const
{
    const Hosted* hosted = find(route);
    return hosted ? hosted->view.data() : nullptr;
}

SettingsPageActivity* SettingsPageContainer::activity(const SettingsPageRoute& route) const
{
    const Hosted* hosted = find(route);
    return hosted ? hosted->activity.get() : nullptr;
}

SettingsPageContent* SettingsPageContainer::content(const SettingsPageRoute& route) const
{
    const Hosted* hosted = find(route);
    return hosted ? hosted->content.data() : nullptr;
}

std::set<SettingsPageRoute> SettingsPageContainer::activeRoutes() const
{
    std::set<SettingsPageRoute> routes;
    for (const auto& [route, hosted] : m_hosted) {
        if (hosted->activity->active())
            routes.insert(route);
    }
    return routes;
}

bool SettingsPageContainer::isFadingIn() const
{
    return m_arrival && m_arrival->state() == QAbstractAnimation::Running;
}

void SettingsPageContainer::showPage(SettingsPage page, SettingsSurface surface)
{
    // A direct call overrides a scheduled one, even when the requested page is already showing, so
    // this comes before the equality test.
    if (m_pending)
        cancelPendingPresentation();
    const SettingsPageRoute route{surface, page};
    if (m_selected == route)
        return;
    // Read before m_selected changes below. stopPresentation() clears m_selected, so the first
    // page after a stop also appears without a fade.
    const bool presentedBefore = m_selected.has_value();
    deactivateCurrent();

    Hosted* hosted = find(route);
    if (!hosted) {
        auto made = std::make_unique<Hosted>();
        made->activity = std::make_unique<SettingsPageActivity>();
        auto* view = new QWidget(this);
        view->setObjectName(QStringLiteral("SettingsHostingView"));
        SettingsStyle::apply(view);
        auto* stack = new QVBoxLayout(view);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        view->hide();
        made->view = view;
        hosted = made.get();
        m_hosted.emplace(route, std::move(made));
    }
    // deactivateCurrent() lowered this flag when the route left the screen, so the container's
    // present setting is copied back in.
    hosted->activity->setInteractionEnabled(m_interactionEnabled);
    hosted->activity->setContentMounted(true);
    mount(route, *hosted);
    hosted->activity->setActive(true);
    follow(*hosted);

    hosted->view->setGeometry(rect());
    const bool animated = presentedBefore && window() && window()->isVisible();
    hosted->view->show();
    hosted->view->raise();
    m_current = hosted->view;
    m_selected = route;

    // The route moves to the back, so the front is the one shown longest ago. Showing A, B, C, D,
    // then A gives B, C, D, A; showing E next makes five entries and evicts B. The route just
    // shown is last and cannot be evicted here, which keeps `hosted` valid for the fade.
    m_recentRoutes.erase(std::remove(m_recentRoutes.begin(), m_recentRoutes.end(), route), m_recentRoutes.end());
    m_recentRoutes.push_back(route);
    while (m_recentRoutes.size() > size_t(recentRouteLimit)) {
        const SettingsPageRoute oldest = m_recentRoutes.front();
        m_recentRoutes.erase(m_recentRoutes.begin());
        const auto found = m_hosted.find(oldest);
        if (found == m_hosted.end())
            continue;
        release(*found->second);
        delete found->second->view;
        m_hosted.erase(found);
    }

    if (animated && !m_appearance.reduceMotion())
        fadeIn(hosted->view);
}

void SettingsPageContainer::mount(const SettingsPageRoute& route, Hosted& hosted)
{
    if (hosted.content)
        return;
    // Hosted pages edit the live configuration and never offer the surface
    // switch: the window's toolbar carries it.
    auto* content = new SettingsPageContent(m_store, route.page, std::nullopt, false, m_pages, &m_defaults,
                                            hosted.view, m_services);
    hosted.view->layout()->addWidget(content);
    hosted.content = content;
    // New content has had nothing applied to it, so the remembered states are cleared and the next
    // follow() sets both, whatever the previous content had.
    hosted.interactive.reset();
    hosted.live.reset();
}

void SettingsPageContainer::follow(Hosted& hosted)
{
    if (!hosted.view)
        return;
    const SettingsPageActivity& activity = *hosted.activity;
    const bool interactive = activity.active() && activity.interactionEnabled();
    // Off-screen or gated: no clicks, no focus, nothing for screen readers.
    hosted.view->setAttribute(Qt::WA_TransparentForMouseEvents, !interactive);
    if (!hosted.content)
        return;
    // Off screen the hosting view is hidden, which already keeps clicks,
    // focus and screen readers away (Qt reports it invisible); the page on
    // screen is gated explicitly. Each change walks the page's whole tree,
    // so only real changes are applied.
    if (activity.active() && hosted.interactive != interactive) {
        // A page leaving the screen skips this block and keeps its last value. If it left
        // interactive and returns interactive, no walk is needed; if the container was gated
        // meanwhile, true differs from false and the page is disabled.
        hosted.interactive = interactive;
        hosted.content->setEnabled(interactive);
        setHiddenFromAccessibility(hosted.content, !interactive);
    }
    // Widget faces run live only on the page on screen of a real store.
    const bool live = activity.active() && !m_store.isPreview();
    if (hosted.live == live)
        return;
    hosted.live = live;
    if (live) {
        for (const QPointer<WidgetView>& face : hosted.pausedFaces) {
            if (face)
                face->setLive(true);
        }
        hosted.pausedFaces.clear();
    } else {
        for (WidgetView* face : hosted.content->findChildren<WidgetView*>()) {
            if (face->live()) {
                face->setLive(false);
                hosted.pausedFaces.emplace_back(face);
            }
        }
    }
}

// Lowers the flags while the content still exists, then deletes it. The hosting view and the map
// entry stay for the caller to keep or remove.
void SettingsPageContainer::release(Hosted& hosted)
{
    hosted.activity->setActive(false);
    hosted.activity->setInteractionEnabled(false);
    hosted.activity->setContentMounted(false);
    hosted.pausedFaces.clear();
    // The page's views go now, not at the next event-loop turn.
    delete hosted.content;
}

// Focus goes first, because Qt hands focus to the next widget in the tab chain when a widget
// holding it is hidden. m_selected is left as it was; the caller replaces or resets it.
void SettingsPageContainer::deactivateCurrent()
{
    clearFocusInCurrent();
    if (m_selected) {
        if (Hosted* hosted = find(*m_selected)) {
            hosted->activity->setActive(false);
            hosted->activity->setInteractionEnabled(false);
            if (retainedContentPages().count(m_selected->page))
                follow(*hosted);
            else
                release(*hosted);
        }
    }
    if (m_current) {
        if (m_arrival) {
            // Stopping before the end does not emit finished(), so the effect which that handler
            // would remove is taken off by hand below.
            m_arrival->stop();
            delete m_arrival;
        }
        m_current->setGraphicsEffect(nullptr);
        m_current->hide();
        m_current = nullptr;
    }
}

void SettingsPageContainer::clearFocusInCurrent()
{
    if (!m_current)
        return;
    // The focus widget is application-wide, so focus outside this page is left alone.
    // isAncestorOf() does not count the widget itself, hence the separate comparison.
    QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == m_current || m_current->isAncestorOf(focused)))
        focused->clearFocus();
}

// The opacity rises in a straight line, so halfway, at 70 ms, it is 0.35 + 0.65 / 2 = 0.675. The
// view owns the effect and the container owns the animation.
void SettingsPageContainer::fadeIn(QWidget* view)
{
    auto* effect = new QGraphicsOpacityEffect(view);
    effect->setOpacity(arrivalOpacity);
    view->setGraphicsEffect(effect);
    auto* arrival = new QPropertyAnimation(effect, "opacity", this);
    arrival->setStartValue(arrivalOpacity);
    arrival->setEndValue(1.0);
    arrival->setDuration(arrivalMilliseconds);
    arrival->setEasingCurve(QEasingCurve::Linear);
    // Qt hands an opaque effect's painter straight through, which breaks
    // effects nested in the page: the fade's effect goes when it ends.
    QPointer<QWidget> faded(view);
    connect(arrival, &QPropertyAnimation::finished, this, [faded] {
        if (faded)
            faded->setGraphicsEffect(nullptr);
    });
    m_arrival = arrival;
    arrival->start(QAbstractAnimation::DeleteWhenStopped);
}

void SettingsPageContainer::cancelPendingPresentation()
{
    // A timer already queued still fires, but it compares the revision it captured. If it captured
    // 0 and a cancel makes it 1, it does nothing, even when a new request has set m_pending again
    // and queued its own timer.
    ++m_presentationRevision;
    m_pending = false;
    m_pendingRoute.reset();
}

void SettingsPageContainer::schedule(SettingsPage page, SettingsSurface surface, bool enabled)
{
    const SettingsPageRoute route{surface, page};
    if (!m_pending && m_selected == route && enabled == m_interactionEnabled)
        return;
    // While a timer is queued, later requests only overwrite these two values. Asking for A and
    // then B in one turn uses a single timer and presents B alone.
    m_pendingRoute = route;
    m_pendingInteractionEnabled = enabled;
    if (m_pending)
        return;
    m_pending = true;
    const std::int64_t revision = m_presentationRevision;
    // The context object drops the call with the container.
    QTimer::singleShot(0, this, [this, revision] {
        if (revision != m_presentationRevision || !m_pending || !m_pendingRoute)
            return;
        const SettingsPageRoute pending = *m_pendingRoute;
        // Cleared before showPage(), which would otherwise cancel the request being carried out.
        // The enabled state is applied first so that the arriving page starts with it.
        m_pending = false;
        m_pendingRoute.reset();
        setInteractionEnabled(m_pendingInteractionEnabled);
        showPage(pending.page, pending.surface);
    });
}

void SettingsPageContainer::setInteractionEnabled(bool enabled)
{
    if (enabled == m_interactionEnabled)
        return;
    m_interactionEnabled = enabled;
    if (!enabled)
        clearFocusInCurrent();
    // Gated, clicks pass through the container to whatever lies behind.
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
    // Only the selected route is updated; the others pick up the setting in showPage().
    if (m_selected) {
        if (Hosted* selected = find(*m_selected)) {
            selected->activity->setInteractionEnabled(enabled);
            follow(*selected);
        }
    }
}

void SettingsPageContainer::stopPresentation()
{
    cancelPendingPresentation();
    deactivateCurrent();
    // Without this, showing the same page again would return early instead of building it anew.
    m_selected.reset();
    for (auto& [route, hosted] : m_hosted) {
        release(*hosted);
        delete hosted->view;
    }
    m_hosted.clear();
    m_recentRoutes.clear();
}

void SettingsPageContainer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The container has no layout, so the views are sized by hand, hidden ones included.
    for (auto& [route, hosted] : m_hosted) {
        if (hosted->view)
            hosted->view->setGeometry(rect());
    }
}

void SettingsPageContainer::changeEvent(QEvent* event)
{
    // The window gates the page (a side panel floating over it): the next
    // turn takes the page's clicks, focus and screen readers away.
    if (event->type() == QEvent::EnabledChange && m_selected)
        schedule(m_selected->page, m_selected->surface, isEnabled());
    QWidget::changeEvent(event);
}

} // namespace pierlane
