#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace pierlane {

// Opens a web search for a text with the user's chosen provider in the
// browser.
class WebSearchService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(std::optional<QString> status READ status NOTIFY statusChanged)

public:
    static inline const QString unavailableMessage = QStringLiteral("Web search is not available yet.");

    explicit WebSearchService(QObject* parent = nullptr);

    bool busy() const { return m_busy; }
    const std::optional<QString>& status() const { return m_status; }

    // The completion receives nothing on success and the user-facing failure
    // sentence otherwise.
    void search(const QString& text, const std::function<void(std::optional<QString>)>& completion);

signals:
    void busyChanged();
    void statusChanged();

private:
    bool m_busy = false;
    std::optional<QString> m_status;
};

} // namespace pierlane
