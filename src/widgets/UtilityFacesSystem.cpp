// The utility faces of the toggles, settings and clean-up actions. Two-state
// faces take glyph, accent and title from one flag of the kit, read afresh on
// every redraw: a toggle whose system command failed leaves its state as it
// was, and its second line says what went wrong until the action succeeds.
// Each face reads only its own action's outcome, so a failure elsewhere
// never replaces it.

#include "widgets/UtilityFaces.h"
#include "dock/model/DockStore.h"
#include "widgets/kit/DockTrashIcon.h"
#include "widgets/utility/UtilityKit.h"

#include <QMenu>

namespace pierlane::UtilityFaces {

namespace {

using Flag = bool (UtilityKit::*)() const;
using Read = QString (UtilityKit::*)() const;
using Run = void (UtilityKit::*)();

struct State {
    const char* glyph;
    Accent accent;
    const char* title;
};

Spec twoState(WidgetKind kind, const char* view, Flag flag, State on, State off, const char* caption, Run tap)
{
    Spec row;
    row.kind = kind;
    row.view = QString::fromLatin1(view);
    row.glyph = QString::fromLatin1(off.glyph);
    row.accent = off.accent;
    row.layout = Layout::twoState;
    row.liveGlyph = [flag, on, off](const UtilityKit& kit) {
        return QString::fromLatin1((kit.*flag)() ? on.glyph : off.glyph);
    };
    row.liveAccent = [flag, on, off](const UtilityKit& kit) { return (kit.*flag)() ? on.accent : off.accent; };
    row.firstLine = [flag, on, off](const UtilityKit& kit) {
        return QString::fromUtf8((kit.*flag)() ? on.title : off.title);
    };
    const QString fixed = QString::fromUtf8(caption);
    row.secondLine = [fixed](const UtilityKit&) { return fixed; };
    if (tap)
        row.tap = [tap](UtilityKit& kit) { (kit.*tap)(); };
    return row;
}

// A fixed title over a fixed caption or a status of the kit.
Spec action(WidgetKind kind, const char* view, const char* glyph, Accent accent, const char* title, Read status,
            const char* caption, Run tap)
{
    Spec row;
    row.kind = kind;
    row.view = QString::fromLatin1(view);
    row.glyph = QString::fromLatin1(glyph);
    row.accent = accent;
    const QString fixedTitle = QString::fromUtf8(title);
    row.firstLine = [fixedTitle](const UtilityKit&) { return fixedTitle; };
    if (status) {
        row.secondLine = [status](const UtilityKit& kit) { return (kit.*status)(); };
    } else {
        const QString fixed = QString::fromUtf8(caption);
        row.secondLine = [fixed](const UtilityKit&) { return fixed; };
    }
    row.tap = [tap](UtilityKit& kit) { (kit.*tap)(); };
    return row;
}

// A face that would open a settings pane: its caption, until a tap finds no
// pane to open here and the kit says so. The kit's system status is shared
// with other system actions, so only that answer replaces the caption.
Spec settingsPane(WidgetKind kind, const char* view, const char* glyph, Accent accent, const char* title,
                  const char* caption, Run tap)
{
    Spec row = action(kind, view, glyph, accent, title, nullptr, caption, tap);
    const QString fixed = QString::fromUtf8(caption);
    row.secondLine = [fixed](const UtilityKit& kit) {
        return kit.systemStatus() == UtilityKit::settingsUnavailableText ? kit.systemStatus() : fixed;
    };
    return row;
}

// The face's line, or what went wrong the last time its action ran.
std::function<QString(const UtilityKit&)> orFailure(UtilityKit::Action action,
                                                    std::function<QString(const UtilityKit&)> line)
{
    return [action, line = std::move(line)](const UtilityKit& kit) {
        const QString failure = kit.actionStatus(action);
        return failure.isEmpty() ? line(kit) : failure;
    };
}

std::function<QString(const UtilityKit&)> fixedLine(const char* text)
{
    const QString fixed = QString::fromUtf8(text);
    return [fixed](const UtilityKit&) { return fixed; };
}

// Radios the system does not have read as unavailable rather than as a
// switch to tap.
const QString unavailableLine = QStringLiteral("Unavailable");

} // namespace

std::vector<Spec> systemRows()
{
    std::vector<Spec> rows;

    Spec awake = twoState(WidgetKind::stayAwake, "StayAwakeWidget", &UtilityKit::stayAwake,
                          {"cup.and.saucer.fill", Accent::orange, "Staying awake"},
                          {"cup.and.saucer", Accent::secondary, "Stay awake"}, "", nullptr);
    awake.secondLine = orFailure(UtilityKit::Action::stayAwake, [](const UtilityKit& kit) {
        return kit.stayAwake() ? QStringLiteral("Display sleep blocked") : QStringLiteral("Display can sleep");
    });
    awake.tap = [](UtilityKit& kit) { kit.setStayAwake(!kit.stayAwake()); };
    awake.glowing = [](const UtilityKit& kit) { return kit.stayAwake(); };
    awake.glowOpacity = 0.7;
    awake.glowRadius = 7;
    awake.glowPeriod = 0.9;
    rows.push_back(std::move(awake));

    // The Wi-Fi name is the title while the radio is on; the link summary
    // stays underneath either way.
    Spec network = twoState(WidgetKind::network, "NetworkStatusWidget", &UtilityKit::wifiOn,
                            {"wifi", Accent::green, ""}, {"wifi.slash", Accent::secondary, "Wi-Fi off"}, "",
                            &UtilityKit::toggleWiFi);
    network.firstLine = [](const UtilityKit& kit) {
        return kit.wifiOn() ? kit.wifiName() : QStringLiteral("Wi-Fi off");
    };
    network.secondLine = orFailure(UtilityKit::Action::wifi, [](const UtilityKit& kit) {
        return kit.wifiPresent() ? kit.networkPath() : unavailableLine;
    });
    // The radios are read when the face comes on screen, so an absent radio
    // shows as such from the start (the kit limits this to one probe a
    // second). The link is watched from then on, not on docks without this
    // face.
    network.appear = [](UtilityKit& kit) {
        kit.watchNetworkPath();
        kit.refreshRadios();
    };
    network.glowing = [](const UtilityKit& kit) { return kit.wifiOn(); };
    network.glowOpacity = 0.55;
    network.glowRadius = 6;
    network.glowPeriod = 1.4;
    rows.push_back(std::move(network));

    Spec bluetooth = twoState(WidgetKind::bluetooth, "BluetoothWidget", &UtilityKit::bluetoothOn,
                              {"wave.3.right", Accent::blue, "Bluetooth on"},
                              {"wave.3.right.slash", Accent::secondary, "Bluetooth off"}, "Tap to toggle",
                              &UtilityKit::toggleBluetooth);
    bluetooth.secondLine = orFailure(UtilityKit::Action::bluetooth, [](const UtilityKit& kit) {
        return kit.bluetoothPresent() ? QStringLiteral("Tap to toggle") : unavailableLine;
    });
    bluetooth.appear = [](UtilityKit& kit) { kit.refreshRadios(); };
    rows.push_back(std::move(bluetooth));

    Spec focus = twoState(WidgetKind::focusToggle, "FocusToggleWidget", &UtilityKit::focusOn,
                          {"moon.fill", Accent::purple, "Focus on"}, {"moon", Accent::secondary, "Focus off"},
                          "Tap to toggle", &UtilityKit::toggleFocus);
    focus.secondLine = orFailure(UtilityKit::Action::focus, fixedLine("Tap to toggle"));
    rows.push_back(std::move(focus));

    Spec hidden = twoState(WidgetKind::hiddenFiles, "HiddenFilesWidget", &UtilityKit::hiddenFiles,
                           {"eye", Accent::orange, "Hidden shown"}, {"eye.slash", Accent::secondary, "Hidden hidden"},
                           "File manager dots", nullptr);
    hidden.secondLine = orFailure(UtilityKit::Action::hiddenFiles, fixedLine("File manager dots"));
    hidden.tap = [](UtilityKit& kit) { kit.toggleHiddenFiles(); };
    rows.push_back(std::move(hidden));

    Spec desktop = twoState(WidgetKind::hideDesktop, "HideDesktopWidget", &UtilityKit::desktopHidden,
                            {"rectangle.on.rectangle.slash", Accent::orange, "Windows hidden"},
                            {"menubar.dock.rectangle", Accent::secondary, "Hide windows"},
                            "Hides other apps, not files", &UtilityKit::toggleDesktopIcons);
    desktop.secondLine = orFailure(UtilityKit::Action::desktop, fixedLine("Hides other apps, not files"));
    rows.push_back(std::move(desktop));
    // The microphone keeps the state the system last reported; a change or
    // read the system refused takes the caption's place until one succeeds.
    Spec mic = twoState(WidgetKind::muteMic, "MuteMicWidget", &UtilityKit::micMuted,
                        {"mic.slash.fill", Accent::orange, "Mic muted"}, {"mic.fill", Accent::green, "Mic live"},
                        "Input volume", &UtilityKit::toggleMicMute);
    mic.secondLine = [](const UtilityKit& kit) {
        const QString status = kit.micStatus();
        const bool settled = status.isEmpty() || status == QLatin1String("Muted") || status == QLatin1String("Live");
        return settled ? QStringLiteral("Input volume") : status;
    };
    rows.push_back(std::move(mic));

    // The removable volumes, read again whenever the face comes on screen.
    Spec eject;
    eject.kind = WidgetKind::ejectDisks;
    eject.view = QStringLiteral("EjectDisksWidget");
    eject.glyph = QStringLiteral("eject.fill");
    eject.accent = Accent::secondary;
    eject.layout = Layout::valueClipped;
    eject.liveAccent = [](const UtilityKit& kit) {
        return kit.mountedDisks().isEmpty() ? Accent::secondary : Accent::orange;
    };
    eject.firstLine = [](const UtilityKit& kit) { return kit.ejectStatus(); };
    eject.secondLine = [](const UtilityKit& kit) {
        return kit.mountedDisks().isEmpty() ? QStringLiteral("Tap to eject") : kit.mountedDisks().first();
    };
    eject.tap = [](UtilityKit& kit) { kit.ejectAllDisks(); };
    eject.appear = [](UtilityKit& kit) { kit.refreshDisks(); };
    rows.push_back(std::move(eject));

    Spec dns;
    dns.kind = WidgetKind::flushDNS;
    dns.view = QStringLiteral("FlushDNSWidget");
    dns.glyph = QStringLiteral("arrow.triangle.2.circlepath");
    dns.accent = Accent::blue;
    dns.firstLine = [](const UtilityKit&) { return QStringLiteral("Flush DNS"); };
    dns.secondLine = [](const UtilityKit& kit) { return kit.dnsStatus(); };
    dns.tap = [](UtilityKit& kit) { kit.flushDNS(); };
    rows.push_back(std::move(dns));

    Spec hold;
    hold.kind = WidgetKind::caffeinate;
    hold.view = QStringLiteral("CaffeinateWidget");
    hold.glyph = QStringLiteral("cup.and.saucer.fill");
    hold.accent = Accent::orange;
    hold.firstLine = [](const UtilityKit& kit) { return kit.caffeinateStatus(); };
    hold.secondLine = [](const UtilityKit&) { return QStringLiteral("Idle inhibitor"); };
    hold.tap = [](UtilityKit& kit) { kit.startCaffeinate(); };
    rows.push_back(std::move(hold));

    rows.push_back(action(WidgetKind::emptyCaches, "EmptyCachesWidget", "internaldrive", Accent::orange,
                          "Empty caches", &UtilityKit::cacheStatus, nullptr, &UtilityKit::emptyUserCaches));
    rows.push_back(action(WidgetKind::emptyDownloads, "EmptyDownloadsWidget", "arrow.down.to.line", Accent::orange,
                          "Empty Downloads", &UtilityKit::downloadsStatus, nullptr, &UtilityKit::emptyDownloads));
    rows.push_back(settingsPane(WidgetKind::nightShift, "NightShiftWidget", "sunset.fill", Accent::orange,
                                "Night Shift", "Open Displays", &UtilityKit::openNightShift));
    rows.push_back(settingsPane(WidgetKind::brightness, "BrightnessWidget", "sun.max", Accent::orange, "Displays",
                                "Open brightness settings", &UtilityKit::openDisplays));
    rows.push_back(settingsPane(WidgetKind::soundSettings, "SoundSettingsWidget", "slider.horizontal.3",
                                Accent::blue, "Sound", "Output devices", &UtilityKit::openSound));
    Spec lock = action(WidgetKind::lockScreen, "LockScreenWidget", "lock.fill", Accent::orange, "Lock", nullptr,
                       "Start screen saver", &UtilityKit::lockScreen);
    lock.secondLine = orFailure(UtilityKit::Action::lock, fixedLine("Start screen saver"));
    rows.push_back(std::move(lock));
    Spec sleep = action(WidgetKind::sleepMac, "SleepWidget", "moon.zzz", Accent::purple, "Sleep", nullptr,
                        "Put this computer to sleep", &UtilityKit::suspendSystem);
    sleep.secondLine = orFailure(UtilityKit::Action::sleep, fixedLine("Put this computer to sleep"));
    rows.push_back(std::move(sleep));

    // The output volume: a speaker and a slider of its own.
    Spec volume;
    volume.kind = WidgetKind::volume;
    volume.view = QStringLiteral("VolumeWidget");
    volume.layout = Layout::own;
    rows.push_back(std::move(volume));

    // The Trash: its count, and a menu to open, empty or count it again.
    Spec trash;
    trash.kind = WidgetKind::trash;
    trash.view = QStringLiteral("TrashWidget");
    trash.glyph = QStringLiteral("trash");
    trash.accent = Accent::primary;
    trash.liveGlyph = [](const UtilityKit& kit) {
        return kit.trashCount() > 0 ? QStringLiteral("trash.fill") : QStringLiteral("trash");
    };
    // The dock's own trash picture, full or empty, in place of the symbol.
    trash.picture = [](const QString& glyph) { return DockTrashIcon::image(glyph == QLatin1String("trash.fill")); };
    trash.pictureSide = 22;
    trash.firstLine = [](const UtilityKit& kit) {
        return kit.trashCount() != 0 ? QStringLiteral("%1 items").arg(kit.trashCount()) : QStringLiteral("Trash empty");
    };
    // Why the Trash could not be shown, until it is.
    trash.secondLine = orFailure(UtilityKit::Action::openTrash, fixedLine("File manager trash"));
    trash.menu = [](UtilityKit& kit, QMenu& menu) {
        QObject::connect(menu.addAction(QStringLiteral("Open Trash")), &QAction::triggered, &kit,
                         [&kit] { kit.openTrash(); });
        QObject::connect(menu.addAction(QStringLiteral("Empty Trash")), &QAction::triggered, &kit, [&kit] {
            kit.emptyTrash();
            kit.refreshTrash();
        });
        QObject::connect(menu.addAction(QStringLiteral("Refresh")), &QAction::triggered, &kit,
                         [&kit] { kit.refreshTrash(); });
    };
    rows.push_back(std::move(trash));

    // The dock's own theme, cycled through system, light and dark.
    Spec appearance;
    appearance.kind = WidgetKind::appearanceToggle;
    appearance.view = QStringLiteral("AppearanceToggleWidget");
    appearance.glyph = QStringLiteral("circle.lefthalf.filled");
    appearance.accent = Accent::primary;
    appearance.storeTitle = [](const DockStore& store) {
        const QString raw = rawValue(store.configuration().appearance);
        return raw.left(1).toUpper() + raw.mid(1);
    };
    appearance.secondLine = [](const UtilityKit&) { return QStringLiteral("Cycle dock theme"); };
    appearance.storeTap = [](DockStore& store) { store.cycleAppearance(); };
    rows.push_back(std::move(appearance));
    return rows;
}

} // namespace pierlane::UtilityFaces
