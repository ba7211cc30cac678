/*
 * Checks how captions pass between SRT text and timed lists: parsing, trimming to a range,
 * formatting, and the same steps through a file on disk. The longer rule sets are tables of named
 * cases run through failure(), which turns a caption exception into an optional error, so
 * acceptance and refusal are compared in the same way. Reading makes fresh ids, so what was read
 * is reduced to cues before it is compared. Tests that touch files share a fixture with a
 * temporary folder.
 */
#include "recorder/render/RecorderCaptionError.h"
#include "recorder/render/RecorderCaptionFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace pierlane::captionfiletest {
namespace {

using E = RecorderCaptionError;
const double nan = std::numeric_limits<double>::quiet_NaN();

// Each call makes a new id, so two captions built from equal arguments still differ. A test that
// expects a caption back has to keep the object and reuse its id.
RecorderCaption caption(double start, double end, const QString& text = QStringLiteral("Hello"))
{
    return RecorderCaption{QUuid::createUuid(), start, end, text};
}

// Gives nothing when the operation finishes and the error when it throws a caption exception.
// Other exceptions pass through and fail the test, so a file system error is not mistaken for a
// refusal.
template <typename F> std::optional<E> failure(F&& operation)
{
    try {
        operation();
        return std::nullopt;
    } catch (const RecorderCaptionException& e) {
        return e.error();
    }
}

std::optional<E> parseFailure(const QString& text)
{
    return failure([&] { RecorderCaptionFile::parse(text); });
}

// Times and texts only: reading makes fresh ids.
struct Cue {
    double start;
    double end;
    QString text;
    // Compares doubles exactly, which suits times such as 6.5 or 1.25; millisecondCues() is there
    // for the rest.
    friend bool operator==(const Cue&, const Cue&) = default;
};

std::vector<Cue> cues(const std::vector<RecorderCaption>& captions)
{
    std::vector<Cue> result;
    for (const RecorderCaption& c : captions)
        result.push_back(Cue{c.start, c.end, c.text});
    return result;
}

// The same to the millisecond, as a file holds them.
std::vector<Cue> millisecondCues(const std::vector<RecorderCaption>& captions)
{
    std::vector<Cue> result = cues(captions);
    for (Cue& cue : result) {
        // Seconds become whole milliseconds, so 2.001 becomes 2001 and a tiny binary difference
        // between a written and a reread time does not count.
        cue.start = double(std::llround(cue.start * 1000));
        cue.end = double(std::llround(cue.end * 1000));
    }
    return result;
}

// GoogleTest finds this through the namespace of its argument, so it has to stay beside Cue; it
// makes a failed comparison readable.
void PrintTo(const Cue& cue, std::ostream* os)
{
    *os << cue.start << " -> " << cue.end << " " << cue.text.toStdString();
}

// Numbers run from 1 without a gap, as the parser demands, and overlapping times are allowed, so
// only the count can get the result refused.
QString blocks(int count)
{
    QString text;
    for (int n = 1; n <= count; ++n)
        text += QStringLiteral("%1\n00:00:01,000 --> 00:00:02,000\nHi\n\n").arg(n);
    return text;
}

// Opening with WriteOnly empties an existing file, so a name can be reused from case to case. The
// file is closed on return, before the code under test reads it.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST(RecorderCaptionFileTest, ParsesBlocksInFileOrder)
{
    // The later caption comes first, so a parser that sorted would fail here. The spaces around
    // the second text must survive, while the final line feed goes.
    const QString text = QStringLiteral("1\n00:00:05,000 --> 00:00:06,500\nSecond\nof two lines\n\n"
                                        "2\n00:00:01,250 --> 00:00:02,000\n  kept as written \n");
    const std::vector<RecorderCaption> parsed = RecorderCaptionFile::parse(text);
    EXPECT_EQ(cues(parsed), (std::vector<Cue>{{5, 6.5, QStringLiteral("Second\nof two lines")},
                                {1.25, 2, QStringLiteral("  kept as written ")}}));
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_FALSE(parsed[0].id.isNull());
    EXPECT_NE(parsed[0].id, parsed[1].id);
}

TEST(RecorderCaptionFileTest, LineEndingsAndByteOrderMarkDoNotChangeTheCaptions)
{
    const QString plain = QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\nOne\ntwo\n\n2\n00:00:03,000 --> 00:00:04,000\nThree\n");
    QString windows = plain;
    windows.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    // If this mark were kept, the first line would no longer be the bare numeral 1 and the block
    // would be refused.
    windows.prepend(QChar(0xFEFF));
    EXPECT_EQ(cues(RecorderCaptionFile::parse(windows)), cues(RecorderCaptionFile::parse(plain)));
    // Two empty lists would also be equal, so the count is checked as well.
    EXPECT_EQ(cues(RecorderCaptionFile::parse(plain)).size(), 2u);
}

TEST(RecorderCaptionFileTest, ParseRefusesWhatIsNotSrt)
{
    const QString good = QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\nHi\n");
    struct Case {
        const char* name;
        QString text;
        std::optional<E> expected;
    };
    // Line breaks around the whole text are trimmed, U+2028, U+2029 and vertical tab included, but
    // spaces are not. A separating line that holds a space does not end its block: the space, the
    // numeral 2 and the lines after it become text of block 1, and the text rule refuses the blank
    // line. Hence invalidText there, but invalidSRT for two empty lines. A timestamp past 24 hours
    // counts as bad format, while a start equal to the end is well formed and fails as timing.
    const Case cases[] = {
        {"one block", good, std::nullopt},
        {"empty", QString(), std::nullopt},
        {"line feeds only", QStringLiteral("\n\n\n"), std::nullopt},
        {"surrounded by line breaks", QStringLiteral("\n\u2028") + good + QStringLiteral("\u2029\x0b\n\n"), std::nullopt},
        {"spaces only", QStringLiteral("   "), E::invalidSRT},
        {"lone carriage return", QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\nH\ri\n"), E::invalidSRT},
        {"carriage return at the end", good + QStringLiteral("\r"), E::invalidSRT},
        {"two byte-order marks", QStringLiteral("\uFEFF\uFEFF") + good, E::invalidSRT},
        {"no text line", QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\n"), E::invalidSRT},
        {"numbered 01", QStringLiteral("01\n00:00:01,000 --> 00:00:02,000\nHi\n"), E::invalidSRT},
        {"numbered +1", QStringLiteral("+1\n00:00:01,000 --> 00:00:02,000\nHi\n"), E::invalidSRT},
        {"number with a space", QStringLiteral("1 \n00:00:01,000 --> 00:00:02,000\nHi\n"), E::invalidSRT},
        {"first block numbered 2", QStringLiteral("2\n00:00:01,000 --> 00:00:02,000\nHi\n"), E::invalidSRT},
        {"numbers skip", good + QStringLiteral("\n3\n00:00:03,000 --> 00:00:04,000\nHo\n"), E::invalidSRT},
        {"two empty lines between blocks", good + QStringLiteral("\n\n2\n00:00:03,000 --> 00:00:04,000\nHo\n"),
            E::invalidSRT},
        {"separating line holds a space", good + QStringLiteral(" \n2\n00:00:03,000 --> 00:00:04,000\nHo\n"),
            E::invalidText},
        {"full stop for the comma", QStringLiteral("1\n00:00:01.000 --> 00:00:02,000\nHi\n"), E::invalidSRT},
        {"single-digit hour", QStringLiteral("1\n0:00:01,000 --> 00:00:02,000\nHi\n"), E::invalidSRT},
        {"fourth millisecond digit", QStringLiteral("1\n00:00:01,0000 --> 00:00:02,000\nHi\n"), E::invalidSRT},
        {"arrow without spaces", QStringLiteral("1\n00:00:01,000-->00:00:02,000\nHi\n"), E::invalidSRT},
        {"two arrows", QStringLiteral("1\n00:00:01,000 --> 00:00:02,000 --> 00:00:03,000\nHi\n"), E::invalidSRT},
        {"full-width digit", QStringLiteral("1\n00:00:0\uFF11,000 --> 00:00:02,000\nHi\n"), E::invalidSRT},
        {"24:00:00,000 accepted", QStringLiteral("1\n23:59:59,000 --> 24:00:00,000\nHi\n"), std::nullopt},
        {"24:00:00,001", QStringLiteral("1\n23:59:59,000 --> 24:00:00,001\nHi\n"), E::invalidSRT},
        {"23:60:00,000", QStringLiteral("1\n23:59:59,000 --> 23:60:00,000\nHi\n"), E::invalidSRT},
        {"60 seconds", QStringLiteral("1\n00:00:60,000 --> 00:01:01,000\nHi\n"), E::invalidSRT},
        {"start equal to end", QStringLiteral("1\n00:00:01,000 --> 00:00:01,000\nHi\n"), E::invalidTiming},
        {"times out of order between blocks",
            QStringLiteral("1\n00:00:05,000 --> 00:00:06,000\nA\n\n2\n00:00:01,000 --> 00:00:02,000\nB\n"), std::nullopt},
        {"tab in the text", QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\nH\ti\n"), E::invalidText},
        {"text line of spaces", QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\nHi\n   \n"), E::invalidText},
        {"emoji joined by U+200D",
            QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\n\U0001F468\u200D\U0001F469\n"), E::invalidText},
        {"2,000 blocks", blocks(2000), std::nullopt},
        {"2,001 blocks", blocks(2001), E::tooManyCaptions},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseFailure(c.text), c.expected) << c.name;
}

TEST(RecorderCaptionFileTest, TimesAreReadToTheMillisecond)
{
    const auto parsed = RecorderCaptionFile::parse(QStringLiteral("1\n01:02:03,004 --> 24:00:00,000\nHi\n"));
    ASSERT_EQ(parsed.size(), 1u);
    // 1 × 3600 + 2 × 60 + 3 + 0.004 has no exact binary form, so this comparison allows a small
    // rounding error; 86400 is exact.
    EXPECT_DOUBLE_EQ(parsed[0].start, 3723.004);
    EXPECT_EQ(parsed[0].end, 86400);
}

TEST(RecorderCaptionFileTest, SizeLimitIsTwoMebibytesOfUtf8)
{
    // The block is plain ASCII, so its QString length of 35 is also its UTF-8 length and the
    // padding lands exactly on the limit.
    const QString head = QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\nHi\n");
    // Padded with line feeds, which trimming removes after the size check.
    const QString atLimit = head + QString(RecorderCaptionFile::mostBytes - head.size(), QLatin1Char('\n'));
    EXPECT_EQ(parseFailure(atLimit), std::nullopt);
    EXPECT_EQ(parseFailure(atLimit + QLatin1Char('\n')), E::fileTooLarge);
    // Counted in UTF-8 bytes: 699,051 three-byte characters are 2,097,153 bytes.
    EXPECT_EQ(parseFailure(QString(699051, QChar(0x2028))), E::fileTooLarge);
    // These are 2,097,150 bytes, just under the limit. All are line separators, so trimming leaves
    // an empty text, which is accepted.
    EXPECT_EQ(parseFailure(QString(699050, QChar(0x2028))), std::nullopt);
}

TEST(RecorderCaptionFileTest, TrimmedKeepsOverlapsClipsShiftsAndSortsStably)
{
    const RecorderCaption late = caption(20, 25, QStringLiteral("Late"));
    const RecorderCaption early = caption(8, 12, QStringLiteral("Early"));
    const RecorderCaption endsAtStart = caption(1, 10, QStringLiteral("Ends at the start"));
    const RecorderCaption sameStart = caption(8, 11, QStringLiteral("Same start"));
    const RecorderCaption startsAtEnd = caption(22, 23, QStringLiteral("Starts at the end"));
    // The captions 1 to 10 and 22 to 23 only touch the range and are dropped. 20 to 25 is cut to
    // 20 to 22, then shifted by 10 to become 10 to 12. Early and Same start both begin at 0 after
    // the cut and must keep their list order.
    const auto result = RecorderCaptionFile::trimmed({late, early, endsAtStart, sameStart, startsAtEnd}, 10, 22);
    EXPECT_EQ(result, (std::vector<RecorderCaption>{{early.id, 0, 2, QStringLiteral("Early")},
                          {sameStart.id, 0, 1, QStringLiteral("Same start")}, {late.id, 10, 12, QStringLiteral("Late")}}));
    // No end: to 24 hours.
    EXPECT_EQ(RecorderCaptionFile::trimmed({caption(86000, 86400)}, 400).front().end, 86000);
}

TEST(RecorderCaptionFileTest, TrimmedRefusesBadRangesAndBadLists)
{
    const std::vector<RecorderCaption> good{caption(1, 2)};
    RecorderCaption repeated = caption(3, 4);
    repeated.id = good[0].id;
    struct Case {
        const char* name;
        std::vector<RecorderCaption> captions;
        double start;
        std::optional<double> end;
        std::optional<E> expected;
    };
    // Without an end the range runs to 86,400, so a start of 86,400 leaves it empty and is refused
    // like 5 to 5. Comparisons with NaN are false, so a check written as "end <= start" would let
    // it through. The last two cases pair a good range with a bad list, to show that the list is
    // checked too.
    const Case cases[] = {
        {"whole day", good, 0, std::nullopt, std::nullopt},
        {"to 86,400", good, 0, 86400, std::nullopt},
        {"end beyond 86,400", good, 0, 86400.001, E::invalidTiming},
        {"end equal to start", good, 5, 5, E::invalidTiming},
        {"end before start", good, 5, 4, E::invalidTiming},
        {"negative start", good, -1, 5, E::invalidTiming},
        {"NaN start", good, nan, 5, E::invalidTiming},
        {"NaN end", good, 0, nan, E::invalidTiming},
        {"start at 86,400 with no end", good, 86400, std::nullopt, E::invalidTiming},
        {"repeated id", {good[0], repeated}, 0, 5, E::invalidSRT},
        {"bad caption text", {caption(1, 2, QStringLiteral("\t"))}, 0, 5, E::invalidText},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure([&] { RecorderCaptionFile::trimmed(c.captions, c.start, c.end); }), c.expected) << c.name;
}

TEST(RecorderCaptionFileTest, StringWritesTrimmedBlocks)
{
    struct Case {
        const char* name;
        std::vector<RecorderCaption> captions;
        double start;
        std::optional<double> end;
        QString expected;
    };
    // In the third case 15 to 16 is listed before 11 to 12 but written after it, since numerals
    // follow the trimmed and sorted list. 1.0625 s is exactly 1062.5 ms, a true half: it becomes
    // 1063, where rounding to even would give 1062. The last block also ends with an empty line.
    const Case cases[] = {
        {"trim start 10, no end", {caption(8, 12, QStringLiteral("Hi"))}, 10, std::nullopt,
            QStringLiteral("1\n00:00:00,000 --> 00:00:02,000\nHi\n\n")},
        {"trim end 22", {caption(20, 25, QStringLiteral("Hi"))}, 10, 22,
            QStringLiteral("1\n00:00:10,000 --> 00:00:12,000\nHi\n\n")},
        {"outside left out, numbered by start",
            {caption(30, 31, QStringLiteral("Gone")), caption(15, 16, QStringLiteral("B")),
                caption(11, 12, QStringLiteral("A\nsecond line")), caption(1, 2, QStringLiteral("Gone"))},
            10, 22,
            QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\nA\nsecond line\n\n2\n00:00:05,000 --> 00:00:06,000\nB\n\n")},
        {"hours, minutes and milliseconds", {caption(3723.004, 86400, QStringLiteral("Long"))}, 0, std::nullopt,
            QStringLiteral("1\n01:02:03,004 --> 24:00:00,000\nLong\n\n")},
        {"halves round away from zero", {caption(1.0625, 2.1875, QStringLiteral("Hi"))}, 0, std::nullopt,
            QStringLiteral("1\n00:00:01,063 --> 00:00:02,188\nHi\n\n")},
        {"below half rounds down", {caption(1.0624, 2.1874, QStringLiteral("Hi"))}, 0, std::nullopt,
            QStringLiteral("1\n00:00:01,062 --> 00:00:02,187\nHi\n\n")},
        {"nothing in range", {caption(1, 2)}, 5, 6, QString()},
        {"empty list", {}, 0, std::nullopt, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecorderCaptionFile::string(c.captions, c.start, c.end), c.expected) << c.name;
}

TEST(RecorderCaptionFileTest, StringRefusesWhatCannotBeWritten)
{
    // Both times round to 1000 ms.
    EXPECT_EQ(failure([] { RecorderCaptionFile::string({caption(1.0001, 1.0004)}, 0); }), E::invalidTiming);
    EXPECT_EQ(failure([] { RecorderCaptionFile::string({caption(1, 2)}, 3, 3); }), E::invalidTiming);
    // Captions of 1,999 three-byte characters pass the list rule; each
    // block is 6,030 bytes and its numeral.
    std::vector<RecorderCaption> large;
    // A block has 1 line feed after its numeral, 30 bytes of times, 5,997 of text and 2 closing
    // line feeds. With numerals, 348 blocks make 2,099,376 bytes, over the limit of 2,097,152.
    for (int i = 0; i < 348; ++i)
        large.push_back(caption(i, i + 1, QString(1999, QChar(0x4E2D))));
    EXPECT_EQ(failure([&] { RecorderCaptionFile::string(large, 0); }), E::fileTooLarge);
    large.pop_back();
    // 347 × 6,030 is 2,092,410, and the numerals add 9 + 180 + 744 = 933 bytes.
    EXPECT_EQ(RecorderCaptionFile::string(large, 0).toUtf8().size(), 2093343);
}

// GoogleTest makes a new fixture object for each test, so each starts with an empty folder, which
// QTemporaryDir removes when the object is destroyed.
class RecorderCaptionFileOnDiskTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return QDir(m_folder.path()).filePath(QString::fromLatin1(name)); }
    QUrl url(const char* name) const { return QUrl::fromLocalFile(path(name)); }

    QTemporaryDir m_folder;
};

TEST_F(RecorderCaptionFileOnDiskTest, WrittenFileReadsBackWithTheSameTimesTextsAndOrder)
{
    // Listed by start already, because writing sorts and the order is compared below.
    const std::vector<RecorderCaption> captions{caption(0.25, 1.5, QStringLiteral("First\nline two")),
        caption(2.001, 3.999, QStringLiteral("Caf\u00E9 \U0001F600")), caption(3600, 3601.5, QStringLiteral("Hour"))};
    RecorderCaptionFile::write(captions, url("out.srt"), 0);
    const auto back = RecorderCaptionFile::read(url("out.srt"));
    EXPECT_EQ(millisecondCues(back), millisecondCues(captions));
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_NE(back[i].id, captions[i].id);
}

TEST_F(RecorderCaptionFileOnDiskTest, WritingNothingInRangeWritesAnEmptyFileAndFailuresWriteNothing)
{
    ASSERT_TRUE(writeBytes(path("old.srt"), "earlier"));
    // Both times round to 1000 ms, so the block cannot be written. The error has to come before
    // the target is touched, or the earlier content would be lost.
    EXPECT_EQ(failure([&] { RecorderCaptionFile::write({caption(1.0001, 1.0004)}, url("old.srt"), 0); }),
        E::invalidTiming);
    QFile old(path("old.srt"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("earlier"));
    RecorderCaptionFile::write({caption(1, 2)}, url("old.srt"), 5, 6);
    EXPECT_EQ(QFileInfo(path("old.srt")).size(), 0);
    // Hidden files are listed too, so a temporary file left beside the target would show up.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.srt")});
}

TEST_F(RecorderCaptionFileOnDiskTest, LocationsThatAreNotLocalFilesAreInvalidSrt)
{
    const QUrl remote(QStringLiteral("https://example.com/captions.srt"));
    EXPECT_EQ(failure([&] { RecorderCaptionFile::read(remote); }), E::invalidSRT);
    // An empty list passes the caption checks, so only the location can cause this error.
    EXPECT_EQ(failure([&] { RecorderCaptionFile::write({}, remote, 0); }), E::invalidSRT);
    EXPECT_EQ(failure([&] { RecorderCaptionFile::read(QUrl()); }), E::invalidSRT);
}

TEST_F(RecorderCaptionFileOnDiskTest, FileSystemErrorsArePassedOn)
{
    EXPECT_THROW(RecorderCaptionFile::read(url("missing.srt")), std::system_error);
    // std::system_error derives from std::runtime_error, so this accepts either.
    EXPECT_THROW(RecorderCaptionFile::write({}, url("no-folder/out.srt"), 0), std::runtime_error);
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("folder.srt")));
    EXPECT_THROW(RecorderCaptionFile::read(url("folder.srt")), std::system_error);
}

TEST_F(RecorderCaptionFileOnDiskTest, ReadChecksSizeAndEncoding)
{
    const QByteArray head("1\n00:00:01,000 --> 00:00:02,000\nHi\n");
    const QByteArray atLimit = head + QByteArray(RecorderCaptionFile::mostBytes - head.size(), '\n');
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<E> expected;
    };
    // 0xFF cannot occur in UTF-8, and ED A0 80 would encode the surrogate U+D800, which UTF-8
    // forbids. NUL is valid UTF-8, so it passes decoding and is refused by the text rule; its
    // length of 36 is given because the array would otherwise end at the NUL. The literals are
    // split after a mark because a 1 directly behind \xbf would be read as part of the hex escape.
    const Case cases[] = {
        {"empty file", QByteArray(), std::nullopt},
        {"2,097,152 bytes", atLimit, std::nullopt},
        {"2,097,153 bytes", atLimit + '\n', E::fileTooLarge},
        {"invalid UTF-8", QByteArray("1\n00:00:01,000 --> 00:00:02,000\nH\xffi\n"), E::invalidSRT},
        {"encoded surrogate", QByteArray("1\n00:00:01,000 --> 00:00:02,000\nH\xed\xa0\x80i\n"), E::invalidSRT},
        {"byte-order mark and CR LF", QByteArray("\xef\xbb\xbf" "1\r\n00:00:01,000 --> 00:00:02,000\r\nHi\r\n"),
            std::nullopt},
        {"two byte-order marks", QByteArray("\xef\xbb\xbf\xef\xbb\xbf" "1\n00:00:01,000 --> 00:00:02,000\nHi\n"),
            E::invalidSRT},
        {"NUL in the text", QByteArray("1\n00:00:01,000 --> 00:00:02,000\nH\0i\n", 36), E::invalidText},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeBytes(path("in.srt"), c.bytes)) << c.name;
        EXPECT_EQ(failure([&] { RecorderCaptionFile::read(url("in.srt")); }), c.expected) << c.name;
    }
}

TEST_F(RecorderCaptionFileOnDiskTest, OurSrtReadsBackThroughFfmpeg)
{
    const std::vector<RecorderCaption> captions{caption(13, 14.5, QStringLiteral("Hello\nworld")),
        caption(10.5, 12.25, QStringLiteral("Caf\u00E9 first")), caption(3735.004, 3736, QStringLiteral("An hour on"))};
    // Starting at 10 shifts all times: 10.5 to 12.25 becomes 0.5 to 2.25, and 3735.004 becomes
    // 3725.004, or 01:02:05.004.
    RecorderCaptionFile::write(captions, url("ours.srt"), 10);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                               path("ours.srt"), path("ours.vtt")});
    // Also false when ffmpeg cannot be started, so the test needs it on the PATH.
    ASSERT_TRUE(ffmpeg.waitForFinished(30000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    QFile vtt(path("ours.vtt"));
    ASSERT_TRUE(vtt.open(QIODevice::ReadOnly));
    // A separate reader can reveal a mistake that our writer and parser share. The cues appear
    // sorted by start, though they were passed in another order.
    EXPECT_EQ(vtt.readAll().toStdString(), "WEBVTT\n\n"
                                           "00:00.500 --> 00:02.250\nCaf\u00E9 first\n\n"
                                           "00:03.000 --> 00:04.500\nHello\nworld\n\n"
                                           "01:02:05.004 --> 01:02:06.000\nAn hour on\n");
}

} // namespace
} // namespace pierlane::captionfiletest
