/*
 * Shows the active agent sessions on both sides of a fixed gap: a row of avatar chips on the left
 * and a two-line status button for the primary session on the right. The constructor builds the
 * widgets once; sync() then refills them from the service's snapshot after a service signal or a
 * changed setting. The static rules work out texts, pulse size and motion from their arguments
 * alone, with one reference time per sync. Chips are reused by position, so a chip can change its
 * session. A click hands a session id to the callback given at construction.
 */
#include "agents/views/AgentActivityCompactView.h"

#include "agents/AgentActivityPresentation.h"
#include "agents/AgentActivityService.h"
#include "agents/views/AgentActivityPressStyle.h"
#include "agents/views/AgentActivityStatusStyle.h"
#include "agents/views/AgentBotAvatarView.h"
#include "agents/views/TokenUsageViewStyle.h"
#include "platform/PowerSources.h"
#include "widgets/kit/AccessibilityHiding.h"

#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace pierlane {

namespace {


// The right-hand status: a button whose label is two lines.
class CompactStatusButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;
    // The size comes from the layout holding the two labels; without a layout the hint is invalid,
    // which Qt takes as no recommendation.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    // QAbstractButton leaves painting to its subclasses. Nothing is drawn here because the child
    // labels paint the text themselves.
    void paintEvent(QPaintEvent*) override {}
};

QFont compactFont(double size)
{
    QFont font = TokenUsageViewStyle::typeface(size);
    font.setWeight(QFont::Medium);
    return font;
}

// White at the secondary strength: the view's base ink is white.
QColor dimmedWhite()
{
    return QColor::fromRgbF(1, 1, 1, 0.6f);
}

QPalette whitePalette(const QPalette& base)
{
    QPalette palette = base;
    // Labels take their colour from WindowText and buttons from ButtonText, so both are set. Child
    // widgets inherit the result from the view.
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    return palette;
}

} // namespace

// ---- AgentActivityCompactChip ----

AgentActivityCompactChip::AgentActivityCompactChip(const AgentActivitySession& session, AgentBotAvatarCache* avatars,
                                                   bool reduceMotion, QWidget* parent)
    : QAbstractButton(parent)
    , m_session(session)
{
    setCursor(Qt::PointingHandCursor);
    // A click on a chip does not take the keyboard focus from where it is.
    setFocusPolicy(Qt::NoFocus);
    setFixedWidth(chipWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The avatar is never shown as a widget of its own: the chip paints it,
    // scaled for the pulse. (A scaling effect inside the notch's own reveal
    // effect would not be painted.)
    m_avatar = new AgentBotAvatarView(session, avatarSize, false, avatars, this);
    // Sized by hand because the avatar sits in no layout, and render() draws it at its own size.
    m_avatar->resize(int(avatarSize), int(avatarSize));
    m_avatar->hide();
    AgentActivityPressStyle::apply(this, reduceMotion);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(pulseMs);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    // m_scale follows the animation step by step, so it holds the size on screen even when a pulse
    // is cut short.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_scale = value.toDouble();
        update();
    });
}

void AgentActivityCompactChip::setState(const AgentActivitySession& session, const QColor& dot, bool avatarVisible,
                                        double scale, bool animated)
{
    m_session = session;
    m_avatar->setSession(session);
    m_avatar->setAvatarVisible(avatarVisible);
    m_dot = dot;
    // Each poll redraws the chip, which also shows a picture the avatar got
    // since.
    update();
    // With the same target, a running animation is left to finish rather than restarted. Only an
    // unanimated call during a running animation goes on, to stop it and jump to the target.
    if (scale == m_target && (animated || !m_animation->state()))
        return;
    m_target = scale;
    m_animation->stop();
    if (animated) {
        // Starts from the size now shown, not from the old target, so a pulse interrupted halfway
        // turns back without a jump.
        m_animation->setStartValue(m_scale);
        m_animation->setEndValue(scale);
        m_animation->start();
    } else {
        // The update() above only schedules a repaint, so the paint that follows already uses this
        // scale.
        m_scale = scale;
    }
}

