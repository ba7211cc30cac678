#pragma once

// One settings page on its own, for one profile: the page's view for the
// store. The dock's widgets and the widget library are drawn here; every
// other page comes from the feature that registered it, and a page no
// feature contributes shows a section titled with the page's title.

#include "dock/model/DockContentTarget.h"
#include "widgets/kit/SettingsPage.h"
#include "widgets/WidgetServices.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace pierlane {

class DockStore;
class SettingsPageRegistry;
class UserDefaults;

class SettingsPageContent : public QWidget {
    Q_OBJECT
public:
    // `target` is the profile the page edits (none: the active one);
    // `showsSurfaceToggle` whether the page offers the dock/notch switch;
    // `pages` the features' pages (not kept). Without defaults the store's
    // user defaults are used. The library's previews draw from `services`.
    SettingsPageContent(DockStore& store, SettingsPage page, std::optional<DockContentTarget> target,
                        bool showsSurfaceToggle, const SettingsPageRegistry& pages, UserDefaults* defaults = nullptr,
                        QWidget* parent = nullptr, WidgetServices services = {});

    DockStore* store() const;
    SettingsPage page() const { return m_page; }
    const std::optional<DockContentTarget>& target() const { return m_target; }
    bool showsSurfaceToggle() const { return m_showsSurfaceToggle; }
    // The page's own view.
    QWidget* pageView() const { return m_view; }

private:
    QPointer<DockStore> m_store;
    SettingsPage m_page;
    std::optional<DockContentTarget> m_target;
    bool m_showsSurfaceToggle = false;
    QWidget* m_view = nullptr;
};

} // namespace pierlane
