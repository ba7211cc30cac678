/*
 * Answers a query by looking for its folded words as plain bytes in a clip's folded text. Clips
 * and queries pass through the same fold(), which is what makes a byte comparison enough.
 * matches() gets the clip's text from folded(), which reuses the stored entry or builds a new one
 * from searchableText(), and retain() drops entries whose clips have left the list.
 */
#include "clipboard/ClipboardManagerSearch.h"

#include "clipboard/ClipboardManagerPasteboardPolicy.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pierlane {

namespace {

// Gives nothing for a link that strict parsing refuses or that has no host, such as a mailto link;
// the clip is then still found by the link's own text.
std::optional<QString> searchedHost(const std::optional<QString>& link)
{
    if (!link)
        return std::nullopt;
    const QUrl url(*link, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url.host();
}

QString kindWord(const QString& word)
{
    return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1);
}

// Matching bytes is sound for UTF-8, where a whole character's bytes cannot match starting inside
// another character. An empty word is found everywhere; a query word made of combining marks alone
// folds to one.
bool containsBytes(const std::string& haystack, const std::string& needle)
{
    const size_t n = needle.size();
    const size_t m = haystack.size();
    if (n == 0)
        return true;
    if (n > m)
        return false;
    const char* h = haystack.data();
    const char* p = needle.data();
    // Single bytes must leave here: below, n - 2 is unsigned and would wrap to a huge length for n
    // = 1.
    if (n == 1)
        return std::memchr(h, p[0], m) != nullptr;
#if defined(__SSE2__)
    // Sixteen places at a time: a place is a candidate when both the first
    // and the last byte of the word match there; only candidates are
    // compared in full. glibc's memmem is much slower for two- and
    // three-byte words, the ones typed first.
    const __m128i first = _mm_set1_epi8(p[0]);
    const __m128i last = _mm_set1_epi8(p[n - 1]);
    size_t i = 0;
    // Both loads must stay inside the text, and the second ends at i + n - 1 + 16. With m = 40 and
    // n = 3 the blocks at 0 and 16 run, and the last 8 bytes are left for memmem.
    for (; i + n - 1 + 16 <= m; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + n - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask) {
            const int bit = __builtin_ctz(mask);
            // The first and last bytes already match, so the n - 2 bytes between them decide; for
            // a two-byte word that is none and the candidate is a match.
            if (std::memcmp(h + i + bit + 1, p + 1, n - 2) == 0)
                return true;
            // Clears the lowest set bit, moving on to the next candidate: 0110 becomes 0100.
            mask &= mask - 1;
        }
    }
    // Every start before i has been tested, so the search resumes at i. The loop's bound keeps i
    // at or below m, so m - i cannot wrap.
    return memmem(h + i, m - i, p, n) != nullptr;
#else
    return memmem(h, m, p, n) != nullptr;
#endif
}

} // namespace

std::string ClipboardManagerSearchIndex::fold(const QString& text)
{
    icu::UnicodeString source(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    // Folding case first lets the decomposition see "ǅ" and its kin as folded.
    source.foldCase();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    icu::UnicodeString decomposed;
    if (U_SUCCESS(status))
        nfkd->normalize(source, decomposed, status);
    // If normalizing fails, the text is still searchable with its case folded, but precomposed
    // accents then stay.
    if (U_FAILURE(status))
        decomposed = source;
    // Reserves room for the whole text and sets the length back to zero, so the appends below need
    // not keep growing the buffer.
    icu::UnicodeString bare;
    bare.getBuffer(decomposed.length());
    bare.releaseBuffer(0);
    // Steps by code point, one or two UTF-16 units at a time, so surrogate pairs stay whole. "É"
    // arrives here as "e" and a combining acute; the mark is dropped and "e" remains.
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        const int8_t type = u_charType(c);
        if (type != U_NON_SPACING_MARK && type != U_ENCLOSING_MARK && type != U_COMBINING_SPACING_MARK)
            bare.append(c);
        i += U16_LENGTH(c);
    }
    // A second folding: decomposition can bring back capitals ("ℌ" becomes "H").
    bare.foldCase();
    std::string out;
    bare.toUTF8String(out);
    return out;
}

ClipboardManagerSearchIndex::Query ClipboardManagerSearchIndex::query(const QString& text)
{
    // With Unicode properties on, \s also splits at spaces outside ASCII, such as the no-break
    // space.
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    Query query;
    for (const QString& word : text.split(space, Qt::SkipEmptyParts))
        query.words.push_back(fold(word));
    return query;
}

QString ClipboardManagerSearchIndex::searchableText(const ClipboardManagerItem& item)
{
    QStringList pieces;
    if (item.originalText)
        pieces.append(*item.originalText);
    if (item.originalURL)
        pieces.append(*item.originalURL);
    if (item.pageTitle)
        pieces.append(*item.pageTitle);
    if (const std::optional<QString> host = searchedHost(item.originalURL))
        pieces.append(*host);
    pieces.append(kindWord(rawValue(item.kind)));
    if (item.kind == ClipboardManagerKind::file) {
        // When the URLs are refused, the clip adds no paths and is found by its other pieces.
        // path() gives the decoded form, so "Project%20notes.pdf" is found by "notes" and
        // "project" as separate words.
        const QList<QUrl> urls =
            ClipboardManagerPasteboardPolicy::validatedFileURLs(item.originalFileURLs.value_or(QStringList()))
                .value_or(QList<QUrl>());
        for (const QUrl& url : urls)
            pieces.append(url.path());
    }
    return pieces.join(QLatin1Char(' '));
}

bool ClipboardManagerSearchIndex::holds(const ClipboardManagerItem& item) const
{
    const auto found = m_entries.constFind(item.id);
    // The same test as in folded(), without folding anything; the two must change together, or
    // holds() would misreport what a search will reuse.
    return found != m_entries.cend() && found->fingerprint == item.fingerprint && found->pageTitle == item.pageTitle;
}

// The reference points into the hash, so use it before the next call that inserts or removes
// entries. A stale entry is replaced under the same identifier.
const std::string& ClipboardManagerSearchIndex::folded(const ClipboardManagerItem& item)
{
    auto found = m_entries.find(item.id);
    if (found != m_entries.end() && found->fingerprint == item.fingerprint && found->pageTitle == item.pageTitle)
        return found->folded;
    Entry entry{item.fingerprint, item.pageTitle, fold(searchableText(item))};
    ++m_folds;
    return m_entries.insert(item.id, std::move(entry))->folded;
}

bool ClipboardManagerSearchIndex::matches(const ClipboardManagerItem& item, const Query& query)
{
    // Leaves before folded(), so an empty query folds no clip and adds no entry.
    if (query.matchesEverything())
        return true;
    const std::string& text = folded(item);
    // Words may occur in any order and inside longer words: "path coast" matches "Take the coastal
    // path".
    for (const std::string& word : query.words) {
        if (!containsBytes(text, word))
            return false;
    }
    return true;
}

void ClipboardManagerSearchIndex::retain(const QList<ClipboardManagerItem>& items)
{
    if (m_entries.isEmpty())
        return;
    // A set of identifiers keeps the pass below linear instead of scanning the list again for
    // every entry.
    QSet<QUuid> listed;
    listed.reserve(items.size());
    for (const ClipboardManagerItem& item : items)
        listed.insert(item.id);
    // erase() returns the next entry, so the iterator is advanced by hand only past entries that
    // stay.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (listed.contains(it.key()))
            ++it;
        else
            it = m_entries.erase(it);
    }
}

} // namespace pierlane
