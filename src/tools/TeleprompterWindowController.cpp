/*
 * Brings script text into the model by two paths: a file picked through importScript goes to
 * importFile, is read on m_reader and comes back as a result, while pasteAndRead sets the
 * pasteboard's text directly and opens the reader. The window is made on demand by show, and its
 * two callbacks lead back to read and windowClosed. Optional parts of the environment are tested
 * before use; the model and the notifications are required and used unchecked.
 */
#include "tools/TeleprompterWindowController.h"

#include "tools/script/TeleprompterModel.h"
#include "platform/AppNotifications.h"
#include "platform/Pasteboard.h"
#include "platform/PdfPageRenderer.h"
#include "tools/script/ScriptImport.h"

#include <QFileInfo>
#include <QPointer>

namespace pierlane {

namespace {

// A renderer that opens nothing, for a controller given none.
class NoPdfRenderer : public PdfPageRenderer {
public:
    PdfOpenResult open(const QByteArray&) override { return {}; }
};

} // namespace

TeleprompterWindowController::TeleprompterWindowController(Environment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    Q_ASSERT(m_environment.model && m_environment.notifications);
}

TeleprompterWindowController::~TeleprompterWindowController() = default;

void TeleprompterWindowController::show(bool models)
{
    if (m_environment.presentationMode && m_environment.presentationMode())
        return;
    m_environment.model->pause();
    m_environment.notifications->post(NotificationName::closeScript);
    // Made once and then reused; when makeWindow is unset or yields null, nothing is presented and
    // the next show tries again.
    if (!m_window && m_environment.makeWindow) {
        // The guarded pointer turns null when the controller is destroyed, so a callback that
        // outlives it does nothing.
        QPointer<TeleprompterWindowController> self(this);
        m_window = m_environment.makeWindow(
            [self] {
                if (self)
                    self->read();
            },
            [self] {
                if (self)
                    self->windowClosed();
            });
    }
    if (m_window)
        m_window->present(models);
}

void TeleprompterWindowController::read()
{
    m_environment.model->pause();
    if (m_window)
        m_window->orderOut();
    if (m_environment.openReader)
        m_environment.openReader();
}

void TeleprompterWindowController::windowClosed()
{
    m_environment.model->pause();
    m_environment.notifications->post(NotificationName::closeScript);
}

void TeleprompterWindowController::importScript()
{
    if (!m_window)
        return;
    QPointer<TeleprompterWindowController> self(this);
    m_window->chooseFile([self](const QString& path) {
        if (self && !path.isEmpty())
            self->importFile(path);
    });
}

void TeleprompterWindowController::importFile(const QString& path)
{
    m_importing = true;
    // Copied out first so that the work lambda holds only the path and this pointer and does not
    // reach into the controller from the worker.
    PdfPageRenderer* pdf = m_environment.pdf;
    const QUuid generation = m_reader.begin();
    m_reader.submit(
        generation,
        [path, pdf] {
            NoPdfRenderer none;
            // The cast gives both branches one type, so the reference binds to either renderer
            // without a copy.
            return ScriptImport::read(path, pdf ? *pdf : static_cast<PdfPageRenderer&>(none));
        },
        [this, path](const ScriptImport::Result& result) {
            m_importing = false;
            // Only an absent text counts as failure; the signal then carries the alert even when
            // there is no window to show it.
            if (result.text) {
                m_environment.model->setScript(*result.text);
                emit importFinished(true, QString());
                return;
            }
            const QString alert = ScriptImport::message(result.failure, QFileInfo(path).fileName());
            if (m_window)
                m_window->showAlert(alert);
            emit importFinished(false, alert);
        });
}

void TeleprompterWindowController::pasteAndRead()
{
    QString text;
    if (Pasteboard* pasteboard = m_environment.pasteboard) {
        if (const std::optional<QByteArray> data = pasteboard->data(0, QStringLiteral("text/plain")))
            text = QString::fromUtf8(*data);
    }
    // Whitespace alone counts as no text, but trimming serves this test only: "  Hi " reaches the
    // model with its spaces.
    if (text.trimmed().isEmpty()) {
        show(false);
        return;
    }
    m_environment.model->setScript(text);
    if (m_environment.openReader)
        m_environment.openReader();
}

} // namespace pierlane
