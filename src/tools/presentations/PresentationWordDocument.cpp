/*
 * Turns styled text into the bytes of a DOCX file. The outline gathers runs through append() and
 * cuts them into paragraphs only when asked; documentPart() renders those as WordprocessingML, and
 * docx() packs that part with four fixed ones through ZipWriter. The archive is built in memory,
 * and one failed compression means no document at all. The parts refer to one another by path and
 * style ID, so renaming a part or a style means changing each place that names it.
 */
#include "tools/presentations/PresentationWordDocument.h"

#include <zlib.h>

namespace pierlane {

void PresentationWordOutline::append(const QString& text, Style style)
{
    // Empty text would leave a run with nothing in it. Merging equal neighbours keeps m_runs
    // short: "ab" and then "c" in one style become the run "abc". m_length counts UTF-16 units,
    // breaks included.
    if (text.isEmpty())
        return;
    if (!m_runs.isEmpty() && m_runs.last().style == style)
        m_runs.last().text += text;
    else
        m_runs.append(Run{text, style});
    m_length += text.size();
}

// Each break closes the paragraph before it and gives it the style of the run holding the break.
// "A\r\nB" gives A and B; "A\n\nB" gives A, an empty paragraph and B; "A\n" gives only A, since
// nothing follows the break. Text without a final break takes the style of its last run.
QList<PresentationWordOutline::Paragraph> PresentationWordOutline::paragraphs() const
{
    QList<Paragraph> found;
    Paragraph current;
    bool open = false;
    // Set after a '\r', so that the '\n' right after it (in this run or the
    // next) ends no second paragraph.
    bool afterReturn = false;
    for (const Run& run : m_runs) {
        const QString& text = run.text;
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t unit = text[i].unicode();
            if (afterReturn && unit == u'\n') {
                afterReturn = false;
                start = i + 1;
                continue;
            }
            afterReturn = false;
            if (unit != u'\n' && unit != u'\r' && unit != u'\u2029')
                continue;
            // With no text since the last cut no run is added, but the paragraph itself is still
            // appended.
            if (i > start)
                current.runs.append(Run{text.mid(start, i - start), run.style});
            current.style = run.style;
            found.append(std::move(current));
            current = Paragraph{};
            open = false;
            afterReturn = unit == u'\r';
            start = i + 1;
        }
        // The rest of this run stays in `current`, so that a paragraph can go on into the next run
        // with another style.
        if (start < text.size()) {
            current.runs.append(Run{text.mid(start), run.style});
            current.style = run.style;
            open = true;
        }
    }
    if (open)
        found.append(std::move(current));
    return found;
}

