#pragma once

#include <QObject>

namespace pierlane {

// The shared state and actions of the utility widgets, with the periodic
// tick that also drives the clipboard history's polling.
class UtilityKit : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool surfaceVisible READ surfaceVisible WRITE setSurfaceVisible NOTIFY surfaceVisibleChanged)
    Q_PROPERTY(bool stayAwake READ stayAwake WRITE setStayAwake NOTIFY stayAwakeChanged)

public:
    explicit UtilityKit(bool preview = false, QObject* parent = nullptr);

    bool isPreview() const { return m_preview; }

    // Starts (true) or stops (false) the periodic tick; nothing in a preview.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // Makes the kit inactive and ends the work of its workers.
    void stop();
    int stopCount() const { return m_stopCount; }

    // Whether a dock surface shows the kit's widgets.
    bool surfaceVisible() const { return m_surfaceVisible; }
    void setSurfaceVisible(bool visible);

    bool stayAwake() const { return m_stayAwake; }
    void setStayAwake(bool stayAwake);

    // The colour sampler and the link cleaner of the utility widgets; their
    // work arrives with those widgets, until then a request is only counted.
    void captureColor() { ++m_captureColorCount; }
    void cleanCurrentLink() { ++m_cleanLinkCount; }
    int captureColorCount() const { return m_captureColorCount; }
    int cleanLinkCount() const { return m_cleanLinkCount; }

signals:
    void surfaceVisibleChanged();
    void stayAwakeChanged();

private:
    bool m_preview = false;
    bool m_active = false;
    bool m_surfaceVisible = false;
    bool m_stayAwake = false;
    int m_stopCount = 0;
    int m_captureColorCount = 0;
    int m_cleanLinkCount = 0;
};

} // namespace pierlane
