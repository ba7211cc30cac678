#pragma once

// The folder a program started for the user runs in. The desktop starts a
// program in the folder its desktop entry names (Path=) and otherwise in the
// user's home; a program that inherited the folder this process was started
// in would open its windows, file choosers and new files wherever PierLane
// happened to be launched from, which means nothing to the user.

#include <QString>

namespace pierlane {

// `entryFolder` (an entry's Path value) when it is an existing folder named
// by an absolute path, else the user's home. Never empty.
QString launchFolder(const QString& entryFolder = {});

} // namespace pierlane
