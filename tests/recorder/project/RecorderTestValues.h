#pragma once

// What the recorder project's tests share: JSON objects written as text, so
// that each case reads as the document a project file would hold, and the
// numbers no JSON document can carry.

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

namespace pierlane::test {

inline const double nan = std::numeric_limits<double>::quiet_NaN();
inline const double inf = std::numeric_limits<double>::infinity();

inline QJsonObject jsonObject(const char* text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    EXPECT_TRUE(document.isObject()) << text;
    return document.object();
}

} // namespace pierlane::test
