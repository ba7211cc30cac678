#pragma once

// The GitHub face: the mark, the account and this year's total beside the
// contribution heat map. The whole face is one button: with an account it
// opens the account's profile page, without one it asks for the connection
// settings. It draws the GitHub service's published state and never fetches
// anything itself; a still picture without an account shows a sample
// calendar.

#include "dock/model/WidgetMetrics.h"
#include "widgets/kit/WidgetEnvironment.h"
#include "widgets/personal/ContributionCalendar.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace pierlane {

class GitHubHeatmap;
class GitHubService;

class GitHubWidget : public QAbstractButton {
    Q_OBJECT

public:
    // The site the login is appended to for the profile page.
    static inline const QString profileRoot = QStringLiteral("https://github.com/");

    // The 91 days of the still picture's sample calendar.
    static QList<ContributionDay> sampleDays();
    // The text column's greatest width on a face of `width` x `height`.
    static double textColumnWidth(double width, double height);
    // The heat map's height on a face `height` points high.
    static double heatmapHeight(double height);
    // The profile page of `login`; none when it does not form a valid address.
    static std::optional<QUrl> profileAddress(const QString& login);

    GitHubWidget(GitHubService* service, const WidgetMetrics& metrics, std::function<void()> connect,
                 QWidget* parent = nullptr);

    void setEnvironment(const WidgetEnvironment& environment);
    const WidgetEnvironment& environment() const { return m_environment; }
    // Opens addresses; absent: the desktop's default handler.
    void setOpenUrl(std::function<void(const QUrl&)> openUrl) { m_openUrl = std::move(openUrl); }

    bool sample() const;
    QList<ContributionDay> displayedDays() const;
    QString titleText() const;
    QString captionText() const;
    QString accessibilityLabel() const;
    QString accessibilityValue() const;
    QString accessibilityHint() const;

    // The heat map, shown while there are days to draw.
    GitHubHeatmap* heatmap() const { return m_heatmap; }
    bool showsHeatmap() const;
    QRectF textColumnRect() const;
    // Where the "plus.circle" symbol sits; empty while the heat map shows.
    QRectF symbolRect() const;

    // The button's action.
    void activate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void place();

    QPointer<GitHubService> m_service;
    WidgetMetrics m_metrics;
    std::function<void()> m_connect;
    std::function<void(const QUrl&)> m_openUrl;
    WidgetEnvironment m_environment;
    GitHubHeatmap* m_heatmap = nullptr;
};

} // namespace pierlane
