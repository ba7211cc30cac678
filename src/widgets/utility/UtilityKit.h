#pragma once

#include "platform/FileCleanup.h"
#include "platform/NetworkPathMonitor.h"
#include "platform/SystemControls.h"
#include "widgets/utility/UtilityFileSnapshot.h"
#include "platform/UtilityProcess.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QHash>

class QDate;
class QWidget;
class QTimer;
class QFileSystemWatcher;
class QUrl;
class QImage;

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace pierlane {

class ChildProcess;
class FileReveal;
class ScreenCapture;
class SerialWorker;
class UtilityProcessWorker;
class UtilitySnapshotWorker;
class UserDefaults;

// The programs behind the kit's system commands, each an absolute path; an
// empty path means the program is not installed and the action says that it
// is not available here. Tests point them at small scripts of their own.
struct UtilityPrograms {
    QString ping;     // iputils ping
    QString terminal; // x-terminal-emulator
    QString brew;     // Homebrew on Linux
    QString gio;      // GLib's gio, which opens trash:/// where the file manager can show it
    QString opener;   // xdg-open, which opens a folder in the file manager

    // Each found on PATH (brew also in its usual Linux prefix).
    static UtilityPrograms standard();
};

// One reading of the Trash: items found in every location, none found, or
// none found while some location could not be read.
struct UtilityTrashSnapshot {
    enum class Kind { full, empty, unavailable };

    Kind kind = Kind::unavailable;
    int count = 0;         // items found (full only)
    bool complete = false; // every location was read (full and empty)

    static UtilityTrashSnapshot full(int count, bool complete) { return {Kind::full, count, complete}; }
    static UtilityTrashSnapshot empty() { return {Kind::empty, 0, true}; }
    static UtilityTrashSnapshot unavailable() { return {Kind::unavailable, 0, false}; }

    // The one-line text for tooltips and accessibility values.
    QString help() const;

    // What listing the items of one Trash location gave.
    struct Listing {
        enum class Result { listed, missing, failed };
        Result result = Result::failed;
        QStringList names;
    };
    // Counts the items of the distinct `locations` (each read once) through
    // `contents`. A missing location is read and empty; a failing one makes
    // the reading incomplete. `locationsComplete` false, or no location at
    // all, makes it incomplete too.
    static UtilityTrashSnapshot read(const QStringList& locations, bool locationsComplete,
                                     const std::function<Listing(const QString& location)>& contents);
    // The items of a freedesktop Trash folder: the entries of its "files"
    // folder. Links are not followed: a Trash folder or "files" folder that is
    // a symbolic link, or not a readable folder, fails. Blocking.
    static Listing trashItems(const QString& trashFolder);

    friend bool operator==(const UtilityTrashSnapshot&, const UtilityTrashSnapshot&) = default;
};

// One reading of the radios and of "do not disturb". A query that fails
// reads as off; `focusOn` is absent when it could not be read.
struct UtilityRadioSnapshot {
    bool wifiOn = false;
    // The joined network's name, or "Wi-Fi" / "Off" when none was found.
    QString wifiName;
    bool bluetoothOn = false;
    std::optional<bool> focusOn;
    // False when the system has no such radio (no device, no service): the
    // face then says it is unavailable instead of offering a toggle.
    bool wifiPresent = true;
    bool bluetoothPresent = true;

    // Reads the system's switches one after another; blocking.
    static UtilityRadioSnapshot capture(SystemControls& controls, const SystemCommandRunner& run);
    bool operator==(const UtilityRadioSnapshot&) const = default;
};

// The shared state and actions of the utility widgets, with the periodic
// tick that also drives the clipboard history's polling.
class UtilityKit : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool surfaceVisible READ surfaceVisible WRITE setSurfaceVisible NOTIFY surfaceVisibleChanged)
    Q_PROPERTY(bool stayAwake READ stayAwake WRITE setStayAwake NOTIFY stayAwakeChanged)
    Q_PROPERTY(QString latestClip READ latestClip NOTIFY latestClipChanged)
    Q_PROPERTY(QString linkInput READ linkInput WRITE setLinkInput NOTIFY textsChanged)
    Q_PROPERTY(QString cleanedLink READ cleanedLink NOTIFY textsChanged)
    Q_PROPERTY(QString lastPass READ lastPass NOTIFY textsChanged)
    Q_PROPERTY(QString wordStatus READ wordStatus NOTIFY textsChanged)
    Q_PROPERTY(QString base64Status READ base64Status NOTIFY textsChanged)
    Q_PROPERTY(QString hashStatus READ hashStatus NOTIFY textsChanged)
    Q_PROPERTY(QString jsonStatus READ jsonStatus NOTIFY textsChanged)
    Q_PROPERTY(QString encodeStatus READ encodeStatus NOTIFY textsChanged)
    Q_PROPERTY(QString decodeStatus READ decodeStatus NOTIFY textsChanged)
    Q_PROPERTY(QString caseStatus READ caseStatus NOTIFY textsChanged)
    Q_PROPERTY(QString trimStatus READ trimStatus NOTIFY textsChanged)
    Q_PROPERTY(QString sortStatus READ sortStatus NOTIFY textsChanged)
    Q_PROPERTY(QString uniqueStatus READ uniqueStatus NOTIFY textsChanged)
    Q_PROPERTY(QString reverseStatus READ reverseStatus NOTIFY textsChanged)
    Q_PROPERTY(QString slugStatus READ slugStatus NOTIFY textsChanged)
    Q_PROPERTY(QString joinStatus READ joinStatus NOTIFY textsChanged)
    Q_PROPERTY(QString wrapStatus READ wrapStatus NOTIFY textsChanged)
    Q_PROPERTY(QString extractStatus READ extractStatus NOTIFY textsChanged)
    Q_PROPERTY(QString markdownStatus READ markdownStatus NOTIFY textsChanged)
    Q_PROPERTY(QString lineStatus READ lineStatus NOTIFY textsChanged)
    Q_PROPERTY(QString titleStatus READ titleStatus NOTIFY textsChanged)
    Q_PROPERTY(QString sentenceStatus READ sentenceStatus NOTIFY textsChanged)
    Q_PROPERTY(QString invertStatus READ invertStatus NOTIFY textsChanged)
    Q_PROPERTY(QString calculatorInput READ calculatorInput NOTIFY textsChanged)
    Q_PROPERTY(QString unitInput READ unitInput WRITE setUnitInput NOTIFY textsChanged)
    Q_PROPERTY(QString unitMode READ unitMode WRITE setUnitMode NOTIFY textsChanged)
    Q_PROPERTY(QString shareStatus READ shareStatus NOTIFY textsChanged)
    Q_PROPERTY(QString cacheStatus READ cacheStatus NOTIFY textsChanged)
    Q_PROPERTY(QString trashStatus READ trashStatus NOTIFY textsChanged)
    // The network face's second line follows the path as it changes.
    Q_PROPERTY(QString networkPath READ networkPath NOTIFY networkChanged)
    Q_PROPERTY(bool networkReady READ networkReady NOTIFY networkChanged)
    Q_PROPERTY(bool wifiOn READ wifiOn NOTIFY togglesChanged)
    Q_PROPERTY(bool bluetoothOn READ bluetoothOn NOTIFY togglesChanged)
    Q_PROPERTY(bool focusOn READ focusOn NOTIFY togglesChanged)
    Q_PROPERTY(bool desktopHidden READ desktopHidden NOTIFY togglesChanged)
    Q_PROPERTY(bool hiddenFiles READ hiddenFiles NOTIFY togglesChanged)
    Q_PROPERTY(bool micMuted READ micMuted NOTIFY togglesChanged)
    Q_PROPERTY(int trashCount READ trashCount NOTIFY textsChanged)
    Q_PROPERTY(pierlane::UtilityTrashSnapshot trashSnapshot READ trashSnapshot NOTIFY textsChanged)
    Q_PROPERTY(bool trashEmptyFailed READ trashEmptyFailed NOTIFY textsChanged)
    Q_PROPERTY(bool trashPolling READ trashPolling NOTIFY trashPollingChanged)
    Q_PROPERTY(QStringList listeningPorts READ listeningPorts NOTIFY textsChanged)
    Q_PROPERTY(QString lastUUID READ lastUUID WRITE setLastUUID NOTIFY textsChanged)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY textsChanged)
    Q_PROPERTY(QString hostName READ hostName NOTIFY textsChanged)
    Q_PROPERTY(QString dnsStatus READ dnsStatus NOTIFY textsChanged)
    Q_PROPERTY(QString pingStatus READ pingStatus NOTIFY textsChanged)
    Q_PROPERTY(QString terminalStatus READ terminalStatus NOTIFY textsChanged)
    Q_PROPERTY(QString micStatus READ micStatus NOTIFY textsChanged)
    Q_PROPERTY(QString diskFree READ diskFree NOTIFY textsChanged)
    Q_PROPERTY(QString lastStamp READ lastStamp NOTIFY textsChanged)
    Q_PROPERTY(QString randomHex READ randomHex NOTIFY textsChanged)
    Q_PROPERTY(QString qrStatus READ qrStatus NOTIFY textsChanged)
    Q_PROPERTY(QString lastShot READ lastShot NOTIFY textsChanged)
    Q_PROPERTY(QString portsStatus READ portsStatus NOTIFY textsChanged)
    Q_PROPERTY(QString powerLabel READ powerLabel NOTIFY textsChanged)
    Q_PROPERTY(QString powerDetail READ powerDetail NOTIFY textsChanged)
    Q_PROPERTY(QString hostPeek READ hostPeek NOTIFY textsChanged)
    Q_PROPERTY(QString localAddress READ localAddress NOTIFY textsChanged)
    Q_PROPERTY(QString netPulse READ netPulse NOTIFY textsChanged)
    Q_PROPERTY(QString loadAverage READ loadAverage NOTIFY textsChanged)
    Q_PROPERTY(QString processCount READ processCount NOTIFY textsChanged)
    Q_PROPERTY(QString finderPath READ finderPath NOTIFY textsChanged)
    Q_PROPERTY(QString revealStatus READ revealStatus NOTIFY textsChanged)
    Q_PROPERTY(QString fileURIStatus READ fileURIStatus NOTIFY textsChanged)
    Q_PROPERTY(QString shotsStatus READ shotsStatus NOTIFY textsChanged)
    Q_PROPERTY(QString brewStatus READ brewStatus NOTIFY textsChanged)
    Q_PROPERTY(QString ejectStatus READ ejectStatus NOTIFY textsChanged)
    Q_PROPERTY(QString downloadsStatus READ downloadsStatus NOTIFY textsChanged)
    Q_PROPERTY(QString caffeinateStatus READ caffeinateStatus NOTIFY textsChanged)
    Q_PROPERTY(QString systemStatus READ systemStatus NOTIFY textsChanged)
    Q_PROPERTY(double volume READ volume NOTIFY togglesChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY togglesChanged)
    Q_PROPERTY(QString wifiName READ wifiName NOTIFY togglesChanged)
    Q_PROPERTY(int clipCount READ clipCount NOTIFY clipsChanged)
    Q_PROPERTY(QString worldCity READ worldCity WRITE setWorldCity NOTIFY clockSettingsChanged)
    Q_PROPERTY(QDateTime countdownTarget READ countdownTarget WRITE setCountdownTarget NOTIFY clockSettingsChanged)
    Q_PROPERTY(QString sampledHex READ sampledHex NOTIFY sampledColorChanged)
    Q_PROPERTY(QColor sampledColor READ sampledColorOrInvalid NOTIFY sampledColorChanged)

