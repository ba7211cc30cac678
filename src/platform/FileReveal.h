#pragma once

// Shows a file to the user: the desktop's file manager opens the folder that
// holds it with the file selected.

#include <QString>

namespace pierlane {

class FileReveal {
public:
    virtual ~FileReveal() = default;

    // Asks the file manager to show the file or folder at `path` selected.
    // Returns at once; the request is carried out later on the main thread.
    virtual void reveal(const QString& path) = 0;
};

// The reveal the application's start-up installed (the desktop's file
// manager on the session bus, falling back to opening the containing
// folder); until one is, an in-memory one that only records the paths.
FileReveal& defaultFileReveal();
// Installs the application's reveal (null: back to the in-memory one). The
// caller keeps it alive while installed.
void setDefaultFileReveal(FileReveal* reveal);

} // namespace pierlane
