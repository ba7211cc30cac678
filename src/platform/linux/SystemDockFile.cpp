/*
 * Reads, checks and writes a small ini-like text with a [General] section of preferences and a
 * [persistent-apps] section of numbered tiles. parse() turns bytes into a Document or reports the
 * first error it meets, so a Document it returns has unique keys, typed values and a url for every
 * tile. domain() relies on that check when it converts a Document into nested maps.
 * setPreference() edits a Document in place, and serialise() writes it out in the same grammar.
 * Callers of setPreference() have to apply isPreferenceKey() and isStorable() first, since it
 * checks neither.
 */
#include "platform/linux/SystemDockFile.h"

#include "foundation/TrimmedWhere.h"

#include <QStringDecoder>

#include <QHash>

#include <cmath>
#include <limits>

namespace pierlane::SystemDockFile {

namespace {

// Bounds the list checkApps() allocates and the tiles domain() builds from a number in the file.
constexpr qint64 maximumTiles = 4096;

// The file's small grammar is checked by hand rather than with regular
// expressions kept in function-local statics: the system Dock file is also
// read while the process is quitting, and a quit forced by a lost X
// connection runs the static destructors while that read may still be going
// on, which left it matching against a destroyed expression.

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Letters, digits and ". _ - \", at least one of them.
bool isKeyText(QStringView key)
{
    if (key.isEmpty())
        return false;
    for (QChar c : key) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != QLatin1Char('.') && c != QLatin1Char('_')
            && c != QLatin1Char('-') && c != QLatin1Char('\\'))
            return false;
    }
    return true;
}

// "<n>\url" or "<n>\tile-type", n from 1 to 999999 without leading zeros.
struct TileKey {
    qint64 index = 0;
    bool url = false;
};

std::optional<TileKey> tileKey(QStringView key)
{
    const qsizetype slash = key.indexOf(QLatin1Char('\\'));
    // The first test also guarantees that key is not empty before front() is read. Six digits
    // cannot overflow the index, and refusing a leading zero gives each tile one spelling and an
    // index of at least 1, which checkApps() needs for index - 1.
    if (slash < 1 || slash > 6 || key.front() == QLatin1Char('0'))
        return std::nullopt;
    TileKey result;
    for (QChar c : key.left(slash)) {
        if (!isAsciiDigit(c))
            return std::nullopt;
        result.index = result.index * 10 + (c.unicode() - '0');
    }
    const QStringView field = key.mid(slash + 1);
    if (field == QLatin1String("url"))
        result.url = true;
    else if (field != QLatin1String("tile-type"))
        return std::nullopt;
    return result;
}

// The digits starting at `position`; how many there are.
qsizetype digitRun(QStringView text, qsizetype position)
{
    qsizetype end = position;
    while (end < text.size() && isAsciiDigit(text[end]))
        ++end;
    return end - position;
}

qsizetype afterSign(QStringView text)
{
    return !text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-')) ? 1 : 0;
}

// [+-]digits
bool isIntegerText(QStringView text)
{
    const qsizetype start = afterSign(text);
    const qsizetype digits = digitRun(text, start);
    return digits > 0 && start + digits == text.size();
}

// [+-] then digits with an optional fraction, or a fraction alone, then an
// optional exponent [eE][+-]digits.
bool isDecimalText(QStringView text)
{
    qsizetype position = afterSign(text);
    const qsizetype whole = digitRun(text, position);
    position += whole;
    qsizetype fraction = 0;
    if (position < text.size() && text[position] == QLatin1Char('.')) {
        ++position;
        fraction = digitRun(text, position);
        position += fraction;
    }
    // One side of the point may be missing, so 5. and .5 pass, but a lone point does not.
    if (whole == 0 && fraction == 0)
        return false;
    if (position < text.size() && (text[position] == QLatin1Char('e') || text[position] == QLatin1Char('E'))) {
        ++position;
        position += afterSign(text.mid(position));
        const qsizetype exponent = digitRun(text, position);
        // 1e and 1e+ are refused here, and parseValue() then keeps them as plain text.
        if (exponent == 0)
            return false;
        position += exponent;
    }
    return position == text.size();
}

bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

QString trimmedBlanks(QStringView text)
{
    return trimmedWhere(text, [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }).toString();
}

// The order of the tests sets the type: 7 becomes an integer, 7.0 a double, true a bool, and "7"
// in quotes stays text. Whatever matches none of the forms is taken as text without quotes,
// including an empty value. Absent means malformed quoting or a number out of range.
std::optional<QVariant> parseValue(const QString& text)
{
    if (text.startsWith(QLatin1Char('"'))) {
        // The size test keeps a lone quote from serving as both the opening and the closing one.
        if (text.size() < 2 || !text.endsWith(QLatin1Char('"')))
            return std::nullopt;
        QString unescaped;
        const QStringView inner = QStringView(text).mid(1, text.size() - 2);
        for (qsizetype i = 0; i < inner.size(); ++i) {
            const QChar c = inner[i];
            if (c == QLatin1Char('"'))
                return std::nullopt;
            if (c == QLatin1Char('\\')) {
                // Here the closing quote was itself escaped, as in "a\", so the text has no end.
                if (i + 1 >= inner.size())
                    return std::nullopt;
                const QChar next = inner[++i];
                if (next != QLatin1Char('"') && next != QLatin1Char('\\'))
                    return std::nullopt;
                unescaped += next;
                continue;
            }
            unescaped += c;
        }
        return QVariant(unescaped);
    }
    if (text == QLatin1String("true"))
        return QVariant(true);
    if (text == QLatin1String("false"))
        return QVariant(false);
    if (isIntegerText(text)) {
        bool ok = false;
        const qlonglong integer = text.toLongLong(&ok);
        // An integer beyond 64 bits is an error and does not fall through to the double form,
        // which could lose digits.
        if (!ok)
            return std::nullopt; // out of range
        return QVariant(integer);
    }
    if (isDecimalText(text)) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return std::nullopt;
        return QVariant(number);
    }
    return QVariant(text);
}

bool checkGeneral(const Section& section, QString* error)
{
    for (const Entry& entry : section.entries) {
        if (!isPreferenceKey(entry.key))
            return fail(error, QStringLiteral("[General] cannot hold the key \"%1\"").arg(entry.key));
    }
    return true;
}

// Looks for size in a pass of its own, because it may stand after the tile keys. Each tile from 1
// to size needs a url, while tile-type is optional. Size 0 without tiles is valid.
bool checkApps(const Section& section, QString* error)
{
    std::optional<qint64> size;
    for (const Entry& entry : section.entries) {
        if (entry.key == QLatin1String("size")) {
            // The type test refuses size="3", whose value is text, and size=3.0, which is a
            // double.
            if (entry.value.typeId() != QMetaType::LongLong || entry.value.toLongLong() < 0
                || entry.value.toLongLong() > maximumTiles)
                return fail(error, QStringLiteral("[persistent-apps] size must be a whole number from 0 to %1")
                                       .arg(maximumTiles));
            size = entry.value.toLongLong();
        }
    }
    if (!size)
        return fail(error, QStringLiteral("[persistent-apps] has no size"));

    QList<bool> hasUrl(*size, false);
    for (const Entry& entry : section.entries) {
        if (entry.key == QLatin1String("size"))
            continue;
        const std::optional<TileKey> tile = tileKey(entry.key);
        if (!tile)
            return fail(error, QStringLiteral("[persistent-apps] cannot hold the key \"%1\"").arg(entry.key));
        const qint64 index = tile->index;
        if (index > *size)
            return fail(error, QStringLiteral("[persistent-apps] key \"%1\" lies beyond size").arg(entry.key));
        // An unquoted value that reads as a number or a bool has been typed as such and is refused
        // here.
        if (entry.value.typeId() != QMetaType::QString)
            return fail(error, QStringLiteral("[persistent-apps] \"%1\" must be text").arg(entry.key));
        if (tile->url) {
            if (entry.value.toString().isEmpty())
                return fail(error, QStringLiteral("[persistent-apps] \"%1\" is empty").arg(entry.key));
            hasUrl[index - 1] = true;
        }
    }
    // With size 3 and urls for 1 and 3, the flag at index 1 is still false and tile 2 is reported.
    for (qint64 i = 0; i < *size; ++i) {
        if (!hasUrl[i])
            return fail(error, QStringLiteral("[persistent-apps] tile %1 has no url").arg(i + 1));
    }
    return true;
}

