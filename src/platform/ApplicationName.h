#pragma once

// The name people know an application by. An application here is a desktop
// entry, so its name is the entry's Name in the messages locale ("Files",
// "Firefox ESR"), not the entry's file name ("org.gnome.Nautilus.desktop",
// "firefox-esr.desktop"). Tooltips, the recent and running lists and messages
// all name applications through this.

#include "platform/DesktopEntry.h"

#include <QString>

namespace pierlane::ApplicationName {

// The last path component without its extension, trailing separators
// ignored; a leading dot starts a hidden name, not an extension ("Notes" for
// "/usr/share/applications/Notes.desktop", ".hidden" for "/apps/.hidden").
QString fromFileName(const QString& path);

// The localized Name of the desktop entry at `path` (a ".desktop" file); when
// no valid entry is there (the file moved or is gone), of the entry with the
// same desktop-file id in the applications folders; when there is none
// either, or its Name is empty, fromFileName(path). Entries are read for
// `locale`; a read entry is kept until its file changes.
QString of(const QString& path, const QString& locale = DesktopEntry::messagesLocale());

} // namespace pierlane::ApplicationName
