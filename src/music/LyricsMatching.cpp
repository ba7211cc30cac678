/*
 * Reduces titles, artists and albums to comparison keys and language codes, then uses these to
 * judge candidates and to build search terms. The normalised key underlies text equality, the
 * lookup of language names and the free-text searches, while counting letters per script suggests
 * languages when none is named. An empty set of languages means "unknown", and each rule decides
 * for itself whether unknown passes. Search building sits on top of both parts. The state kept
 * between calls is limited to tables and patterns built on first use and one transliterator per
 * thread.
 */
#include "music/LyricsMatching.h"

#include "music/LRCParser.h"
#include "music/LyricsRegex.h"

#include <QHash>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>

namespace pierlane {

namespace {

icu::UnicodeString matchingToIcu(const QString& text)
{
    // The explicit length keeps embedded null characters, and this constructor copies, so the
    // result does not depend on the QString staying alive.
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int32_t>(text.size()));
}

QString matchingFromIcu(const icu::UnicodeString& text)
{
    // The ICU buffer need not end in a null character, so the length has to be passed along.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Letters (L), marks (M) and decimal digits (Nd) make up words.
bool isMatchingWordCharacter(UChar32 c)
{
    const int32_t mask = U_GET_GC_MASK(c);
    return (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK)) != 0;
}

// Digits are left out on purpose of script counting: a number written in a script's own digits
// says little about the language of the words.
bool isMatchingLetterOrMark(UChar32 c)
{
    return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK)) != 0;
}

// The word boundaries keep "live" from matching inside "Alive" or "Olive"; the optional suffix
// lets both "remaster" and "remastered" match.
const LyricsRegex& variantWordPattern()
{
    static const LyricsRegex pattern(QStringLiteral(
        R"((?i)\b(live|remix|mix|acoustic|instrumental|karaoke|cover|remaster(?:ed)?|edit|version|sped|slowed|reverb|demo|mono|stereo)\b)"));
    return pattern;
}

// The single group captures the name after "from". Either kind of bracket may open or close the
// note, and the name ends at the first closing one.
const LyricsRegex& sourceNotePattern()
{
    static const LyricsRegex pattern(QStringLiteral(R"((?i)[\(\[]\s*from\s+([^\)\]]+)[\)\]])"));
    return pattern;
}

// The order matters because the last pattern is anchored to the end of the title. "Song - Official
// Audio (From Film)" first loses its note, which leaves "Song - Official Audio", and only then can
// the trailing label match and leave "Song".
const std::array<const LyricsRegex*, 3>& cleaningPatterns()
{
    static const LyricsRegex sourceNote(QStringLiteral(R"((?i)\s*[\(\[]\s*from\s+[^\)\]]+[\)\]])"));
    static const LyricsRegex videoLabel(QStringLiteral(
        R"((?i)\s*[\(\[]\s*(?:official\s+)?(?:lyric(?:s)?\s*(?:video)?|audio|music video|video song|full video)\s*[\)\]])"));
    static const LyricsRegex trailingLabel(
        QStringLiteral(R"((?i)\s*[-|]\s*(?:official\s+)?(?:lyrics|lyric video|audio|music video)\s*$)"));
    static const std::array<const LyricsRegex*, 3> patterns{&sourceNote, &videoLabel, &trailingLabel};
    return patterns;
}

// Both ends of the range are inclusive. The codes are a comma-separated list without spaces,
// because one script can stand for several languages and the list is split at the commas alone.
struct ScriptGroup {
    UChar32 first;
    UChar32 last;
    QStringView codes;
};