// The result points into the document, so it holds only until the document changes.
const Section* findSection(const Document& document, const QString& name)
{
    for (const Section& section : document) {
        if (section.name == name)
            return &section;
    }
    return nullptr;
}

// Escapes what parseValue() unescapes: a"b becomes "a\"b". The quotes keep text such as true or 12
// from coming back as another type and preserve blanks at either end. Line breaks are not escaped.
QString quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString valueText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float: {
        // Seventeen significant digits are enough to read the same double back. 5.0 comes out as 5
        // and gets its .0 below, while 1e+20 has an exponent and stays.
        QString text = QString::number(value.toDouble(), 'g', 17);
        // Keep a double a double when it is read back.
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
            text += QLatin1String(".0");
        return text;
    }
    case QMetaType::QString:
        return quoted(value.toString());
    default:
        return QString::number(value.toLongLong());
    }
}

} // namespace

std::optional<Document> parse(const QByteArray& bytes, QString* error)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError() has an answer only after
    // it.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        fail(error, QStringLiteral("the file is not UTF-8 text"));
        return std::nullopt;
    }
    if (text.contains(QChar(0))) {
        fail(error, QStringLiteral("the file holds a NUL character"));
        return std::nullopt;
    }

    Document document;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype number = 0; number < lines.size(); ++number) {
        QString line = lines[number];
        // The carriage return is not one of the blanks trimmed next, so it goes first; otherwise
        // it would end up in the value.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line = trimmedBlanks(line);
        const QString where = QStringLiteral("line %1: ").arg(number + 1);
        // A comment takes a whole line; a # after a value is part of that value.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']'))) {
                fail(error, where + QStringLiteral("unclosed section header"));
                return std::nullopt;
            }
            const QString name = trimmedBlanks(QStringView(line).mid(1, line.size() - 2));
            if (name != generalSection && name != appsSection) {
                fail(error, where + QStringLiteral("unknown section [%1]").arg(name));
                return std::nullopt;
            }
            if (findSection(document, name)) {
                fail(error, where + QStringLiteral("section [%1] appears twice").arg(name));
                return std::nullopt;
            }
            document.append(Section{name, {}});
            continue;
        }
        // The first = divides the line, so a=b=c gives the key a and the text b=c.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            fail(error, where + QStringLiteral("expected key=value"));
            return std::nullopt;
        }
        if (document.isEmpty()) {
            fail(error, where + QStringLiteral("a key outside any section"));
            return std::nullopt;
        }
        const QString key = trimmedBlanks(QStringView(line).left(equals));
        if (!isKeyText(key)) {
            fail(error, where + QStringLiteral("invalid key \"%1\"").arg(key));
            return std::nullopt;
        }
        const std::optional<QVariant> value = parseValue(trimmedBlanks(QStringView(line).mid(equals + 1)));
        if (!value) {
            fail(error, where + QStringLiteral("invalid value for \"%1\"").arg(key));
            return std::nullopt;
        }
        // A key belongs to the last header read. The reference is taken anew for each line,
        // because appending a section may move the others.
        Section& section = document.last();
        for (const Entry& existing : section.entries) {
            if (existing.key == key) {
                fail(error, where + QStringLiteral("key \"%1\" appears twice").arg(key));
                return std::nullopt;
            }
        }
        section.entries.append(Entry{key, *value});
    }

    for (const Section& section : document) {
        const bool ok = section.name == generalSection ? checkGeneral(section, error) : checkApps(section, error);
        if (!ok)
            return std::nullopt;
    }
    return document;
}

