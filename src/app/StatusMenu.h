#pragma once

// The status item and its menu: the application's one permanent entry point.
// The item shows the brand's menu-bar image in the system tray when there is
// one, and is a small always-on-top button window of its own (StatusButton)
// when there is none, moving between the two as a tray comes and goes; the
// menu exists either way (menu()), so that other windows can offer it too.
// Building the menu registers the two text-recognition hot keys, and an item
// whose hot key was refused shows the reason as its tooltip.
//
// Every command is a function of StatusMenuActions, named after the command;
// the ones that change their own check mark receive the item that sent them.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace pierlane {

class UpdateService;

class LoginItem;
class OCRHotKey;
class StatusButton;
class StatusWindowRole;
class SystemTrayWatch;
class UserDefaults;

struct StatusMenuActions {
    std::function<void()> openEditor;
    std::function<void()> toggleDock;
    std::function<void(QAction* sender)> toggleAutohide;
    std::function<void(QAction* sender)> toggleLogin;
    std::function<void()> useOriginalDock;
    std::function<void()> enablePierLane;
    std::function<void()> copyLatestClip;
    std::function<void()> openFileShelf;
    std::function<void(QAction* sender)> toggleStayAwake;
    std::function<void()> sampleColor;
    std::function<void()> cleanCopiedLink;
    std::function<void()> openPresentationPDF;
    std::function<void()> openRecorder;
    std::function<void()> openOCR;
    std::function<void()> openLocalUtilities;
    std::function<void()> openPDFWorkbench;
    std::function<void()> openTeleprompter;
    std::function<void()> copyScreenText;
    std::function<void()> copySelectedAreaText;
    std::function<void()> toggleNotch;
    std::function<void()> togglePresentation;
    std::function<void()> showWelcome;
    std::function<void()> quit;
};

// The check marks the menu starts with.
struct StatusMenuChecks {
    bool autoHide = false;     // a visibility controller exists and "autoHideDock" is true
    bool loginEnabled = false; // the login item's status is enabled
    bool stayAwake = false;    // the utility kit's stayAwake
    bool notchEnabled = false; // the notch preferences' enabled

    bool operator==(const StatusMenuChecks&) const = default;
};

// Where the status item can live, as the composition root finds the desktop.
struct StatusItemPlace {
    // Whether the desktop has a system tray now; absent: Qt's answer
    // (QSystemTrayIcon::isSystemTrayAvailable).
    std::function<bool()> trayAvailable;
    // Says when to ask again; absent: the first answer holds.
    SystemTrayWatch* trayWatch = nullptr;
    // The role of the button window used without a tray; absent: an ordinary
    // window.
    StatusWindowRole* buttonRole = nullptr;
};

class StatusMenu : public QObject {
    Q_OBJECT
public:
    static inline const QString defaultToolTip = QStringLiteral("PierLane");
    static inline const QString autoHideKey = QStringLiteral("autoHideDock");

    // Builds the status item and the whole menu, registering `screenHotKey`
    // (Ctrl+Shift+1) right after "Copy text from screen" and `areaHotKey`
    // (Ctrl+Shift+2) right after "Copy text from area…". `place` says where
    // the item can live; its watch and role must outlive the menu.
    // The update items are those of `updates`.
    StatusMenu(StatusMenuActions actions, const StatusMenuChecks& checks, OCRHotKey& screenHotKey,
               OCRHotKey& areaHotKey, UpdateService& updates, QObject* parent = nullptr, StatusItemPlace place = {});
    ~StatusMenu() override;

    QMenu* menu() const { return m_menu.get(); }
    // The tray item; nothing while the desktop has no system tray.
    QSystemTrayIcon* trayIcon() const { return m_tray; }
    // The button window standing in for the tray item; nothing while a tray
    // holds the item.
    StatusButton* statusButton() const { return m_button.get(); }

    QAction* autohideItem() const { return m_autohideItem; }
    QAction* loginItem() const { return m_loginItem; }
    QAction* originalDockItem() const { return m_originalDockItem; }
    QAction* resumeDockItem() const { return m_resumeDockItem; }
    QAction* stayAwakeItem() const { return m_stayAwakeItem; }
    QAction* screenTextItem() const { return m_screenTextItem; }
    QAction* areaTextItem() const { return m_areaTextItem; }
    QAction* notchItem() const { return m_notchItem; }
    QAction* presentationItem() const { return m_presentationItem; }

    // The status item's tooltip ("PierLane" at first).
    QString toolTip() const { return m_toolTip; }
    void setToolTip(const QString& toolTip);

    // Sets the notch item's title and check mark and the tooltip "PierLane".
    void refreshNotchItem(bool enabled);

    // The steps of the commands that the delegate runs; each answers the
    // sender's new check mark.

    // Flips "autoHideDock" (missing reads false) and lets the visibility
    // controller take the preferences again through `applyPreferences`.
    // Without a visibility controller, before or after, the mark is off.
    static bool toggleAutohide(UserDefaults& defaults, const std::function<bool()>& hasVisibilityController,
                               const std::function<void()>& applyPreferences);
    // Unregisters an enabled login item, opens the login-item settings for
    // one that awaits approval, registers it otherwise. A failure goes to
    // `message` as "Launch at login: " and its description, and answers
    // nothing: the mark stays as it was.
    static std::optional<bool> toggleLogin(LoginItem& item, const std::function<void(const QString&)>& message);
    // The launch flag "--enable-login" (the caller checks the flag): registers
    // a login item that is notRegistered and answers whether it is enabled
    // now, telling `message` of a failure; any other status answers nothing.
    static std::optional<bool> enableLoginAtLaunch(LoginItem& item, const std::function<void(const QString&)>& message);
    // Asks for the opposite of the current stay-awake state; the mark is the
    // state read afterwards.
    static bool toggleStayAwake(const std::function<bool()>& stayAwake, const std::function<void(bool)>& setStayAwake);

protected:
    // The application's keys of the menu's items (Ctrl+, and Ctrl+Q).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts the item in the tray when there is one, else in the button window.
    void placeStatusItem();
    QAction* addItem(QMenu* menu, const QString& title, const std::function<void()>& action);
    QAction* addSenderItem(QMenu* menu, const QString& title, const std::function<void(QAction*)>& action);
    void registerHotKey(OCRHotKey& hotKey, QAction* item);

    StatusMenuActions m_actions;
    StatusItemPlace m_place;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon* m_tray = nullptr;
    std::unique_ptr<StatusButton> m_button;
    QString m_toolTip = defaultToolTip;

    QAction* m_autohideItem = nullptr;
    QAction* m_loginItem = nullptr;
    QAction* m_originalDockItem = nullptr;
    QAction* m_resumeDockItem = nullptr;
    QAction* m_stayAwakeItem = nullptr;
    QAction* m_screenTextItem = nullptr;
    QAction* m_areaTextItem = nullptr;
    QAction* m_notchItem = nullptr;
    QAction* m_presentationItem = nullptr;
    // The items whose keys work in every window of ours and in the open menu.
    QList<QAction*> m_applicationKeys;
};

} // namespace pierlane
