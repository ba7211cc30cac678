/*
 * Checks the outline model and the Word package made from it at three depths. Table-driven cases
 * first compare how appended runs split into paragraphs and how long they are. Further tests
 * unpack the result of docx() and compare member names and the exact text of word/document.xml.
 * The last one writes a package to disk and has python-docx report what it finds there. The
 * helpers form one path: outlineOf builds the input, documentXml converts it and membersOf unpacks
 * it.
 */
#include "tools/presentations/PresentationWordDocument.h"

#include "tools/presentations/PresentationPDFArchive.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

using Style = PresentationWordOutline::Style;
using OutlineRun = PresentationWordOutline::Run;
using OutlineParagraph = PresentationWordOutline::Paragraph;

// Appends the runs one by one without joining or cleaning them, so cases about joined runs or
// split breaks exercise the outline itself.
PresentationWordOutline outlineOf(const QList<OutlineRun>& runs)
{
    PresentationWordOutline outline;
    for (const OutlineRun& run : runs)
        outline.append(run.text, run.style);
    return outline;
}

// The members of a package in directory order, each inflated.
QList<std::pair<QString, QByteArray>> membersOf(const QByteArray& package)
{
    QList<std::pair<QString, QByteArray>> found;
    auto listed = PresentationPDFArchive::members(package);
    // A package that cannot be listed gives an empty list, which then fails the comparison in the
    // calling test.
    if (!std::holds_alternative<QList<PresentationPDFArchive::Member>>(listed))
        return found;
    for (const auto& member : std::get<QList<PresentationPDFArchive::Member>>(listed)) {
        auto data = PresentationPDFArchive::extract(package, member, 16'777'216);
        // A member that cannot be extracted keeps its place in the list with "?" as its data, so
        // the names and their order can still be compared.
        found.append({member.name, std::holds_alternative<QByteArray>(data) ? std::get<QByteArray>(data) : "?"});
    }
    return found;
}

// Returns nothing if the conversion fails or the part is missing. The expected texts all begin
// with the XML prologue, so either failure shows up as a mismatch.
QByteArray documentXml(const PresentationWordOutline& outline)
{
    const std::optional<QByteArray> package = PresentationWordDocument::docx(outline);
    if (!package)
        return {};
    for (const auto& [name, data] : membersOf(*package))
        if (name == "word/document.xml")
            return data;
    return {};
}

// Word counts sizes in half points: 36 is 18 pt and 24 is 12 pt, the "18.0" and "12.0" that
// python-docx reports further down. Both strings are expected on runs and on paragraph marks
// alike.
const char* const heading = "<w:rPr><w:b/><w:bCs/><w:sz w:val=\"36\"/><w:szCs w:val=\"36\"/></w:rPr>";
const char* const body = "<w:rPr><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/></w:rPr>";

} // namespace

// A break ends a paragraph rather than separating two: "Title\nPoint\n\n\n" has four breaks and
// gives Title, Point and two empty paragraphs, with no fifth after the last break. Text without a
// closing break still counts as a paragraph, and an outline without runs has none. Where two
// styles share a paragraph, it takes the style of the run that holds its break.
TEST(PresentationWordOutline, ParagraphsEndAtEachBreak)
{
    struct Case {
        const char* name;
        QList<OutlineRun> runs;
        // Each expected paragraph is its list of runs followed by its own style; an empty
        // paragraph has no runs but still has a style.
        QList<OutlineParagraph> paragraphs;
    };
    const Case cases[] = {
        {"two slides: one with two paragraphs, one with none",
         {{"Slide 1\n", Style::heading},
          {"Title\nPoint\n\n\n", Style::body},
          {"Slide 2\n", Style::heading},
          {"\n\n", Style::body}},
         {{{{"Slide 1", Style::heading}}, Style::heading},
          {{{"Title", Style::body}}, Style::body},
          {{{"Point", Style::body}}, Style::body},
          {{}, Style::body},
          {{}, Style::body},
          {{{"Slide 2", Style::heading}}, Style::heading},
          {{}, Style::body},
          {{}, Style::body}}},
        {"text after the last break is one more paragraph", {{"a\nb", Style::body}},
         {{{{"a", Style::body}}, Style::body}, {{{"b", Style::body}}, Style::body}}},
        {"carriage return and line feed are one break", {{"a\r\nb\r\n", Style::body}},
         {{{{"a", Style::body}}, Style::body}, {{{"b", Style::body}}, Style::body}}},
        {"a carriage return alone is a break", {{"a\rb\r", Style::body}},
         {{{{"a", Style::body}}, Style::body}, {{{"b", Style::body}}, Style::body}}},
        {"two carriage returns are two breaks", {{"a\r\r", Style::body}},
         {{{{"a", Style::body}}, Style::body}, {{}, Style::body}}},
        {"the paragraph separator is a break", {{QString("a") + QChar(0x2029) + "b\n", Style::body}},
         {{{{"a", Style::body}}, Style::body}, {{{"b", Style::body}}, Style::body}}},
        {"a break split across two runs is one",
         {{"head\r", Style::heading}, {"\nbody\n", Style::body}},
         {{{{"head", Style::heading}}, Style::heading}, {{{"body", Style::body}}, Style::body}}},
        {"one paragraph of two styles keeps both runs",
         {{"bold ", Style::heading}, {"plain\n", Style::body}},
         {{{{"bold ", Style::heading}, {"plain", Style::body}}, Style::body}}},
        {"runs of one style are joined", {{"a", Style::body}, {"b\n", Style::body}},
         {{{{"ab", Style::body}}, Style::body}}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outlineOf(c.runs).paragraphs(), c.paragraphs);
    }
}

