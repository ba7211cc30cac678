/*
 * Hosts the script editor in a top-level window and hands the objects in its parts on to each
 * editor it builds. present() replaces the editor and raises the window, closeEvent() reports a
 * close through a callback, and the import panel and alert open without blocking. The model, model
 * store and appearance are borrowed pointers that must be set; closed and registerWindow may be
 * empty.
 */
#include "tools/views/TeleprompterEditorWindow.h"

#include "tools/views/TeleprompterEditorView.h"
#include "widgets/kit/WindowToFront.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QVBoxLayout>

namespace pierlane {

TeleprompterEditorWindow::TeleprompterEditorWindow(Parts parts)
    : QWidget(nullptr, Qt::Window)
    , m_parts(std::move(parts))
{
    Q_ASSERT(m_parts.model && m_parts.models && m_parts.appearance);
    setWindowTitle(QStringLiteral("Script Reader"));
    setMinimumSize(760, 580);
    resize(880, 740);
    // The editor draws its own dark backdrop.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.055f, 0.055f, 0.055f));
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Centring reads rect(), so it has to come after resize(). Without a primary screen no
    // position is set.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (m_parts.registerWindow)
        m_parts.registerWindow(this);
}

TeleprompterEditorWindow::~TeleprompterEditorWindow() = default;

void TeleprompterEditorWindow::present(bool models)
{
    // Deleting the old editor also takes it out of the layout, so two never share the window. A
    // pointer obtained from editor() earlier is dead after this.
    delete m_editor;
    m_editor = new TeleprompterEditorView(*m_parts.model, *m_parts.models, *m_parts.appearance, models, m_parts.read,
                                          m_parts.importScript, this);
    layout()->addWidget(m_editor);
    bringWindowToFront(*this, m_parts.activation);
}

QMessageBox* TeleprompterEditorWindow::alert() const
{
    return m_alert;
}

QFileDialog* TeleprompterEditorWindow::filePanel() const
{
    return m_panel;
}

// hide() sends no close event, so the closed callback does not run on this path.
void TeleprompterEditorWindow::orderOut()
{
    hide();
}

bool TeleprompterEditorWindow::isShown() const
{
    return isVisible();
}

void TeleprompterEditorWindow::chooseFile(std::function<void(const QString& path)> chosen)
{
    auto* panel = new QFileDialog(this, QStringLiteral("Import script"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilters({QStringLiteral("Scripts (*.txt *.text *.rtf *.pdf)"), QStringLiteral("All files (*)")});
    panel->setWindowModality(Qt::WindowModal);
    m_folders.open(panel, QStringLiteral("script"));
    connect(panel, &QFileDialog::fileSelected, this, [chosen](const QString& path) { chosen(path); });
    // A QPointer, so it turns null by itself once the closed dialog is deleted.
    m_panel = panel;
    panel->open();
}

void TeleprompterEditorWindow::showAlert(const QString& text)
{
    auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Script Reader"), text, QMessageBox::Ok, this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    m_alert = alert;
    alert->open();
}

void TeleprompterEditorWindow::closeEvent(QCloseEvent* event)
{
    // The base class goes first because the event's accepted state is read right after it.
    QWidget::closeEvent(event);
    if (event->isAccepted() && m_parts.closed)
        m_parts.closed();
}

} // namespace pierlane
