/*
 * Shows one text line per agent app with its token total, and opens a popover with details on a
 * click. Every watched service signal leads to refresh, which asks for a repaint only if the rows
 * would differ from m_drawn, the rows painted last. What the rows do not contain, such as colours
 * and metrics, must therefore reset m_drawn when it changes. The geometry in paintEvent is worked
 * out again in rowAt to find the line under the pointer, so the two have to be changed together.
 */
#include "widgets/TokenUsageWidget.h"

#include "agents/TokenUsageFormat.h"
#include "agents/TokenUsageService.h"
#include "agents/views/TokenUsageConnection.h"
#include "agents/NotchCompanionUsage.h"
#include "widgets/kit/ViewRelease.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/kit/WindowPlacement.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QFrame>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QToolTip>
#include <QHelpEvent>
#include <QVBoxLayout>

#include <memory>

namespace pierlane {

namespace {

// Below this height, or when asked for, the face is dense.
constexpr double denseBelowHeight = 70;
// From this width the agents' names are shown.
constexpr double namesFromWidth = 170;
// The width of the content alone; showDetails adds the padding on both sides, giving 360 + 2 * 16
// = 392.
constexpr double popoverWidth = 360;
constexpr int popoverPadding = 16;

QFont rowFont(double size, bool semibold)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // setPixelSize needs a value above zero, hence the lower bound.
    font.setPixelSize(qMax(1, qRound(size)));
    if (semibold)
        font.setWeight(QFont::DemiBold);
    return font;
}

// The largest of `size` down to 0.8 of it at which `text` fits `width`.
QFont fitted(const QString& text, double size, bool semibold, double width)
{
    QFont font = rowFont(size, semibold);
    // Steps down by half a pixel, though rowFont rounds to whole ones: for 13 the last try is
    // 10.5, which becomes 11. If no size fits, the smallest tried is returned and the text is
    // still too wide, so the caller has to cope with that.
    for (double s = size; s >= size * 0.8; s -= 0.5) {
        font = rowFont(s, semibold);
        if (QFontMetricsF(font).horizontalAdvance(text) <= width)
            break;
    }
    return font;
}

} // namespace

