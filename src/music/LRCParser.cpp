/*
 * Turns LRC text into timed lines in one forward pass. The offset is read first because it applies
 * to every line; then the time tags of the whole text are walked alongside the line ranges, each
 * tag yielding one entry with its line's words. Sorting and numbering come last, since a line may
 * carry several times.
 */
#include "music/LRCParser.h"

#include "foundation/TrimmedWhere.h"
#include "music/LyricsRegex.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pierlane {

namespace {

const LyricsRegex& lrcTimeTags()
{
    // The groups are minutes, seconds and an optional fraction. Tags such as [ar:Name] do not
    // match, and seconds from 60 to 99 do: parseLRC() sorts those out.
    static const LyricsRegex pattern(QStringLiteral(R"(\[([0-9]{1,6}):([0-9]{2})(?:[.:]([0-9]{1,3}))?\])"));
    return pattern;
}

const LyricsRegex& lrcOffsetTag()
{
    static const LyricsRegex pattern(QStringLiteral(R"((?im)^\s*\[offset:([+-]?[0-9]+)\]\s*$)"));
    return pattern;
}

bool isLrcLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A: case 0x000B: case 0x000C: case 0x000D: case 0x0085: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

bool isLrcHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

struct LrcLineRange {
    qsizetype start;
    qsizetype end;
};

// The non-empty lines of the text, as offsets into it.
QList<LrcLineRange> lrcLines(QStringView text)
{
    QList<LrcLineRange> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLrcLineBreak(text[i]))
            continue;
        // Nothing lies between two adjacent breaks, so no range is added.
        if (i > start)
            lines.append({start, i});
        // A carriage return followed by a line feed is one break.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append({start, text.size()});
    return lines;
}

double lrcOffsetSeconds(const QString& text)
{
    const QList<LyricsRegex::Match> matches = lrcOffsetTag().allMatches(text);
    // Index 0 is the first group, not the whole match.
    if (matches.isEmpty() || !matches.last().captures.value(0))
        return 0;
    bool ok = false;
    const double milliseconds = matches.last().captures.value(0)->toDouble(&ok);
    if (!ok || !std::isfinite(milliseconds))
        return 0;
    return milliseconds / 1000.0;
}

} // namespace

QList<LyricsLine> parseLRC(const QString& text)
{
    const double offset = lrcOffsetSeconds(text);
    struct Entry {
        double time;
        QString text;
    };
    std::vector<Entry> entries;
    // A tag never spans a line break, so one pass over the whole text finds
    // every line's tags.
    const QList<LyricsRegex::Match> allTags = lrcTimeTags().allMatches(text);
    qsizetype nextTag = 0;
    for (const LrcLineRange& range : lrcLines(text)) {
        while (nextTag < allTags.size() && allTags[nextTag].start < range.start)
            ++nextTag;
        QList<LyricsRegex::Match> tags;
        while (nextTag < allTags.size() && allTags[nextTag].end <= range.end)
            tags.append(allTags[nextTag++]);
        // Lines without a time tag are dropped, plain words and metadata tags alike.
        if (tags.isEmpty())
            continue;
        // The words are the line without its tags, wherever they stand.
        QString words;
        qsizetype from = range.start;
        for (const LyricsRegex::Match& tag : tags) {
            words += QStringView(text).mid(from, tag.start - from);
            from = tag.end;
        }
        words += QStringView(text).mid(from, range.end - from);
        words = trimmedWhere(words, isLrcHorizontalSpace);

        // "[00:10.00][00:40.00]La" gives two entries with the same words. A line of tags alone
        // gives entries with empty text.
        for (const LyricsRegex::Match& tag : tags) {
            const double minutes = tag.captures.value(0).value_or(QString()).toDouble();
            const double seconds = tag.captures.value(1).value_or(QString()).toDouble();
            // Only this time is skipped: its tag has already been cut from the words, and the
            // line's other tags still count.
            if (seconds >= 60)
                continue;
            double fraction = 0;
            // The digit count sets the scale: "5" is 0.5, "45" is 0.45 and "045" is 0.045.
            if (const std::optional<QString> digits = tag.captures.value(2))
                fraction = digits->toDouble() / std::pow(10.0, static_cast<double>(digits->size()));
            // A positive offset makes lines earlier: [01:23.45] with an offset of 500 becomes
            // 83.45 - 0.5 = 82.95 seconds.
            const double time = std::max(0.0, (minutes * 60 + seconds) + fraction - offset);
            entries.push_back({time, words});
        }
    }
    // Must be stable, or lines with equal times could swap.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
    QList<LyricsLine> lines;
    lines.reserve(static_cast<qsizetype>(entries.size()));
    // Numbered after sorting, so a line's number is its position in the result.
    for (size_t i = 0; i < entries.size(); ++i)
        lines.append(LyricsLine{static_cast<qint64>(i), entries[i].time, entries[i].text});
    return lines;
}

} // namespace pierlane
