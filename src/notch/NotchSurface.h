#pragma once

// The drawn notch: the outline growing out of the top centre, its side
// content at rest, the tab bar and the tab content when open. Every frame is
// drawn from the presentation state; the surface keeps no state of its own.
// Not drawn yet: the surface is transparent and takes no clicks.

#include <QWidget>

#include <functional>

namespace pierlane {

class DockStore;
class NotchPreferences;
class NotchPresentation;

class NotchSurface : public QWidget {
    Q_OBJECT

public:
    // `expand` opens the panel on the tab the controller picks;
    // `expandAgents` (may be empty: then `expand`) opens it from the compact
    // agent view; `collapse` closes it.
    NotchSurface(DockStore& store, NotchPresentation& presentation, NotchPreferences& preferences,
                 std::function<void()> expand, std::function<void()> expandAgents, std::function<void()> collapse,
                 QWidget* parent = nullptr);

    DockStore& store() const { return m_store; }
    NotchPresentation& presentation() const { return m_presentation; }
    NotchPreferences& preferences() const { return m_preferences; }

private:
    DockStore& m_store;
    NotchPresentation& m_presentation;
    NotchPreferences& m_preferences;
    std::function<void()> m_expand;
    std::function<void()> m_expandAgents;
    std::function<void()> m_collapse;
};

} // namespace pierlane
