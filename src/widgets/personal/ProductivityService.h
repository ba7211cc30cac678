#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace pierlane {

// The voice recorder and the other personal productivity tools, with the
// level meters of the recording widget.
class ProductivityService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool metersVisible READ metersVisible WRITE setMetersVisible NOTIFY metersVisibleChanged)
    Q_PROPERTY(std::optional<QString> status READ status WRITE setStatus NOTIFY statusChanged)

public:
    explicit ProductivityService(bool preview = false, QObject* parent = nullptr);

    bool isPreview() const { return m_preview; }

    // The status line shared by the productivity widgets; absent when none.
    const std::optional<QString>& status() const { return m_status; }
    void setStatus(const std::optional<QString>& status);
    // Drops the pending water reminder and its stored deadline.
    void cancelWater();
    int cancelWaterCount() const { return m_cancelWaterCount; }

    // Whether a recording widget with level meters is shown.
    bool metersVisible() const { return m_metersVisible; }
    void setMetersVisible(bool visible);
    // Runs or ends the level-meter timer for metersVisible and the recording.
    void updateMeterTimer();
    // Cancels a pending recording request and stops a running recording.
    void stopRecording();

    int meterUpdates() const { return m_meterUpdates; }
    int stopRecordingCount() const { return m_stopRecordingCount; }

signals:
    void metersVisibleChanged();
    void statusChanged();

private:
    bool m_preview = false;
    bool m_metersVisible = false;
    int m_meterUpdates = 0;
    int m_stopRecordingCount = 0;
    std::optional<QString> m_status;
    int m_cancelWaterCount = 0;
};

} // namespace pierlane