// Tested in this order; a code point falls into at most one group.
constexpr std::array<ScriptGroup, 15> kScriptGroups{{
    {0x0900, 0x097F, u"hi,mr,ne,sa,kok"},
    {0x0600, 0x06FF, u"ar,ur,fa"},
    {0x0400, 0x052F, u"ru,uk,bg,sr,mk,be,kk,ky"},
    {0x0370, 0x03FF, u"el"},
    {0x0980, 0x09FF, u"bn,as"},
    {0x0A00, 0x0A7F, u"pa"},
    {0x0A80, 0x0AFF, u"gu"},
    {0x0B00, 0x0B7F, u"or"},
    {0x0B80, 0x0BFF, u"ta"},
    {0x0C00, 0x0C7F, u"te"},
    {0x0C80, 0x0CFF, u"kn"},
    {0x0D00, 0x0D7F, u"ml"},
    {0x0E00, 0x0E7F, u"th"},
    {0x3040, 0x30FF, u"ja"},
    {0xAC00, 0xD7AF, u"ko"},
}};

// Empty sets share nothing, so callers must settle the "unknown language" case before asking.
bool sharesLanguage(const QSet<QString>& a, const QSet<QString>& b)
{
    return a.intersects(b);
}

// The space stops the last word of the title from fusing with the first word of the album, which
// would hide a language name there.
QString keyAlbumText(const LyricsQuery& query)
{
    return query.title + QLatin1Char(' ') + query.album;
}

} // namespace

namespace LyricsMetadata {

// Separators are only remembered and written once another word character follows, so leading,
// trailing and repeated ones vanish: " A--B! " gives "a b". Text without any word character gives
// an empty key.
QString key(const QString& text)
{
    icu::UnicodeString lower = matchingToIcu(text);
    // The root locale makes keys independent of the user's language; under Turkish rules a capital
    // "I" would not become a plain "i".
    lower.toLower(icu::Locale::getRoot());
    QString result;
    result.reserve(lower.length());
    bool pendingSpace = false;
    for (int32_t i = 0; i < lower.length();) {
        const UChar32 c = lower.char32At(i);
        // A code point beyond the basic plane takes two UTF-16 units and has to be copied and
        // skipped as a whole.
        const int32_t width = U16_LENGTH(c);
        if (isMatchingWordCharacter(c)) {
            if (pendingSpace && !result.isEmpty())
                result += QLatin1Char(' ');
            pendingSpace = false;
            result += matchingFromIcu(lower.tempSubString(i, width));
        } else {
            pendingSpace = true;
        }
        i += width;
    }
    return result;
}

QString transliterated(const QString& text)
{
    // A transliterator is not safe to share between threads: one per thread.
    thread_local std::unique_ptr<icu::Transliterator> toLatin = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(
            icu::Transliterator::createInstance(icu::UnicodeString(u"Any-Latin"), UTRANS_FORWARD, status));
        // A failed creation leaves a null pointer for the rest of the thread's life. Texts then
        // keep their script and lose only their diacritics.
        if (U_FAILURE(status))
            made.reset();
        return made;
    }();
    icu::UnicodeString latin = matchingToIcu(text);
    if (toLatin) {
        icu::UnicodeString converted = latin;
        toLatin->transliterate(converted);
        // An empty conversion is ignored, so the original text goes on to the next step.
        if (!converted.isEmpty())
            latin = converted;
    }
    // Diacritics folded away: decompose, drop the non-spacing marks, compose.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    // ICU calls do nothing once the status holds a failure, so one check after both covers either
    // of them.
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return matchingFromIcu(latin);
    const icu::UnicodeString decomposed = nfd->normalize(latin, status);
    if (U_FAILURE(status))
        return matchingFromIcu(latin);
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        // Only non-spacing marks go: "é" decomposes into "e" and U+0301, and the latter is
        // dropped. Spacing marks, which some Indic scripts use for vowels, stay.
        if (u_charType(c) != U_NON_SPACING_MARK)
            bare.append(c);
        i += U16_LENGTH(c);
    }
    // Decomposing also splits Hangul syllables into separate letters that pass the filter;
    // composing joins them again when the text was not transliterated.
    const icu::UnicodeString composed = nfc->normalize(bare, status);
    return matchingFromIcu(U_SUCCESS(status) ? composed : bare);
}

bool equivalent(const QString& a, const QString& b)
{
    const QString keyA = key(a);
    const QString keyB = key(b);
    if (keyA.isEmpty() || keyB.isEmpty())
        return false;
    if (keyA == keyB)
        return true;
    return key(transliterated(a)) == key(transliterated(b));
}

