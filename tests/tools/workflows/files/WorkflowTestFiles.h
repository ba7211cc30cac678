#pragma once

// Real files for the workflow tests, made in a temporary folder of the
// test's own: pictures by ImageMagick, PDFs by Qt's PDF writer and reshaped
// by the qpdf tool, a few PDFs written by hand where a page must be odd.

#include "tools/conversion/ConversionTestImages.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace pierlane::workflowtest {

struct ToolRun {
    int exitCode = -1;
    QByteArray output;
};

inline ToolRun runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120'000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput()};
}

class WorkflowFolder {
public:
    WorkflowFolder() { EXPECT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }

    // A subfolder, made on first use.
    QString folder(const QString& name) const
    {
        QDir(m_dir.path()).mkpath(name);
        return path(name);
    }

    QUrl written(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
        EXPECT_EQ(file.write(bytes), bytes.size());
        return url(name);
    }
    QByteArray contents(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // ImageMagick's convert with `arguments`, the last of them the output
    // name in the folder.
    QUrl magick(QStringList arguments, const QString& name) const
    {
        arguments.append(path(name));
        const ToolRun result = runTool(QStringLiteral("convert"), arguments);
        EXPECT_EQ(result.exitCode, 0) << "convert " << arguments.join(u' ').toStdString();
        return url(name);
    }
    // A picture of `size` ("40x30"): an opaque red square on transparency,
    // in the format the name's extension says.
    QUrl picture(const QString& name, const QString& size = QStringLiteral("40x30")) const
    {
        return magick({QStringLiteral("-size"), size, QStringLiteral("xc:none"), QStringLiteral("-fill"),
                       QStringLiteral("red"), QStringLiteral("-draw"), QStringLiteral("rectangle 0,0 9,9")},
                      name);
    }

    // A PDF of `pages` US Letter pages, each showing its number.
    QUrl pdf(const QString& name, int pages) const
    {
        QPdfWriter writer(path(name));
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                writer.newPage();
            painter.drawText(QRect(0, 0, writer.width(), writer.height()), Qt::AlignCenter, QString::number(i + 1));
        }
        painter.end();
        return url(name);
    }

    // The file `from` passed through the qpdf tool with `options` into `to`.
    QUrl qpdf(const QString& from, const QStringList& options, const QString& to) const
    {
        const ToolRun result = runTool(QStringLiteral("qpdf"), QStringList{path(from)} + options + QStringList{path(to)});
        // 3: written with warnings (a hand-made file's table rebuilt).
        EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 3) << "qpdf " << options.join(u' ').toStdString();
        return url(to);
    }

    // A one-page PDF whose page dictionary carries `pageEntries` (a
    // /MediaBox at least), written by hand and given a sound cross-reference
    // table by qpdf.
    QUrl handMadePDF(const QString& name, const QByteArray& pageEntries) const
    {
        const QByteArray text = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                                "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                                "3 0 obj << /Type /Page /Parent 2 0 R " +
                                pageEntries + " >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
        written(name + QStringLiteral(".raw"), text);
        return qpdf(name + QStringLiteral(".raw"), {}, name);
    }

    // The page count qpdf reads in the file.
    int pageCount(const QString& name) const
    {
        const ToolRun result = runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), path(name)});
        return result.exitCode == 0 ? result.output.trimmed().toInt() : -1;
    }
    bool checks(const QString& name) const
    {
        return runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path(name)}).exitCode == 0;
    }
    // ImageMagick's name of the file's format ("PNG", "JPEG") and its size.
    QString identified(const QString& name) const
    {
        const ToolRun result = runTool(QStringLiteral("identify"), {QStringLiteral("-format"),
                                                                    QStringLiteral("%m %wx%h"), path(name)});
        return result.exitCode == 0 ? QString::fromUtf8(result.output).trimmed() : QString();
    }

    QStringList entries(const QString& folderName) const
    {
        return QDir(path(folderName)).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

private:
    QTemporaryDir m_dir;
};

// `png` with an ancillary chunk of `type` holding `data` right after its
// header chunk (which ends at byte 33).
inline QByteArray withChunk(const QByteArray& png, const QByteArray& type, const QByteArray& data)
{
    return png.left(33) + conversiontest::pngChunk(type, data) + png.mid(33);
}

} // namespace pierlane::workflowtest
