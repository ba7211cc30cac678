/*
 * Shows a recording or the current music in the slots either side of the cutout and calls the
 * expand callback when clicked. A recording in progress takes both sides; otherwise playback does,
 * as long as the playback progress is above zero. Changes pass through retain(), which keeps the
 * last playing item, and then refresh(), which sets label and tooltip, lines up the bars through
 * syncBars() and repaints. The bars are a child widget, while paintEvent() draws the dot, the tile
 * and the time.
 */
#include "notch/NotchCompactContent.h"

#include "music/views/NotchAudioActivity.h"
#include "music/NowPlayingService.h"
#include "notch/NotchOutline.h"
#include "recorder/capture/RecordingSession.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr double compactTileSize = 18;
constexpr double compactTileRadius = 5;
constexpr double compactDotSize = 8;
constexpr double compactRowPadding = 8;
constexpr double compactGapExtra = 4;
// Bounds the time before it is cast to int. No hours are split off, so the cap prints as 5999:59.
constexpr double compactMaximumSeconds = 359999;

} // namespace

NotchCompactContent::NotchCompactContent(NowPlayingService* service, RecordingSession& recording,
                                         double cutoutWidth, double playbackProgress, bool quietActivity,
                                         std::function<void()> expand, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_recording(recording)
    , m_cutoutWidth(cutoutWidth)
    , m_playbackProgress(playbackProgress)
    , m_quietActivity(quietActivity)
    , m_expand(std::move(expand))
{
    setObjectName(QStringLiteral("PierLane.Notch.CompactContent"));
    setAttribute(Qt::WA_TranslucentBackground);
    // The service may be null: playback then never shows, while recordings still do.
    if (m_service)
        connect(m_service, &NowPlayingService::itemChanged, this, [this] {
            // The snapshot has to be renewed first, since refresh() reads it for the label and the
            // bars.
            retain();
            refresh();
        });
    connect(&m_recording, &RecordingSession::phaseChanged, this, &NotchCompactContent::refresh);
    // Made before the first refresh(), because syncBars() uses the pointer unchecked.
    m_bars = new NotchAudioActivity(this);
    hideFromAccessibility(m_bars);
    // Must agree with the initial progress, or the first setPlaybackProgress() would misjudge
    // whether zero was crossed.
    m_progressPositive = sideProgress(m_playbackProgress) > 0;
    retain(); // as when the view first appears
    refresh();
}

NotchCompactContent::~NotchCompactContent()
{
    // The bars are done with before the view goes: nothing restarts them.
    m_bars->dispose();
}

void NotchCompactContent::setCutoutWidth(double width)
{
    if (width == m_cutoutWidth)
        return;
    m_cutoutWidth = width;
    syncBars();
    update();
}

void NotchCompactContent::setPlaybackProgress(double progress)
{
    // NaN is unequal to itself, so a repeated NaN is matched separately; otherwise each one would
    // cause a refresh.
    if (progress == m_playbackProgress || (std::isnan(progress) && std::isnan(m_playbackProgress)))
        return;
    m_playbackProgress = progress;
    const bool positive = std::isfinite(progress) && progress > 0;
    // Only crossing zero matters to the snapshot: falling to 0 or to a value that is not finite
    // drops it, and rising again takes the item now playing. A step from 0.3 to 0.4 leaves it
    // alone.
    if (positive != m_progressPositive) {
        m_progressPositive = positive;
        retain();
    }
    refresh();
}

void NotchCompactContent::setQuietActivity(bool quiet)
{
    if (quiet == m_quietActivity)
        return;
    m_quietActivity = quiet;
    syncBars();
    update();
}

void NotchCompactContent::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    syncBars();
    update();
}

NotchCompactRecording NotchCompactRecording::of(const RecordingSession& recording)
{
    return {recording.statusText(), recording.countdown(), recording.elapsedSeconds()};
}

void NotchCompactContent::setRecordingDetails(const NotchCompactRecording& details)
{
    // Compared before m_details is replaced, because recordingTimeText() reads it. Going from 12.2
    // to 12.9 seconds shows 0:12 both times, so the details are stored without a redraw.
    const bool shownChanged = details.statusText != m_details.statusText
                              || recordingTime(details.countdown, details.elapsedSeconds) != recordingTimeText();
    m_details = details;
    if (shownChanged)
        refresh();
}

QString NotchCompactContent::recordingTimeText() const
{
    return recordingTime(m_details.countdown, m_details.elapsedSeconds);
}

void NotchCompactContent::setConstrainedPower(bool constrained)
{
    if (constrained == m_constrainedPower)
        return;
    m_constrainedPower = constrained;
    syncBars();
    update();
}

