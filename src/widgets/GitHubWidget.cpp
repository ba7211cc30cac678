/*
 * Draws an account's state as one clickable face with two arrangements: text beside the heat map,
 * or text beside a plus symbol when there are no days to draw. The service's change signals and
 * setEnvironment() lead to refresh(), which hands the days to the child heat map, shows or hides
 * it, renews the tooltip and accessible texts, then places the child and asks for a repaint. The
 * geometry methods and paintEvent() read the child's hidden flag, so refresh() must set it before
 * they run. Clicks go to activate(), which looks up the login afresh.
 */
#include "widgets/GitHubWidget.h"

#include "widgets/GitHubHeatmap.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/personal/GitHubService.h"

#include <QDesktopServices>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace pierlane {

namespace {

constexpr double gitHubFaceSpacing = 10;
constexpr double gitHubColumnSpacing = 3;
constexpr double gitHubTitleSpacing = 4;
constexpr int gitHubPlusSize = 16;
constexpr int gitHubMarkSize = 10;
constexpr int gitHubSampleCount = 91;

const QString& gitHubMarkSymbol()
{
    static const QString symbol = QStringLiteral("chevron.left.forwardslash.chevron.right");
    return symbol;
}

QFont gitHubTitleFont()
{
    QFont font = NativeTypography::caption();
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

// The counts come from a fixed formula, so the picture is the same on each call: 3, 9, 4, 10, 5
// for the first five days. As 17 and 11 share no factor, eleven days in a row hold each count from
// 0 to 10 once, a day without contributions included.
QList<ContributionDay> GitHubWidget::sampleDays()
{
    QList<ContributionDay> days;
    days.reserve(gitHubSampleCount);
    for (int i = 0; i < gitHubSampleCount; ++i)
        days.append(ContributionDay{QStringLiteral("Sample ") + QString::number(i), (3 + 17 * i) % 11});
    return days;
}

// Takes 42 percent of the width left after a height-dependent allowance, held between 72 and 140.
// A 200 x 60 face gives (200 - 16) * 0.42 = 77.28; a 100 x 60 face would give 35.28 and is raised
// to 72.
double GitHubWidget::textColumnWidth(double width, double height)
{
    const double k = height < 70 ? 16 : 24;
    return std::min(std::max((width - k) * 0.42, 72.0), 140.0);
}

// Keeps 8 points of the height free until the map reaches 47: a height of 50 gives 42, 60 gives
// 47, and anything under 8 gives 0 rather than a negative height.
double GitHubWidget::heatmapHeight(double height)
{
    return std::max(0.0, std::min(height - 8, 47.0));
}

std::optional<QUrl> GitHubWidget::profileAddress(const QString& login)
{
    // A login is one path segment; text that would reach another page of the
    // site is no profile address.
    if (login.isEmpty() || login.contains(QLatin1Char('/')))
        return std::nullopt;
    // StrictMode rejects characters a URL may not hold, such as a space, instead of repairing
    // them. path() returns decoded text, so a login of "a%41" comes back as "/aA" and fails the
    // comparison below.
    const QUrl url(profileRoot + login, QUrl::StrictMode);
    // The login must stay the page's path: nothing that ends it early or
    // makes a different address out of the text.
    if (!url.isValid() || url.hasQuery() || url.hasFragment() || url.path() != QLatin1Char('/') + login)
        return std::nullopt;
    return url;
}

// `service` may be null, and the QPointer also turns null if the service is destroyed first, so
// the methods test it before use. The parameter `connect` hides the inherited function of that
// name, hence the spelled-out QObject::connect in the body.
GitHubWidget::GitHubWidget(GitHubService* service, const WidgetMetrics& metrics, std::function<void()> connect,
                           QWidget* parent)
    : QAbstractButton(parent)
    , m_service(service)
    , m_metrics(metrics)
    , m_connect(std::move(connect))
{
    setObjectName(QStringLiteral("GitHubWidget"));
    setFocusPolicy(Qt::NoFocus);
    m_heatmap = new GitHubHeatmap({}, this);
    // Lets clicks on the map reach the button under it; otherwise that part of the face would not
    // respond.
    m_heatmap->setAttribute(Qt::WA_TransparentForMouseEvents);
    QObject::connect(this, &QAbstractButton::clicked, this, &GitHubWidget::activate);
    if (m_service) {
        for (auto signal : {&GitHubService::usernameChanged, &GitHubService::daysChanged,
                            &GitHubService::totalChanged, &GitHubService::statusChanged})
            QObject::connect(m_service, signal, this, &GitHubWidget::refresh);
    }
    refresh();
}

void GitHubWidget::setEnvironment(const WidgetEnvironment& environment)
{
    if (environment == m_environment)
        return;
    m_environment = environment;
    refresh();
}

// An account takes precedence over the sample: a snapshot with a login shows the service's own
// days.
bool GitHubWidget::sample() const
{
    return m_environment.widgetSnapshot && (!m_service || m_service->username().isEmpty());
}

QList<ContributionDay> GitHubWidget::displayedDays() const
{
    if (sample())
        return sampleDays();
    return m_service ? m_service->days() : QList<ContributionDay>();
}

QString GitHubWidget::titleText() const
{
    const QString login = m_service ? m_service->username() : QString();
    return login.isEmpty() ? QStringLiteral("GitHub") : login;
}

QString GitHubWidget::captionText() const
{
    if (sample())
        return QStringLiteral("Sample activity");
    if (m_service && !m_service->username().isEmpty())
        return QString::number(m_service->total()) + QStringLiteral(" this year");
    return QStringLiteral("Connect account");
}

QString GitHubWidget::accessibilityLabel() const
{
    if (m_service && !m_service->username().isEmpty())
        return QStringLiteral("GitHub, ") + m_service->username();
    return QStringLiteral("Connect GitHub account");
}

QString GitHubWidget::accessibilityValue() const
{
    if (m_service && !m_service->username().isEmpty())
        return QString::number(m_service->total()) + QStringLiteral(" contributions this year");
    return QStringLiteral("Not connected");
}

QString GitHubWidget::accessibilityHint() const
{
    if (m_service && !m_service->username().isEmpty())
        return QStringLiteral("Opens your GitHub profile");
    return QStringLiteral("Opens connection settings");
}

// isHidden() follows the explicit setVisible() call in refresh(). isVisible() would also be false
// while the face itself is not on screen, and the layout would then be wrong before the first
// show.
bool GitHubWidget::showsHeatmap() const
{
    return !m_heatmap->isHidden();
}

// The wanted column width comes from the metrics, the room for it from the widget's real width, so
// a squeezed face narrows the text. Without a map, a 200 x 60 face has a column of 77.28 and a
// group of 103.28, which starts at 48.36.
QRectF GitHubWidget::textColumnRect() const
{
    const double w = width();
    const double available = std::max(0.0, w - gitHubFaceSpacing - (showsHeatmap() ? 0 : gitHubPlusSize));
    const double column = std::min(textColumnWidth(m_metrics.width, m_metrics.height), available);
    if (showsHeatmap())
        return QRectF(0, 0, column, height());
    // The column and the symbol sit together in the middle of the face.
    const double group = column + gitHubFaceSpacing + gitHubPlusSize;
    return QRectF(std::max(0.0, (w - group) / 2), 0, column, height());
}

QRectF GitHubWidget::symbolRect() const
{
    if (showsHeatmap())
        return {};
    const QRectF column = textColumnRect();
    return QRectF(column.right() + gitHubFaceSpacing, (height() - gitHubPlusSize) / 2.0, gitHubPlusSize,
                  gitHubPlusSize);
}

void GitHubWidget::activate()
{
    // An empty login covers both a missing service and a missing account; either one leads to the
    // connection callback, which may be unset. A login that forms no valid address makes the click
    // do nothing.
    const QString login = m_service ? m_service->username() : QString();
    if (login.isEmpty()) {
        if (m_connect)
            m_connect();
        return;
    }
    const std::optional<QUrl> address = profileAddress(login);
    if (!address)
        return;
    if (m_openUrl)
        m_openUrl(*address);
    else
        QDesktopServices::openUrl(*address);
}

void GitHubWidget::refresh()
{
    const QList<ContributionDay> days = displayedDays();
    m_heatmap->setDays(days);
    // Visibility has to be settled before place(), which returns early for a hidden map and would
    // leave a newly shown one at its old geometry.
    m_heatmap->setVisible(!days.isEmpty());
    setToolTip(m_service ? m_service->status() : QString());
    setAccessibleName(accessibilityLabel());
    setAccessibleDescription(accessibilityValue());
    setWhatsThis(accessibilityHint());
    place();
    update();
}

void GitHubWidget::place()
{
    if (!showsHeatmap())
        return;
    const QRectF column = textColumnRect();
    const double left = column.right() + gitHubFaceSpacing;
    const double mapHeight = heatmapHeight(m_metrics.height);
    m_heatmap->setGeometry(QRectF(left, (height() - mapHeight) / 2, std::max(0.0, width() - left), mapHeight)
                               .toRect());
}

void GitHubWidget::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    place();
}

void GitHubWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = m_environment.darkAppearance;
    const QRectF column = textColumnRect();

