/*
 * Serves the application's quit and editing shortcuts through an event filter on the application
 * object, since its two menus are not attached to a window. A key press is matched against the
 * same command table that fills the Edit menu, then run by name as a slot of the widget that
 * received it. The menu entries take the same route through the focused widget. install() creates
 * the single instance as a child of the application object, and installed() hands it out.
 */
#include "app/ApplicationMenus.h"

#include "support/UpdateService.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace pierlane::ApplicationMenus {

namespace {

// Runs the slot `action` of `widget`; false when the widget has no such slot
// (a button cannot paste) and keeps the key.
bool runCommand(QWidget* widget, const QString& action)
{
    const QByteArray name = action.toLatin1();
    // The lookup needs the full signature, such as "copy()", whereas invokeMethod() below takes
    // the bare name "copy".
    if (widget->metaObject()->indexOfSlot(name + "()") < 0)
        return false;
    return QMetaObject::invokeMethod(widget, name.constData());
}

// Being a QPointer, this turns null when the menus are destroyed along with the application
// object, so no stale pointer is handed out.
QPointer<Menus>& installedMenus()
{
    static QPointer<Menus> menus;
    return menus;
}

} // namespace

const std::vector<Command>& commands()
{
    static const std::vector<Command> table{
        {QStringLiteral("Undo"), QStringLiteral("undo"), QKeyCombination(Qt::ControlModifier, Qt::Key_Z)},
        {QStringLiteral("Redo"), QStringLiteral("redo"), QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z)},
        {QStringLiteral("Cut"), QStringLiteral("cut"), QKeyCombination(Qt::ControlModifier, Qt::Key_X)},
        {QStringLiteral("Copy"), QStringLiteral("copy"), QKeyCombination(Qt::ControlModifier, Qt::Key_C)},
        {QStringLiteral("Paste"), QStringLiteral("paste"), QKeyCombination(Qt::ControlModifier, Qt::Key_V)},
        {QStringLiteral("Select All"), QStringLiteral("selectAll"), QKeyCombination(Qt::ControlModifier, Qt::Key_A)},
    };
    return table;
}

QKeyCombination quitKey()
{
    return QKeyCombination(Qt::ControlModifier, Qt::Key_Q);
}

Menus::Menus(std::function<void()> terminate, UpdateService& updates, QObject* parent)
    : QObject(parent)
    , m_terminate(std::move(terminate))
{
    m_application = std::make_unique<QMenu>(QStringLiteral("PierLane"));
    updates.addMenuItems(m_application.get());
    m_application->addSeparator();
    QAction* quit = m_application->addAction(QStringLiteral("Quit PierLane"));
    quit->setShortcut(QKeySequence(quitKey()));
    connect(quit, &QAction::triggered, this, [this] { this->terminate(); });

    m_edit = std::make_unique<QMenu>(QStringLiteral("Edit"));
    for (const Command& command : commands()) {
        QAction* item = m_edit->addAction(command.title);
        item->setShortcut(QKeySequence(command.key));
        // The slot name is captured by value, and the focused widget is looked up when the entry
        // is triggered, not when the menu is built. Without focus the entry does nothing.
        connect(item, &QAction::triggered, this, [action = command.action] {
            if (QWidget* focus = QApplication::focusWidget())
                runCommand(focus, action);
        });
    }
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

Menus::~Menus()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool Menus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    // A key press travels from the focused widget up to its window; act once,
    // where it starts.
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    // With a focused widget only the event delivered to it counts; the copies passed on to its
    // parents are ignored. Without one, only a window itself may act. Otherwise one press of
    // Ctrl+V could paste more than once.
    if (focus ? widget != focus : !widget->isWindow())
        return false;

    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    // Drops flags such as the keypad modifier, which would spoil the exact comparison below. Since
    // the match is exact, Ctrl+Shift+Z runs redo and never undo.
    const Qt::KeyboardModifiers modifiers = keyEvent->modifiers()
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QKeyCombination pressed(modifiers, Qt::Key(keyEvent->key()));
    if (pressed == quitKey()) {
        terminate();
        return true;
    }
    for (const Command& command : commands()) {
        // True swallows the key, so the widget does not handle it a second time. False, for a
        // widget without the slot, lets the key continue to it as usual.
        if (pressed == command.key)
            return runCommand(widget, command.action);
    }
    return false;
}

void Menus::terminate() const
{
    if (m_terminate)
        m_terminate();
}

bool install(std::function<void()> terminate, UpdateService& updates)
{
    // Refused while menus exist, and also before there is an application object, which has to be
    // their parent and carry the event filter.
    if (installedMenus() || !QCoreApplication::instance())
        return false;
    installedMenus() = new Menus(std::move(terminate), updates, QCoreApplication::instance());
    return true;
}

Menus* installed()
{
    return installedMenus();
}

} // namespace pierlane::ApplicationMenus
