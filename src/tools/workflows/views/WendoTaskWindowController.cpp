/*
 * Owns the task model and its window, and connects the model to the file picker. The window is
 * built on the first permitted show and reused afterwards. Closing it goes through
 * windowWillClose, which cancels the model's work but leaves both objects in place for the next
 * show.
 */
#include "tools/workflows/views/WendoTaskWindowController.h"

#include "dock/model/DockStore.h"
#include "tools/workflows/views/WendoTaskView.h"
#include "widgets/kit/WindowPlacement.h"
#include "widgets/kit/WindowToFront.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWidget>

namespace pierlane {

// The titled window; closing hides it and stops its work.
class WendoTaskWindowController::Window : public QWidget {
public:
    explicit Window(WendoTaskWindowController& owner)
        : m_owner(owner)
    {
        setWindowTitle(QStringLiteral("Ask Wendo"));
        setObjectName(QStringLiteral("PierLane.AskWendo"));
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
                       | Qt::WindowMaximizeButtonHint);
        // Clear behind the view, so its backdrop shows.
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        m_owner.windowWillClose();
        event->accept();
    }

private:
    WendoTaskWindowController& m_owner;
};

WendoTaskWindowController::WendoTaskWindowController(WendoTaskModel::Work work, Environment environment,
                                                     QObject* parent)
    : QObject(parent)
    , m_environment(environment)
    , m_model(std::move(work))
{
    // show dereferences this pointer when it builds the view.
    Q_ASSERT(m_environment.appearance);
    // The panels attach to the window; before it exists they show nothing.
    WendoTaskModel::Panels panels;
    // Captures the controller and not the window, since m_window is still null here and is looked
    // up when a panel is opened.
    panels.chooseFiles = [this](std::function<void(const QList<QUrl>&)> chosen) {
        m_picker.chooseFiles(m_window.get(), std::move(chosen));
    };
    panels.chooseFolder = [this](std::function<void(const QUrl&)> chosen) {
        m_picker.chooseFolder(m_window.get(), std::move(chosen));
    };
    panels.cancel = [this] { m_picker.cancel(); };
    m_model.setPanels(std::move(panels));
}

WendoTaskWindowController::~WendoTaskWindowController()
{
    m_picker.cancel();
    // The panel functions capture this and use the picker, so they are dropped before the members
    // are destroyed.
    m_model.setPanels({});
}

QWidget* WendoTaskWindowController::window() const
{
    return m_window.get();
}

bool WendoTaskWindowController::show(const DockStore& store, const QList<QUrl>& urls)
{
    // Checked on each call and before anything is built, so a refusal leaves no window behind and
    // the URLs unused.
    if (!store.canUseCompanion())
        return false;
    if (!m_window) {
        m_window = std::make_unique<Window>(*this);
        m_view = new WendoTaskView(m_model, *m_environment.appearance, m_environment.reveal, m_window.get());
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        m_window->setMinimumSize(640, 560);
        // Applies to the first show only; later ones keep the size and place the user left.
        m_window->resize(width, height);
        WindowPlacement::centreOnPrimaryScreen(m_window.get());
    }
    bringWindowToFront(*m_window, m_environment.activation);
    // While work is running the window still comes forward and show returns true, but the new
    // files are ignored.
    if (!urls.isEmpty() && !m_model.isBusy())
        m_model.chooseFiles(urls);
    return true;
}

void WendoTaskWindowController::windowWillClose()
{
    m_model.cancel();
}

} // namespace pierlane
