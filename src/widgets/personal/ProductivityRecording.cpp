// The voice recording of the productivity service: one take at a time from
// the microphone into a new file of "PierLane Recordings" in the Music
// folder, with a 20-bar level meter sampled while a recording widget is on
// screen.

#include "widgets/personal/ProductivityService.h"

#include "platform/AudioCapture.h"
#include "platform/PermissionProvider.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace pierlane {

void ProductivityService::setAudioCapture(std::shared_ptr<AudioCapture> capture,
                                          std::shared_ptr<PermissionProvider> permissions)
{
    m_environment.audioCapture = std::move(capture);
    m_environment.permissions = std::move(permissions);
}

double ProductivityService::level(double power)
{
    if (std::isnan(power))
        return levelFloor;
    return std::max(std::pow(10.0, power / 30.0), levelFloor);
}

QString ProductivityService::savedMessage(const QString& fileName)
{
    return QStringLiteral("Saved ") + fileName + QStringLiteral(" in Music/PierLane Recordings");
}

QString ProductivityService::recordingsFolder() const
{
    QString music;
    if (m_environment.musicFolder) {
        music = m_environment.musicFolder();
    } else {
        const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::MusicLocation);
        music = locations.isEmpty() ? QDir::home().filePath(QStringLiteral("Music")) : locations.first();
    }
    return QDir(music).filePath(recordingsFolderName);
}

void ProductivityService::setRecordingState(bool recording, bool paused)
{
    paused = recording && paused;
    if (recording == m_recording && paused == m_recordingPaused)
        return;
    m_recording = recording;
    m_recordingPaused = paused;
    emit recordingChanged();
}

void ProductivityService::startRecording()
{
    if (m_preview || m_recording || m_recordingRequest != 0)
        return;
    const quint64 request = ++m_lastRecordingRequest;
    m_recordingRequest = request;
    emit recordingChanged();
    QPointer<ProductivityService> self(this);
    auto answer = [self, request](PermissionProvider::Status access) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, request, access] {
                if (self)
                    self->continueRecording(request, access);
            },
            Qt::QueuedConnection);
    };
    if (!m_environment.permissions) {
        answer(PermissionProvider::Status::authorized);
        return;
    }
    // The provider may block while it looks at the sound server.
    std::shared_ptr<PermissionProvider> permissions = m_environment.permissions;
    QThreadPool::globalInstance()->start([permissions, answer] { answer(permissions->requestMicrophone()); });
}

void ProductivityService::continueRecording(quint64 request, PermissionProvider::Status access)
{
    // Cancelled (stopRecording()) or superseded: nothing to do, no message.
    if (request != m_recordingRequest)
        return;
    auto finish = [this] {
        m_recordingRequest = 0;
        emit recordingChanged();
    };
    // Still undetermined after asking: there was nobody to ask, because the
    // sound server has no input but the monitors of its outputs. That is no
    // refusal the user could lift in a setting: say what is missing.
    if (access == PermissionProvider::Status::notDetermined) {
        setStatus(noCaptureMessage);
        finish();
        return;
    }
    if (access != PermissionProvider::Status::authorized) {
        setStatus(microphoneRefusedMessage);
        finish();
        return;
    }
    const QString folder = recordingsFolder();
    if (!QDir().mkpath(folder)) {
        setStatus(QStringLiteral("The folder “%1” couldn’t be created.").arg(folder));
        finish();
        return;
    }
    if (!m_environment.audioCapture) {
        setStatus(noCaptureMessage);
        finish();
        return;
    }
    const QString stem =
        QStringLiteral("Recording-") + QString::number(QDateTime::currentDateTimeUtc().toSecsSinceEpoch());
    AudioCapture::Settings settings;
    settings.sampleRate = 44100;
    settings.channels = 1;
    settings.quality = 96;
    QString failure;
    std::unique_ptr<AudioRecorder> recorder =
        m_environment.audioCapture->createRecorder(folder, stem, QStringLiteral(".m4a"), settings, &failure);
    if (!recorder) {
        setStatus(failure.isEmpty() ? saveFailedMessage : failure);
        finish();
        return;
    }
    if (!recorder->record()) {
        recorder->stop();
        setStatus(microphoneFailedMessage);
        finish();
        return;
    }
    m_recordingPath = recorder->path();
    m_recorder = std::move(recorder);
    m_recordingRequest = 0;
    setRecordingState(true, false);
    updateMeterTimer();
}

void ProductivityService::pauseRecording()
{
    if (!m_recording)
        return;
    const bool paused = !m_recordingPaused;
    setRecordingState(true, paused);
    if (m_recorder) {
        if (paused)
            m_recorder->pause();
        else
            m_recorder->record();
    }
    updateMeterTimer();
}

void ProductivityService::stopRecording()
{
    ++m_stopRecordingCount;
    const bool wasRequested = m_recordingRequest != 0;
    m_recordingRequest = 0;
    std::optional<QString> outcome;
    if (m_recorder) {
        std::unique_ptr<AudioRecorder> recorder = std::move(m_recorder);
        if (recorder->stop()) {
            outcome = savedMessage(QFileInfo(recorder->path()).fileName());
        } else {
            const QString reason = recorder->failure();
            outcome = reason.isEmpty() ? saveFailedMessage : saveFailedMessage + QStringLiteral(": ") + reason;
        }
    }
    const bool changed = m_recording || wasRequested;
    m_recording = false;
    m_recordingPaused = false;
    if (m_meterTimer) {
        delete m_meterTimer;
        m_meterTimer = nullptr;
    }
    if (changed)
        emit recordingChanged();
    // Only the take that just ended is reported; an older file is not
    // announced again.
    if (outcome)
        setStatus(outcome);
}

void ProductivityService::microphoneAccessChanged(bool allowed)
{
    if (!m_recording || allowed)
        return;
    const bool hadRecorder = m_recorder != nullptr;
    stopRecording();
    // A take that could not be saved keeps the message that says so.
    if (hadRecorder && m_status && m_status->startsWith(QStringLiteral("Saved ")))
        setStatus(microphoneChangedMessage);
}

void ProductivityService::updateMeterTimer()
{
    ++m_meterUpdates;
    if (!m_recording || m_recordingPaused || !m_metersVisible) {
        if (m_meterTimer) {
            delete m_meterTimer;
            m_meterTimer = nullptr;
        }
        return;
    }
    if (m_meterTimer)
        return;
    sampleRecording();
    if (!m_recording)
        return; // the sample found the take broken and stopped it
    m_meterTimer = new QTimer(this);
    m_meterTimer->setInterval(meterIntervalMs);
    m_meterTimer->setTimerType(Qt::CoarseTimer);
    connect(m_meterTimer, &QTimer::timeout, this, &ProductivityService::sampleRecording);
    m_meterTimer->start();
}

void ProductivityService::sampleRecording()
{
    if (!m_recorder || m_recordingPaused)
        return;
    // A take whose file can no longer be written ends here, with the reason.
    if (!m_recorder->failure().isEmpty()) {
        stopRecording();
        return;
    }
    const double time = m_recorder->currentTime();
    if (time != m_recordingTime) {
        m_recordingTime = time;
        emit recordingTimeChanged();
    }
    m_recorder->updateMeters();
    m_levels.append(level(m_recorder->averagePower(0)));
    while (m_levels.size() > levelCount)
        m_levels.removeFirst();
    emit levelsChanged();
}

} // namespace pierlane
