/*
 * Tests and filters text by whole code points instead of UTF-16 units, so a character stored as a
 * surrogate pair is judged by its own category; one shared predicate keeps the check and the
 * removal in agreement.
 */
#include "foundation/TextCategories.h"

#include <QList>

namespace pierlane {

namespace {

bool isControlOrFormat(uint c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

} // namespace

bool containsControlOrFormat(const QString& text)
{
    for (const uint c : text.toUcs4()) {
        if (isControlOrFormat(c))
            return true;
    }
    return false;
}

QString removingControlAndFormat(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const uint c : text.toUcs4()) {
        const char32_t point = c;
        if (!isControlOrFormat(c))
            kept.append(QString::fromUcs4(&point, 1));
    }
    return kept;
}

} // namespace pierlane
