#pragma once

// What a dock page edits: the profile it was opened for, or the active one
// whichever it is (looked up afresh at every read and write, so the page
// follows profile switches made elsewhere). A target without a configuration
// (a deleted profile) shows the standard configuration and takes no edit.

#include "dock/model/DockConfiguration.h"
#include "dock/model/DockContentTarget.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace pierlane {

class DockStore;

class DockContentBinding {
public:
    DockContentBinding(DockStore& store, std::optional<DockContentTarget> target);

    DockStore* store() const;
    const std::optional<DockContentTarget>& requested() const { return m_target; }
    // The page's own target, else the store's active one.
    DockContentTarget target() const;
    // The target's configuration, else the standard one.
    DockConfiguration shown() const;
    // Applies the edit to the target's configuration through the store;
    // false when nothing changed (no such profile, or an equal result).
    bool edit(const std::function<void(DockConfiguration&)>& change) const;

private:
    QPointer<DockStore> m_store;
    std::optional<DockContentTarget> m_target;
    // One standard configuration for the binding's life, so that what is
    // shown for a missing profile keeps its widget identities.
    DockConfiguration m_fallback = DockConfiguration::standard();
};

} // namespace pierlane
