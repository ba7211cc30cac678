/*
 * Converts PPTX decks built in memory into DOCX outlines, using real files in a temporary folder
 * that each test gets anew. The deck goes to the service by URL, through the synchronous perform
 * except in one test that uses the queue and an event loop. Finished documents are unpacked, read
 * back as styled paragraphs and compared with an outline built from plain strings. Many tests also
 * check that the work folder is empty afterwards and that a failure leaves no output. The clock in
 * the settings is a function, so time limits and cancellation points are tested without waiting.
 */
#include "tools/presentations/PresentationWordService.h"

#include "foundation/TaskCancellation.h"
#include "tools/presentations/PresentationPDFArchive.h"
#include "tools/presentations/PresentationTestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pierlane;
using namespace pierlane::test;

namespace {

// One paragraph of the written document: its style and its text.
struct DocumentParagraph {
    QString style;
    QString text;
    bool operator==(const DocumentParagraph&) const = default;
};

// GoogleTest finds this operator when a comparison fails, so the message shows, say,
// "Heading1|Slide 2" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const DocumentParagraph& paragraph)
{
    return out << paragraph.style.toStdString() << "|" << paragraph.text.toStdString();
}

// The paragraphs of a DOCX as a word processor reads them, through the
// archive reader the checks use.
std::optional<QList<DocumentParagraph>> documentParagraphs(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray package = file.readAll();
    auto listed = PresentationPDFArchive::members(package);
    if (!std::holds_alternative<QList<PresentationPDFArchive::Member>>(listed))
        return std::nullopt;
    for (const auto& member : std::get<QList<PresentationPDFArchive::Member>>(listed)) {
        if (member.name != "word/document.xml")
            continue;
        // The last argument caps the extracted size at 16 MiB. Failing to unpack the member gives
        // no list at all, which cannot compare equal to any expected outline, not even an empty
        // one.
        auto data = PresentationPDFArchive::extract(package, member, 16'777'216);
        if (!std::holds_alternative<QByteArray>(data))
            return std::nullopt;
        QList<DocumentParagraph> paragraphs;
        QXmlStreamReader reader(std::get<QByteArray>(data));
        while (!reader.atEnd()) {
            reader.readNext();
            // A paragraph starts as Normal and keeps that style unless a w:pStyle follows inside
            // it. The style and text branches write to the last paragraph, so they rely on a w:p
            // having come first. Several w:t runs of one paragraph are appended to each other.
            // Names are matched with their prefix as written, so the document has to use "w:".
            if (reader.isStartElement() && reader.qualifiedName() == u"w:p")
                paragraphs.append(DocumentParagraph{"Normal", {}});
            else if (reader.isStartElement() && reader.qualifiedName() == u"w:pStyle")
                paragraphs.last().style = reader.attributes().value("w:val").toString();
            else if (reader.isStartElement() && reader.qualifiedName() == u"w:t")
                paragraphs.last().text += reader.readElementText();
        }
        // The loop also ends on a syntax error. Without this check the paragraphs read up to that
        // point would pass for the whole document.
        if (reader.hasError())
            return std::nullopt;
        return paragraphs;
    }
    return std::nullopt;
}

// Builds what documentParagraphs should return: a Heading1 paragraph numbered from 1 for each
// slide, then its strings as Normal paragraphs. The two empty paragraphs that close every slide
// are not added here, so callers list them: {{"a", "", ""}} becomes "Slide 1", "a" and two empty
// ones.
QList<DocumentParagraph> expectedOutline(const QList<QList<QString>>& slides)
{
    QList<DocumentParagraph> paragraphs;
    for (qsizetype i = 0; i < slides.size(); ++i) {
        paragraphs.append({"Heading1", "Slide " + QString::number(i + 1)});
        for (const QString& text : slides[i])
            paragraphs.append({"Normal", text});
    }
    return paragraphs;
}

class PresentationWordServiceTest : public ::testing::Test {
protected:
    // The work folder and the output folder are kept apart, so that leftovers of a run and
    // finished documents can be counted separately. The fatal assertions stop a test before it
    // runs without its folders.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(QDir(m_folder.path()).mkpath("tmp"));
        ASSERT_TRUE(QDir(m_folder.path()).mkpath("out"));
        m_settings.temporaryFolder = m_folder.filePath("tmp");
    }

