#pragma once

// The clipboard history: owns the list in memory, notices each change of the
// general pasteboard, captures the copy in a child run of this program on a
// serial capture queue, inserts the item, saves the list through the store a
// short while after the last change, writes items back to a pasteboard and
// fetches link previews on a serial preview queue.
//
// A pasteboard that announces its changes (X11 does) is watched: each
// announced change is looked at once, as a poll would, and changes that come
// while a capture runs are looked at together when it ends. One that only
// counts is polled on the utility kit's tick. Either way the service has no
// timer of its own for noticing changes.
//
// Everything here belongs to the main thread. Background results come back
// to it and are dropped when stale: a generation (bumped by clear, enable,
// pause, resume and suspend) retires captures, a load generation (bumped by
// clear, enable and disable only) retires loads, each job's token
// (identity and cancelled flag) retires captures and previews, and a
// revision (bumped by every publish and clear) decides whether a late save
// or clear failure is still worth a status line.
//
// What is on disk is never thrown away by accident: while the saved history
// could not be read the service saves nothing and reads again later; a
// damaged file is set aside by the store; a file of a newer version is left
// as it is. A clear is reported only once the file is gone; until then the
// purge stays pending (kept in the user defaults) and is tried again at
// launch and on every enable or disable, its failure shown in the status.

#include "clipboard/ClipboardManagerHistory.h"
#include "clipboard/ClipboardManagerItem.h"
#include "clipboard/ClipboardManagerLinkPreview.h"
#include "clipboard/ClipboardManagerSessionGuard.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace pierlane {

class ClipboardManagerCache;
class ClipboardManagerCaptureSession;
struct ClipboardManagerCacheLoad;
enum class ClipboardManagerCacheResult;
class Pasteboard;
class SerialWorker;
class UserDefaults;
class UtilityProcessCancellation;

// What the service uses of the system; the composition root passes the real
// ones, tests in-memory ones. Everything may be left empty: without
// defaults nothing is remembered, without a store nothing is saved, without
// a pasteboard nothing is captured or copied.
struct ClipboardManagerServiceEnvironment {
    UserDefaults* defaults = nullptr;
    std::shared_ptr<ClipboardManagerCache> cache;
    // The general pasteboard; must outlive the service.
    Pasteboard* pasteboard = nullptr;
    // Makes the session guard on the first poll while enabled; empty: none.
    std::function<std::unique_ptr<ClipboardManagerSessionGuard>(ClipboardManagerSessionGuard::Changed)> sessionGuard;
    // Whether presentation mode hides the application's overlays now.
    std::function<bool()> presentationMode;
    // The program run in its snapshot mode; empty: this process's executable.
    QString executable;
    // Runs the snapshot child (blocking, on the capture queue); empty:
    // ClipboardManagerProcess::read.
    std::function<std::optional<QByteArray>(const QString& executable, const QStringList& arguments, int limit,
                                            double timeout, UtilityProcessCancellation& cancellation)>
        readSnapshot;
    // Reads the copies through one watching child that lives as long as
    // capture may run (ClipboardManagerCaptureSession), instead of one child
    // per change: every copy that stays long enough to be read is kept, in
    // order, however fast the copies follow each other. `readSnapshot` is
    // then not used. The application's way with a pasteboard that announces
    // its changes.
    bool watchInChild = false;
    // Fetches a link's preview (blocking, on the preview queue); empty:
    // ClipboardManagerPreviewFetcher::fetch.
    std::function<std::optional<ClipboardManagerPreviewResult>(const QString& link,
                                                               UtilityProcessCancellation& cancellation)>
        fetchPreview;
    // The debounce of saves after the last change.
    int saveDelayMs = 250;
    // How long after a failed read the saved history is read again.
    int readRetryMs = 30000;
    // A monotonic clock in milliseconds; empty: the system's.
    std::function<qint64()> clock;
};

class ClipboardManagerService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    Q_PROPERTY(bool previewsEnabled READ previewsEnabled WRITE setPreviewsEnabled NOTIFY previewsEnabledChanged)
    Q_PROPERTY(int historyCap READ historyCap WRITE setHistoryCap NOTIFY historyCapChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool keptOnDisk READ keptOnDisk NOTIFY keptOnDiskChanged)

