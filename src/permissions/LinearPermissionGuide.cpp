/*
 * Walks the user through the permissions one step at a time in a single row of preview, text and
 * buttons. The state is the step index, the connections, the failure texts and the preview's
 * phase; refresh() writes the texts and button states from it, so a change to it is followed by
 * refresh(). The preview's run is driven apart from that: followIdentity() compares a string made
 * of what the run depends on with the one last started and restarts the phases only when it
 * differs. A single-shot timer then carries the phases from 0 to 3 while the guide is on screen.
 */
#include "permissions/LinearPermissionGuide.h"

#include "foundation/Animation.h"
#include "widgets/kit/SettingsPressStyle.h"
#include "permissions/DockGuideButtonStyle.h"
#include "permissions/DockGuideCompanion.h"
#include "widgets/kit/DockGuideStyle.h"
#include "permissions/PermissionGuidePreview.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/WidgetStyle.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr int lastIndex = LinearPermissionGuide::stepCount - 1;

QLabel* makeLabel(QWidget* parent, int pixelSize, QFont::Weight weight, const QColor& ink)
{
    QLabel* label = settingsLabel(QString(), pixelSize, weight, ink, parent);
    // The column speaks for its lines.
    hideFromAccessibility(label);
    return label;
}

void setInk(QLabel* label, const QColor& ink)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink);
    label->setPalette(palette);
}

// The hint: at most two lines (as many as the height allows), cut with "…",
// and a changed text cross-fades over the step change's duration.
class HintText : public QWidget {
public:
    explicit HintText(QWidget* parent)
        : QWidget(parent)
        , m_fade(new Animator(1, this))
    {
        setObjectName(QStringLiteral("linear-guide.hint"));
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        hideFromAccessibility(this);
        QObject::connect(m_fade, &Animator::valueChanged, this, qOverload<>(&QWidget::update));
    }

    QString text() const { return m_text; }

    void setPixelSize(int size)
    {
        if (font().pixelSize() == size)
            return;
        QFont type = font();
        type.setPixelSize(size);
        setFont(type);
        updateGeometry();
        update();
    }

    void setText(const QString& text, bool animate)
    {
        if (text == m_text)
            return;
        // Only one earlier text is kept: a change in the middle of a fade makes the half-shown
        // text the outgoing one and drops the one before it.
        m_previous = m_text;
        m_text = text;
        m_fade->setReduceMotion(!animate);
        // Starting from 0 is needed because the last fade left the value at 1, and animating from
        // 1 to 1 would show no change.
        m_fade->jumpTo(0);
        m_fade->animateTo(1, EaseOut{LinearPermissionGuide::stepAnimationDuration});
    }

