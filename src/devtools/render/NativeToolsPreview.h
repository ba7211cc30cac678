#pragma once

// The developer harness's tools preview: the "--preview-native-tools" mode.

#include "devtools/render/NativeToolsPreviewSession.h"

#include <QUrl>

namespace pierlane::NativeToolsPreview {

// Runs the preview window over `services` until it closes, in the
// application object the caller made; answers the exit status (0).
// `directory` is the mode's folder.
int run(const QUrl& directory, NativeToolsPreviewServices services);

} // namespace pierlane::NativeToolsPreview