bool NotchCompactContent::recordingInProgress(RecordingPhase phase)
{
    return RecordingSession::isBusy(phase);
}

QString NotchCompactContent::recordingTime(std::optional<int> countdown, double elapsedSeconds)
{
    // A countdown wins over the elapsed time and is shown as a bare number. Otherwise 75.9 seconds
    // gives 1:15 and 3725 gives 62:05.
    if (countdown)
        return QString::number(*countdown);
    // clamp would pass NaN on, and casting that to int is undefined, so values that are not finite
    // become 0 first.
    const double clamped = std::isfinite(elapsedSeconds) ? std::clamp(elapsedSeconds, 0.0, compactMaximumSeconds)
                                                          : 0.0;
    const int whole = int(clamped);
    return QString::number(whole / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(whole % 60, 2, 10, QLatin1Char('0'));
}

double NotchCompactContent::sideProgress(double playbackProgress)
{
    if (!std::isfinite(playbackProgress))
        return 0;
    // Limited at the top only: 1.3 becomes 1 but -0.2 stays, which is why callers test for <= 0.
    return std::min(playbackProgress, 1.0);
}

bool NotchCompactContent::showsPlayback() const
{
    if (!m_service || !m_service->item())
        return false;
    const PlayingItem& item = *m_service->item();
    return item.isPlaying() && item.hasTitle();
}

std::optional<NotchCompactSnapshot> NotchCompactContent::currentPlayback() const
{
    if (!showsPlayback() || !m_service->item()->title)
        return std::nullopt;
    // The now-playing service publishes no artwork here yet: the tile shows
    // the note symbol.
    return NotchCompactSnapshot{*m_service->item()->title, std::nullopt};
}

std::optional<NotchCompactSnapshot> NotchCompactContent::visiblePlayback() const
{
    // With no progress the sides stay empty, even while music plays. Above zero, the playing item
    // goes before the retained one.
    if (sideProgress(m_playbackProgress) <= 0)
        return std::nullopt;
    if (auto current = currentPlayback())
        return current;
    return m_retained;
}

std::optional<QString> NotchCompactContent::playbackDescription() const
{
    // Asks for the playing item first, without regard to progress, so the label can name a track
    // while the sides are still empty. A retained title gets the "Not playing" prefix.
    std::optional<NotchCompactSnapshot> shown = currentPlayback();
    if (!shown)
        shown = visiblePlayback();
    if (!shown)
        return std::nullopt;
    if (showsPlayback())
        return shown->title;
    return QStringLiteral("Not playing, ") + shown->title;
}

bool NotchCompactContent::barsPaused() const
{
    // Any one condition holds the bars still: nothing playing, no progress, reduced motion, quiet
    // activity or constrained power.
    const bool mayAnimate = showsPlayback() && std::isfinite(m_playbackProgress) && m_playbackProgress > 0
                            && !m_reduceMotion && !m_quietActivity;
    return !mayAnimate || m_constrainedPower;
}

NotchCompactContent::Side NotchCompactContent::leftSide() const
{
    if (recordingInProgress(m_recording.phase()))
        return Side::recordingDot;
    return visiblePlayback() ? Side::artwork : Side::empty;
}

NotchCompactContent::Side NotchCompactContent::rightSide() const
{
    // The same test in the same order as leftSide(), so the sides always pair up: dot with time,
    // tile with bars.
    if (recordingInProgress(m_recording.phase()))
        return Side::recordingTime;
    return visiblePlayback() ? Side::audioBars : Side::empty;
}

bool NotchCompactContent::acceptsPoint(const QPointF& point) const
{
    // Tests the notch's outline and not the whole rectangle, so a press in a corner outside the
    // shape does not count.
    return NotchOutline{0}.contains(QRectF(rect()), point);
}

void NotchCompactContent::retain()
{
    if (sideProgress(m_playbackProgress) <= 0) {
        m_retained.reset();
        return;
    }
    // When playback stops while progress is above zero, there is no current item and the old
    // snapshot stays. That keeps the tile and title in place for a paused track.
    if (auto current = currentPlayback())
        m_retained = current;
}

void NotchCompactContent::refresh()
{
    QString label;
    QString tip;
    if (recordingInProgress(m_recording.phase())) {
        label = QStringLiteral("Expand companion, ") + m_details.statusText;
        tip = m_details.statusText;
    } else if (auto description = playbackDescription()) {
        label = QStringLiteral("Expand companion, ") + *description;
        tip = *description;
    } else {
        label = QStringLiteral("Open companion");
        tip = label;
    }
    setAccessibleName(label);
    setToolTip(tip);
    syncBars();
    update();
}

QRectF NotchCompactContent::slot(bool leading) const
{
    // At 300 wide with a cutout of 200, each slot is (300 - 16 - 200 - 4) / 2 = 40 wide: 8 to 48
    // and 252 to 292. In a widget too narrow for the cutout the width stops at 0 instead of
    // turning negative.
    const double slotWidth = std::max(0.0, (width() - 2 * compactRowPadding - m_cutoutWidth - compactGapExtra) * 0.5);
    return leading ? QRectF(compactRowPadding, 0, slotWidth, height())
                   : QRectF(width() - compactRowPadding - slotWidth, 0, slotWidth, height());
}

void NotchCompactContent::syncBars()
{
    // The bars stand centred in the right slot while it shows playback, at
    // the playback progress's opacity and grown from 0.8 to full size about
    // their leading edge; they move only while nothing holds them still.
    const bool shown = rightSide() == Side::audioBars;
    const double p = std::isfinite(m_playbackProgress) ? std::clamp(m_playbackProgress, 0.0, 1.0) : 0.0;
    const QRectF right = slot(false);
    m_bars->move(int(std::lround(right.center().x() - compactTileSize / 2)),
                 int(std::lround(right.center().y() - compactTileSize / 2)));
    m_bars->setPresentation(p, 0.8 + 0.2 * p);
    // Hidden bars are paused as well, so they do not animate unseen during a recording.
    m_bars->setPaused(!shown || barsPaused());
    m_bars->setVisible(shown);
}

void NotchCompactContent::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    syncBars();
}