    QSize sizeHint() const override { return QSize(80, 2 * QFontMetrics(font()).lineSpacing()); }
    QSize minimumSizeHint() const override { return QSize(0, QFontMetrics(font()).lineSpacing()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(WidgetStyle::secondary(true));
        const double fade = std::clamp(m_fade->value(), 0.0, 1.0);
        // The two opacities add up to 1: at fade 0.25 the old text has 0.75 and the new 0.25. The
        // first text has nothing to replace and just fades in.
        if (fade < 1 && !m_previous.isEmpty()) {
            p.setOpacity(1 - fade);
            draw(p, m_previous);
        }
        p.setOpacity(fade);
        draw(p, m_text);
    }

private:
    void draw(QPainter& p, const QString& text) const
    {
        const QFontMetricsF metrics(font());
        // Whole lines only: with a line spacing of 14, a height of 28 gives 2 and 27 gives 1. The
        // lower bound keeps one line even at height 0.
        const int fitting = std::clamp(int(height() / metrics.lineSpacing()), 1, 2);
        const QStringList lines = LinearPermissionGuide::wrappedLines(text, font(), width(), fitting);
        const double block = lines.size() * metrics.lineSpacing();
        double y = (height() - block) / 2;
        for (const QString& line : lines) {
            p.drawText(QRectF(0, y, width(), metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += metrics.lineSpacing();
        }
    }

    QString m_text;
    QString m_previous;
    Animator* m_fade;
};

} // namespace

// ---- Words ----

LinearPermissionGuide::Layout LinearPermissionGuide::layoutFor(double width)
{
    // The bounds are strict and independent: at 650 the companion is gone but the spacing is still
    // wide; at 560 the row is narrow and keeps its preview; at exactly 520 the preview goes too.
    Layout layout;
    layout.narrow = width < 600;
    layout.showsCompanion = width > 700;
    layout.showsPreview = width > 520;
    layout.spacing = layout.narrow ? 8 : 14;
    layout.padding = layout.narrow ? 10 : 14;
    layout.hintFontSize = layout.narrow ? 10 : 11;
    return layout;
}

QString LinearPermissionGuide::paneName(OnboardingPermission permission)
{
    switch (permission) {
    case OnboardingPermission::accessibility: return QStringLiteral("the window manager");
    case OnboardingPermission::screenRecording: return QStringLiteral("the display");
    case OnboardingPermission::reminders: return QStringLiteral("the calendar folder");
    case OnboardingPermission::microphone: return QStringLiteral("the sound settings");
    case OnboardingPermission::notifications: return QStringLiteral("the notification service");
    case OnboardingPermission::automation: return QStringLiteral("your browser");
    case OnboardingPermission::weatherLocation: return QStringLiteral("Local weather");
    }
    return {};
}

QString LinearPermissionGuide::hint(OnboardingPermission permission, const PermissionGuideConnection& connection,
                                    bool reduceMotion, int phase)
{
    // The order decides: granted access wins over a running request, and both win over the phase,
    // so a late phase step cannot replace either message.
    if (connection.access == AccessState::allowed)
        return QStringLiteral("All set. Thanks for connecting me.");
    if (connection.isRequesting)
        return QStringLiteral("Take your time with the system’s prompt.");
    // This desktop asks no one: the hint walks through what PierLane checks
    // and where that is met, ending on the step that needs the user, if any.
    if (reduceMotion)
        return PermissionGuideStep::instruction(permission, 1);
    switch (phase) {
    case 0: return QStringLiteral("Let’s see what I need here.");
    case 1: return QStringLiteral("It comes from ") + paneName(permission) + QLatin1Char('.');
    case 2: return PermissionGuideStep::instruction(permission, 0);
    default: break;
    }
    return PermissionGuideStep::instruction(permission, 1);
}

QString LinearPermissionGuide::counter(int index)
{
    return QString::number(index + 1) + QLatin1Char('/') + QString::number(stepCount);
}

QString LinearPermissionGuide::stepTitle(int index, bool connected)
{
    // pressStep() tests for the last step in the same way, so the button reads Done exactly where
    // pressing it finishes, connected or not.
    if (index >= lastIndex)
        return QStringLiteral("Done");
    return connected ? QStringLiteral("Next") : QStringLiteral("Later");
}

QString LinearPermissionGuide::connectTitle(bool requesting)
{
    return requesting ? QStringLiteral("Waiting…") : QStringLiteral("Connect");
}

QString LinearPermissionGuide::status(bool connected)
{
    return connected ? connectedStatus : optionalStatus;
}

QString LinearPermissionGuide::accessibilityLabel(OnboardingPermission permission, int index,
                                                  const PermissionGuideConnection& connection)
{
    return title(permission) + QStringLiteral(", ") + QString::number(index + 1) + QStringLiteral(" of ")
        + QString::number(stepCount) + QStringLiteral(". ") + connection.label();
}

QString LinearPermissionGuide::accessibilityValue(OnboardingPermission permission)
{
    return purpose(permission) + QLatin1Char(' ') + checkText(permission) + QLatin1Char(' ')
        + PermissionGuideStep::instruction(permission, 1);
}

QString LinearPermissionGuide::helpText(OnboardingPermission permission)
{
    return purpose(permission) + QLatin1Char('\n') + PermissionGuideStep::instruction(permission, 1)
        + QLatin1Char('\n') + returnInstruction(permission);
}

QString LinearPermissionGuide::connectHelp(OnboardingPermission permission)
{
    return QStringLiteral("Connect ") + title(permission) + QStringLiteral(". ") + purpose(permission);
}

QString LinearPermissionGuide::previewLabel(OnboardingPermission permission)
{
    return QStringLiteral("Replay steps for ") + title(permission);
}

// Joins what a run of the preview depends on into one comparable string. A visible guide with
// motion, replayed twice and not connected, gives the raw permission value followed by
// -true-false-2-false; a change in any part makes a new identity.
QString LinearPermissionGuide::animationIdentity(OnboardingPermission permission, bool visible, bool reduceMotion,
                                                 int replay, bool connected)
{
    const auto word = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    return rawValue(permission) + QLatin1Char('-') + word(visible) + QLatin1Char('-') + word(reduceMotion)
        + QLatin1Char('-') + QString::number(replay) + QLatin1Char('-') + word(connected);
}

// Lays the text out line by line. Lines before the last allowed one are taken as broken by the
// layout; the last takes all the remaining text, cut with an ellipsis if too long. With maxLines 1
// that is the whole text. A short text gives fewer lines, an empty one none.
QStringList LinearPermissionGuide::wrappedLines(const QString& text, const QFont& font, double width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty() || maxLines < 1)
        return lines;
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(width, 1.0));
        if (lines.size() == maxLines - 1) {
            // The last line room allows: whatever is left, cut to fit.
            const QString rest = text.mid(line.textStart()).trimmed();
            lines.append(metrics.elidedText(rest, Qt::ElideRight, std::max(width, 1.0)));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

// ---- The view ----

LinearPermissionGuide::LinearPermissionGuide(PermissionSettingsHandoff& handoff, SystemAppearance& appearance,
                                             PermissionGuideConnections connections, bool visible, Connect connect,
                                             Finish finish, QWidget* parent)
    : QWidget(parent)
    , m_handoff(handoff)
    , m_appearance(appearance)
    , m_connections(std::move(connections))
    , m_visible(visible)
    , m_connectAction(std::move(connect))
    , m_finishAction(std::move(finish))
{
    setObjectName(QStringLiteral("linear-permission-guide"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_phaseTimer.setSingleShot(true);
    m_phaseTimer.setInterval(phaseIntervalMilliseconds);
    QObject::connect(&m_phaseTimer, &QTimer::timeout, this, &LinearPermissionGuide::advancePreview);

    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(14, 0, 14, 0);
    m_row->setSpacing(14);

    m_companion = new DockGuideCompanion(false, this);
    m_row->addWidget(m_companion, 0, Qt::AlignVCenter);

    m_previewButton = new SettingsPressButton(m_appearance, QString(), SettingsPressStyle{true}, this);
    m_previewButton->setObjectName(QStringLiteral("linear-guide.preview"));
    m_preview = new PermissionGuidePreview(m_appearance, permission(), 0, m_previewButton);
    m_preview->hide(); // drawn as the button's face
    // The preview stays hidden and is drawn through paintCard(). It is a child of the button that
    // calls the painter, so the captured pointer lives as long as the button needs it.
    m_previewButton->setLabelPainter(
        [preview = m_preview](QPainter& painter, const QRectF& rect) {
            // A short dock shrinks the card rather than cutting it.
            const QSizeF natural = preview->sizeHint();
            // The cap of 1 prevents enlarging. A natural size of 100 × 50 in an 80 × 30 face gives
            // min(1, 0.8, 0.6) = 0.6, so 60 × 30 is drawn, starting 10 points from the left.
            const double scale = std::min({1.0, rect.width() / natural.width(), rect.height() / natural.height()});
            const QSizeF drawn = natural * scale;
            painter.save();
            painter.translate(rect.center() - QPointF(drawn.width(), drawn.height()) / 2);
            painter.scale(scale, scale);
            preview->paintCard(painter, QRectF(QPointF(0, 0), natural));
            painter.restore();
        },
        m_preview->sizeHint());
    m_previewButton->setMinimumSize(1, 1);
    m_previewButton->setToolTip(previewHelp);
    // The hidden preview puts nothing on screen itself, so its animation shows only if the button
    // repaints with each step.
    QObject::connect(m_preview, &PermissionGuidePreview::shownPhaseChanged, m_previewButton,
                     qOverload<>(&QWidget::update));
    QObject::connect(m_previewButton, &QAbstractButton::clicked, this, &LinearPermissionGuide::pressReplay);
    m_row->addWidget(m_previewButton, 0, Qt::AlignVCenter);

    // The text column: title and counter, hint, status. One element for
    // screen readers.
    m_column = new QWidget(this);
    m_column->setObjectName(QStringLiteral("linear-guide.text"));
    // The texts' widths are ignored and the column has the only stretch in the row: it takes the
    // room the other parts leave, and a long title cannot push the buttons out.
    m_column->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(5);
    m_title = makeLabel(m_column, 12, QFont::DemiBold, WidgetStyle::primary(true));
    m_counter = makeLabel(m_column, 9, QFont::Normal, DockGuideStyle::rose());
    QFont counterFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    counterFont.setPixelSize(9);
    m_counter->setFont(counterFont);
    heading->addWidget(m_title, 0, Qt::AlignVCenter);
    heading->addWidget(m_counter, 0, Qt::AlignVCenter);
    heading->addStretch(1);
    column->addLayout(heading);
    m_hint = new HintText(m_column);
    column->addWidget(m_hint);
    m_status = makeLabel(m_column, 8, QFont::Normal, WidgetStyle::secondary(true));
    column->addWidget(m_status);
    m_row->addWidget(m_column, 1, Qt::AlignVCenter);

    m_connect = new DockGuideButton(m_appearance, QString(), DockGuideButtonStyle{true}, this);
    m_connect->setObjectName(QStringLiteral("linear-guide.connect"));
    QObject::connect(m_connect, &QAbstractButton::clicked, this, &LinearPermissionGuide::pressConnect);
    m_row->addWidget(m_connect, 0, Qt::AlignVCenter);

    m_step = new DockGuideButton(m_appearance, QString(), DockGuideButtonStyle{false}, this);
    m_step->setObjectName(QStringLiteral("linear-guide.step"));
    QObject::connect(m_step, &QAbstractButton::clicked, this, &LinearPermissionGuide::pressStep);
    m_row->addWidget(m_step, 0, Qt::AlignVCenter);

    m_close = new SettingsPressButton(m_appearance, QString(), SettingsPressStyle{true}, this);
    m_close->setObjectName(QStringLiteral("linear-guide.close"));
    m_close->setSymbol(QStringLiteral("xmark"), 11);
    m_close->setFixedSize(22, 28);
    m_close->setToolTip(closeLabel);
    m_close->setAccessibleName(closeLabel);
    QPalette closeInk = m_close->palette();
    closeInk.setColor(QPalette::ButtonText, WidgetStyle::primary(true));
    m_close->setPalette(closeInk);
    QObject::connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_finishAction)
            m_finishAction();
    });
    m_row->addWidget(m_close, 0, Qt::AlignVCenter);

    // Reduce Motion is part of the identity, so turning it on or off restarts the preview; other
    // appearance changes only refresh.
    QObject::connect(&m_appearance, &SystemAppearance::settingsChanged, this, [this] {
        refresh();
        followIdentity();
    });

    // Assigned directly, without setPhase(), so no phaseChanged is emitted during construction.
    // The timer is not started here either: the run begins with the first showEvent().
    m_phase = reduceMotion() ? 3 : 0;
    m_preview->setPhase(m_phase, false);
    applyLayout();
    refresh();
}

LinearPermissionGuide::~LinearPermissionGuide() = default;

bool LinearPermissionGuide::reduceMotion() const
{
    return m_appearance.reduceMotion();
}

OnboardingPermission LinearPermissionGuide::permission() const
{
    return allCases<OnboardingPermission>().at(std::size_t(std::clamp(m_index, 0, lastIndex)));
}

PermissionGuideConnection LinearPermissionGuide::connection() const
{
    return m_connections.value(permission(), PermissionGuideConnection{});
}

bool LinearPermissionGuide::connected() const
{
    return connection().access == AccessState::allowed;
}

QString LinearPermissionGuide::hint() const
{
    const PermissionGuideConnection current = connection();
    // A stored failure replaces the usual hint only while access is missing and no request is
    // running. It is not erased by either, so it comes back if a request ends without access;
    // pressStep() removes it.
    if (m_failures.contains(permission()) && current.access != AccessState::allowed && !current.isRequesting)
        return m_failures.value(permission());
    return hint(permission(), current, reduceMotion(), m_phase);
}

QString LinearPermissionGuide::animationIdentity() const
{
    return animationIdentity(permission(), m_visible, reduceMotion(), m_replay, connected());
}

void LinearPermissionGuide::setConnections(const PermissionGuideConnections& connections)
{
    // Equal maps end here. Otherwise the texts are brought up to date, but the run restarts only
    // if the current step became connected or stopped being so; a started request changes the
    // words and the button alone.
    if (connections == m_connections)
        return;
    m_connections = connections;
    refresh();
    followIdentity();
}

void LinearPermissionGuide::setGuideVisible(bool visible)
{
    if (visible == m_visible)
        return;
    // Turning visibility off changes the identity too: restartPreview() then stops the timer and
    // rests the preview at its first phase, or at its last when there is no motion to show.
    m_visible = visible;
    followIdentity();
}

void LinearPermissionGuide::setPhaseInterval(int milliseconds)
{
    m_phaseTimer.setInterval(std::max(milliseconds, 0));
}

void LinearPermissionGuide::showFailure(OnboardingPermission permission, const QString& text)
{
    m_failures.insert(permission, text);
    refresh();
}

void LinearPermissionGuide::setPhase(int phase, bool animated)
{
    const bool changed = phase != m_phase;
    // Stored before refresh(), because the hint is chosen by m_phase. The signal goes out last,
    // when texts and preview already agree with it.
    m_phase = phase;
    m_preview->setPhase(phase, animated);
    refresh();
    if (changed)
        emit phaseChanged(phase);
}

// ---- The preview's run ----

void LinearPermissionGuide::followIdentity()
{
    const QString identity = animationIdentity();
    if (identity == m_runningIdentity)
        return;
    m_runningIdentity = identity;
    restartPreview();
}

// Off screen only the timer is stopped, since showEvent() starts the run anew. On screen the
// preview first jumps without animation to its starting point: phase 3, the end, when motion is
// reduced or the step is connected, and phase 0 otherwise.
void LinearPermissionGuide::restartPreview()
{
    m_phaseTimer.stop();
    if (!m_onScreen)
        return;
    const bool still = reduceMotion() || connected();
    setPhase(still ? 3 : 0, false);
    if (!m_visible || still)
        return;
    m_nextPhase = 1;
    m_phaseTimer.start();
}

// Three ticks make a run: m_nextPhase 1 and 2 each show their phase and arm the timer again, 3
// shows the last phase and leaves it stopped.
void LinearPermissionGuide::advancePreview()
{
    setPhase(m_nextPhase, true);
    if (m_nextPhase < 3) {
        ++m_nextPhase;
        m_phaseTimer.start();
    }
}

void LinearPermissionGuide::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_onScreen)
        return;
    m_onScreen = true;
    // Recorded before the start, so that a later followIdentity() with nothing changed does not
    // begin the run again.
    m_runningIdentity = animationIdentity();
    restartPreview();
}

