#pragma once

#include <QString>

namespace pierlane {

// The form in which two application paths are compared: symbolic links
// resolved and the path cleaned. A path that does not exist is only made
// absolute and cleaned. The unchanged path is what is stored and shown.
QString standardizedPath(const QString& path);

} // namespace pierlane