// Breaks count as well: "Slide 1\n" is 8 units and "ab\n\n" is 4, which makes 12. A character
// outside the basic plane is a surrogate pair, hence 2.
TEST(PresentationWordOutline, LengthInUtf16Units)
{
    struct Case {
        const char* name;
        QList<OutlineRun> runs;
        qsizetype length;
    };
    const Case cases[] = {
        {"empty", {}, 0},
        {"two styles", {{"Slide 1\n", Style::heading}, {"ab\n\n", Style::body}}, 12},
        {"a character outside the basic plane counts twice", {{QString::fromUtf8("\U0001F600"), Style::body}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outlineOf(c.runs).length(), c.length);
    }
}

// The list comparison fixes the order of the members as well as their names, with the content
// types part expected in lower case, as members() reports it. The repeated conversion at the end
// would fail if a time stamp or random value got into the package.
TEST(PresentationWordDocument, PackageParts)
{
    const std::optional<QByteArray> package
        = PresentationWordDocument::docx(outlineOf({{"Slide 1\n", Style::heading}, {"x\n\n", Style::body}}));
    ASSERT_TRUE(package.has_value());
    QStringList names;
    for (const auto& [name, data] : membersOf(*package)) {
        names.append(name);
        EXPECT_FALSE(data.isEmpty()) << name.toStdString();
    }
    EXPECT_EQ(names, (QStringList{"[content_types].xml", "_rels/.rels", "word/document.xml",
                                  "word/_rels/document.xml.rels", "word/styles.xml"}));
    // The same outline gives the same bytes.
    EXPECT_EQ(PresentationWordDocument::docx(outlineOf({{"Slide 1\n", Style::heading}, {"x\n\n", Style::body}})),
              package);
}

// Compares the whole part as text, so a change in attribute order or white space fails here even
// if Word would read it the same way.
TEST(PresentationWordDocument, DocumentBody)
{
    const QByteArray prologue = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                                "<w:body>";
    const QByteArray epilogue = "<w:sectPr/></w:body></w:document>";
    // Only headings name a paragraph style. The run properties inside w:pPr format the paragraph
    // mark, so that empty paragraphs have a size too.
    const QByteArray headingMark = QByteArray("<w:pPr><w:pStyle w:val=\"Heading1\"/>") + heading + "</w:pPr>";
    const QByteArray bodyMark = QByteArray("<w:pPr>") + body + "</w:pPr>";
    auto bodyRun = [&](const QByteArray& content) { return "<w:r>" + QByteArray(body) + content + "</w:r>"; };
    // Without xml:space="preserve" Word drops spaces at the ends of a text element.
    auto text = [](const QByteArray& content) { return "<w:t xml:space=\"preserve\">" + content + "</w:t>"; };
    struct Case {
        const char* name;
        QList<OutlineRun> runs;
        QByteArray paragraphs;
    };
    // A tab closes the text element and becomes w:tab within the same run, and no empty w:t
    // follows a tab at the end. U+0001, U+000B, U+FFFE, U+FFFF and a lone surrogate are not
    // allowed in XML 1.0, so they vanish and "a" and "b" meet in one element. If nothing is left,
    // the run stays with its properties only.
    const Case cases[] = {
        {"a heading and an empty paragraph",
         {{"Slide 1\n", Style::heading}, {"\n", Style::body}},
         "<w:p>" + headingMark + "<w:r>" + heading + text("Slide 1") + "</w:r></w:p><w:p>" + bodyMark + "</w:p>"},
        {"markup characters escaped", {{"a<b>&c\"d'\n", Style::body}},
         "<w:p>" + bodyMark + bodyRun(text("a&lt;b&gt;&amp;c\"d'")) + "</w:p>"},
        {"a tab is Word's tab", {{"a\tb\t\n", Style::body}},
         "<w:p>" + bodyMark + bodyRun(text("a") + "<w:tab/>" + text("b") + "<w:tab/>") + "</w:p>"},
        {"controls and non-characters left out",
         {{QString("a") + QChar(0x01) + QChar(0x0B) + QChar(0xFFFE) + QChar(0xFFFF) + QChar(0xD800) + "b\n",
           Style::body}},
         "<w:p>" + bodyMark + bodyRun(text("ab")) + "</w:p>"},
        {"characters outside the basic plane kept", {{QString::fromUtf8("\U0001F600\u00E9\n"), Style::body}},
         "<w:p>" + bodyMark + bodyRun(text("\xF0\x9F\x98\x80\xC3\xA9")) + "</w:p>"},
        {"a run of nothing but left-out characters has no text", {{QString(QChar(0x07)) + "\n", Style::body}},
         "<w:p>" + bodyMark + bodyRun("") + "</w:p>"},
        {"leading and trailing spaces kept", {{"  x  \n", Style::body}},
         "<w:p>" + bodyMark + bodyRun(text("  x  ")) + "</w:p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(documentXml(outlineOf(c.runs)), prologue + c.paragraphs + epilogue);
    }
}

// What a reader of Word documents other than ours makes of the package:
// python-docx lists each paragraph with its style, bold and size.
TEST(PresentationWordDocument, ReadByPythonDocx)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    QProcess probe;
    probe.start(python, {"-c", "import docx"});
    // waitForFinished() also returns false when the interpreter cannot be started, so a missing
    // python3 and a missing docx module both end in a skip.
    if (!probe.waitForFinished(30'000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "python3-docx is not installed";

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::optional<QByteArray> package = PresentationWordDocument::docx(
        outlineOf({{"Slide 1\n", Style::heading},
                   {QString::fromUtf8("Title & \u00E9\nPoint\tTab\n\n\n"), Style::body},
                   {"Slide 2\n", Style::heading},
                   {"\n\n", Style::body}}));
    ASSERT_TRUE(package.has_value());
    QFile file(folder.filePath("outline.docx"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*package);
    // Closing flushes the buffered bytes, which the separate Python process could otherwise miss.
    file.close();

    // Prints style, text, bold and size, with the last two listed per run. A paragraph without
    // runs comes out as "Normal|||", and None means that the run does not set bold itself.
    const char* const script = R"(import sys, docx
d = docx.Document(sys.argv[1])
for p in d.paragraphs:
    runs = p.runs
    bold = ",".join(str(r.bold) for r in runs)
    size = ",".join(str(r.font.size.pt if r.font.size else None) for r in runs)
    print("%s|%s|%s|%s" % (p.style.name, p.text, bold, size))
)";
    QProcess reader;
    reader.start(python, {"-c", script, file.fileName()});
    ASSERT_TRUE(reader.waitForFinished(60'000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    // Only the piece after the final line feed is dropped here; empty paragraphs survive because
    // their lines still hold the bars.
    const QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{"Heading 1|Slide 1|True|18.0", QString::fromUtf8("Normal|Title & \u00E9|None|12.0"),
                                  "Normal|Point\tTab|None|12.0", "Normal|||", "Normal|||",
                                  "Heading 1|Slide 2|True|18.0", "Normal|||", "Normal|||"}));
}
