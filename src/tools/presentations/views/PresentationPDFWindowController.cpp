/*
 * Owns the window and the open panel, and ties both to the model. show() builds the window once;
 * the view's two actions come back to chooseFiles() and chooseFolder(), which both go through
 * present(). Each panel request stores a fresh token in m_generation, and an answer carrying
 * another token is dropped. Closing and destruction therefore change the token before they cancel
 * the panel.
 */
#include "tools/presentations/views/PresentationPDFWindowController.h"

#include "tools/presentations/PresentationPDFModel.h"
#include "tools/presentations/views/PresentationPDFView.h"
#include "widgets/kit/WindowPlacement.h"
#include "widgets/kit/WindowToFront.h"

#include <QCloseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace pierlane {

// An ordinary titled window, clear behind the view's backdrop, hidden (not
// destroyed) when closed.
class PresentationPDFWindowController::Window : public QWidget {
public:
    explicit Window(PresentationPDFWindowController& owner)
        : m_owner(owner)
    {
        setWindowTitle(QStringLiteral("Presentations to PDF"));
        setObjectName(QStringLiteral("PierLane.PresentationPDF.Window"));
        // Set before the window is first shown, as the attribute has to be in place when the
        // native window is created.
        setAttribute(Qt::WA_TranslucentBackground);
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
                       | Qt::WindowMaximizeButtonHint);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        m_owner.windowWillClose();
        // WA_DeleteOnClose is not set, so accepting only hides the window. Setting it would have
        // Qt delete an object that m_window still owns.
        event->accept();
    }

private:
    PresentationPDFWindowController& m_owner;
};

PresentationPDFWindowController::PresentationPDFWindowController(PresentationPDFModel& model,
                                                                 SystemAppearance& appearance,
                                                                 PresentationPDFPanels& panels,
                                                                 WindowActivation* activation, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_appearance(appearance)
    , m_panels(panels)
    , m_activation(activation)
{
}

PresentationPDFWindowController::~PresentationPDFWindowController()
{
    // Changed first, so that an answer delivered from within cancel() is already out of date. The
    // panel is then released before the window it was opened on.
    m_generation = QUuid::createUuid();
    if (m_chooser)
        m_chooser->cancel();
    m_chooser.reset();
}

QWidget* PresentationPDFWindowController::window() const
{
    return m_window.get();
}

void PresentationPDFWindowController::show(const QList<QUrl>& urls)
{
    if (!m_window) {
        m_window = std::make_unique<Window>(*this);
        // The actions are stored in the view and hold a guarded pointer, so a call after the
        // controller has gone does nothing.
        QPointer<PresentationPDFWindowController> self(this);
        PresentationPDFView::Actions actions;
        actions.chooseFiles = [self] {
            if (self)
                self->chooseFiles();
        };
        actions.chooseFolder = [self] {
            if (self)
                self->chooseFolder();
        };
        // The window is the view's parent and deletes it; m_view is only a borrowed pointer.
        m_view = new PresentationPDFView(m_model, std::move(actions), m_appearance, m_window.get());
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        m_window->setMinimumSize(minimumWidth, minimumHeight);
        m_window->resize(width, height);
        WindowPlacement::centreOnPrimaryScreen(m_window.get());
    }
    // Runs on first use and on every later call alike, so files can be added to a window that is
    // already open.
    if (!urls.isEmpty())
        m_model.accept(urls);
    bringWindowToFront(*m_window, m_activation);
}

void PresentationPDFWindowController::chooseFiles()
{
    present(false, [this](const QList<QUrl>& urls) { m_model.accept(urls); });
}

void PresentationPDFWindowController::chooseFolder()
{
    present(true, [this](const QList<QUrl>& urls) {
        // Only the first folder counts, and an empty answer leaves the current destination as it
        // was.
        if (!urls.isEmpty())
            m_model.chooseDestination(urls.front());
    });
}

void PresentationPDFWindowController::present(bool folders, std::function<void(const QList<QUrl>&)> accept)
{
    // A non-null m_chooser means a panel is open, so a second request is ignored, not queued. The
    // window must exist because the panel is attached to it.
    if (m_model.isBusy() || m_chooser || !m_window)
        return;
    const QUuid token = QUuid::createUuid();
    m_generation = token;
    QPointer<PresentationPDFWindowController> self(this);
    // `accept` holds a plain `this` from its caller, so the check of `self` has to come before it
    // is used. An answer without a list closes the panel and leaves the model alone.
    auto chosen = [self, token, accept = std::move(accept)](std::optional<QList<QUrl>> urls) {
        // A panel of a closed window (or an earlier sheet) answers nothing.
        if (!self || self->m_generation != token)
            return;
        self->m_chooser.reset();
        if (urls)
            accept(*urls);
    };
    m_chooser = folders
        ? m_panels.chooseFolder(m_window.get(),
                                {QStringLiteral("Use folder"),
                                 QStringLiteral("All exported PDFs go here. Existing files will never be replaced.")},
                                std::move(chosen))
        : m_panels.choosePresentations(
              m_window.get(),
              {QStringLiteral("Add presentations"),
               QStringLiteral("Choose up to 12 PPT or PPTX files, 64 MB each. Macro-enabled and protected files are "
                              "not supported.")},
              std::move(chosen));
}

void PresentationPDFWindowController::windowWillClose()
{
    m_generation = QUuid::createUuid();
    if (m_chooser) {
        m_chooser->cancel();
        m_chooser.reset();
    }
    // Called on every close, whether or not an export is running.
    m_model.cancel();
}

} // namespace pierlane
