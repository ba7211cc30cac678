/*
 * Converts between SRT text and caption lists, strictly in both directions. read() loads a
 * size-limited file, decodes it and hands the text to parse(), which normalises line ends, splits
 * the text into numbered blocks and validates the finished list. On the way out write() calls
 * string(), which has trimmed() clip and shift the captions and then formats them block by block.
 * The whole text exists before the target file is touched, so a refused list leaves that file
 * alone.
 */
#include "recorder/render/RecorderCaptionFile.h"

#include "foundation/AtomicFile.h"
#include "foundation/FileDescriptor.h"
#include "foundation/SafeFileRead.h"
#include "foundation/TrimmedWhere.h"
#include "recorder/render/RecorderCaptionError.h"
#include "recorder/render/RecorderCaptionValidation.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <stdexcept>
#include <system_error>

namespace pierlane::RecorderCaptionFile {

namespace {

constexpr qsizetype kMostBlocks = 2000;
constexpr double kLatestTime = 86400;

// Being [[noreturn]], it ends a switch case or a failed check with no return or break after it.
[[noreturn]] void fail(RecorderCaptionError error)
{
    throw RecorderCaptionException(error);
}

// LF, VT, FF and CR (0x0A to 0x0D), next line, line separator and paragraph separator.
bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QStringView trimmedLineBreaks(QStringView text)
{
    return trimmedWhere(text, isLineBreak);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The caller must have checked that all `count` bytes are digits. "059" goes 0, 5, 59.
int digits(const char* d, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + (d[i] - '0');
    return value;
}

// HH:MM:SS,mmm exactly: twelve bytes, two-digit hours up to 24 (only in
// 24:00:00,000), minutes and seconds up to 59, three millisecond digits.
double timestamp(QStringView text)
{
    if (text.size() != 12)
        fail(RecorderCaptionError::invalidSRT);
    char b[12];
    for (int i = 0; i < 12; ++i) {
        const char16_t u = text[i].unicode();
        // Checked before the narrowing below, which keeps only the low byte: U+0131 would turn
        // into 0x31, the digit 1.
        if (u > 0x7F)
            fail(RecorderCaptionError::invalidSRT);
        b[i] = char(u);
    }
    for (int i = 0; i < 12; ++i) {
        const bool separator = i == 2 || i == 5 || i == 8;
        if (separator ? b[i] != (i == 8 ? ',' : ':') : !isDigit(b[i]))
            fail(RecorderCaptionError::invalidSRT);
    }
    const int hours = digits(b, 2);
    const int minutes = digits(b + 3, 2);
    const int seconds = digits(b + 6, 2);
    const int milliseconds = digits(b + 9, 3);
    if (minutes > 59 || seconds > 59 || hours > 24)
        fail(RecorderCaptionError::invalidSRT);
    if (hours == 24 && (minutes != 0 || seconds != 0 || milliseconds != 0))
        fail(RecorderCaptionError::invalidSRT);
    // 01:02:03,500 gives 3600 + 120 + 3 + 0.5 = 3723.5.
    return hours * 3600.0 + minutes * 60.0 + seconds + milliseconds / 1000.0;
}

// The inverse of timestamp(), from whole milliseconds: 3,723,500 gives 1, 62 % 60 = 2, 3,723 % 60
// = 3 and 500, so 01:02:03,500. The hours are not wrapped, so 86,400,000 comes out as
// 24:00:00,000, which timestamp() accepts.
QString formatted(long long m)
{
    return QString::asprintf("%02lld:%02lld:%02lld,%03lld", m / 3600000, (m / 60000) % 60, (m / 1000) % 60, m % 1000);
}

QString localPath(const QUrl& location)
{
    if (!location.isLocalFile())
        fail(RecorderCaptionError::invalidSRT);
    return location.toLocalFile();
}

} // namespace

std::vector<RecorderCaption> parse(const QString& input)
{
    // The byte limit is counted before anything is changed; a UTF-16 unit
    // takes at most three UTF-8 bytes, so short texts need no encoding.
    if (input.size() * 3 > mostBytes && input.toUtf8().size() > mostBytes)
        fail(RecorderCaptionError::fileTooLarge);
    QString text = input;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringView view(text);
    if (view.startsWith(QChar(0xFEFF)))
        view = view.sliced(1);
    // CR LF pairs are gone by now, so a carriage return still here was not part of one and is
    // refused.
    if (view.contains(QLatin1Char('\r')))
        fail(RecorderCaptionError::invalidSRT);
    // Must come before the split: the empty line that ends the last block would otherwise give an
    // extra, empty block.
    view = trimmedLineBreaks(view);
    if (view.isEmpty())
        return {};
    // A second empty line between blocks is not skipped: three line feeds leave one at the head of
    // the next block, whose first line is then empty instead of its number.
    const QList<QStringView> blocks = view.split(QStringLiteral("\n\n"));
    if (blocks.size() > kMostBlocks)
        fail(RecorderCaptionError::tooManyCaptions);
    std::vector<RecorderCaption> captions;
    captions.reserve(size_t(blocks.size()));
    for (qsizetype n = 0; n < blocks.size(); ++n) {
        const QList<QStringView> lines = blocks[n].split(QLatin1Char('\n'));
        if (lines.size() < 3)
            fail(RecorderCaptionError::invalidSRT);
        // Compared as text, so 01 or a number with a space beside it is refused, as is a gap in
        // the numbering.
        if (lines[0] != QString::number(n + 1))
            fail(RecorderCaptionError::invalidSRT);
        const QList<QStringView> times = lines[1].split(QStringLiteral(" --> "));
        if (times.size() != 2)
            fail(RecorderCaptionError::invalidSRT);
        const double start = timestamp(times[0]);
        const double end = timestamp(times[1]);
        // The text runs from the third line to the block's end, as written.
        const qsizetype textOffset = lines[2].data() - blocks[n].data();
        // toString() copies the text, since the views point into a local string.
        captions.push_back(RecorderCaption{QUuid::createUuid(), start, end, blocks[n].sliced(textOffset).toString()});
    }
    RecorderCaptionValidation::validate(captions);
    return captions;
}

std::vector<RecorderCaption> read(const QUrl& location)
{
    const QString path = localPath(location);
    const QByteArray encodedPath = QFile::encodeName(path);
    // Non-blocking, so that a FIFO or a device put at the chosen name is read
    // as far as it goes instead of being waited on.
    const OwnedDescriptor fd(::open(encodedPath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.isOpen())
        throw std::system_error(errno, std::generic_category(), encodedPath.toStdString());
    QByteArray bytes;
    int error = 0;
    switch (SafeFileRead::readToEnd(fd.get(), mostBytes, 0, bytes, error)) {
    case SafeFileRead::DescriptorRead::read: break;
    case SafeFileRead::DescriptorRead::tooLarge: fail(RecorderCaptionError::fileTooLarge);
    case SafeFileRead::DescriptorRead::failed:
        throw std::system_error(error, std::generic_category(), encodedPath.toStdString());
    }
    // A leading byte-order mark is kept for parse(), which drops exactly one.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    // Malformed UTF-8 is refused here instead of reaching the captions as replacement characters.
    if (decoder.hasError())
        fail(RecorderCaptionError::invalidSRT);
    return parse(text);
}

std::vector<RecorderCaption> trimmed(const std::vector<RecorderCaption>& captions, double start,
                                     std::optional<double> end)
{
    RecorderCaptionValidation::validate(captions);
    const double rangeEnd = end.value_or(kLatestTime);
    if (!(std::isfinite(start) && std::isfinite(rangeEnd) && start >= 0 && start < rangeEnd
            && rangeEnd <= kLatestTime))
        fail(RecorderCaptionError::invalidTiming);
    std::vector<RecorderCaption> kept;
    for (const RecorderCaption& caption : captions) {
        // With a range of 10 to 20, captions 8-10 and 20-22 only touch it and are dropped, while
        // 8-12 stays and becomes 0-2.
        if (caption.end > start && caption.start < rangeEnd)
            kept.push_back(caption);
    }
    // Sorted before the clipping: captions that began at 8 and 9 both start at 0 once clipped to
    // 10, but keep their order.
    std::stable_sort(kept.begin(), kept.end(),
        [](const RecorderCaption& a, const RecorderCaption& b) { return a.start < b.start; });
    for (RecorderCaption& caption : kept) {
        caption.start = std::max(caption.start, start) - start;
        caption.end = std::min(caption.end, rangeEnd) - start;
    }
    return kept;
}

QString string(const std::vector<RecorderCaption>& captions, double trimStart, std::optional<double> trimEnd)
{
    const std::vector<RecorderCaption> kept = trimmed(captions, trimStart, trimEnd);
    QString text;
    qsizetype bytes = 0;
    for (size_t k = 0; k < kept.size(); ++k) {
        const long long startMs = std::llround(kept[k].start * 1000);
        const long long endMs = std::llround(kept[k].end * 1000);
        // Checked after rounding: 1.0001 and 1.0004 are increasing, yet both become 1,000 ms, a
        // caption with no length.
        if (startMs >= endMs)
            fail(RecorderCaptionError::invalidTiming);
        const QString block = QString::number(k + 1) + QLatin1Char('\n') + formatted(startMs)
            + QStringLiteral(" --> ") + formatted(endMs) + QLatin1Char('\n') + kept[k].text + QStringLiteral("\n\n");
        // Counted block by block in UTF-8, so an oversized list stops early.
        bytes += block.toUtf8().size();
        if (bytes > mostBytes)
            fail(RecorderCaptionError::fileTooLarge);
        text += block;
    }
    return text;
}

void write(const std::vector<RecorderCaption>& captions, const QUrl& location, double trimStart,
           std::optional<double> trimEnd)
{
    const QString path = localPath(location);
    const QByteArray bytes = string(captions, trimStart, trimEnd).toUtf8();
    const FileStatus status = AtomicFile::write(path, bytes);
    if (!status)
        throw std::runtime_error(status.error.toStdString());
}

} // namespace pierlane::RecorderCaptionFile
