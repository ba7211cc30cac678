#pragma once

// Checks that the tests of value types with a JSON form share: a decoder
// whose keys are all required, and an equality that sees every field.

#include "foundation/Json.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace pierlane::testsupport {

// Each key of `full` in turn left out, set to null and set to an array (a
// type none of these keys takes): every one of the three must fail to
// decode with JsonDecodeError.
template <typename Decode>
void expectEveryKeyRequired(const QJsonObject& full, Decode decode)
{
    for (const QString& key : full.keys()) {
        QJsonObject missing = full;
        missing.remove(key);
        EXPECT_THROW(decode(missing), JsonDecodeError) << "without " << key.toStdString();
        QJsonObject null = full;
        null.insert(key, QJsonValue::Null);
        EXPECT_THROW(decode(null), JsonDecodeError) << "null " << key.toStdString();
        QJsonObject mistyped = full;
        mistyped.insert(key, QJsonArray{});
        EXPECT_THROW(decode(mistyped), JsonDecodeError) << "mistyped " << key.toStdString();
    }
}

// Each change applied to a copy of `base` makes a value unequal to it.
template <typename T>
void expectEachChangeUnequal(const T& base, std::initializer_list<std::function<void(T&)>> changes)
{
    int index = 0;
    for (const auto& change : changes) {
        T other = base;
        change(other);
        EXPECT_FALSE(other == base) << "change " << index;
        ++index;
    }
    EXPECT_TRUE(T(base) == base);
}

} // namespace pierlane::testsupport