// Turns the flat tile keys into nested maps: the url of tile 1 ends up in the first list item
// under tile-data, file-data and _CFURLString. A tile section of size 0 gives an empty list under
// appsKey, while no such section leaves appsKey out. In a parsed document no preference can
// collide with appsKey, because isPreferenceKey() refuses that name.
QVariantMap domain(const Document& document)
{
    QVariantMap result;
    if (const Section* general = findSection(document, generalSection)) {
        for (const Entry& entry : general->entries)
            result.insert(entry.key, entry.value);
    }
    if (const Section* apps = findSection(document, appsSection)) {
        qint64 size = 0;
        QHash<qint64, QString> urls;
        QHash<qint64, QString> types;
        for (const Entry& entry : apps->entries) {
            if (entry.key == QLatin1String("size")) {
                size = entry.value.toLongLong();
                continue;
            }
            // The document was checked when it was parsed: every other key is a tile's.
            const std::optional<TileKey> tile = tileKey(entry.key);
            if (!tile)
                continue;
            (tile->url ? urls : types).insert(tile->index, entry.value.toString());
        }
        QVariantList tiles;
        // Tiles are taken by number, so the order of their lines in the file does not matter.
        for (qint64 index = 1; index <= size; ++index) {
            QVariantMap fileData{{QStringLiteral("_CFURLString"), urls.value(index)}};
            QVariantMap tile{{QStringLiteral("tile-data"), QVariantMap{{QStringLiteral("file-data"), fileData}}}};
            if (types.contains(index))
                tile.insert(QStringLiteral("tile-type"), types.value(index));
            tiles.append(tile);
        }
        result.insert(appsKey, tiles);
    }
    return result;
}

bool isStorable(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // Entries hold signed 64-bit integers, which a larger value would not fit.
        return value.toULongLong() <= quint64(std::numeric_limits<qint64>::max());
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(value.toDouble());
    case QMetaType::QString: {
        // A line break would split the entry over two lines, since quoted() leaves it as it is,
        // and parse() refuses a NUL anywhere in the file.
        const QString text = value.toString();
        return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) && !text.contains(QChar(0));
    }
    default:
        return false;
    }
}

bool isPreferenceKey(const QString& key)
{
    // appsKey is reserved for the list domain() builds, and the backslash marks tile keys.
    return key != appsKey && !key.contains(QLatin1Char('\\')) && isKeyText(key);
}

// An invalid value removes the key; a valid one replaces the old value in its place or is added at
// the end. A document without [General] gets one in front, but not for a removal. Removing the
// last entry leaves the empty section behind.
void setPreference(Document& document, const QString& key, const QVariant& given)
{
    // Entries hold the types the parser gives: qlonglong, double, bool, text.
    QVariant value = given;
    if (value.typeId() == QMetaType::Float)
        value = QVariant(value.toDouble());
    else if (value.isValid() && value.typeId() != QMetaType::Bool && value.typeId() != QMetaType::Double
             && value.typeId() != QMetaType::QString)
        value = QVariant(value.toLongLong());
    Section* general = nullptr;
    for (Section& section : document) {
        if (section.name == generalSection)
            general = &section;
    }
    if (!general) {
        if (!value.isValid())
            return;
        document.prepend(Section{generalSection, {}});
        // The pointer is taken after the prepend, which may move the sections.
        general = &document.first();
    }
    for (qsizetype i = 0; i < general->entries.size(); ++i) {
        if (general->entries[i].key == key) {
            if (value.isValid())
                general->entries[i].value = value;
            else
                general->entries.removeAt(i);
            return;
        }
    }
    if (value.isValid())
        general->entries.append(Entry{key, value});
}

// Keeps the order of sections and entries. Comments in a parsed file are not part of the Document,
// so they do not come back.
QByteArray serialise(const Document& document)
{
    QString text;
    for (const Section& section : document) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QLatin1Char('[') + section.name + QLatin1String("]\n");
        for (const Entry& entry : section.entries)
            text += entry.key + QLatin1Char('=') + valueText(entry.value) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

} // namespace pierlane::SystemDockFile