public:
    static inline const QString enabledKey = QStringLiteral("clipboardManager.enabled");
    static inline const QString pausedKey = QStringLiteral("clipboardManager.paused");
    static inline const QString previewsKey = QStringLiteral("clipboardManager.previews");
    static inline const QString capKey = QStringLiteral("clipboardManager.cap");
    // Set while a clear of the saved history has not yet succeeded.
    static inline const QString purgeKey = QStringLiteral("clipboardManager.purgePending");

    // An inert service: nothing remembered, saved, captured or copied.
    explicit ClipboardManagerService(QObject* parent = nullptr);
    explicit ClipboardManagerService(ClipboardManagerServiceEnvironment environment, QObject* parent = nullptr);
    // A synthetic history for previews: in memory only, enabled, loaded at
    // once from `previewItems` (ordered and capped like a restore); it never
    // captures, saves, writes the pasteboard or uses the network.
    explicit ClipboardManagerService(const QList<ClipboardManagerItem>& previewItems, QObject* parent = nullptr);
    // Cancels the running jobs; a pending save is written before it returns.
    ~ClipboardManagerService() override;

    bool isPreview() const { return m_preview; }
    bool enabled() const { return m_enabled; }
    // Switches the history on or off with the current pasteboard as baseline.
    void setEnabled(bool enabled);
    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    bool previewsEnabled() const { return m_previewsEnabled; }
    int historyCap() const { return m_historyCap; }
    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    std::optional<QUuid> fetchingID() const { return m_fetchingID; }
    std::optional<QUuid> selectedID() const { return m_selectedID; }
    // The history, newest first.
    QList<ClipboardManagerItem> items() const { return m_items; }
    // The one status line; none when there is nothing to say.
    std::optional<QString> status() const { return m_status; }
    // Whether the history is kept on disk: false from a failed save until a
    // save succeeds, while the saved history cannot be read, and while a
    // newer version's history is kept in its place. A later status (a copy,
    // a fetch) replaces the sentence in the status line; this one stays.
    bool keptOnDisk() const { return !m_notKeptText; }
    // The sentence saying why the history is not kept on disk; none while it is.
    std::optional<QString> notKeptText() const { return m_notKeptText; }
    // Capture may run: not a preview, enabled, not paused, not loading and
    // the session guard does not hold it back.
    bool shouldCapture() const;
    // The general pasteboard's change count now; 0 without one.
    qint64 pasteboardBaseline() const;
    // The last general-pasteboard change count taken account of; none when
    // the next allowed poll only records a baseline.
    std::optional<qint64> observedCount() const { return m_observedCount; }
    // Whether a capture job is in flight.
    bool capturing() const { return bool(m_captureToken); }
    // Whether the watching child (watchInChild) follows the pasteboard now;
    // its process id, 0 when none runs.
    bool watchingInChild() const;
    // How many times the watching child has caught up with the copies
    // announced to it (ClipboardManagerCaptureSession::caughtUp); 0 when none runs.
    int watchingChildCaughtUp() const;
    qint64 watchingChildPid() const;
    // The session guard's last verdict: capture must pause.
    bool sessionHidden() const { return m_sessionHidden; }
    // Whether a clear of the saved history still waits to succeed.
    bool purgePending() const { return m_purgePending; }

    // Whether the service watches the pasteboard's announcements itself:
    // then no one needs to poll it.
    bool watchesChanges() const { return m_watching; }

    // Starts reading the saved history (once, while enabled).
    void open();
    // One poll; the utility kit calls it on each tick of a history that is
    // not watched, and a watched history runs it on each announcement.
    void pollFromExistingTimer();
    // Stops capture work; the utility kit calls it when it stops.
    void suspend();
    // Writes the item back; no pasteboard means the general one. True when written.
    bool copy(const QUuid& id, Pasteboard* pasteboard = nullptr);
    void remove(const QUuid& id);
    // Empties the history and deletes the saved one; what is on the
    // pasteboard at `baseline` is not captured afterwards.
    void clear(std::optional<qint64> baseline);
    // Switches the history off; what is on the pasteboard at `baseline` is
    // not captured afterwards.
    void disableHistory(std::optional<qint64> baseline);
    void enableHistory(std::optional<qint64> baseline);
    void setPaused(bool paused, std::optional<qint64> baseline);
    // 25, 50 or 100; anything else is ignored.
    void setHistoryCap(int cap);
    void setPreviewsEnabled(bool enabled);
    void select(const std::optional<QUuid>& id);
    void requestPreview(const QUuid& id);
    void cancelPreview();