public:
    // `defaults` keeps the world clock's city and the countdown's target
    // across launches (not owned); none: the kit's own in memory.
    explicit UtilityKit(bool preview = false, UserDefaults* defaults = nullptr, QObject* parent = nullptr);
    // `captures`: the registry of the kit's short read-only captures, which
    // the kit closes when it stops; shared with what runs captures that must
    // end with the kit's (the web search's browser query). The other
    // constructor makes one of the kit's own.
    UtilityKit(bool preview, UserDefaults* defaults, std::shared_ptr<UtilityProcessLifetime> captures,
               QObject* parent = nullptr);
    ~UtilityKit() override;

    // The registry of the kit's short captures.
    UtilityProcessLifetime& captures() const { return *m_captures; }

    bool isPreview() const { return m_preview; }

    // Starts (true) or stops (false) the kit; nothing in a preview. Active,
    // a 1.2 s tick runs while it has work (it drives the clipboard history's
    // polling and the radios' re-reading) and two
    // seconds later the first readouts and the network watch start; inactive,
    // no timer of the kit runs and no stale continuation acts. Turning on an
    // active kit, or off an inactive one, changes nothing.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // Makes the kit inactive for good: the snapshot captures and commands in
    // flight are killed and every hold is released. setActive(true) revives it.
    void stop();
    int stopCount() const { return m_stopCount; }

    static constexpr int tickIntervalMs = 1200;
    static constexpr int startupDelayMs = 2000;
    // Tests shorten the tick and the start-up delay; set while inactive.
    void setLifecycleIntervals(int tickMs, int startupMs);
    // Grows at every activation and deactivation; continuations carry it.
    quint64 activation() const { return m_activation; }
    // The tick timer, present exactly while the kit is active (running only
    // while it serves something: see setClipboardPolling).
    const QTimer* tickTimer() const { return m_tick; }
    // One tick for `activation`: nothing when that activation has ended.
    void runTick(quint64 activation);
    // The start-up work for `activation`: nothing when it has ended.
    void runStartup(quint64 activation);
    // Whether the network watch runs (from the start-up work, once a face
    // has asked for the path, until inactive).
    bool watchesNetwork() const { return m_networkWatch; }
    // A face that shows the network path asks for it when it comes on
    // screen. The watch, which loads the system's network information and
    // its libraries, starts only then: with the start-up work, or at once
    // when that has already run. A dock without such a face never loads it.
    void watchNetworkPath();
    bool networkPathWanted() const { return m_networkWanted; }
    // Starts the watch of the system's network path for `activation`; its
    // readings go to receiveNetworkPath. Empty: the watch of `networkPaths`.
    // Tests put a fake here.
    std::function<void(quint64 activation)> networkWatchStart;
    // Where the network path comes from (the network module's, handed in by
    // the owner); absent: the path cannot be known.
    std::shared_ptr<NetworkPathMonitor> networkPaths;

    // The clipboard history's hooks: polled on every tick, suspended when the
    // kit turns off. Set by the owner; empty hooks do nothing.
    std::function<void()> clipboardPoll;
    std::function<void()> clipboardSuspend;
    // Whether the clipboard history wants the tick's polls (it is enabled
    // and does not watch the pasteboard's announcements itself); true until
    // the owner says otherwise. The tick timer of an active kit runs only
    // while it serves something: these polls, or the radio re-reading once a
    // radio face has asked and the surface is visible. A dock at rest with
    // the history off or watching therefore has no 1.2 s wake-up.
    void setClipboardPolling(bool wanted);
    bool clipboardPolling() const { return m_clipboardPolling; }
    // Whether the tick timer runs now (present and started).
    bool ticking() const;

    // The background readouts (at most 2 at once, one per key).
    UtilitySnapshotWorker& snapshots() { return *m_snapshots; }

    // The network path summary and whether the path is usable.
    QString networkPath() const { return m_networkPath; }
    bool networkReady() const { return m_networkReady; }
    enum class NetworkLink { unknown, offline, needsConnection, wifi, ethernet, cellular, other };
    // "Offline", "Needs a connection", "Wi‑Fi · ready", "Ethernet · ready",
    // "Cellular · ready", "Online", or "Unavailable" with no network information.
    static QString networkSummary(NetworkLink link);
    // Publishes a path reading for `activation`; stale readings do nothing.
    void receiveNetworkPath(quint64 activation, NetworkLink link);

    // Whether a dock surface shows the kit's widgets.
    bool surfaceVisible() const { return m_surfaceVisible; }
    void setSurfaceVisible(bool visible);

    bool stayAwake() const { return m_stayAwake; }
    void setStayAwake(bool stayAwake);

    // Shows the colour sampler (`colorSampler`) with the kit's selection
    // handler; every request is counted.
    void captureColor();
    int captureColorCount() const { return m_captureColorCount; }
    int cleanLinkCount() const { return m_cleanLinkCount; }

    // --- Pasteboard text ---------------------------------------------------
    // The first 80 characters of the text a kit action last put on the
    // clipboard; empty when that text was marked concealed.
    QString latestClip() const { return m_latestClip; }
    QString linkInput() const { return m_linkInput; }
    void setLinkInput(const QString& text);
    QString cleanedLink() const { return m_cleanedLink; }
    QString lastPass() const { return m_lastPass; }

    QString wordStatus() const { return m_wordStatus; }
    QString base64Status() const { return m_base64Status; }
    QString hashStatus() const { return m_hashStatus; }
    QString jsonStatus() const { return m_jsonStatus; }
    QString encodeStatus() const { return m_encodeStatus; }
    QString decodeStatus() const { return m_decodeStatus; }
    QString caseStatus() const { return m_caseStatus; }
    QString trimStatus() const { return m_trimStatus; }
    QString sortStatus() const { return m_sortStatus; }
    QString uniqueStatus() const { return m_uniqueStatus; }
    QString reverseStatus() const { return m_reverseStatus; }
    QString slugStatus() const { return m_slugStatus; }
    QString joinStatus() const { return m_joinStatus; }
    QString wrapStatus() const { return m_wrapStatus; }
    QString extractStatus() const { return m_extractStatus; }
    QString markdownStatus() const { return m_markdownStatus; }
    QString lineStatus() const { return m_lineStatus; }
    QString titleStatus() const { return m_titleStatus; }
    QString sentenceStatus() const { return m_sentenceStatus; }
    QString invertStatus() const { return m_invertStatus; }

    // Each reads the clipboard's plain text, writes the transformed text back
    // as the clipboard's only content and reports in its status field. A
    // private clipboard item (concealed, transient, a password manager's)
    // keeps its markers and its text is never shown in a status or
    // `latestClip`. A percent encoding or decoding that fails leaves the
    // clipboard untouched and shows the failure.
    static inline const QString encodeFailedText = QStringLiteral("Could not encode");
    static inline const QString decodeFailedText = QStringLiteral("Could not decode");
    // What the settings-pane faces (Night Shift, Displays, Sound) get back:
    // this desktop has no settings pane to open.
    static inline const QString settingsUnavailableText =
        QStringLiteral("No settings pane to open on this system");
    void encodeClipboard();
    void hashClipboard();
    void urlEncodeClipboard();
    void urlDecodeClipboard();
    void toggleClipboardCase();
    void trimClipboard();
    void sortClipboardLines();
    void uniqueClipboardLines();
    void reverseClipboardLines();
    void slugClipboard();
    void joinClipboardLines();
    void wrapClipboard();
    void markdownWrapClipboard();
    void titleCaseClipboard();
    void sentenceCaseClipboard();
    void invertClipboard();
    void extractClipboardURLs();
    void countClipboardWords();
    void countClipboardLines();
    void prettyJSON();
    // Cleans `linkInput`, or the clipboard's link when that is empty, and
    // puts a non-empty result on the clipboard.
    void cleanCurrentLink();
    // Copies three random words of the pass-phrase list, marked concealed.
    void makePassphrase();

    // The rules behind the operations: pure, callable from any thread.
    static QString base64Encoded(const QString& text);
    static QString sha256(const QString& text);
    static QString percentEncoded(const QString& text);
    static QString percentDecoded(const QString& text);
    // The toggled text and whether it was lower-cased.
    static std::pair<QString, bool> toggledCase(const QString& text);
    static QString trimmed(const QString& text);
    static QString sortedLines(const QString& text);
    static QString uniqueLines(const QString& text);
    static QString reversedLines(const QString& text);
    static QString joinedLines(const QString& text);
    static QString wrapped(const QString& text, int width);
    static QString markdownQuote(const QString& text);
    static QString titleCased(const QString& text);
    static QString sentenceCased(const QString& text);
    static QString inverted(const QString& text);
    static QString slug(const QString& text);
    static QStringList urls(const QString& in);
    static QString wordSummary(const QString& text);
    static QString lineCountText(const QString& text);
    static QString prettifyJSON(const QString& text);
    static QString cleaned(const QString& text);
    // User-perceived characters (grapheme clusters).
    static int characterCount(const QString& text);
    static QString firstCharacters(const QString& text, int count);

    // --- Calculator, converter and sharing -------------------------------
    // The calculator's display ("0" at start); each key press replaces it
    // with `calculator` of the display and the key.
    QString calculatorInput() const { return m_calculatorInput; }
    void pressCalculatorKey(const QString& key);
    // The converter's number ("100") and mode (one of `unitModes`).
    QString unitInput() const { return m_unitInput; }
    void setUnitInput(const QString& text) { setText(m_unitInput, text); }
    QString unitMode() const { return m_unitMode; }
    void setUnitMode(const QString& mode) { setText(m_unitMode, mode); }
    // `convert` of `unitInput` and `unitMode`.
    QString unitResult() const;
    QString shareStatus() const { return m_shareStatus; }
    // The desktop has no share sheet or AirDrop: both put the clipboard's
    // text back as its only content ("Copied again"), keeping a private
    // item's markers; "Clipboard empty" when there is no text.
    void shareClipboard(QWidget* view = nullptr);
    void offerAirDrop() { shareClipboard(nullptr); }

    // The desk tools that compute and tell time (see UtilityCalculator.h).
    static QString calculator(const QString& input, const QString& key);
    static QString convert(const QString& input, const QString& mode);
    static const QStringList& unitModes();
    static const QStringList& worldCities();
    static QString worldTime(const QString& city, const QDateTime& at);
    static QString countdownText(const QDateTime& target, const QDateTime& now);
    static QString weekNumber(const QDate& date);

    static const QStringList& passphraseWords();
    // `count` words drawn uniformly from `words` with the system's secure
    // random source, joined by "-".
    static QString passphrase(const QStringList& words, int count);

    // --- Clip list, world clock, countdown and colour sampler --------------
    // One clip of the kit's own small list; only a preview kit fills it.
    struct ClipItem {
        QUuid id;
        QString text;
        QDateTime added;
        friend bool operator==(const ClipItem&, const ClipItem&) = default;
    };
    const QList<ClipItem>& clips() const { return m_clips; }
    int clipCount() const { return int(m_clips.size()); }
    void setClips(const QList<ClipItem>& clips);
    // Puts the clip's text back on the clipboard by the copy rule; the list
    // keeps its order.
    void copyClip(const ClipItem& clip);
    // Empties the list and shows "Clipboard is empty"; the clipboard itself
    // is left as it is.
    void clearClips();

    // The user-defaults keys of the world clock's city and the countdown's
    // target.
    static inline const QString worldCityKey = QStringLiteral("worldClockCity");
    static inline const QString countdownTargetKey = QStringLiteral("countdownTarget");
    // Read from the kit's user defaults when it is made: the stored
    // city, else "London"; the stored date, else an hour after creation.
    QString worldCity() const { return m_worldCity; }
    // Sets the city and stores it; no check of the name.
    void setWorldCity(const QString& city);
    QDateTime countdownTarget() const { return m_countdownTarget; }
    // Sets the target and stores it.
    void setCountdownTarget(const QDateTime& target);
    // The countdown's tap: the target becomes an hour after `now`.
    void resetCountdown(const QDateTime& now);

    // The last colour picked from the screen, in sRGB; nothing before the
    // first pick.
    std::optional<QColor> sampledColor() const { return m_sampledColor; }
    QColor sampledColorOrInvalid() const { return m_sampledColor.value_or(QColor()); }
    // "#" and two upper-case hexadecimal digits each for its red, green and
    // blue ("Drop a color" before the first pick).
    QString sampledHex() const { return m_sampledHex; }
    // "#RRGGBB" of a colour's sRGB components, each scaled by 255 and
    // rounded to the nearest integer, halves away from zero.
    static QString hexText(const QColor& color);

    // What a colour sampler reports: the picked colour, or nothing when the
    // user cancelled.
    using ColorHandler = std::function<void(std::optional<QColor>)>;
    // Shows a colour sampler that calls the handler once. Set by the owner
    // (the shell hands in an overlay over a still of the screen); without one
    // a request changes nothing.
    std::function<void(ColorHandler)> colorSampler;
    // The kit's selection handler: it holds the kit weakly, moves the result
    // to the kit's thread and does nothing once the kit is gone.
    ColorHandler colorSelectionHandler();
    // What the handler does with a result on the kit's thread: a colour is
    // published (converted to sRGB) with its hex text, which is copied; no
    // colour changes nothing.
    void receiveSampledColor(const std::optional<QColor>& color);

    // --- Disks, trash and clean-up ----------------------------------------
    QString cacheStatus() const { return m_cacheStatus; }
    QString trashStatus() const { return m_trashStatus; }
    // Whether an emptying of the caches or the Trash is under way.
    bool cleanupRunning() const { return m_cachesRunning || m_trashRunning; }

    // Deletes the entries of the per-user cache folder on a worker thread
    // and reports in `cacheStatus`; a second call while one runs is ignored.
    void emptyUserCaches();
    // Empties the user's freedesktop Trash (the home Trash and the Trash
    // folders on mounted volumes) on a worker thread; reports in `trashStatus`.
    void emptyTrash();

    // Whether the last emptying of the Trash left something behind (an item
    // that could not be removed, a location that could not be read); its
    // outcome is in `trashStatus`. Cleared by the next emptying that leaves
    // nothing and by a reading that finds the Trash empty.
    bool trashEmptyFailed() const { return m_trashEmptyFailed; }

    // Where emptyTrash and the Trash readings look besides the home Trash
    // folder, given that folder; runs on a worker. Tests point it at their
    // own folders. The mounted volumes are listed again only after the mount
    // table changed, not at every reading of a visible Trash.
    std::function<QStringList(const QString& homeTrash)> trashFoldersReader =
        [volumes = std::make_shared<fileCleanup::VolumeTops>()](const QString& homeTrash) {
            return fileCleanup::trashFolders(homeTrash, *volumes);
        };
    // Empties one Trash folder for emptyTrash; runs on the worker. Tests may
    // stand in an outcome of their own.
    std::function<CleanupOutcome(const QString& trashFolder)> trashFolderEmptier = fileCleanup::emptyTrashFolder;

    static QString cacheStatusText(const CleanupOutcome& outcome);
    static QString trashStatusText(const CleanupOutcome& outcome);

    // --- System toggles, readouts and commands -----------------------------
    // The programs the commands run, and the folder the "front folder"
    // actions use (an X11 session has no front file-manager window to ask:
    // the home folder). Set before the actions run.
    UtilityPrograms programs = UtilityPrograms::standard();
    std::function<QString()> frontFolderReader;

    // The keyed background commands (at most 2 at once, one per key).
    UtilityProcessWorker& commands() { return *m_commands; }
    // Opens a URL with the desktop's handler (the file manager for
    // folders); tests record the request instead.
    std::function<bool(const QUrl&)> urlOpener;

    bool wifiOn() const { return m_wifiOn; }
    bool bluetoothOn() const { return m_bluetoothOn; }
    // Whether the last radio reading found the radio at all (true until a
    // reading says otherwise).
    bool wifiPresent() const { return m_wifiPresent; }
    bool bluetoothPresent() const { return m_bluetoothPresent; }
    bool focusOn() const { return m_focusOn; }
    bool desktopHidden() const { return m_desktopHidden; }
    bool hiddenFiles() const { return m_hiddenFiles; }
    bool micMuted() const { return m_micMuted; }
    // The item count of the last Trash reading that found the Trash readable
    // (an unavailable reading leaves it as it was).
    int trashCount() const { return m_trashCount; }
    UtilityTrashSnapshot trashSnapshot() const { return m_trashSnapshot; }
    QStringList listeningPorts() const { return m_listeningPorts; }

    QString lastUUID() const { return m_lastUUID; }
    void setLastUUID(const QString& text) { setText(m_lastUUID, text); }
    QString userName() const { return m_userName; }
    void setUserName(const QString& text) { setText(m_userName, text); }
    QString hostName() const { return m_hostName; }
    QString dnsStatus() const { return m_dnsStatus; }
    QString pingStatus() const { return m_pingStatus; }
    QString terminalStatus() const { return m_terminalStatus; }
    // What the last microphone toggle did, or why it failed.
    QString micStatus() const { return m_micStatus; }
    QString diskFree() const { return m_diskFree; }
    QString lastStamp() const { return m_lastStamp; }
    QString randomHex() const { return m_randomHex; }
    QString qrStatus() const { return m_qrStatus; }
    QString lastShot() const { return m_lastShot; }
    QString portsStatus() const { return m_portsStatus; }
    QString powerLabel() const { return m_powerLabel; }
    QString powerDetail() const { return m_powerDetail; }
    QString hostPeek() const { return m_hostPeek; }
    QString localAddress() const { return m_localAddress; }
    QString netPulse() const { return m_netPulse; }
    QString loadAverage() const { return m_loadAverage; }
    QString processCount() const { return m_processCount; }
    QString finderPath() const { return m_finderPath; }
    QString revealStatus() const { return m_revealStatus; }
    QString fileURIStatus() const { return m_fileURIStatus; }
    QString shotsStatus() const { return m_shotsStatus; }
    QString brewStatus() const { return m_brewStatus; }
    QString ejectStatus() const { return m_ejectStatus; }
    QString downloadsStatus() const { return m_downloadsStatus; }
    QString caffeinateStatus() const { return m_caffeinateStatus; }
    // The outcome of the last system action that has no field of its own
    // (settings panes, locking, sleeping, hiding windows).
    QString systemStatus() const { return m_systemStatus; }
    // What went wrong the last time one action ran, empty once it last
    // succeeded (or never ran). Each face reads its own action's, so a later
    // action elsewhere never hides it.
    enum class Action { wifi, bluetooth, focus, hiddenFiles, volume, desktop, lock, sleep, openTrash, stayAwake };
    QString actionStatus(Action action) const { return m_actionStatus.value(int(action)); }

    // Puts `text` on the clipboard as its only content and shows its first
    // 80 characters in `latestClip`.
    void copyToClipboard(const QString& text);

    void toggleWiFi();
    void toggleBluetooth();
    void toggleFocus();
    // The hidden-files job; false when one is already waiting or running.
    bool toggleHiddenFiles();
    // The DNS flush job; "Flushing…" only when the worker takes it. False when
    // a flush is already waiting or running.
    bool flushDNS();
    // Toggles the default input's mute, then reads the real state back.
    void toggleMicMute();
    void toggleDesktopIcons();
    void lockScreen();
    // Asks the login manager to suspend the computer.
    void suspendSystem();
    void openDisplays();
    // The desktop's keyboard settings: as for the displays, there is no pane
    // of the system's to open here, and the kit says so.
    void openKeyboard();
    void openNightShift();
    void openSound();
    void startCaffeinate();

    // --- The system's switches behind the toggles ---------------------------
    // Handed in by the composition root (tests hand in one of their own);
    // until then every toggle answers that it is not available here.
    void setSystemControls(std::shared_ptr<SystemControls> controls);
    SystemControls& systemControls() const { return *m_systemControls; }

    // Output volume (0 to 1) and mute as last read from the system.
    double volume() const { return m_volume; }
    bool muted() const { return m_muted; }
    // The joined Wi-Fi network, "Wi-Fi" or "Off" when none was found.
    QString wifiName() const { return m_wifiName; }
    // Reads the volume and mute again (at most once a second).
    void refreshVolume();
    // Sets the output volume to `level` clamped to 0…1 (not a number gives
    // 0) and unmutes; publishes the level read back afterwards. A level asked
    // for while one is being set is set next.
    void setVolume(double level);
    void toggleMute();
    // The whole percent `setVolume` sets for `level`: clamped, then rounded
    // to the nearest (halves away from zero).
    static int volumePercent(double level);

    // Reads the radios (at most once a second) and keeps the tick re-reading
    // them every 30 seconds while the dock is visible.
    void refreshRadios();
    bool radiosRequested() const { return m_radiosRequested; }
    static constexpr double radioRefreshSeconds = 30;

    // Whether the stay-awake hold is taken, and whether the 15-minute hold runs.
    bool stayAwakeHeld() const { return m_stayAwakeHold.has_value(); }
    bool caffeinateHolding() const { return m_caffeinateHold.has_value(); }
    static constexpr int caffeinateDurationMs = 15 * 60 * 1000;
    // Tests shorten the 15-minute hold; takes effect at the next start.
    void setCaffeinateDuration(int milliseconds) { m_caffeinateDurationMs = std::max(1, milliseconds); }

    // Trash surfaces (the dock's trash slot, the trash widget) say here
    // whether they are on screen under an identity of their own. The Trash is
    // followed, and read once at the start, exactly while the kit is active,
    // `surfaceVisible` is true and some trash surface is on screen; never in
    // a preview kit. Following means: every location the last reading looked
    // at (and its "files" folder) is watched for changes, each change reads
    // again shortly after, and a reading every minute still catches what
    // the watch cannot see (a volume mounted since). Where a location cannot
    // be watched (gone, a link, no watch left) the Trash is read every 5
    // seconds instead, as a dock at rest must not wake for nothing.
    void setTrashSurfaceVisible(bool visible, const QUuid& id);
    const QSet<QUuid>& trashSurfaces() const { return m_trashSurfaces; }
    bool trashPolling() const { return m_trashPolling; }
    static constexpr int trashPollIntervalMs = 5000;
    static constexpr int trashWatchedPollIntervalMs = 60000;
    // The wait between a change seen in a watched location and the reading.
    static constexpr int trashChangeDelayMs = 150;
    // The folders watched now, and the interval of the reading timer.
    QStringList trashWatchedFolders() const;
    int trashPollInterval() const;

    // A Trash reading now, while polling is on (nothing otherwise); the
    // result updates `trashCount` and `trashSnapshot` later.
    void refreshTrash();
    // Shows the Trash, then refreshTrash(): the file manager's Trash view
    // through `gio open trash:///` where gio is installed and that succeeds,
    // else the home Trash's "files" folder (made, private, when missing)
    // through xdg-open. When neither shows it, the reason is the failure of
    // Action::openTrash and trashOpenFailed carries it. An opener still
    // running after `trashOpenerDeadlineMs` stays with the program it
    // started (xdg-open without a desktop waits for the file manager) and
    // counts as having shown the Trash.
    void openTrash();
    int trashOpenerDeadlineMs = 5000;
    // An opener of the Trash has started and not yet said how it went.
    bool trashOpening() const { return m_trashOpener != 0; }
    // $XDG_DATA_HOME/Trash/files: where the home Trash keeps its items.
    static QString trashFilesFolder();
    void ejectAllDisks();
    void emptyDownloads();
    void refreshDiskFree();
    void refreshPorts();
    void refreshPower();
    void refreshHostPeek();
    void refreshLocalIP();
    void refreshNetPulse();
    void refreshLoadAverage();
    void refreshProcessCount();
    void refreshBrewOutdated();

    void captureScreen();
    void openShotsFolder();
    void makeQR();
    void copyTimestamp();
    void copyHostName();
    void makeRandomHex();

    void copyFinderPath();
    void copyFileURI();
    void revealFinderFolder();
    // Starts the terminal with the front folder as its working directory.
    void openTerminalHere();
    // Pings the host (or link host) on the clipboard once.
    void pingClipboardHost();

    // The host to ping in clipboard text: a host name or IP literal, or the
    // host of an http/https link; nothing when the text is neither or could
    // be read as an option or by a shell.
    static std::optional<QString> pingHost(const QString& text);
    // The result text of a ping run.
    static QString pingText(const UtilityProcessResult& result);
    // The host of a link, "Copy a link" when the text is no link with a host.
    static QString hostFrom(const QString& text);
    // Decimal byte sizes: "999 B", "1 KB", "1.0 MB", "1.5 GB".
    static QString byteLabel(quint64 bytes);
    // pactl's "Mute: yes" / "Mute: no"; nothing for any other answer.
    static std::optional<bool> muteState(const QString& pactlOutput);
    // The user's short login name.
    static QString shortUserName();

    // --- Readouts and removable disks -----------------------------------------
    // Where the readouts and the disk list come from. Each runs on the
    // snapshot worker, off the main thread, and must touch nothing of the
    // kit; the defaults read the system (/proc, /sys, the mount table).
    // Tests hand in fixtures.
    struct ReadoutSources {
        std::function<std::pair<QString, QString>()> power;
        std::function<QString()> localIP;
        std::function<QString()> netPulse;
        std::function<QString()> loadAverage;
        std::function<QString()> processCount;
        std::function<QString()> diskFree;
        std::function<QList<utilityFileSnapshot::Disk>()> disks;
    };
    static ReadoutSources systemReadoutSources();
    ReadoutSources readoutSources = systemReadoutSources();
    // The program that unmounts and powers off a removable volume (udisksctl
    // of UDisks2); unset: looked up on PATH at each eject, empty: none.
    std::optional<QString> ejectProgram;

    // The names of the removable volumes of the last disk reading.
    QStringList mountedDisks() const { return m_mountedDisks; }
    // Reads the removable volumes again (at most once a second).
    void refreshDisks();
    // "5:07" or "3d 4h": the time since the system started, at `now`.
    static QString uptimeText(const QDateTime& now);
    // The status of emptyDownloads: "Trashed 3", "Already empty", "No Downloads",
    // "Trashed 2 · 1 failed", "Could not move 1", "Could not read Downloads".
    static QString downloadsStatusText(const CleanupOutcome& outcome);
    // The entries of the user's cache folder that emptyUserCaches keeps: the
    // program's own cache folder (in use while the others are cleared).
    static QStringList keptCacheEntries(const QString& cacheFolder, const QString& ownCacheFolder);

    // --- Capture, front folder, ports, brew and QR --------------------------
    // The screen the capture grabs (the shell hands in the session's); none:
    // capture is not available here.
    std::shared_ptr<ScreenCapture> screenCapture;
    // Where captures go: the Desktop folder, else the home folder. Tests
    // point it at a folder of their own.
    std::function<QString()> shotsFolderReader;
    // Shows a folder selected in the file manager; tests record the request.
    std::function<void(const QString& path)> folderRevealer;
    // The desktop's file manager the store hands in, used when no
    // folderRevealer is set; neither: the folder is not shown.
    FileReveal* fileReveal = nullptr;
    // Where brew is looked for, first match wins (tests use their own).
    QStringList brewLocations = {QStringLiteral("/opt/homebrew/bin/brew"), QStringLiteral("/usr/local/bin/brew"),
                                 QStringLiteral("/home/linuxbrew/.linuxbrew/bin/brew")};

    static inline const QString noFolderText = QStringLiteral("No file manager window");
    // Reads the front folder into `finderPath` on the snapshot worker.
    void refreshFinderPath();
    // "PierLane-2026-12-15T05-57-46Z.png" for that moment (taken in UTC).
    static QString shotFileName(const QDateTime& moment);
    // Writes `image` as PNG under `name` in `folder` without ever replacing a
    // file: a name already taken becomes "name (2).png", "name (3).png", ...
    // The file name written, or nothing when no file could be created.
    static std::optional<QString> writeShot(const QString& folder, const QString& name, const QImage& image);
    // The folder answer as a file URI; "No file manager window" when it is no
    // absolute path.
    static QString fileURI(const QString& text);
    // The listening TCP sockets of /proc/net/tcp and tcp6 tables, each as
    // "command · address:port" (just the address when the owner is not
    // known), first occurrence only, at most 8.
    static QStringList listeningPortEntries(const QList<QByteArray>& tables, const QHash<QString, QString>& commandByInode);
    // The same read from this system (blocking).
    static QStringList readListeningPorts();
    // The result text of a brew outdated run.
    static QString brewOutdatedText(const UtilityProcessResult& result);
    // Whether clipboard text looks like a secret (key blocks, password or key
    // assignments, known token forms, web tokens, bearer credentials, long
    // letter-and-digit runs): such text is never sent anywhere.
    static bool looksSecret(const QString& text);
    // The QR code (error correction M, 4-module quiet zone) of the UTF-8
    // bytes of `text`; a null image when the text cannot be encoded.
    static QImage qrImage(const QString& text);

