#pragma once

// The container the settings window shows its selected page in. It mounts a
// page's view when the page is first shown, keeps the views of the last four
// pages shown (Size & spacing and Behavior keep their view state while off
// screen; every other page is rebuilt when it comes back), fades an arriving
// page in (0.35 to full over 0.14 s, never the first page, never under
// Reduce Motion or while the window is hidden), and gives only the page on
// screen clicks, focus, screen readers and live widget faces.
//
// Page changes asked for with schedule() during one turn of the event loop
// coalesce into one presentation on the next turn; showPage(), a
// cancellation or a stop in between makes a scheduled presentation do
// nothing.

#include "settings/SettingsNavigation.h"
#include "widgets/WidgetServices.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class QPropertyAnimation;

namespace pierlane {

class DockStore;
class SettingsPageContent;
class SettingsPageRegistry;
class SystemAppearance;
class UserDefaults;
class WidgetView;

// One hosted page: a page on a surface. A shared page has one route on each
// surface, hence two independent copies.
struct SettingsPageRoute {
    SettingsSurface surface = SettingsSurface::dock;
    SettingsPage page = SettingsPage::widgets;

    friend bool operator==(const SettingsPageRoute&, const SettingsPageRoute&) = default;
    friend bool operator<(const SettingsPageRoute& a, const SettingsPageRoute& b)
    {
        return a.surface != b.surface ? a.surface < b.surface : a.page < b.page;
    }
};

// The state of one hosted page.
class SettingsPageActivity : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // On screen.
    bool active() const { return m_active; }
    // Its view exists.
    bool contentMounted() const { return m_contentMounted; }
    // It may take clicks, focus and screen readers.
    bool interactionEnabled() const { return m_interactionEnabled; }

    void setActive(bool active);
    void setContentMounted(bool mounted);
    void setInteractionEnabled(bool enabled);

signals:
    void changed();

private:
    bool m_active = false;
    bool m_contentMounted = false;
    bool m_interactionEnabled = true;
};

class SettingsPageContainer : public QWidget {
    Q_OBJECT
public:
    static constexpr int recentRouteLimit = 4;
    static constexpr double arrivalOpacity = 0.35;
    static constexpr int arrivalMilliseconds = 140;
    // The pages whose view state outlives their time off screen.
    static const std::set<SettingsPage>& retainedContentPages();

    // `store`, `defaults`, the features' `pages` and `appearance` (Reduce
    // Motion) outlive the container.
    SettingsPageContainer(DockStore& store, UserDefaults& defaults, const SettingsPageRegistry& pages,
                          SystemAppearance& appearance, QWidget* parent = nullptr, WidgetServices services = {});
    ~SettingsPageContainer() override;

    // Presents the page at once (nothing when it is the one presented).
    void showPage(SettingsPage page, SettingsSurface surface);
    // Asks for the page and the enabled state on the next turn of the event
    // loop; a later request in the same turn replaces this one.
    void schedule(SettingsPage page, SettingsSurface surface, bool enabled);
    void setInteractionEnabled(bool enabled);
    bool interactionEnabled() const { return m_interactionEnabled; }
    void cancelPendingPresentation();
    // Takes the shown page down and releases every hosted page.
    void stopPresentation();
    // The routes whose activity is active: the shown one, or none.
    std::set<SettingsPageRoute> activeRoutes() const;

    bool hasPendingPresentation() const { return m_pending; }
    const std::optional<SettingsPageRoute>& selected() const { return m_selected; }
    const std::vector<SettingsPageRoute>& recentRoutes() const { return m_recentRoutes; }
    // The hosting view and the activity of a route; null when not hosted.
    QWidget* hostingView(const SettingsPageRoute& route) const;
    SettingsPageActivity* activity(const SettingsPageRoute& route) const;
    // The mounted page view of a route; null when not mounted.
    SettingsPageContent* content(const SettingsPageRoute& route) const;
    // The hosting view on screen, and whether its arrival is fading in.
    QWidget* current() const { return m_current; }
    bool isFadingIn() const;

    QSize sizeHint() const override { return {}; }
    QSize minimumSizeHint() const override { return {}; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Hosted;

    void deactivateCurrent();
    void release(Hosted& hosted);
    void mount(const SettingsPageRoute& route, Hosted& hosted);
    void follow(Hosted& hosted);
    void clearFocusInCurrent();
    void fadeIn(QWidget* view);
    Hosted* find(const SettingsPageRoute& route) const;

    DockStore& m_store;
    UserDefaults& m_defaults;
    const SettingsPageRegistry& m_pages;
    SystemAppearance& m_appearance;
    // What the hosted pages' widget previews draw from.
    WidgetServices m_services;
    std::map<SettingsPageRoute, std::unique_ptr<Hosted>> m_hosted;
    std::optional<SettingsPageRoute> m_selected;
    QPointer<QWidget> m_current;
    std::int64_t m_presentationRevision = 0;
    bool m_pending = false;
    std::optional<SettingsPageRoute> m_pendingRoute;
    bool m_pendingInteractionEnabled = true;
    std::vector<SettingsPageRoute> m_recentRoutes;
    bool m_interactionEnabled = true;
    QPointer<QPropertyAnimation> m_arrival;
};

} // namespace pierlane
