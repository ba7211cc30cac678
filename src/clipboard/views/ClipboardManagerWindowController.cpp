/*
 * Creates the clipboard history window on demand and then reuses it, with its position and size
 * carried through the user defaults. show() opens the service, builds the window if there is none
 * and brings it forward. From then on the controller works as the window's event filter: moves,
 * resizes and closing store the frame, closing also clears the service's selection, and activation
 * is posted as a notification.
 */
#include "clipboard/views/ClipboardManagerWindowController.h"

#include "platform/AppNotifications.h"
#include "platform/UserDefaults.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/WindowPlacement.h"
#include "widgets/kit/WindowToFront.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

namespace pierlane {

ClipboardManagerWindowController::ClipboardManagerWindowController(ClipboardManagerService& service,
                                                                   ClipboardManagerWindowEnvironment environment,
                                                                   QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_environment(std::move(environment))
{
}

ClipboardManagerWindowController::~ClipboardManagerWindowController()
{
    // The window has no parent widget, so it is deleted here, and the view goes with it as its
    // child. The QPointer is null if no window was built, which delete accepts.
    delete m_window.data();
}

QString ClipboardManagerWindowController::frameText(const QRect& frame)
{
    return QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

std::optional<QRect> ClipboardManagerWindowController::frameFromText(const QString& text)
{
    // "100 80 1080 580" gives a 1080 by 580 frame at (100, 80). Extra spaces are skipped, but any
    // count other than four parts is refused.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Sizes below the window's minimum are refused: a width of 500 fails against 520, and build()
    // then uses the default size, centred. The position is not checked.
    if (values[2] < minimumWidth || values[3] < minimumHeight)
        return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

void ClipboardManagerWindowController::show()
{
    // Tested first, so in presentation mode the service is not opened and no window is built.
    if (m_environment.presentationMode && m_environment.presentationMode())
        return;
    m_service.open();
    if (!m_window)
        build();
    // Mapping the window again puts it on the desktop the user sees.
    bringWindowToFront(*m_window, m_environment.activation);
}

void ClipboardManagerWindowController::build()
{
    auto* window = new QWidget(nullptr, Qt::Window);
    // Closing must only hide the window, since the next show() reuses it together with the view's
    // state.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(title);
    window->setObjectName(identifier);
    window->setMinimumSize(minimumWidth, minimumHeight);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(18, 18, 20));
    palette.setColor(QPalette::WindowText, DeskToolStyle::primary());
    window->setPalette(palette);
    if (m_environment.registerWindow)
        m_environment.registerWindow(window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new ClipboardManagerView(m_service, std::nullopt, m_environment.view, window);
    layout->addWidget(m_view);

    std::optional<QRect> saved;
    if (m_environment.defaults)
        saved = frameFromText(m_environment.defaults->value(frameKey).toString());
    if (saved) {
        window->setGeometry(*saved);
    } else {
        window->resize(contentWidth, contentHeight);
        WindowPlacement::centreOnPrimaryScreen(window);
    }
    // Installed after the first placement, so setting the initial geometry does not itself go
    // through saveFrame().
    window->installEventFilter(this);
    m_window = window;
}

void ClipboardManagerWindowController::saveFrame() const
{
    if (!m_environment.defaults || !m_window)
        return;
    // geometry() leaves out the window manager's frame and pairs with setGeometry() in build(), so
    // the stored values are restored in the same terms.
    m_environment.defaults->setValue(frameKey, frameText(m_window->geometry()));
}

void ClipboardManagerWindowController::windowWillClose()
{
    saveFrame();
    // Closing forgets the service's selection (which stops a page-preview
    // fetch); the view keeps its own and gives it back on the next activation.
    m_service.select(std::nullopt);
}

void ClipboardManagerWindowController::windowDidBecomeKey()
{
    if (m_environment.view.notifications)
        m_environment.view.notifications->post(NotificationName::clipboardManagerBecameKey,
                                               QVariant::fromValue(m_window.data()));
}

bool ClipboardManagerWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Close:
            windowWillClose();
            break;
        case QEvent::WindowActivate:
            windowDidBecomeKey();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // Geometry changes while the window is hidden are not stored.
            if (m_window->isVisible())
                saveFrame();
            break;
        default:
            break;
        }
    }
    // The events are only observed: the base class returns false, so the window still handles its
    // own close, move and resize.
    return QObject::eventFilter(watched, event);
}

} // namespace pierlane
