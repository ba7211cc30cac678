#pragma once

// The trash icons shared by the dock's trash slot and the trash widget: the
// icon theme's trash (freedesktop names), else the symbol pictures, else
// nothing. Loaded on every call.

#include <QIcon>
#include <QString>

namespace pierlane::DockTrashIcon {

inline const QString emptyName = QStringLiteral("user-trash");
inline const QString fullName = QStringLiteral("user-trash-full");

// The icon for a full (true) or empty Trash; a null icon when neither the
// theme nor the symbols have one.
QIcon image(bool full);

} // namespace pierlane::DockTrashIcon
