#pragma once

#include <QObject>

namespace pierlane {

// The clipboard history: remembers copies across launches while enabled and
// not paused.
class ClipboardManagerService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)

public:
    static ClipboardManagerService& shared();

    explicit ClipboardManagerService(QObject* parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool paused() const { return m_paused; }
    void setPaused(bool paused);

signals:
    void enabledChanged();
    void pausedChanged();

private:
    bool m_enabled = false;
    bool m_paused = false;
};

} // namespace pierlane
