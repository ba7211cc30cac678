#pragma once

// The face of the `tokens` widget: one monospaced line per coding agent with
// its marker, its name where there is room, its compact token total and a
// mark that says whether the figure is current ("t") or partial, paused or
// older ("~"). A click opens the full token usage pane in a popup beside the
// widget; the context menu opens the notch's usage tab. It reads only the
// service's published state and redraws when that changes; it holds no timer
// and never starts or stops the service.

#include "agents/TokenUsageAppSummary.h"
#include "dock/model/WidgetMetrics.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QMenu;

namespace pierlane {

class AgentActivityService;
class TokenUsageService;

class TokenUsageWidget : public QWidget {
    Q_OBJECT

public:
    TokenUsageWidget(TokenUsageService* service, const WidgetMetrics& metrics, bool compact,
                     AgentActivityService* activity, std::function<void()> openInNotch, QWidget* parent = nullptr);

    void setEnvironment(const WidgetEnvironment& environment);
    void setMetrics(const WidgetMetrics& metrics);

    // The look for a size: dense below 70 points high or when compact.
    struct Layout {
        double spacing = 6;
        double fontSize = 13;
        bool showsNames = true;
        friend bool operator==(const Layout&, const Layout&) = default;
    };
    static Layout layout(const WidgetMetrics& metrics, bool compact);

    // One line of the face.
    struct Row {
        TokenUsageProvider provider = TokenUsageProvider::codex;
        QString marker; // "[>]" or "[*]"
        QString name;   // "Codex" or "Claude"; empty where hidden
        QString figure;
        QString mark; // "t" or "~"
        QString toolTip;
        friend bool operator==(const Row&, const Row&) = default;
    };
    // Automatic: every summary; manual: only those with a source.
    // `appMetrics`, `automatic`, `active` and `loading` are the service's.
    static std::vector<TokenUsageAppSummary> displayedApps(const std::vector<TokenUsageAppSummary>& appMetrics,
                                                           bool automatic);
    struct Flags {
        bool automatic = true;
        bool active = false;
        bool loading = false;
    };
    static std::vector<Row> rows(const std::vector<TokenUsageAppSummary>& appMetrics, Flags flags,
                                 const WidgetMetrics& metrics, bool compact, const QDateTime& now);
    // "Codex, 1234 tokens; Claude Code, unavailable tokens".
    static QString accessibleLabel(const std::vector<TokenUsageAppSummary>& apps);

    std::vector<Row> rows() const;
    // The open pane, while it shows.
    QWidget* popover() const { return m_popover; }
    bool showingDetails() const { return m_popover && m_popover->isVisible(); }
    // The click: opens the pane while live.
    void showDetails();
    // The context menu, owned by the caller; none without an open-in-notch
    // action.
    QMenu* makeMenu(QWidget* parent);

    // The line at `y` in a face `height` high, for its tooltip; -1 between
    // or beside the lines.
    static int rowAt(double y, double height, size_t rows, const Layout& layout, double lineHeight);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Reads the service again; repaints only when what the face draws changed
    // (a pass that finds nothing new still raises and lowers the loading flag).
    void refresh();
    // The rows as they are drawn: without the tooltips, which are read when
    // asked for.
    std::vector<Row> drawnRows() const;

    TokenUsageService* m_service;
    WidgetMetrics m_metrics;
    bool m_compact;
    AgentActivityService* m_activity;
    std::function<void()> m_openInNotch;
    WidgetEnvironment m_environment;
    QPointer<QWidget> m_popover;
    // What the last paint drew; absent until the first and after a change of
    // look or metrics.
    std::optional<std::vector<Row>> m_drawn;
};

} // namespace pierlane
