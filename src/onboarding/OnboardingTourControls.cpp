/*
 * Builds the tour's row of buttons and its segmented progress bar, and redraws both from a
 * playback passed to setPlayback(). Neither changes the playback itself: a click calls an action
 * or the jump function, and the widgets change when a new playback is handed in. The bar keeps as
 * many segments as there are scenes and lays them out after every playback and resize. Each
 * segment paints its own fill and announces a change of selection to accessibility.
 */
#include "onboarding/OnboardingTourControls.h"

#include "onboarding/OnboardingActionStyle.h"
#include "onboarding/OnboardingSceneCanvas.h"
#include "widgets/kit/AccessibleSelection.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/SettingsPressStyle.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

namespace pierlane {

// The values follow the order of the fields: spacing, symbol size, icon frame, skip font size,
// skip height.
OnboardingTourControls::Sizes OnboardingTourControls::Sizes::of(bool large)
{
    if (large)
        return {8, 13, QSize(32, 36), 13, 36};
    return {5, 10, QSize(24, 30), 11, 30};
}

OnboardingTourControls::OnboardingTourControls(SystemAppearance& appearance, bool narrow, bool large, Actions actions,
                                               QWidget* parent)
    : QWidget(parent)
    , m_appearance(appearance)
    , m_sizes(Sizes::of(large))
{
    setObjectName(QStringLiteral("onboarding-tour.controls"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(m_sizes.spacing);

    // icon() reads m_appearance and m_sizes, so both must be initialised before the first button
    // is made. Each click handler keeps its own copy of its action, and an empty action makes the
    // click do nothing.
    m_previous = icon(QStringLiteral("chevron.left"), QStringLiteral("Previous scene"), actions.back);
    m_previous->setObjectName(QStringLiteral("onboarding-tour.previous"));
    m_playPause = icon(QStringLiteral("pause.fill"), QStringLiteral("Pause"), actions.togglePause);
    m_playPause->setObjectName(QStringLiteral("onboarding-tour.play-pause"));
    m_next = new OnboardingActionButton(QStringLiteral("Next"), OnboardingActionStyle{true, large}, this);
    m_next->setObjectName(QStringLiteral("onboarding-tour.next"));
    m_next->setAccessibleName(QStringLiteral("Next scene"));
    connect(m_next, &QAbstractButton::clicked, this, [next = actions.next] {
        if (next)
            next();
    });

    m_skip = new SettingsPressButton(m_appearance, narrow ? QString() : QStringLiteral("Skip"),
                                     SettingsPressStyle{true}, this);
    m_skip->setObjectName(QStringLiteral("onboarding-tour.skip"));
    m_skip->setAccessibleName(QStringLiteral("Skip tour and choose optional permissions"));
    QPalette ink = m_skip->palette();
    ink.setColor(QPalette::ButtonText, DeskToolStyle::secondary());
    ink.setColor(QPalette::WindowText, DeskToolStyle::secondary());
    m_skip->setPalette(ink);
    // The narrow form shows a cross in a fixed 24 by 30 frame whatever `large` says; its
    // accessible name still tells what the button does. The wide form fixes the height alone, so
    // its width follows the text.
    if (narrow) {
        m_skip->setSymbol(QStringLiteral("xmark"), 10);
        m_skip->setFixedSize(24, 30);
    } else {
        QFont font = m_skip->font();
        font.setPixelSize(m_sizes.skipFontSize);
        font.setWeight(QFont::Normal);
        m_skip->setFont(font);
        m_skip->setFixedHeight(m_sizes.skipHeight);
    }
    connect(m_skip, &QAbstractButton::clicked, this, [skip = actions.skip] {
        if (skip)
            skip();
    });

    // The panel takes the keyboard: Space and the arrows are the tour's
    // keys, never a focused button's.
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{m_previous, m_playPause, m_next, m_skip})
        button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_previous, 0, Qt::AlignVCenter);
    row->addWidget(m_playPause, 0, Qt::AlignVCenter);
    row->addWidget(m_next, 0, Qt::AlignVCenter);
    row->addWidget(m_skip, 0, Qt::AlignVCenter);
}

// The button is a child of the controls, which delete it; the caller keeps a plain pointer and
// adds it to the row.
SettingsPressButton* OnboardingTourControls::icon(const QString& symbol, const QString& label,
                                                  const std::function<void()>& action)
{
    auto* button = new SettingsPressButton(m_appearance, QString(), SettingsPressStyle{true}, this);
    button->setSymbol(symbol, m_sizes.symbolSize);
    button->setFixedSize(m_sizes.iconFrame);
    button->setAccessibleName(label);
    QPalette ink = button->palette();
    ink.setColor(QPalette::ButtonText, Qt::white);
    button->setPalette(ink);
    connect(button, &QAbstractButton::clicked, this, [action] {
        if (action)
            action();
    });
    return button;
}

void OnboardingTourControls::setPlayback(const OnboardingPlayback& playback)
{
    // With reduced motion there is no play or pause button; the row closes up around the hidden
    // widget.
    m_playPause->setVisible(!playback.reduceMotion);
    // A suspended tour shows the play symbol even if the user never paused it, so the button
    // reflects whether scenes are really moving.
    const bool running = !playback.isPaused && !playback.isSuspended;
    const QString symbol = running ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
    // Playback arrives often while a scene plays, so the symbol, like the title below, is set only
    // when it differs.
    if (m_playPause->symbol() != symbol)
        m_playPause->setSymbol(symbol, m_sizes.symbolSize);
    m_playPause->setAccessibleName(running ? QStringLiteral("Pause") : QStringLiteral("Play"));
    // The last scene turns Next into Set up: with four durations that is index 3, since 3 + 1 ==
    // 4.
    const bool last = playback.index + 1 == playback.durations.size();
    const QString title = last ? QStringLiteral("Set up") : QStringLiteral("Next");
    if (m_next->text() != title) {
        m_next->setText(title);
        // The new title has another width, so the layout must ask for the size hint again.
        m_next->updateGeometry();
    }
    m_next->setAccessibleName(last ? QStringLiteral("Choose optional permissions") : QStringLiteral("Next scene"));
}

OnboardingProgressSegment::OnboardingProgressSegment(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // A function-local static runs its initialiser once, so the class is registered with the first
    // segment made and not again for later ones.
    static const bool exposed = [] {
        exposeSelectionToAccessibility(QStringLiteral("pierlane::OnboardingProgressSegment"),
                                       {QAccessible::Button,
                                        [](const QWidget* widget) {
                                            const auto* segment = qobject_cast<const OnboardingProgressSegment*>(widget);
                                            return segment && segment->isSelected();
                                        },
                                        true});
        return true;
    }();
    Q_UNUSED(exposed);
}

void OnboardingProgressSegment::set(double fill, bool selected)
{
    // Clamped before the comparison, so values of 1.0 and 1.2 count as the same full segment and
    // cause no repaint.
    fill = std::clamp(fill, 0.0, 1.0);
    const bool selectionChanged = selected != m_selected;
    if (fill == m_fill && !selectionChanged)
        return;
    // Both values are stored before the announcement, because the registered callback reads
    // isSelected() and must see the new state.
    m_fill = fill;
    m_selected = selected;
    update();
    if (selectionChanged)
        announceSelectionChange(this);
}

void OnboardingProgressSegment::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The track is 3 high and centred, while the whole widget takes clicks: at a height of 12 it
    // runs from 4.5 to 7.5.
    const QRectF track(0, height() / 2.0 - 1.5, width(), 3);
    painter.setBrush(whiteAt(0.16));
    painter.drawRoundedRect(track, 1.5, 1.5);
    // An empty segment draws the track alone; a fill of 0.5 on a width of 100 paints 50 in the
    // accent colour.
    if (m_fill > 0) {
        painter.setBrush(DeskToolStyle::accent());
        painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * m_fill, 3), 1.5, 1.5);
    }
}

