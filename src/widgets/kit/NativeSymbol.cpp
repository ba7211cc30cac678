/*
 * Fixes the icon at its size hint and keeps the weight both as a member and in the widget's font.
 */
#include "widgets/kit/NativeSymbol.h"

namespace pierlane {

NativeSymbol::NativeSymbol(const QString& name, double size, QFont::Weight weight, QWidget* parent)
    : PierLaneIcon(name, size, parent)
{
    setFixedSize(sizeHint());
    setWeight(weight);
}

void NativeSymbol::setWeight(QFont::Weight weight)
{
    m_weight = weight;
    QFont f = font();
    f.setWeight(weight);
    setFont(f);
}

} // namespace pierlane
