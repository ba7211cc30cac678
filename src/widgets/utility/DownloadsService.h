#pragma once

#include <QObject>

namespace pierlane {

// Follows the downloads folder for the recent-downloads widget.
class DownloadsService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

public:
    explicit DownloadsService(bool preview = false, QObject* parent = nullptr);

    bool isPreview() const { return m_preview; }

    // Whether a widget wants the downloads; the owner starts or stops
    // watching to match.
    bool active() const { return m_active; }
    void setActive(bool active);

    void startWatching();
    void stopWatching();
    // Asks the user for the folder to watch.
    void chooseFolder();
    int chooseFolderCount() const { return m_chooseFolderCount; }
    bool isWatching() const { return m_watching; }
    int startCount() const { return m_startCount; }
    int stopCount() const { return m_stopCount; }

signals:
    void activeChanged();

private:
    bool m_preview = false;
    bool m_active = false;
    bool m_watching = false;
    int m_startCount = 0;
    int m_stopCount = 0;
    int m_chooseFolderCount = 0;
};

} // namespace pierlane