OnboardingProgressBar::OnboardingProgressBar(std::function<void(int)> jump, QWidget* parent)
    : QWidget(parent)
    , m_jump(std::move(jump))
{
    setObjectName(QStringLiteral("onboarding-tour.progress"));
}

void OnboardingProgressBar::setPlayback(const OnboardingPlayback& playback)
{
    const int count = playback.sceneCount();
    while (m_segments.size() < count) {
        auto* segment = new OnboardingProgressSegment(this);
        // Taken before the append, the size is the new segment's own position, and the click
        // handler keeps it as the scene to jump to.
        const int i = int(m_segments.size());
        connect(segment, &QAbstractButton::clicked, this, [this, i] {
            if (m_jump)
                m_jump(i);
        });
        // A child added to a parent that is already visible stays hidden until it is shown.
        segment->show();
        m_segments.append(segment);
    }
    // Removed from the end, so the indexes held by the remaining segments' click handlers stay
    // right.
    while (m_segments.size() > count)
        delete m_segments.takeLast();
    for (int i = 0; i < count; ++i) {
        m_segments[i]->setAccessibleName(QStringLiteral("Scene %1 of %2").arg(i + 1).arg(count));
        m_segments[i]->set(playback.progress(i), i == playback.index);
    }
    // Segments may have been added or removed without a resize, so their places are worked out
    // here as well.
    place();
}

void OnboardingProgressBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void OnboardingProgressBar::place()
{
    // No segments exist before the first playback, and the division below needs at least one.
    const int count = int(m_segments.size());
    if (count == 0)
        return;
    // Equal shares of the width, whatever the durations.
    const double share = (width() - spacing * (count - 1)) / count;
    for (int i = 0; i < count; ++i) {
        // Edges are rounded, not widths, so errors do not add up. With width 205 and four segments
        // the share is (205 - 12) / 4 = 48.25: the second runs from 52 to 101 and the last ends at
        // 205.
        const int left = int(std::lround(i * (share + spacing)));
        const int right = int(std::lround(i * (share + spacing) + share));
        // When the gaps alone exceed the width the share is negative, and the segments get width 0
        // instead of a negative one.
        m_segments[i]->setGeometry(left, 0, std::max(0, right - left), height());
    }
}

} // namespace pierlane
