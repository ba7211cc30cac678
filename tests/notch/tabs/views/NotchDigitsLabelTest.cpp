// Digits of one width: a changing clock or count keeps its width, each
// digit takes the widest digit's cell, other characters their own advance;
// the Focus tab's readouts draw this way.

#include "notch/tabs/views/NotchTabKit.h"

#include <QFontMetricsF>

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
