/*
 * Imports a lyrics file for one recording and keeps it as a JSON record named after a hash of the
 * query. An import runs read(), decode() and parse(), and writes the record only once the text has
 * passed. load() finds the record by the same hash, compares the stored query and parses the
 * stored text again, so the same checks apply on each load. Failures inside carry either an import
 * error or a system message; importFile() turns them into text, while load() just answers none.
 */
#include "music/LocalLyrics.h"

#include "foundation/AtomicFile.h"
#include "foundation/Json.h"
#include "music/LRCParser.h"
#include "music/LyricsMatching.h"
#include "music/LyricsRecords.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringConverter>

#include <cmath>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pierlane {

namespace {

using LocalFailure = LocalLyrics::Failure;

LocalFailure localLyricsError(LocalLyrics::ImportError error)
{
    return LocalFailure{error, QString()};
}

// Shows the file's name without its folder. The error code is passed in because later calls may
// overwrite errno.
LocalFailure localLyricsSystemError(const QString& path, int code)
{
    return LocalFailure{std::nullopt, QStringLiteral("“%1”: %2").arg(QFileInfo(path).fileName(), qt_error_string(code))};
}

bool isLocalLyricsLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == 0x0B || u == 0x0C || u == u'\r' || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QStringList localLyricsLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // The loop runs one step past the end so that a last line without a break is added too. A
        // carriage return with a line feed leaves an empty piece between them, which is dropped.
        if (i < text.size() && !isLocalLyricsLineBreak(text[i]))
            continue;
        if (i > start)
            lines.append(text.mid(start, i - start));
        start = i + 1;
    }
    return lines;
}

// The value of a "[key:value]" tag line, trimmed; none when the line is no such tag.
std::optional<QString> localLyricsTagValue(const QString& line, const QString& key)
{
    const QString prefix = QLatin1Char('[') + key + QLatin1Char(':');
    // Only the line is lowered, so the key must be given in lower case. The extra character in the
    // size test is the closing bracket: "[ti:]" passes and gives an empty value, "[ti: Song ]"
    // gives "Song".
    if (line.size() < prefix.size() + 1 || !line.toLower().startsWith(prefix) || !line.endsWith(QLatin1Char(']')))
        return std::nullopt;
    return line.mid(prefix.size(), line.size() - prefix.size() - 1).trimmed();
}

} // namespace

QString LocalLyrics::message(ImportError error)
{
    switch (error) {
    case ImportError::unsupported: return QStringLiteral("Choose an LRC or TXT file.");
    case ImportError::tooLarge: return QStringLiteral("Choose a lyrics file smaller than 512 KB.");
    case ImportError::unreadable: return QStringLiteral("The lyrics file must contain UTF-8 or UTF-16 text.");
    case ImportError::empty: return QStringLiteral("No usable lyrics were found. LRC files need valid timestamps.");
    case ImportError::mismatch:
        return QStringLiteral("The file\u2019s metadata or timestamps do not match this recording.");
    }
    return QString();
}

// These bytes are hashed into the record's file name, so key order, escaping and number format
// must stay as they are: with any change, existing records would no longer be found. A query
// without a duration leaves the key out and so differs from one with a duration of 0.
QByteArray LocalLyrics::canonicalJson(const LyricsQuery& query)
{
    QByteArray out("{\"album\":");
    json::appendEscapedString(out, query.album);
    out.append(",\"artist\":");
    json::appendEscapedString(out, query.artist);
    if (query.duration) {
        out.append(",\"duration\":");
        const double seconds = *query.duration;
        // A whole number is written without a fraction, 215 rather than 215.0; the bound keeps the
        // cast within range. Other values get 17 significant digits, enough to tell any two
        // doubles apart.
        if (seconds == std::floor(seconds) && std::abs(seconds) < 1e15)
            out.append(QByteArray::number(static_cast<qint64>(seconds)));
        else
            out.append(QByteArray::number(seconds, 'g', 17));
    }
    out.append(",\"title\":");
    json::appendEscapedString(out, query.title);
    out.append('}');
    return out;
}

