/*
 * Holds a copy of the store's configuration and announces a change only when the value differs
 * from that copy, while edits go to the store and leave the copy to deliver().
 */
#include "settings/SettingsConfigurationObservation.h"

#include "dock/model/DockStore.h"

#include <QThread>

namespace pierlane {

SettingsConfigurationObservation::SettingsConfigurationObservation(DockStore& store, QObject* parent)
    : QObject(parent)
    , m_store(&store)
    , m_configuration(store.configuration())
{
    // The connection ends with either side, so the store never reaches a
    // released observation.
    connect(&store, &DockStore::configurationChanged, this, &SettingsConfigurationObservation::deliver);
}

DockConfiguration SettingsConfigurationObservation::editable() const
{
    // Once the store is gone, reads fall back to the last copy and setEditable() does nothing.
    return m_store ? m_store->configuration() : m_configuration;
}

void SettingsConfigurationObservation::setEditable(const DockConfiguration& configuration)
{
    if (m_store)
        m_store->setConfiguration(configuration);
}

void SettingsConfigurationObservation::deliver()
{
    Q_ASSERT(thread() == QThread::currentThread());
    if (!m_store || m_store->configuration() == m_configuration)
        return;
    // Updated before the signal, so a slot that calls configuration() already sees the new value.
    m_configuration = m_store->configuration();
    emit configurationChanged(m_configuration);
}

} // namespace pierlane