    // Replaces any earlier file of the same name, which lets the loops below reuse deck.pptx. The
    // file is closed, and its bytes flushed, when the QFile goes out of scope on return, so the
    // caller can pass the URL straight to the service.
    QUrl write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_folder.filePath(name));
        // An ASSERT cannot be used here, because it returns without a value and this function
        // returns a QUrl.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QUrl::fromLocalFile(file.fileName());
    }

    QUrl destination(const QString& name = "out/Outline.docx") const
    {
        return QUrl::fromLocalFile(m_folder.filePath(name));
    }

    // Runs one conversion to its end on the calling thread, with a token that nobody cancels.
    // Tests that need cancellation or other settings call perform themselves.
    PresentationWordOutcome convert(const QUrl& source, const QUrl& target)
    {
        TaskCancellation cancellation;
        return PresentationWordService::perform(source, target, cancellation, m_settings);
    }

    // Lists hidden entries too, so a leftover whose name starts with a dot would be noticed.
    QStringList leftInTemporaryFolder() const
    {
        return QDir(m_settings.temporaryFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QStringList outputFolder() const
    {
        return QDir(m_folder.filePath("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_folder;
    // The temporary folder stays empty until SetUp fills it in. The clock gives the same value
    // each time, so no time passes for the service and its budget cannot run out, however slow the
    // machine is.
    PresentationWordService::Settings m_settings{{}, [] { return 100.0; }};
};

// Turns a success into an error value the conversion does not produce. A test that expects a
// failure but gets a document then reports an ordinary mismatch, where std::get would throw.
PresentationFailure failureIn(const PresentationWordOutcome& outcome)
{
    if (const auto* failure = std::get_if<PresentationFailure>(&outcome))
        return *failure;
    return PresentationPDFError::selection; // never a failure of this conversion
}

} // namespace

// Each expected list shows how slide text becomes paragraphs: every line of text gives one, then
// two empty ones close the slide. The slide without paragraphs therefore has only those two, while
// a slide of two empty paragraphs has three, because its text collapses to a single break.
TEST_F(PresentationWordServiceTest, ConvertsSlidesInDeclaredOrder)
{
    struct Case {
        const char* name;
        Deck deck;
        QList<DocumentParagraph> paragraphs;
    };
    Deck reordered = deckOf({slideXml(textParagraph("first part")), slideXml(textParagraph("second part"))});
    // Whole slide entries change places, so each keeps the names it was given and only its
    // position in the deck differs.
    std::swap(reordered.slides[0], reordered.slides[1]);
    Deck capitals = deckOf({slideXml(textParagraph("upper"))});
    // Only the name of the packaged member changes; the relationship target stays as deckOf made
    // it. The slide is found only if the two are matched without regard to case.
    capitals.slides[0].memberName = "PPT/Slides/SLIDE1.XML";
    const Case cases[] = {
        {"the worked example: two paragraphs, then a slide without any",
         deckOf({slideXml(textParagraph("Title") + textParagraph("Point")), slideXml("")}),
         expectedOutline({{"Title", "Point", "", ""}, {"", ""}})},
        {"order from the presentation part, not from the part names", reordered,
         expectedOutline({{"second part", "", ""}, {"first part", "", ""}})},
        {"all paragraphs empty", deckOf({slideXml("<a:p/><a:p/>")}), expectedOutline({{"", "", ""}})},
        {"runs joined, entities resolved",
         deckOf({slideXml("<a:p><a:r><a:t>A &amp; </a:t></a:r><a:r><a:t>B</a:t></a:r></a:p>")}),
         expectedOutline({{"A & B", "", ""}})},
        {"package part names compare without case", capitals, expectedOutline({{"upper", "", ""}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new output folder for each case keeps the name Outline.docx free. In a shared folder
        // the second case would get a numbered name, and the comparison of the returned URL with
        // the target would fail.
        QTemporaryDir out;
        const QUrl target = QUrl::fromLocalFile(out.filePath("Outline.docx"));
        const PresentationWordOutcome outcome = convert(write("deck.pptx", c.deck.bytes()), target);
        // Has to be fatal, since std::get below would throw on a failure. The message after it is
        // evaluated only when the assertion fails.
        ASSERT_TRUE(std::holds_alternative<QUrl>(outcome))
            << PresentationPDFErrors::message(failureIn(outcome)).toStdString();
        EXPECT_EQ(std::get<QUrl>(outcome), target);
        EXPECT_EQ(documentParagraphs(target.toLocalFile()), c.paragraphs);
        EXPECT_EQ(leftInTemporaryFolder(), QStringList{});
    }
}

// Both names are judged by their extension before the source is opened. The .pptm and .ppsx files
// are never created, yet they give unsupported, whereas a missing .pptx gives malformed in
// SourceFiles.
TEST_F(PresentationWordServiceTest, RefusedNamesTouchNoFile)
{
    const QUrl deck = write("deck.pptx", deckOf({slideXml(textParagraph("x"))}).bytes());
    // The content is a valid deck, so only the extension can be the reason for refusing this file.
    write("deck.ppt", deckOf({slideXml(textParagraph("x"))}).bytes());
    struct Case {
        const char* name;
        QUrl source;
        QUrl target;
        std::optional<PresentationFailure> failure;
    };
    const Case cases[] = {
        {"capital extensions accepted", write("DECK.PPTX", deckOf({slideXml(textParagraph("x"))}).bytes()),
         destination("out/A.DOCX"), std::nullopt},
        {"a legacy presentation", QUrl::fromLocalFile(m_folder.filePath("deck.ppt")), destination(),
         PresentationPDFError::unsupported},
        {"a macro-enabled presentation", QUrl::fromLocalFile(m_folder.filePath("deck.pptm")), destination(),
         PresentationPDFError::unsupported},
        {"a slide show", QUrl::fromLocalFile(m_folder.filePath("deck.ppsx")), destination(),
         PresentationPDFError::unsupported},
        {"a legacy document", deck, destination("out/Outline.doc"), PresentationPDFError::unsupported},
        {"no extension", deck, destination("out/Outline"), PresentationPDFError::unsupported},
        {"a hidden name is no extension", deck, destination("out/.docx"), PresentationPDFError::unsupported},
        {"not a local file", QUrl("https://example.com/deck.pptx"), destination(), PresentationPDFError::unsupported},
        {"a remote destination", deck, QUrl("https://example.com/Outline.docx"), PresentationPDFError::unsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PresentationWordOutcome outcome = convert(c.source, c.target);
        if (c.failure)
            EXPECT_EQ(failureIn(outcome), *c.failure);
        else
            EXPECT_TRUE(std::holds_alternative<QUrl>(outcome));
        EXPECT_EQ(leftInTemporaryFolder(), QStringList{});
    }
    // Only the accepted case may leave a document, under the exact spelling the caller chose,
    // capital extension included.
    EXPECT_EQ(outputFolder(), QStringList{"A.DOCX"});
}

// Each deck has one defect and is otherwise meant to convert, so the expected error can be tied to
// that defect. Defects of structure or content give malformed; a macro part and a deck without
// slides have errors of their own.
TEST_F(PresentationWordServiceTest, Failures)
{
    Deck missingSlide = deckOf({slideXml(textParagraph("a")), slideXml(textParagraph("b"))});
    // A null part leaves the slide declared in the presentation and its relationships but absent
    // from the package.
    missingSlide.slides[1].part = QByteArray();
    Deck unknownIdentifier = deckOf({slideXml(textParagraph("a"))});
    // The first identifier resolves and the second, rId99, does not. One unresolved slide fails
    // the whole conversion; it is not skipped.
    unknownIdentifier.order = "<p:sldId id=\"256\" r:id=\"rId2\"/><p:sldId id=\"257\" r:id=\"rId99\"/>";
    Deck noRelationships = deckOf({slideXml(textParagraph("a"))});
    noRelationships.withRelationshipPart = false;
    Deck wildcard = deckOf({slideXml(textParagraph("a"))});
    // As a pattern, this target would match the member slide1.xml set on the next line. The
    // expected failure shows that the lookup takes the asterisk literally.
    wildcard.slides[0].target = "slides/*.xml";
    wildcard.slides[0].memberName = "ppt/slides/slide1.xml";
    Deck climbing = deckOf({slideXml(textParagraph("a"))});
    // Once normalised, this path would lead to the existing member. It is refused all the same,
    // because a target with two dots is not taken, wherever it leads.
    climbing.slides[0].target = "slides/../slides/slide1.xml";
    climbing.slides[0].memberName = "ppt/slides/slide1.xml";
    Deck external = deckOf({slideXml(textParagraph("a"))});
    // The target names a slide that is in the package, so TargetMode alone makes the relationship
    // unusable.
    external.relationships = "<Relationship Id=\"rId2\" Type=\"x/slide\" Target=\"slides/slide1.xml\" "
                             "TargetMode=\"External\"/>";
    Deck layout = deckOf({slideXml(textParagraph("a"))});
    // Here only the Type differs from a usable slide relationship; the target is an ordinary slide
    // path.
    layout.relationships = "<Relationship Id=\"rId2\" Type=\"x/slideLayout\" Target=\"slides/slide1.xml\"/>";
    Deck macros = deckOf({slideXml(textParagraph("a"))});
    macros.extra.append(ZipMember{"ppt/vbaProject.bin", "code"});
    Deck noSlides = deckOf({});
    Deck emptySlide = deckOf({""});
    Deck declaration = deckOf({"<!doctype x>" + slideXml(textParagraph("a"))});
    // The byte E9 is "é" in Latin-1. In UTF-8 it opens a three-byte sequence, and the "<" of the
    // markup that follows cannot continue one.
    Deck notUtf8 = deckOf({slideXml(textParagraph("caf\xE9"))});
    // The letters alone are one more than 1,048,576, so the part is over its limit before any
    // markup is counted.
    Deck hugePart = deckOf({slideXml(textParagraph(QByteArray(1'048'577, 'a')))});
    // This part stays far below 1 MiB, so it passes the size limit for parts and fails on the
    // separate limit for the text of one slide.
    Deck longSlide = deckOf({slideXml(textParagraph(QByteArray(262'145, 'a')))});
    Deck badOrder = deckOf({slideXml(textParagraph("a"))});
    // The element is never closed, which makes the presentation part itself invalid XML.
    badOrder.order = "<p:sldId r:id=\"rId2\">";

    QList<QByteArray> twoHundredOne;
    for (int i = 0; i < 201; ++i)
        twoHundredOne.append(slideXml(textParagraph("s")));

    struct Case {
        const char* name;
        QByteArray bytes;
        PresentationFailure failure;
    };
    // No slides and too many slides give different errors: an empty deck is tooLarge, while 201
    // slides are malformed, because the XML reader already refuses a list of more than 200
    // identifiers.
    const Case cases[] = {
        {"a slide whose part is missing from the package", missingSlide.bytes(), PresentationPDFError::malformed},
        {"the relationship part missing", noRelationships.bytes(), PresentationPDFError::malformed},
        {"a slide identifier without a relationship", unknownIdentifier.bytes(), PresentationPDFError::malformed},
        {"a wildcard target is a name, not a pattern", wildcard.bytes(), PresentationPDFError::malformed},
        {"a target climbing out", climbing.bytes(), PresentationPDFError::malformed},
        {"an external slide", external.bytes(), PresentationPDFError::malformed},
        {"a layout is not a slide", layout.bytes(), PresentationPDFError::malformed},
        {"no slide at all", noSlides.bytes(), PresentationPDFError::tooLarge},
        {"201 slides", deckOf(twoHundredOne).bytes(), PresentationPDFError::malformed},
        {"an empty slide part", emptySlide.bytes(), PresentationPDFError::malformed},
        {"a document type in lower case", declaration.bytes(), PresentationPDFError::malformed},
        {"a slide part that is not UTF-8", notUtf8.bytes(), PresentationPDFError::malformed},
        {"a slide part over 1 MiB", hugePart.bytes(), PresentationPDFError::malformed},
        {"slide text over 262,144 bytes", longSlide.bytes(), PresentationPDFError::malformed},
        {"a presentation part not well formed", badOrder.bytes(), PresentationPDFError::malformed},
        {"macros", macros.bytes(), PresentationPDFError::macros},
        {"not a package", "plain text, not a ZIP archive", PresentationPDFError::malformed},
        {"an empty file", "", PresentationPDFError::malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases aim at the same destination. That works because none of them may create it,
        // which the check of the output folder confirms after each one.
        EXPECT_EQ(failureIn(convert(write("deck.pptx", c.bytes), destination())), c.failure);
        EXPECT_EQ(leftInTemporaryFolder(), QStringList{});
        EXPECT_EQ(outputFolder(), QStringList{});
    }
}

// The path itself is checked before the content: it has to be a regular file, not reached through
// a symbolic link, and at most 64 MiB.
TEST_F(PresentationWordServiceTest, SourceFiles)
{
    ASSERT_TRUE(QDir(m_folder.path()).mkpath("folder.pptx"));
    // Opening a FIFO for reading normally blocks until a writer appears. None ever does here, so a
    // service that opened it that way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_folder.filePath("fifo.pptx")).constData(), 0600), 0);
    // The link dangles until real.pptx is written on the next line. By the time of the conversion
    // it leads to a valid deck, so the refusal is about the link and not about its target.
    ASSERT_TRUE(QFile::link(m_folder.filePath("real.pptx"), m_folder.filePath("link.pptx")));
    write("real.pptx", deckOf({slideXml(textParagraph("x"))}).bytes());
    QFile large(m_folder.filePath("large.pptx"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // Sets the size to 67,108,864 + 1 bytes without writing any content. The result is tooLarge
    // and not malformed, so the size is judged before the bytes are looked at as a package.
    ASSERT_TRUE(large.resize(67'108'865));
    large.close();
    struct Case {
        const char* name;
        QString file;
        PresentationFailure failure;
    };
    const Case cases[] = {
        {"missing", "missing.pptx", PresentationPDFError::malformed},
        {"a folder", "folder.pptx", PresentationPDFError::malformed},
        {"a FIFO is not waited on", "fifo.pptx", PresentationPDFError::malformed},
        {"a symbolic link", "link.pptx", PresentationPDFError::malformed},
        {"one byte over 64 MiB", "large.pptx", PresentationPDFError::tooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureIn(convert(QUrl::fromLocalFile(m_folder.filePath(c.file)), destination())), c.failure);
        EXPECT_EQ(leftInTemporaryFolder(), QStringList{});
    }
}

TEST_F(PresentationWordServiceTest, SlideCountLimits)
{
    struct Case {
        const char* name;
        int slides;
        bool converts;
    };
    const Case cases[] = {{"one", 1, true}, {"200", 200, true}, {"201", 201, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QByteArray> parts;
        for (int i = 0; i < c.slides; ++i)
            parts.append(slideXml(textParagraph("s" + QByteArray::number(i + 1))));
        QTemporaryDir out;
        const QUrl target = QUrl::fromLocalFile(out.filePath("Outline.docx"));
        const PresentationWordOutcome outcome = convert(write("deck.pptx", deckOf(parts).bytes()), target);
        // Fatal, because the steps below read the document that a success promises.
        ASSERT_EQ(std::holds_alternative<QUrl>(outcome), c.converts);
        if (!c.converts)
            continue;
        const auto paragraphs = documentParagraphs(target.toLocalFile());
        ASSERT_TRUE(paragraphs.has_value());
        // Each slide gives four paragraphs: heading, one line of text and two empty ones. With 200
        // slides that is 800, the last heading is at index 4 * 199 = 796 and its text at 797.
        // Checking the last slide shows that none was dropped or moved on the way.
        ASSERT_EQ(paragraphs->size(), 4 * c.slides);
        const QString last = QString::number(c.slides);
        EXPECT_EQ(paragraphs->at(4 * (c.slides - 1)), (DocumentParagraph{"Heading1", "Slide " + last}));
        EXPECT_EQ(paragraphs->at(4 * (c.slides - 1) + 1), (DocumentParagraph{"Normal", "s" + last}));
    }
}

TEST_F(PresentationWordServiceTest, DocumentTextLimit)
{
    // Three slides of 249,999 letters and a break leave 750,030 units
    // (each adds "Slide n" and a break, its text, and two breaks); the
    // fourth slide's text may then bring the sum to 999,999, not 1,000,000.
    struct Case {
        const char* name;
        int lastLetters;
        std::optional<PresentationFailure> failure;
    };
    // The sum counts the text before the slide and the slide's own text with its break: 750,030 +
    // 249,968 + 1 = 999,999 passes, and one more letter makes 1,000,000. The fourth heading is not
    // part of it, or the first case would fail too. Each slide stays under 262,144 bytes, so the
    // limit for a single slide cannot interfere.
    const Case cases[] = {
        {"just below", 249'968, std::nullopt},
        {"reaching 1,000,000", 249'969, PresentationPDFError::tooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray full = slideXml(textParagraph(QByteArray(249'999, 'a')));
        const QByteArray last = slideXml(textParagraph(QByteArray(c.lastLetters, 'b')));
        QTemporaryDir out;
        const PresentationWordOutcome outcome
            = convert(write("deck.pptx", deckOf({full, full, full, last}).bytes()),
                      QUrl::fromLocalFile(out.filePath("Outline.docx")));
        if (c.failure)
            EXPECT_EQ(failureIn(outcome), *c.failure);
        else
            EXPECT_TRUE(std::holds_alternative<QUrl>(outcome));
    }
}

// An existing file is never overwritten: the number goes before the extension, and the caller
// learns the real name from the returned URL. The file that was there must keep its bytes.
TEST_F(PresentationWordServiceTest, TakenNameGetsNumberedVariant)
{
    QFile existing(m_folder.filePath("out/Outline.docx"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    existing.close();
    const PresentationWordOutcome outcome
        = convert(write("deck.pptx", deckOf({slideXml(textParagraph("x"))}).bytes()), destination());
    ASSERT_TRUE(std::holds_alternative<QUrl>(outcome));
    EXPECT_EQ(std::get<QUrl>(outcome), destination("out/Outline.1.docx"));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "mine");
    // entryList sorts by name, and "1" comes before "d", so the numbered file is listed first.
    EXPECT_EQ(outputFolder(), (QStringList{"Outline.1.docx", "Outline.docx"}));
}

// A folder that cannot be used is reported as PresentationOtherFailure, apart from the errors that
// concern the deck or the names.
TEST_F(PresentationWordServiceTest, OutputAndWorkFolderFailures)
{
    const QUrl deck = write("deck.pptx", deckOf({slideXml(textParagraph("x"))}).bytes());
    struct Case {
        const char* name;
        QString temporaryFolder;
        QUrl target;
    };
    const Case cases[] = {
        {"no destination folder", m_settings.temporaryFolder, destination("missing/Outline.docx")},
        {"no temporary folder", m_folder.filePath("no-such-folder"), destination()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Works on a copy, so m_settings still names the real work folder that
        // leftInTemporaryFolder looks into.
        PresentationWordService::Settings settings = m_settings;
        settings.temporaryFolder = c.temporaryFolder;
        TaskCancellation cancellation;
        const PresentationWordOutcome outcome
            = PresentationWordService::perform(deck, c.target, cancellation, settings);
        EXPECT_EQ(failureIn(outcome), PresentationFailure(PresentationOtherFailure{}));
        EXPECT_EQ(leftInTemporaryFolder(), QStringList{});
        EXPECT_EQ(outputFolder(), QStringList{});
    }
}

TEST_F(PresentationWordServiceTest, BudgetAndCancellationCheckpoints)
{
    const QByteArray deck
        = deckOf({slideXml(textParagraph("a")), slideXml(textParagraph("b")), slideXml(textParagraph("c"))}).bytes();
    // The clock is read once when the checks have passed and then before
    // each part: the presentation part, its relationships, three slides.
    struct Case {
        const char* name;
        // The clock's answers in turn; the last one repeats.
        QList<double> times;
        // Cancel the token on this reading of the clock (1-based), if any.
        int cancelAt;
        std::optional<PresentationFailure> failure;
    };
    // The budget is 20, counted from the first reading: 19.9 on the sixth reading passes and 20
    // does not. With {10, 30} the difference matters, not the value 30. In the cancelled cases the
    // clock stands still at 0, so only the token can end the run; cancelling on reading 6, the
    // last one, shows that the token is still checked after it.
    const Case cases[] = {
        {"well within the budget", {0, 1, 2, 3, 4, 19.9}, 0, std::nullopt},
        {"the budget ends before the last slide", {0, 1, 2, 3, 4, 20}, 0, PresentationPDFError::timedOut},
        {"spent before the first part", {10, 30}, 0, PresentationPDFError::timedOut},
        {"cancelled before the relationships", {0}, 2, PresentationPDFError::cancelled},
        {"cancelled while the last slide is read", {0}, 6, PresentationPDFError::cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskCancellation cancellation;
        int readings = 0;
        PresentationWordService::Settings settings = m_settings;
        // Every reading is a checkpoint of the service, which lets the test cancel at an exact
        // point without a second thread. Readings count from 1, so a cancelAt of 0 never matches.
        settings.clock = [&] {
            ++readings;
            if (readings == c.cancelAt)
                cancellation.cancel();
            // Reading n takes entry n - 1, and readings past the end repeat the last entry. With
            // {10, 30} the first reading gives 10 and all later ones 30.
            return c.times[std::min<qsizetype>(readings, c.times.size()) - 1];
        };
        QTemporaryDir out;
        const PresentationWordOutcome outcome = PresentationWordService::perform(
            write("deck.pptx", deck), QUrl::fromLocalFile(out.filePath("Outline.docx")), cancellation, settings);
        if (c.failure)
            EXPECT_EQ(failureIn(outcome), *c.failure);
        else
            EXPECT_TRUE(std::holds_alternative<QUrl>(outcome));
        // A success leaves exactly one entry, so no partial file may remain beside the document; a
        // failure leaves none.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
                  c.failure ? 0 : 1);
        EXPECT_EQ(leftInTemporaryFolder(), QStringList{});
    }
}

TEST_F(PresentationWordServiceTest, CancelledBeforeStartLeavesNothing)
{
    TaskCancellation cancellation;
    cancellation.cancel();
    const PresentationWordOutcome outcome = PresentationWordService::perform(
        write("deck.pptx", deckOf({slideXml(textParagraph("x"))}).bytes()), destination(), cancellation, m_settings);
    EXPECT_EQ(failureIn(outcome), PresentationFailure(PresentationPDFError::cancelled));
    EXPECT_EQ(leftInTemporaryFolder(), QStringList{});
    EXPECT_EQ(outputFolder(), QStringList{});
}

// Conversions given to one service run one after the other and report in the order they were
// queued, cancelled ones included.
TEST_F(PresentationWordServiceTest, QueuedConversionsRunInOrderAndReportOnce)
{
    PresentationWordService service(m_settings);
    const QUrl first = write("first.pptx", deckOf({slideXml(textParagraph("one"))}).bytes());
    const QUrl second = write("second.pptx", deckOf({slideXml(textParagraph("two"))}).bytes());
    QList<PresentationWordOutcome> outcomes;
    QEventLoop loop;
    auto record = [&](PresentationWordOutcome outcome) {
        outcomes.append(std::move(outcome));
        // The loop ends with the third report. Fewer reports leave it running until the timer
        // below stops it.
        if (outcomes.size() == 3)
            loop.quit();
    };
    service.convert(first, destination(), record);
    // Asks for the same destination as the first conversion. Which of the two gets the plain name
    // shows which ran first: "one" takes Outline.docx and "two" has to move to Outline.1.docx.
    service.convert(second, destination(), record);
    // convert returns a handle for cancelling this one request. It is cancelled while the event
    // loop has not started, and its callback must still be called once, with cancelled.
    service.convert(first, destination("out/Cancelled.docx"), record)->cancel();
    // Keeps a lost callback from hanging the test: after 30 seconds the loop ends and the count
    // below fails.
    QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_EQ(outcomes.size(), 3);
    EXPECT_EQ(outcomes[0], PresentationWordOutcome(destination()));
    EXPECT_EQ(outcomes[1], PresentationWordOutcome(destination("out/Outline.1.docx")));
    EXPECT_EQ(outcomes[2], PresentationWordOutcome(PresentationFailure(PresentationPDFError::cancelled)));
    EXPECT_EQ(documentParagraphs(destination("out/Outline.1.docx").toLocalFile()), expectedOutline({{"two", "", ""}}));
    EXPECT_EQ(leftInTemporaryFolder(), QStringList{});
}

// The private copy exists only while perform runs, so the test looks at it from inside the clock
// function, which the service calls in the middle of its work.
TEST_F(PresentationWordServiceTest, PrivateCopyLivesInAnOwnerOnlyFolderWhileItRuns)
{
    const QByteArray deck = deckOf({slideXml(textParagraph("x"))}).bytes();
    QStringList seen;
    QFile::Permissions permissions;
    QByteArray copy;
    PresentationWordService::Settings settings = m_settings;
    // The clock is first read once the copy is written and checked.
    settings.clock = [&] {
        // Only the first successful look is recorded; later readings must not replace it.
        if (seen.isEmpty()) {
            seen = leftInTemporaryFolder();
            if (seen.size() == 1) {
                const QString folder = QDir(m_settings.temporaryFolder).filePath(seen.first());
                permissions = QFileInfo(folder).permissions();
                QFile file(folder + "/slides.pptx");
                if (file.open(QIODevice::ReadOnly))
                    copy = file.readAll();
            }
        }
        return 0.0;
    };
    TaskCancellation cancellation;
    const PresentationWordOutcome outcome
        = PresentationWordService::perform(write("deck.pptx", deck), destination(), cancellation, settings);
    ASSERT_TRUE(std::holds_alternative<QUrl>(outcome));
    ASSERT_EQ(seen.size(), 1);
    // The folder name ends in a UUID in capital letters, which keeps the folders of different runs
    // apart.
    EXPECT_TRUE(QRegularExpression("^PierLane-Word-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(seen.first())
                    .hasMatch())
        << seen.first().toStdString();
    // Qt reports the rights of the owner and those of the current user separately. Both sets
    // appear because the test owns the folder; a group or other bit would make the comparison
    // fail.
    EXPECT_EQ(permissions, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                               | QFile::ExeUser);
    EXPECT_EQ(copy, deck);
    EXPECT_EQ(leftInTemporaryFolder(), QStringList{});
}