QString LocalLyrics::file(const LyricsQuery& query) const
{
    const QByteArray digest = QCryptographicHash::hash(canonicalJson(query), QCryptographicHash::Sha256).toHex();
    return QDir(m_directory).filePath(QString::fromLatin1(digest) + QStringLiteral(".json"));
}

// Reads a regular file of at most `limit` bytes. The size is tested before opening and again after
// reading, since the file may grow in between.
LocalLyrics::Outcome<QByteArray> LocalLyrics::read(const QString& path, qint64 limit)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // The name itself is examined: a symbolic link is no regular file.
    if (::lstat(native.constData(), &info) != 0)
        return {std::nullopt, localLyricsSystemError(path, errno)};
    if (!S_ISREG(info.st_mode))
        return {std::nullopt, localLyricsError(ImportError::unreadable)};
    if (info.st_size > limit)
        return {std::nullopt, localLyricsError(ImportError::tooLarge)};

    // The name may have come to mean something else since lstat: O_NOFOLLOW makes a symbolic link
    // fail with ELOOP, and O_NONBLOCK keeps the open from waiting on a pipe that has no writer.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        if (code == ELOOP)
            return {std::nullopt, localLyricsError(ImportError::unreadable)};
        return {std::nullopt, localLyricsSystemError(path, code)};
    }
    struct stat opened {};
    // Examines the file that was actually opened, whatever the name pointed to before.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return {std::nullopt, localLyricsError(ImportError::unreadable)};
    }
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        // One byte more than the limit is allowed in, which is how an oversized file shows: with a
        // limit of 100 the loop stops at 101 bytes, and the test after it refuses them.
        const qint64 wanted = std::min<qint64>(sizeof buffer, limit + 1 - bytes.size());
        if (wanted <= 0)
            break;
        const ssize_t count = ::read(fd, buffer, size_t(wanted));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            // Saved first, because close may change errno.
            const int code = errno;
            ::close(fd);
            return {std::nullopt, localLyricsSystemError(path, code)};
        }
        if (count == 0)
            break;
        bytes.append(buffer, count);
    }
    ::close(fd);
    if (bytes.size() > limit)
        return {std::nullopt, localLyricsError(ImportError::tooLarge)};
    return {bytes, {}};
}

