/*
 * Words are cut first and sentence ends are then counted against that finished list, so the second
 * pass of the constructor relies on the first. Both passes share one boundary walker, and
 * normalize() decides which pieces count as words by returning an empty key for the rest.
 */
#include "tools/voice/ScriptDocument.h"

#include <QTextBoundaryFinder>

namespace pierlane {

namespace {

// Calls `segment(start, end)` for every piece of `text` between two
// boundaries of the given kind.
template <typename Segment>
void forEachSegment(QTextBoundaryFinder::BoundaryType type, const QString& text, Segment segment)
{
    QTextBoundaryFinder finder(type, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        // Tracking the previous boundary makes the segments adjoin, so spaces and punctuation
        // arrive as segments of their own.
        if (end > start)
            segment(start, end);
        start = end;
    }
}

} // namespace

ScriptDocument::ScriptDocument(const QString& text) : text(text)
{
    forEachSegment(QTextBoundaryFinder::Word, text, [&](qsizetype start, qsizetype end) {
        const QString token = text.mid(start, end - start);
        QString key = normalize(token);
        // The range keeps the token's place in the unfolded text, since folding can change the
        // length of the key.
        if (!key.isEmpty())
            words.push_back(ScriptWord{token, std::move(key), ScriptTextRange{start, end - start}});
    });

    // For "Hello world. Good morning." the words start at 0, 6, 13 and 18 and the sentences end at
    // 13 and 26, which gives the entries 2 and 4. The cursor never moves back, so both lists are
    // walked once.
    size_t cursor = 0;
    forEachSegment(QTextBoundaryFinder::Sentence, text, [&](qsizetype, qsizetype end) {
        while (cursor < words.size() && words[cursor].range.location < end)
            ++cursor;
        const int last = sentenceEnds.empty() ? 0 : sentenceEnds.back();
        // A sentence without words leaves the cursor where it was and adds no entry, which keeps
        // the list strictly increasing.
        if (int(cursor) > last)
            sentenceEnds.push_back(int(cursor));
    });
    if (!words.empty() && (sentenceEnds.empty() || sentenceEnds.back() < int(words.size())))
        sentenceEnds.push_back(int(words.size()));
}

QString ScriptDocument::normalize(const QString& token)
{
    // Diacritics fold away as the non-spacing marks of the decomposed form;
    // case folds with the full folding, which is the same in every
    // language but Turkish and Azeri and so is the en_US folding.
    const QString decomposed = token.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (auto it = decomposed.cbegin(); it != decomposed.cend(); ++it) {
        char32_t scalar = it->unicode();
        if (it->isHighSurrogate() && it + 1 != decomposed.cend() && (it + 1)->isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(*it, *(it + 1));
            ++it;
        }
        if (QChar::category(scalar) == QChar::Mark_NonSpacing)
            continue;
        folded.append(QString::fromUcs4(&scalar, 1));
    }
    folded = folded.toCaseFolded().normalized(QString::NormalizationForm_C);

    QString key;
    key.reserve(folded.size());
    for (auto it = folded.cbegin(); it != folded.cend(); ++it) {
        char32_t scalar = it->unicode();
        qsizetype units = 1;
        if (it->isHighSurrogate() && it + 1 != folded.cend() && (it + 1)->isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(*it, *(it + 1));
            units = 2;
        }
        // Apostrophes and hyphens drop out here, so "Don't" gives "dont".
        if (QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar))
            key.append(QString(it, units));
        it += units - 1;
    }
    return key;
}

} // namespace pierlane
