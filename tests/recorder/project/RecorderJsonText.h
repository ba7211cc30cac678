#pragma once

// JSON objects written as text in the tests, so that each case reads as the
// document a project file would hold.

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace pierlane::test {

inline QJsonObject jsonObject(const char* text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    EXPECT_TRUE(document.isObject()) << text;
    return document.object();
}

} // namespace pierlane::test