signals:
    // The kit was turned on: readings dropped while it was off are asked
    // for again by the faces on screen.
    void activated();
    void surfaceVisibleChanged();
    void networkChanged();
    void trashPollingChanged();
    void stayAwakeChanged();
    void latestClipChanged();
    // Any of the status and result texts changed.
    void textsChanged();
    // Any of the system toggles' states changed.
    void togglesChanged();
    void clipsChanged();
    // The world clock's city or the countdown's target changed.
    void clockSettingsChanged();
    // The sampled colour and its hex text changed.
    void sampledColorChanged();
    // The Trash could not be shown; `message` says why.
    void trashOpenFailed(const QString& message);

private:
    struct ClipboardText {
        QString text;
        // The item is private: marked concealed, transient, a password
        // manager's, ... by the types in `markers` (with their data).
        bool concealed = false;
        QList<std::pair<QString, QByteArray>> markers;
    };
    // What a transform makes of the text: nothing when it failed (the
    // clipboard is left alone), and the status to show.
    struct TransformResult {
        std::optional<QString> text;
        QString status;
    };
    ClipboardText readClipboard() const;
    void writeClipboard(const QString& text, bool concealed);
    // Writes `text` with the privacy markers of the item it was made from.
    void writeClipboard(const QString& text, const ClipboardText& source);
    void setText(QString& field, const QString& value);
    // Reads the clipboard; empty text gives "Clipboard empty" in `status`,
    // otherwise the rule's text (if any) is written back and its status shown.
    // The rule receives the text and whether the item is private.
    template <typename Rule>
    void transform(QString& status, Rule rule);
    // Turns a radio to the opposite of what `field` shows, as the keyed job
    // `key`; on success shows the target at once and reads the radios again.
    void toggleRadio(const QString& key, Action action, bool UtilityKit::*field,
                     SystemControlOutcome (SystemControls::*set)(const SystemCommandRunner&, bool),
                     const QString& unavailableText, const QString& failedText);
    void setFlag(bool& field, bool value);
    // Records the outcome of `action`: `failure` empty when it succeeded.
    void setActionStatus(Action action, const QString& failure);
    // The steps of openTrash: the Trash folder through xdg-open; one opener
    // started (`last`: nothing is tried after it); its end.
    void openTrashFolder();
    void startTrashOpener(const QString& program, const QStringList& arguments, bool last);
    void trashOpenerEnded(quint64 opener, bool last, std::optional<int> status, const QString& startError);
    void failTrashOpen(const QString& message);
    // Drops the handles of programs that ended (each reaped by its handle).
    void forgetEndedPrograms();
    // Runs one command as a job of `commands` under `key`; false when refused.
    bool command(const QString& key, const QString& program, const QStringList& arguments, double timeout,
                 std::function<void(UtilityKit&, const UtilityProcessResult&)> receive);
    QString frontFolder() const;
    void applySamples();
    // Turns Trash polling on or off from its three conditions.
    void applyTrashGate();
    // Starts or stops the tick timer of an active kit by what it serves.
    void applyTickGate();
    void receiveTrashSnapshot(const UtilityTrashSnapshot& snapshot);
    void startNetworkWatch();
    void stopNetworkWatch();
    void readNetworkPath(quint64 activation);
    // The toggles' shared steps.
    void requestRadioReading();
    // `changesAtRequest` is m_radioChanges when the reading was asked for.
    void receiveRadios(const UtilityRadioSnapshot& snapshot, quint64 changesAtRequest);
    void requestHiddenFilesReading();
    void publishAudioLevel(const SystemAudioLevel& level);
    void startVolumeJob(int percent);
    void releaseStayAwakeHold();
    void endCaffeinate();

    bool m_preview = false;
    UserDefaults* m_defaults = nullptr;
    quint64 m_activation = 0;
    QTimer* m_tick = nullptr;
    bool m_clipboardPolling = true;
    QTimer* m_startup = nullptr;
    int m_tickIntervalMs = tickIntervalMs;
    int m_startupDelayMs = startupDelayMs;
    bool m_networkWatch = false;
    std::unique_ptr<NetworkPathWatch> m_pathWatch;
    bool m_networkWanted = false;
    QString m_networkPath = QStringLiteral("Checking link");
    bool m_networkReady = false;
    bool m_active = false;
    bool m_surfaceVisible = false;
    bool m_stayAwake = false;
    int m_stopCount = 0;
    int m_captureColorCount = 0;
    int m_cleanLinkCount = 0;

    QString m_latestClip = QStringLiteral("Clipboard is empty");
    QString m_linkInput;
    QString m_cleanedLink;
    QString m_lastPass = QStringLiteral("Tap to copy");
    QString m_wordStatus = QStringLiteral("Copy text first");
    QString m_base64Status = QStringLiteral("Encode clip");
    QString m_hashStatus = QStringLiteral("Hash clip");
    QString m_jsonStatus = QStringLiteral("Pretty-print JSON");
    QString m_encodeStatus = QStringLiteral("Encode clip");
    QString m_decodeStatus = QStringLiteral("Decode clip");
    QString m_caseStatus = QStringLiteral("Toggle case");
    QString m_trimStatus = QStringLiteral("Trim clip");
    QString m_sortStatus = QStringLiteral("Sort lines");
    QString m_uniqueStatus = QStringLiteral("Unique lines");
    QString m_reverseStatus = QStringLiteral("Reverse lines");
    QString m_slugStatus = QStringLiteral("Slug clip");
    QString m_joinStatus = QStringLiteral("Join lines");
    QString m_wrapStatus = QStringLiteral("Wrap clip");
    QString m_extractStatus = QStringLiteral("Extract URLs");
    QString m_markdownStatus = QStringLiteral("Wrap as quote");
    QString m_lineStatus = QStringLiteral("Count lines");
    QString m_titleStatus = QStringLiteral("Title case");
    QString m_sentenceStatus = QStringLiteral("Sentence case");
    QString m_invertStatus = QStringLiteral("Invert clip");
    QString m_calculatorInput = QStringLiteral("0");
    QString m_unitInput = QStringLiteral("100");
    QString m_unitMode = QStringLiteral("°C → °F");
    QString m_shareStatus = QStringLiteral("Share clip");
    QString m_cacheStatus = QStringLiteral("User caches");
    QString m_trashStatus = QStringLiteral("Empty Trash");

    std::unique_ptr<SerialWorker> m_cleanup;
    bool m_cachesRunning = false;
    bool m_trashRunning = false;

    bool m_wifiOn = true;
    bool m_bluetoothOn = true;
    bool m_wifiPresent = true;
    bool m_bluetoothPresent = true;
    // By Action.
    QHash<int, QString> m_actionStatus;
    bool m_focusOn = false;
    bool m_desktopHidden = false;
    bool m_hiddenFiles = false;
    bool m_micMuted = false;
    int m_trashCount = 0;
    UtilityTrashSnapshot m_trashSnapshot = UtilityTrashSnapshot::unavailable();
    bool m_trashEmptyFailed = false;
    QSet<QUuid> m_trashSurfaces;
    bool m_trashPolling = false;
    // Grows at every change of `m_trashPolling`; readings of an older one are dropped.
    quint64 m_trashGeneration = 0;
    QTimer* m_trashTimer = nullptr;
    QFileSystemWatcher* m_trashWatch = nullptr;
    QTimer* m_trashChange = nullptr;
    // Watches `locations` (those of the last reading) while polling, and
    // sets the reading timer's interval by whether all could be watched.
    void watchTrash(const QStringList& locations);
    void unwatchTrash();
    QStringList m_listeningPorts;
    QString m_lastUUID = QStringLiteral("Tap to copy");
    QString m_userName = QStringLiteral("User");
    QString m_hostName = QStringLiteral("This computer");
    QString m_dnsStatus = QStringLiteral("Flush cache");
    QString m_pingStatus = QStringLiteral("Copy a host");
    QString m_terminalStatus = QStringLiteral("Open here");
    QString m_micStatus;
    QString m_diskFree = QStringLiteral("Checking");
    QString m_lastStamp = QStringLiteral("Tap to copy ISO time");
    QString m_randomHex = QStringLiteral("#4C8DFF");
    QString m_qrStatus = QStringLiteral("Copy a link first");
    QString m_lastShot = QStringLiteral("Capture screen");
    QString m_portsStatus = QStringLiteral("Scan listening ports");
    QString m_powerLabel = QStringLiteral("Power");
    QString m_powerDetail = QStringLiteral("Checking");
    QString m_hostPeek = QStringLiteral("Copy a link");
    QString m_localAddress = QStringLiteral("No address");
    QString m_netPulse = QStringLiteral("Checking");
    QString m_loadAverage = QStringLiteral("\u2014");
    QString m_processCount = QStringLiteral("\u2014");
    QString m_finderPath = QStringLiteral("Front file manager window");
    QString m_revealStatus = QStringLiteral("Reveal folder");
    QString m_fileURIStatus = QStringLiteral("Copy file URI");
    QString m_shotsStatus = QStringLiteral("Open folder");
    QString m_brewStatus = QStringLiteral("Check brew");
    QString m_ejectStatus = QStringLiteral("No extra disks");
    QString m_downloadsStatus = QStringLiteral("Move to Trash");
    QString m_caffeinateStatus = QStringLiteral("15-minute hold");
    QString m_systemStatus;

    // Programs started to live on their own (terminals, the awake hold,
    // the Trash's openers); kept so that each is reaped when it ends.
    std::vector<std::unique_ptr<ChildProcess>> m_launched;
    // The Trash opener whose end is awaited (0: none) and its handle.
    quint64 m_trashOpener = 0;
    quint64 m_trashOpeners = 0;
    ChildProcess* m_trashOpenerProcess = nullptr;

    // The system's switches and what the toggles keep of them.
    std::shared_ptr<SystemControls> m_systemControls;
    double m_volume = 0.5;
    QString m_wifiName = QStringLiteral("Wi-Fi");
    bool m_muted = false;
    // A volume asked for while another was being set, in whole percent.
    std::optional<int> m_nextVolumePercent;
    bool m_radiosRequested = false;
    // Counts the radio and focus changes the kit made. A reading asked for
    // before the latest of them may have seen the old state: it is dropped
    // and a fresh one follows.
    quint64 m_radioChanges = 0;
    bool m_radioFollowUpPending = false;
    // Uptime in seconds before which the tick asks for no radio reading.
    double m_nextRadioRefresh = 0;
    std::optional<quint32> m_stayAwakeHold;
    std::optional<quint32> m_caffeinateHold;
    QTimer* m_caffeinateExpiry = nullptr;
    int m_caffeinateDurationMs = caffeinateDurationMs;
    std::unique_ptr<UtilityProcessWorker> m_commands;
    std::unique_ptr<UtilitySnapshotWorker> m_snapshots;
    std::shared_ptr<UtilityProcessLifetime> m_captures;

    // Readouts and removable disks.
    QStringList m_mountedDisks;
    // Grows at every change of the clipboard once the host peek has looked;
    // a peek whose clipboard changed meanwhile is dropped.
    quint64 m_clipboardChanges = 0;
    bool m_clipboardWatched = false;
    // Reads the stored city and target, and gives a preview kit the samples
    // of the clip list, the calculator, the converter and the sampler.
    void loadFaceState();
    QList<ClipItem> m_clips;
    QString m_worldCity = QStringLiteral("London");
    QDateTime m_countdownTarget;
    std::optional<QColor> m_sampledColor;
    QString m_sampledHex = QStringLiteral("Drop a color");
};

} // namespace pierlane