void LinearPermissionGuide::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_onScreen = false;
    m_runningIdentity.clear();
    m_phaseTimer.stop();
}

void LinearPermissionGuide::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

// ---- Actions ----

void LinearPermissionGuide::pressConnect()
{
    const PermissionGuideConnection current = connection();
    if (current.isRequesting)
        return;
    const OnboardingPermission step = permission();
    // Opening the settings replaces the request here. If that fails, the hint shows a failure: the
    // handoff's own text when the rule has a target, the permission's check text when it has none.
    if (current.access == AccessState::denied || current.access == AccessState::restricted) {
        // Asking again would be refused: the pane is where it is changed.
        if (!openPermissionSettings(step, m_handoff))
            showFailure(step, permissionGuideRule(step, m_handoff).target ? PermissionSettingsHandoff::failedText
                                                                          : checkText(step));
        return;
    }
    // Nothing is assumed about the outcome: the button and the texts change when setConnections()
    // or showFailure() is called. An empty function would throw if called, hence the test.
    if (m_connectAction)
        m_connectAction(step);
}

void LinearPermissionGuide::pressStep()
{
    if (m_index >= lastIndex) {
        if (m_finishAction)
            m_finishAction();
        return;
    }
    // Removed before the index moves, as permission() is read from the index. Stepping on discards
    // the failure of the step being left.
    m_failures.remove(permission());
    ++m_index;
    // Reset before refresh(), which would otherwise pick the new step's hint by the old step's
    // phase. followIdentity() at the end sees a new permission in the identity and starts the run.
    m_phase = reduceMotion() ? 3 : 0;
    m_preview->setPermission(permission());
    m_preview->setPhase(m_phase, false);
    refresh();
    emit indexChanged(m_index);
    followIdentity();
}

