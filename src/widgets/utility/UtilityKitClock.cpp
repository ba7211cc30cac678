// The kit's state behind the clip list, the world clock and the countdown:
// the list a preview fills, and the city and target kept in the user
// defaults across launches.

#include "widgets/utility/UtilityKit.h"

#include "platform/UserDefaults.h"

namespace pierlane {

namespace {

constexpr qint64 kitCountdownSpanSeconds = 3600;

} // namespace

void UtilityKit::loadFaceState()
{
    const UserDefaults& defaults = *m_defaults;
    if (const std::optional<QString> city = defaults.stringValue(worldCityKey))
        m_worldCity = *city;
    // Only a stored date counts; anything else under the key is ignored.
    const QVariant stored = defaults.value(countdownTargetKey);
    if (stored.metaType().id() == QMetaType::QDateTime && stored.toDateTime().isValid())
        m_countdownTarget = stored.toDateTime();
    else
        m_countdownTarget = QDateTime::currentDateTimeUtc().addSecs(kitCountdownSpanSeconds);

    if (!m_preview)
        return;
    m_clips = {ClipItem{QUuid::createUuid(), QStringLiteral("Meeting notes"), QDateTime::currentDateTimeUtc()}};
    m_sampledHex = QStringLiteral("#4C8DFF");
    m_calculatorInput = QStringLiteral("128");
    m_unitInput = QStringLiteral("12");
}

void UtilityKit::setClips(const QList<ClipItem>& clips)
{
    if (m_clips == clips)
        return;
    m_clips = clips;
    emit clipsChanged();
}

void UtilityKit::copyClip(const ClipItem& clip)
{
    copyToClipboard(clip.text);
}

void UtilityKit::clearClips()
{
    setClips({});
    const QString empty = QStringLiteral("Clipboard is empty");
    if (m_latestClip != empty) {
        m_latestClip = empty;
        emit latestClipChanged();
    }
}

void UtilityKit::setWorldCity(const QString& city)
{
    if (city != m_worldCity) {
        m_worldCity = city;
        emit clockSettingsChanged();
    }
    m_defaults->setValue(worldCityKey, city);
}

void UtilityKit::setCountdownTarget(const QDateTime& target)
{
    if (target != m_countdownTarget) {
        m_countdownTarget = target;
        emit clockSettingsChanged();
    }
    m_defaults->setValue(countdownTargetKey, target);
}

void UtilityKit::resetCountdown(const QDateTime& now)
{
    setCountdownTarget(now.toUTC().addSecs(kitCountdownSpanSeconds));
}

} // namespace pierlane
