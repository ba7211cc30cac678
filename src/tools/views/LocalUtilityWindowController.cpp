/*
 * Builds the window on the first show and ties one model to the view and to the file dialogs. The
 * view's two callbacks hand the model the panel host; the model's request becomes a dialog, and
 * its outcome comes back through `done`. The controller owns the window, so closing ends the
 * model's work but leaves the widgets for the next show().
 */
#include "tools/views/LocalUtilityWindowController.h"

#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryPasteboard.h"
#include "tools/desk/LocalUtilityModel.h"
#include "tools/views/LocalUtilityView.h"
#include "widgets/kit/FileDialogFolders.h"
#include "widgets/kit/WindowPlacement.h"
#include "widgets/kit/WindowToFront.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QPointer>
#include <QVBoxLayout>

namespace pierlane {

// The open and save panels as window-modal file dialogs of the window.
class LocalUtilityWindowController::Panels : public LocalUtilityPanelHost {
public:
    explicit Panels(LocalUtilityWindowController& owner)
        : m_owner(owner)
    {
    }

    // A handle to one dialog that it does not own: destroying the handle leaves the dialog open,
    // and cancel() is what closes it.
    class Panel : public LocalUtilityPanel {
    public:
        explicit Panel(QFileDialog* dialog)
            : m_dialog(dialog)
        {
        }
        void cancel() override
        {
            // Rejecting emits finished, so a cancelled panel still reports through `done`, with
            // false.
            if (m_dialog)
                m_dialog->reject();
        }

    private:
        // Turns null once the dialog has deleted itself, which makes a late cancel() do nothing.
        QPointer<QFileDialog> m_dialog;
    };

    // Returns as soon as the dialog is up. `done` runs later, at most once for each dialog.
    std::unique_ptr<LocalUtilityPanel> present(
        const LocalUtilityPanelRequest& request, std::function<void(bool, const QUrl&)> done) override
    {
        auto* dialog = new QFileDialog(m_owner.window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Comes ahead of the title, labels and modes because Qt wants this option set before other
        // properties change.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setWindowTitle(request.title);
        dialog->setLabelText(QFileDialog::FileName, request.message);
        m_folders.open(dialog, request.kind == LocalUtilityPanelRequest::Kind::open ? QStringLiteral("open")
                                                                                    : QStringLiteral("save"));
        // Links are handed over as themselves; the checksum refuses them.
        dialog->setOption(QFileDialog::DontResolveSymlinks);
        if (request.kind == LocalUtilityPanelRequest::Kind::open) {
            dialog->setFileMode(QFileDialog::ExistingFile);
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
        } else {
            dialog->setFileMode(QFileDialog::AnyFile);
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setNameFilter(QStringLiteral("Plain text (*.txt)"));
            // A name typed without a suffix gains this one: `result` is returned as `result.txt`.
            dialog->setDefaultSuffix(QStringLiteral("txt"));
            dialog->selectFile(request.proposedName);
            // Nothing is ever replaced, so there is nothing to confirm: a
            // taken name fails the save instead.
            dialog->setOption(QFileDialog::DontConfirmOverwrite);
        }
        // Shared with the handler so that a second finished, such as a cancel() after the dialog
        // has ended but before it is deleted, is not reported again.
        auto ended = std::make_shared<bool>(false);
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done, ended](int code) {
            if (std::exchange(*ended, true))
                return;
            // The selection can be non-empty even after a rejection, so the bool decides whether
            // the URL counts.
            const QList<QUrl> urls = dialog->selectedUrls();
            done(code == QDialog::Accepted, urls.isEmpty() ? QUrl() : urls.first());
        });
        dialog->setWindowModality(m_owner.window() ? Qt::WindowModal : Qt::ApplicationModal);
        dialog->open();
        return std::make_unique<Panel>(dialog);
    }

private:
    LocalUtilityWindowController& m_owner;
    FileDialogFolders m_folders;
};

// The top-level window: closing it hides it and cancels the model's work.
class LocalUtilityWindowController::Window : public QWidget {
public:
    Window(LocalUtilityWindowController& owner)
        : m_owner(owner)
    {
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The model is told first, then the base class accepts the close. The window does not set
        // WA_DeleteOnClose, so it is only hidden.
        m_owner.windowWillClose();
        QWidget::closeEvent(event);
    }

private:
    LocalUtilityWindowController& m_owner;
};

// Members are initialised in declaration order, so the owned fallbacks exist before the raw
// pointers take their addresses. Panels only stores the reference to the controller, which is
// still under construction here.
LocalUtilityWindowController::LocalUtilityWindowController(
    SystemAppearance* appearance, Pasteboard* pasteboard, MessageDigests* digests, WindowActivation* activation,
    QObject* parent)
    : QObject(parent)
    , m_ownAppearance(appearance ? nullptr : std::make_unique<MemorySystemAppearance>())
    , m_ownPasteboard(pasteboard ? nullptr : std::make_unique<MemoryPasteboard>())
    , m_appearance(appearance ? appearance : m_ownAppearance.get())
    , m_pasteboard(pasteboard ? pasteboard : m_ownPasteboard.get())
    , m_activation(activation)
    , m_model(std::make_unique<LocalUtilityModel>(
          digests ? LocalUtilityModel::defaultOperation(*digests) : LocalUtilityModel::Operation()))
    , m_panels(std::make_unique<Panels>(*this))
{
}

LocalUtilityWindowController::~LocalUtilityWindowController()
{
    // The view reads the model: it goes first.
    m_window.reset();
}

void LocalUtilityWindowController::show()
{
    if (m_window) {
        bringWindowToFront(*m_window, m_activation);
        return;
    }
    auto window = std::make_unique<Window>(*this);
    window->setWindowTitle(QStringLiteral("Local utilities"));
    window->setObjectName(QStringLiteral("PierLane.LocalUtilities"));
    window->setMinimumSize(minimumWidth, minimumHeight);
    window->resize(initialWidth, initialHeight);
    // Guarded, so a callback that outlives the controller does nothing.
    QPointer<LocalUtilityWindowController> self(this);
    m_view = new LocalUtilityView(
        *m_model, *m_appearance, *m_pasteboard,
        [self] {
            if (self)
                self->m_model->chooseSource(*self->m_panels);
        },
        [self] {
            if (self)
                self->m_model->saveResult(*self->m_panels);
        },
        window.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    WindowPlacement::centreOnPrimaryScreen(window.get());
    // From here window() is non-null and the dialogs get it as their parent. It also owns the
    // view, so m_view must not be deleted separately.
    m_window = std::move(window);
    bringWindowToFront(*m_window, m_activation);
}

void LocalUtilityWindowController::windowWillClose()
{
    m_model->cancelKeepingInputs();
}

} // namespace pierlane
