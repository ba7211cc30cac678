/*
 * Draws the card from a single number, the animated stage held by the animator. setPhase clamps
 * the wanted stage and sends the animator there; each value it reports asks for a repaint and is
 * passed on as a signal, and paintCard derives every colour, scale and knob position from the
 * value current at that moment. sizeHint and paintCard lay out the same stack from the same
 * constants and caption font, so a change to one must be made in the other.
 */
#include "permissions/PermissionGuidePreview.h"

#include "foundation/Animation.h"
#include "widgets/kit/DockGuideStyle.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

double clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// Shared by sizeHint and paintCard, so the caption is measured with the same family, size and
// tracking it is drawn with.
QFont captionFont(const QFont& base)
{
    QFont font = base;
    font.setFamily(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(PermissionGuidePreview::captionSize);
    font.setWeight(QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, PermissionGuidePreview::captionTracking);
    return font;
}

// The row's width: three cells, the switch and three chevrons, 4 points apart.
double rowWidth()
{
    using P = PermissionGuidePreview;
    // Seven items have six gaps between them: 3 × 22 + 26 + 3 × 6 + 6 × 4 = 134 points.
    return 3 * P::cellSize + P::switchWidth + 3 * P::chevronSize + 6 * P::spacing;
}

} // namespace

