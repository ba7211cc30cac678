/*
 * Builds an empty container with a zero-margin column and holds the focus service pointer it is
 * given, without owning it.
 */
#include "widgets/live/FocusDetails.h"

#include <QVBoxLayout>

namespace pierlane {

FocusDetails::FocusDetails(FocusService* focus, QWidget* parent)
    : QWidget(parent)
    , m_focus(focus)
{
    setObjectName(QStringLiteral("focus-details"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
}

} // namespace pierlane
