#pragma once

// A developer mode that draws the user's current dock, and a GitHub widget of
// the same store, into two PNG files without opening the dock panel, the
// notch or any window. It reads the user's configuration and settings but
// saves nothing: the store works on a private copy of the configuration and
// keeps its settings writes in memory, and of the store's services only the
// ones whose values the dock draws are started (the system metrics of the
// shown metric widgets); the clipboard, running-apps history, downloads,
// GitHub and weather services stay off.

#include <QImage>
#include <QString>

#include <functional>

class QWidget;

namespace pierlane {

class DockStore;
struct WidgetServices;

namespace CurrentDockRender {

inline const QString currentFileName = QStringLiteral("current-bar-render.png");
inline const QString githubFileName = QStringLiteral("github-live.png");
inline const QString successMessage = QStringLiteral("Rendered current configuration and connected GitHub widget.");
inline const QString failurePrefix = QStringLiteral("Render failed: ");
inline const QString currentCaption = QStringLiteral("CURRENT CONFIGURATION · NATIVE RENDER");
inline const QString currentNote =
    QStringLiteral("Desktop capture is unavailable. Wallpaper refraction is not represented here.");
inline const QString githubCaption = QStringLiteral("GITHUB · CONNECTED THROUGH YOUR CLI");
// The dock's width when there is no screen to measure.
constexpr double fallbackWidth = 1480;
// How long the store's services may deliver their first values, in ms.
constexpr int settleMilliseconds = 3000;

struct Output {
    std::function<void(const QString& line)> out;
    std::function<void(const QString& line)> err;
};
// Lines to the process's standard output and standard error.
Output standardOutput();

// The dock's available width: the primary screen's available width less 32,
// or the fallback without a screen.
double availableWidth();

// Draws `root` at its fitting size and writes it as a PNG to `path`,
// replacing a file of that name atomically. Answers an empty string on
// success, else what failed.
QString write(QWidget& root, const QString& path);

// Builds the two pictures of `store` (live faces off) at `width`; the dock's
// faces draw from `services`.
QWidget* currentConfigurationView(DockStore& store, const WidgetServices& services, double width);
QWidget* githubView(DockStore& store, const WidgetServices& services);

// The whole mode: needs a QApplication. The message of the outcome goes to
// standard output; a failure also goes to standard error. Answers the exit
// status: 0 after success, 1 after a failure.
int run(const QString& directory, const Output& output = standardOutput(),
        int settleMs = settleMilliseconds);

} // namespace CurrentDockRender

} // namespace pierlane
