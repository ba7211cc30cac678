/*
 * Implements the keychain calls over a plain list, matching items by service and account together.
 * The contents last as long as the object, which is why persistent() answers false. There is no
 * lock, so callers must serialise calls from several threads.
 */
#pragma once

// Generic passwords held in memory: for tests, and the session-only store the
// Secret Service backend falls back to.

#include "platform/Keychain.h"

#include <QList>

namespace pierlane {

class MemoryKeychain : public Keychain {
public:
    KeychainStatus addGenericPassword(const KeychainItem& item) override;
    KeychainLookup findGenericPassword(const QString& service, const QString& account) override;
    KeychainStatus updateGenericPassword(const QString& service, const QString& account,
                                         const QByteArray& secret) override;
    KeychainStatus deleteGenericPassword(const QString& service, const QString& account) override;
    KeychainStatus relabelGenericPassword(const QString& service, const QString& account, const QString& label,
                                          const std::optional<KeychainAccess>& access) override;
    bool persistent() const override { return false; }

    QList<KeychainItem> items() const { return m_items; }

private:
    // Position of the matching item, or -1; it holds until an item is removed.
    qsizetype indexOf(const QString& service, const QString& account) const;

    QList<KeychainItem> m_items;
};

} // namespace pierlane