    const QFont titleFont = gitHubTitleFont();
    const QFont captionFont = NativeTypography::caption();
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF captionMetrics(captionFont);
    // The mark is 10 high, so a smaller title font must not shrink the row below it. Title row,
    // gap and caption are then centered as one block.
    const double titleHeight = std::max(titleMetrics.height(), double(gitHubMarkSize));
    const double blockHeight = titleHeight + gitHubColumnSpacing + captionMetrics.height();
    const double top = (height() - blockHeight) / 2;

    const QRectF mark(column.left(), top + (titleHeight - gitHubMarkSize) / 2, gitHubMarkSize, gitHubMarkSize);
    SymbolCatalog::paint(painter, mark, gitHubMarkSymbol(), gitHubMarkSize, GitHubActivityStyle::green());
    const double textLeft = mark.right() + gitHubTitleSpacing;
    // A column too narrow for the mark and gap gives a text width of 0, not a negative one.
    const double textWidth = std::max(0.0, column.right() - textLeft);
    painter.setFont(titleFont);
    painter.setPen(WidgetStyle::primary(dark));
    painter.drawText(QRectF(textLeft, top, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(titleText(), Qt::ElideRight, textWidth));

    painter.setFont(captionFont);
    painter.setPen(WidgetStyle::secondary(dark));
    const QRectF caption(column.left(), top + titleHeight + gitHubColumnSpacing, column.width(),
                         captionMetrics.height());
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter,
                     captionMetrics.elidedText(captionText(), Qt::ElideRight, column.width()));

    if (!showsHeatmap())
        SymbolCatalog::paint(painter, symbolRect(), QStringLiteral("plus.circle"), gitHubPlusSize,
                             WidgetStyle::secondary(dark));
}

} // namespace pierlane
