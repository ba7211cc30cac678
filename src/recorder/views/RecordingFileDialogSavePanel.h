#pragma once

// The take's save panel as a Qt file dialog: Qt's own dialog rather than the
// desktop's, so that the confirm button can say what it does and the panel
// can carry the take's message; a free-standing window that blocks nothing,
// so that the dock and the notch stay usable while it is open.

#include "recorder/capture/RecordingSavePanel.h"

#include <QPointer>

class QFileDialog;

namespace pierlane {

class RecordingFileDialogSavePanel : public RecordingSavePanel {
public:
    RecordingFileDialogSavePanel() = default;
    ~RecordingFileDialogSavePanel() override;
    RecordingFileDialogSavePanel(const RecordingFileDialogSavePanel&) = delete;
    RecordingFileDialogSavePanel& operator=(const RecordingFileDialogSavePanel&) = delete;

    // A panel still open is closed first, without answering.
    void present(const RecordingSavePanelRequest& request,
                 std::function<void(std::optional<QUrl> chosen)> completion) override;
    void close() override;

    // The open dialog, for tests; null when none is open.
    QFileDialog* dialog() const;

    // The chosen file with the request's suffix: a name without it gets it.
    static QString withSuffix(const QString& path, const QString& suffix);
    // A line of text below the dialog's own rows, across its whole width,
    // named `objectName`.
    static void addMessage(QFileDialog* dialog, const QString& text, const QString& objectName);

private:
    QPointer<QFileDialog> m_dialog;
};

} // namespace pierlane
