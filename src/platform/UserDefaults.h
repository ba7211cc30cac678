#pragma once

// The user's preferences as a flat key/value store. Keys are used exactly as
// the callers spell them ("clipboardManager.enabled"); dots, slashes and any
// other character are part of the key, never a grouping.
//
// A backend may keep values as text (the INI file does): read values through
// the typed helpers, which accept a value stored as its own type or as text.
// Each helper answers nothing when the key is absent or its value is not of
// the asked kind.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace pierlane {

class UserDefaults : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The stored value, or an invalid QVariant when the key is absent.
    virtual QVariant value(const QString& key) const = 0;
    virtual bool contains(const QString& key) const = 0;
    // Stores the value and announces the key when the stored value changed.
    // An invalid QVariant removes the key.
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    // Removes the key and announces it when it was present.
    virtual void remove(const QString& key) = 0;
    // Puts every change made so far where other processes read it, now
    // rather than with the backend's next write. False when the backend
    // could not store them (its file cannot be written).
    virtual bool synchronize() { return true; }

    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> integerValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;
    // A list of strings. Stored as the text of a JSON array, so that an empty
    // or one-element list comes back as a list from a text backend; a stored
    // QStringList is read too.
    std::optional<QStringList> stringListValue(const QString& key) const;
    void setStringList(const QString& key, const QStringList& list);

    // The conversions behind the typed helpers, for values read elsewhere.
    static std::optional<bool> toBool(const QVariant& value);
    static std::optional<qint64> toInteger(const QVariant& value);
    static std::optional<double> toDouble(const QVariant& value);

signals:
    void changed(const QString& key);
};

} // namespace pierlane
