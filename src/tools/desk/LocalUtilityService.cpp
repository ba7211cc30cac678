/*
 * Decodes Base64 into UTF-8 text, converts time stamps into one UTC listing and sends a request to
 * the tool that fits its type. run() is the way in and asks for cancellation on both sides of the
 * tool. Both text tools begin with validateText(), then match their input strictly and answer with
 * either an error or a finished result. The three time formats are first brought to seconds since
 * 1970 as a double, so the range test and the output are shared. The only lasting data are the
 * compiled patterns, which do not change.
 */
#include "tools/desk/LocalUtilityService.h"

#include "foundation/TaskCancellation.h"
#include "foundation/TrimmedWhere.h"
#include "tools/desk/LocalUtilityFileIO.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTime>
#include <QTimeZone>

#include <cmath>

namespace pierlane::LocalUtilityService {

namespace {

bool isTrimmable(QChar c)
{
    // Unicode white space and the line and paragraph separators.
    return c.isSpace() || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x85);
}

bool isCancelled(const TaskCancellation* cancellation)
{
    // A null pointer means the caller offers no way to cancel, so the work runs to its end.
    return cancellation && cancellation->isCancelled();
}

bool isIgnoredBase64Byte(char byte)
{
    // These four bytes are dropped before decoding, so wrapped lines are accepted. Other white
    // space stays in and makes the text invalid.
    return byte == '\t' || byte == '\n' || byte == '\r' || byte == ' ';
}

bool isBase64Alphabet(char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
        || byte == '+' || byte == '/';
}

// Standard, padded, canonical Base64 only; nothing when `encoded` is not.
std::optional<QByteArray> strictBase64(const QByteArray& encoded)
{
    if (encoded.size() % 4 != 0)
        return std::nullopt;
    const qsizetype size = encoded.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char byte = encoded[i];
        if (isBase64Alphabet(byte))
            continue;
        // Padding only in the last two places of the last group, and a
        // padded third place needs a padded fourth.
        const bool lastPlace = i == size - 1;
        // "QQ==" passes, with its third place padded because the fourth is too. "QQ=A" fails at
        // the third place, and "Q===" at the second, where padding is not allowed.
        const bool thirdPlace = i == size - 2 && encoded[size - 1] == '=';
        if (byte != '=' || !(lastPlace || thirdPlace))
            return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return std::nullopt;
    // Encoding again must give the same characters: refuses a last group
    // whose unused bits are not zero.
    if (decoded.decoded.toBase64() != encoded)
        return std::nullopt;
    return decoded.decoded;
}

const QRegularExpression& secondsPattern()
{
    // One to three decimals, with no plus sign or exponent: "-1.5" matches, but "1.", ".5" and
    // "1e3" do not. The text must be trimmed beforehand, since "$" also matches before a closing
    // line feed.
    static const QRegularExpression pattern(QStringLiteral("^-?[0-9]+(?:\\.[0-9]{1,3})?$"));
    return pattern;
}

const QRegularExpression& millisecondsPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^-?[0-9]+$"));
    return pattern;
}

const QRegularExpression& isoPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]{1,3}))?(Z|[+-][0-9]{2}:[0-9]{2})$"));
    return pattern;
}

