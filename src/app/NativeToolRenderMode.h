#pragma once

// The "--render-native-tools", "--render-script-reader" and
// "--export-widgets" modes: the tool renders and the widget pictures drawn
// offscreen over the session's backends, with preview stores
// and the application's own settings pages. No window is shown and the
// event loop never runs. The status tells success from failure: 0 when
// every picture was written and the closing line printed, 1 otherwise, with
// the failure on standard error.

#include <QUrl>

namespace pierlane {

// Every tool picture into `directory`.
int nativeToolRenderMode(int argc, char* argv[], const QUrl& directory);
// The five script reader pictures into `directory`; silent when it works.
int scriptReaderRenderMode(int argc, char* argv[], const QUrl& directory);
// The eleven widget pictures into `directory`.
int widgetExportMode(int argc, char* argv[], const QUrl& directory);

} // namespace pierlane