namespace {

void put16(QByteArray& out, quint32 value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// ZIP fields are little-endian: 0x04034B50 goes out as 50 4B 03 04, low half first.
void put32(QByteArray& out, quint32 value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

std::optional<QByteArray> rawDeflate(const QByteArray& data)
{
    z_stream stream{};
    // Negative window bits give a raw deflate stream without zlib header or checksum, as ZIP
    // members hold.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateBound() is asked after deflateInit2() and gives enough room to finish in one call, so
    // a status other than Z_STREAM_END is a failure rather than a request for more output.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    const auto produced = qsizetype(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    out.truncate(produced);
    return out;
}

// A ZIP archive of deflated members with ASCII names, in the order given,
// dated 1980-01-01 so that the same outline gives the same bytes.
class ZipWriter {
public:
    bool add(const QByteArray& name, const QByteArray& data)
    {
        const std::optional<QByteArray> packed = rawDeflate(data);
        if (!packed)
            return false;
        const auto crc = quint32(crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        // These fields stand in the same order in the local header and in the directory entry, so
        // they are built once. The CRC and the second size are those of the unpacked data.
        QByteArray common;
        put16(common, 20); // version needed: deflate
        put16(common, 0);  // flags
        put16(common, 8);  // method: deflate
        put16(common, 0);  // time
        put16(common, 0x21); // date: 1980-01-01
        put32(common, crc);
        put32(common, quint32(packed->size()));
        put32(common, quint32(data.size()));
        put16(common, quint32(name.size()));
        put16(common, 0); // extra field length

        // Taken before the local header is appended, because the directory entry must point at
        // that header's first byte.
        const auto offset = quint32(m_archive.size());
        put32(m_archive, 0x04034B50);
        m_archive += common + name + *packed;

        put32(m_directory, 0x02014B50);
        put16(m_directory, 20); // made by
        m_directory += common;
        put16(m_directory, 0); // comment length
        put16(m_directory, 0); // disk
        put16(m_directory, 0); // internal attributes
        put32(m_directory, 0); // external attributes
        put32(m_directory, offset);
        m_directory += name;
        ++m_count;
        return true;
    }

    QByteArray finish() const
    {
        // The directory follows the members directly, so its offset equals the size of m_archive.
        // The count is written twice, for this disk and for the whole archive.
        QByteArray out = m_archive + m_directory;
        put32(out, 0x06054B50);
        put16(out, 0);
        put16(out, 0);
        put16(out, m_count);
        put16(out, m_count);
        put32(out, quint32(m_directory.size()));
        put32(out, quint32(m_archive.size()));
        put16(out, 0);
        return out;
    }

private:
    QByteArray m_archive;
    QByteArray m_directory;
    quint32 m_count = 0;
};

bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// `text` as the content of a run: "<w:t>" pieces split at tabs.
void appendRunText(QString& xml, QStringView text)
{
    // Characters gather in `piece` until a tab or the end flushes it, which keeps the order:
    // "a\tb" becomes a text element, a tab element and a text element.
    QString piece;
    auto flush = [&] {
        if (piece.isEmpty())
            return;
        xml += QStringLiteral("<w:t xml:space=\"preserve\">") + piece + QStringLiteral("</w:t>");
        piece.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        qsizetype width = 1;
        // A valid surrogate pair is judged as one character and copied as two units: U+1F600 is
        // D83D DE00, so `width` is 2 and the loop skips the second half.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        } else if (QChar::isSurrogate(c))
            c = 0xFFFF; // a lone half: not an XML character
        if (c == u'\t') {
            flush();
            xml += u"<w:tab/>";
        } else if (!isXmlCharacter(c) || c == 0xA || c == 0xD) {
            // Breaks never reach a run; what XML cannot carry is dropped.
        } else if (c == u'&')
            piece += u"&amp;";
        else if (c == u'<')
            piece += u"&lt;";
        else if (c == u'>')
            piece += u"&gt;";
        else
            piece += text.mid(i, width);
        i += width - 1;
    }
    flush();
}

QStringView runProperties(PresentationWordOutline::Style style)
{
    // Sizes are in half-points: 36 is 18 pt and 24 is 12 pt. The heading values match those of
    // "Heading1" in stylesPart, and the body value matches its defaults.
    return style == PresentationWordOutline::Style::heading
        ? QStringView(u"<w:rPr><w:b/><w:bCs/><w:sz w:val=\"36\"/><w:szCs w:val=\"36\"/></w:rPr>")
        : QStringView(u"<w:rPr><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/></w:rPr>");
}

QByteArray documentPart(const PresentationWordOutline& outline)
{
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>");
    // Only an estimate to spare reallocations; the string still grows when the markup needs more.
    xml.reserve(outline.length() * 2 + 4096);
    for (const PresentationWordOutline::Paragraph& paragraph : outline.paragraphs()) {
        xml += u"<w:p><w:pPr>";
        if (paragraph.style == PresentationWordOutline::Style::heading)
            xml += u"<w:pStyle w:val=\"Heading1\"/>";
        // The paragraph mark carries the size of its break, so an empty
        // paragraph is as tall as the text around it.
        xml += runProperties(paragraph.style);
        xml += u"</w:pPr>";
        for (const PresentationWordOutline::Run& run : paragraph.runs) {
            xml += u"<w:r>";
            xml += runProperties(run.style);
            appendRunText(xml, run.text);
            xml += u"</w:r>";
        }
        xml += u"</w:p>";
    }
    xml += u"<w:sectPr/></w:body></w:document>";
    return xml.toUtf8();
}

// Each Override names a member that docx() adds; the ".rels" members are typed by their extension.
constexpr const char* contentTypesPart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "</Types>";

constexpr const char* packageRelationshipsPart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

constexpr const char* documentRelationshipsPart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";

// documentPart() refers to the ID "Heading1", so the two must stay equal. Outline level 0 makes
// that style a top-level heading.
constexpr const char* stylesPart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/></w:rPr></w:rPrDefault>"
    "<w:pPrDefault><w:pPr/></w:pPrDefault></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/>"
    "</w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
    "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/>"
    "<w:pPr><w:keepNext/><w:outlineLvl w:val=\"0\"/></w:pPr>"
    "<w:rPr><w:b/><w:bCs/><w:sz w:val=\"36\"/><w:szCs w:val=\"36\"/></w:rPr></w:style>"
    "</w:styles>";

} // namespace

std::optional<QByteArray> PresentationWordDocument::docx(const PresentationWordOutline& outline)
{
    ZipWriter zip;
    // The chain stops at the first member that fails, and the partly filled writer is dropped. The
    // names here must agree with the content types and relationship targets above, or a reader
    // will not find the parts.
    if (!zip.add("[Content_Types].xml", contentTypesPart) || !zip.add("_rels/.rels", packageRelationshipsPart)
        || !zip.add("word/document.xml", documentPart(outline))
        || !zip.add("word/_rels/document.xml.rels", documentRelationshipsPart)
        || !zip.add("word/styles.xml", stylesPart))
        return std::nullopt;
    return zip.finish();
}

} // namespace pierlane
