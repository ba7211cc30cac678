#include "tools/voice/ScriptSpeechAlignment.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

const QString show = QStringLiteral("good evening everyone thank you for coming tonight we have a great show");

// Transcripts given one after the other to a fresh alignment of `script`.
struct Case {
    const char* name;
    QString script;
    QStringList transcripts;
    int position;
};

TEST(ScriptSpeechAlignment, ConsumeMovesThePositionAsTheSpeakerReads)
{
    const Case cases[] = {
        {"one match at the utterance start suffices", show, {"good"}, 1},
        {"a growing transcript", show, {"good", "good evening"}, 2},
        {"the same transcript again changes nothing", show, {"good", "good evening", "good evening"}, 2},
        {"a whole phrase in one step", show, {"good evening everyone thank you for coming"}, 7},
        {"a skipped word is found one ahead", show, {"good evening thank you for coming"}, 7},
        {"a lone look-ahead match is rejected", show, {"evening"}, 0},
        {"a long run further ahead outweighs the distance", show, {"thank you for coming tonight"}, 8},
        {"an added word is tolerated", show, {"good evening uh everyone"}, 3},
        {"an empty transcript", show, {""}, 0},
        {"only punctuation", show, {"... !"}, 0},
        {"never backward", show, {"good evening everyone", "good"}, 3},
    };
    for (const Case& c : cases) {
        ScriptSpeechAlignment alignment{ScriptDocument(c.script)};
        int returned = -1;
        for (const QString& t : c.transcripts)
            returned = alignment.consume(t);
        EXPECT_EQ(alignment.position, c.position) << c.name;
        EXPECT_EQ(returned, c.position) << c.name;
    }
}

TEST(ScriptSpeechAlignment, EmptyTranscriptKeepsTheHypothesis)
{
    ScriptSpeechAlignment alignment{ScriptDocument(show)};
    alignment.consume(QStringLiteral("good evening"));
    EXPECT_EQ(alignment.hypothesis, (QStringList{"good", "evening"}));
    alignment.consume(QStringLiteral(" ?! "));
    EXPECT_EQ(alignment.hypothesis, (QStringList{"good", "evening"}));
    EXPECT_EQ(alignment.position, 2);
}

TEST(ScriptSpeechAlignment, WordsFarAheadDoNotMoveIt)
{
    // Fifty filler words, then the phrase: more than 40 words ahead.
    QString script;
    for (int i = 0; i < 50; ++i)
        script += QStringLiteral("filler%1 ").arg(i);
    script += QStringLiteral("distant phrase spoken here now");
    ScriptSpeechAlignment alignment{ScriptDocument(script)};
    EXPECT_EQ(alignment.consume(QStringLiteral("distant phrase spoken here now")), 0);
}

TEST(ScriptSpeechAlignment, OnlyTheLast48SpokenWordsAreWalkedButAllAreKept)
{
    QString script;
    QString spoken;
    for (int i = 0; i < 60; ++i) {
        script += QStringLiteral("w%1 ").arg(i);
        if (i < 50)
            spoken += QStringLiteral("w%1 ").arg(i);
    }
    ScriptSpeechAlignment alignment{ScriptDocument(script)};
    // The last 48 words are w2..w49; the walk from the utterance start (0)
    // misses w0 and w1 but still covers more than half.
    EXPECT_EQ(alignment.consume(spoken), 40);
    EXPECT_EQ(alignment.hypothesis.size(), 50);
}

TEST(ScriptSpeechAlignment, BoundariesSetHowFarBackAnUtteranceMayStart)
{
    QString script;
    for (int i = 0; i < 40; ++i)
        script += QStringLiteral("word%1 ").arg(i);
    ScriptSpeechAlignment alignment{ScriptDocument(script)};
    alignment.moveTo(20);
    alignment.beginOverlappingUtterance();
    EXPECT_EQ(alignment.utteranceStart, 12);
    EXPECT_TRUE(alignment.hypothesis.isEmpty());
    alignment.beginUtterance();
    EXPECT_EQ(alignment.utteranceStart, 20);
    alignment.moveTo(99);
    EXPECT_EQ(alignment.position, 40);
    alignment.moveTo(3);
    alignment.beginOverlappingUtterance();
    EXPECT_EQ(alignment.utteranceStart, 0);
}

TEST(ScriptSpeechAlignment, RecoveryUsesOnlyAPhraseThatIsUnique)
{
    // Position 10, utterance start 0: twelve words the script lacks keep
    // every walk below its coverage, so the recent phrase decides.
    // "alpha bravo charlie delta" occurs twice in reach and is not used;
    // "charlie delta echo foxtrot" occurs once.
    const QString script = QStringLiteral(
        "a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 "
        "alpha bravo charlie delta zulu "
        "alpha bravo charlie delta echo foxtrot");
    ScriptSpeechAlignment alignment{ScriptDocument(script)};
    alignment.position = 10;
    alignment.utteranceStart = 0;
    const QString noise = QStringLiteral("xx yy zz qq ww ee rr tt uu ii oo pp ");
    EXPECT_EQ(alignment.consume(noise + QStringLiteral("charlie delta echo foxtrot")), 21);

    ScriptSpeechAlignment twice{ScriptDocument(script)};
    twice.position = 10;
    twice.utteranceStart = 0;
    EXPECT_EQ(twice.consume(noise + QStringLiteral("alpha bravo charlie delta")), 10);
}

} // namespace

TEST(ScriptSpeechAlignment, TheLastWordIsReachedWhateverIsSaidAroundIt)
{
    // The speaker has read all but "show"; the recogniser starts a new line
    // for the last word, with what else it heard around it.
    struct EndCase {
        const char* name;
        QString transcript;
        int position;
    };
    const EndCase cases[] = {
        {"the last word alone", QStringLiteral("show"), 13},
        {"a word said after it", QStringLiteral("show thanks"), 13},
        {"the speaker thanks the room", QStringLiteral("show thank you"), 13},
        {"a filler before it", QStringLiteral("um show"), 13},
        {"a filler before and words after it", QStringLiteral("uh show thank you all"), 13},
        {"a misheard last word is not read", QStringLiteral("snow thank you"), 12},
        {"a word that is not the last one", QStringLiteral("thanks"), 12},
    };
    for (const EndCase& c : cases) {
        ScriptSpeechAlignment alignment{ScriptDocument(show)};
        ASSERT_EQ(alignment.consume(QStringLiteral("good evening everyone thank you for coming tonight we have a great")),
                  12);
        alignment.beginUtterance();
        EXPECT_EQ(alignment.consume(c.transcript), c.position) << c.name;
    }
    // Far from the end the same walk keeps asking for two matches: a filler
    // and one word do not move the position.
    ScriptSpeechAlignment early{ScriptDocument(show)};
    early.consume(QStringLiteral("good evening"));
    early.beginUtterance();
    EXPECT_EQ(early.consume(QStringLiteral("um everyone")), 2);
}
