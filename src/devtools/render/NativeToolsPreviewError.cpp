/*
 * Words a render failure by its errorDomain: empty gives reason alone, while writer(2) ends in
 * "(NativeToolsPreview error 2.)".
 */
#include "devtools/render/NativeToolsPreviewError.h"

namespace pierlane {

QString NativeToolsPreviewError::localizedDescription() const
{
    if (errorDomain.isEmpty())
        return reason;
    return QStringLiteral("The operation couldn\u2019t be completed. (%1 error %2.)")
        .arg(errorDomain, QString::number(code));
}

} // namespace pierlane
