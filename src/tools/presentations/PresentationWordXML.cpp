/*
 * Collects one kind of data from a package part in a single streaming pass. parse() first refuses
 * oversized text and declarations, then passes the reader's events to started(), characters() and
 * ended(), which fill the fields that belong to the mode. m_reading carries the state between
 * them: it is on inside an "a:t" element, and only then are characters kept as slide text. A
 * handler that meets a limit sets m_failed and returns false, which makes parse() stop and answer
 * malformed.
 */
#include "tools/presentations/PresentationWordXML.h"

#include <QXmlStreamReader>

namespace pierlane {

// Counts without encoding: "a€" gives 1 + 3 = 4. A surrogate pair is two units but one character
// of four bytes, so its low half is skipped.
qint64 utf8Length(QStringView text)
{
    qint64 length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80)
            length += 1;
        else if (unit < 0x800)
            length += 2;
        else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            length += 4;
            ++i;
        } else
            length += 3;
    }
    return length;
}

PresentationResult<PresentationWordXML> PresentationWordXML::parse(const QString& text, Mode mode)
{
    // Measured in bytes, not string units: 400,000 euro signs take 1,200,000 bytes and are
    // refused.
    if (utf8Length(text) > maximumPartBytes)
        return PresentationPDFError::malformed;
    // A declaration is refused before any reader sees it, so an entity can
    // never expand and nothing outside the part is ever fetched.
    if (text.contains(u"<!DOCTYPE", Qt::CaseInsensitive) || text.contains(u"<!ENTITY", Qt::CaseInsensitive))
        return PresentationPDFError::malformed;

    PresentationWordXML result(mode);
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // raiseError() makes atEnd() true, which ends the loop; the message itself is not
            // passed on.
            if (!result.started(reader.qualifiedName(), reader.attributes()))
                reader.raiseError(QStringLiteral("limit"));
            break;
        case QXmlStreamReader::Characters:
            if (!result.characters(reader.text()))
                reader.raiseError(QStringLiteral("limit"));
            break;
        case QXmlStreamReader::EndElement:
            result.ended(reader.qualifiedName());
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // Unreachable past the textual check; refused all the same.
            reader.raiseError(QStringLiteral("declaration"));
            break;
        default:
            break;
        }
    }
    if (reader.hasError() || result.m_failed)
        return PresentationPDFError::malformed;
    return result;
}

bool PresentationWordXML::started(QStringView name, const QXmlStreamAttributes& attributes)
{
    switch (m_mode) {
    case Mode::slide:
        if (name == u"a:t")
            m_reading = true;
        return true;
    case Mode::order:
        if (name == u"p:sldId" && attributes.hasAttribute(QLatin1String("r:id"))) {
            // Tested before appending, so 200 identifiers are accepted and the 201st fails the
            // part.
            if (m_order.size() >= maximumSlides) {
                m_failed = true;
                return false;
            }
            m_order.append(attributes.value(QLatin1String("r:id")).toString());
        }
        return true;
    case Mode::relationships: {
        const QLatin1String id("Id");
        const QLatin1String target("Target");
        const QLatin1String type("Type");
        // Incomplete entries are skipped, not treated as errors; they matter only if a listed
        // slide needs them.
        if (name != u"Relationship" || !attributes.hasAttribute(id) || !attributes.hasAttribute(target)
            || !attributes.hasAttribute(type))
            return true;
        const QStringView path = attributes.value(target);
        // Only a slide of this package, named below its slides folder, with
        // nothing that could climb out of it or name another scheme.
        if (!attributes.value(type).endsWith(u"/slide")
            || attributes.value(QLatin1String("TargetMode")) == u"External" || !path.startsWith(u"slides/")
            || path.contains(u"..") || path.contains(u':') || path.contains(u'\\'))
            return true;
        // Targets are relative to the "ppt" folder: "slides/slide3.xml" is stored as
        // "ppt/slides/slide3.xml". A repeated Id replaces the earlier entry.
        m_relationships.insert(attributes.value(id).toString(), QStringLiteral("ppt/") + path.toString());
        return true;
    }
    }
    return true;
}

bool PresentationWordXML::characters(QStringView characters)
{
    if (m_mode != Mode::slide || !m_reading)
        return true;
    // The reader may deliver one run in several pieces, so the total is kept across calls. Text of
    // exactly the limit still passes.
    const qint64 added = utf8Length(characters);
    if (m_textBytes + added > maximumSlideTextBytes) {
        m_failed = true;
        return false;
    }
    m_text += characters;
    m_textBytes += added;
    return true;
}

void PresentationWordXML::ended(QStringView name)
{
    if (name == u"a:t")
        m_reading = false;
    // Testing the end of the text folds empty paragraphs: "A", an empty one and "B" give "A\nB\n".
    if (m_mode == Mode::slide && name == u"a:p" && !m_text.endsWith(u'\n')) {
        m_text += u'\n';
        m_textBytes += 1;
    }
}

} // namespace pierlane
