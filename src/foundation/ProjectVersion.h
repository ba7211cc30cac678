#pragma once

// The version of this build, as the build system's project declares it
// ("0.1.0").

#include <QString>

namespace pierlane {

QString projectVersion();

} // namespace pierlane
