#pragma once

// The one service behind the stopwatch, water, habit, recording and file
// search widgets: it holds their state for the faces to read and performs
// their actions. The stopwatch accumulates across start and stop; the water
// reminder keeps a deadline in the user defaults and a desktop notice every
// 30 minutes from it; habit days are a growing set of day keys, also kept in
// the user defaults. The voice recording (a take at a time into the Music
// folder, with a level meter sampled while a recording widget is shown) and
// the file search live in their own source files.

#include "platform/PermissionProvider.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTimer;
class QUrl;

namespace pierlane {

class AudioCapture;
class AudioRecorder;
class UserDefaults;
class UserNotifications;

class ProductivityService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool metersVisible READ metersVisible WRITE setMetersVisible NOTIFY metersVisibleChanged)
    Q_PROPERTY(std::optional<QString> status READ status WRITE setStatus NOTIFY statusChanged)

public:
    static inline const QString habitDaysKey = QStringLiteral("habitDays");
    static inline const QString waterDeadlineKey = QStringLiteral("waterDeadline");
    static inline const QString waterIdentifier = QStringLiteral("water");
    static inline const QString waterTitle = QStringLiteral("Time for water");
    static inline const QString waterBody = QStringLiteral("Take a moment to hydrate.");
    static inline const QString waterFailedMessage = QStringLiteral("Could not schedule water reminder");
    static inline const QString waterRefusedMessage =
        QStringLiteral("Water timer started; enable notifications for alerts.");
    // The water reminder's cycle, in seconds.
    static constexpr double waterInterval = 1800;

    // What the service is handed besides the defaults.
    struct Environment {
        // The desktop's notifications; none: a water reminder cannot be
        // scheduled and says so.
        UserNotifications* notifications = nullptr;
        // The current moment; absent: the system clock.
        std::function<QDateTime()> now;
        // Voice capture; none: a recording cannot be made and says so.
        std::shared_ptr<AudioCapture> audioCapture;
        // Asked for microphone access before each take; none: granted.
        std::shared_ptr<PermissionProvider> permissions;
        // The user's Music folder; absent: the system's first music location.
        std::function<QString()> musicFolder;
        // Opens a file or folder location; absent: the desktop's opener.
        std::function<bool(const QUrl&)> openUrl;
    };

    // User defaults of its own in memory, no notifications, the system clock.
    explicit ProductivityService(bool preview = false, QObject* parent = nullptr);
    // `defaults` null: the service's own in memory.
    ProductivityService(bool preview, UserDefaults* defaults, Environment environment, QObject* parent = nullptr);
    ~ProductivityService() override;

    bool isPreview() const { return m_preview; }
    QDateTime now() const;

    // Hands in the notifications later (the shell makes them after the
    // store); a stored water deadline then gets its next notice armed.
    void setNotifications(UserNotifications* notifications);

    // The status line shared by the productivity widgets; absent when none.
    const std::optional<QString>& status() const { return m_status; }
    void setStatus(const std::optional<QString>& status);

    // Stopwatch. The widget resets it by writing both values directly.
    const std::optional<QDateTime>& stopwatchStart() const { return m_stopwatchStart; }
    double stopwatchElapsed() const { return m_stopwatchElapsed; }
    void setStopwatchStart(const std::optional<QDateTime>& start);
    void setStopwatchElapsed(double seconds);
    bool stopwatchRunning() const { return m_stopwatchStart.has_value(); }
    // Starts a stopped stopwatch, or adds the running segment and stops it.
    void toggleStopwatch();
    // The reading at a moment; not clamped, so a moment before the start of
    // the running segment gives less than the accumulated time.
    double elapsed(const QDateTime& at) const;

    // Habits.
    const QSet<QString>& habitDays() const { return m_habitDays; }
    // Year, month and day of the moment in the local calendar, without
    // leading zeros, joined by "-" (2026-3-7).
    static QString dayKey(const QDateTime& moment);
    static QString dayKey(const QDate& day);
    bool isHabitDone(const QDate& day) const { return m_habitDays.contains(dayKey(day)); }
    // Marks the moment's day done, or clears it when it was done, and stores
    // the whole set.
    void toggleHabit(const QDateTime& moment);

    // Water.
    const std::optional<QDateTime>& waterDeadline() const { return m_waterDeadline; }
    // Publishes the deadline the water face counts down to; it schedules and
    // stores nothing (the reminder's own actions do), so sample states can
    // show one.
    void setWaterDeadline(const std::optional<QDateTime>& deadline);
    // A deadline 30 minutes ahead, stored, with a notice every 30 minutes
    // from it; calling again restarts the cycle.
    void remindWater();
    // Clears and forgets the deadline and withdraws the pending notice.
    void cancelWater();
    int cancelWaterCount() const { return m_cancelWaterCount; }
    // Seconds from `now` to the next notice of a cycle that falls due at
    // `deadline` and every 30 minutes after it; at least 1.
    static double waterNoticeInterval(const QDateTime& deadline, const QDateTime& now);

    // Voice recording.
    static inline const QString recordingsFolderName = QStringLiteral("PierLane Recordings");
    static inline const QString microphoneRefusedMessage = QStringLiteral("Allow microphone access in Settings");
    static inline const QString microphoneFailedMessage = QStringLiteral("Microphone could not start");
    static inline const QString microphoneChangedMessage =
        QStringLiteral("Microphone access changed. The recording was stopped and saved.");
    static inline const QString noCaptureMessage = QStringLiteral("No microphone is available");
    static inline const QString saveFailedMessage = QStringLiteral("The recording could not be saved");
    static inline const QString searchUnavailableMessage =
        QStringLiteral("File search is not available on this system");
    static constexpr int levelCount = 20;
    static constexpr double levelFloor = 0.05;
    static constexpr int meterIntervalMs = 100;

    // Hands in the capture and the permission provider later (the shell
    // makes them after the store).
    void setAudioCapture(std::shared_ptr<AudioCapture> capture, std::shared_ptr<PermissionProvider> permissions);

    bool recording() const { return m_recording; }
    bool recordingPaused() const { return m_recordingPaused; }
    // A start is pending (microphone access being asked).
    bool recordingRequested() const { return m_recordingRequest != 0; }
    double recordingTime() const { return m_recordingTime; }
    const QList<double>& levels() const { return m_levels; }
    // The file of the latest take; kept after it stopped.
    const std::optional<QString>& recordingPath() const { return m_recordingPath; }
    bool meterRunning() const { return m_meterTimer != nullptr; }
    // Begins a take: asks for microphone access, then records into a new
    // file of the recordings folder. Returns at once.
    void startRecording();
    // Pauses a running take, or resumes a paused one.
    void pauseRecording();
    // One meter reading (the meter timer's tick).
    void sampleRecording();
    // A level from an average power in decibels: 10^(power / 30), at least
    // the floor.
    static double level(double power);
    // "Saved Recording-1.m4a in Music/PierLane Recordings".
    static QString savedMessage(const QString& fileName);
    // The microphone's access changed: a running take stops when it was lost.
    void microphoneAccessChanged(bool allowed);

    // File search.
    const QString& fileQuery() const { return m_fileQuery; }
    void setFileQuery(const QString& query);
    // A blank query opens the home folder; no file manager here takes a
    // search, so any other query says search is unavailable.
    void findFiles();

    // Whether a recording widget with level meters is shown.
    bool metersVisible() const { return m_metersVisible; }
    void setMetersVisible(bool visible);
    // Runs or ends the level-meter timer for metersVisible and the recording.
    void updateMeterTimer();
    // Cancels a pending recording request and stops a running recording;
    // the saved message shows only for a take that ended with its file
    // written and closed cleanly.
    void stopRecording();

    int meterUpdates() const { return m_meterUpdates; }
    int stopRecordingCount() const { return m_stopRecordingCount; }

