#pragma once

// The kinds of widget a dock can hold. The declaration order is significant:
// allCases(), availableWidgetKinds() and every per-kind table follow it, and
// the raw value (the case name) is how a kind is stored in JSON.

#include "foundation/RawValue.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace pierlane {

enum class WidgetKind {
    clock, weather, apps, activity, music, focus, calendar, files, battery, cpu,
    memory, reminders, controls, search, revenue, visitors, storage, emoji, recording, fileSearch,
    stopwatch, water, habits, quickNote, photo, github, downloads, tokens, clipboard, stayAwake,
    colorDrop, network, cleanLink, folder, trash, worldClock, countdown, shot, volume, qrCode,
    calculator, units, appearanceToggle, shareClip, uptime, wordCount, base64, hashClip, ports, hideDesktop,
    powerTime, hostPeek, jsonPretty, uuidMake, stamp, weekNumber, localIP, brightness, soundSettings, lockScreen,
    sleepMac, urlEncode, urlDecode, caseFold, trimClip, sortLines, uniqueLines, reverseLines, bluetooth, focusToggle,
    hiddenFiles, ejectDisks, passMake, netPulse, finderPath, slugClip, joinLines, loadAvg, processCount, emptyCaches,
    wrapClip, fileURI, muteMic, nightShift, pingHost, extractURLs, emptyDownloads, markdownWrap, randomHex, brewOutdated,
    lineCount, titleCase, diskFree, terminalHere, flushDNS, hostName, sentenceCase, revealFinder, userName, invertClip,
    shotsFolder, caffeinate, screenRecorder, ocr, localUtilities, pdfWorkbench, teleprompter,
};

inline constexpr int widgetKindCount = 107;

// A closed range of widths in points.
struct WidthBounds {
    double lower = 0;
    double upper = 0;

    friend bool operator==(const WidthBounds&, const WidthBounds&) = default;
};

QString rawValue(WidgetKind kind);
template <> std::optional<WidgetKind> fromRawValue<WidgetKind>(const QString& raw);
// All 107 kinds in declaration order.
template <> const std::vector<WidgetKind>& allCases<WidgetKind>();
// The kinds the widget library offers: every kind but revenue, visitors and
// apps, in declaration order; a new list on each call.
std::vector<WidgetKind> availableWidgetKinds();

QString title(WidgetKind kind);
QString symbol(WidgetKind kind); // system symbol name
WidthBounds bounds(WidgetKind kind);
double defaultWidth(WidgetKind kind);
bool isDeskTool(WidgetKind kind);
inline QString id(WidgetKind kind) { return rawValue(kind); }

// JSON: the raw value as a single string; decoding throws JsonDecodeError on
// anything else. `what` names the value in the error message.
QJsonValue toJson(WidgetKind kind);
WidgetKind widgetKindFromJson(const QJsonValue& value, const QString& what = QStringLiteral("kind"));

inline size_t qHash(WidgetKind kind, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(kind), seed);
}

} // namespace pierlane

template <> struct std::hash<pierlane::WidgetKind> {
    size_t operator()(pierlane::WidgetKind kind) const noexcept { return std::hash<int>()(static_cast<int>(kind)); }
};
