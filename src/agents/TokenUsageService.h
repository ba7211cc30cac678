#pragma once

#include "agents/TokenUsageSource.h"

#include <QObject>

#include <functional>
#include <optional>

namespace pierlane {

// Reads how many tokens the local coding agents used, from discovered recent
// logs or from a source the user picked, while a consumer is on screen.
class TokenUsageService : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<TokenUsageSource> source READ source NOTIFY sourceChanged)
    Q_PROPERTY(bool isActive READ isActive WRITE setActive NOTIFY isActiveChanged)
    Q_PROPERTY(bool automatic READ automatic NOTIFY automaticChanged)

public:
    explicit TokenUsageService(QObject* parent = nullptr);

    const std::optional<TokenUsageSource>& source() const { return m_source; }
    bool isActive() const { return m_active; }
    bool automatic() const { return m_automatic; }

    // Switches to the one source the user chose and reports it through
    // onSourceChange.
    void configure(const TokenUsageSource& source);
    // Does nothing when unchanged; otherwise publishes and begins or cancels.
    void setActive(bool active);
    // Cancels the running work; readers and results are kept.
    void cancel();

    int cancelCount() const { return m_cancelCount; }

    // Told the manual source whenever the user changes it; set by the owner.
    std::function<void(std::optional<TokenUsageSource>)> onSourceChange;

signals:
    void sourceChanged();
    void isActiveChanged();
    void automaticChanged();

private:
    void setSource(const std::optional<TokenUsageSource>& source);

    std::optional<TokenUsageSource> m_source;
    bool m_active = false;
    bool m_automatic = true;
    int m_cancelCount = 0;
};

} // namespace pierlane