// ASCII digits only reach here, so C-locale reading is exact.
std::optional<double> readNumber(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The patterns set no limit on the digits, so a number too large for a double is refused here.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString renderIso(qint64 milliseconds)
{
    // The closing Z is quoted, so it is plain text and is right only because the time is built in
    // UTC.
    return QDateTime::fromMSecsSinceEpoch(milliseconds, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

} // namespace

QString trimmed(const QString& text)
{
    return trimmedWhere(text, isTrimmable);
}

std::optional<LocalUtilityError> validateText(const QString& text)
{
    // White space around the text counts towards the limit, as the size is taken before trimming.
    if (text.toUtf8().size() > LocalUtilityLimits::textInputBytes)
        return LocalUtilityError::inputLimit;
    if (trimmed(text).isEmpty())
        return LocalUtilityError::emptyInput;
    return std::nullopt;
}

LocalUtilityOutcome decodeBase64(const QString& text)
{
    if (const auto problem = validateText(text))
        return *problem;
    // Characters outside ASCII become bytes that are not in the Base64 alphabet, so strictBase64()
    // refuses them.
    QByteArray encoded = text.toUtf8();
    encoded.removeIf(isIgnoredBase64Byte);
    const auto bytes = strictBase64(encoded);
    if (!bytes)
        return LocalUtilityError::invalidBase64;
    // A byte-order mark at the start is content, kept as it is.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // Storing the answer as a QString is what makes the decoder run, so hasError() has to be asked
    // after this line. Being stateless, the decoder also reports a character cut off at the end of
    // the bytes.
    const QString decoded = decoder(*bytes);
    if (decoder.hasError())
        return LocalUtilityError::invalidUTF8;
    return LocalUtilityResult{decoded,
        QStringLiteral("Decoded %1 UTF-8 bytes. Input preserved.").arg(bytes->size()), false};
}

std::optional<double> parseISO8601(const QString& text)
{
    const QRegularExpressionMatch match = isoPattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString zone = match.captured(8);
    int offset = 0;
    // Z leaves the offset at 0. Otherwise the zone has the form +hh:mm, with the hours at
    // positions 1 and 2 and the minutes at 4 and 5.
    if (zone != QLatin1String("Z")) {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        // Offsets run from -14:00 to +14:00 inclusive, so 13:59 passes and 14:30 does not.
        if (hours > 14 || minutes > 59 || (hours == 14 && minutes != 0))
            return std::nullopt;
        offset = hours * 3600 + minutes * 60;
        if (zone.startsWith(QLatin1Char('-')))
            offset = -offset;
    }
    const int year = match.captured(1).toInt();
    // The pattern lets year 0000 through, and this turns it away.
    if (year < 1)
        return std::nullopt;
    // QDate and QTime refuse what a calendar's round trip would change:
    // month 13, day 30 of February, hour 24, minute or second 60.
    const QDate date(year, match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QTimeZone timeZone(offset);
    if (!timeZone.isValid())
        return std::nullopt;
    const QDateTime instant(date, time, timeZone);
    // Reading the date and time back makes sure that the instant still stands for exactly the
    // fields that were given.
    if (!instant.isValid() || instant.date() != date || instant.time() != time)
        return std::nullopt;
    double seconds = double(instant.toSecsSinceEpoch());
    // The digits are a decimal fraction, so ".5" is half a second and not 5 ms. It is added
    // forwards before 1970 too: 1970-01-01T01:00:00.5+02:00 is -3600 whole seconds and gives
    // -3599.5.
    if (match.hasCaptured(7))
        seconds += QString(QStringLiteral("0.") + match.captured(7)).toDouble();
    return seconds;
}

LocalUtilityOutcome convertTimestamp(const QString& text, LocalUtilityTimeFormat format)
{
    if (const auto problem = validateText(text))
        return *problem;
    const QString stamp = trimmed(text);
    // A second, tighter limit on the trimmed stamp, reported as an invalid time stamp and not as
    // too much input.
    if (stamp.toUtf8().size() > LocalUtilityLimits::timestampBytes)
        return LocalUtilityError::invalidTimestamp;
    std::optional<double> seconds;
    // A text that does not fit the chosen format leaves `seconds` empty and fails the test below.
    // The format is not guessed: "1500" is 1500 seconds or 1.5 seconds depending on the choice.
    switch (format) {
    case LocalUtilityTimeFormat::seconds:
        if (secondsPattern().match(stamp).hasMatch())
            seconds = readNumber(stamp);
        break;
    case LocalUtilityTimeFormat::milliseconds:
        if (millisecondsPattern().match(stamp).hasMatch())
            if (const auto milliseconds = readNumber(stamp))
                seconds = *milliseconds / 1000.0;
        break;
    case LocalUtilityTimeFormat::iso8601:
        seconds = parseISO8601(stamp);
        break;
    }
    // Written so that a not-a-number fails too.
    if (!seconds || !(*seconds >= LocalUtilityLimits::earliestSeconds && *seconds < LocalUtilityLimits::endSeconds))
        return LocalUtilityError::invalidTimestamp;
    const double t = *seconds;
    // Most decimal fractions have no exact double, so the product may fall just below the whole
    // number meant. Rounding repairs that where cutting off would lose a millisecond. An input of
    // 1.5 seconds gives 1500, shown as 1970-01-01T00:00:01.500Z, 1.500 and 1500.
    const qint64 milliseconds = std::llround(t * 1000.0);
    const QStringList lines{
        QStringLiteral("ISO 8601 (UTC)"),
        renderIso(milliseconds),
        QString(),
        QStringLiteral("Unix seconds"),
        QString::number(t, 'f', 3),
        QString(),
        QStringLiteral("Unix milliseconds"),
        QString::number(milliseconds),
    };
    return LocalUtilityResult{lines.join(QLatin1Char('\n')),
        QString::fromUtf8("Same instant in UTC \u00b7 millisecond precision."), false};
}

LocalUtilityOutcome run(const LocalUtilityRequest& request, MessageDigests& digests,
    const TaskCancellation* cancellation)
{
    // Work cancelled while it waited for a thread ends here, before a file is opened or text is
    // parsed.
    if (isCancelled(cancellation))
        return LocalUtilityOutcome::cancelled();
    LocalUtilityOutcome outcome = std::visit(
        [cancellation, &digests](const auto& r) -> LocalUtilityOutcome {
            using T = std::decay_t<decltype(r)>;
            // The branch is picked at compile time. The last one takes any type not named above
            // it, so a new kind of request needs its own branch, or it must have a text and a
            // format to compile.
            if constexpr (std::is_same_v<T, LocalUtilityChecksumRequest>)
                return LocalUtilityFileIO::checksum(
                    r.file, r.expected, LocalUtilityLimits::fileBytes, digests, cancellation);
            else if constexpr (std::is_same_v<T, LocalUtilityBase64Request>)
                return decodeBase64(r.text);
            else
                return convertTimestamp(r.text, r.format);
        },
        request);
    // A result ready after a cancellation is never handed back.
    if (isCancelled(cancellation))
        return LocalUtilityOutcome::cancelled();
    return outcome;
}

} // namespace pierlane::LocalUtilityService
