#include "foundation/ProjectVersion.h"

// Given to this one file by the build, so that a new version rebuilds nothing
// else.
#ifndef PIERLANE_PROJECT_VERSION
#error "PIERLANE_PROJECT_VERSION must come from the build"
#endif

namespace pierlane {

QString projectVersion()
{
    return QStringLiteral(PIERLANE_PROJECT_VERSION);
}

} // namespace pierlane
