#include "app/StatusMenu.h"

#include "widgets/kit/PierLaneBrand.h"
#include "app/StatusButton.h"
#include "platform/LoginItem.h"
#include "platform/SystemTrayWatch.h"
#include "platform/UserDefaults.h"
#include "support/UpdateService.h"
#include "tools/OCRHotKey.h"

#include <QAction>
#include <QCursor>
#include <QKeySequence>
#include <QApplication>
#include <QTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QSystemTrayIcon>

namespace pierlane {

StatusMenu::StatusMenu(StatusMenuActions actions, const StatusMenuChecks& checks, OCRHotKey& screenHotKey,
                       OCRHotKey& areaHotKey, UpdateService& updates, QObject* parent, StatusItemPlace place)
    : QObject(parent)
    , m_actions(std::move(actions))
    , m_place(std::move(place))
{
    // 1. The status item is placed in step 7, once the menu it carries exists.

    // 2. The dock's own commands.
    m_menu = std::make_unique<QMenu>();
    m_menu->setToolTipsVisible(true);
    QAction* customize = addItem(m_menu.get(), QStringLiteral("Customize PierLane…"), m_actions.openEditor);
    customize->setShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Comma)));
    m_applicationKeys.append(customize);
    addItem(m_menu.get(), QStringLiteral("Show / hide dock"), m_actions.toggleDock);
    m_autohideItem = addSenderItem(m_menu.get(), QStringLiteral("Automatically hide dock"), m_actions.toggleAutohide);
    m_autohideItem->setCheckable(true);
    m_autohideItem->setChecked(checks.autoHide);
    m_loginItem = addSenderItem(m_menu.get(), QStringLiteral("Launch at login"), m_actions.toggleLogin);
    m_loginItem->setCheckable(true);
    m_loginItem->setChecked(checks.loginEnabled);
    m_menu->addSeparator();
    // The mode switch sets these two. The mark shows the system dock in use,
    // so choosing the marked item hands the desktop back to PierLane's dock.
    m_originalDockItem = addItem(m_menu.get(), QStringLiteral("Use the system dock"), [this] {
        const std::function<void()>& action =
            m_originalDockItem->isChecked() ? m_actions.enablePierLane : m_actions.useOriginalDock;
        if (action)
            action();
    });
    m_originalDockItem->setCheckable(true);
    m_resumeDockItem = addItem(m_menu.get(), QStringLiteral("Enable PierLane"), m_actions.enablePierLane);
    m_menu->addSeparator();

    // 3. The desk tools.
    auto* tools = new QMenu(QStringLiteral("Desk tools"), m_menu.get());
    tools->setToolTipsVisible(true);
    addItem(tools, QStringLiteral("Clipboard history…"), m_actions.copyLatestClip);
    addItem(tools, QStringLiteral("Shared file shelf…"), m_actions.openFileShelf);
    m_stayAwakeItem = addSenderItem(tools, QStringLiteral("Stay awake"), m_actions.toggleStayAwake);
    m_stayAwakeItem->setCheckable(true);
    m_stayAwakeItem->setChecked(checks.stayAwake);
    addItem(tools, QStringLiteral("Sample color"), m_actions.sampleColor);
    addItem(tools, QStringLiteral("Clean copied link"), m_actions.cleanCopiedLink);
    tools->addSeparator();
    addItem(tools, QStringLiteral("Presentations to PDF…"), m_actions.openPresentationPDF);
    addItem(tools, QStringLiteral("Screen recorder…"), m_actions.openRecorder);
    addItem(tools, QStringLiteral("Recognize text…"), m_actions.openOCR);
    addItem(tools, QStringLiteral("Local utilities…"), m_actions.openLocalUtilities);
    addItem(tools, QStringLiteral("PDF workbench…"), m_actions.openPDFWorkbench);
    addItem(tools, QStringLiteral("Script reader…"), m_actions.openTeleprompter);
    m_screenTextItem = addItem(tools, OCRHotKey::menuItemTitle(OCRShortcut::fullScreen), m_actions.copyScreenText);
    m_screenTextItem->setShortcut(QKeySequence(OCRHotKey::keyCombination(OCRShortcut::fullScreen)));
    registerHotKey(screenHotKey, m_screenTextItem);
    m_areaTextItem = addItem(tools, OCRHotKey::menuItemTitle(OCRShortcut::region), m_actions.copySelectedAreaText);
    m_areaTextItem->setShortcut(QKeySequence(OCRHotKey::keyCombination(OCRShortcut::region)));
    registerHotKey(areaHotKey, m_areaTextItem);
    m_notchItem = addItem(tools, QStringLiteral("Show companion notch"), m_actions.toggleNotch);
    m_notchItem->setCheckable(true);
    m_notchItem->setChecked(checks.notchEnabled);
    // Its check mark follows the presentation mode through the delegate.
    m_presentationItem = addItem(tools, QStringLiteral("Presentation mode · hide overlays"), m_actions.togglePresentation);
    m_presentationItem->setCheckable(true);

    // 4.-6. The submenu, the update items, the welcome tour and Quit.
    m_menu->addMenu(tools);
    m_menu->addSeparator();
    updates.addMenuItems(m_menu.get());
    addItem(m_menu.get(), QStringLiteral("Welcome to PierLane…"), m_actions.showWelcome);
    QAction* quit = addItem(m_menu.get(), QStringLiteral("Quit PierLane"), m_actions.quit);
    quit->setShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Q)));
    m_applicationKeys.append(quit);
    // Qt answers a menu item's key only where the menu hangs from a menu
    // bar, and this menu hangs from none: the keys it shows are taken here,
    // in the open menu and in every window of ours, as an application's own
    // keys are.
    qApp->installEventFilter(this);

    // 7. The status item with the menu on it, in the tray or in a window of
    // its own, and again whenever a tray comes or goes.
    placeStatusItem();
    if (m_place.trayWatch)
        connect(m_place.trayWatch, &SystemTrayWatch::trayChanged, this, &StatusMenu::placeStatusItem);
}

