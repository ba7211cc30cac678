#include "dock/apps/AppIconButton.h"

#include "dock/apps/DockMotionTrace.h"
#include "widgets/kit/ViewRelease.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QWindow>

namespace pierlane {

namespace {

// The button as assistive technologies see it: a push button with the
// application's name whose actions are "Press" and, when it has a menu,
// "ShowMenu".
class AppIconButtonAccessible : public QAccessibleWidget {
public:
    explicit AppIconButtonAccessible(AppIconButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QStringList actionNames() const override
    {
        QStringList names{pressAction()};
        if (button()->makeMenu)
            names << showMenuAction();
        return names;
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction())
            button()->click();
        else if (name == showMenuAction())
            button()->accessibilityPerformShowMenu();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    AppIconButton* button() const { return static_cast<AppIconButton*>(widget()); }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(AppIconButton::staticMetaObject.className()) && object && object->isWidgetType())
        return new AppIconButtonAccessible(static_cast<AppIconButton*>(object));
    return nullptr;
}

QString number(double value)
{
    // The default text of a number: shortest round trip, and ".0" after a
    // whole number.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

AppIconButton::AppIconButton(QWidget* parent, const DockMotionTrace* motionTrace)
    : QAbstractButton(parent)
    , m_motionTrace(motionTrace)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setText(QString());
    setCheckable(false);
    // A click acts even when the dock's panel is not the active window; the
    // button never takes the keyboard focus away from anything.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    connect(this, &QAbstractButton::clicked, this, &AppIconButton::activateApp);
}

void AppIconButton::setTitle(const QString& title)
{
    m_title = title;
    setAccessibleName(title);
    setToolTip(title);
}

QSize AppIconButton::sizeHint() const
{
    return {};
}

QSize AppIconButton::minimumSizeHint() const
{
    return {};
}

QString AppIconButton::frameText(const QSizeF& size)
{
    return QStringLiteral("(%1, %2)").arg(number(size.width()), number(size.height()));
}

void AppIconButton::paintEvent(QPaintEvent*)
{
    // Nothing of its own: the icon underneath shows through.
}

void AppIconButton::activateApp()
{
    if (openApp)
        openApp();
}

void AppIconButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Qt reports the second click of a multiple click as a double click;
        // later ones arrive as plain presses and are counted on here.
        const bool continues = m_clickCount >= 2
            && event->timestamp() - m_lastClickTimestamp
                <= quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        leftDown(event, continues ? m_clickCount + 1 : 1);
        return;
    }
    if (event->button() == Qt::RightButton) {
        event->accept();
        if (m_motionTrace)
            m_motionTrace->record(QStringLiteral("icon rightMouseDown frame=") + frameText(size())
                                  + QStringLiteral(" window=")
                                  + (window()->windowHandle() ? QStringLiteral("true") : QStringLiteral("false")));
        showMenu(event->globalPosition().toPoint());
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void AppIconButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        leftDown(event, 2);
    else
        mousePressEvent(event);
}

void AppIconButton::leftDown(QMouseEvent* event, int clickCount)
{
    m_clickCount = clickCount;
    m_lastClickTimestamp = event->timestamp();
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    if (m_motionTrace)
        m_motionTrace->record(QStringLiteral("icon mouseDown clickCount=") + QString::number(clickCount)
                              + QStringLiteral(" control=")
                              + (control ? QStringLiteral("true") : QStringLiteral("false"))
                              + QStringLiteral(" frame=") + frameText(size()));
    event->accept();
    if (control) {
        showMenu(event->globalPosition().toPoint());
        return;
    }
    if (clickCount != 1)
        return; // a double click opens the application once, on its first click

    m_tracking = true;
    if (pressChanged)
        pressChanged(true);
    QAbstractButton::mousePressEvent(event);
    if (!isDown())
        endPress(); // the press did not take (outside the button's shape)
}

void AppIconButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The click (and with it openApp) runs inside the base class, before the
    // press is reported as ended.
    QAbstractButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        endPress();
}

void AppIconButton::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}

void AppIconButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    setDown(false);
    endPress();
}

void AppIconButton::endPress()
{
    if (!m_tracking)
        return;
    m_tracking = false;
    if (pressChanged)
        pressChanged(false);
}

void AppIconButton::showMenu(const QPoint& globalPosition)
{
    if (!makeMenu)
        return;
    std::unique_ptr<QMenu> menu = makeMenu();
    if (!menu)
        return;
    // The menu is modal and its items may replace this button's actions or
    // take its rail away (a pin change can empty the rail): the closing call
    // goes to the action that saw the opening one, the menu belongs to no
    // view, and the hold keeps the button and what holds it alive until
    // exec() is back here.
    const Flag visibility = menuVisibility;
    if (visibility)
        visibility(true);
    const QPointer<QMenu> alive(menu.get());
    {
        const ViewRelease::NestedLoopHold hold(this);
        menu->exec(globalPosition);
    }
    if (!alive)
        (void)menu.release(); // a parent it was given took it down with itself
    if (visibility)
        visibility(false);
}

bool AppIconButton::accessibilityPerformShowMenu()
{
    if (!makeMenu)
        return false;
    showMenu(mapToGlobal(QPoint(width() / 2, height())));
    return true;
}

AppIconButton* NativeAppActionButton::make(QWidget* parent, const DockMotionTrace* motionTrace) const
{
    auto* button = new AppIconButton(parent, motionTrace);
    apply(*button);
    return button;
}

void NativeAppActionButton::apply(AppIconButton& button) const
{
    button.setTitle(title);
    button.openApp = open;
    button.makeMenu = menu;
    button.menuVisibility = menuVisibility;
    button.pressChanged = pressChanged;
}

} // namespace pierlane
