/*
 * Turns the bytes of a .desktop file into a DesktopEntry and later its Exec value into an argument
 * list. readGroup checks the shape of the whole file and keeps the raw text of the wanted keys;
 * parse decodes those into fields, with a translation chosen by localeSuffixes. expandExec works
 * in two stages: splitExec applies the quoting rules and leaves field codes as pieces, then the
 * pieces are filled from the entry and the targets. Decoding happens in layers, string escapes
 * first and Exec quoting second, and the order matters. Malformed input gives an empty optional
 * rather than a partial result.
 */
#include "platform/DesktopEntry.h"

#include "foundation/SafeFileRead.h"
#include "foundation/TrimmedWhere.h"

#include <QFileInfo>
#include <QList>
#include <QUrl>

#include <algorithm>
#include <deque>
#include <vector>

namespace pierlane {

namespace {

constexpr qint64 maximumFileBytes = SafeFileRead::oneMebibyte;
constexpr QByteArrayView desktopEntryGroup = "Desktop Entry";

// The bytes QByteArray::trimmed and, among ASCII, QString::trimmed take off.
constexpr bool isTrimmedSpace(char c)
{
    // The range from tab to carriage return is the bytes 9 to 13, so it takes in line feed,
    // vertical tab and form feed too.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

QByteArrayView trimmedView(QByteArrayView bytes)
{
    return trimmedWhere(bytes, isTrimmedSpace);
}

bool isAscii(QByteArrayView bytes)
{
    // Where char is signed, a byte such as 0xC3 is negative and would pass as less than 0x80
    // without the cast.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The values of the keys read from an entry: at most a few dozen, looked up
// by name in order.
class GroupValues {
public:
    void add(QByteArrayView key, QString value) { m_pairs.emplace_back(key.toByteArray(), std::move(value)); }
    // The pointer leads into m_pairs and holds only until the next add(). Null means the key is
    // absent, which value() cannot tell from a key with empty text.
    const QString* find(QByteArrayView key) const
    {
        for (const auto& [name, value] : m_pairs) {
            if (name == key)
                return &value;
        }
        return nullptr;
    }
    QString value(QByteArrayView key) const
    {
        const QString* found = find(key);
        return found ? *found : QString();
    }

private:
    std::vector<std::pair<QByteArray, QString>> m_pairs;
};

// The key/value pairs of the [Desktop Entry] group ("Name[de]" is its own
// key) that `wanted` names, or nothing when the file does not have the shape
// of a desktop entry. Every line is checked as before, but only the wanted
// keys become strings: a translated entry has hundreds of keys (a name,
// comment and keywords in each language) of which a reader takes a dozen.
std::optional<GroupValues> readGroup(const QByteArray& content, const QList<QByteArray>& wanted)
{
    GroupValues keys;
    // Every key of the group as its text reads in UTF-8, for the check that
    // none appears twice; a key that is not plain ASCII is read as text first
    // (an invalid sequence or a non-ASCII space at its ends reads as that
    // text does), and kept here.
    std::vector<QByteArrayView> groupKeys;
    // A deque does not move its elements when it grows at the end, so the views in groupKeys that
    // point into these arrays stay valid.
    std::deque<QByteArray> textKeys;
    bool seenGroup = false;
    bool inEntryGroup = false;
    const qsizetype size = content.size();
    // The bound includes `size` so that a last line without a newline is read. For "a\n" the
    // starts are 0 and 2; the second gives an empty line, which is skipped, and start becomes 3.
    for (qsizetype start = 0; start <= size;) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0)
            end = size;
        QByteArrayView line(content.constData() + start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArrayView trimmed = trimmedView(line);
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        if (trimmed.startsWith('[')) {
            // A lone "[" is refused here too, so the slice below has a length of at least zero.
            if (!trimmed.endsWith(']'))
                return std::nullopt;
            const bool entryGroup = trimmed.sliced(1, trimmed.size() - 2) == desktopEntryGroup;
            if (!seenGroup && !entryGroup)
                return std::nullopt; // the entry's group comes first
            if (seenGroup && entryGroup)
                return std::nullopt; // a group appears once
            seenGroup = true;
            inEntryGroup = entryGroup;
            continue;
        }
        // The first '=' splits the line, so a value may contain more of them. A line without one,
        // or beginning with one, makes the whole file malformed, in later groups as well.
        const qsizetype equals = line.indexOf('=');
        if (!seenGroup || equals <= 0)
            return std::nullopt;
        QByteArrayView key = trimmedView(line.first(equals));
        if (!isAscii(key)) {
            textKeys.push_back(QString::fromUtf8(line.first(equals)).trimmed().toUtf8());
            key = textKeys.back();
        }
        if (key.isEmpty() || key.contains(' '))
            return std::nullopt;
        // Keys of other groups have been checked for shape by now but are not collected, so an
        // Exec in an action's group is no duplicate of the entry's own.
        if (!inEntryGroup)
            continue;
        groupKeys.push_back(key);
        if (std::none_of(wanted.begin(), wanted.end(), [key](const QByteArray& name) { return name == key; }))
            continue;
        // Blanks before the value are dropped, while those after it stay: "Name= Files " gives
        // "Files " with its last space.
        QByteArrayView value = line.sliced(equals + 1);
        qsizetype blank = 0;
        while (blank < value.size() && (value[blank] == ' ' || value[blank] == '\t'))
            ++blank;
        keys.add(key, QString::fromUtf8(value.sliced(blank)));
    }
    if (!seenGroup)
        return std::nullopt;
    // Sorting puts equal keys side by side. The list holds unwanted keys as well, so a repeated
    // key refuses the file even if nobody reads it; "Name" and "Name[de]" count as different.
    std::sort(groupKeys.begin(), groupKeys.end());
    if (std::adjacent_find(groupKeys.begin(), groupKeys.end()) != groupKeys.end())
        return std::nullopt; // a key appears once in a group
    return keys;
}

// The keys an entry is read from, with the translations `suffixes` name of
// the localized ones.
QList<QByteArray> entryKeys(const QStringList& suffixes)
{
    // readGroup drops whatever is not named in these two tables, so a key newly read in parse()
    // must be added here or it will look absent.
    static const char* const plain[] = {"Type", "Exec", "TryExec", "Path", "StartupWMClass", "OnlyShowIn",
                                        "NotShowIn", "Categories", "Terminal", "NoDisplay", "Hidden"};
    static const char* const localized[] = {"Name", "GenericName", "Icon"};
    QList<QByteArray> keys;
    // Eleven plain keys, and three localized ones each with its suffixes: for "de_DE" there are
    // two suffixes, so 11 + 3 * 3 = 20.
    keys.reserve(qsizetype(std::size(plain) + std::size(localized) * (1 + suffixes.size())));
    for (const char* key : plain)
        keys.append(QByteArray(key));
    for (const char* key : localized) {
        keys.append(QByteArray(key));
        for (const QString& suffix : suffixes)
            keys.append(QByteArray(key) + '[' + suffix.toUtf8() + ']');
    }
    return keys;
}

// Decodes \s \n \t \r \\ ; any other backslash is kept as written so that a
// later stage (the Exec quoting, a list separator) can read it.
QString unescape(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        // A backslash that ends the text has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        const QChar next = raw[i + 1];
        switch (next.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        // Both backslashes are consumed as a pair, so the second cannot start an escape of its
        // own: the five characters a\\sb become a\sb, not a backslash and a space.
        case '\\': out += QLatin1Char('\\'); break;
        default: out += c; out += next; break;
        }
        ++i;
    }
    return out;
}

// A list value: items separated by ';' (the last may end with one), "\;" a
// literal semicolon.
QStringList unescapeList(const QString& raw)
{
    QStringList items;
    QString current;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == QLatin1Char('\\') && i + 1 < raw.size() && raw[i + 1] == QLatin1Char(';')) {
            current += QLatin1Char(';');
            ++i;
        } else if (c == QLatin1Char('\\') && i + 1 < raw.size()) {
            current += c;
            current += raw[i + 1];
            ++i;
        } else if (c == QLatin1Char(';')) {
            // An empty item between two separators is kept: "A;;B" gives three items. A final
            // separator adds none, because `current` is empty when the loop ends.
            items.append(unescape(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        items.append(unescape(current));
    return items;
}

// The match is exact and sees the raw text, so "True" or "true " is no boolean. parse() then
// refuses the entry, while declaresHidden() takes it as not hidden.
std::optional<bool> parseBoolean(const QString& raw)
{
    if (raw == QLatin1String("true") || raw == QLatin1String("1"))
        return true;
    if (raw == QLatin1String("false") || raw == QLatin1String("0"))
        return false;
    return std::nullopt;
}

} // namespace

QString DesktopEntry::messagesLocale()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        // A variable set to empty text counts as unset and the next one is tried.
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QStringList DesktopEntry::localeSuffixes(const QString& locale)
{
    // The locale is taken apart from its end. "de_DE.UTF-8@euro" loses "euro", then ".UTF-8", and
    // "de_DE" splits into "de" and "DE"; the result is de_DE@euro, de_DE, de@euro, de.
    QString rest = locale;
    QString modifier;
    if (const qsizetype at = rest.indexOf(QLatin1Char('@')); at >= 0) {
        modifier = rest.mid(at + 1);
        rest.truncate(at);
    }
    if (const qsizetype dot = rest.indexOf(QLatin1Char('.')); dot >= 0)
        rest.truncate(dot);
    QString lang = rest;
    QString country;
    if (const qsizetype underscore = rest.indexOf(QLatin1Char('_')); underscore >= 0) {
        lang = rest.left(underscore);
        country = rest.mid(underscore + 1);
    }
    // The encoding is already gone here, so "C.UTF-8" is caught as well. With no suffixes, the
    // untranslated keys are used.
    if (lang.isEmpty() || lang == QLatin1String("C") || lang == QLatin1String("POSIX"))
        return {};

    QStringList suffixes;
    if (!country.isEmpty() && !modifier.isEmpty())
        suffixes.append(lang + QLatin1Char('_') + country + QLatin1Char('@') + modifier);
    if (!country.isEmpty())
        suffixes.append(lang + QLatin1Char('_') + country);
    if (!modifier.isEmpty())
        suffixes.append(lang + QLatin1Char('@') + modifier);
    suffixes.append(lang);
    return suffixes;
}

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray& content, const QString& filePath, const QString& locale)
{
    const QStringList suffixes = localeSuffixes(locale);
    const std::optional<GroupValues> group = readGroup(content, entryKeys(suffixes));
    if (!group)
        return std::nullopt;
    const GroupValues& keys = *group;

    const auto string = [&](const char* key) { return unescape(keys.value(key)); };
    const auto localized = [&](const char* key) {
        for (const QString& suffix : suffixes) {
            // Presence decides, not content: a translation that is present but empty wins over the
            // less specific ones and the plain key.
            if (const QString* found = keys.find(QByteArray(key) + '[' + suffix.toUtf8() + ']'))
                return unescape(*found);
        }
        return unescape(keys.value(key));
    };

    DesktopEntry entry;
    entry.filePath = filePath;
    entry.id = QFileInfo(filePath).fileName();
    entry.type = string("Type");
    entry.name = localized("Name");
    // Type needs text, but Name needs only to be present, so an empty "Name=" passes. A translated
    // name alone does not replace the plain key.
    if (entry.type.isEmpty() || !keys.find("Name"))
        return std::nullopt;
    entry.genericName = localized("GenericName");
    entry.icon = localized("Icon");
    entry.exec = string("Exec");
    if (entry.type == QLatin1String("Application") && entry.exec.isEmpty())
        return std::nullopt;
    entry.tryExec = string("TryExec");
    entry.workingDirectory = string("Path");
    entry.startupWMClass = string("StartupWMClass");
    // Lists are passed on raw, because decoding them first would turn \\; into \; and hide a
    // separator.
    entry.onlyShowIn = unescapeList(keys.value("OnlyShowIn"));
    entry.notShowIn = unescapeList(keys.value("NotShowIn"));
    entry.categories = unescapeList(keys.value("Categories"));

    const std::pair<const char*, bool*> booleans[] = {
        {"Terminal", &entry.terminal}, {"NoDisplay", &entry.noDisplay}, {"Hidden", &entry.hidden}};
    for (const auto& [key, field] : booleans) {
        // An absent key leaves the field at its default of false; one that is present but
        // unreadable refuses the entry.
        const QString* raw = keys.find(key);
        if (!raw)
            continue;
        const std::optional<bool> value = parseBoolean(*raw);
        if (!value)
            return std::nullopt;
        *field = *value;
    }
    return entry;
}

std::optional<QByteArray> DesktopEntry::readContent(const QString& filePath)
{
    // The canonical path is empty when the file does not exist or a link leads nowhere.
    const QString target = QFileInfo(filePath).canonicalFilePath();
    if (target.isEmpty())
        return std::nullopt;
    return SafeFileRead::readRegularFile(target, maximumFileBytes);
}

std::optional<DesktopEntry> DesktopEntry::read(const QString& filePath, const QString& locale)
{
    const std::optional<QByteArray> content = readContent(filePath);
    if (!content)
        return std::nullopt;
    return parse(*content, filePath, locale);
}

bool DesktopEntry::declaresHidden(const QByteArray& content)
{
    // Only the group's shape matters here, so a file with Hidden=true but no Type or Name, which
    // parse() refuses, still counts.
    const std::optional<GroupValues> group = readGroup(content, {QByteArrayLiteral("Hidden")});
    return group && parseBoolean(group->value("Hidden")).value_or(false);
}

namespace {

// One piece of an Exec argument: literal text, or a field code still to
// expand.
struct ExecPiece {
    QChar code; // null for literal text
    QString text;
};

// An argument written as "" has no pieces; `quoted` is what keeps it in the list as an empty
// string.
struct ExecArgument {
    QList<ExecPiece> pieces;
    bool quoted = false;
};

bool isReservedOutsideQuotes(QChar c)
{
    // Line breaks can turn up here because unescape() has already decoded \n and \r in the Exec
    // value.
    static const QString reserved = QStringLiteral("\"'\\><~|&;$*?#()`\n\r");
    return reserved.contains(c);
}

// Splits the Exec value into arguments by the quoting rules; nothing when it
// breaks them.
std::optional<QList<ExecArgument>> splitExec(const QString& exec)
{
    static const QString knownCodes = QStringLiteral("fFuUick%dDnNvm");
    QList<ExecArgument> arguments;
    // An empty optional means no argument has begun, which differs from a begun one that has no
    // pieces yet.
    std::optional<ExecArgument> current;
    const auto appendLiteral = [&](QChar c) {
        if (!current)
            current.emplace();
        // Neighbouring characters share one piece until a field code comes between: --file=%f.txt
        // becomes "--file=", the code f and ".txt".
        if (current->pieces.isEmpty() || !current->pieces.last().code.isNull())
            current->pieces.append(ExecPiece{});
        current->pieces.last().text += c;
    };

    qsizetype i = 0;
    while (i < exec.size()) {
        const QChar c = exec[i];
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (current)
                arguments.append(*current);
            // After the reset, further blanks find no argument to store, so a run of them does not
            // produce empty arguments.
            current.reset();
            ++i;
        } else if (c == QLatin1Char('"')) {
            // A quoted argument is the whole argument.
            if (current)
                return std::nullopt;
            current.emplace();
            current->quoted = true;
            ++i;
            bool closed = false;
            while (i < exec.size()) {
                const QChar q = exec[i];
                if (q == QLatin1Char('"')) {
                    closed = true;
                    ++i;
                    break;
                }
                // This is the second layer of escapes. A file that writes \\$ inside quotes
                // arrives here as \$ and ends as a plain dollar sign.
                if (q == QLatin1Char('\\')) {
                    if (i + 1 == exec.size())
                        return std::nullopt;
                    const QChar escaped = exec[i + 1];
                    if (!QStringLiteral("\"`$\\").contains(escaped))
                        return std::nullopt;
                    appendLiteral(escaped);
                    i += 2;
                } else if (q == QLatin1Char('`') || q == QLatin1Char('$')) {
                    return std::nullopt;
                } else if (q == QLatin1Char('%')) {
                    // Only a literal percent sign is defined inside quotes.
                    if (i + 1 == exec.size() || exec[i + 1] != QLatin1Char('%'))
                        return std::nullopt;
                    appendLiteral(QLatin1Char('%'));
                    i += 2;
                } else {
                    appendLiteral(q);
                    ++i;
                }
            }
            if (!closed)
                return std::nullopt;
            // The closing quote must be followed by a blank or the end, so "a"b is refused. The
            // argument stays in `current` and is stored by the blank branch or after the loop.
            if (i < exec.size() && exec[i] != QLatin1Char(' ') && exec[i] != QLatin1Char('\t'))
                return std::nullopt;
        } else if (c == QLatin1Char('%')) {
            if (i + 1 == exec.size() || !knownCodes.contains(exec[i + 1]))
                return std::nullopt;
            const QChar code = exec[i + 1];
            if (code == QLatin1Char('%')) {
                appendLiteral(code);
            } else {
                if (!current)
                    current.emplace();
                // The code is kept unexpanded, since whether it may expand to several arguments
                // depends on what else the argument holds.
                current->pieces.append(ExecPiece{code, {}});
            }
            i += 2;
        } else if (isReservedOutsideQuotes(c)) {
            return std::nullopt;
        } else {
            appendLiteral(c);
            ++i;
        }
    }
    if (current)
        arguments.append(*current);
    return arguments;
}

// A target as a local file path, or nothing when it names something remote.
std::optional<QString> localFile(const QString& target)
{
    // Tested before any URL parsing, so a path with a colon or a percent sign in its name is taken
    // literally.
    if (target.startsWith(QLatin1Char('/')))
        return target;
    const QUrl url(target);
    if (url.scheme().isEmpty())
        return target;
    if (url.isLocalFile())
        return url.toLocalFile();
    return std::nullopt;
}

} // namespace

std::optional<QStringList> expandExec(const DesktopEntry& entry, const QStringList& targets)
{
    const std::optional<QList<ExecArgument>> arguments = splitExec(entry.exec);
    if (!arguments)
        return std::nullopt;

    // `files` can be shorter than `targets`. Given a web URL and then /tmp/a, %f takes /tmp/a
    // while %u takes the URL.
    QStringList files;
    for (const QString& target : targets) {
        if (const std::optional<QString> file = localFile(target))
            files.append(*file);
    }

    QStringList argv;
    for (const ExecArgument& argument : *arguments) {
        // %F, %U and %i expand to several arguments, so they stand alone.
        if (argument.pieces.size() == 1 && !argument.quoted) {
            const QChar code = argument.pieces.first().code;
            if (code == QLatin1Char('F')) {
                // With no files this adds nothing, so "editor %F" started without targets is just
                // "editor".
                argv.append(files);
                continue;
            }
            if (code == QLatin1Char('U')) {
                argv.append(targets);
                continue;
            }
            if (code == QLatin1Char('i')) {
                if (!entry.icon.isEmpty())
                    argv << QStringLiteral("--icon") << entry.icon;
                continue;
            }
        }
        QString text;
        // Stays true only while unquoted pieces are all field codes. Without a target, a lone %f
        // is dropped, but --file=%f remains as "--file=".
        bool onlyCodes = !argument.quoted;
        for (const ExecPiece& piece : argument.pieces) {
            switch (piece.code.unicode()) {
            case 0: text += piece.text; onlyCodes = false; break;
            case 'f': text += files.value(0); break;
            case 'u': text += targets.value(0); break;
            case 'c': text += entry.name; break;
            case 'k': text += entry.filePath; break;
            // Reached when one of these shares its argument with other pieces, as in --open=%F,
            // where a list has no single text to become.
            case 'F': case 'U': case 'i': return std::nullopt;
            default: break; // deprecated codes expand to nothing
            }
        }
        if (onlyCodes && text.isEmpty())
            continue;
        argv.append(text);
    }
    // The first argument is the program, so an empty one, as from a leading "", leaves nothing to
    // start.
    if (argv.isEmpty() || argv.first().isEmpty())
        return std::nullopt;
    return argv;
}

} // namespace pierlane
