/*
 * Lays out one application's token usage as a column of labels, from a summary, a display state
 * and a reference time. Both constructors lead to build, which runs once and adds the token
 * counts, recorded cost, trend, status and times from top to bottom, leaving out parts whose data
 * is absent. Nothing is updated in place, so new data needs a new widget. texts reads the labels
 * back and depends on how build works: each label is made as a direct child of the widget, in
 * reading order.
 */
#include "agents/views/TokenUsageAppDetails.h"

#include "agents/TokenUsageFormat.h"
#include "agents/views/TokenUsageSparkline.h"
#include "agents/views/TokenUsageViewStyle.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace pierlane {

namespace {

using namespace TokenUsageViewStyle;

// Wrapping is off so that figures and captions stay on one line; callers turn it on for the longer
// notes. The text can be selected by mouse or keyboard, so a figure can be copied.
QLabel* text(const QString& content, const QFont& font, const QColor& ink, QWidget* parent)
{
    auto* l = new QLabel(content, parent);
    l->setFont(font);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    l->setWordWrap(false);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, ink);
    l->setPalette(p);
    return l;
}

// Keeps an absent value apart from a reported zero: zero is formatted as a number, and only a
// missing value becomes "Not reported".
QString groupedOrNotReported(std::optional<qint64> value)
{
    return value ? TokenUsageFormat::grouped(*value) : QStringLiteral("Not reported");
}

// Short time without seconds, in any locale.
QString shortTime(const QTime& time, const QLocale& locale)
{
    // Edits the locale's pattern and not the finished text. "HH:mm:ss" loses ":ss", so 09:05:30 is
    // shown as 09:05; a pattern without seconds passes through unchanged.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(QRegularExpression(QStringLiteral("[:.]?ss?")));
    return locale.toString(time, format.trimmed());
}

// The locale's long date with the month abbreviated and no weekday
// ("Dec 19, 2026", "19. Dez. 2026").
QString abbreviatedDate(const QDate& date, const QLocale& locale)
{
    // For "dddd, MMMM d, yyyy" the first step removes "dddd, " and the second shortens the month,
    // giving "MMM d, yyyy". Exactly four d's are matched, so the day number, written d or dd,
    // stays. Trimming drops a space left over when the weekday came last.
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("d{4}[,.]?\\s*")));
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(date, format.trimmed());
}

} // namespace

// Takes the current time as the reference for the trend; the other constructor lets the caller fix
// that time.
TokenUsageAppDetails::TokenUsageAppDetails(const TokenUsageAppSummary& app, const NotchCompanionUsage::State& state,
                                           QWidget* parent)
    : TokenUsageAppDetails(app, state, QDateTime::currentDateTimeUtc(), parent)
{
}

TokenUsageAppDetails::TokenUsageAppDetails(const TokenUsageAppSummary& app, const NotchCompanionUsage::State& state,
                                           const QDateTime& now, QWidget* parent)
    : QWidget(parent)
{
    build(app, state, now);
}

