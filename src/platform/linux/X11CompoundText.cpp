#include "platform/linux/X11CompoundText.h"

#include <QList>

#include <algorithm>

namespace pierlane {

namespace {

constexpr char16_t compoundReplacement = u'\uFFFD';
constexpr unsigned char compoundEscape = 0x1B;
// The 8-bit control sequence introducer: direction changes ("CSI 1 ]").
constexpr unsigned char compoundCsi = 0x9B;

// What one half of the code table shows.
enum class CompoundSet { latin, unknown };

bool compoundIsDropped(char32_t character)
{
    return character != u'\t' && character != u'\n'
        && (character < 0x20 || (character >= 0x7F && character < 0xA0));
}

// A decoded UTF-8 segment, its control characters dropped alike.
void compoundAppendUtf8(QString& text, const QByteArray& segment)
{
    for (const uint point : QString::fromUtf8(segment).toUcs4()) {
        const char32_t character = char32_t(point);
        if (!compoundIsDropped(character))
            text += QString::fromUcs4(&character, 1);
    }
}

} // namespace

QString decodeCompoundText(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf('\0') >= 0 ? bytes.indexOf('\0') : bytes.size();
    const auto byteAt = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
    CompoundSet left = CompoundSet::latin;
    CompoundSet right = CompoundSet::latin;
    QString text;
    text.reserve(end);
    qsizetype i = 0;
    while (i < end) {
        const unsigned char byte = byteAt(i);
        if (byte == compoundEscape) {
            // ESC, intermediate bytes 0x20-0x2F, one final byte 0x30-0x7E.
            qsizetype at = i + 1;
            while (at < end && byteAt(at) >= 0x20 && byteAt(at) <= 0x2F)
                ++at;
            if (at >= end || byteAt(at) < 0x30 || byteAt(at) > 0x7E)
                break; // a broken sequence: what follows cannot be read
            const QByteArray intermediates = bytes.mid(i + 1, at - i - 1);
            const char final = bytes.at(at);
            i = at + 1;
            if (intermediates == "%" && final == 'G') {
                // UTF-8 up to the sequence that returns to ISO 2022.
                qsizetype close = bytes.indexOf("\x1b%@", i);
                if (close < 0 || close > end)
                    close = end;
                compoundAppendUtf8(text, bytes.mid(i, close - i));
                i = close == end ? end : close + 3;
            } else if (intermediates == "%/") {
                // An extended segment whose length follows in two bytes;
                // its private encoding is not read.
                if (i + 2 > end)
                    break;
                const qsizetype length = qsizetype(byteAt(i) & 0x7F) * 128 + (byteAt(i + 1) & 0x7F);
                text += compoundReplacement;
                i = std::min(end, i + 2 + length);
            } else if (intermediates == "(" || intermediates == "$(" || intermediates == "$") {
                left = intermediates == "(" && final == 'B' ? CompoundSet::latin : CompoundSet::unknown;
            } else if (intermediates == "-" || intermediates == ")" || intermediates == "$)"
                       || intermediates == "$-") {
                right = intermediates == "-" && final == 'A' ? CompoundSet::latin : CompoundSet::unknown;
            }
            continue;
        }
        if (byte == compoundCsi) {
            // Parameter bytes, intermediate bytes, one final byte 0x40-0x7E.
            ++i;
            while (i < end && byteAt(i) >= 0x20 && byteAt(i) <= 0x3F)
                ++i;
            if (i < end && byteAt(i) >= 0x40 && byteAt(i) <= 0x7E)
                ++i;
            continue;
        }
        ++i;
        if (byte == '\t' || byte == '\n')
            text += QChar(byte);
        else if (compoundIsDropped(byte))
            continue;
        else if (byte < 0x80)
            text += left == CompoundSet::latin ? QChar(byte) : QChar(compoundReplacement);
        else
            text += right == CompoundSet::latin ? QChar(byte) : QChar(compoundReplacement);
    }
    return text;
}

} // namespace pierlane