TokenUsageWidget::TokenUsageWidget(TokenUsageService* service, const WidgetMetrics& metrics, bool compact,
                                   AgentActivityService* activity, std::function<void()> openInNotch, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_metrics(metrics)
    , m_compact(compact)
    , m_activity(activity)
    , m_openInNotch(std::move(openInNotch))
{
    setObjectName(QStringLiteral("TokenUsageWidget"));
    setToolTip(tr("Tokens by app \u00b7 ~ means partial, paused or older usage. Click for details."));
    setAccessibleDescription(tr("Show automatically detected app usage"));
    // Without a service the widget still works and paints the paused line.
    if (m_service) {
        // The braced list needs one common type, so a signal with different parameters has to be
        // connected separately.
        for (auto signal : {&TokenUsageService::appMetricsChanged, &TokenUsageService::isActiveChanged,
                            &TokenUsageService::loadingChanged, &TokenUsageService::automaticChanged,
                            &TokenUsageService::sourceChanged, &TokenUsageService::snapshotChanged,
                            &TokenUsageService::freshnessChanged, &TokenUsageService::errorMessageChanged,
                            &TokenUsageService::selectedProviderChanged})
            connect(m_service, signal, this, &TokenUsageWidget::refresh);
    }
    refresh();
}

void TokenUsageWidget::setEnvironment(const WidgetEnvironment& environment)
{
    if (environment == m_environment)
        return;
    m_environment = environment;
    // The rows carry no colours, so after a switch to dark they may compare equal; clearing
    // m_drawn forces the repaint.
    m_drawn.reset();
    refresh();
}

void TokenUsageWidget::setMetrics(const WidgetMetrics& metrics)
{
    if (metrics == m_metrics)
        return;
    m_metrics = metrics;
    // A new height can change font and spacing while the rows stay the same, so the comparison
    // alone would miss it.
    m_drawn.reset();
    refresh();
}

TokenUsageWidget::Layout TokenUsageWidget::layout(const WidgetMetrics& metrics, bool compact)
{
    // A low face is dense but may still show names, while a compact one never does. At 69 high and
    // 200 wide the result is spacing 2, font 11 and names shown; at 70 high, not compact, it is
    // spacing 6 and font 13.
    const bool dense = metrics.height < denseBelowHeight || compact;
    return {dense ? 2.0 : 6.0, dense ? 11.0 : 13.0, metrics.width >= namesFromWidth && !compact};
}

std::vector<TokenUsageAppSummary> TokenUsageWidget::displayedApps(const std::vector<TokenUsageAppSummary>& appMetrics,
                                                                   bool automatic)
{
    std::vector<TokenUsageAppSummary> shown;
    // In automatic mode every app gets a line; otherwise only those with a source do.
    for (const TokenUsageAppSummary& app : appMetrics)
        if (automatic || app.source)
            shown.push_back(app);
    return shown;
}

std::vector<TokenUsageWidget::Row> TokenUsageWidget::rows(const std::vector<TokenUsageAppSummary>& appMetrics,
                                                          Flags flags, const WidgetMetrics& metrics, bool compact,
                                                          const QDateTime& now)
{
    const Layout look = layout(metrics, compact);
    std::vector<Row> lines;
    for (const TokenUsageAppSummary& app : displayedApps(appMetrics, flags.automatic)) {
        Row row;
        row.provider = app.provider;
        // A choice of two: any provider other than codex takes the second marker and name, so a
        // new provider needs its own case here.
        const bool codex = app.provider == TokenUsageProvider::codex;
        row.marker = codex ? QStringLiteral("[>]") : QStringLiteral("[*]");
        if (look.showsNames)
            row.name = codex ? tr("Codex") : tr("Claude");
        // Missing counts are passed on as nullopt rather than zero, so the formatter can tell
        // "unknown" from "none used".
        row.figure = TokenUsageFormat::compact(app.snapshot.counts ? std::optional(app.snapshot.counts->total)
                                                                   : std::nullopt);
        // From the clock at this redraw, not the service's published freshness.
        const bool current = !app.isPartial() && flags.active
                             && app.snapshot.freshness(now, NotchCompanionUsage::staleAfterSeconds)
                                    == TokenUsageSnapshot::Freshness::current;
        // "t" requires complete data, an active service and a snapshot still fresh at `now`; if
        // one of these fails the mark is "~". As time alone can end the freshness, the mark may
        // change without any new data from the service.
        row.mark = current ? tr("t") : tr("~");
        row.toolTip =
            NotchCompanionUsage::state(app, flags.automatic, flags.active, flags.loading, now).detail;
        lines.push_back(row);
    }
    return lines;
}

QString TokenUsageWidget::accessibleLabel(const std::vector<TokenUsageAppSummary>& apps)
{
    QStringList parts;
    for (const TokenUsageAppSummary& app : apps) {
        // Gives the full number, where the painted row has the compact form.
        const QString total = app.snapshot.counts ? QString::number(app.snapshot.counts->total) : tr("unavailable");
        parts << NotchCompanionUsage::providerName(app.provider) + QStringLiteral(", ") + total
                     + QStringLiteral(" tokens");
    }
    return parts.join(QStringLiteral("; "));
}

std::vector<TokenUsageWidget::Row> TokenUsageWidget::rows() const
{
    if (!m_service)
        return {};
    return rows(m_service->appMetrics(), {m_service->automatic(), m_service->isActive(), m_service->loading()},
                m_metrics, m_compact, QDateTime::currentDateTimeUtc());
}

std::vector<TokenUsageWidget::Row> TokenUsageWidget::drawnRows() const
{
    // The tooltip text is not painted, so it is cleared to keep a change in it from causing a
    // repaint. Tooltips are taken from rows() instead.
    std::vector<Row> lines = rows();
    for (Row& row : lines)
        row.toolTip.clear();
    return lines;
}

void TokenUsageWidget::refresh()
{
    // Handled before the early return below, because the exact totals in this name can change
    // while the compact figures stay the same.
    const QString name =
        m_service ? accessibleLabel(displayedApps(m_service->appMetrics(), m_service->automatic())) : QString();
    if (name != accessibleName())
        setAccessibleName(name);
    // A disabled widget receives no mouse clicks, so the face does not react while it is not live.
    setEnabled(m_environment.widgetLive);
    // m_drawn is empty before the first paint and after a reset, and then the update always goes
    // ahead.
    if (m_drawn && *m_drawn == drawnRows())
        return;
    update();
}

void TokenUsageWidget::showDetails()
{
    if (!m_environment.widgetLive || !m_service)
        return;
    // One popover at a time: an open one is brought to the front instead of a second being made.
    if (m_popover) {
        m_popover->raise();
        return;
    }
    // As a Qt::Popup it closes on a click outside, and WA_DeleteOnClose then frees it.
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::StyledPanel);
    auto* box = new QVBoxLayout(popup);
    box->setContentsMargins(popoverPadding, popoverPadding, popoverPadding, popoverPadding);
    box->addWidget(new TokenUsageConnection(m_service, false, m_activity, m_openInNotch, popup));
    popup->setFixedWidth(int(popoverWidth) + 2 * popoverPadding);
    // The final size has to be known before the popover is placed, and it is shown only afterwards
    // so that it does not appear elsewhere first.
    popup->adjustSize();
    // Beside the widget: above it when the dock sits low on the screen.
    WindowPlacement::placePopover(popup, this, WindowPlacement::PopoverSide::above, 6);
    m_popover = popup;
    popup->show();
}