// Colours are read from the palette here and set on each label, so they stay as they were at
// construction. Sub-layouts are made without a parent and pass to the column when added, while the
// labels get this widget as parent at once, which texts relies on.
void TokenUsageAppDetails::build(const TokenUsageAppSummary& app, const NotchCompanionUsage::State& state,
                                 const QDateTime& now)
{
    const QColor quiet = secondary(palette());
    const QColor ink = palette().color(QPalette::WindowText);
    const QLocale locale;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const TokenUsageSnapshot& snapshot = app.snapshot;

    // Without counts this whole block is left out, and the column starts with the recorded cost.
    if (const std::optional<TokenUsageCounts>& counts = snapshot.counts) {
        auto* header = new QHBoxLayout;
        header->setSpacing(6);
        header->addWidget(text(TokenUsageFormat::grouped(counts->total), typeface(22, true, true), ink, this), 0,
                          Qt::AlignBaseline);
        header->addWidget(text(tr("reported tokens"), typeface(11), quiet, this), 0, Qt::AlignBaseline);
        header->addStretch(1);
        column->addLayout(header);

        auto* metrics = new QHBoxLayout;
        metrics->setSpacing(18);
        // Stacks a caption over its value and adds the pair as the next item to the right. The
        // caption is created first, so texts lists it before its value.
        auto metric = [&](const QString& caption, const QString& value) {
            auto* pair = new QVBoxLayout;
            pair->setSpacing(3);
            pair->addWidget(text(caption, typeface(11), quiet, this));
            pair->addWidget(text(value, typeface(11, false, true), ink, this));
            metrics->addLayout(pair);
        };
        metric(QStringLiteral("Input"), TokenUsageFormat::compact(counts->input));
        metric(QStringLiteral("Output"), TokenUsageFormat::compact(counts->output));
        // When no share can be given the pair is omitted, so a missing share is not mistaken for
        // zero percent.
        if (const std::optional<double> share = TokenUsageFormat::cacheShare(counts))
            metric(tr("Cache share"), TokenUsageFormat::percent(*share));
        metrics->addStretch(1);
        column->addLayout(metrics);

        column->addWidget(text(snapshot.scope(), typeface(11), quiet, this));

        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(16);
        grid->setVerticalSpacing(4);
        // These three rows always appear once there are counts; a value that is absent reads "Not
        // reported" and does not remove its row.
        const std::pair<const char*, std::optional<qint64>> rows[] = {
            {"Cached input", counts->cachedInput},
            {"Cache write", counts->cacheWrite},
            {"Reasoning output", counts->reasoningOutput},
        };
        int r = 0;
        for (const auto& [caption, value] : rows) {
            grid->addWidget(text(QString::fromLatin1(caption), typeface(11), quiet, this), r, 0);
            grid->addWidget(text(groupedOrNotReported(value), typeface(11, true), ink, this), r, 1);
            ++r;
        }
        // The empty third column takes the spare width, which keeps the values next to their
        // captions.
        grid->setColumnStretch(2, 1);
        column->addLayout(grid);

        auto* note = text(tr("Input includes cache reads. Reasoning is part of output when reported."), typeface(10),
                          quiet, this);
        note->setWordWrap(true);
        column->addWidget(note);
    }

    auto* cost = new QHBoxLayout;
    cost->setSpacing(6);
    cost->addWidget(text(tr("Recorded cost"), typeface(11), ink, this));
    // This row does not depend on the token counts and is added in every case.
    m_cost = text(TokenUsageFormat::recordedCost(snapshot.recordedCostUSD), typeface(11, true), ink, this);
    cost->addWidget(m_cost);
    cost->addStretch(1);
    const QString costHelp = tr("Only USD totals explicitly recorded in the selected usage logs; never estimated from tokens.");
    m_cost->setToolTip(costHelp);
    column->addLayout(cost);

    // The trend is computed relative to the now passed in. If it is empty, neither the caption nor
    // the chart is added.
    const std::vector<TokenUsageTrendPoint> trend = snapshot.trend(now);
    if (!trend.empty()) {
        auto* section = new QVBoxLayout;
        section->setSpacing(4);
        section->addWidget(text(tr("Recorded changes \u00b7 last 24 hours"), typeface(10), quiet, this));
        m_sparkline = new TokenUsageSparkline(trend, this);
        m_sparkline->setFixedHeight(34);
        section->addWidget(m_sparkline);
        column->addLayout(section);
    }

    auto* status = new QHBoxLayout;
    status->setSpacing(4);
    // One flag picks both the symbol and the colour it shares with the title, so the two cannot
    // disagree.
    const QColor statusInk = state.attention ? attention() : quiet;
    auto* symbol = new PierLaneIcon(state.attention ? QStringLiteral("exclamationmark.circle") : QStringLiteral("clock"),
                                    11, this);
    QPalette symbolPalette = symbol->palette();
    symbolPalette.setColor(QPalette::WindowText, statusInk);
    symbol->setPalette(symbolPalette);
    status->addWidget(symbol);
    status->addWidget(text(state.title, typeface(11), statusInk, this));
    status->addStretch(1);
    column->addLayout(status);

    auto* detail = text(state.detail, typeface(10), quiet, this);
    detail->setWordWrap(true);
    column->addWidget(detail);

    if (snapshot.usageUpdatedAt) {
        // Date and time both come from the one converted value, so they belong to the same local
        // day. An event at 23:30 UTC on 19 December, seen at UTC+2, is shown as 20 December,
        // 01:30.
        const QDateTime local = snapshot.usageUpdatedAt->toLocalTime();
        column->addWidget(text(tr("Usage event: %1")
                                   .arg(abbreviatedDate(local.date(), locale) + QLatin1Char(' ')
                                        + shortTime(local.time(), locale)),
                               typeface(11), ink, this));
    }
    // Only the time is given here, without a date, again converted to local time.
    if (snapshot.checkedAt)
        column->addWidget(
            text(tr("Checked: %1").arg(shortTime(snapshot.checkedAt->toLocalTime().time(), locale)), typeface(11), ink, this));
    if (snapshot.sessionCount) {
        auto* coverage = text(NotchCompanionUsage::coverage(app), typeface(10), quiet, this);
        coverage->setWordWrap(true);
        column->addWidget(coverage);
    }
    // Given more room than it needs, the column keeps its lines together.
    column->addStretch(1);
}

// Looks at direct children only, so a label nested in another widget would be missed. children()
// lists them in creation order; calling raise() or lower() on one would move it in the result.
QStringList TokenUsageAppDetails::texts() const
{
    QStringList all;
    // Children are made in reading order.
    for (QObject* child : children())
        if (auto* l = qobject_cast<QLabel*>(child))
            all << l->text();
    return all;
}

} // namespace pierlane
