// The Word outline of presentations that other programs packed: a deck
// zipped with Python's zipfile (deflated members, as office suites write
// them), and one LibreOffice made from a flat ODP; the outline is read back
// by python-docx and by LibreOffice.

#include "tools/presentations/PresentationWordService.h"

#include "foundation/TaskCancellation.h"
#include "tools/presentations/PresentationOfficeFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::test;

namespace {

// An absolute path, so PATH has no say in which interpreter, and with it which installed modules,
// the tests use.
const char* const systemPython = "/usr/bin/python3";

// Tries the import in a process of its own. For a standard library module such as zipfile, this
// amounts to asking whether the interpreter is there at all.
bool pythonHas(const QString& module)
{
    QProcess probe;
    probe.start(systemPython, {"-c", "import " + module});
    return probe.waitForFinished(30'000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

// Returns what the script printed, or "failed: " and the error output if it timed out or exited
// with an error. Callers compare the result with expected text, so a Python traceback turns up in
// the test's failure message.
QString runPython(const QString& script, const QStringList& arguments)
{
    QProcess python;
    python.start(systemPython, QStringList{"-c", script} + arguments);
    if (!python.waitForFinished(60'000) || python.exitCode() != 0)
        return "failed: " + QString::fromUtf8(python.readAllStandardError());
    return QString::fromUtf8(python.readAllStandardOutput());
}

// Each paragraph of a DOCX as "style|text|bold|size" (python-docx).
QStringList readByPythonDocx(const QString& path)
{
    const char* const script = R"(import sys, docx
for p in docx.Document(sys.argv[1]).paragraphs:
    print("%s|%s|%s|%s" % (p.style.name, p.text, ",".join(str(r.bold) for r in p.runs),
          ",".join(str(r.font.size.pt if r.font.size else None) for r in p.runs)))
)";
    // Empty paragraphs are kept, since their lines still read "Normal|||"; only the piece after
    // the last line feed goes.
    return runPython(script, {path}).split('\n', Qt::SkipEmptyParts);
}

// Runs one conversion and returns its outcome. The cancellation object is never triggered here,
// and it outlives the call that uses it.
PresentationWordOutcome convertFile(const QString& source, const QString& target, const QString& temporary)
{
    TaskCancellation cancellation;
    PresentationWordService::Settings settings;
    settings.temporaryFolder = temporary;
    // A clock that stands still, so whatever the service measures with it is the same in each run.
    settings.clock = [] { return 0.0; };
    return PresentationWordService::perform(QUrl::fromLocalFile(source), QUrl::fromLocalFile(target), cancellation,
                                            settings);
}

// Three pages: two paragraphs, nothing at all, and one paragraph with a character reference. The
// page names "one" to "three" do not appear in the expected outline, where headings go by
// position.
const QByteArray flatDeckWithParagraphs = flatPresentation(
    R"(<draw:page draw:name="one"><draw:frame svg:x="2cm" svg:y="2cm" svg:width="10cm" svg:height="3cm">
<draw:text-box><text:p>Fish &amp; chips</text:p><text:p>Second line</text:p></draw:text-box></draw:frame></draw:page>
<draw:page draw:name="two"></draw:page>
<draw:page draw:name="three"><draw:frame svg:x="2cm" svg:y="2cm" svg:width="10cm" svg:height="3cm">
<draw:text-box><text:p>Caf&#233; last</text:p></draw:text-box></draw:frame></draw:page>)");

} // namespace

// The conversion is checked even where python-docx is missing; only the reading back at the end
// depends on it.
TEST(PresentationWordOfficeFiles, DeflatedDeckZippedByPython)
{
    if (!pythonHas("zipfile"))
        GTEST_SKIP() << "no system python3";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath("tmp"));
    const char* const script = R"(import sys, zipfile
ct = ('<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
      '<Override PartName="/ppt/presentation.xml" ContentType="application/vnd.openxmlformats-officedocument.'
      'presentationml.presentation.main+xml"/></Types>')
pres = ('<p:presentation xmlns:p="p" xmlns:r="r"><p:sldIdLst><p:sldId id="256" r:id="rId7"/>'
        '<p:sldId id="257" r:id="rId3"/></p:sldIdLst></p:presentation>')
rels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide" '
        'Target="slides/slide1.xml"/>'
        '<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide" '
        'Target="slides/slide2.xml"/></Relationships>')
def slide(*texts):
    return ('<p:sld xmlns:a="a" xmlns:p="p"><p:cSld><p:spTree><p:sp><p:txBody>'
            + ''.join('<a:p><a:r><a:t>%s</a:t></a:r></a:p>' % t for t in texts)
            + '</p:txBody></p:sp></p:spTree></p:cSld></p:sld>')
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', ct)
    z.writestr('ppt/presentation.xml', pres)
    z.writestr('ppt/_rels/presentation.xml.rels', rels)
    z.writestr('ppt/slides/slide1.xml', slide('later ' * 400))
    z.writestr('ppt/slides/slide2.xml', slide('Opening', 'caf\u00e9'))
)";
    const QString deck = folder.filePath("deck.pptx");
    // The script prints nothing on success, so an empty result shows both that it ran and that it
    // raised no error.
    ASSERT_EQ(runPython(script, {deck}), "");
    const QString target = folder.filePath("Outline.docx");
    const PresentationWordOutcome outcome = convertFile(deck, target, folder.filePath("tmp"));
    ASSERT_TRUE(std::holds_alternative<QUrl>(outcome));
    // A successful conversion has to leave its temporary folder empty; hidden files are listed so
    // that they count as leftovers too.
    EXPECT_EQ(QDir(folder.filePath("tmp")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
    if (!pythonHas("docx"))
        GTEST_SKIP() << "python3-docx is not installed";
    // The text of each slide is followed by two empty paragraphs, and the space after the last
    // "later" has to survive.
    EXPECT_EQ(readByPythonDocx(target),
              (QStringList{"Heading 1|Slide 1|True|18.0", "Normal|Opening|None|12.0",
                           QString::fromUtf8("Normal|caf\u00E9|None|12.0"), "Normal|||", "Normal|||",
                           "Heading 1|Slide 2|True|18.0", "Normal|" + QString("later ").repeated(400) + "|None|12.0",
                           "Normal|||", "Normal|||"}));
}

TEST(PresentationWordOfficeFiles, DeckWrittenByLibreOffice)
{
    if (QStandardPaths::findExecutable("soffice").isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath("tmp"));
    QFile flat(folder.filePath("deck.fodp"));
    ASSERT_TRUE(flat.open(QIODevice::WriteOnly));
    flat.write(flatDeckWithParagraphs);
    flat.close();
    // convertFile() below opens deck.pptx in `folder`, so this step has to leave its result there
    // as well as return something that is not empty.
    ASSERT_FALSE(officeConverted(folder, "deck.fodp", "pptx").isEmpty());

    // The file name matters again further down, where LibreOffice is asked to convert
    // "outline.docx" from the same folder.
    const QString target = folder.filePath("outline.docx");
    const PresentationWordOutcome outcome = convertFile(folder.filePath("deck.pptx"), target, folder.filePath("tmp"));
    ASSERT_TRUE(std::holds_alternative<QUrl>(outcome));
    EXPECT_EQ(QDir(folder.filePath("tmp")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});

    // An if rather than GTEST_SKIP, which would leave the test here and drop the plain text check
    // after it.
    if (pythonHas("docx")) {
        EXPECT_EQ(readByPythonDocx(target),
                  (QStringList{"Heading 1|Slide 1|True|18.0", "Normal|Fish & chips|None|12.0",
                               "Normal|Second line|None|12.0", "Normal|||", "Normal|||",
                               "Heading 1|Slide 2|True|18.0", "Normal|||", "Normal|||",
                               "Heading 1|Slide 3|True|18.0", QString::fromUtf8("Normal|Caf\u00E9 last|None|12.0"),
                               "Normal|||", "Normal|||"}));
    }

    // LibreOffice reads the outline back as plain text, a line per
    // paragraph, where its word processor is installed.
    QString text = QString::fromUtf8(officeConverted(folder, "outline.docx", "txt:Text (encoded):UTF8"));
    if (text.isEmpty())
        GTEST_SKIP() << "LibreOffice has no word processor to read the outline";
    // A byte order mark and carriage returns are removed before comparing. Empty lines are kept
    // this time, since they stand for empty paragraphs: the outline has 12 paragraphs, and the
    // line end after the last one adds a thirteenth, empty piece.
    EXPECT_EQ(text.remove(QChar(0xFEFF)).remove('\r').split('\n'),
              (QStringList{"Slide 1", "Fish & chips", "Second line", "", "", "Slide 2", "", "", "Slide 3",
                           QString::fromUtf8("Caf\u00E9 last"), "", "", ""}));
}
