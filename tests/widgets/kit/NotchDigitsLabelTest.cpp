// Digits of one width: a changing clock or count keeps its width, each
// digit takes the widest digit's cell, other characters their own advance;
// a counting clock rolls its changed digits; the Focus tab draws this way.

#include "widgets/kit/NotchDigitsLabel.h"

#include <QFontMetricsF>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;

TEST(NotchDigitsLabel, EveryDigitTakesTheWidestDigitsCell)
{
    for (const QString& family : {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif"),
                                  QStringLiteral("Liberation Sans")}) {
        SCOPED_TRACE(family.toStdString());
        QFont font(family);
        font.setPixelSize(44);
        const QFontMetricsF metrics(font);
        double widest = 0;
        for (char digit = '0'; digit <= '9'; ++digit)
            widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
        const struct {
            const char* text;
            int digits;
            const char* others;
        } rows[] = {
            {"11:11", 4, ":"}, {"00:00", 4, ":"}, {"25:00", 4, ":"}, {"1:05", 3, ":"}, {"100%", 3, "%"}, {"", 0, ""},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.text);
            EXPECT_NEAR(NotchDigitsLabel::digitsWidth(font, QString::fromLatin1(row.text)),
                        row.digits * widest + metrics.horizontalAdvance(QString::fromLatin1(row.others)), 1e-6);
        }
        // A clock keeps its width as it counts.
        NotchDigitsLabel a(QStringLiteral("11:11"));
        NotchDigitsLabel b(QStringLiteral("00:00"));
        a.setFont(font);
        b.setFont(font);
        EXPECT_EQ(a.sizeHint(), b.sizeHint());
    }
}

TEST(NotchDigitsLabel, ACountingClockRollsOnlyTheDigitsThatChangeAndNotUnderReduceMotion)
{
    const struct {
        const char* name;
        const char* from;
        const char* to;
        bool reduceMotion;
        bool rolls;
    } rows[] = {
        {"a second counted down", "25:00", "24:59", false, true},
        {"under reduce motion", "25:00", "24:59", true, false},
        {"another length", "9:59", "10:00", false, false},
        {"the first text", "", "25:00", false, false},
        {"no change", "25:00", "25:00", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        NotchDigitsLabel label(QString::fromLatin1(row.from));
        label.setCountingText(QString::fromLatin1(row.to), true, row.reduceMotion);
        EXPECT_EQ(label.text(), QString::fromLatin1(row.to));
        if (!row.rolls) {
            EXPECT_DOUBLE_EQ(label.transitionProgress(), 1);
            EXPECT_TRUE(label.leavingText().isEmpty());
            continue;
        }
        EXPECT_LT(label.transitionProgress(), 1);
        EXPECT_EQ(label.leavingText(), QString::fromLatin1(row.from));
        // Drawn mid-roll: both the leaving and the coming digits.
        label.resize(200, 60);
        EXPECT_FALSE(label.grab().isNull());
        // Over within the transition's 0.3 seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return label.transitionProgress() == 1; }, 2000));
        EXPECT_TRUE(label.leavingText().isEmpty());
    }
}
