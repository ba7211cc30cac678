/*
 * Walks the bytes once with a single cursor, m_at, and gathers text in m_out. run() deals with
 * braces and plain bytes and passes each backslash to controlWord(), which leaves anything that is
 * not a letter to controlSymbol(). Skipping and the fallback length belong to the current group,
 * while the code page holds for the whole document. A false from append() is passed up to run(),
 * which then returns nothing instead of partial text.
 */
#include "tools/script/RtfPlainText.h"

#include "foundation/TextCategories.h"

#include <algorithm>
#include <array>
#include <vector>

namespace pierlane::RtfPlainText {

namespace {

// Windows-1252's characters 0x80 to 0x9F (0 where the code page has none).
constexpr std::array<char16_t, 32> cp1252High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// A nested group starts with a copy of its parent's state, and the closing brace brings the
// parent's back. Nothing else clears `skip`, so a skipped destination covers all groups inside it.
struct GroupState {
    bool skip = false;
    // Characters of fallback text to drop after a \u character.
    int unicodeSkip = 1;
};

// The comparison is exact and case-sensitive.
bool isDestinationSkipped(const QByteArray& word)
{
    static const char* const skipped[] = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "footer", "headerl",
        "headerr", "headerf", "footerl", "footerr", "footerf", "fldinst", "listtable", "listoverridetable",
        "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping", "datastore", "latentstyles",
        "pgdsctbl", "filetbl", "revtbl", "author", "operator", "title", "subject", "keywords", "comment",
        "doccomm", "company", "bkmkstart", "bkmkend", "footnote", "annotation", "atnid", "atnauthor",
    };
    for (const char* name : skipped) {
        if (word == name)
            return true;
    }
    return false;
}

// Good for one run, since the cursor and the output are never reset. It refers to the caller's
// bytes without copying them, so they must outlive it.
class Reader {
public:
    explicit Reader(const QByteArray& rtf) : m_in(rtf) {}

    std::optional<QString> run()
    {
        if (!m_in.startsWith("{\\rtf"))
            return std::nullopt;
        std::vector<GroupState> groups;
        GroupState state;
        int pendingSkip = 0;
        while (m_at < m_in.size()) {
            const char c = m_in.at(m_at++);
            if (c == '{') {
                // Tested before the push: 512 groups may be open at once, and the next opening
                // brace fails.
                if (int(groups.size()) >= maximumDepth)
                    return std::nullopt;
                groups.push_back(state);
                pendingSkip = 0;
                // A group opening with \* is an optional destination no
                // reader needs to know.
                if (m_in.mid(m_at, 2) == "\\*")
                    state.skip = true;
            } else if (c == '}') {
                if (groups.empty())
                    break; // the document's end; anything after it is ignored
                state = groups.back();
                groups.pop_back();
                pendingSkip = 0;
            } else if (c == '\\') {
                if (!controlWord(state, pendingSkip))
                    return std::nullopt;
            } else if (c == '\r' || c == '\n') {
                // Line breaks in the file are not text.
            } else {
                if (pendingSkip > 0) {
                    --pendingSkip;
                    continue;
                }
                if (!state.skip && !appendByte(static_cast<unsigned char>(c)))
                    return std::nullopt;
            }
        }
        return m_out;
    }

private:
    bool append(QChar c)
    {
        // Counts UTF-16 code units. Output of exactly the maximum length is accepted; one more
        // unit fails.
        if (m_out.size() >= maximumCharacters)
            return false;
        m_out.append(c);
        return true;
    }

    bool appendByte(unsigned char byte)
    {
        if (byte < 0x80 || !m_windows1252)
            return append(QChar(char16_t(byte)));
        if (byte < 0xA0) {
            // Byte 0x93 gives index 19 and so U+201C. A zero entry drops the byte but still
            // reports success, because false would end the whole reading.
            const char16_t mapped = cp1252High[byte - 0x80];
            return mapped == 0 || append(QChar(mapped));
        }
        return append(QChar(char16_t(byte)));
    }

