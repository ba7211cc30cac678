#pragma once

// Follows the dock's live configuration for a settings page without the page
// following everything else the store publishes: a copy that changes only
// when the configuration itself does, and a binding whose reads and writes go
// straight to the store. Nothing here delays, merges or saves; the store
// stays the one owner of the configuration.

#include "dock/model/DockConfiguration.h"

#include <QObject>
#include <QPointer>

namespace pierlane {

class DockStore;

class SettingsConfigurationObservation : public QObject {
    Q_OBJECT
public:
    // `store` outlives the observation or tells it so by going away.
    explicit SettingsConfigurationObservation(DockStore& store, QObject* parent = nullptr);

    // The copy the page draws from; set at creation, then at every value
    // that differs from the one before it.
    const DockConfiguration& configuration() const { return m_configuration; }

    // The binding the page's controls use: the store's configuration at the
    // moment of the read, and a write into the store's configuration.
    DockConfiguration editable() const;
    void setEditable(const DockConfiguration& configuration);

signals:
    void configurationChanged(const pierlane::DockConfiguration& configuration);

private:
    void deliver();

    QPointer<DockStore> m_store;
    DockConfiguration m_configuration;
};

} // namespace pierlane
