#pragma once

// Property lists as QVariant trees: the binary format (version 1.0) written,
// binary or XML read. The value types map one to one:
//   Boolean <-> bool, integer <-> qlonglong (any integral QVariant is written),
//   real <-> double, string <-> QString, data <-> QByteArray,
//   date <-> QDateTime (UTC), array <-> QVariantList, dictionary <-> QVariantMap.
// Anything else (an invalid QVariant, a UID, another type) cannot be written
// and is refused when read.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace pierlane::PropertyList {

// The binary property list of `value`, or nothing (with the reason) when
// `value` holds something a property list cannot.
std::optional<QByteArray> toBinary(const QVariant& value, QString* error = nullptr);

// The value of a binary or XML property list, or nothing (with the reason)
// when `bytes` are not one.
std::optional<QVariant> parse(const QByteArray& bytes, QString* error = nullptr);

} // namespace pierlane::PropertyList