// Each pattern works on the result of the one before. A title that is nothing but a note or label
// comes out empty, and variants() skips such a candidate.
QString cleanTitle(const QString& title)
{
    QString cleaned = title;
    for (const LyricsRegex* pattern : cleaningPatterns())
        cleaned = pattern->removingMatches(cleaned);
    return cleaned.trimmed();
}

QString primaryArtist(const QString& artist)
{
    // Without a separator the cut stays at the end and the whole name is returned; "A & B, C"
    // gives "A".
    qsizetype cut = artist.size();
    for (qsizetype i = 0; i < artist.size(); ++i) {
        if (artist[i] == u',' || artist[i] == u'&') {
            cut = i;
            break;
        }
    }
    return artist.left(cut).trimmed();
}

std::optional<QString> sourceNote(const QString& text)
{
    const std::optional<LyricsRegex::Match> match = sourceNotePattern().firstMatch(text);
    if (!match || !match->captures.value(0))
        return std::nullopt;
    return match->captures.value(0)->trimmed();
}

// A key whose title has no source note accepts every record. Otherwise the record's own note or
// its complete album name must be equivalent to the wanted name; an album that merely contains it
// does not count.
bool soundtrackCompatible(const QString& title, const std::optional<QString>& album, const LyricsQuery& query)
{
    const std::optional<QString> wanted = sourceNote(query.title);
    if (!wanted)
        return true;
    QStringList candidates;
    if (const std::optional<QString> note = sourceNote(title))
        candidates.append(*note);
    if (album)
        candidates.append(*album);
    for (const QString& candidate : std::as_const(candidates)) {
        if (equivalent(candidate, *wanted))
            return true;
    }
    return false;
}

// "Song (Official Audio)" by "A & B" yields the pair as given, then "Song" with "A & B", then
// "Song" with "A". For "Song" by "A" all three coincide and one is kept.
QList<QPair<QString, QString>> variants(const QString& title, const QString& artist)
{
    const QString cleaned = cleanTitle(title);
    const QString primary = primaryArtist(artist);
    QList<QPair<QString, QString>> candidates{{title, artist}, {cleaned, artist}, {cleaned, primary}};
    const QString latinTitle = transliterated(cleaned);
    const QString latinArtist = transliterated(primary);
    // The transliterated pair is added only when it changes a key, which a single folded diacritic
    // already does.
    if (key(latinTitle) != key(cleaned) || key(latinArtist) != key(primary))
        candidates.append({latinTitle, latinArtist});

    QList<QPair<QString, QString>> kept;
    QList<QPair<QString, QString>> keptKeys;
    for (const auto& candidate : std::as_const(candidates)) {
        if (candidate.first.isEmpty() || candidate.second.isEmpty())
            continue;
        // Comparing keys drops candidates that differ only in case or punctuation, and the
        // earlier, more exact one survives. Emptiness is tested on the text instead, so a title
        // made of punctuation can still be searched.
        const QPair<QString, QString> keys{key(candidate.first), key(candidate.second)};
        if (keptKeys.contains(keys))
            continue;
        keptKeys.append(keys);
        kept.append(candidate);
    }
    return kept;
}

bool hasVariantWord(const QString& text)
{
    return variantWordPattern().matches(text);
}

} // namespace LyricsMetadata

