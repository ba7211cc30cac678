/*
 * Declares a store that lives as long as its object and reports a key as changed only when its
 * entry really changes.
 */
#pragma once

// User defaults held in memory, for tests.

#include "platform/UserDefaults.h"

#include <QHash>

namespace pierlane {

class MemoryUserDefaults : public UserDefaults {
    Q_OBJECT
public:
    using UserDefaults::UserDefaults;

    QVariant value(const QString& key) const override;
    bool contains(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

    // In no particular order, as the hash has none.
    QStringList keys() const;

private:
    QHash<QString, QVariant> m_values;
};

} // namespace pierlane
