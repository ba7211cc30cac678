#pragma once

// The dock capture: a separate run of the executable ("--capture-dock
// <path>") that finds the dock panel of the running application on screen,
// grabs that one window at twice its size in points and writes it as a PNG.
//
// The panel is found by the marker property the panel's window role sets,
// never by guessing from sizes; the size limits below only keep a marked
// window that cannot be the strip (mid-resize, say) from being taken.
// Exactly one line is printed on standard output per run; a failure's line
// also goes to standard error and the run answers a non-zero exit status.

#include "platform/ScreenCapture.h"

#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <array>
#include <cstdio>
#include <optional>

namespace pierlane::DockCapture {

enum class CaptureError { hidden, encoding };

QString rawValue(CaptureError error);
std::optional<CaptureError> fromRawValue(const QString& text);
const std::array<CaptureError, 2>& allCases();
// The user-facing sentence.
QString description(CaptureError error);

// A dock window is at most this high and wider than this, in points.
inline constexpr double maximumHeight = 128;
inline constexpr double minimumWidth = 200;
// Pixels of the capture per point of the window.
inline constexpr double captureScale = 2;

inline const QString capturedPrefix = QStringLiteral("Captured current dock: ");
inline const QString failurePrefix = QStringLiteral("Dock capture unavailable: ");

// The first of `windows` (front-most first) owned by a process other than
// `ownPid` (a window that names no owner never matches) that is at most
// maximumHeight high and wider than minimumWidth, measured in points
// (device pixels / `devicePixelRatio`).
std::optional<ScreenWindow> dockWindow(const QList<ScreenWindow>& windows, qint64 ownPid, double devicePixelRatio);

// The capture's pixel size for a window of `points`: each side times
// captureScale, the fraction dropped.
QSize captureSize(const QSizeF& points);

// What one run came to: the line to print (no line break) and whether the
// PNG was written.
struct Outcome {
    bool captured = false;
    QString line;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Finds, grabs, encodes and writes: the missing folders of `url` are made
// and an existing file there is replaced whole. Nothing is written when any
// step fails.
Outcome capture(const QUrl& url, ScreenCapture& screen, qint64 ownPid, double devicePixelRatio);

// Prints the outcome's line on `standardOutput`, and on `standardError` too
// when it is a failure; answers the exit status (0 captured, 1 not).
int report(const Outcome& outcome, std::FILE* standardOutput, std::FILE* standardError);

// The whole run from this process against `screen`, the capture backend
// the caller chose for this session's display: the exit status of report(),
// whose line goes to `standardOutput` (and `standardError`). A screen that
// cannot be captured at all is reported as no display.
int run(const QUrl& url, ScreenCapture& screen, std::FILE* standardOutput = stdout,
        std::FILE* standardError = stderr);

} // namespace pierlane::DockCapture
