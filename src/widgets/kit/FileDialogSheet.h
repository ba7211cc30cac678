#pragma once

// A file dialog shown as a window-modal sheet whose answer arrives once,
// from the event loop after the dialog closed (so its owner may drop this
// handle from the answer): the chosen URLs, or nothing when the user gave
// up. Dropping the handle closes the dialog later; cancel() ends it as given
// up. The tool windows' open and save panels are made of these.

#include <QFileDialog>
#include <QList>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

namespace pierlane {

class FileDialogSheet {
public:
    using Chosen = std::function<void(std::optional<QList<QUrl>>)>;

    // Opens `dialog`, which it takes over.
    FileDialogSheet(QFileDialog* dialog, Chosen chosen);
    ~FileDialogSheet();
    FileDialogSheet(const FileDialogSheet&) = delete;
    FileDialogSheet& operator=(const FileDialogSheet&) = delete;

    void cancel();

private:
    QPointer<QFileDialog> m_dialog;
};

} // namespace pierlane
