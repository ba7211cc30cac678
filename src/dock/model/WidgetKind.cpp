/*
 * Answers per-kind questions from one compile-time table whose row index equals the enumerator's
 * value. Lookups by kind go through info() straight to a row, while the reverse lookup from text
 * uses a hash built from the same rows on first use. Compile-time checks tie the table to the
 * enum, so a misplaced or absent row stops the build instead of giving one widget another's title
 * or widths. JSON goes through the raw value in both directions. The desk tool test is the
 * exception: it holds its own list of kinds.
 */
#include "dock/model/WidgetKind.h"

#include "foundation/Json.h"

#include <QHash>
#include <QLatin1StringView>

#include <array>

namespace pierlane {

namespace {

// One table row. Text is held as const char* because the table is constexpr and is examined by a
// static_assert, which a QString member would rule out. The literals live as long as the program,
// so a row owns nothing and can be handed out by reference.
struct KindInfo {
    WidgetKind kind;
    // Both the stored JSON text and the key of the reverse lookup: changing it makes values saved
    // with the old text undecodable.
    const char* raw;
    const char* title;
    // Not unique, so a symbol cannot be turned back into a kind: calendar and weekNumber share
    // "calendar", and "network" is the symbol of hostPeek while the network kind uses "wifi".
    const char* symbol;
    double defaultWidth;
    double minimum;
    double maximum;
};

// One row per kind, in declaration order: raw value, title, symbol name,
// default, minimum and maximum width.
constexpr std::array<KindInfo, widgetKindCount> kinds{{
    {WidgetKind::clock, "clock", "Clock & date", "clock", 90, 80, 180},
    {WidgetKind::weather, "weather", "Weather", "cloud.sun", 100, 90, 240},
    {WidgetKind::apps, "apps", "App shortcuts", "square.grid.2x2", 152, 76, 480},
    {WidgetKind::activity, "activity", "Daily progress", "chart.pie", 60, 60, 180},
    {WidgetKind::music, "music", "Now playing", "music.note", 200, 170, 500},
    {WidgetKind::focus, "focus", "Focus timer", "timer", 124, 90, 210},
    {WidgetKind::calendar, "calendar", "Next event", "calendar", 180, 120, 280},
    {WidgetKind::files, "files", "File shelf", "tray", 72, 65, 210},
    {WidgetKind::battery, "battery", "Battery", "battery.75percent", 64, 60, 170},
    {WidgetKind::cpu, "cpu", "CPU", "cpu", 136, 110, 220},
    {WidgetKind::memory, "memory", "Memory", "memorychip", 64, 60, 170},
    {WidgetKind::reminders, "reminders", "Reminders", "checklist", 250, 200, 420},
    {WidgetKind::controls, "controls", "System controls", "switch.2", 200, 200, 440},
    {WidgetKind::search, "search", "Search web", "magnifyingglass", 210, 180, 380},
    {WidgetKind::revenue, "revenue", "Revenue", "chart.line.uptrend.xyaxis", 210, 150, 340},
    {WidgetKind::visitors, "visitors", "Visitors", "person.2", 190, 150, 340},
    {WidgetKind::storage, "storage", "Storage", "internaldrive", 64, 60, 170},
    {WidgetKind::emoji, "emoji", "Emoji palette", "face.smiling", 196, 160, 300},
    {WidgetKind::recording, "recording", "Voice recorder", "waveform", 240, 220, 400},
    {WidgetKind::fileSearch, "fileSearch", "Find files", "doc.text.magnifyingglass", 210, 180, 380},
    {WidgetKind::stopwatch, "stopwatch", "Stopwatch", "stopwatch", 160, 148, 260},
    {WidgetKind::water, "water", "Water reminder", "drop", 100, 90, 180},
    {WidgetKind::habits, "habits", "Habit tracker", "circle.grid.3x3", 160, 140, 280},
    {WidgetKind::quickNote, "quickNote", "Quick note", "note.text", 190, 160, 360},
    {WidgetKind::photo, "photo", "Photo", "photo", 150, 100, 320},
    {WidgetKind::github, "github", "GitHub activity", "chevron.left.forwardslash.chevron.right", 200, 150, 400},
    {WidgetKind::downloads, "downloads", "Downloads", "arrow.down.to.line", 156, 120, 280},
    {WidgetKind::tokens, "tokens", "Token usage", "number.circle", 146, 110, 260},
    {WidgetKind::clipboard, "clipboard", "Clipboard", "doc.on.clipboard", 168, 140, 280},
    {WidgetKind::stayAwake, "stayAwake", "Stay awake", "cup.and.saucer", 132, 110, 200},
    {WidgetKind::colorDrop, "colorDrop", "Color drop", "eyedropper", 148, 120, 220},
    {WidgetKind::network, "network", "Network", "wifi", 140, 120, 220},
    {WidgetKind::cleanLink, "cleanLink", "Clean link", "link.badge.plus", 156, 140, 260},
    {WidgetKind::folder, "folder", "Folder", "folder", 156, 120, 260},
    {WidgetKind::trash, "trash", "Trash", "trash", 128, 110, 200},
    {WidgetKind::worldClock, "worldClock", "World clock", "globe", 176, 150, 280},
    {WidgetKind::countdown, "countdown", "Countdown", "hourglass", 148, 130, 240},
    {WidgetKind::shot, "shot", "Screenshot", "camera.viewfinder", 140, 120, 220},
    {WidgetKind::volume, "volume", "Volume", "speaker.wave.2", 168, 140, 240},
    {WidgetKind::qrCode, "qrCode", "QR clip", "qrcode", 140, 120, 200},
    {WidgetKind::calculator, "calculator", "Calculator", "plus.forwardslash.minus", 188, 160, 260},
    {WidgetKind::units, "units", "Units", "arrow.left.arrow.right", 176, 150, 260},
    {WidgetKind::appearanceToggle, "appearanceToggle", "Appearance", "circle.lefthalf.filled", 140, 120, 200},
    {WidgetKind::shareClip, "shareClip", "Share clip", "square.and.arrow.up", 148, 130, 220},
    {WidgetKind::uptime, "uptime", "Uptime", "clock.arrow.circlepath", 140, 120, 200},
    {WidgetKind::wordCount, "wordCount", "Word count", "text.word.spacing", 148, 130, 220},
    {WidgetKind::base64, "base64", "Base64", "lock.doc", 148, 130, 220},
    {WidgetKind::hashClip, "hashClip", "Hash clip", "number", 160, 140, 240},
    {WidgetKind::ports, "ports", "Open ports", "point.3.connected.trianglepath.dotted", 168, 140, 260},
    {WidgetKind::hideDesktop, "hideDesktop", "Hide desktop", "menubar.dock.rectangle", 148, 130, 220},
    {WidgetKind::powerTime, "powerTime", "Power time", "bolt.batteryblock", 148, 130, 220},
    {WidgetKind::hostPeek, "hostPeek", "Link host", "network", 148, 130, 220},
    {WidgetKind::jsonPretty, "jsonPretty", "Pretty JSON", "curlybraces", 148, 130, 220},
    {WidgetKind::uuidMake, "uuidMake", "New UUID", "barcode", 160, 140, 240},
    {WidgetKind::stamp, "stamp", "Timestamp", "calendar.badge.clock", 160, 140, 240},
    {WidgetKind::weekNumber, "weekNumber", "Week", "calendar", 120, 110, 180},
    {WidgetKind::localIP, "localIP", "Local IP", "laptopcomputer", 160, 140, 240},
    {WidgetKind::brightness, "brightness", "Brightness", "sun.max", 168, 140, 240},
    {WidgetKind::soundSettings, "soundSettings", "Sound", "slider.horizontal.3", 140, 120, 200},
    {WidgetKind::lockScreen, "lockScreen", "Lock", "lock.fill", 120, 110, 180},
    {WidgetKind::sleepMac, "sleepMac", "Sleep", "moon.zzz", 120, 110, 180},
    {WidgetKind::urlEncode, "urlEncode", "URL encode", "percent", 148, 130, 220},
    {WidgetKind::urlDecode, "urlDecode", "URL decode", "textformat.abc", 148, 130, 220},
    {WidgetKind::caseFold, "caseFold", "Case fold", "textformat.size", 148, 130, 220},
    {WidgetKind::trimClip, "trimClip", "Trim clip", "eraser", 140, 120, 200},
    {WidgetKind::sortLines, "sortLines", "Sort lines", "arrow.up.arrow.down", 140, 120, 200},
    {WidgetKind::uniqueLines, "uniqueLines", "Unique lines", "list.bullet", 140, 120, 200},
    {WidgetKind::reverseLines, "reverseLines", "Reverse lines", "arrow.uturn.down", 140, 120, 200},
    {WidgetKind::bluetooth, "bluetooth", "Bluetooth", "wave.3.right", 140, 120, 200},
    {WidgetKind::focusToggle, "focusToggle", "Focus", "moon", 140, 120, 200},
    {WidgetKind::hiddenFiles, "hiddenFiles", "Hidden files", "eye.slash", 148, 130, 220},
    {WidgetKind::ejectDisks, "ejectDisks", "Eject disks", "eject", 156, 130, 240},
    {WidgetKind::passMake, "passMake", "Passphrase", "key", 160, 140, 240},
    {WidgetKind::netPulse, "netPulse", "Net pulse", "waveform.path.ecg", 160, 140, 240},
    {WidgetKind::finderPath, "finderPath", "File manager path", "doc.text.magnifyingglass", 176, 150, 280},
    {WidgetKind::slugClip, "slugClip", "Slug clip", "textformat.abc.dottedunderline", 148, 130, 220},
    {WidgetKind::joinLines, "joinLines", "Join lines", "text.append", 148, 130, 220},
    {WidgetKind::loadAvg, "loadAvg", "Load avg", "chart.bar", 148, 130, 220},
    {WidgetKind::processCount, "processCount", "Processes", "cpu", 140, 120, 200},
    {WidgetKind::emptyCaches, "emptyCaches", "Empty caches", "internaldrive", 160, 140, 240},
    {WidgetKind::wrapClip, "wrapClip", "Wrap clip", "text.alignleft", 148, 130, 220},
    {WidgetKind::fileURI, "fileURI", "File URI", "link", 168, 140, 260},
    {WidgetKind::muteMic, "muteMic", "Mute mic", "mic.slash", 140, 120, 200},
    {WidgetKind::nightShift, "nightShift", "Night Shift", "sunset", 148, 130, 220},
    {WidgetKind::pingHost, "pingHost", "Ping host", "dot.radiowaves.left.and.right", 160, 140, 240},
    {WidgetKind::extractURLs, "extractURLs", "Extract URLs", "link.circle", 160, 140, 240},
    {WidgetKind::emptyDownloads, "emptyDownloads", "Empty Downloads", "arrow.down.to.line", 168, 150, 260},
    {WidgetKind::markdownWrap, "markdownWrap", "Markdown wrap", "text.quote", 160, 140, 240},
    {WidgetKind::randomHex, "randomHex", "Random hex", "paintpalette", 148, 130, 220},
    {WidgetKind::brewOutdated, "brewOutdated", "Brew outdated", "shippingbox", 160, 140, 240},
    {WidgetKind::lineCount, "lineCount", "Line count", "list.number", 140, 120, 200},
    {WidgetKind::titleCase, "titleCase", "Title case", "textformat", 148, 130, 220},
    {WidgetKind::diskFree, "diskFree", "Disk free", "externaldrive", 148, 130, 220},
    {WidgetKind::terminalHere, "terminalHere", "Terminal here", "terminal", 160, 140, 240},
    {WidgetKind::flushDNS, "flushDNS", "Flush DNS", "arrow.triangle.2.circlepath", 148, 130, 220},
    {WidgetKind::hostName, "hostName", "Hostname", "desktopcomputer", 160, 140, 240},
    {WidgetKind::sentenceCase, "sentenceCase", "Sentence case", "textformat.abc", 160, 140, 240},
    {WidgetKind::revealFinder, "revealFinder", "Reveal file manager", "eye", 160, 140, 240},
    {WidgetKind::userName, "userName", "Username", "person", 148, 130, 220},
    {WidgetKind::invertClip, "invertClip", "Invert clip", "arrow.up.arrow.down.circle", 148, 130, 220},
    {WidgetKind::shotsFolder, "shotsFolder", "Screenshots", "photo.on.rectangle", 160, 140, 240},
    {WidgetKind::caffeinate, "caffeinate", "Caffeinate", "cup.and.saucer.fill", 160, 140, 240},
    {WidgetKind::screenRecorder, "screenRecorder", "Screen recorder", "record.circle", 188, 160, 280},
    {WidgetKind::ocr, "ocr", "Text recognition", "text.viewfinder", 188, 160, 280},
    {WidgetKind::localUtilities, "localUtilities", "Local utilities", "wrench.and.screwdriver", 188, 160, 280},
    {WidgetKind::pdfWorkbench, "pdfWorkbench", "PDF workbench", "doc.richtext", 188, 160, 280},
    {WidgetKind::teleprompter, "teleprompter", "Teleprompter", "text.alignleft", 188, 160, 280},
}};

// Walks the table during compilation. Since info() indexes by enumerator value, two swapped rows
// would silently exchange the data of two kinds. A row left out is caught too: the array fills its
// last place with zeros, whose kind reads as clock, 0, where 106 is expected.
constexpr bool tableFollowsDeclarationOrder()
{
    for (int i = 0; i < widgetKindCount; ++i) {
        if (static_cast<int>(kinds[i].kind) != i)
            return false;
        // Negated as a whole so that a NaN width fails as well. Both ends are allowed: clock
        // passes with 80 <= 90 <= 180, and controls with 200 <= 200 <= 440.
        if (!(kinds[i].minimum <= kinds[i].defaultWidth && kinds[i].defaultWidth <= kinds[i].maximum))
            return false;
    }
    return true;
}
static_assert(tableFollowsDeclarationOrder());
// Pins the count to the enum: teleprompter has the value 106 and the count is 107. Inserting a
// kind before it without raising widgetKindCount breaks this line. Appending a kind after it and
// raising the count breaks it too, until the new last kind is named here.
static_assert(static_cast<int>(WidgetKind::teleprompter) == widgetKindCount - 1);

// A direct index, with no search and no range check. `kind` must be a declared enumerator: a
// number outside 0 to 106 cast to WidgetKind would read beyond the array. Text should come in
// through fromRawValue(), which yields only kinds found in the table.
const KindInfo& info(WidgetKind kind)
{
    return kinds[static_cast<size_t>(kind)];
}

} // namespace

QString rawValue(WidgetKind kind)
{
    // A Latin-1 view turns each byte into one character, so the texts in the table have to stay
    // ASCII: an accented letter stored as two UTF-8 bytes would come out as two wrong characters.
    // title() and symbol() depend on the same rule.
    return QLatin1StringView(info(kind).raw);
}

// The inverse of rawValue(). The comparison is exact and case-sensitive: "fileSearch" gives a
// kind, "filesearch" gives nullopt.
template <> std::optional<WidgetKind> fromRawValue<WidgetKind>(const QString& raw)
{
    // Built on the first call, and the language makes that initialisation thread-safe. Afterwards
    // the hash is only read, so lookups from several threads need no lock.
    static const QHash<QString, WidgetKind> byRaw = [] {
        QHash<QString, WidgetKind> table;
        table.reserve(widgetKindCount);
        // insert() replaces the value of an existing key. If two rows shared a raw text, the later
        // one would win and the earlier kind would come back as the other, so raw texts must stay
        // distinct.
        for (const KindInfo& row : kinds)
            table.insert(QLatin1StringView(row.raw), row.kind);
        return table;
    }();
    const auto it = byRaw.constFind(raw);
    // The miss is tested explicitly because a plain value() lookup would return a zero-initialised
    // kind, which is clock, for an unknown text.
    if (it == byRaw.constEnd())
        return std::nullopt;
    return *it;
}

// Position i holds the kind whose value is i, as the table order is asserted. The reference stays
// valid until the program's statics are destroyed, so callers can iterate over it without copying.
template <> const std::vector<WidgetKind>& allCases<WidgetKind>()
{
    static const std::vector<WidgetKind> all = [] {
        std::vector<WidgetKind> list;
        list.reserve(widgetKindCount);
        for (const KindInfo& row : kinds)
            list.push_back(row.kind);
        return list;
    }();
    return all;
}

// Yields 104 of the 107 kinds, so a position here is not an enumerator value: apps, 2, is skipped,
// which puts activity, 3, at position 2. Use allCases() where the index has to match the kind.
std::vector<WidgetKind> availableWidgetKinds()
{
    std::vector<WidgetKind> list;
    // Room for the full table is a little more than needed, but it keeps push_back() from
    // reallocating.
    list.reserve(widgetKindCount);
    for (const KindInfo& row : kinds) {
        // Retired kinds: they still decode, but the library no longer offers them.
        if (row.kind == WidgetKind::revenue || row.kind == WidgetKind::visitors || row.kind == WidgetKind::apps)
            continue;
        list.push_back(row.kind);
    }
    return list;
}

QString title(WidgetKind kind)
{
    return QLatin1StringView(info(kind).title);
}

QString symbol(WidgetKind kind)
{
    return QLatin1StringView(info(kind).symbol);
}

// Lower end first, as WidthBounds declares its fields. The compile-time check guarantees lower <=
// upper, so the pair can go to a clamp as it is; music gives 170 to 500.
WidthBounds bounds(WidgetKind kind)
{
    return {info(kind).minimum, info(kind).maximum};
}

// Lies within bounds(kind) by the same check, so it needs no clamping: music starts at 200,
// between 170 and 500.
double defaultWidth(WidgetKind kind)
{
    return info(kind).defaultWidth;
}

// Names its kinds one by one instead of testing for a range of enumerator values, so the answer
// does not change when kinds are added or moved.
bool isDeskTool(WidgetKind kind)
{
    switch (kind) {
    case WidgetKind::screenRecorder:
    case WidgetKind::ocr:
    case WidgetKind::localUtilities:
    case WidgetKind::pdfWorkbench:
    case WidgetKind::teleprompter:
        return true;
    // A new kind lands here without a compiler warning, because the default label covers it. A new
    // desk tool has to be added to the cases above.
    default:
        return false;
    }
}

QJsonValue toJson(WidgetKind kind)
{
    // The string converts implicitly to a JSON string value, so clock is written as "clock" and
    // never as its number. Reordering the enum therefore leaves stored data readable.
    return rawValue(kind);
}

WidgetKind widgetKindFromJson(const QJsonValue& value, const QString& what)
{
    // Handing over fromRawValue as the parser makes decoding accept the very texts that rawValue()
    // writes, including those of the three kinds availableWidgetKinds() leaves out.
    return json::toEnum<WidgetKind>(value, what, fromRawValue<WidgetKind>);
}

} // namespace pierlane
