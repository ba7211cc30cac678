#pragma once

// The desktop's default web browser, as the desktop's own tools report it:
// `xdg-settings get default-web-browser`, else the handler of https
// addresses from `xdg-mime query default x-scheme-handler/https`. Each tool
// runs as a child with fixed arguments (no shell, nothing typed by the user)
// under a time-out, so a query blocks: run it off the main thread.

#include <QString>
#include <QStringList>

#include <optional>

namespace pierlane {
class UtilityProcessLifetime;
}

namespace pierlane::DesktopDefaultBrowser {

// How long one tool may take, in seconds.
inline constexpr double toolTimeout = 3;

// The desktop-file ID in a tool's answer: its first line, trimmed, when that
// names a desktop file ("firefox-esr.desktop") and no path; nothing otherwise.
std::optional<QString> desktopId(const QString& output);

// The default browser's desktop-file ID; empty when neither tool is found in
// `searchPath` (empty: the folders of PATH) or neither names one. The tools
// run as captures of `captures` (the utility kit's, so that they end with
// the kit's others when it stops, at quit, instead of holding the quit up).
QString query(UtilityProcessLifetime& captures, const QStringList& searchPath = {}, double timeout = toolTimeout);

} // namespace pierlane::DesktopDefaultBrowser