std::optional<QString> LocalLyrics::decode(const QByteArray& bytes)
{
    // Only a byte order mark selects UTF-16; everything else is read as UTF-8.
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    if (bytes.startsWith("\xFF\xFE"))
        encoding = QStringConverter::Utf16LE;
    else if (bytes.startsWith("\xFE\xFF"))
        encoding = QStringConverter::Utf16BE;
    QStringDecoder decoder(encoding);
    // The conversion happens on assignment to a QString, so the type must be spelled out and the
    // error test must come after it.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Checks a text against the query and builds its result. The format must be in lower case. Both an
// import and a stored record come through here.
LocalLyrics::Outcome<LyricsLookupResult> LocalLyrics::parse(const QString& original, const QString& format,
                                                            const LyricsQuery& query)
{
    const auto fail = [](ImportError error) { return Outcome<LyricsLookupResult>{std::nullopt, localLyricsError(error)}; };
    QString text = original;
    // Removed from the copy only: the record keeps the text as decoded, so a mark can turn up here
    // again on loading.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Plain Latin text in UTF-16 without a mark is valid UTF-8 full of zero characters, and is
    // caught here.
    if (text.contains(QChar(u'\0')))
        return fail(ImportError::unreadable);
    // The first of up to three kinds of language check: the whole text here, then the text with
    // each language the file declares, and at the end the timed words without their tags.
    if (!LyricsLanguage::accepts(text, query, std::nullopt))
        return fail(ImportError::mismatch);
    if (format == QLatin1String("txt")) {
        std::optional<LyricsState> state = LyricsProviders::content(std::nullopt, text, std::nullopt);
        if (!state)
            return fail(ImportError::empty);
        return {LyricsLookupResult{std::move(*state), QStringLiteral("Local TXT"), std::nullopt}, {}};
    }
    if (format != QLatin1String("lrc"))
        return fail(ImportError::unsupported);

    // Tags are optional: one that is absent refuses nothing, but each one present must agree.
    // Title, artist and album are compared only when the query has them.
    for (const QString& raw : localLyricsLines(text)) {
        const QString line = raw.trimmed();
        for (const QString& key : {QStringLiteral("la"), QStringLiteral("language")}) {
            if (const std::optional<QString> value = localLyricsTagValue(line, key)) {
                if (!LyricsLanguage::accepts(text, query, *value))
                    return fail(ImportError::mismatch);
            }
        }
        if (!query.title.isEmpty()) {
            if (const std::optional<QString> value = localLyricsTagValue(line, QStringLiteral("ti"))) {
                const std::optional<QString> album =
                    query.album.isEmpty() ? std::nullopt : std::optional<QString>(query.album);
                // The title has to pass all three tests; one failure refuses the file.
                if (!LyricsLanguage::metadataCompatible(*value, std::nullopt, query)
                    || !LyricsMetadata::soundtrackCompatible(*value, album, query)
                    || !LyricsMetadata::equivalent(LyricsMetadata::cleanTitle(*value),
                                                   LyricsMetadata::cleanTitle(query.title)))
                    return fail(ImportError::mismatch);
            }
        }
        if (!query.artist.isEmpty()) {
            if (const std::optional<QString> value = localLyricsTagValue(line, QStringLiteral("ar"))) {
                if (!LyricsMetadata::equivalent(*value, query.artist))
                    return fail(ImportError::mismatch);
            }
        }
        if (!query.album.isEmpty()) {
            if (const std::optional<QString> value = localLyricsTagValue(line, QStringLiteral("al"))) {
                if (!LyricsMetadata::equivalent(*value, query.album))
                    return fail(ImportError::mismatch);
            }
        }
    }

    const QList<LyricsLine> lines = parseLRC(text);
    // A file with valid times but no words at all counts as empty. Single wordless lines among
    // others are kept.
    const bool hasWords = std::any_of(lines.begin(), lines.end(), [](const LyricsLine& l) { return !l.text.isEmpty(); });
    if (!hasWords)
        return fail(ImportError::empty);
    QStringList texts;
    for (const LyricsLine& l : lines)
        texts.append(l.text);
    if (!LyricsLanguage::accepts(texts.join(QLatin1Char('\n')), query, std::nullopt))
        return fail(ImportError::mismatch);
    if (query.duration) {
        for (const LyricsLine& l : lines) {
            // There is no tolerance: with a duration of 215, a line at 215.2 refuses the whole
            // file. The times already include the file's offset, and wordless lines count too.
            if (l.time > *query.duration)
                return fail(ImportError::mismatch);
        }
    }
    return {LyricsLookupResult{LyricsState::synced(lines), QStringLiteral("Local LRC"), std::nullopt}, {}};
}

// Nothing is written until every check has passed, so a refused file leaves an earlier record for
// the same query untouched.
LocalLyrics::Outcome<LyricsLookupResult> LocalLyrics::importChecked(const QString& path, const LyricsQuery& query)
{
    using Result = Outcome<LyricsLookupResult>;
    // The suffix alone decides the format and is tested before the file is touched.
    const QString format = QFileInfo(path).suffix().toLower();
    if (format != QLatin1String("lrc") && format != QLatin1String("txt"))
        return Result{std::nullopt, localLyricsError(ImportError::unsupported)};

    Outcome<QByteArray> bytes = read(path, importLimit);
    if (!bytes.ok())
        return Result{std::nullopt, bytes.failure};
    const std::optional<QString> text = decode(*bytes.value);
    if (!text)
        return Result{std::nullopt, localLyricsError(ImportError::unreadable)};
    Result parsed = parse(*text, format, query);
    if (!parsed.ok())
        return parsed;

    // The decoded text is stored rather than the parsed lines, as loading parses it again.
    const QByteArray record = encodeRecord(query, *text, format);
    // Quoting and escaping can make the record larger than the file. load() reads with this same
    // limit, so a larger record could be written but never read back.
    if (record.size() > recordLimit)
        return Result{std::nullopt, localLyricsError(ImportError::tooLarge)};

    if (!QDir().mkpath(m_directory))
        return Result{std::nullopt, LocalFailure{std::nullopt,
                                                 QStringLiteral("The folder “%1” could not be created.").arg(m_directory)}};
    const FileStatus written = AtomicFile::write(file(query), record);
    if (!written)
        return Result{std::nullopt, LocalFailure{std::nullopt, written.error}};
    return parsed;
}

std::optional<QString> LocalLyrics::removeRecord(const LyricsQuery& query)
{
    const QString path = file(query);
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // lstat looks at the name itself, so a dangling symbolic link still counts as present and is
    // unlinked. Any failure here is taken as absence, not only a missing file.
    if (::lstat(native.constData(), &info) != 0)
        return std::nullopt; // nothing there: nothing to do
    if (::unlink(native.constData()) != 0)
        return localLyricsSystemError(path, errno).description();
    return std::nullopt;
}

QByteArray LocalLyrics::encodeRecord(const LyricsQuery& query, const QString& text, const QString& format)
{
    const QJsonObject entry{{QStringLiteral("query"), query.toJson()},
                            {QStringLiteral("text"), text},
                            {QStringLiteral("format"), format}};
    QByteArray record = QJsonDocument(entry).toJson(QJsonDocument::Compact);
    // The JSON reader drops a U+FEFF written as plain UTF-8 at the start of
    // a string, so a text or key that begins with one would read back
    // changed (and a key would no longer match its record). Escaped, it
    // reads back as it was; in JSON text these bytes stand only inside
    // strings.
    record.replace("\xEF\xBB\xBF", "\\ufeff");
    return record;
}

// Answers none for damaged JSON, a missing or mistyped field, another recording's query or a text
// that parse() refuses, without telling these apart.
std::optional<LyricsLookupResult> LocalLyrics::decodeRecord(const QByteArray& bytes, const LyricsQuery& query)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject entry = document.object();
    const QJsonValue text = entry.value(QStringLiteral("text"));
    const QJsonValue format = entry.value(QStringLiteral("format"));
    const std::optional<LyricsQuery> stored = LyricsQuery::fromJson(entry.value(QStringLiteral("query")));
    if (!stored || !text.isString() || !format.isString())
        return std::nullopt;
    // The file name is only a digest of the query, so the content must confirm it. The comparison
    // is exact, the duration included.
    if (stored->title != query.title || stored->artist != query.artist || stored->album != query.album
        || stored->duration != query.duration)
        return std::nullopt;
    Outcome<LyricsLookupResult> parsed = parse(text.toString(), format.toString(), query);
    return parsed.value;
}

// A missing, unreadable or oversized record reads as no local lyrics.
std::optional<LyricsLookupResult> LocalLyrics::load(const LyricsQuery& query)
{
    const Outcome<QByteArray> bytes = read(file(query), recordLimit);
    if (!bytes.ok())
        return std::nullopt;
    return decodeRecord(*bytes.value, query);
}

// Flattens the outcome for the caller: a result with an empty message, or no result with the
// failure's description.
LyricsLocalStore::Imported LocalLyrics::importFile(const QString& path, const LyricsQuery& query)
{
    Outcome<LyricsLookupResult> outcome = importChecked(path, query);
    if (outcome.ok())
        return Imported{std::move(outcome.value), QString()};
    return Imported{std::nullopt, outcome.failure.description()};
}

} // namespace pierlane