// The animator is created from the already clamped m_phase, so m_phase must stay declared before
// m_shown.
PermissionGuidePreview::PermissionGuidePreview(SystemAppearance& appearance, OnboardingPermission permission, int phase,
                                               QWidget* parent)
    : QWidget(parent)
    , m_appearance(appearance)
    , m_permission(permission)
    , m_phase(std::clamp(phase, 0, stages - 1))
    , m_shown(new Animator(m_phase, this))
{
    setObjectName(QStringLiteral("permission-guide-preview"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hideFromAccessibility(this);
    // update() repaints only this widget. A host that draws the card through paintCard relies on
    // the signal to know when to repaint.
    connect(m_shown, &Animator::valueChanged, this, [this] {
        update();
        emit shownPhaseChanged();
    });
}

PermissionGuidePreview::~PermissionGuidePreview() = default;

void PermissionGuidePreview::setPermission(OnboardingPermission permission)
{
    if (permission == m_permission)
        return;
    m_permission = permission;
    update();
    // The stage has not moved, but the third pictogram has changed, and this is the only signal
    // that tells a host to draw the card again.
    emit shownPhaseChanged();
}

void PermissionGuidePreview::setPhase(int phase, bool animated)
{
    // Out-of-range stages go to the nearest end: -1 becomes 0 and 7 becomes 3.
    m_phase = std::clamp(phase, 0, stages - 1);
    // Read afresh on each call and before the move starts, so a changed setting counts from the
    // next stage change on.
    m_shown->setReduceMotion(reduceMotion());
    if (animated)
        m_shown->animateTo(m_phase, Spring{springResponse, 1.0});
    else
        m_shown->jumpTo(m_phase);
}

double PermissionGuidePreview::shownPhase() const
{
    return m_shown->value();
}

bool PermissionGuidePreview::reduceMotion() const
{
    return m_appearance.reduceMotion();
}

QString PermissionGuidePreview::paneSymbol(OnboardingPermission permission)
{
    // There is no default case, so the compiler can warn when a permission is added without a
    // symbol.
    switch (permission) {
    case OnboardingPermission::accessibility: return QStringLiteral("accessibility");
    case OnboardingPermission::screenRecording: return QStringLiteral("rectangle.dashed.badge.record");
    case OnboardingPermission::reminders: return QStringLiteral("checklist");
    case OnboardingPermission::microphone: return QStringLiteral("mic");
    case OnboardingPermission::notifications: return QStringLiteral("bell");
    case OnboardingPermission::automation: return QStringLiteral("gearshape.2");
    case OnboardingPermission::weatherLocation: return QStringLiteral("location");
    }
    return {};
}

QStringList PermissionGuidePreview::symbols(OnboardingPermission permission)
{
    // The position in the list is the stage the pictogram stands for. paintCard reads indexes 0 to
    // 2, so there must be three names in this order.
    return {QStringLiteral("gearshape.fill"), QStringLiteral("magnifyingglass"), paneSymbol(permission)};
}

// The look at a whole stage. At phase 1, cell 0 is reached, cell 1 is reached, highlighted and
// scaled to 1.08, and cell 2 is neither. paintCard works out its own blended values, which agree
// with these at whole stages; keep the two in step.
PermissionGuidePreview::Cell PermissionGuidePreview::cell(int index, int phase, bool reduceMotion)
{
    Cell cell;
    cell.reached = phase >= index;
    cell.highlighted = phase == index;
    cell.scale = cell.highlighted && !reduceMotion ? highlightScale : 1.0;
    return cell;
}

QSize PermissionGuidePreview::sizeHint() const
{
    const QFontMetricsF metrics(captionFont(font()));
    const double width = std::max(rowWidth(), metrics.horizontalAdvance(caption)) + 2 * horizontalPadding;
    const double height = cellSize + spacing + metrics.height() + 2 * verticalPadding;
    // Rounded up, so a fractional text width or height is not cut off.
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void PermissionGuidePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintCard(painter, QRectF(rect()));
}

void PermissionGuidePreview::paintCard(QPainter& p, const QRectF& bounds) const
{
    // Paired with the restore at the end: the painter may belong to a host, which gets its pen,
    // brush, font and hints back unchanged.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool still = reduceMotion();
    // Outside 0 to 3 the blends below would drift: at -0.1 the first cell's highlight would drop
    // to 0.9.
    const double shown = std::clamp(m_shown->value(), 0.0, double(stages - 1));
    const QColor rose = DockGuideStyle::rose();
    const QColor quiet = WidgetStyle::tertiary(true);

    p.setPen(Qt::NoPen);
    p.setBrush(WidgetStyle::withOpacity(DockGuideStyle::velvet(), groundOpacity));
    p.drawRoundedRect(bounds, cornerRadius, cornerRadius);

    // The row and the caption, stacked and centred in the card.
    const QFont captionType = captionFont(p.font());
    const QFontMetricsF captionMetrics(captionType);
    // Nothing is scaled to fit. In bounds smaller than the stack the offsets turn negative and the
    // drawing spills evenly over both sides.
    const double stackHeight = cellSize + spacing + captionMetrics.height();
    const double top = bounds.top() + (bounds.height() - stackHeight) / 2;
    double x = bounds.left() + (bounds.width() - rowWidth()) / 2;

    const QStringList names = symbols(m_permission);
    for (int index = 0; index < 3; ++index) {
        // Between two stages the marks blend: `reached` from the stage
        // before the cell's, the highlight within one stage of it.
        const double reached = clamp01(shown - index + 1);
        // Halfway from stage 1 to 2, at 1.5, cell 1 is fully rose with half a highlight, while
        // cell 2 is half rose with half a highlight; both are scaled to 1.04.
        const double highlight = clamp01(1 - std::abs(shown - index));
        const QRectF frame(x, top, cellSize, cellSize);
        const double scale = still ? 1.0 : 1 + (highlightScale - 1) * highlight;
        p.save();
        // Moving the origin to the cell's centre and back makes the cell grow around its middle.
        // The inner save and restore keep the scale away from the chevron.
        p.translate(frame.center());
        p.scale(scale, scale);
        p.translate(-frame.center());
        if (highlight > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(WidgetStyle::withOpacity(rose, highlightOpacity * highlight));
            p.drawRoundedRect(frame, highlightRadius, highlightRadius);
        }
        SymbolCatalog::paint(p, frame, names.at(index), symbolSize, WidgetStyle::mix(quiet, rose, reached));
        p.restore();
        x += cellSize + spacing;
        SymbolCatalog::paint(p, QRectF(x, top + (cellSize - chevronSize) / 2, chevronSize, chevronSize),
                             QStringLiteral("chevron.right"), chevronSize, quiet);
        // Each round advances 36 points, so after three rounds x stands 108 points in, at the
        // switch's left edge.
        x += chevronSize + spacing;
    }

    // The drawn switch: a capsule track and a 12-point knob.
    const double on = clamp01(shown - 2);
    const QRectF track(x, top + (cellSize - switchHeight) / 2, switchWidth, switchHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(WidgetStyle::mix(WidgetStyle::withOpacity(Qt::white, 0.16), rose, on));
    p.drawRoundedRect(track, switchHeight / 2, switchHeight / 2);
    // The travel of 10 is the track's width less its height, 26 - 16, so the knob ends flush with
    // the right end. At stage 2.5 it has moved 5 points.
    const QRectF knobFrame(track.left() + knobTravel * on, track.top(), switchHeight, switchHeight);
    p.setBrush(Qt::white);
    p.drawEllipse(knobFrame.adjusted(knobInset, knobInset, -knobInset, -knobInset));

    p.setFont(captionType);
    p.setPen(WidgetStyle::secondary(true));
    p.drawText(QRectF(bounds.left(), top + cellSize + spacing, bounds.width(), captionMetrics.height()),
               Qt::AlignHCenter | Qt::AlignTop, PermissionGuidePreview::caption);
    p.restore();
}

} // namespace pierlane
