/*
 * Checks the text rules behind a lyrics lookup and the timing of the lines drawn from its result.
 * The tests call static functions directly, mostly by running a table of inputs through one
 * function and tagging a failure with its row. They build on each other in meaning: comparison
 * keys feed equivalence, cleaned titles feed the variants and searches, and language detection
 * decides which lyrics and records are accepted. Nothing is shared between tests but constant
 * script samples and small builders, so they can run in any order.
 */
#include "music/LyricRenderLine.h"
#include "music/LyricsMatching.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace pierlane;

namespace {

// Takes the album before the artist, while LyricsQuery takes the artist before the album. All are
// strings, so a swap would still compile. The duration stays unset, which keeps track length out
// of these tests.
LyricsQuery matchingQuery(const QString& title, const QString& album = QString(), const QString& artist = QStringLiteral("Artist"))
{
    return LyricsQuery{title, artist, album, std::nullopt};
}

// Sets compare without regard to order, so a row may list its codes in whatever order reads best.
QSet<QString> codeSet(std::initializer_list<const char*> codes)
{
    QSet<QString> set;
    for (const char* code : codes)
        set.insert(QString::fromLatin1(code));
    return set;
}

// Samples in a single script without Latin letters or language names, so a verdict on them can
// only come from the script itself.
const QString kDevanagari = QStringLiteral("नमस्ते दुनिया");
const QString kTamil = QStringLiteral("வணக்கம் உலகம்");
const QString kCyrillic = QStringLiteral("привет мир");
const QString kGreek = QStringLiteral("Καλημέρα");

} // namespace

// A key is lower case, with each run of spaces and punctuation reduced to one space and none left
// at the ends. "Don't Stop (Live)" therefore becomes four words, "don t stop live", and text made
// only of punctuation gives an empty key.
TEST(LyricsMatchingTest, ComparisonKeys)
{
    struct Case {
        QString text;
        QString expected;
    };
    // Accents and ß survive, since folding them is left to transliteration. In the last row the
    // Roman numeral and the fraction are number characters but not decimal digits, so they vanish
    // like punctuation and only the Arabic digit remains.
    const std::vector<Case> cases = {
        {QStringLiteral("  Hello,   World!!  "), QStringLiteral("hello world")},
        {QStringLiteral("Don't Stop (Live)"), QStringLiteral("don t stop live")},
        {QStringLiteral("?!... --"), QString()},
        {QStringLiteral("ÉTÉ 2024"), QStringLiteral("été 2024")},
        {QStringLiteral("Straße\tNo.5"), QStringLiteral("straße no 5")},
        {kDevanagari, kDevanagari}, // marks stay inside the words
        {QStringLiteral("Ⅻ ½ ٣"), QStringLiteral("٣")}, // only decimal digits count as digits
    };
    for (const Case& c : cases)
        EXPECT_EQ(LyricsMetadata::key(c.text), c.expected) << c.text.toStdString();
}