void LinearPermissionGuide::pressReplay()
{
    // Raising the count makes the identity differ, which is what restarts the run. On a connected
    // step or under Reduce Motion the restart lands on phase 3 again with no timer.
    ++m_replay;
    followIdentity();
}

// ---- Drawing state ----

void LinearPermissionGuide::applyLayout()
{
    // Only the companion and the preview give way on a narrow row; the text column is kept at any
    // width. The spacing and margins set in the constructor hold only until this first runs.
    const Layout fits = layoutFor(width());
    m_row->setSpacing(fits.spacing);
    m_row->setContentsMargins(fits.padding, 0, fits.padding, 0);
    m_companion->setVisible(fits.showsCompanion);
    m_previewButton->setVisible(fits.showsPreview);
    static_cast<HintText*>(m_hint)->setPixelSize(fits.hintFontSize);
}

void LinearPermissionGuide::refresh()
{
    const OnboardingPermission step = permission();
    const PermissionGuideConnection current = connection();
    const bool isConnected = connected();

    m_title->setText(title(step));
    m_counter->setText(counter(m_index));
    // A hint set while the guide is not visible appears at once, so no fade is left running from
    // before it was shown.
    static_cast<HintText*>(m_hint)->setText(hint(), !reduceMotion() && isVisible());
    m_status->setText(status(isConnected));
    setInk(m_status, isConnected ? DockGuideStyle::rose() : WidgetStyle::secondary(true));
    m_companion->setConnected(isConnected);
    m_preview->setPermission(step);

    m_column->setAccessibleName(accessibilityLabel(step, m_index, current));
    m_column->setAccessibleDescription(accessibilityValue(step));
    m_column->setToolTip(helpText(step));
    m_previewButton->setAccessibleName(previewLabel(step));

    m_connect->setVisible(!isConnected);
    m_connect->setText(connectTitle(current.isRequesting));
    m_connect->setEnabled(!current.isRequesting);
    m_connect->setToolTip(connectHelp(step));
    // The button is fixed at its sizeHint(), which follows the label, so the row has to ask again
    // when Connect becomes Waiting.
    m_connect->updateGeometry();
    m_step->setText(stepTitle(m_index, isConnected));
    m_step->updateGeometry();
}

} // namespace pierlane
