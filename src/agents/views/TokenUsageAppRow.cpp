/*
 * Lays out one row from a usage summary and a state that are read only while it is being built.
 * The labels are filled once and have no setter here, so a change in usage or selection needs a
 * new row. The text colours are taken from the palette at that moment, while the selection tint is
 * worked out again at each paint.
 */
#include "agents/views/TokenUsageAppRow.h"

#include "agents/TokenUsageFormat.h"
#include "agents/views/TokenUsageProviderIcon.h"
#include "agents/views/TokenUsageViewStyle.h"
#include "widgets/kit/AccessibilityHiding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// Sets only the WindowText role on the label's own palette, so the given ink holds when a parent's
// palette changes later.
QLabel* label(const QString& text, const QFont& font, const QColor& ink, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, ink);
    l->setPalette(p);
    return l;
}

} // namespace

TokenUsageAppRow::TokenUsageAppRow(const TokenUsageAppSummary& app, const NotchCompanionUsage::State& state,
                                   bool selected, bool compact, QWidget* parent)
    : QWidget(parent)
    , m_selected(selected)
    , m_compact(compact)
{
    using namespace TokenUsageViewStyle;
    const QColor quiet = secondary(palette());
    auto* stack = new QHBoxLayout(this);
    // verticalPadding() reads m_compact, which the initialiser list has already set by now.
    stack->setContentsMargins(8, verticalPadding(), 8, verticalPadding());
    stack->setSpacing(8);

    m_icon = new TokenUsageProviderIcon(app.provider, compact ? 22 : 28, QImage(), this);
    stack->addWidget(m_icon, 0, Qt::AlignVCenter);

    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    m_name = label(NotchCompanionUsage::providerName(app.provider), typeface(compact ? 11 : 12, false, true),
                   palette().color(QPalette::WindowText), this);
    m_state = label(state.title, typeface(10), state.attention ? attention() : quiet, this);
    // A long status title must not widen the row. With an ignored width hint and no minimum, the
    // label takes what the names column is given and is cut off there, and the total keeps its
    // room.
    m_state->setMinimumWidth(0);
    m_state->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(m_name);
    names->addWidget(m_state);
    stack->addLayout(names, 1);
    stack->addSpacing(4);

    auto* figures = new QVBoxLayout;
    figures->setSpacing(2);
    // Without counts the total stays empty instead of becoming 0, so the formatter can tell an
    // unknown figure from no usage.
    const std::optional<qint64> total = app.snapshot.counts ? std::optional(app.snapshot.counts->total) : std::nullopt;
    m_total = label(TokenUsageFormat::compact(total), typeface(compact ? 14 : 17, true, true),
                    palette().color(QPalette::WindowText), this);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* unit = label(tr("tokens"), typeface(9), quiet, this);
    unit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figures->addWidget(m_total);
    figures->addWidget(unit);
    stack->addLayout(figures);

    m_sign = label(selected ? QStringLiteral("-") : QStringLiteral("+"), typeface(11, true), quiet, this);
    stack->addWidget(m_sign, 0, Qt::AlignVCenter);

    setToolTip(state.detail);
    setAccessibleName(accessibleLabel(app, state));
    // One element for a screen reader: the labels inside are not read again.
    for (QLabel* inner : findChildren<QLabel*>())
        hideFromAccessibility(inner);
}

QColor TokenUsageAppRow::background() const
{
    QColor tint = palette().color(QPalette::WindowText);
    // An unselected row gets alpha 0, so paintEvent can fill in both cases without showing
    // anything.
    tint.setAlphaF(m_selected ? 0.04f : 0.0f);
    return tint;
}

QString TokenUsageAppRow::accessibleLabel(const TokenUsageAppSummary& app, const NotchCompanionUsage::State& state)
{
    // Spoken in full, not compacted: a total of 1234 is read as 1234, and missing counts as the
    // word for unavailable.
    const QString total = app.snapshot.counts ? QString::number(app.snapshot.counts->total) : tr("unavailable");
    return tr("%1, %2 tokens, %3").arg(NotchCompanionUsage::providerName(app.provider), total, state.title);
}

void TokenUsageAppRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background());
}

} // namespace pierlane
