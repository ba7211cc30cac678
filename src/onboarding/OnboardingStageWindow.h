#pragma once

// The welcome tour's window for a store. The tour itself is not part of
// this build: the window installs no way to play it, so the guided stage
// goes straight to the permissions. What it does keep is the tour's one
// piece of state on the store: whether the tour has finished is forgotten
// whenever the welcome is hidden, so the next welcome offers the tour anew.

#include <QObject>
#include <QPointer>

#include <optional>

namespace pierlane {

class DockStore;

class OnboardingStageWindow : public QObject {
    Q_OBJECT

public:
    explicit OnboardingStageWindow(DockStore& store, QObject* parent = nullptr);

    DockStore& store() const { return m_store; }

private:
    // One value of the welcome's visibility, delivered on the event loop;
    // a repeated value is dropped.
    void follow(bool visible);

    DockStore& m_store;
    std::optional<bool> m_lastVisible;
};

} // namespace pierlane
