/*
 * Chooses the user's sentence from `error` alone; `kind` and `detail` play no part.
 */
#include "agents/T3ReplyFailure.h"

namespace pierlane {

QString T3ReplyFailure::message() const
{
    // The qualified call is needed: the member message() hides the free function.
    if (error)
        return pierlane::message(*error);
    return QStringLiteral("Could not connect to T3 Code. Try again.");
}

} // namespace pierlane