void NotchCompactContent::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF left = slot(true);
    const QRectF right = slot(false);
    // The same opacity and scale as in syncBars(), so the tile and the bars grow together; a
    // progress of 0.5 gives a scale of 0.9.
    const double p = std::isfinite(m_playbackProgress) ? std::clamp(m_playbackProgress, 0.0, 1.0) : 0.0;
    const double scale = 0.8 + 0.2 * p;
    const QColor red(255, 59, 48);

    switch (leftSide()) {
    case Side::recordingDot: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(red);
        painter.drawEllipse(QRectF(left.center().x() - compactDotSize / 2, left.center().y() - compactDotSize / 2,
                                   compactDotSize, compactDotSize));
        break;
    }
    case Side::artwork: {
        painter.save();
        painter.setOpacity(p);
        // Scaled about the edge next to the cutout.
        const QRectF tile(left.center().x() - compactTileSize / 2, left.center().y() - compactTileSize / 2,
                          compactTileSize, compactTileSize);
        // Moving the origin to that edge, scaling and moving back leaves the edge where it was. At
        // 0.9 the tile is 16.2 wide and its left side moves in by 1.8.
        painter.translate(tile.right(), tile.center().y());
        painter.scale(scale, scale);
        painter.translate(-tile.right(), -tile.center().y());
        QPainterPath rounded;
        rounded.addRoundedRect(tile, compactTileRadius, compactTileRadius);
        painter.setClipPath(rounded);
        const auto shown = visiblePlayback();
        if (shown && shown->artwork)
            painter.drawImage(tile, *shown->artwork);
        else
            PierLaneIcon::paint(painter, tile, QStringLiteral("music.note"), 12, Qt::white);
        // Drops the opacity, scale and clip, which would otherwise also apply to the right side.
        painter.restore();
        break;
    }
    default:
        break;
    }

    switch (rightSide()) {
    case Side::recordingTime: {
        QFont font;
        font.setPixelSize(10);
        font.setWeight(QFont::Medium);
        font.setStyleHint(QFont::Monospace);
        // Digits of equal width keep the centred time from shifting as it counts.
        font.setFamily(QStringLiteral("monospace"));
        painter.setFont(font);
        painter.setPen(red);
        painter.drawText(right, Qt::AlignCenter, recordingTimeText());
        break;
    }
    case Side::audioBars:
        break; // drawn by the bars' own view
    default:
        break;
    }
}

void NotchCompactContent::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !acceptsPoint(event->position())) {
        // An ignored press is passed on to the parent widget.
        event->ignore();
        return;
    }
    m_pressed = true;
}

void NotchCompactContent::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed) {
        event->ignore();
        return;
    }
    // Cleared before the callback runs, so no press is left pending whatever that does. Letting go
    // outside the outline cancels the click.
    m_pressed = false;
    if (acceptsPoint(event->position()) && m_expand)
        m_expand();
}

} // namespace pierlane
