#pragma once

// The open panels of the file workflows: one for the input files, one for
// the output folder, each shown as a sheet (window-modal) on the workflow
// window. One panel at a time; every request gets a fresh generation, and a
// panel that ends after it was withdrawn (cancel(), or a newer request) is
// ignored. Main thread only; the chosen URLs arrive there.

#include "widgets/kit/FileDialogFolders.h"

#include <QFileDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUuid>

#include <functional>

class QWidget;

namespace pierlane {

class WendoTaskFilePicker : public QObject {
    Q_OBJECT
public:
    using FilesSelected = std::function<void(const QList<QUrl>& urls)>;
    using FolderSelected = std::function<void(const QUrl& folder)>;

    explicit WendoTaskFilePicker(QObject* parent = nullptr);
    ~WendoTaskFilePicker() override;

    // Up to twelve images, PDFs or presentations; `selected` gets them
    // when the user confirms. Nothing when a panel is shown already or
    // there is no window.
    void chooseFiles(QWidget* window, FilesSelected selected);
    // The output folder; `selected` gets the first chosen URL, and is not
    // called when the panel confirms none.
    void chooseFolder(QWidget* window, FolderSelected selected);
    // Withdraws the pending request and closes its panel.
    void cancel();

    // The panel being shown, if any.
    QFileDialog* panel() const { return m_panel; }
    QUuid generation() const { return m_generation; }

    // Where a panel's end arrives: acted on only for the current
    // generation, which then forgets its panel and, when `accepted`, hands
    // `urls` on.
    void finish(const QUuid& generation, bool accepted, const QList<QUrl>& urls);

    // The one filter of the files panel: every image type the shared MIME
    // database knows, PDF, and the "ppt" and "pptx" extensions.
    static QString fileFilter();

private:
    void present(QWidget* window, bool folder, std::function<void(const QList<QUrl>&)> selected);

    QPointer<QFileDialog> m_panel;
    FileDialogFolders m_folders;
    QUuid m_generation;
    std::function<void(const QList<QUrl>&)> m_selected;
};

} // namespace pierlane
