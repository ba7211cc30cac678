/*
 * Turns a snapshot of the screen's content into titled sources for the picker, and a source's
 * pixel size into a frame size. list builds the titles with displayTitle and windowTitle, then
 * sorts the windows by that finished text. The hashes mix the same fields that equality compares,
 * and fitted stands apart from the rest.
 */
#include "recorder/capture/RecordingSource.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace pierlane {

QString RecordingSource::displayTitle(quint32 id, const QString& name, int width, int height)
{
    // The id alone means nothing to a person (on X11 it is an atom's number).
    const QString shown = name.isEmpty() ? QStringLiteral("Display %1").arg(id) : name;
    return shown + QStringLiteral(" \u00B7 %1 \u00D7 %2").arg(width).arg(height);
}

QString RecordingSource::windowTitle(const QString& applicationName, const QString& title)
{
    return applicationName + QStringLiteral(" \u2014 ") + (title.isEmpty() ? QStringLiteral("Untitled window") : title);
}

QList<RecordingSource> RecordingSource::list(const ScreenShareableContent& content, qint64 ownPid)
{
    QList<RecordingSource> sources;
    for (const ScreenDisplay& display : content.displays)
        sources.append({Kind::display(display.id), displayTitle(display.id, display.name, display.frame.width(),
                                                                            display.frame.height())});

    QList<RecordingSource> windows;
    for (const ScreenContentWindow& window : content.windows) {
        if (window.pid < 1 || window.pid == ownPid || window.layer != 0 || !window.onScreen
            || window.frame.width() <= 1 || window.frame.height() <= 1)
            continue;
        windows.append({Kind::window(window.id), windowTitle(window.applicationName, window.title)});
    }
    // The order file managers give names in: numbers compare by value. The
    // C locale has no collation rules and would compare code points, so
    // under it the names are sorted as in English.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator{locale};
    collator.setNumericMode(true);
    // The whole title is compared, application name first: "Editor — Note 2" comes before "Editor
    // — Note 10".
    std::stable_sort(windows.begin(), windows.end(), [&](const RecordingSource& a, const RecordingSource& b) {
        return collator.compare(a.title, b.title) < 0;
    });
    return sources + windows;
}

size_t qHash(const RecordingSource::Kind& kind, size_t seed) noexcept
{
    return qHashMulti(seed, int(kind.type), kind.id);
}

size_t qHash(const RecordingSource& source, size_t seed) noexcept
{
    return qHashMulti(seed, source.kind, source.title);
}

std::optional<RecordingCaptureSize> RecordingCaptureSize::fitted(double width, double height)
{
    // Checked before the divisions below, so neither a zero side nor a NaN reaches them.
    const auto usable = [](double side) { return std::isfinite(side) && side >= 2 && side <= 65536; };
    if (!usable(width) || !usable(height))
        return std::nullopt;
    // The 1.0 keeps small content from growing: 1367 x 769 has scale 1 and becomes 1366 x 768.
    const double scale = std::min({1.0, 3840.0 / width, 2160.0 / height});
    const auto side = [scale](double length) {
        // Rounding down keeps the side within the limit. A very flat source shows why the minimum
        // is needed: 65536 x 2 scales by 3840 / 65536, its height falls to 0 and is raised to 2.
        const int whole = int(std::floor(length * scale));
        return std::max(2, whole - whole % 2);
    };
    return RecordingCaptureSize{side(width), side(height)};
}

} // namespace pierlane
