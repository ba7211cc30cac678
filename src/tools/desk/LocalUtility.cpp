/*
 * Turns the utilities' enums into strings and back, gives each error its sentence, and unpacks an
 * outcome into result, error or failure text. Parsing has no table of its own: each fromRawValue
 * walks allCases and compares against rawValue, so those two must stay in step. The outcome
 * accessors read one shared variant and fall back to an empty value when it holds another
 * alternative.
 */
#include "tools/desk/LocalUtility.h"

namespace pierlane {

namespace LocalUtilityTools {
QString rawValue(LocalUtilityTool tool)
{
    switch (tool) {
    case LocalUtilityTool::checksum:
        return QStringLiteral("checksum");
    case LocalUtilityTool::base64:
        return QStringLiteral("base64");
    case LocalUtilityTool::timestamp:
        return QStringLiteral("timestamp");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return {};
}

std::optional<LocalUtilityTool> fromRawValue(const QString& raw)
{
    // The match is exact and case-sensitive: "base64" gives base64, while "Base64" runs through
    // the list and gives nullopt. An enumerator left out of allCases could be named but not
    // parsed.
    for (LocalUtilityTool tool : allCases())
        if (rawValue(tool) == raw)
            return tool;
    return std::nullopt;
}

const QList<LocalUtilityTool>& allCases()
{
    // Built once on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const QList<LocalUtilityTool> cases{LocalUtilityTool::checksum, LocalUtilityTool::base64,
        LocalUtilityTool::timestamp};
    return cases;
}
} // namespace LocalUtilityTools

namespace LocalUtilityTimeFormats {
QString rawValue(LocalUtilityTimeFormat format)
{
    switch (format) {
    case LocalUtilityTimeFormat::seconds:
        return QStringLiteral("Unix seconds");
    case LocalUtilityTimeFormat::milliseconds:
        return QStringLiteral("Unix milliseconds");
    case LocalUtilityTimeFormat::iso8601:
        return QStringLiteral("ISO 8601");
    }
    return {};
}

std::optional<LocalUtilityTimeFormat> fromRawValue(const QString& raw)
{
    // These strings double as window labels, so rewording one also changes what is accepted here:
    // "Unix seconds" parses, "seconds" does not.
    for (LocalUtilityTimeFormat format : allCases())
        if (rawValue(format) == raw)
            return format;
    return std::nullopt;
}

const QList<LocalUtilityTimeFormat>& allCases()
{
    static const QList<LocalUtilityTimeFormat> cases{LocalUtilityTimeFormat::seconds,
        LocalUtilityTimeFormat::milliseconds, LocalUtilityTimeFormat::iso8601};
    return cases;
}
} // namespace LocalUtilityTimeFormats

QString message(LocalUtilityError error)
{
    switch (error) {
    case LocalUtilityError::emptyInput:
        return QStringLiteral("Enter some input first.");
    case LocalUtilityError::inputLimit:
        // The figure is written out by hand and must follow textInputBytes: 262,144 / 1,024 = 256.
        return QStringLiteral("Input is limited to 256 KiB of UTF-8 text. The edit was not accepted.");
    case LocalUtilityError::invalidBase64:
        return QStringLiteral(
            "Use standard Base64 with correct padding. Only spaces, tabs and line breaks are ignored.");
    case LocalUtilityError::invalidUTF8:
        return QStringLiteral("The decoded bytes are not UTF-8 text. Binary output is not supported.");
    case LocalUtilityError::invalidTimestamp:
        // The en dash is not ASCII, hence fromUtf8. The years mirror earliestSeconds (start of
        // 1900, included) and endSeconds (start of 10000, excluded).
        return QString::fromUtf8(
            "Enter a valid timestamp from years 1900\u20139999 UTC. Seconds allow up to 3 decimal places; "
            "milliseconds must be whole. ISO 8601 needs a timezone, for example 2026-09-29T12:00:00Z.");
    case LocalUtilityError::invalidDigest:
        return QStringLiteral("An expected SHA-256 digest must contain exactly 64 hexadecimal characters.");
    case LocalUtilityError::localFileRequired:
        return QStringLiteral("Choose a regular file on a local volume, not a folder, symbolic link or "
                              "undownloaded cloud file.");
    case LocalUtilityError::fileLimit:
        return QStringLiteral("Files are limited to 256 MiB.");
    case LocalUtilityError::readFailed:
        return QStringLiteral("The file could not be read. Check that it is accessible.");
    case LocalUtilityError::fileChanged:
        return QStringLiteral("The file changed while being read. Try again after changes have finished.");
    case LocalUtilityError::saveFailed:
        return QStringLiteral("Could not save the result. Choose a writable local folder and a new filename; "
                              "existing files are never replaced.");
    }
    return {};
}

LocalUtilityResult LocalUtilityOutcome::result() const
{
    if (const auto* value = std::get_if<LocalUtilityResult>(&m_value))
        return *value;
    // Equal to a genuine result with empty fields, so callers need ok() to tell them apart.
    return {};
}

std::optional<LocalUtilityError> LocalUtilityOutcome::error() const
{
    if (const auto* value = std::get_if<LocalUtilityError>(&m_value))
        return *value;
    // Also the answer for a cancellation or a file system failure, so nullopt does not mean
    // success.
    return std::nullopt;
}

QString LocalUtilityOutcome::failureDescription() const
{
    if (const auto* value = std::get_if<LocalUtilityError>(&m_value))
        return message(*value);
    if (const auto* value = std::get_if<FileSystemFailure>(&m_value))
        return value->description;
    return {};
}

} // namespace pierlane
