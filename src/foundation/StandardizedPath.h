#pragma once

#include <QString>

namespace pierlane {

// The form in which two file paths are compared: made absolute, "." and ".."
// resolved, and symbolic links resolved for the part of the path that exists;
// the rest is kept as written, so a path of something uninstalled keeps its
// form. The unchanged path is what is stored and shown.
QString standardizedPath(const QString& path);

} // namespace pierlane