// Acts on release, and only inside the face, so moving off it before letting go cancels the click.
void TokenUsageWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // The whole face is the button, empty space included.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        showDetails();
    QWidget::mouseReleaseEvent(event);
}

// Returns null when there is no callback, as the menu would have no entry. The action keeps its
// own copy of the callback.
QMenu* TokenUsageWidget::makeMenu(QWidget* parent)
{
    if (!m_openInNotch)
        return nullptr;
    auto* menu = new QMenu(parent);
    menu->addAction(tr("Open Agents in notch"), this, [action = m_openInNotch] { action(); });
    return menu;
}

void TokenUsageWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu also has this widget as its parent; deleting it here first removes it from the
    // parent, so it is freed once.
    std::unique_ptr<QMenu> menu(makeMenu(this));
    // Without a menu the base class ignores the event, which lets the parent widget offer its own.
    if (!menu)
        return QWidget::contextMenuEvent(event);
    // exec() runs an event loop of its own until the menu closes, and the hold covers that whole
    // time. Declared after the menu, it is released before the menu is deleted.
    const ViewRelease::NestedLoopHold hold(this);
    menu->exec(event->globalPos());
}

int TokenUsageWidget::rowAt(double y, double height, size_t rows, const Layout& layout, double lineHeight)
{
    if (rows == 0)
        return -1;
    const double count = double(rows);
    // With height 100, two rows, lines of 16 and spacing 6, the block is 38 high and starts at 31.
    // Then y = 50 has offset 19, past the first line but inside its gap, and gives -1; y = 55 has
    // offset 24 and gives row 1.
    const double block = count * lineHeight + (count - 1) * layout.spacing;
    const double top = std::max(0.0, (height - block) / 2);
    const double offset = y - top;
    // Needed before the division, since int() rounds towards zero and would turn a point just
    // above the block into row 0.
    if (offset < 0)
        return -1;
    const int index = int(offset / (lineHeight + layout.spacing));
    if (index >= int(rows) || offset - index * (lineHeight + layout.spacing) > lineHeight)
        return -1;
    return index;
}

