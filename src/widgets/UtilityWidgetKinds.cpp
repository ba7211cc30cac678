// The one-action utility faces, the clipboard, the pinned folders and the
// downloads: each face is a row of the utility face table (UtilityFaces.h),
// and its details say what it does and offer the button that does it
// through the store's utility kit.
#include "widgets/WidgetKindRegistry.h"

#include "dock/model/DeskTools.h"
#include "dock/model/DockStore.h"
#include "widgets/ClipboardManagerWidget.h"
#include "widgets/DownloadsWidget.h"
#include "widgets/FolderWidget.h"
#include "widgets/UtilityFaces.h"
#include "widgets/UtilityOwnFaces.h"
#include "widgets/UtilityWidgetFace.h"
#include "widgets/utility/DownloadsService.h"
#include "widgets/utility/UtilityKit.h"

#include <QPointer>
#include <QUuid>

#include <array>

namespace pierlane {

namespace UtilityKinds {

using namespace WidgetDetails;

// Looks the kind up in the face table on each call and hands back that row's view text. One
// registration serves many kinds, so the face cannot be stored as a fixed string there as it is
// for the clipboard, folder and downloads rows; utilityKind() installs this function instead.
QString faceOf(WidgetKind kind)
{
    const UtilityFaces::Spec* spec = UtilityFaces::spec(kind);
    // A kind without a table row gives a null QString, so callers must be ready for an empty name.
    return spec ? spec->view : QString();
}

// A row of the face table drawn by the standard face, or by a face with a
// layout of its own.
WidgetFaceView utilityFace(const WidgetFaceInputs& in)
{
    // The table row decides everything below. in.face.metrics must hold a value by the time a face
    // is built, because both branches dereference it without a fallback, unlike folder(), which
    // can use the frame's metrics.
    const UtilityFaces::Spec* spec = UtilityFaces::spec(in.widget.kind);
    // An empty view is the answer for a kind the table does not know. It is also what an
    // own-layout kind gets when no widget could be made for it.
    if (!spec)
        return {};
    // Layout::own marks the rows that the shared glyph-and-two-lines face cannot draw. Any other
    // layout value is passed on inside the spec, and UtilityWidgetFace takes its line limits from
    // it.
    if (spec->layout != UtilityFaces::Layout::own) {
        // The new face belongs to in.parent through Qt's parent-child ownership. The kit pointer
        // may be null, since the face holds it in a QPointer. The store is passed for the faces
        // that show the dock's own settings.
        auto* face = new UtilityWidgetFace(*spec, in.services.utilities, *in.face.metrics, in.parent, &in.store);
        // The first environment is set here, before the face is wrapped, so it does not have to
        // wait for a later change to get one.
        face->setEnvironment(in.environment);
        return faceFollowingEnvironment(face);
    }
    // Here the widget is known just as a QWidget, whatever class the spec led to. That is why the
    // environment goes through passOwnUtilityEnvironment() rather than a setEnvironment() member,
    // both now and on later changes.
    QWidget* own = makeOwnUtilityFace(*spec, in.services.utilities, *in.face.metrics, in.parent);
    if (!own)
        return {};
    passOwnUtilityEnvironment(own, in.environment);
    WidgetFaceView face(own);
    // The closure keeps a plain pointer to the widget, so it must not be called once the widget
    // has been destroyed. The view and the widget have to be dropped together.
    face.setEnvironment = [own](const WidgetEnvironment& environment) { passOwnUtilityEnvironment(own, environment); };
    return face;
}

// One line of plainRows: the kind, its description and an optional button. `action` is a member
// function of the kit without arguments or result, so an operation that needs a value or a label
// that follows the kit's state does not fit here and gets a details function instead. A row with a
// button must also name an action, because plainDetails() tests the button alone; rows without a
// button leave both null. The texts are null-terminated UTF-16 literals, as QString::fromUtf16()
// needs when it is given no length.
struct UtilityRow {
    WidgetKind kind;
    const char16_t* description;
    const char16_t* button; // null: the kind has no button
    void (UtilityKit::*action)();
};

// The kinds whose button runs one kit operation as it is.
const UtilityRow plainRows[] = {
    {WidgetKind::colorDrop, u"Samples a screen color and copies its hex value. No image is stored.", u"Sample color", &UtilityKit::captureColor},
    {WidgetKind::cleanLink, u"Removes tracking query items from a copied HTTP link and puts the cleaned URL back on the clipboard.", u"Clean copied link", &UtilityKit::cleanCurrentLink},
    {WidgetKind::worldClock, u"Local time for a city you pick. No network lookup.", nullptr, nullptr},
    {WidgetKind::countdown, u"Tap to start a one-hour countdown from now.", nullptr, nullptr},
    {WidgetKind::shot, u"Captures the screen to your Desktop as a PNG using the system screencapture. Screen Recording permission may be required.", u"Capture", &UtilityKit::captureScreen},
    {WidgetKind::volume, u"Changes this computer’s output volume through the standard volume settings. It does not list per-app devices.", nullptr, nullptr},
    {WidgetKind::qrCode, u"Turns the current clipboard text into a QR image and copies that image.", u"Make QR", &UtilityKit::makeQR},
    {WidgetKind::calculator, u"A tiny local calculator. C clears, = evaluates + − × ÷.", nullptr, nullptr},
    {WidgetKind::units, u"Local unit conversion. No network.", nullptr, nullptr},
    {WidgetKind::appearanceToggle, u"Cycles this dock between system, light, and dark.", nullptr, nullptr},
    {WidgetKind::shareClip, u"Offers the current clipboard text through AirDrop when available.", nullptr, nullptr},
    {WidgetKind::uptime, u"Time since this computer last booted, from /proc/uptime.", nullptr, nullptr},
    {WidgetKind::wordCount, u"Counts words and characters in the current clipboard text.", u"Count now", &UtilityKit::countClipboardWords},
    {WidgetKind::base64, u"Encodes the current clipboard text as Base64 and copies the result.", u"Encode", &UtilityKit::encodeClipboard},
    {WidgetKind::hashClip, u"Hashes the current clipboard text with SHA-256 and copies the hex digest.", u"Hash", &UtilityKit::hashClipboard},
    {WidgetKind::ports, u"Lists local TCP listeners from lsof. Read-only; it does not kill processes.", u"Refresh", &UtilityKit::refreshPorts},
    {WidgetKind::powerTime, u"Shows IOKit time-to-empty or time-to-full for the internal battery. Desktops without a battery say so.", u"Refresh", &UtilityKit::refreshPower},
    {WidgetKind::hostPeek, u"Shows the host of a copied HTTP(S) URL. It does not open the link.", u"Refresh", &UtilityKit::refreshHostPeek},
    {WidgetKind::jsonPretty, u"Pretty-prints clipboard JSON with sorted keys and copies the result. Invalid JSON is left untouched.", u"Pretty-print", &UtilityKit::prettyJSON},
    {WidgetKind::stamp, u"Copies the current time as ISO-8601.", u"Copy now", &UtilityKit::copyTimestamp},
    {WidgetKind::weekNumber, u"Shows the current week of year from the system calendar.", nullptr, nullptr},
    {WidgetKind::localIP, u"Shows this computer’s current IPv4 address on a local interface and copies it when tapped.", u"Refresh", &UtilityKit::refreshLocalIP},
    {WidgetKind::brightness, u"Opens Displays in System Settings. It does not pretend to drag hardware brightness.", u"Open Displays", &UtilityKit::openDisplays},
    {WidgetKind::soundSettings, u"Opens Sound settings for output device choice. Volume itself is the Volume widget.", u"Open Sound", &UtilityKit::openSound},
    {WidgetKind::lockScreen, u"Starts the screen saver / lock session. It does not sleep the computer.", u"Lock now", &UtilityKit::lockScreen},
    {WidgetKind::urlEncode, u"Percent-encodes the current clipboard text and copies the result.", u"Encode", &UtilityKit::urlEncodeClipboard},
    {WidgetKind::urlDecode, u"Percent-decodes the current clipboard text and copies the result.", u"Decode", &UtilityKit::urlDecodeClipboard},
    {WidgetKind::caseFold, u"Toggles clipboard text between upper and lower case.", u"Toggle", &UtilityKit::toggleClipboardCase},
    {WidgetKind::trimClip, u"Removes leading and trailing whitespace from the clipboard.", u"Trim", &UtilityKit::trimClipboard},
    {WidgetKind::sortLines, u"Sorts clipboard lines alphabetically and copies the result.", u"Sort", &UtilityKit::sortClipboardLines},
    {WidgetKind::uniqueLines, u"Removes duplicate clipboard lines while keeping first-seen order.", u"Deduplicate", &UtilityKit::uniqueClipboardLines},
    {WidgetKind::reverseLines, u"Reverses clipboard lines and copies the result.", u"Reverse", &UtilityKit::reverseClipboardLines},
    {WidgetKind::ejectDisks, u"Ejects removable and ejectable volumes through the file manager. The startup disk is left alone.", u"Eject extra disks", &UtilityKit::ejectAllDisks},
    {WidgetKind::passMake, u"Copies a three-word local passphrase. No network and no saved history.", u"Generate", &UtilityKit::makePassphrase},
    {WidgetKind::netPulse, u"Shows lifetime bytes sent and received on this computer’s interfaces. Tap to refresh.", u"Refresh", &UtilityKit::refreshNetPulse},
    {WidgetKind::finderPath, u"Copies the POSIX path of the front file manager window.", u"Copy path", &UtilityKit::copyFinderPath},
    {WidgetKind::slugClip, u"Turns clipboard text into a lowercase hyphenated slug and copies it.", u"Slug", &UtilityKit::slugClipboard},
    {WidgetKind::joinLines, u"Joins clipboard lines into one space-separated line and copies the result.", u"Join", &UtilityKit::joinClipboardLines},
    {WidgetKind::loadAvg, u"Shows this computer’s 1-minute load average from getloadavg.", u"Refresh", &UtilityKit::refreshLoadAverage},
    {WidgetKind::processCount, u"Counts running processes from kern.proc. Tap to refresh.", u"Refresh", &UtilityKit::refreshProcessCount},
    {WidgetKind::emptyCaches, u"Deletes items in your user Caches folder. It does not touch system caches or other users.", u"Empty now", &UtilityKit::emptyUserCaches},
    {WidgetKind::wrapClip, u"Wraps clipboard text to about 72 columns and copies the result.", u"Wrap", &UtilityKit::wrapClipboard},
    {WidgetKind::fileURI, u"Copies a file:// URI for the front file manager window.", u"Copy URI", &UtilityKit::copyFileURI},
    {WidgetKind::nightShift, u"Opens Displays so you can change Night Shift. The system does not expose a public one-click toggle.", u"Open Displays", &UtilityKit::openNightShift},
    {WidgetKind::pingHost, u"Sends one ping to a copied host or URL host. No traceroute, no privileged raw sockets.", u"Ping", &UtilityKit::pingClipboardHost},
    {WidgetKind::extractURLs, u"Finds HTTP(S) links in clipboard text and copies them, one per line.", u"Extract", &UtilityKit::extractClipboardURLs},
    {WidgetKind::emptyDownloads, u"Moves files in your Downloads folder to Trash. Hidden files stay put.", u"Empty now", &UtilityKit::emptyDownloads},
    {WidgetKind::markdownWrap, u"Prefixes every clipboard line with a Markdown quote marker.", u"Quote", &UtilityKit::markdownWrapClipboard},
    {WidgetKind::randomHex, u"Copies a random six-digit hex color.", u"Generate", &UtilityKit::makeRandomHex},
    {WidgetKind::brewOutdated, u"Counts Homebrew outdated formulae if brew is installed. Read-only.", u"Check", &UtilityKit::refreshBrewOutdated},
    {WidgetKind::lineCount, u"Counts lines in the current clipboard text.", u"Count", &UtilityKit::countClipboardLines},
    {WidgetKind::titleCase, u"Capitalizes each clipboard word and copies the result.", u"Title case", &UtilityKit::titleCaseClipboard},
    {WidgetKind::terminalHere, u"Opens Terminal in the front file manager folder.", u"Open", &UtilityKit::openTerminalHere},
    {WidgetKind::hostName, u"Copies this computer’s hostname.", u"Copy", &UtilityKit::copyHostName},
    {WidgetKind::sentenceCase, u"Lowercases clipboard text and capitalizes the first character.", u"Sentence", &UtilityKit::sentenceCaseClipboard},
    {WidgetKind::revealFinder, u"Brings the file manager forward on the front window’s folder.", u"Reveal", &UtilityKit::revealFinderFolder},
    {WidgetKind::invertClip, u"Reverses clipboard characters and copies the result.", u"Invert", &UtilityKit::invertClipboard},
    {WidgetKind::shotsFolder, u"Opens the Desktop, where PierLane screenshots land.", u"Open", &UtilityKit::openShotsFolder},
    {WidgetKind::caffeinate, u"Holds an idle inhibitor for 15 minutes so the computer stays awake.", u"Start 15m", &UtilityKit::startCaffeinate},
};

// A button that runs `run` on the kit while the kit is still there.
template <typename Run>
WidgetDetailsItem kitButton(const QString& title, UtilityKit* kit, Run run)
{
    // The button can outlive the kit, for instance while a panel stays open during teardown.
    // QPointer becomes null when the kit is deleted, and a click then does nothing. A kit that was
    // null from the start behaves the same way: the button is still listed but has no effect.
    QPointer<UtilityKit> guarded(kit);
    // `run` is copied into the closure, and the closure is not mutable, so `run` is called as a
    // const object. A callable passed here needs a const call operator, which ordinary lambdas
    // have, and must not capture references to the details context, since the click comes after
    // the builder has returned.
    return buttonItem(title, [guarded, run] {
        if (guarded)
            run(*guarded);
    });
}

// May return null. flag() and kitButton() both accept that, so the details functions pass the
// result on without a check of their own.
UtilityKit* kitOf(const WidgetDetailsContext& context) { return context.services.utilities; }

// Texts and titles show the kit's state at the moment the panel is built.
bool flag(const WidgetDetailsContext& context, bool (UtilityKit::*read)() const)
{
    // Without a kit each flag reads as false, so the panels fall back to their "off" wording:
    // "Stay awake", "Turn Wi-Fi on", "Show dots". The kit is tested first because calling through
    // the member pointer needs an object.
    UtilityKit* kit = kitOf(context);
    return kit && (kit->*read)();
}

// The description of the kind's row and its button, when it has one.
WidgetDetailsContent plainDetails(const WidgetDetailsContext& context)
{
    // Stays empty when plainRows has no line for the kind. A kind that is added to the face table
    // but not to plainRows, and has no registration of its own, therefore shows a face but an
    // empty details panel.
    WidgetDetailsContent items;
    // A linear search by kind. For example, colorDrop matches the first row and yields two items,
    // the description and "Sample color"; worldClock has a null button and yields the description
    // alone.
    for (const UtilityRow& row : plainRows) {
        if (row.kind != context.widget.kind)
            continue;
        items.push_back(descriptionItem(QString::fromUtf16(row.description)));
        if (row.button) {
            // The member pointer is copied out of the row, so the click depends on neither the
            // loop variable nor the context, just on the guarded kit.
            const auto action = row.action;
            items.push_back(kitButton(QString::fromUtf16(row.button), kitOf(context),
                                      [action](UtilityKit& k) { (k.*action)(); }));
        }
        // The first match ends the search. Should a kind be listed twice, the later row would have
        // no effect.
        break;
    }
    return items;
}

WidgetFaceView clipboard(const WidgetFaceInputs& in)
{
    // A preview store draws the kit's small list in the clipboard's row.
    if (in.face.sample)
        return utilityFace(in);
    // Without the history there is nothing to show but the stand-in.
    if (!in.services.clipboard)
        return WidgetFaceView();
    // This point is reached with a history service present, as the widget takes it by reference;
    // the sample case was handled earlier because a preview has to draw its face even without that
    // service. The store is captured by reference in the hold callback below, so it must outlive
    // the widget, while the widget's id is copied.
    auto* clipboard = new ClipboardManagerWidget(
        *in.services.clipboard, *in.face.metrics, in.store.clipboardThumbnails,
        [access = in.services.deskTools] {
            // The tools are looked up at the moment of the click, not when the face is built. The
            // panel's button in clipboardDetails() does the same, so both open the same history,
            // and both do nothing if the lookup gives null.
            if (DeskTools* tools = DeskToolsAccess::of(access))
                tools->showClipboardHistory();
        },
        // By value: the face may let go while the frame is being torn down.
        [&store = in.store, id = in.widget.id](bool active) { WidgetContent::hold(store, id, active); }, in.parent);
    // Same order as in utilityFace(): the current environment first, then the wrapper that passes
    // on later ones.
    clipboard->setEnvironment(in.environment);
    return faceFollowingEnvironment(clipboard);
}

WidgetDetailsContent clipboardDetails(const WidgetDetailsContext& context)
{
    // May be null. The button's last argument is false just when there is a store and it is a
    // preview; a missing store counts as not being a preview, so the argument is then true.
    DockStore* store = context.store;
    return {descriptionItem(QStringLiteral(
                "Enable local history to keep copied text, images and links. Page previews are optional and contact "
                "only the selected public website.")),
            buttonItem(
                QStringLiteral("Open clipboard\u2026"),
                [access = context.services.deskTools] {
                    if (DeskTools* tools = DeskToolsAccess::of(access))
                        tools->showClipboardHistory();
                },
                !(store && store->isPreview()))};
}

WidgetDetailsContent stayAwakeDetails(const WidgetDetailsContext& context)
{
    // Read once, so that the description and the button's label agree. With the flag set the panel
    // says sleep is blocked and offers "Allow sleep"; otherwise it invites a click and offers
    // "Stay awake".
    const bool awake = flag(context, &UtilityKit::stayAwake);
    return {descriptionItem(awake ? QStringLiteral("Display sleep is blocked until you turn this off or quit PierLane.")
                                  : QStringLiteral("Click to keep the display awake.")),
            // The click reads the state again: the panel may be older than it.
            kitButton(awake ? QStringLiteral("Allow sleep") : QStringLiteral("Stay awake"), kitOf(context),
                      [](UtilityKit& k) { k.setStayAwake(!k.stayAwake()); })};
}

WidgetDetailsContent networkDetails(const WidgetDetailsContext& context)
{
    // The label comes from the Wi-Fi flag as it stood when the panel was built, while the click
    // calls toggleWiFi(), which takes no wanted state. The label is therefore a hint and not an
    // instruction: if the flag changes while the panel is open, the text keeps the old wording
    // until the panel is built again. The other toggle panels below work the same way.
    return {descriptionItem(QStringLiteral("Shows the current Wi-Fi name and local path. Tap to turn Wi-Fi off or on.")),
            kitButton(flag(context, &UtilityKit::wifiOn) ? QStringLiteral("Turn Wi-Fi off") : QStringLiteral("Turn Wi-Fi on"),
                      kitOf(context), [](UtilityKit& k) { k.toggleWiFi(); })};
}

WidgetFaceView folder(const WidgetFaceInputs& in)
{
    // Takes the face's own metrics when they are set and the frame's otherwise, so this builder
    // also works for inputs without face metrics. It receives the store and the whole widget
    // record rather than the kit, because the folder is kept per widget.
    auto* folder = new FolderWidget(in.store, in.widget, in.face.metrics.value_or(in.frameMetrics), in.parent);
    // The content target is set before the environment and before the view is returned, so the
    // face starts out with the target it was built for. Later targets arrive through the
    // setContentTarget closure below.
    folder->setContentTarget(in.contentTarget);
    folder->setEnvironment(in.environment);
    WidgetFaceView face = faceFollowingEnvironment(folder);
    // Added on top of the environment handling that faceFollowingEnvironment() supplies, hence
    // after that call. An empty optional is passed on unchanged. The closure holds a plain
    // pointer, so the view must not be used after the folder widget is gone.
    face.setContentTarget = [folder](const std::optional<DockContentTarget>& target) { folder->setContentTarget(target); };
    return face;
}

WidgetDetailsContent folderDetails(const WidgetDetailsContext& context)
{
    // This reference is for building the panel and is not captured by the button. The click works
    // from copies instead: a guarded store pointer, the widget's id and the edit target as they
    // were at build time. The store then finds the widget by id, even if the record has moved in
    // the meantime.
    const DockWidget& widget = context.widget;
    const QPointer<DockStore> store(context.store);
    const QUuid id = widget.id;
    const DockContentTarget target = editTarget(context);
    // The text depends on folderName and the button on folderBookmark, two separate optional
    // values. With both set the panel names the folder and offers "Replace folder…"; with neither
    // it explains the widget and offers "Choose folder…". The name is inserted by a single arg()
    // call, whose result is not scanned again, so a name containing "%1" appears as it is.
    return {descriptionItem(widget.folderName
                                ? QStringLiteral("Pinned folder: %1. Click to open it in the file manager. Add as many "
                                                 "folder widgets as you need.")
                                      .arg(*widget.folderName)
                                : QStringLiteral("Pin any folder you use often. Each widget keeps its own folder.")),
            buttonItem(widget.folderBookmark ? QStringLiteral("Replace folder\u2026") : QStringLiteral("Choose folder\u2026"),
                       [store, id, target] {
                           if (store)
                               store->chooseFolder(id, target);
                       })};
}

WidgetDetailsContent trashDetails(const WidgetDetailsContext& context)
{
    // Neither button depends on a flag of the kit, so both labels are fixed and both buttons are
    // listed whatever the Trash holds.
    return {descriptionItem(QStringLiteral("Shows how many items are in this computer\u2019s Trash. Emptying asks the "
                                           "file manager, not PierLane, to delete them.")),
            kitButton(QStringLiteral("Open Trash"), kitOf(context), [](UtilityKit& k) { k.openTrash(); }),
            // The freedesktop Trash is emptied by the kit itself, without
            // following links; the count is read again once the emptying is done.
            kitButton(QStringLiteral("Empty Trash"), kitOf(context), [](UtilityKit& k) { k.emptyTrash(); })};
}

WidgetDetailsContent hideDesktopDetails(const WidgetDetailsContext& context)
{
    // desktopHidden() true means the windows are hidden now, so the button offers the way back,
    // "Show windows". Despite its name, toggleDesktopIcons() is the kit operation paired with this
    // flag.
    return {descriptionItem(QStringLiteral("Hides other visible app windows through System Events. Tap again to show "
                                           "them. Desktop files stay put.")),
            kitButton(flag(context, &UtilityKit::desktopHidden) ? QStringLiteral("Show windows")
                                                                : QStringLiteral("Hide windows"),
                      kitOf(context), [](UtilityKit& k) { k.toggleDesktopIcons(); })};
}

WidgetDetailsContent uuidDetails(const WidgetDetailsContext& context)
{
    // This row is not in plainRows because its operation takes a value: the string is made here
    // and then given to the kit twice.
    return {descriptionItem(QStringLiteral("Copies a new lowercase UUID to the clipboard.")),
            kitButton(QStringLiteral("Generate"), kitOf(context), [](UtilityKit& k) {
                // Made inside the click, so each press yields a new UUID; made outside, the panel
                // would copy the same one again and again. Without braces the text has 36
                // characters instead of 38.
                const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
                // The kit is given the very string that goes to the clipboard, so the value it
                // records and the value copied cannot differ.
                k.setLastUUID(uuid);
                k.copyToClipboard(uuid);
            })};
}

WidgetDetailsContent sleepDetails(const WidgetDetailsContext& context)
{
    return {descriptionItem(QStringLiteral("Asks System Events to put this computer to sleep.")),
            kitButton(QStringLiteral("Sleep now"), kitOf(context), [](UtilityKit& k) { k.suspendSystem(); })};
}

WidgetDetailsContent bluetoothDetails(const WidgetDetailsContext& context)
{
    // With bluetoothOn() true the button reads "Turn off", otherwise "Turn on". A missing kit also
    // gives "Turn on", and pressing it then has no effect.
    return {descriptionItem(
                QStringLiteral("Toggles Bluetooth with blueutil when installed; otherwise opens Bluetooth settings.")),
            kitButton(flag(context, &UtilityKit::bluetoothOn) ? QStringLiteral("Turn off") : QStringLiteral("Turn on"),
                      kitOf(context), [](UtilityKit& k) { k.toggleBluetooth(); })};
}

WidgetDetailsContent focusToggleDetails(const WidgetDetailsContext& context)
{
    return {descriptionItem(
                QStringLiteral("Runs a local Toggle Focus shortcut if you have one; otherwise opens Focus settings.")),
            kitButton(flag(context, &UtilityKit::focusOn) ? QStringLiteral("Turn Focus off") : QStringLiteral("Turn Focus on"),
                      kitOf(context), [](UtilityKit& k) { k.toggleFocus(); })};
}

WidgetDetailsContent hiddenFilesDetails(const WidgetDetailsContext& context)
{
    // The flag tells whether hidden files are showing at present, so true offers "Hide dots".
    return {descriptionItem(QStringLiteral("Shows or hides the file manager\u2019s hidden files with AppleShowAllFiles, "
                                           "then restarts the file manager.")),
            kitButton(flag(context, &UtilityKit::hiddenFiles) ? QStringLiteral("Hide dots") : QStringLiteral("Show dots"),
                      kitOf(context), [](UtilityKit& k) { k.toggleHiddenFiles(); })};
}

WidgetDetailsContent muteMicDetails(const WidgetDetailsContext& context)
{
    // The flag is true while the microphone is muted, so the label names the opposite step:
    // "Unmute" when muted, "Mute" when not.
    return {descriptionItem(QStringLiteral("Sets input volume to 0 or restores it. Uses System Events volume settings.")),
            kitButton(flag(context, &UtilityKit::micMuted) ? QStringLiteral("Unmute") : QStringLiteral("Mute"),
                      kitOf(context), [](UtilityKit& k) { k.toggleMicMute(); })};
}

WidgetDetailsContent diskFreeDetails(const WidgetDetailsContext& context)
{
    return {descriptionItem(QStringLiteral("Shows important free space on the startup volume.")),
            // A preview kit reads nothing.
            kitButton(QStringLiteral("Refresh"), kitOf(context), [](UtilityKit& k) { k.refreshDiskFree(); })};
}

WidgetDetailsContent flushDNSDetails(const WidgetDetailsContext& context)
{
    return {descriptionItem(QStringLiteral("Flushes the local DNS cache with dscacheutil and a HUP to mDNSResponder.")),
            // "Flushing…" only when the worker takes the job; a flush already
            // waiting or running leaves everything as it is.
            kitButton(QStringLiteral("Flush"), kitOf(context), [](UtilityKit& k) { k.flushDNS(); })};
}

WidgetDetailsContent userNameDetails(const WidgetDetailsContext& context)
{
    return {descriptionItem(QStringLiteral("Copies the short system account name.")),
            kitButton(QStringLiteral("Copy"), kitOf(context), [](UtilityKit& k) {
                // shortUserName() is static and is called at the click, so building the panel does
                // not read the account name. As with the UUID, one string is both recorded in the
                // kit and copied.
                const QString name = UtilityKit::shortUserName();
                k.setUserName(name);
                k.copyToClipboard(name);
            })};
}

WidgetFaceView downloads(const WidgetFaceInputs& in)
{
    // The widget takes the service by reference, so a missing service has to be turned away before
    // construction. The details panel is different: it can be built without the service, and its
    // button then does nothing.
    if (!in.services.downloads)
        return {};
    auto* downloads = new DownloadsWidget(*in.services.downloads, *in.face.metrics, in.parent);
    // Files are shown in the session's file manager.
    DownloadsWidget::Actions actions;
    // Just the reveal action is filled in here; whatever else Actions holds keeps its default. The
    // local object is then moved into the widget and must not be used afterwards.
    actions.reveal = in.services.fileReveal;
    downloads->setActions(std::move(actions));
    // Goes through the same helper as the own-layout faces in utilityFace(), so the downloads face
    // gets its first environment before it is wrapped.
    passOwnUtilityEnvironment(downloads, in.environment);
    return faceFollowingEnvironment(downloads);
}

WidgetDetailsContent downloadsDetails(const WidgetDetailsContext& context)
{
    // Guarded like the kit in kitButton(), since the service may be deleted while the panel is
    // open. kitButton() itself cannot be used here because the action belongs to the service and
    // not to the kit.
    const QPointer<DownloadsService> service(context.services.downloads);
    return {descriptionItem(QStringLiteral(
                "Recent files from a folder you choose. Click a file to open it, or show it in its folder. Folder "
                "changes refresh automatically; files stay on your computer.")),
            buttonItem(QStringLiteral("Choose Downloads folder\u2026"), [service] {
                if (service)
                    service->chooseFolder();
            })};
}

// A row of the face table with details of its own.
constexpr WidgetKindRegistration utilityKind(WidgetDetailsContent (*details)(const WidgetDetailsContext&))
{
    // Fills three fields and leaves the others at their defaults. The face name comes from faceOf
    // at run time instead of a fixed `face`, so the result fits any kind that has a row in the
    // face table and differs from its siblings in the details function alone. Being constexpr, it
    // can be used to build `plain` and `rows` at compile time.
    return {.faceOf = faceOf, .build = utilityFace, .details = details};
}

// Every other row of the face table.
constexpr WidgetKindRegistration plain = utilityKind(plainDetails);

// The kinds that need more than plainDetails(). Clipboard, folder and downloads bring their own
// builder and a fixed face name; the rest share utilityFace() and differ in their details. The
// array's size is deduced, so a new kind needs one line here. A kind listed here should not also
// go into plainRows, where its line would not be read.
constexpr std::array rows{
    WidgetKindRow{WidgetKind::clipboard,
                  {.face = "ClipboardManagerWidget", .sampleFace = "ClipboardWidget", .build = clipboard,
                   .details = clipboardDetails}},
    WidgetKindRow{WidgetKind::stayAwake, utilityKind(stayAwakeDetails)},
    WidgetKindRow{WidgetKind::network, utilityKind(networkDetails)},
    WidgetKindRow{WidgetKind::folder, {.face = "FolderWidget", .build = folder, .details = folderDetails}},
    WidgetKindRow{WidgetKind::trash, utilityKind(trashDetails)},
    WidgetKindRow{WidgetKind::hideDesktop, utilityKind(hideDesktopDetails)},
    WidgetKindRow{WidgetKind::uuidMake, utilityKind(uuidDetails)},
    WidgetKindRow{WidgetKind::sleepMac, utilityKind(sleepDetails)},
    WidgetKindRow{WidgetKind::bluetooth, utilityKind(bluetoothDetails)},
    WidgetKindRow{WidgetKind::focusToggle, utilityKind(focusToggleDetails)},
    WidgetKindRow{WidgetKind::hiddenFiles, utilityKind(hiddenFilesDetails)},
    WidgetKindRow{WidgetKind::muteMic, utilityKind(muteMicDetails)},
    WidgetKindRow{WidgetKind::diskFree, utilityKind(diskFreeDetails)},
    WidgetKindRow{WidgetKind::flushDNS, utilityKind(flushDNSDetails)},
    WidgetKindRow{WidgetKind::userName, utilityKind(userNameDetails)},
    WidgetKindRow{WidgetKind::downloads, {.face = "DownloadsWidget", .build = downloads, .details = downloadsDetails}},
};

} // namespace UtilityKinds

// Returns a pointer to a constant with static lifetime, which the caller must not delete, or null
// for a kind this group does not handle. stayAwake, for example, is found in `rows`; colorDrop is
// not, but has a face table row and gets `plain`.
const WidgetKindRegistration* utilityWidgetKinds(WidgetKind kind)
{
    // The own rows must be searched first. Most of their kinds draw through the face table too, so
    // testing the table first would hand them `plain`, and plainDetails() has no line for them:
    // their panels would come up empty.
    if (const WidgetKindRegistration* own = findWidgetKind(UtilityKinds::rows, kind))
        return own;
    // All remaining kinds share the one `plain` registration. That works because faceOf,
    // utilityFace() and plainDetails() each start from the kind they are given and keep nothing
    // about it in the registration.
    return UtilityFaces::spec(kind) ? &UtilityKinds::plain : nullptr;
}

} // namespace pierlane