namespace LyricsLanguage {

// Names must be single lower-case words, since explicitLanguages() looks up one word of a
// normalised key at a time. Several names may share a code, as "bengali" and "bangla" do.
const QHash<QString, QString>& names()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("telugu"), QStringLiteral("te")},    {QStringLiteral("urdu"), QStringLiteral("ur")},
        {QStringLiteral("japanese"), QStringLiteral("ja")},  {QStringLiteral("arabic"), QStringLiteral("ar")},
        {QStringLiteral("tamil"), QStringLiteral("ta")},     {QStringLiteral("english"), QStringLiteral("en")},
        {QStringLiteral("korean"), QStringLiteral("ko")},    {QStringLiteral("persian"), QStringLiteral("fa")},
        {QStringLiteral("hindi"), QStringLiteral("hi")},     {QStringLiteral("spanish"), QStringLiteral("es")},
        {QStringLiteral("chinese"), QStringLiteral("zh")},   {QStringLiteral("russian"), QStringLiteral("ru")},
        {QStringLiteral("kannada"), QStringLiteral("kn")},   {QStringLiteral("french"), QStringLiteral("fr")},
        {QStringLiteral("assamese"), QStringLiteral("as")},  {QStringLiteral("ukrainian"), QStringLiteral("uk")},
        {QStringLiteral("malayalam"), QStringLiteral("ml")}, {QStringLiteral("german"), QStringLiteral("de")},
        {QStringLiteral("nepali"), QStringLiteral("ne")},    {QStringLiteral("greek"), QStringLiteral("el")},
        {QStringLiteral("bengali"), QStringLiteral("bn")},   {QStringLiteral("italian"), QStringLiteral("it")},
        {QStringLiteral("sanskrit"), QStringLiteral("sa")},  {QStringLiteral("thai"), QStringLiteral("th")},
        {QStringLiteral("punjabi"), QStringLiteral("pa")},   {QStringLiteral("portuguese"), QStringLiteral("pt")},
        {QStringLiteral("konkani"), QStringLiteral("kok")},  {QStringLiteral("oriya"), QStringLiteral("or")},
        {QStringLiteral("marathi"), QStringLiteral("mr")},   {QStringLiteral("odia"), QStringLiteral("or")},
        {QStringLiteral("gujarati"), QStringLiteral("gu")},  {QStringLiteral("bangla"), QStringLiteral("bn")},
    };
    return table;
}

QSet<QString> explicitLanguages(const QString& text)
{
    QSet<QString> codes;
    const QHash<QString, QString>& table = names();
    const QStringList words = LyricsMetadata::key(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        const auto found = table.constFind(word);
        if (found != table.constEnd())
            codes.insert(*found);
    }
    return codes;
}

// Letters outside the listed ranges, such as Latin or Han ones, count for nothing, so a purely
// Latin text returns an empty set.
QSet<QString> scripts(const QString& text)
{
    std::array<int, kScriptGroups.size()> counts{};
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length;) {
        char32_t c = text[i].unicode();
        qsizetype width = 1;
        // An unpaired surrogate is taken as a single unit; it is neither a letter nor a mark and
        // gets skipped below.
        if (QChar::isHighSurrogate(c) && i + 1 < length && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        }
        i += width;
        if (!isMatchingLetterOrMark(static_cast<UChar32>(c)))
            continue;
        for (size_t group = 0; group < kScriptGroups.size(); ++group) {
            if (static_cast<UChar32>(c) >= kScriptGroups[group].first && static_cast<UChar32>(c) <= kScriptGroups[group].last) {
                ++counts[group];
                break;
            }
        }
    }
    QSet<QString> codes;
    for (size_t group = 0; group < kScriptGroups.size(); ++group) {
        // One stray foreign letter is not enough to suggest a language.
        if (counts[group] < 2)
            continue;
        for (QStringView code : kScriptGroups[group].codes.split(u','))
            codes.insert(code.toString());
    }
    return codes;
}

// A written name outranks the script because it is narrower: a Devanagari title with "Marathi" in
// its album expects only "mr", not all five codes of that script.
QSet<QString> expected(const LyricsQuery& query)
{
    QSet<QString> named = explicitLanguages(keyAlbumText(query));
    if (!named.isEmpty())
        return named;
    return scripts(query.title);
}

