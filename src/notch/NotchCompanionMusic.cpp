/*
 * Finds the desktop entry behind a playing item and does the arithmetic for skips and play times.
 * sourceApplication() walks the identifiers from sourceIdentifiers() and returns the first that
 * application() can resolve in a desktop entry index. The overloads without an index scan for one
 * on each call, so a caller with several lookups does better to make one index and pass it in.
 * Values from the player are checked for range and finiteness before use.
 */
#include "notch/NotchCompanionMusic.h"

#include "platform/ApplicationName.h"

#include <QLatin1Char>

#include <algorithm>
#include <cmath>

namespace pierlane::NotchCompanionMusic {

namespace {

// Durations and times from this many seconds on are nonsense a player sent.
constexpr double musicSecondsLimit = 1'000'000'000.0;

std::optional<DesktopEntry> musicEntryFor(const QString& bundleIdentifier, const DesktopEntryIndex& index)
{
    if (bundleIdentifier.isEmpty())
        return std::nullopt;
    // The identifier is tried as given first; only if that fails and it lacks the suffix is
    // "org.example.Player" looked up as "org.example.Player.desktop".
    if (auto entry = index.entryForId(bundleIdentifier))
        return entry;
    const QString suffix = QStringLiteral(".desktop");
    if (!bundleIdentifier.endsWith(suffix))
        return index.entryForId(bundleIdentifier + suffix);
    return std::nullopt;
}

} // namespace

std::optional<Identity> identity(const std::optional<PlayingItem>& item)
{
    if (!item)
        return std::nullopt;
    return Identity{item->title,
                    item->artist,
                    item->album,
                    item->bundleIdentifier,
                    item->parentApplicationBundleIdentifier,
                    item->contentItemIdentifier,
                    item->processIdentifier};
}

std::optional<Application> application(const QString& bundleIdentifier, const DesktopEntryIndex& index)
{
    const std::optional<DesktopEntry> found = musicEntryFor(bundleIdentifier, index);
    if (!found)
        return std::nullopt;
    // Read the entry again: it may have changed or gone since the index was
    // made, and then its file name is all there is to name it by.
    QString name;
    if (const std::optional<DesktopEntry> current = DesktopEntry::read(found->filePath))
        name = current->name;
    if (name.isEmpty())
        name = ApplicationName::fromFileName(found->filePath);
    // The result carries the identifier the caller asked with, which may lack ".desktop" although
    // the entry was found with it.
    return Application{bundleIdentifier, name, QUrl::fromLocalFile(found->filePath)};
}

std::optional<Application> application(const QString& bundleIdentifier)
{
    return application(bundleIdentifier, DesktopEntryIndex::scan());
}

QStringList sourceIdentifiers(const PlayingItem& item)
{
    QStringList identifiers;
    for (const std::optional<QString>& identifier : {item.parentApplicationBundleIdentifier, item.bundleIdentifier}) {
        // An item whose parent and player share one identifier yields it once, sparing a second
        // lookup.
        if (identifier && !identifier->isEmpty() && !identifiers.contains(*identifier))
            identifiers << *identifier;
    }
    return identifiers;
}

std::optional<Application> sourceApplication(const PlayingItem& item, const DesktopEntryIndex& index)
{
    for (const QString& identifier : sourceIdentifiers(item)) {
        if (auto found = application(identifier, index))
            return found;
    }
    return std::nullopt;
}

std::optional<Application> sourceApplication(const PlayingItem& item)
{
    // With nothing to look up, the scan is skipped.
    if (sourceIdentifiers(item).isEmpty())
        return std::nullopt;
    return sourceApplication(item, DesktopEntryIndex::scan());
}

std::optional<double> shiftedPosition(const PlayingItem& item, double seconds, const QDateTime& date)
{
    if (!item.duration)
        return std::nullopt;
    const double duration = *item.duration;
    if (!std::isfinite(duration) || !(duration > 0) || !(duration < musicSecondsLimit) || !std::isfinite(seconds))
        return std::nullopt;
    double progress = item.progress(date);
    if (!std::isfinite(progress))
        progress = 0;
    progress = std::clamp(progress, 0.0, 1.0);
    // The skip becomes a fraction of the track: 15 seconds in a 200-second track at 0.5 gives
    // 0.575, while 150 seconds back gives -0.25 and is clamped to 0.
    const double target = seconds / duration + progress;
    // A huge skip divided by a tiny duration can overflow to infinity; the result is then the
    // start of the track.
    if (!std::isfinite(target))
        return 0.0;
    return std::clamp(target, 0.0, 1.0);
}

QString time(double seconds)
{
    // This check must precede the cast, because converting a NaN or a value beyond qint64 is
    // undefined.
    if (!std::isfinite(seconds) || seconds < 0 || seconds >= musicSecondsLimit)
        return QStringLiteral("0:00");
    const auto whole = static_cast<qint64>(seconds); // truncates towards zero
    // For example, 3725.9 seconds are cut to 3725 and shown as "62:05".
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

} // namespace pierlane::NotchCompanionMusic
