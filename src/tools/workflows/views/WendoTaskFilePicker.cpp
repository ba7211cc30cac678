/*
 * Runs at most one file or folder panel and hands its URLs to the callback given with the request.
 * Both public choosers go through present(), which stores panel, callback and a new generation;
 * the panel's finished signal then leads to finish(), which clears them before calling back.
 * cancel() makes the pending generation stale first, so closing the panel reports nothing.
 */
#include "tools/workflows/views/WendoTaskFilePicker.h"

#include <QFileDialog>
#include <QMimeDatabase>
#include <QSet>

#include <algorithm>

namespace pierlane {

WendoTaskFilePicker::WendoTaskFilePicker(QObject* parent) : QObject(parent) {}

WendoTaskFilePicker::~WendoTaskFilePicker()
{
    cancel();
}

void WendoTaskFilePicker::chooseFiles(QWidget* window, FilesSelected selected)
{
    present(window, false, std::move(selected));
}

void WendoTaskFilePicker::chooseFolder(QWidget* window, FolderSelected selected)
{
    // Adapts the folder callback to the list form that present() stores.
    present(window, true, [selected = std::move(selected)](const QList<QUrl>& urls) {
        if (!urls.isEmpty())
            selected(urls.first());
    });
}

QString WendoTaskFilePicker::fileFilter()
{
    // The presentation suffixes are seeded by hand because the loop takes in only image types and
    // PDF. The set removes suffixes shared by several types.
    QSet<QString> suffixes{QStringLiteral("ppt"), QStringLiteral("pptx")};
    const QMimeDatabase database;
    for (const QMimeType& type : database.allMimeTypes()) {
        if (type.name().startsWith(QLatin1String("image/")) || type.name() == QLatin1String("application/pdf")) {
            for (const QString& suffix : type.suffixes())
                suffixes.insert(suffix);
        }
    }
    QStringList patterns;
    for (const QString& suffix : suffixes)
        patterns.append(QStringLiteral("*.") + suffix);
    // QSet has no defined order, so sorting keeps the filter text the same from run to run.
    std::sort(patterns.begin(), patterns.end());
    return QStringLiteral("Images, PDFs and presentations (%1)").arg(patterns.join(u' '));
}

void WendoTaskFilePicker::present(QWidget* window, bool folder, std::function<void(const QList<QUrl>&)> selected)
{
    if (m_panel || !window)
        return;
    auto* panel = new QFileDialog(window);
    // Qt's own panel, so that it is a sheet on the window on every desktop.
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    // Keeps the path of a chosen link and does not replace it with its target.
    panel->setOption(QFileDialog::DontResolveSymlinks, true);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    if (folder) {
        panel->setFileMode(QFileDialog::Directory);
        panel->setOption(QFileDialog::ShowDirsOnly, true);
        panel->setLabelText(QFileDialog::Accept, QStringLiteral("Use Folder"));
        panel->setWindowTitle(QStringLiteral("Save new copies here. Existing files are never replaced."));
    } else {
        panel->setFileMode(QFileDialog::ExistingFiles);
        // Choosing files creates no folder.
        panel->setOption(QFileDialog::ReadOnly, true);
        panel->setNameFilter(fileFilter());
        panel->setLabelText(QFileDialog::Accept, QStringLiteral("Choose Files"));
        panel->setWindowTitle(QStringLiteral("Choose up to 12 images, PDFs, or PPT/PPTX presentations."));
    }
    panel->setWindowModality(Qt::WindowModal);
    m_folders.open(panel, folder ? QStringLiteral("output folder") : QStringLiteral("files"));
    m_generation = QUuid::createUuid();
    m_panel = panel;
    m_selected = std::move(selected);
    // Captured by value, so the panel reports the request it was opened for even after
    // m_generation has moved on.
    const QUuid generation = m_generation;
    connect(panel, &QDialog::finished, this, [this, panel, generation](int result) {
        finish(generation, result == QDialog::Accepted, panel->selectedUrls());
    });
    panel->open();
}

void WendoTaskFilePicker::finish(const QUuid& generation, bool accepted, const QList<QUrl>& urls)
{
    if (generation != m_generation || !m_panel)
        return;
    m_panel->deleteLater();
    m_panel = nullptr;
    // The callback is taken out and the members cleared before the call, so it may open the next
    // panel at once; present() would refuse while m_panel was set.
    std::function<void(const QList<QUrl>&)> selected = std::move(m_selected);
    m_selected = {};
    if (accepted && selected)
        selected(urls);
}

void WendoTaskFilePicker::cancel()
{
    // Must precede reject(), which emits finished immediately and so re-enters finish(); the
    // changed generation makes that call return.
    m_generation = QUuid::createUuid();
    m_selected = {};
    if (QFileDialog* panel = m_panel) {
        m_panel = nullptr;
        panel->reject();
        panel->deleteLater();
    }
}

} // namespace pierlane