bool TokenUsageWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // Over an agent's line its status sentence; elsewhere the face's hint.
        auto* help = static_cast<QHelpEvent*>(event);
        const Layout look = layout(m_metrics, m_compact);
        // Read afresh, so the sentence fits the moment of hovering and may be newer than the
        // painted row.
        const std::vector<Row> lines = rows();
        // The line height must come from the same regular font as in paintEvent, or the hit areas
        // drift away from the lines.
        const int index = rowAt(help->pos().y(), height(), lines.size(), look,
                                QFontMetricsF(rowFont(look.fontSize, false)).height());
        QToolTip::showText(help->globalPos(), index >= 0 ? lines[size_t(index)].toolTip : toolTip(), this);
        return true;
    }
    return QWidget::event(event);
}

void TokenUsageWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool dark = m_environment.darkAppearance;
    const QColor quiet = WidgetStyle::secondary(dark);
    const QColor ink = WidgetStyle::primary(dark);
    const Layout look = layout(m_metrics, m_compact);
    const std::vector<Row> lines = drawnRows();
    // Recorded before the early return for an empty list, so that refresh does not keep repainting
    // the paused line.
    m_drawn = lines;
    const QRectF area(0, 0, width(), height());
    const double lineHeight = QFontMetricsF(rowFont(look.fontSize, false)).height();
    // The paused text counts as one line, so it is centred like a single row.
    const double count = lines.empty() ? 1 : double(lines.size());
    const double block = count * lineHeight + (count - 1) * look.spacing;
    // Rows that are too tall for the face start at its top edge and run off the bottom.
    double y = area.top() + std::max(0.0, (area.height() - block) / 2);

    if (lines.empty()) {
        painter.setFont(rowFont(11, false));
        painter.setPen(quiet);
        painter.drawText(QRectF(area.left(), y, area.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         tr("[ ]  Usage paused"));
        return;
    }
    constexpr double gap = 5;
    for (const Row& row : lines) {
        const QRectF line(area.left(), y, area.width(), lineHeight);
        // Leading: marker and name; trailing: figure and mark.
        const QFont markFont = fitted(row.mark, look.fontSize, false, line.width() / 4);
        const double markWidth = QFontMetricsF(markFont).horizontalAdvance(row.mark);
        const QFont figureFont = fitted(row.figure, look.fontSize, true, line.width() / 2);
        const double figureWidth = QFontMetricsF(figureFont).horizontalAdvance(row.figure);
        const double trailing = figureWidth + gap + markWidth;

        painter.setPen(quiet);
        painter.setFont(markFont);
        painter.drawText(QRectF(line.right() - markWidth, y, markWidth, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                         row.mark);
        painter.setPen(ink);
        painter.setFont(figureFont);
        painter.drawText(QRectF(line.right() - trailing, y, figureWidth, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                         row.figure);

        // The leading text gets what is left: on a line of 120 with a figure of 40 and a mark of
        // 7, trailing is 52 and 67 remain. On a very narrow face it stops at 0 instead of going
        // negative.
        const double leadingWidth = std::max(0.0, line.width() - trailing - 1);
        QString leading = row.marker;
        if (!row.name.isEmpty())
            leading += QLatin1Char(' ') + row.name;
        // Shrinking is tried first; text that is still too wide at the smallest size is cut with
        // an ellipsis when drawn.
        const QFont leadFont = fitted(leading, look.fontSize, false, leadingWidth);
        painter.setFont(leadFont);
        painter.setPen(quiet);
        painter.drawText(QRectF(line.left(), y, leadingWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(leadFont).elidedText(leading, Qt::ElideRight, leadingWidth));
        // The same step as in rowAt: one line plus one gap.
        y += lineHeight + look.spacing;
    }
}

} // namespace pierlane
