#pragma once

// Whether a presentation may be handed to another program, decided from its
// bytes alone: a PPTX package with a presentation part and no macros, or a
// legacy compound document that is neither encrypted nor carries macros.

#include "tools/presentations/PresentationPDFError.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

namespace pierlane {

class TaskCancellation;

namespace PresentationPDFSelection {
// A list of 1 to 12 local presentation file URLs. Touches no file.
bool accepts(const QList<QUrl>& urls);
} // namespace PresentationPDFSelection

namespace PresentationPDFValidation {

inline constexpr int maximumRecordDepth = 32;
inline constexpr int recordBudget = 200'000;

// Nothing when the presentation may be exported; `extension` in lower case.
std::optional<PresentationPDFError> validate(const QByteArray& bytes, const QString& extension,
                                             const TaskCancellation* cancellation);
// The record walk over `stream[begin, end)` at `depth`, sharing `budget`.
std::optional<PresentationPDFError> checkRecords(const QByteArray& stream, qint64 begin, qint64 end, int depth,
                                                 int& budget, const TaskCancellation* cancellation = nullptr);

} // namespace PresentationPDFValidation

} // namespace pierlane
