#pragma once

#include <QObject>
#include <QString>

namespace pierlane {

// The user's GitHub contribution activity for the GitHub widget, refreshed
// periodically while the widget is shown.
class GitHubService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
    explicit GitHubService(bool preview = false, QObject* parent = nullptr);

    bool isPreview() const { return m_preview; }

    // One line on the contribution feed's connection.
    QString status() const { return m_status; }
    void setStatus(const QString& status);

    // Runs (true) or ends (false) the periodic refresh; nothing in a preview.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // Ends the periodic refresh and cancels the running request.
    void stop();
    int stopCount() const { return m_stopCount; }

signals:
    void statusChanged();

private:
    bool m_preview = false;
    bool m_active = false;
    int m_stopCount = 0;
    QString m_status;
};

} // namespace pierlane
