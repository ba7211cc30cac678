#pragma once

// The values the Local utilities pass around: which tool, the time formats a
// stamp may be written in, one request, one result, the failures with their
// sentences, and the outcome of a piece of work (a result, a failure, a
// cancellation, or the file system's own complaint shown as it is).

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace pierlane {

enum class LocalUtilityTool { checksum, base64, timestamp };

namespace LocalUtilityTools {
QString rawValue(LocalUtilityTool tool);
std::optional<LocalUtilityTool> fromRawValue(const QString& raw);
const QList<LocalUtilityTool>& allCases();
} // namespace LocalUtilityTools

// The raw value is also the label the window shows.
enum class LocalUtilityTimeFormat { seconds, milliseconds, iso8601 };

namespace LocalUtilityTimeFormats {
QString rawValue(LocalUtilityTimeFormat format);
std::optional<LocalUtilityTimeFormat> fromRawValue(const QString& raw);
const QList<LocalUtilityTimeFormat>& allCases();
} // namespace LocalUtilityTimeFormats

struct LocalUtilityChecksumRequest {
    QUrl file;
    QString expected; // as typed, possibly empty
    friend bool operator==(const LocalUtilityChecksumRequest&, const LocalUtilityChecksumRequest&) = default;
};
struct LocalUtilityBase64Request {
    QString text;
    friend bool operator==(const LocalUtilityBase64Request&, const LocalUtilityBase64Request&) = default;
};
struct LocalUtilityTimestampRequest {
    QString text;
    LocalUtilityTimeFormat format = LocalUtilityTimeFormat::seconds;
    friend bool operator==(const LocalUtilityTimestampRequest&, const LocalUtilityTimestampRequest&) = default;
};
using LocalUtilityRequest
    = std::variant<LocalUtilityChecksumRequest, LocalUtilityBase64Request, LocalUtilityTimestampRequest>;

struct LocalUtilityResult {
    QString text;    // shown, copied and saved
    QString message; // the status line
    bool isWarning = false;
    friend bool operator==(const LocalUtilityResult&, const LocalUtilityResult&) = default;
};

enum class LocalUtilityError {
    emptyInput,
    inputLimit,
    invalidBase64,
    invalidUTF8,
    invalidTimestamp,
    invalidDigest,
    localFileRequired,
    fileLimit,
    readFailed,
    fileChanged,
    saveFailed,
};

// The one sentence the user sees for `error`.
QString message(LocalUtilityError error);

namespace LocalUtilityLimits {
inline constexpr qsizetype textInputBytes = 262'144;
inline constexpr qsizetype timestampBytes = 80;
inline constexpr qsizetype expectedDigestTypingBytes = 128;
inline constexpr qint64 fileBytes = 268'435'456;
inline constexpr qsizetype readStepBytes = 65'536;
inline constexpr qsizetype savedTextBytes = 262'144;
inline constexpr double earliestSeconds = -2'208'988'800.0; // 1900-01-01T00:00:00Z, inclusive
inline constexpr double endSeconds = 253'402'300'800.0;     // 10000-01-01T00:00:00Z, exclusive
} // namespace LocalUtilityLimits

// A piece of work's end: a result, or why there is none.
class LocalUtilityOutcome {
public:
    struct Cancelled {
        friend bool operator==(const Cancelled&, const Cancelled&) = default;
    };
    // The file system refused before our own rules could be asked (a file
    // that is not there, a folder that cannot be read); its own words.
    struct FileSystemFailure {
        QString description;
        friend bool operator==(const FileSystemFailure&, const FileSystemFailure&) = default;
    };

    LocalUtilityOutcome(LocalUtilityResult result)
        : m_value(std::move(result))
    {
    }
    LocalUtilityOutcome(LocalUtilityError error)
        : m_value(error)
    {
    }
    LocalUtilityOutcome(Cancelled cancelled)
        : m_value(cancelled)
    {
    }
    LocalUtilityOutcome(FileSystemFailure failure)
        : m_value(std::move(failure))
    {
    }
    static LocalUtilityOutcome cancelled() { return Cancelled{}; }
    static LocalUtilityOutcome fileSystem(const QString& description) { return FileSystemFailure{description}; }

    bool ok() const { return std::holds_alternative<LocalUtilityResult>(m_value); }
    bool isCancelled() const { return std::holds_alternative<Cancelled>(m_value); }
    // The result; an empty one when there is none.
    LocalUtilityResult result() const;
    std::optional<LocalUtilityError> error() const;
    // What the user is told of a failure: the error's sentence or the file
    // system's description; empty for a result or a cancellation.
    QString failureDescription() const;

    friend bool operator==(const LocalUtilityOutcome&, const LocalUtilityOutcome&) = default;

private:
    std::variant<LocalUtilityResult, LocalUtilityError, Cancelled, FileSystemFailure> m_value;
};

} // namespace pierlane
