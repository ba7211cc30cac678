/*
 * Checks a caption list, or a single text, against fixed limits and throws on the first breach, so
 * returning normally means that it passed. The list check goes through the ids first, then takes
 * each caption's times and hands its text to the text check, which can also be called alone.
 * Nothing is changed or kept between calls, and no text is trimmed or repaired.
 */
#include "recorder/render/RecorderCaptionValidation.h"

#include "recorder/render/RecorderCaptionError.h"

#include <QSet>
#include <QTextBoundaryFinder>
#include <QUuid>

#include <cmath>
#include <optional>
#include <vector>

namespace pierlane::RecorderCaptionValidation {

namespace {

constexpr size_t kMostCaptions = 2000;
constexpr qsizetype kMostCharacters = 2000;
constexpr qsizetype kMostTextBytes = 8000;
constexpr double kLatestTime = 86400;

// Never returns, which the callers count on: the text check dereferences its optional right after
// the call that handles the empty case.
[[noreturn]] void fail(RecorderCaptionError error)
{
    throw RecorderCaptionException(error);
}

// What is cut from both ends of a line before it must still hold something:
// separators and the line-break controls.
bool isBlank(char32_t c)
{
    // The separator categories take in more than the plain space: a line of no-break spaces is
    // blank too.
    const QChar::Category category = QChar::category(c);
    return category == QChar::Separator_Space || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph || (c >= 0x0A && c <= 0x0D) || c == 0x85;
}

// The code points of `text` in order; a lone surrogate, which is no
// character at all and has no UTF-8 form, gives nothing.
std::optional<std::vector<char32_t>> codePoints(QStringView text)
{
    std::vector<char32_t> points;
    points.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A pair becomes one code point and its low half is skipped: D83D DE00 gives 1F600. The
        // bound check keeps a high surrogate at the very end from reading past the text.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            points.push_back(QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else if (c.isSurrogate()) {
            return std::nullopt;
        } else {
            points.push_back(c.unicode());
        }
    }
    return points;
}

} // namespace

qsizetype characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // Counting starts at position 0 and stops at the -1 returned after the last boundary, so "e"
    // with a combining accent counts as one and an empty text as none.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

void validateText(const QString& text)
{
    if (text.isEmpty())
        fail(RecorderCaptionError::invalidText);
    // Both limits are needed, as one cluster can hold many code points. The byte test comes first
    // and spares an oversized text the cluster search.
    if (text.toUtf8().size() > kMostTextBytes || characterCount(text) > kMostCharacters)
        fail(RecorderCaptionError::invalidText);
    // The byte count above can't reveal a lone surrogate, because toUtf8 puts a replacement
    // character in its place.
    const auto points = codePoints(text);
    if (!points)
        fail(RecorderCaptionError::invalidText);
    bool lineHoldsSomething = false;
    for (char32_t c : *points) {
        const QChar::Category category = QChar::category(c);
        // Tabs and carriage returns are refused here, so lines must be parted by a bare line feed.
        if (c != 0x0A && (category == QChar::Other_Control || category == QChar::Other_Format))
            fail(RecorderCaptionError::invalidText);
        if (c == 0x0A) {
            // Every line, the first and the last included, must hold more
            // than blanks.
            if (!lineHoldsSomething)
                fail(RecorderCaptionError::invalidText);
            lineHoldsSomething = false;
        } else if (!isBlank(c)) {
            lineHoldsSomething = true;
        }
    }
    // The last line has no line feed after it to set off the test in the loop: "a\n" fails here,
    // "a\n\nb" fails there.
    if (!lineHoldsSomething)
        fail(RecorderCaptionError::invalidText);
}

void validate(const std::vector<RecorderCaption>& captions)
{
    if (captions.size() > kMostCaptions)
        fail(RecorderCaptionError::tooManyCaptions);
    QSet<QUuid> ids;
    ids.reserve(qsizetype(captions.size()));
    // A pass of its own, so that a repeated id late in the list is reported ahead of bad times in
    // an earlier caption.
    for (const RecorderCaption& caption : captions) {
        if (ids.contains(caption.id))
            fail(RecorderCaptionError::invalidSRT);
        ids.insert(caption.id);
    }
    for (const RecorderCaption& caption : captions) {
        // A caption of no length fails, while one ending exactly at the limit passes.
        if (!(std::isfinite(caption.start) && std::isfinite(caption.end) && caption.start >= 0
                && caption.start < caption.end && caption.end <= kLatestTime))
            fail(RecorderCaptionError::invalidTiming);
        validateText(caption.text);
    }
}

} // namespace pierlane::RecorderCaptionValidation