StatusMenu::~StatusMenu()
{
    // The button goes before the menu it points at.
    m_button.reset();
}

void StatusMenu::placeStatusItem()
{
    const bool trayAvailable =
        m_place.trayAvailable ? m_place.trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
    if (trayAvailable) {
        if (m_button)
            m_button->hide();
        if (m_tray)
            return;
        m_tray = new QSystemTrayIcon(PierLaneBrand::menuBarImage().icon(), this);
        m_tray->setToolTip(m_toolTip);
        // A click opens the menu, as the context click does.
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                m_menu->popup(QCursor::pos());
        });
        m_tray->setContextMenu(m_menu.get());
        m_tray->show();
        return;
    }
    // Without a tray nothing would show the menu: the button does.
    if (QSystemTrayIcon* tray = m_tray) {
        m_tray = nullptr;
        tray->hide();
        tray->deleteLater();
    }
    if (!m_button) {
        m_button = std::make_unique<StatusButton>(m_menu.get(), m_place.buttonRole);
        m_button->setToolTip(m_toolTip);
    }
    m_button->show();
}

// Qt flips a checkable item's mark before it reports the trigger; here a mark
// changes only through the rules of the command (a refused login item keeps
// its mark), so the flip is undone first.
QAction* StatusMenu::addItem(QMenu* menu, const QString& title, const std::function<void()>& action)
{
    QAction* item = menu->addAction(title);
    connect(item, &QAction::triggered, this, [action, item](bool checked) {
        if (item->isCheckable())
            item->setChecked(!checked);
        if (action)
            action();
    });
    return item;
}

QAction* StatusMenu::addSenderItem(QMenu* menu, const QString& title, const std::function<void(QAction*)>& action)
{
    QAction* item = menu->addAction(title);
    connect(item, &QAction::triggered, this, [action, item](bool checked) {
        if (item->isCheckable())
            item->setChecked(!checked);
        if (action)
            action(item);
    });
    return item;
}

void StatusMenu::registerHotKey(OCRHotKey& hotKey, QAction* item)
{
    if (!hotKey.registerHotKey() && hotKey.registrationError())
        item->setToolTip(*hotKey.registrationError());
}

void StatusMenu::setToolTip(const QString& toolTip)
{
    m_toolTip = toolTip;
    if (m_tray)
        m_tray->setToolTip(toolTip);
    if (m_button)
        m_button->setToolTip(toolTip);
}

void StatusMenu::refreshNotchItem(bool enabled)
{
    m_notchItem->setText(QStringLiteral("Show companion notch"));
    m_notchItem->setChecked(enabled);
    setToolTip(defaultToolTip);
}

bool StatusMenu::toggleAutohide(UserDefaults& defaults, const std::function<bool()>& hasVisibilityController,
                                const std::function<void()>& applyPreferences)
{
    if (!hasVisibilityController())
        return false;
    defaults.setValue(autoHideKey, !defaults.boolValue(autoHideKey).value_or(false));
    if (applyPreferences)
        applyPreferences();
    return hasVisibilityController() && defaults.boolValue(autoHideKey).value_or(false);
}

std::optional<bool> StatusMenu::toggleLogin(LoginItem& item, const std::function<void(const QString&)>& message)
{
    std::optional<QString> failure;
    switch (item.status()) {
    case LoginItemStatus::enabled: failure = item.unregisterItem(); break;
    case LoginItemStatus::requiresApproval: item.openSystemSettingsLoginItems(); break;
    case LoginItemStatus::notRegistered:
    case LoginItemStatus::notFound: failure = item.registerItem(); break;
    }
    if (failure) {
        if (message)
            message(QStringLiteral("Launch at login: ") + *failure);
        return std::nullopt;
    }
    return item.status() == LoginItemStatus::enabled;
}

std::optional<bool> StatusMenu::enableLoginAtLaunch(LoginItem& item, const std::function<void(const QString&)>& message)
{
    if (item.status() != LoginItemStatus::notRegistered)
        return std::nullopt;
    if (std::optional<QString> failure = item.registerItem(); failure && message)
        message(QStringLiteral("Launch at login: ") + *failure);
    return item.status() == LoginItemStatus::enabled;
}

bool StatusMenu::toggleStayAwake(const std::function<bool()>& stayAwake, const std::function<void(bool)>& setStayAwake)
{
    setStayAwake(!stayAwake());
    return stayAwake();
}

bool StatusMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    for (QAction* item : std::as_const(m_applicationKeys)) {
        if (!item->isEnabled() || item->shortcut() != pressed)
            continue;
        // The menu closes first, as a chosen item closes it, and the item
        // runs once the key's own handling is over.
        if (m_menu->isVisible())
            m_menu->close();
        QTimer::singleShot(0, item, &QAction::trigger);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pierlane
