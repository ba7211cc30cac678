/*
 * Builds a PDF as one byte string: first the list of object bodies, then the header, the numbered
 * objects, the cross-reference table and the trailer. The table holds byte offsets, so each is
 * noted while the file grows and nothing may be inserted before it later.
 */
#include "support/TestPdf.h"

#include <vector>

namespace pierlane::testsupport {

namespace {

// Fixed notation, because PDF numbers allow no exponent.
QByteArray number(double value)
{
    return QByteArray::number(value, 'f', 2);
}

// PDF's y axis points up, so the rectangle's top() is written as the lower edge: QRectF(0, 0, 200,
// 100) gives [0.00 0.00 200.00 100.00].
QByteArray box(const QRectF& rect)
{
    return "[" + number(rect.left()) + " " + number(rect.top()) + " " + number(rect.right()) + " "
        + number(rect.bottom()) + "]";
}

} // namespace

QByteArray testPdf(const QList<TestPdfPage>& pages)
{
    std::vector<QByteArray> objects;
    QByteArray kids;
    // Objects 1 and 2 are the catalog and the page tree; page i is object 3 + 2i and its content 4
    // + 2i, so the second page is 5 with content 6. The pushes below must keep this order.
    for (qsizetype i = 0; i < pages.size(); ++i)
        kids += QByteArray::number(3 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>");
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const TestPdfPage& page = pages.at(i);
        QByteArray dictionary = "<< /Type /Page /Parent 2 0 R /MediaBox " + box(page.mediaBox);
        if (page.cropBox)
            dictionary += " /CropBox " + box(*page.cropBox);
        if (page.rotate != 0)
            dictionary += " /Rotate " + QByteArray::number(page.rotate);
        dictionary += " /Contents " + QByteArray::number(4 + 2 * i) + " 0 R >>";
        objects.push_back(dictionary);
        const QRectF area = page.cropBox ? page.cropBox->intersected(page.mediaBox) : page.mediaBox;
        const QByteArray content = "1 0 0 rg " + number(area.left()) + " " + number(area.top()) + " "
            + number(area.width() / 2) + " " + number(area.height()) + " re f\n";
        objects.push_back("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
                          + "endstream");
    }
    QByteArray file = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<qsizetype> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(file.size());
        file += QByteArray::number(qsizetype(i + 1)) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = file.size();
    file += "xref\n0 " + QByteArray::number(qsizetype(objects.size() + 1)) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes long, hence the padding to ten digits and the space
    // before the line feed.
    for (qsizetype offset : offsets)
        file += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    file += "trailer\n<< /Size " + QByteArray::number(qsizetype(objects.size() + 1)) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return file;
}

} // namespace pierlane::testsupport
