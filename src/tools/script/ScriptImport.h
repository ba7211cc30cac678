#pragma once

// Reading a script from a file the user chose: plain text (strict UTF-8),
// RTF (its plain text) or PDF (the text of its pages), of at most
// 10,000,000 bytes. The file is opened without following a link at its
// name and without waiting (a FIFO or device is refused, never read), must
// be a regular file, and no more than the limit plus one byte is read.
// Blocking: the window runs it off the main thread.

#include <QString>

#include <optional>

namespace pierlane {

class PdfPageRenderer;
class TaskCancellation;

namespace ScriptImport {

inline constexpr qint64 byteLimit = 10'000'000;

enum class Format { text, rtf, pdf };
// By the name's extension in lower case: "pdf", "rtf", anything else text.
Format formatOf(const QString& path);

enum class Failure {
    tooLarge,   // more than byteLimit bytes
    unreadable, // missing, a link, not a regular file, or a read failed
    corrupt,    // an RTF or PDF that cannot be read, or a locked PDF
    encoding,   // a text file that is not valid UTF-8
};

struct Result {
    // The script's text when the file was read.
    std::optional<QString> text;
    Failure failure = Failure::unreadable;
};

Result read(const QString& path, PdfPageRenderer& pdf, const TaskCancellation* cancellation = nullptr);

// The alert's sentence for a failure with the file named `fileName`.
QString message(Failure failure, const QString& fileName);

} // namespace ScriptImport

} // namespace pierlane