// Transliteration gives titles in different scripts a common Latin form, and equivalence accepts
// two texts that agree either way.
TEST(LyricsMatchingTest, TransliterationAndEquivalence)
{
    EXPECT_EQ(LyricsMetadata::transliterated(QStringLiteral("Café Ñandú")), QStringLiteral("Cafe Nandu"));
    EXPECT_EQ(LyricsMetadata::transliterated(QStringLiteral("Привет")), QStringLiteral("Privet"));
    // The exact Latin spelling is left open. What matters is that some text comes out and that it
    // no longer hints at a script, or later language checks would treat it as Devanagari.
    const QString latin = LyricsMetadata::transliterated(QStringLiteral("नमस्ते"));
    EXPECT_FALSE(latin.isEmpty());
    EXPECT_TRUE(LyricsLanguage::scripts(latin).isEmpty()) << latin.toStdString();

    struct Case {
        QString a;
        QString b;
        bool expected;
    };
    // The two "!!" texts are identical and still not equivalent, because their keys are empty.
    // Without that rule, titles made only of symbols would match each other.
    const std::vector<Case> cases = {
        {QStringLiteral("Some Film"), QStringLiteral("some   film!"), true},
        {QStringLiteral("Привет"), QStringLiteral("Privet"), true},
        {QStringLiteral("Café"), QStringLiteral("cafe"), true},
        {QStringLiteral("Some Film"), QStringLiteral("Other Film"), false},
        {QStringLiteral("!!"), QStringLiteral("!!"), false},
        {QString(), QString(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LyricsMetadata::equivalent(c.a, c.b), c.expected) << c.a.toStdString() << " / " << c.b.toStdString();
}

// Cleaning drops bracketed source notes and media tags, and a tag after a dash or bar. An ordinary
// tail such as "Part - One" stays, since it may be what tells two songs apart.
TEST(LyricsMatchingTest, CleansTitlesAndFindsSourceNotes)
{
    struct Case {
        QString title;
        QString cleaned;
    };
    // "(Official Video)" stays although "[Official Lyric Video]" and "(Video Song)" go, so a
    // change to the tag list must keep that distinction. The last row shows that a title can clean
    // to nothing, which callers have to handle.
    const std::vector<Case> cases = {
        {QStringLiteral("Song (From Some Film) [Official Lyric Video]"), QStringLiteral("Song")},
        {QStringLiteral("Song (Official Video)"), QStringLiteral("Song (Official Video)")},
        {QStringLiteral("Song [Audio]"), QStringLiteral("Song")},
        {QStringLiteral("Song (Video Song)"), QStringLiteral("Song")},
        {QStringLiteral("Song (lyrics)"), QStringLiteral("Song")},
        {QStringLiteral("Title - Official Audio"), QStringLiteral("Title")},
        {QStringLiteral("Title | Lyrics"), QStringLiteral("Title")},
        {QStringLiteral("Part - One"), QStringLiteral("Part - One")},
        {QStringLiteral("  (From X) "), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LyricsMetadata::cleanTitle(c.title), c.cleaned) << c.title.toStdString();

    // Either bracket style and either case of "from" will do, and the name comes back trimmed.
    // "Fromage" shows that "from" must be a whole word.
    EXPECT_EQ(LyricsMetadata::sourceNote(QStringLiteral("Song (From Some Film)")), std::optional<QString>(QStringLiteral("Some Film")));
    EXPECT_EQ(LyricsMetadata::sourceNote(QStringLiteral("Song [from  Some Show ]")), std::optional<QString>(QStringLiteral("Some Show")));
    EXPECT_EQ(LyricsMetadata::sourceNote(QStringLiteral("Song (Fromage)")), std::nullopt);
    EXPECT_EQ(LyricsMetadata::sourceNote(QStringLiteral("Song")), std::nullopt);
}

// The primary artist ends at the first comma or ampersand. "feat." is no separator, so that name
// is only trimmed.
TEST(LyricsMatchingTest, PrimaryArtistAndVariants)
{
    EXPECT_EQ(LyricsMetadata::primaryArtist(QStringLiteral(" Artist A, Artist B & Artist C")), QStringLiteral("Artist A"));
    EXPECT_EQ(LyricsMetadata::primaryArtist(QStringLiteral("Artist A & Artist B")), QStringLiteral("Artist A"));
    EXPECT_EQ(LyricsMetadata::primaryArtist(QStringLiteral("  Artist feat. Other ")), QStringLiteral("Artist feat. Other"));

    using Pairs = QList<QPair<QString, QString>>;
    // Order counts, because the pairs run from the most exact to the loosest: the text as given,
    // then the cleaned title, then the cleaned title with the primary artist.
    EXPECT_EQ(LyricsMetadata::variants(QStringLiteral("Song (Official Audio)"), QStringLiteral("Artist A & Artist B")),
              (Pairs{{QStringLiteral("Song (Official Audio)"), QStringLiteral("Artist A & Artist B")},
                     {QStringLiteral("Song"), QStringLiteral("Artist A & Artist B")},
                     {QStringLiteral("Song"), QStringLiteral("Artist A")}}));
    // Here all the forms are the same, and repeats are dropped, so one pair is left.
    EXPECT_EQ(LyricsMetadata::variants(QStringLiteral("Song"), QStringLiteral("Artist")),
              (Pairs{{QStringLiteral("Song"), QStringLiteral("Artist")}}));
    // A title that cleans to nothing keeps only the unchanged pair.
    EXPECT_EQ(LyricsMetadata::variants(QStringLiteral("(Lyrics)"), QStringLiteral("Artist")),
              (Pairs{{QStringLiteral("(Lyrics)"), QStringLiteral("Artist")}}));
    // Cyrillic gets a Latin fourth pair.
    const Pairs cyrillic = LyricsMetadata::variants(QStringLiteral("Привет"), QStringLiteral("Группа"));
    // Cleaning and the artist cut change nothing in this title and artist, so their pairs merge
    // with the first. That puts the Latin pair at index 1. The assertion stops the test before
    // that index is read from a shorter list.
    ASSERT_EQ(cyrillic.size(), 2);
    EXPECT_EQ(cyrillic[1], (QPair<QString, QString>{QStringLiteral("Privet"), QStringLiteral("Gruppa")}));
}

// Two independent signals are tested: languages named by a word in the text, and languages
// suggested by the letters it is written in. A text may give one, both or neither.
TEST(LyricsMatchingTest, LanguageWordsAndScripts)
{
    struct Case {
        QString text;
        QSet<QString> named;
        QSet<QString> written;
    };
    // One foreign letter is no evidence, but two are, even among ten Latin ones: "Hello ж world"
    // gives nothing and "Hello жя world" gives the Cyrillic set. A script used by several
    // languages yields all its candidates. Chinese characters alone stay undecided, and the two
    // kana in "漢字のか" settle it as Japanese. "Englishman" does not count as naming English.
    const std::vector<Case> cases = {
        {QStringLiteral("Song (Telugu Version)"), codeSet({"te"}), {}},
        {QStringLiteral("Hindi/Urdu Mix"), codeSet({"hi", "ur"}), {}},
        {QStringLiteral("Song (Odia)"), codeSet({"or"}), {}},
        {QStringLiteral("Song (Oriya)"), codeSet({"or"}), {}},
        {QStringLiteral("Bangla Song"), codeSet({"bn"}), {}},
        {QStringLiteral("Englishman in New York"), {}, {}},
        {QStringLiteral("Hello ж world"), {}, {}},
        {QStringLiteral("Hello жя world"), {}, codeSet({"ru", "uk", "bg", "sr", "mk", "be", "kk", "ky"})},
        {QStringLiteral("नम"), {}, codeSet({"hi", "mr", "ne", "sa", "kok"})},
        {QStringLiteral("λ"), {}, {}},
        {QStringLiteral("漢字漢字"), {}, {}},
        {QStringLiteral("漢字のか"), {}, codeSet({"ja"})},
        {QStringLiteral("사랑"), {}, codeSet({"ko"})},
        {QStringLiteral("שלום"), {}, {}},
        {QStringLiteral("١٢ ؟؟"), {}, {}}, // digits and punctuation are not letters
        {kTamil + QStringLiteral(" tamil"), codeSet({"ta"}), codeSet({"ta"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(LyricsLanguage::explicitLanguages(c.text), c.named);
        EXPECT_EQ(LyricsLanguage::scripts(c.text), c.written);
    }
    // Pins the size of the name table, so adding or removing an entry has to be matched here.
    EXPECT_EQ(LyricsLanguage::names().size(), 32);
}

// The expected language comes from words in the title or album, or else from the title's script.
// Lyrics are refused only when they contradict that expectation.
TEST(LyricsMatchingTest, AcceptsLyricsByExpectedLanguage)
{
    struct Case {
        const char* name;
        LyricsQuery query;
        QString lyrics;
        std::optional<QString> declared;
        bool expected;
    };
    // The first query expects Hindi. The second expects nothing, so even Tamil text declared as
    // English passes for it.
    const LyricsQuery hindi = matchingQuery(QStringLiteral("Song (Hindi)"));
    const LyricsQuery plain = matchingQuery(QStringLiteral("Song"));
    // Latin text passes for Hindi because lyrics are often romanised. A declared language is
    // checked as well as the script: Devanagari declared "en_US" is refused. Codes with a region
    // and plain language names are both understood, and an empty declaration counts as none.
    const std::vector<Case> cases = {
        {"devanagari for hindi", hindi, kDevanagari, std::nullopt, true},
        {"latin for hindi", hindi, QStringLiteral("Some words"), std::nullopt, true},
        {"tamil for hindi", hindi, kTamil, std::nullopt, false},
        {"cyrillic for hindi", hindi, kCyrillic, std::nullopt, false},
        {"declared english for hindi", hindi, kDevanagari, QStringLiteral("en_US"), false},
        {"declared hi-IN for hindi", hindi, kDevanagari, QStringLiteral("hi-IN"), true},
        {"declared name Hindi", hindi, kDevanagari, QStringLiteral("Hindi"), true},
        {"declared empty is not looked at", hindi, kDevanagari, QString(), true},
        {"declared english, key expects nothing", plain, kTamil, QStringLiteral("en_US"), true},
        {"script of the title", matchingQuery(kDevanagari), kTamil, std::nullopt, false},
        {"album names the language", matchingQuery(QStringLiteral("Song"), QStringLiteral("Tamil Hits")), kTamil,
         std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LyricsLanguage::accepts(c.lyrics, c.query, c.declared), c.expected);
    }
    // Both stamp forms, with and without hundredths, must be read as timed lines for the Tamil
    // words after them to be judged.
    const QString tamilLrc = QStringLiteral("[00:01.00]") + kTamil + QStringLiteral("\n[00:02]") + kTamil;
    EXPECT_FALSE(LyricsLanguage::acceptsTimed(tamilLrc, hindi));
    EXPECT_TRUE(LyricsLanguage::acceptsTimed(QStringLiteral("[00:01]") + kDevanagari, hindi));
    // Untimed Tamil text is not a lyric line and does not count.
    EXPECT_TRUE(LyricsLanguage::acceptsTimed(kTamil, hindi));
    // Having no timed text at all is not a mismatch, so the caller can still go on to plain
    // lyrics.
    EXPECT_TRUE(LyricsLanguage::acceptsTimed(std::nullopt, hindi));
}

TEST(LyricsMatchingTest, RecordCompatibility)
{
    // A record that names a language the query does not ask for is taken as another version of the
    // song. The same word on both sides is fine.
    EXPECT_FALSE(LyricsLanguage::metadataCompatible(QStringLiteral("Song (Tamil)"), std::nullopt, matchingQuery(QStringLiteral("Song"))));
    EXPECT_TRUE(LyricsLanguage::metadataCompatible(QStringLiteral("Song (Tamil)"), std::nullopt, matchingQuery(QStringLiteral("Song (Tamil)"))));
    EXPECT_TRUE(LyricsLanguage::metadataCompatible(QStringLiteral("Song"), QStringLiteral("Best Of"), matchingQuery(QStringLiteral("Song"))));
    // A Tamil title sets the expected language without naming it, so an album called "Tamil Hits"
    // fits and "Hindi Hits" does not.
    EXPECT_TRUE(LyricsLanguage::metadataCompatible(QStringLiteral("Song"), QStringLiteral("Tamil Hits"), matchingQuery(kTamil)));
    EXPECT_FALSE(LyricsLanguage::metadataCompatible(QStringLiteral("Song"), QStringLiteral("Hindi Hits"), matchingQuery(kTamil)));

    // Once the query names a film, the record must name the same one, in its own title note or as
    // its album. Albums compare without case, and an empty album is as good as none. A query
    // without a film note puts no condition on the record.
    const LyricsQuery film = matchingQuery(QStringLiteral("Song (From Some Film)"));
    EXPECT_TRUE(LyricsMetadata::soundtrackCompatible(QStringLiteral("Song (From Some Film)"), std::nullopt, film));
    EXPECT_TRUE(LyricsMetadata::soundtrackCompatible(QStringLiteral("Song"), QStringLiteral("some film"), film));
    EXPECT_FALSE(LyricsMetadata::soundtrackCompatible(QStringLiteral("Song (From Other Film)"), QStringLiteral("Album"), film));
    EXPECT_FALSE(LyricsMetadata::soundtrackCompatible(QStringLiteral("Song"), std::nullopt, film));
    EXPECT_FALSE(LyricsMetadata::soundtrackCompatible(QStringLiteral("Song"), QString(), film));
    EXPECT_TRUE(LyricsMetadata::soundtrackCompatible(QStringLiteral("Anything"), std::nullopt, matchingQuery(QStringLiteral("Song"))));
}

TEST(LyricsMatchingTest, UnverifiedFallbackAndSearches)
{
    struct FallbackCase {
        LyricsQuery query;
        bool expected;
    };
    // Version words, a film note, a named language or a Greek title each rule the fallback out,
    // since a wrong version could then slip in unnoticed. The album is searched for such words
    // too, as "Live at Some Place" shows.
    const std::vector<FallbackCase> fallbacks = {
        {matchingQuery(QStringLiteral("Song (Live)")), false},
        {matchingQuery(QStringLiteral("Song (Remastered 2011)")), false},
        {matchingQuery(QStringLiteral("Song (From Some Film)")), false},
        {matchingQuery(QStringLiteral("Song (Hindi)")), false},
        {matchingQuery(kGreek), false},
        {matchingQuery(QStringLiteral("Song"), QStringLiteral("Live at Some Place")), false},
        {matchingQuery(QStringLiteral("Song"), QStringLiteral("Some Album")), true},
        {matchingQuery(QStringLiteral("Delivery")), true}, // "live" only as a whole word
    };
    for (const FallbackCase& c : fallbacks)
        EXPECT_EQ(LyricsLanguage::allowsUnverifiedFallback(c.query), c.expected) << c.query.title.toStdString();

    using Search = LyricsDiscovery::Search;
    // The exact title and artist go first, followed by free text made from the comparison key of
    // title and album. "(Hindi Version)" survives cleaning, so there is no second title to try.
    EXPECT_EQ(LyricsDiscovery::searches(matchingQuery(QStringLiteral("Song (Hindi Version)"), QStringLiteral("Some Album"))),
              (QList<Search>{Search{{QStringLiteral("track_name"), QStringLiteral("Song (Hindi Version)")},
                                    {QStringLiteral("artist_name"), QStringLiteral("Artist")}},
                             Search{{QStringLiteral("q"), QStringLiteral("song hindi version some album")}}}));
    // Without an album or film name, free text would add nothing to narrow the search, so it is
    // left out.
    EXPECT_EQ(LyricsDiscovery::searches(matchingQuery(QStringLiteral("Song (Live)"))),
              (QList<Search>{Search{{QStringLiteral("track_name"), QStringLiteral("Song (Live)")},
                                    {QStringLiteral("artist_name"), QStringLiteral("Artist")}}}));
    // A film song without an album searches by the film's name.
    const QList<Search> film = LyricsDiscovery::searches(matchingQuery(QStringLiteral("Song (From Some Film)")));
    // The three are the title as given, the cleaned title and the free text. The film's name
    // stands where the album would be in the last one.
    ASSERT_EQ(film.size(), 3);
    EXPECT_EQ(film[1], (Search{{QStringLiteral("track_name"), QStringLiteral("Song")}, {QStringLiteral("artist_name"), QStringLiteral("Artist")}}));
    EXPECT_EQ(film[2], (Search{{QStringLiteral("q"), QStringLiteral("song some film")}}));
    // A title in another script adds its Latin spelling, as a pair and as free text.
    const QList<Search> cyrillic = LyricsDiscovery::searches(LyricsQuery{QStringLiteral("Привет"), QStringLiteral("Группа"), QStringLiteral("Альбом"), std::nullopt});
    // The native and the Latin spelling each give a title search and a free-text search, with
    // title searches first.
    ASSERT_EQ(cyrillic.size(), 4);
    EXPECT_EQ(cyrillic[1], (Search{{QStringLiteral("track_name"), QStringLiteral("Privet")}, {QStringLiteral("artist_name"), QStringLiteral("Gruppa")}}));
    EXPECT_EQ(cyrillic[2], (Search{{QStringLiteral("q"), QStringLiteral("привет альбом")}}));
    // The soft sign becomes a modifier letter, which stays inside the word.
    EXPECT_EQ(cyrillic[3], (Search{{QStringLiteral("q"), QStringLiteral("privet al\u02B9bom")}}));
}

TEST(LyricsMatchingTest, RenderLinesEndAndFill)
{
    // Two lines share the start 10. Each must end at the next later start, 15, and not at its
    // neighbour's 10, which would leave the first line a span of zero to fill.
    const QList<LyricsLine> lines{{0, 10, QStringLiteral("a")}, {1, 10, QStringLiteral("b")}, {2, 15, QStringLiteral("c")}};
    const QList<LyricRenderLine> prepared = LyricRenderLine::prepare(lines);
    ASSERT_EQ(prepared.size(), 3);
    EXPECT_EQ(prepared[0], (LyricRenderLine{0, 10, QStringLiteral("a"), 15.0}));
    EXPECT_EQ(prepared[1], (LyricRenderLine{1, 10, QStringLiteral("b"), 15.0}));
    // Nothing follows the last line, so its end stays open until fill is given the track's
    // duration.
    EXPECT_EQ(prepared[2], (LyricRenderLine{2, 15, QStringLiteral("c"), std::nullopt}));
    EXPECT_TRUE(LyricRenderLine::prepare({}).isEmpty());

    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const LyricRenderLine middle{0, 10, QString(), 15.0};
    const LyricRenderLine last{1, 10, QString(), std::nullopt};
    struct Case {
        const char* name;
        LyricRenderLine line;
        double elapsed;
        std::optional<double> duration;
        double expected;
    };
    // The fill is the elapsed share of the line's span, held between 0 and 1: (12.5 - 10) / (15 -
    // 10) = 0.5. For the last line the duration serves as the end, so (15 - 10) / (20 - 10) = 0.5.
    // With no end later than the start there is no span to divide by, and the line counts as full.
    // A time that is not a number gives 0.
    const std::vector<Case> cases = {
        {"half way", middle, 12.5, std::nullopt, 0.5},
        {"before the start", middle, 9, std::nullopt, 0},
        {"past the end", middle, 20, std::nullopt, 1},
        {"not finite", middle, nan, std::nullopt, 0},
        {"last line without a duration", last, 10, std::nullopt, 1},
        {"last line fills to the duration", last, 15, 20.0, 0.5},
        {"duration not after the start", last, 12, 10.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.line.fill(c.elapsed, c.duration), c.expected);
    }
}
