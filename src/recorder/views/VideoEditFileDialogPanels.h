#pragma once

// The editor's panels and questions as Qt dialogs attached to the recorder
// window: window-modal, so the window waits for the answer while the rest of
// the desktop (the dock, the notch) stays usable, and shown with open()
// rather than exec(), so no nested event loop runs inside the model's call.
// File panels are Qt's own dialog (the request's message needs a place in
// it); their filters come from the MIME database, a "video/*" family
// standing for every video type it knows. Answers arrive queued, after the
// call that asked has returned.

#include "recorder/editing/VideoEditPanels.h"
#include "widgets/kit/FileDialogFolders.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>

class QWidget;

namespace pierlane {

class VideoEditFileDialogPanels : public QObject, public VideoEditPanels {
    Q_OBJECT
public:
    // `window`: the window the dialogs belong to; none: free-standing ones.
    explicit VideoEditFileDialogPanels(QWidget* window = nullptr, QObject* parent = nullptr);
    ~VideoEditFileDialogPanels() override;

    void setWindow(QWidget* window);

    // A file panel still open answers none and closes before the next.
    void chooseSaveFile(const FileRequest& request, FileAnswer answer) override;
    void chooseOpenFile(const FileRequest& request, FileAnswer answer) override;
    void ask(const Question& question, QuestionAnswer answer) override;
    void cancel() override;

    // The open dialogs, for tests; null when none is open.
    QFileDialog* fileDialog() const { return m_fileDialog; }
    QMessageBox* questionBox() const { return m_questionBox; }

    // The dialog's filters for a request: one per MIME type or family and
    // per named file type, led by one of them all when there are several;
    // empty for any file.
    static QStringList nameFilters(const FileRequest& request);
    // The suffix a save panel gives a name typed without one.
    static QString defaultSuffix(const FileRequest& request);

private:
    void showFileDialog(const FileRequest& request, bool saving, FileAnswer answer);
    void deliver(std::function<void()> answer);

    QPointer<QWidget> m_window;
    FileDialogFolders m_folders;
    QPointer<QFileDialog> m_fileDialog;
    QPointer<QMessageBox> m_questionBox;
};

} // namespace pierlane
