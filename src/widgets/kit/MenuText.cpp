/*
 * Doubles each "&" in a copy: "A&B" becomes "A&&B".
 */
#include "widgets/kit/MenuText.h"

namespace pierlane {

QString literalMenuText(const QString& text)
{
    QString literal = text;
    return literal.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace pierlane