bool accepts(const QString& lyrics, const LyricsQuery& query, const std::optional<QString>& declared)
{
    const QSet<QString> wanted = expected(query);
    if (wanted.isEmpty())
        return true;
    // The declared value may be a code, a locale or an English name: "pt_BR" becomes "pt-br" and
    // then "pt", and "Hindi" becomes "hi". A mismatch rejects at once, while a match still leaves
    // the text to be checked.
    if (declared && !declared->isEmpty()) {
        QString language = declared->toLower();
        language.replace(QLatin1Char('_'), QLatin1Char('-'));
        const QStringList pieces = language.split(QLatin1Char('-'), Qt::SkipEmptyParts);
        if (!pieces.isEmpty())
            language = pieces.first();
        language = names().value(language, language);
        if (!wanted.contains(language))
            return false;
    }
    const QSet<QString> written = scripts(lyrics);
    // Lyrics in no listed script pass, so a romanised text is accepted for a Hindi track.
    return written.isEmpty() || sharesLanguage(wanted, written);
}

// Only the text of the parsed lines is judged, and no declared language is available here.
bool acceptsTimed(const std::optional<QString>& lrc, const LyricsQuery& query)
{
    QStringList texts;
    for (const LyricsLine& line : parseLRC(lrc.value_or(QString())))
        texts.append(line.text);
    return accepts(texts.join(QLatin1Char('\n')), query, std::nullopt);
}

// A record that names no language passes. One that does, such as "Song (Tamil)", is refused when
// the key gives no hint of a language, because it may be another version.
bool metadataCompatible(const QString& title, const std::optional<QString>& album, const LyricsQuery& query)
{
    const QSet<QString> named = explicitLanguages(title + QLatin1Char(' ') + album.value_or(QString()));
    if (named.isEmpty())
        return true;
    const QSet<QString> wanted = expected(query);
    if (wanted.isEmpty())
        return false;
    return sharesLanguage(wanted, named);
}

// Any hint of a language, variant or source is enough to refuse, since an answer without track
// data could not be checked against it.
bool allowsUnverifiedFallback(const LyricsQuery& query)
{
    return explicitLanguages(keyAlbumText(query)).isEmpty() && scripts(query.title).isEmpty()
        && !LyricsMetadata::hasVariantWord(query.title) && !LyricsMetadata::hasVariantWord(query.album)
        && !LyricsMetadata::sourceNote(query.title) && !LyricsMetadata::sourceNote(query.album);
}

} // namespace LyricsLanguage

namespace LyricsDiscovery {

QList<Search> searches(const LyricsQuery& query)
{
    QList<Search> result;
    const QList<QPair<QString, QString>> pairs = LyricsMetadata::variants(query.title, query.artist);
    // At most four field searches leave room for the two free-text ones below within the limit of
    // six.
    for (qsizetype i = 0; i < pairs.size() && i < 4; ++i)
        result.append(Search{{QStringLiteral("track_name"), pairs[i].first}, {QStringLiteral("artist_name"), pairs[i].second}});
    if (LyricsLanguage::allowsUnverifiedFallback(query))
        return result;
    // Reaching this point means the key has some hint. If variant words are the only one,
    // free-text searches are not added.
    if (LyricsLanguage::explicitLanguages(keyAlbumText(query)).isEmpty() && LyricsLanguage::scripts(query.title).isEmpty()
        && !LyricsMetadata::sourceNote(query.title) && !LyricsMetadata::sourceNote(query.album))
        return result;
    QString context = query.album;
    if (context.isEmpty())
        context = LyricsMetadata::sourceNote(query.title).value_or(QString());
    if (context.isEmpty())
        return result;
    // Cleaning removes the source note from the title and the context puts its name back as plain
    // words: "Song (From Film)" without an album gives "song film".
    const QString text = LyricsMetadata::cleanTitle(query.title) + QLatin1Char(' ') + context;
    QStringList added;
    // For plain Latin text both forms are identical and the second is skipped.
    for (const QString& free : {LyricsMetadata::key(text), LyricsMetadata::key(LyricsMetadata::transliterated(text))}) {
        if (free.isEmpty() || added.contains(free))
            continue;
        added.append(free);
        result.append(Search{{QStringLiteral("q"), free}});
    }
    while (result.size() > 6)
        result.removeLast();
    return result;
}

} // namespace LyricsDiscovery

} // namespace pierlane
