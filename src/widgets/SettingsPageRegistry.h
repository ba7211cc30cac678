#pragma once

// The settings pages the features contribute: a factory for each page that
// makes the page's view. The settings window asks the registry for every page
// it does not draw itself, so it names no feature; the application registers
// each feature's pages once at start-up, and a test registers what it shows.

#include "dock/model/DockContentTarget.h"
#include "widgets/WidgetServices.h"
#include "widgets/kit/SettingsPage.h"
#include "widgets/WidgetServices.h"

#include <functional>
#include <map>
#include <optional>

class QWidget;

namespace pierlane {

class DockStore;
class UserDefaults;

// What a page's view is made for.
struct SettingsPageRequest {
    DockStore& store;
    SettingsPage page;
    // The profile the page edits; none: the active one.
    std::optional<DockContentTarget> target;
    // Whether the page offers the dock/notch switch.
    bool showsSurfaceToggle = false;
    // The user defaults the page reads and writes; none: the store's.
    UserDefaults* defaults = nullptr;
    // The other areas' services the page reads, shows and connects.
    WidgetServices services = {};
    // The other areas' services the page shows and connects.
};

class SettingsPageRegistry {
public:
    using Factory = std::function<QWidget*(const SettingsPageRequest& request, QWidget* parent)>;

    // Makes `page`'s view with `factory` from now on, in place of any earlier
    // one.
    void add(SettingsPage page, Factory factory);
    bool contains(SettingsPage page) const { return m_factories.count(page) > 0; }
    // The page's view, parented to `parent`; null when no feature registered
    // the page.
    QWidget* make(const SettingsPageRequest& request, QWidget* parent) const;

private:
    std::map<SettingsPage, Factory> m_factories;
};

} // namespace pierlane
