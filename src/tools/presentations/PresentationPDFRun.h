#pragma once

// The one run of the office suite that turns the private copy into a PDF:
// its arguments, and the one word its outcome comes to. LibreOffice answers
// with its exit status alone, and exits 0 without writing anything when it
// cannot load a file, so the word is "OK" only when the run exited cleanly
// and left a PDF behind; the PDF itself is checked afterwards.

#include "tools/presentations/PresentationPDFError.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pierlane {

struct UtilityProcessResult;

namespace PresentationPDFRun {

// Seconds the run may take before its process group is killed.
inline constexpr double timeoutSeconds = 90;
// Bytes of its standard output kept (it prints one line per file).
inline constexpr int outputLimit = 4'096;
// The most address space the suite may map. A 20-slide deck converts at
// 512 MiB and fails at 384 MiB; twice the least that works leaves room for
// heavier decks while a hostile file still cannot take the machine's memory.
inline constexpr qint64 addressSpaceLimit = 1'073'741'824;

// The arguments after the program: the private profile (a folder, given as
// a file URL), headless without restoring or lock checks, convert to PDF
// into `outputFolder`, and the copy: an absolute path of our own naming, so
// it can never be read as an option.
QStringList arguments(const QString& profileFolder, const QString& outputFolder, const QString& copyPath);

// "OK", "TIMEOUT" or "FAILED" for the run's result and whether the PDF file
// exists afterwards; "CANCELLED" for a cancelled run.
QString resultWord(const UtilityProcessResult& result, bool pdfWritten);

// Nothing for "OK"; `timedOut` for "TIMEOUT", `cancelled` for "CANCELLED",
// `exportFailed` for everything else. The comparison is exact.
std::optional<PresentationPDFError> check(const QString& word);

} // namespace PresentationPDFRun

} // namespace pierlane
