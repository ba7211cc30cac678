#include "platform/linux/SettingsUserDefaults.h"

#include <QStandardPaths>

namespace pierlane {

namespace {

// QSettings treats '/' and '\' as group separators; escape them (and the
// escape character itself) so that every key is one flat name.
QString storedKey(const QString& key)
{
    QString escaped;
    escaped.reserve(key.size());
    for (const QChar c : key) {
        if (c == QLatin1Char('%'))
            escaped += QLatin1String("%25");
        else if (c == QLatin1Char('/'))
            escaped += QLatin1String("%2F");
        else if (c == QLatin1Char('\\'))
            escaped += QLatin1String("%5C");
        else
            escaped += c;
    }
    return escaped;
}

bool isScalar(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
        return true;
    default:
        return false;
    }
}

// Whether writing `next` over `stored` would leave the same text in the file:
// values read back from the file are text, so a bool true and the text "true"
// are the same stored value.
bool sameStoredValue(const QVariant& stored, const QVariant& next)
{
    if (stored == next)
        return true;
    return isScalar(stored) && isScalar(next) && stored.toString() == next.toString();
}

} // namespace

SettingsUserDefaults::SettingsUserDefaults(const QString& filePath, QObject* parent)
    : UserDefaults(parent)
    , m_settings(std::make_unique<QSettings>(filePath.isEmpty() ? defaultFilePath() : filePath, QSettings::IniFormat))
{
}

SettingsUserDefaults::~SettingsUserDefaults() = default;

QString SettingsUserDefaults::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/PierLane/defaults.ini");
}

QString SettingsUserDefaults::filePath() const
{
    return m_settings->fileName();
}

QVariant SettingsUserDefaults::value(const QString& key) const
{
    if (key.isEmpty())
        return {};
    return m_settings->value(storedKey(key));
}

bool SettingsUserDefaults::contains(const QString& key) const
{
    return !key.isEmpty() && m_settings->contains(storedKey(key));
}

void SettingsUserDefaults::setValue(const QString& key, const QVariant& value)
{
    if (key.isEmpty())
        return;
    if (!value.isValid()) {
        remove(key);
        return;
    }
    const QString stored = storedKey(key);
    const bool unchanged = m_settings->contains(stored) && sameStoredValue(m_settings->value(stored), value);
    m_settings->setValue(stored, value);
    m_settings->sync();
    if (!unchanged)
        emit changed(key);
}

void SettingsUserDefaults::remove(const QString& key)
{
    if (key.isEmpty())
        return;
    const QString stored = storedKey(key);
    if (!m_settings->contains(stored))
        return;
    m_settings->remove(stored);
    m_settings->sync();
    emit changed(key);
}

} // namespace pierlane
