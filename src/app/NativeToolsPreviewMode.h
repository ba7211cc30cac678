#pragma once

// The "--preview-native-tools" mode: the developer harness's tools preview
// window over the product's own tool windows, which this process builds
// over the session's backends as the shell does, with a preview store and
// nothing of the live product (no dock panel, no companion panel, no status
// item, no clipboard history, no capture or import on its own).

#include <QUrl>

namespace pierlane {

// Runs until the preview window closes; answers the exit status.
int nativeToolsPreviewMode(int argc, char* argv[], const QUrl& directory);

} // namespace pierlane
