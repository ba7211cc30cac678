#pragma once

// The guided welcome tour window for a store. The tour is not built yet:
// the window is never shown.

#include <QObject>

namespace pierlane {

class DockStore;

class OnboardingStageWindow : public QObject {
    Q_OBJECT

public:
    explicit OnboardingStageWindow(DockStore& store, QObject* parent = nullptr);

    DockStore& store() const { return m_store; }

private:
    DockStore& m_store;
};

} // namespace pierlane
