#pragma once

// Files as an office suite writes them: LibreOffice converts a file of the
// test's folder with a private profile in that folder, so no profile of the
// user's is read or changed.

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace pierlane::test {

// A flat ODP presentation of `pages` (draw:page elements), text boxes
// included.
inline QByteArray flatPresentation(const QByteArray& pages)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:body><office:presentation>
)" + pages
        + "\n</office:presentation></office:body></office:document>\n";
}

// The bytes of `input` (a file name in `folder`) converted to `format`
// ("pptx", "txt:Text"), or nothing when soffice did not make them.
inline QByteArray officeConverted(const QTemporaryDir& folder, const QString& input, const QString& format)
{
    QProcess soffice;
    soffice.start("soffice", {"-env:UserInstallation=file://" + folder.filePath("profile"), "--headless", "--norestore",
                              "--nolockcheck", "--convert-to", format, "--outdir", folder.path(),
                              folder.filePath(input)});
    if (!soffice.waitForFinished(120000))
        soffice.kill();
    const QString extension = format.section(u':', 0, 0);
    QFile file(folder.filePath(QFileInfo(input).completeBaseName() + "." + extension));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace pierlane::test
