// Saves into a folder again and again until it is killed, as the PDF
// workbench or the converter does when its process dies mid-save. Prints
// "saving" once it has started.
//
//   pierlane_saves_until_killed pdf FOLDER         FOLDER/original.pdf read
//       whole, its bytes published as "Assembled N.pdf" (the first free N)
//   pierlane_saves_until_killed conversion FOLDER  FOLDER/original.png read
//       whole and written through a converter's writer in 64 KiB pieces, as
//       an encoder writes, published as original-converted.png or its first
//       free numbered name

#include "tools/conversion/FileConversionOutput.h"
#include "tools/pdf/PDFWorkbenchIO.h"

#include <QUrl>

#include <cstdio>
#include <cstring>

using namespace pierlane;

namespace {

void savePdf(const QString& folder, int attempt)
{
    const PDFWorkbenchLimits limits;
    const auto original = PDFWorkbenchIO::read(QUrl::fromLocalFile(folder + QStringLiteral("/original.pdf")),
                                               limits.fileBytes);
    if (const auto* bytes = std::get_if<QByteArray>(&original))
        PDFWorkbenchIO::publish(*bytes, QUrl::fromLocalFile(folder + QStringLiteral("/Assembled %1.pdf").arg(attempt)),
                                limits.outputBytes);
}

void saveConversion(const QString& folder)
{
    const FileConversionLimits limits;
    const auto original
        = FileConversionIO::read(QUrl::fromLocalFile(folder + QStringLiteral("/original.png")), limits.inputBytes);
    const auto* bytes = std::get_if<QByteArray>(&original);
    auto made = FileConversionOutput::create(folder, limits.outputBytes);
    auto* output = std::get_if<std::unique_ptr<FileConversionOutput>>(&made);
    if (!bytes || !output)
        return;
    constexpr qsizetype piece = 65'536;
    for (qsizetype at = 0; at < bytes->size(); at += piece) {
        if (!std::holds_alternative<std::monostate>((*output)->append(bytes->mid(at, piece))))
            return;
    }
    (*output)->publish(folder + QStringLiteral("/original-converted.png"));
}

} // namespace

int main(int argc, char** argv)
{
    const bool pdf = argc == 3 && std::strcmp(argv[1], "pdf") == 0;
    if (argc != 3 || (!pdf && std::strcmp(argv[1], "conversion") != 0)) {
        std::fprintf(stderr, "usage: %s pdf|conversion FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    std::puts("saving");
    std::fflush(stdout);
    for (int attempt = 0;; ++attempt) {
        if (pdf)
            savePdf(folder, attempt);
        else
            saveConversion(folder);
    }
}