signals:
    void enabledChanged();
    void pausedChanged();
    void previewsEnabledChanged();
    void historyCapChanged();
    void loadingChanged();
    void fetchingIDChanged();
    void itemsChanged();
    void statusChanged();
    void keptOnDiskChanged();

private:
    using Token = std::shared_ptr<UtilityProcessCancellation>;

    qint64 now() const;
    // shouldCapture(), and the screen is not being presented.
    bool captureAllowedNow() const;
    // The listed item with `id`; nothing when there is none.
    const ClipboardManagerItem* findItem(const QUuid& id) const;
    void setStatus(const std::optional<QString>& status);
    void setNotKeptText(const std::optional<QString>& text);
    void setItems(const QList<ClipboardManagerItem>& items);
    void setLoading(bool loading);
    void setFetchingID(const std::optional<QUuid>& id);
    void setEnabledValue(bool enabled);
    void setPausedValue(bool paused);
    void store(const QString& key, const QVariant& value);
    void publishSwitch();
    void publish();
    void scheduleSave();
    void runSave();
    void landLoad(quint64 generation, const ClipboardManagerCacheLoad& load);
    void startCapture(qint64 count, const std::function<QStringList()>& readTypes,
                      const std::optional<QString>& owner);
    void landCapture(const Token& token, quint64 generation, qint64 count,
                     const std::optional<ClipboardManagerItem>& item);
    void landPreview(const Token& token, const QUuid& id, const std::optional<ClipboardManagerPreviewResult>& result);
    // Clears the saved history; `success` is the status once the file is gone.
    void purge(const std::optional<QString>& success);
    void clearHistory(std::optional<qint64> baseline, const QString& success);
    void setPurgePending(bool pending);
    void cancelCapture();
    // The watching child: started on an allowed look, ended with every
    // change of generation and whenever capture may not run.
    void startSession();
    void stopSession();
    void landSession(quint64 generation, const std::optional<ClipboardManagerItem>& item, bool initial);
    void sessionEnded(quint64 generation);
    // A watched history looks at the pasteboard once the event loop comes
    // round: after an announced change, a capture's end, a load's end or a
    // new verdict of the session guard. Several requests before then are
    // one look.
    void lookSoon();
    // Sets the last change count taken account of; none: the next look only
    // records one.
    void takeBaseline(std::optional<qint64> baseline);

    ClipboardManagerServiceEnvironment m_environment;
    bool m_watching = false;
    bool m_lookPending = false;
    bool m_preview = false;
    bool m_enabled = false;
    bool m_paused = false;
    bool m_previewsEnabled = false;
    int m_historyCap = 50;
    bool m_loading = false;
    std::optional<QUuid> m_fetchingID;
    std::optional<QString> m_status;
    ClipboardManagerHistory m_history;
    QList<ClipboardManagerItem> m_items;

    bool m_loaded = false;
    std::optional<qint64> m_observedCount;
    quint64 m_generation = 0;
    // Only a clear, switching on or switching off makes a running load stale:
    // pausing or suspending capture leaves it to land.
    quint64 m_loadGeneration = 0;
    quint64 m_revision = 0;
    Token m_captureToken;
    Token m_previewToken;
    std::optional<QUuid> m_selectedID;
    std::unique_ptr<ClipboardManagerSessionGuard> m_sessionGuard;
    bool m_sessionHidden = false;

    // The saved history could not be read: nothing is saved until it is.
    bool m_readFailed = false;
    qint64 m_readRetryAt = 0;
    // The saved history belongs to a newer version: nothing replaces it.
    bool m_newerKept = false;
    bool m_purgePending = false;
    std::optional<QString> m_notKeptText;
    // The pending debounced save: its items and revision.
    QTimer* m_saveTimer = nullptr;
    QList<ClipboardManagerItem> m_saveItems;
    quint64 m_saveRevision = 0;

    std::unique_ptr<ClipboardManagerCaptureSession> m_session;
    // A child that could not start or ended by itself is started again no
    // sooner than this.
    qint64 m_sessionRetryAt = 0;
    quint64 m_sessionSerial = 0;
    // The change count the running child was started from.
    qint64 m_sessionBaseline = 0;

    std::unique_ptr<SerialWorker> m_captureQueue;
    std::unique_ptr<SerialWorker> m_previewQueue;
    std::unique_ptr<SerialWorker> m_storeQueue;
};

} // namespace pierlane
