#pragma once

// An invisible, zero-size view that holds the store's usage visibility while
// it is shown in a window, so that token usage is read only while a usage
// pane is really on screen.

#include "dock/model/DockStore.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

namespace pierlane {


class AgentUsageVisibility : public QWidget {
    Q_OBJECT

public:
    explicit AgentUsageVisibility(DockStore* store, QWidget* parent = nullptr);
    ~AgentUsageVisibility() override;

    QUuid holder() const { return m_holder; }
    bool isHolding() const { return m_holding; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void hold(bool active);

    QPointer<DockStore> m_store;
    QUuid m_holder = QUuid::createUuid();
    bool m_holding = false;
};

} // namespace pierlane
