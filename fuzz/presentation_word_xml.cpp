// The package parts of a PPTX from outside, as the Word outline reads them:
// whatever text a part holds, each reading mode ends with a value within
// its limits or with malformed, and never crashes. A slide's text, made
// into an outline and written as a DOCX, gives a package that the archive
// reader accepts, whose document part is well-formed XML.

#include "FuzzSupport.h"

#include "tools/presentations/PresentationPDFArchive.h"
#include "tools/presentations/PresentationWordDocument.h"
#include "tools/presentations/PresentationWordXML.h"

#include <QXmlStreamReader>

using namespace pierlane;

namespace {

void checkDocument(const QString& slideText)
{
    PresentationWordOutline outline;
    outline.append(QStringLiteral("Slide 1\n"), PresentationWordOutline::Style::heading);
    outline.append(slideText + QStringLiteral("\n\n"), PresentationWordOutline::Style::body);
    const std::optional<QByteArray> package = PresentationWordDocument::docx(outline);
    PIERLANE_FUZZ_CHECK(package.has_value());
    auto listed = PresentationPDFArchive::members(*package);
    PIERLANE_FUZZ_CHECK(std::holds_alternative<QList<PresentationPDFArchive::Member>>(listed));
    const auto& members = std::get<QList<PresentationPDFArchive::Member>>(listed);
    PIERLANE_FUZZ_CHECK(members.size() == 5);
    for (const auto& member : members) {
        auto part = PresentationPDFArchive::extract(*package, member, 16'777'216);
        PIERLANE_FUZZ_CHECK(std::holds_alternative<QByteArray>(part));
        QXmlStreamReader reader(std::get<QByteArray>(part));
        while (!reader.atEnd())
            reader.readNext();
        PIERLANE_FUZZ_CHECK(!reader.hasError());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QString text = QString::fromUtf8(fuzz::inputBytes(data + 1, size - 1));
    using Mode = PresentationWordXML::Mode;
    const Mode modes[] = {Mode::slide, Mode::order, Mode::relationships};
    const Mode mode = modes[data[0] % 3];
    auto parsed = PresentationWordXML::parse(text, mode);
    if (auto* error = std::get_if<PresentationPDFError>(&parsed)) {
        PIERLANE_FUZZ_CHECK(*error == PresentationPDFError::malformed);
        return 0;
    }
    const PresentationWordXML& reader = std::get<PresentationWordXML>(parsed);
    PIERLANE_FUZZ_CHECK(!text.contains(u"<!DOCTYPE", Qt::CaseInsensitive));
    PIERLANE_FUZZ_CHECK(reader.mode() == mode);
    PIERLANE_FUZZ_CHECK(utf8Length(reader.text()) <= 262'144);
    PIERLANE_FUZZ_CHECK(reader.order().size() <= 200);
    for (auto it = reader.relationships().cbegin(); it != reader.relationships().cend(); ++it) {
        PIERLANE_FUZZ_CHECK(it.value().startsWith(u"ppt/slides/"));
        PIERLANE_FUZZ_CHECK(!it.value().contains(u"..") && !it.value().contains(u':') && !it.value().contains(u'\\'));
    }
    if (mode == Mode::slide)
        checkDocument(reader.text());
    return 0;
}
