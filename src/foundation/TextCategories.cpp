#include "foundation/TextCategories.h"

#include <QList>

namespace pierlane {

bool containsControlOrFormat(const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return true;
    }
    return false;
}

} // namespace pierlane
