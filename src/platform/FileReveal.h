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

} // namespace pierlane
