// Presentations as an office suite writes them: LibreOffice turns a small
// flat ODP into PPT and PPTX in a folder of the test's own, with a private
// profile, and the checks judge the real files.

#include "tools/presentations/PresentationPDFValidation.h"

#include "tools/presentations/PresentationOfficeFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::test;

namespace {

// A raw string keeps the quotes of the XML unescaped. The two draw:page elements become the slides
// of the deck.
const QByteArray flatDeck = flatPresentation(
    R"(<draw:page draw:name="one"><draw:frame svg:x="2cm" svg:y="2cm" svg:width="10cm" svg:height="3cm">
<draw:text-box><text:p>First slide</text:p></draw:text-box></draw:frame></draw:page>
<draw:page draw:name="two"><draw:frame svg:x="2cm" svg:y="2cm" svg:width="10cm" svg:height="3cm">
<draw:text-box><text:p>Second slide</text:p></draw:text-box></draw:frame></draw:page>)");

} // namespace

TEST(PresentationPDFOfficeFiles, FilesWrittenByLibreOffice)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile deck(folder.filePath("deck.fodp"));
    ASSERT_TRUE(deck.open(QIODevice::WriteOnly));
    deck.write(flatDeck);
    // Closing writes out buffered bytes, so that LibreOffice, which opens the file by name, finds
    // it complete.
    deck.close();
    const QByteArray ppt = officeConverted(folder, "deck.fodp", "ppt");
    const QByteArray pptx = officeConverted(folder, "deck.fodp", "pptx");
    // An empty result means there is no file to judge, so the test ends here.
    ASSERT_FALSE(ppt.isEmpty());
    ASSERT_FALSE(pptx.isEmpty());
    struct Case {
        const char* name;
        // A reference, yet the shortened copy in the last row stays alive: brace initialisation
        // extends that temporary's life to the table's.
        const QByteArray& bytes;
        const char* extension;
        std::optional<PresentationPDFError> expected;
    };
    // A PPT named pptx counts as protected because an encrypted PPTX is itself wrapped in a
    // compound file. Dropping one byte damages the ZIP end record, which closes the package.
    const Case cases[] = {
        {"the PPT", ppt, "ppt", std::nullopt},
        {"the PPTX", pptx, "pptx", std::nullopt},
        {"the PPT named pptx", ppt, "pptx", PresentationPDFError::protectedFile},
        {"the PPTX named ppt", pptx, "ppt", PresentationPDFError::malformed},
        {"the PPTX cut short", pptx.left(pptx.size() - 1), "pptx", PresentationPDFError::malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PresentationPDFValidation::validate(c.bytes, c.extension, nullptr), c.expected);
    }
}