bool AgentActivityCompactChip::isPulseAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void AgentActivityCompactChip::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    // The picture has physical pixels, rounded up: a ratio of 2 gives twice as many each way, so
    // the avatar stays sharp. Setting the ratio on the pixmap lets the drawing code keep using
    // logical units.
    QPixmap face(QSize(qCeil(avatarSize * ratio), qCeil(avatarSize * ratio)));
    face.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, and the avatar need not cover all of it.
    face.fill(Qt::transparent);
    {
        // The avatar's own drawing, into the picture the chip scales.
        QPainter into(&face);
        // DrawChildren without the window background keeps the transparent parts transparent. The
        // block ends this painter before the picture is drawn from.
        m_avatar->render(&into, QPoint(), QRegion(), QWidget::DrawChildren);
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = QRectF(rect()).center();
    // Moving the centre to the origin, scaling and moving back makes the chip grow and shrink
    // about its middle. The dot is drawn under the same transform, so it keeps its place on the
    // avatar.
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.translate(-centre);
    const QRectF square(centre.x() - avatarSize / 2, centre.y() - avatarSize / 2, avatarSize, avatarSize);
    painter.drawPixmap(square.topLeft(), face);
    // The status dot in the avatar's bottom-trailing corner, ringed in black.
    const QRectF dot(square.right() - 5, square.bottom() - 5, 5, 5);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(m_dot);
    painter.drawEllipse(dot);
}

// ---- AgentActivityCompactView: rules ----

bool AgentActivityCompactView::motionAllowed(bool visible, bool active, bool quietMotion, bool reduceMotion,
                                             bool lowPowerMode, ThermalState thermal)
{
    // Each condition is a veto on its own; of the thermal states, only serious and critical stop
    // the motion.
    return visible && active && !quietMotion && !reduceMotion && !lowPowerMode && thermal != ThermalState::serious
           && thermal != ThermalState::critical;
}

double AgentActivityCompactView::scale(const AgentActivitySession& session, const AgentActivitySession* primary,
                                       bool motionAllowed, const QDateTime& now)
{
    // Only the primary session pulses, and only while its display status is running. Sessions are
    // compared by id, so a copy serves as well as the same object.
    if (!motionAllowed || !primary || session.id != primary->id
        || session.displayStatus(now, AgentActivityStatusStyle::staleAfter) != AgentActivityStatus::running)
        return 1;
    const double seconds = double(now.toMSecsSinceEpoch()) / 1000.0;
    // The size depends on the time alone, in steps of 3 seconds: second 12 is step 4, even, and
    // gives pulseScale; second 15 is step 5 and gives 1. Two checks 6 seconds apart therefore land
    // on the same size.
    const auto step = static_cast<long long>(std::trunc(seconds / 3));
    return step % 2 == 0 ? pulseScale : 1;
}

QString AgentActivityCompactView::description(const AgentActivitySession& session, const QDateTime& now)
{
    QString text = AgentActivityPresentation::name(session) + QStringLiteral(", ");
    // An old reading is marked as such, so that the status after it is not taken for the present
    // one.
    if (session.freshness(now, AgentActivityStatusStyle::staleAfter) == AgentActivitySession::Freshness::stale)
        text += QStringLiteral("Last observed: ");
    text += AgentActivityStatusStyle::text(session.displayStatus(now, AgentActivityStatusStyle::staleAfter));
    if (const std::optional<QString> waited = AgentActivityPresentation::waitingLabel(session, now))
        text += QStringLiteral(", waiting ") + *waited;
    return text;
}

QString AgentActivityCompactView::title(const AgentActivitySession& primary, const QDateTime& now)
{
    // Running is tested first, so a session displayed as running reads "Working" whatever its
    // freshness.
    if (primary.displayStatus(now, AgentActivityStatusStyle::staleAfter) == AgentActivityStatus::running)
        return tr("Working");
    if (primary.freshness(now, AgentActivityStatusStyle::staleAfter) == AgentActivitySession::Freshness::stale)
        return tr("Last waiting");
    return tr("Waiting");
}

std::optional<QString> AgentActivityCompactView::detail(const AgentActivitySession& primary, qsizetype activeCount,
                                                        const QDateTime& now)
{
    // The primary session's waiting time takes precedence over the number of agents. A single
    // agent without a waiting time gets no second line.
    if (std::optional<QString> waited = AgentActivityPresentation::waitingLabel(primary, now))
        return waited;
    if (activeCount >= 2)
        return tr("%1 agents").arg(activeCount);
    return std::nullopt;
}

// ---- AgentActivityCompactView ----

