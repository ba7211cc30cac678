/*
 * Holds one text, publishes changes to it and writes it back through a restartable single-shot
 * timer. setNote() goes through schedulePersistence() to the timer and from there to write(),
 * while saveImmediately() stops the timer and calls write() itself.
 */
#include "widgets/personal/QuickNoteStore.h"

#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace pierlane {

QuickNoteStore::QuickNoteStore(UserDefaults* defaults, const QString& key, bool persistenceEnabled, QObject* parent,
                               int saveDelayMs)
    : QObject(parent)
    , m_defaults(defaults)
    , m_key(key)
    , m_persistenceEnabled(persistenceEnabled)
{
    m_pendingSave = new QTimer(this);
    m_pendingSave->setSingleShot(true);
    m_pendingSave->setInterval(std::max(0, saveDelayMs));
    connect(m_pendingSave, &QTimer::timeout, this, [this] { write(m_pendingText); });
    if (m_persistenceEnabled && m_defaults) {
        if (std::optional<QString> stored = m_defaults->stringValue(m_key))
            m_note = *stored;
    }
}

QuickNoteStore::~QuickNoteStore() = default;

void QuickNoteStore::setNote(const QString& note)
{
    const bool changed = note != m_note;
    m_note = note;
    // m_note is already set when the signal goes out, so a listener that reads note() gets the new
    // text.
    if (changed) {
        ++m_revision;
        emit noteChanged(m_note);
    }
    schedulePersistence();
}

void QuickNoteStore::schedulePersistence()
{
    if (!m_persistenceEnabled)
        return;
    m_pendingText = m_note;
    // start() on a running timer begins the pause again: changes at 0, 100 and 200 ms with a pause
    // of 250 ms give one write at about 450 ms.
    m_pendingSave->start();
}

void QuickNoteStore::saveImmediately()
{
    m_pendingSave->stop();
    if (m_persistenceEnabled)
        write(m_note);
}

bool QuickNoteStore::savePending() const { return m_pendingSave->isActive(); }

void QuickNoteStore::write(const QString& text)
{
    if (!m_persistenceEnabled || !m_defaults)
        return;
    // Always a text, the empty one included, so the key is never removed.
    m_defaults->setValue(m_key, QVariant(text));
}

} // namespace pierlane
