#pragma once

// A presentation of `slides` slides of one line of text each, in
// LibreOffice's flat XML format, from which LibreOffice itself makes the
// PPTX and PPT decks the trials export.

#include <QByteArray>

namespace pierlane::test {

inline QByteArray flatPresentation(int slides)
{
    QByteArray pages;
    for (int n = 1; n <= slides; ++n)
        pages += "<draw:page draw:name=\"Slide" + QByteArray::number(n) + "\"><draw:frame svg:width=\"20cm\" "
                 "svg:height=\"3cm\" svg:x=\"2cm\" svg:y=\"2cm\"><draw:text-box><text:p>Slide " + QByteArray::number(n)
                 + "</text:p></draw:text-box></draw:frame></draw:page>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.2\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.presentation\">"
           "<office:body><office:presentation>" + pages + "</office:presentation></office:body></office:document>";
}

} // namespace pierlane::test