signals:
    void metersVisibleChanged();
    void statusChanged();
    void stopwatchChanged();
    void habitDaysChanged();
    void waterDeadlineChanged();
    void recordingChanged();
    void recordingTimeChanged();
    void levelsChanged();
    void fileQueryChanged();

private:
    void restore();
    void watchDeliveries();
    // Schedules the next water notice when permission is already given (no
    // prompt): at launch and after each notice.
    void rearmWater(const QDateTime& from);
    void addWaterNotice(quint64 task, double interval);
    void continueRecording(quint64 request, PermissionProvider::Status access);
    void setRecordingState(bool recording, bool paused);
    QString recordingsFolder() const;
    bool openLocation(const QUrl& url);

    bool m_preview = false;
    UserDefaults* m_defaults = nullptr;
    Environment m_environment;
    bool m_metersVisible = true;
    int m_meterUpdates = 0;
    int m_stopRecordingCount = 0;
    std::optional<QString> m_status;
    int m_cancelWaterCount = 0;

    std::optional<QDateTime> m_stopwatchStart;
    double m_stopwatchElapsed = 0;
    QSet<QString> m_habitDays;
    std::optional<QDateTime> m_waterDeadline;
    // Counts water reminders: an answer for an older one is not acted on.
    quint64 m_waterTask = 0;
    QMetaObject::Connection m_deliveredConnection;
    QMetaObject::Connection m_failedConnection;

    bool m_recording = false;
    bool m_recordingPaused = false;
    double m_recordingTime = 0;
    QList<double> m_levels = QList<double>(levelCount, levelFloor);
    std::optional<QString> m_recordingPath;
    std::unique_ptr<AudioRecorder> m_recorder;
    QTimer* m_meterTimer = nullptr;
    // The pending start's number; 0: none. Each start takes a new one, so an
    // answer for a cancelled start is dropped.
    quint64 m_recordingRequest = 0;
    quint64 m_lastRecordingRequest = 0;
    QString m_fileQuery;
};

} // namespace pierlane
