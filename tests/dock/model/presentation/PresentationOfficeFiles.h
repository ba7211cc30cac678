#pragma once

// Files as an office suite writes them: LibreOffice converts a file of the
// test's folder with a private profile in that folder, so no profile of the
// user's is read or changed.

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace pierlane::test {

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