AgentActivityCompactView::AgentActivityCompactView(AgentActivityService* service, double cutoutWidth, bool visible,
                                                   bool quietMotion, std::function<void(const QString&)> selectAndExpand,
                                                   PowerSources* power, ThermalSensors* thermal, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_cutoutWidth(cutoutWidth)
    , m_visible(visible)
    , m_quietMotion(quietMotion)
    , m_selectAndExpand(std::move(selectAndExpand))
    , m_power(power)
    , m_thermal(thermal)
{
    setObjectName(QStringLiteral("PierLane.Notch.AgentsCompact"));
    setPalette(whitePalette(palette()));
    // The chip area and the status box have equal stretch on either side of the gap, so they share
    // the remaining width evenly as far as their minimum sizes allow.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(0);

    auto* chips = new QWidget(this);
    m_chipRow = new QHBoxLayout(chips);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->setSpacing(3);
    m_chipRow->setAlignment(Qt::AlignCenter);
    m_overflow = new QLabel(chips);
    m_overflow->setFont(compactFont(8));
    AgentActivityStatusStyle::setInk(m_overflow, dimmedWhite());
    // The overflow label is the first item in the row; sync() inserts chips in front of it, so it
    // stays last.
    m_chipRow->addWidget(m_overflow);
    row->addWidget(chips, 1);

    m_gap = new QWidget(this);
    m_gap->setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(m_gap);
    row->addWidget(m_gap);

    auto* statusBox = new QWidget(this);
    auto* statusRow = new QHBoxLayout(statusBox);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setAlignment(Qt::AlignCenter);
    m_status = new CompactStatusButton(statusBox);
    m_status->setCursor(Qt::PointingHandCursor);
    m_status->setFocusPolicy(Qt::NoFocus);
    m_status->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* lines = new QVBoxLayout(m_status);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(1);
    lines->addStretch(1);
    m_title = new QLabel(m_status);
    m_title->setFont(compactFont(9));
    // Without this the label would receive the click itself instead of leaving it to the button
    // around it.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    lines->addWidget(m_title);
    m_detail = new QLabel(m_status);
    QFont detailFont = compactFont(9);
    m_detail->setFont(detailFont);
    m_detail->setAttribute(Qt::WA_TransparentForMouseEvents);
    AgentActivityStatusStyle::setInk(m_detail, dimmedWhite());
    lines->addWidget(m_detail);
    lines->addStretch(1);
    AgentActivityPressStyle::apply(m_status, false);
    // Connected once and resolved at click time: m_primaryID holds whichever session the last
    // sync() found to be primary.
    connect(m_status, &QAbstractButton::clicked, this, [this] {
        if (m_primaryID && m_selectAndExpand)
            m_selectAndExpand(*m_primaryID);
    });
    statusRow->addWidget(m_status);
    row->addWidget(statusBox, 1);

    if (m_service) {
        // Both signals have the same signature, which lets one loop connect them.
        for (auto signal : {&AgentActivityService::snapshotChanged, &AgentActivityService::isActiveChanged})
            connect(m_service, signal, this, &AgentActivityCompactView::sync);
    }
    // Fills the widgets for the first time; it must come last because it uses all the widgets made
    // above.
    sync();
}

void AgentActivityCompactView::setCutoutWidth(double width)
{
    if (width == m_cutoutWidth)
        return;
    m_cutoutWidth = width;
    sync();
}

void AgentActivityCompactView::setContentVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    sync();
}

void AgentActivityCompactView::setQuietMotion(bool quiet)
{
    if (quiet == m_quietMotion)
        return;
    m_quietMotion = quiet;
    sync();
}

void AgentActivityCompactView::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    // The existing press effects are updated in place; chips made later get the setting through
    // their constructor. A widget whose effect is of another type is passed over.
    for (AgentActivityCompactChip* chip : m_chips) {
        if (auto* style = qobject_cast<AgentActivityPressStyle*>(chip->graphicsEffect()))
            style->setReduceMotion(reduce);
    }
    if (auto* style = qobject_cast<AgentActivityPressStyle*>(m_status->graphicsEffect()))
        style->setReduceMotion(reduce);
    sync();
}

