#pragma once

// The one vocabulary of the presentation tools: every failure with the
// sentence the user sees, the accepted extensions and the numeric limits.

#include <QSet>
#include <QString>

#include <optional>
#include <variant>

namespace pierlane {

enum class PresentationPDFError {
    selection,
    unsupported,
    protectedFile,
    macros,
    malformed,
    tooLarge,
    unavailable,
    permission,
    timedOut,
    cancelled,
    exportFailed,
    invalidPDF,
    destination,
    cleanup,
};

// Any failure a presentation step can end with: one of ours, or another
// (a file system error, an error of the output writer) that gets the
// general sentence.
struct PresentationOtherFailure {
    bool operator==(const PresentationOtherFailure&) const = default;
};
using PresentationFailure = std::variant<PresentationPDFError, PresentationOtherFailure>;

// A step's value or the reason it was refused.
template <typename T>
using PresentationResult = std::variant<T, PresentationPDFError>;

namespace PresentationPDFErrors {
// Every case in declaration order.
const QList<PresentationPDFError>& allCases();
QString message(PresentationPDFError error);
QString message(const PresentationFailure& failure);
} // namespace PresentationPDFErrors

namespace PresentationPDFLimits {
// Compared with lower-cased path extensions.
const QSet<QString>& extensions();
bool acceptsExtension(const QString& extension);

inline constexpr int maximumPresentations = 12;
inline constexpr qint64 maximumPresentationBytes = 67'108'864;
inline constexpr qint64 maximumExpandedPackageBytes = 268'435'456;
inline constexpr qint64 maximumPDFBytes = 134'217'728;
inline constexpr int maximumPDFPages = 2'000;
inline constexpr int maximumOutputStemCharacters = 100;
inline constexpr int maximumDisplayNameCharacters = 180;
} // namespace PresentationPDFLimits

// The tools' notification names, posted with no object.
namespace PresentationPDFNotifications {
inline constexpr const char* didExport = "presentationPDFDidExport";
inline constexpr const char* batchDidComplete = "presentationPDFBatchDidComplete";
} // namespace PresentationPDFNotifications

} // namespace pierlane
