#pragma once

// Property lists as QVariant trees: the binary format (version 1.0) written,
// binary or XML read. The value types map one to one:
//   Boolean <-> bool, integer <-> qlonglong (any integral QVariant is written),
//   real <-> double, string <-> QString, data <-> QByteArray,
//   date <-> QDateTime (UTC), array <-> QVariantList, dictionary <-> QVariantMap.
// Anything else (an invalid QVariant, a UID, another type) cannot be written
// and is refused when read.
//
// Reading never trusts the bytes: before the property-list library sees
// them, a binary list is walked object by object and an XML one read as XML,
// and either is refused when a string holds U+0000, containers nest deeper
// than maximumNesting or the values (a shared object counted at each of its
// references) exceed maximumValues.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace pierlane::PropertyList {

// Containers inside containers, the outermost one counting as the first.
inline constexpr int maximumNesting = 64;
// Values of all kinds in one property list, containers included.
inline constexpr qint64 maximumValues = 100000;

// Why parse() refused.
enum class ParseFailure {
    notAPropertyList, // not a property list, or not one in a form read here
    unsupportedValue, // holds a value with no counterpart above (a UID, a null)
    damaged,          // shaped as a property list, but unsafe to read (see above)
};

// The binary property list of `value`, or nothing (with the reason) when
// `value` holds something a property list cannot.
std::optional<QByteArray> toBinary(const QVariant& value, QString* error = nullptr);

// The value of a binary or XML property list, or nothing (with the reason)
// when `bytes` are not one.
std::optional<QVariant> parse(const QByteArray& bytes, QString* error = nullptr);
// The same, telling why it refused.
std::optional<QVariant> parse(const QByteArray& bytes, QString* error, ParseFailure* failure);

} // namespace pierlane::PropertyList