void AgentActivityCompactView::sync()
{
    // A named local, so the reference below stays valid for the whole function when there is no
    // service.
    const AgentActivitySnapshot empty;
    const AgentActivitySnapshot& snapshot = m_service ? m_service->snapshot() : empty;
    // One time for the whole pass, so texts, colours and pulse agree with each other.
    const QDateTime now = AgentActivityStatusStyle::referenceTime(snapshot);
    const std::vector<AgentActivitySession> active =
        AgentActivityPresentation::sessions(snapshot, std::nullopt, true);
    const bool serviceActive = m_service && m_service->isActive();
    const bool lowPower = m_power && m_power->lowPowerMode();
    const ThermalState thermal = m_thermal ? m_thermal->state() : ThermalState::nominal;
    m_motionAllowed = motionAllowed(m_visible, serviceActive, m_quietMotion, m_reduceMotion, lowPower, thermal);
    // Points into the local vector, so it must not be kept beyond this call.
    const AgentActivitySession* primary = AgentActivityStatusStyle::primary(active);
    // Only a new check time moves the pulse; a redraw for anything else
    // keeps the chips where they are without animating.
    const bool newCheck = snapshot.checkedAt != m_lastCheckedAt;
    // Stored only after the comparison above; the other way round no check would ever count as
    // new.
    m_lastCheckedAt = snapshot.checkedAt;

    // While its content is not visible, the view lets clicks through to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents, !m_visible);
    setHiddenFromAccessibility(this, !m_visible);

    const size_t shown = std::min(active.size(), size_t(chipLimit));
    // Surplus chips go from the end, and deleting a widget also takes it out of its layout. The
    // remaining ones are given their new sessions below.
    while (m_chips.size() > shown) {
        delete m_chips.back();
        m_chips.pop_back();
    }
    for (size_t i = 0; i < shown; ++i) {
        const AgentActivitySession& session = active[i];
        if (i == m_chips.size()) {
            auto* chip = new AgentActivityCompactChip(session, m_service ? m_service->avatars() : nullptr,
                                                      m_reduceMotion, m_overflow->parentWidget());
            // Asks the chip for its session at click time, since a session captured here could
            // have been replaced by a later sync. The connection ends when the chip is deleted.
            connect(chip, &QAbstractButton::clicked, this, [this, chip] {
                if (m_selectAndExpand)
                    m_selectAndExpand(chip->session().id);
            });
            m_chipRow->insertWidget(int(i), chip);
            m_chips.push_back(chip);
        }
        AgentActivityCompactChip* chip = m_chips[i];
        const QColor dot = AgentActivityStatusStyle::colour(session.displayStatus(now, AgentActivityStatusStyle::staleAfter),
                                                            whitePalette(palette()));
        // When motion is no longer allowed, scale() gives 1 and the animated flag is false, so a
        // chip in mid-pulse stops at once at full size.
        chip->setState(session, dot, m_visible && serviceActive, scale(session, primary, m_motionAllowed, now),
                       m_motionAllowed && newCheck);
        const QString text = description(session, now);
        chip->setToolTip(text);
        chip->setAccessibleName(tr("Open %1").arg(text));
    }
    m_overflow->setVisible(active.size() > size_t(chipLimit));
    // Counts the sessions without a chip: two more than chipLimit read "+2". At or below the limit
    // the number is zero or negative, but the label is hidden then.
    m_overflow->setText(tr("+%1").arg(qsizetype(active.size()) - chipLimit));

    // Leaves 4 more than the cutout, rounded to whole units: 180.4 gives 184. A negative width
    // ends at 0.
    m_gap->setFixedWidth(qMax(0, qRound(m_cutoutWidth + 4)));

    m_status->setVisible(primary != nullptr);
    if (primary) {
        // The id is copied because the session it comes from lives only as long as this call.
        m_primaryID = primary->id;
        m_title->setText(title(*primary, now));
        AgentActivityStatusStyle::setInk(m_title, AgentActivityStatusStyle::colour(primary->displayStatus(now, AgentActivityStatusStyle::staleAfter),
                                                         whitePalette(palette())));
        // The count covers all active sessions, including those beyond the chip limit.
        const std::optional<QString> second = detail(*primary, qsizetype(active.size()), now);
        m_detail->setVisible(second.has_value());
        m_detail->setText(second.value_or(QString()));
        m_status->setAccessibleName(tr("Open %1").arg(description(*primary, now)));
    } else {
        // Without a primary session the click handler finds no id and does nothing.
        m_primaryID.reset();
    }
}

} // namespace pierlane