    // Reads the control word or symbol after a backslash.
    bool controlWord(GroupState& state, int& pendingSkip)
    {
        if (m_at >= m_in.size())
            return true;
        const char first = m_in.at(m_at);
        if (!isLetter(first))
            return controlSymbol(state, pendingSkip);
        QByteArray word;
        while (m_at < m_in.size() && isLetter(m_in.at(m_at)) && word.size() < 32)
            word.append(m_in.at(m_at++));
        bool hasParameter = false;
        bool negative = false;
        qint64 parameter = 0;
        if (m_at < m_in.size() && m_in.at(m_at) == '-') {
            negative = true;
            ++m_at;
        }
        int digits = 0;
        while (m_at < m_in.size() && isDigit(m_in.at(m_at))) {
            // Ten digits fit easily in 64 bits. Later digits are consumed without being counted,
            // which prevents overflow and keeps them out of the text.
            if (digits < 10)
                parameter = parameter * 10 + (m_in.at(m_at) - '0');
            ++digits;
            ++m_at;
            hasParameter = true;
        }
        if (negative)
            parameter = -parameter;
        // One space ends the word and is part of it.
        if (m_at < m_in.size() && m_in.at(m_at) == ' ')
            ++m_at;

        // Comes before the test of `skip`, since binary data may sit in a skipped group and any
        // brace in it would upset the group count.
        if (word == "bin") {
            // Binary data of the given length, never text.
            const qint64 skip = std::max<qint64>(0, parameter);
            // A length beyond the end of the input stops at the end; a missing or negative one
            // skips nothing.
            m_at = qsizetype(std::min<qint64>(m_in.size(), m_at + skip));
            return true;
        }
        if (isDestinationSkipped(word)) {
            state.skip = true;
            return true;
        }
        if (word == "ansicpg") {
            // Without a number the parameter is 0, which also turns the 1252 table off.
            m_windows1252 = parameter == 1252;
            return true;
        }
        if (word == "uc") {
            state.unicodeSkip = int(std::clamp<qint64>(parameter, 0, 16));
            return true;
        }
        if (word == "u" && hasParameter) {
            // Negative values stand for code units above 32767.
            const char16_t unit = char16_t(parameter < 0 ? parameter + 65536 : parameter);
            pendingSkip = state.unicodeSkip;
            return state.skip || append(QChar(unit));
        }
        // The words above change the reader's state or position and must work in skipped groups
        // too; those below only add text.
        if (state.skip)
            return true;
        if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row")
            return append(QChar(u'\n'));
        if (word == "tab" || word == "cell")
            return append(QChar(u'\t'));
        if (word == "emdash")
            return append(QChar(u'\u2014'));
        if (word == "endash")
            return append(QChar(u'\u2013'));
        if (word == "bullet")
            return append(QChar(u'\u2022'));
        if (word == "lquote")
            return append(QChar(u'\u2018'));
        if (word == "rquote")
            return append(QChar(u'\u2019'));
        if (word == "ldblquote")
            return append(QChar(u'\u201C'));
        if (word == "rdblquote")
            return append(QChar(u'\u201D'));
        return true;
    }

    bool controlSymbol(GroupState& state, int& pendingSkip)
    {
        // controlWord() has already checked that a byte is left here.
        const char symbol = m_in.at(m_at++);
        if (symbol == '\'') {
            int value = 0;
            for (int i = 0; i < 2; ++i) {
                if (m_at >= m_in.size())
                    return true;
                const int digit = hexDigitValue(m_in.at(m_at));
                // Digits already read stay consumed: in \'4z the 4 is lost and the z is read as
                // ordinary text.
                if (digit < 0)
                    return true;
                value = value * 16 + digit;
                ++m_at;
            }
            // The whole \'hh counts as one fallback character. Its digits are read even in a
            // skipped group, so they are never taken for plain bytes.
            if (pendingSkip > 0) {
                --pendingSkip;
                return true;
            }
            return state.skip || appendByte(static_cast<unsigned char>(value));
        }
        if (state.skip)
            return true;
        switch (symbol) {
        case '\\': case '{': case '}':
            return append(QChar(char16_t(symbol)));
        case '~':
            return append(QChar(u'\u00A0'));
        case '_':
            return append(QChar(u'\u2011'));
        case '\r': case '\n':
            // For a backslash before CR LF, the CR gives the break here and run() ignores the LF,
            // so only one break results.
            return append(QChar(u'\n'));
        default:
            // \- (optional hyphen), \* and the rest add nothing.
            return true;
        }
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    const QByteArray& m_in;
    qsizetype m_at = 0;
    bool m_windows1252 = true;
    QString m_out;
};

} // namespace

std::optional<QString> read(const QByteArray& rtf)
{
    return Reader(rtf).run();
}

} // namespace pierlane::RtfPlainText
