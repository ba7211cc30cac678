/*
 * Shows the lyrics of the playing item in one strip: a message, a plain text, a retry row or a
 * timed track of clickable lines. A change of lyrics state picks the content; a change of item
 * renews the timing. For the track, a timer works out the elapsed time and the line sung,
 * refreshes the built lines and, when the line changes, queues a scroll. The scroll animator
 * reports its value back as the offset, which decides which lines exist as widgets and where they
 * stand. The timer runs only while the track is on screen and playback advances.
 */
#include "dock/view/InlineLyricsView.h"

#include "foundation/Animation.h"
#include "music/views/InlineLyricLayerView.h"
#include "music/views/LyricsImportMenu.h"
#include "music/LyricsService.h"
#include "music/NowPlayingService.h"
#include "platform/AppNotifications.h"
#include "widgets/kit/WidgetStyle.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPushButton>
#include <QScrollArea>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// lround has no defined result for a NaN or an infinity, so those become 0 and a widget still gets
// a usable position.
int roundedOrZero(double value) { return std::isfinite(value) ? int(std::lround(value)) : 0; }

QFont stripFont()
{
    QFont font;
    font.setPixelSize(int(InlineLyricsView::textSize));
    font.setWeight(QFont::DemiBold);
    return font;
}

QString shownLineText(const QString& text)
{
    return text.isEmpty() ? InlineLyricsView::emptyLineText() : text;
}

// A label for outside text: never read as markup, one line, and its
// context menu left to the strip.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setText(text);
    label->setContextMenuPolicy(Qt::NoContextMenu);
    return label;
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

} // namespace

// The visible part of the timed track: it clips the lines, lets the last 4 %
// of its width fade out, and scrolls with the wheel.
class InlineLyricsView::Track : public QWidget {
public:
    explicit Track(InlineLyricsView* strip)
        : QWidget(strip)
        , m_strip(strip)
    {
        setContextMenuPolicy(Qt::NoContextMenu);
        setAttribute(Qt::WA_TranslucentBackground);
        m_fade = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(m_fade);
        updateFade();
    }

    void updateFade()
    {
        // The gradient is in widget pixels, so it has to be rebuilt whenever the width changes.
        // The minimum of 1 keeps its two end points apart at zero width.
        QLinearGradient mask(QPointF(0, 0), QPointF(std::max(1, width()), 0));
        mask.setColorAt(0, Qt::black);
        mask.setColorAt(fadeStart, Qt::black);
        mask.setColorAt(1, Qt::transparent);
        m_fade->setOpacityMask(QBrush(mask));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        updateFade();
    }

    void wheelEvent(QWheelEvent* event) override
    {
        // Pixel deltas are used as they come; otherwise the angle delta is divided by 3, so a
        // usual wheel notch of 120 moves the track by 40. In both cases the larger axis wins,
        // which lets a vertical wheel scroll the horizontal track.
        const QPoint pixels = event->pixelDelta();
        const QPoint angle = event->angleDelta();
        double delta = 0;
        if (!pixels.isNull())
            delta = std::abs(pixels.x()) >= std::abs(pixels.y()) ? pixels.x() : pixels.y();
        else
            delta = (std::abs(angle.x()) >= std::abs(angle.y()) ? angle.x() : angle.y()) / 3.0;
        if (delta == 0) {
            event->ignore();
            return;
        }
        // A negative delta moves towards later lines: offset 100 with a delta of -40 becomes 140.
        // Going through the animator keeps its value and the track's offset in step.
        m_strip->m_scroll->jumpTo(std::clamp(m_strip->m_offset - delta, 0.0, m_strip->maxOffset()));
        event->accept();
    }

private:
    InlineLyricsView* m_strip;
    QGraphicsOpacityEffect* m_fade = nullptr;
};

// One timed line: a borderless button around the layer-drawn line, padded
// above and below, whose whole rectangle takes the click.
class InlineLyricsView::LineButton : public QAbstractButton {
public:
    LineButton(const InlineLyricText& value, QWidget* parent)
        : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setContextMenuPolicy(Qt::NoContextMenu);
        setToolTip(seekHelp());
        setAccessibleDescription(seekHelp());
        m_layer = new InlineLyricLayerView(this);
        apply(value, true);
    }

    const InlineLyricText& value() const { return m_value; }

    // A line that cannot be clicked lets every click through to the strip,
    // so that a secondary click still opens the strip's menu (a disabled
    // widget would swallow it).
    void setLineEnabled(bool enabled)
    {
        setEnabled(enabled);
        setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
    }

    // Draws the value unless it equals the one drawn.
    void setValue(const InlineLyricText& value) { apply(value, false); }

    QSize lineSize() const
    {
        const QSizeF text = m_layer->textSize();
        return QSize(int(std::ceil(text.width())), int(std::ceil(text.height() + 2 * linePadding)));
    }

protected:
    void paintEvent(QPaintEvent*) override {}

    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractButton::resizeEvent(event);
        const QSizeF text = m_layer->textSize();
        m_layer->setGeometry(0, roundedOrZero(linePadding), int(std::ceil(text.width())), int(std::ceil(text.height())));
    }

private:
    void apply(const InlineLyricText& value, bool first)
    {
        if (!first && value == m_value)
            return;
        m_value = value;
        m_layer->update(value.text, value.fill, value.active, value.animate, lineFontSize, Qt::white, fillDuration);
        setAccessibleName(value.text);
    }

    InlineLyricLayerView* m_layer = nullptr;
    InlineLyricText m_value;
};

InlineLyricsView::InlineLyricsView(NowPlayingService* nowPlaying, LyricsService* lyrics,
                                   AppNotifications& notifications, QWidget* parent)
    : QWidget(parent)
    , m_nowPlaying(nowPlaying)
    , m_lyrics(lyrics)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(stripFont());
    m_clock.setTimerType(Qt::CoarseTimer);
    connect(&m_clock, &QTimer::timeout, this, &InlineLyricsView::tick);

    // The animator must exist before showState runs, since clearing the content jumps it to 0. The
    // timing must be set by then too, because synced lyrics are evaluated at once.
    m_scroll = new Animator(0, this);
    connect(m_scroll, &Animator::valueChanged, this, &InlineLyricsView::setOffset);

    if (m_lyrics) {
        connect(m_lyrics, &LyricsService::stateChanged, this, &InlineLyricsView::showState);
        m_importMenu = LyricsImportMenu::attach(this, m_lyrics, [this]() -> std::optional<PlayingItem> {
            return m_nowPlaying ? m_nowPlaying->item() : std::nullopt;
        });
    }
    if (m_nowPlaying) {
        connect(m_nowPlaying, &NowPlayingService::itemChanged, this, &InlineLyricsView::itemChanged);
        connect(m_nowPlaying, &NowPlayingService::commandPendingChanged, this, &InlineLyricsView::refreshLines);
    }
    // The program's notice that the power-saving mode was switched.
    connect(&notifications, &AppNotifications::posted, this, [this](const QString& name) {
        if (name == NotificationName::powerStateChanged)
            readLowPower();
    });

    m_timing = LyricsTiming(m_nowPlaying ? m_nowPlaying->item() : std::nullopt);
    showState();
}

InlineLyricsView::~InlineLyricsView() = default;

NowPlayingService* InlineLyricsView::nowPlaying() const { return m_nowPlaying; }

LyricsService* InlineLyricsView::lyrics() const { return m_lyrics; }

double InlineLyricsView::clockPeriod(bool reduceMotion, bool lowPower)
{
    return reduceMotion || lowPower ? slowPeriod : fastPeriod;
}

// Finds the last line whose time is not after the elapsed time by halving the range; the lines
// must be in ascending order of time. With times 0, 5, 5, 9 and 5 elapsed, lo ends at 3 and the
// result is 2, the later of the two equal lines. The result is -1 before the first line, for no
// lines and for an elapsed time that is not finite.
qsizetype InlineLyricsView::observedLyricIndex(const QList<LyricsLine>& lines, double elapsed)
{
    qsizetype result = -1;
    if (std::isfinite(elapsed) && !lines.isEmpty()) {
        qsizetype lo = 0;
        qsizetype hi = lines.size();
        while (lo < hi) {
            const qsizetype mid = (lo + hi) / 2;
            if (elapsed >= lines[mid].time)
                lo = mid + 1;
            else
                hi = mid;
        }
        result = lo - 1;
    }
    return result;
}

std::optional<double> InlineLyricsView::seekFraction(double time, std::optional<double> duration)
{
    // The end itself is excluded, so a result lies from 0 up to but not including 1: 30 of 120
    // gives 0.25, while 120 of 120 gives none. A line without a result cannot be clicked.
    if (!duration || !std::isfinite(time) || time < 0 || !std::isfinite(*duration) || !(*duration > 0)
        || !(time < *duration))
        return std::nullopt;
    return time / *duration;
}

void InlineLyricsView::setEnvironment(const WidgetEnvironment& environment)
{
    if (m_environment == environment)
        return;
    const bool colours = environment.darkAppearance != m_environment.darkAppearance;
    m_environment = environment;
    m_scroll->setReduceMotion(reducedAnimation());
    if (colours)
        applyColours();
    updateClock();
    evaluate();
}

void InlineLyricsView::setLowPowerReader(std::function<bool()> reader)
{
    m_lowPowerReader = std::move(reader);
    readLowPower();
}

void InlineLyricsView::setClock(std::function<QDateTime()> clock)
{
    m_now = std::move(clock);
    evaluate();
}

void InlineLyricsView::setLyricSeek(std::function<void(double)> seek)
{
    m_seek = std::move(seek);
    refreshLines();
}

QDateTime InlineLyricsView::now() const
{
    return m_now ? m_now() : QDateTime::currentDateTimeUtc();
}

void InlineLyricsView::readLowPower()
{
    const bool saving = m_lowPowerReader && m_lowPowerReader();
    if (saving == m_lowPower)
        return;
    m_lowPower = saving;
    m_scroll->setReduceMotion(reducedAnimation());
    updateClock();
    evaluate();
}

// ---- Content ----

QString InlineLyricsView::shownText() const
{
    return m_message ? m_message->text() : QString();
}

// Returns the strip to an empty state before other content is built. Deleting the content also
// deletes its child widgets, so the label, the Retry button, the track and its line buttons only
// need their pointers dropped; deleting the line buttons afterwards would free them twice.
void InlineLyricsView::clearContent()
{
    cancelScroll();
    m_clock.stop();
    delete m_content;
    m_content = nullptr;
    m_message = nullptr;
    m_retry = nullptr;
    m_track = nullptr;
    m_lines.clear();
    m_render.clear();
    m_lineX.clear();
    m_lineWidth.clear();
    m_built.clear();
    m_index = -1;
    m_elapsed = 0;
    // The track pointer is already null here, so an offset change that follows lays nothing out.
    m_scroll->jumpTo(0);
}

void InlineLyricsView::showState()
{
    const LyricsState state = m_lyrics ? m_lyrics->state() : LyricsState::idle();
    if (m_shown && *m_shown == state)
        return;
    using Case = LyricsState::Case;
    // Worked out before m_shown is overwritten. When synced lyrics follow synced lyrics, the track
    // widget and its offset stay, so the strip can scroll from the old place to the new line
    // instead of starting at 0.
    const bool trackShown = m_track && m_shown && m_shown->kind() == Case::synced;
    m_shown = state;
    if (state.kind() == Case::synced && trackShown) {
        showTrack(state.lines());
    } else {
        clearContent();
        switch (state.kind()) {
        case Case::synced:
            showTrack(state.lines());
            break;
        case Case::loading:
            showMessage(loadingText());
            break;
        case Case::plain:
            showPlain(state.texts());
            break;
        case Case::failed:
            showFailed();
            break;
        case Case::instrumental:
            showMessage(instrumentalText());
            break;
        case Case::idle:
        case Case::unavailable:
            showMessage(unavailableText());
            break;
        }
    }
    updateClock();
}

void InlineLyricsView::applyColours()
{
    // The messages in the quiet text colour, the Retry title in the default.
    if (m_message)
        setTextColour(m_message, WidgetStyle::secondary(m_environment.darkAppearance));
    if (m_retry)
        setTextColour(m_retry, WidgetStyle::primary(m_environment.darkAppearance));
}

void InlineLyricsView::showMessage(const QString& text)
{
    m_message = plainLabel(text, this);
    m_message->setAlignment(Qt::AlignCenter);
    applyColours();
    m_content = m_message;
    m_content->setGeometry(rect());
    m_content->show();
}

void InlineLyricsView::showPlain(const QStringList& texts)
{
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area must not resize the label: it keeps the full width of its text, and the area shows
    // the part that fits, with both scroll bars hidden.
    scroll->setWidgetResizable(false);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    scroll->setContextMenuPolicy(Qt::NoContextMenu);
    scroll->viewport()->setContextMenuPolicy(Qt::NoContextMenu);
    scroll->setToolTip(plainHelp());
    scroll->setFocusPolicy(Qt::NoFocus);

    // Shown as it came, never looked up for translation.
    m_message = plainLabel(texts.join(plainSeparator()), scroll);
    applyColours();
    m_message->setAutoFillBackground(false);
    m_message->adjustSize();
    scroll->setWidget(m_message);

    m_content = scroll;
    m_content->setGeometry(rect());
    m_content->show();
}

void InlineLyricsView::showFailed()
{
    auto* row = new QWidget(this);
    row->setContextMenuPolicy(Qt::NoContextMenu);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(failedSpacing));
    layout->addStretch(1);
    m_message = plainLabel(failedText(), row);
    layout->addWidget(m_message, 0, Qt::AlignVCenter);

    auto* retry = new QPushButton(retryTitle(), row);
    retry->setFlat(true);
    retry->setFocusPolicy(Qt::NoFocus);
    retry->setContextMenuPolicy(Qt::NoContextMenu);
    retry->setCursor(Qt::PointingHandCursor);
    // The item is read at the click, so a retry asks for what is playing then, not for what was
    // playing when the row was built.
    connect(retry, &QPushButton::clicked, this, [this] {
        if (m_lyrics)
            m_lyrics->load(m_nowPlaying ? m_nowPlaying->item() : std::nullopt, true);
    });
    layout->addWidget(retry, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    m_retry = retry;
    applyColours();

    m_content = row;
    m_content->setGeometry(rect());
    m_content->show();
}

// Fills the track with a new set of lines, creating the track widget only if none is shown. It
// measures all lines first, then sets the time and index, then builds the line widgets, since each
// widget takes its fill and lit state from those two.
void InlineLyricsView::showTrack(const QList<LyricsLine>& lines)
{
    const bool replacing = m_track != nullptr;
    if (!m_track) {
        m_track = new Track(this);
        m_content = m_track;
        m_track->setGeometry(rect());
        m_track->show();
    }
    // New lines: every built line goes, the positions are measured again.
    for (LineButton* button : std::as_const(m_built))
        delete button;
    m_lines = lines;
    m_render = LyricRenderLine::prepare(lines);
    m_lineX.clear();
    m_lineWidth.clear();
    // Each line starts where the one before it ends plus the spacing: widths of 50 and 80 give x =
    // padding and x = padding + 50 + spacing. The lists m_render, m_lineX, m_lineWidth and m_built
    // share one index.
    double x = leadingPadding;
    for (const LyricRenderLine& line : std::as_const(m_render)) {
        const double width = std::ceil(InlineLyricLayerView::measure(shownLineText(line.text), lineFontSize).width());
        m_lineX.append(x);
        m_lineWidth.append(width);
        x += width + lineSpacing;
    }
    m_built = QList<LineButton*>(m_render.size(), nullptr);

    const QDateTime date = now();
    m_elapsed = m_timing.elapsed(date);
    m_index = observedLyricIndex(m_lines, m_elapsed);
    emit lyricFrameEvaluated(m_elapsed, m_index);
    layoutTrack();
    if (replacing) {
        // New lyrics while shown: move to the line sung now, even when its
        // index is the one shown before.
        recenter(LyricsTiming::activeIndex(m_lines, m_timing.elapsed(date)));
    } else {
        recenter(m_index);
    }
}

void InlineLyricsView::itemChanged()
{
    m_timing = LyricsTiming(m_nowPlaying ? m_nowPlaying->item() : std::nullopt);
    updateClock();
    evaluate();
}

// ---- The timed track ----

double InlineLyricsView::lineX(qsizetype index) const
{
    return index >= 0 && index < m_lineX.size() ? m_lineX[index] : 0;
}

// A line's scroll target is its x minus the leading padding, so this limit lies one line width
// beyond the last line's target and never cuts it short.
double InlineLyricsView::maxOffset() const
{
    if (m_lineX.isEmpty())
        return 0;
    // The trailing padding is the strip's whole width, so even the last line
    // reaches the leading edge.
    return std::max(0.0, m_lineX.last() + m_lineWidth.last() - leadingPadding);
}

double InlineLyricsView::scrollTarget() const { return m_scroll->target(); }

bool InlineLyricsView::scrollAnimating() const { return m_scroll->isRunning(); }

std::optional<InlineLyricText> InlineLyricsView::drawnLine(qsizetype index) const
{
    if (index < 0 || index >= m_built.size() || !m_built[index])
        return std::nullopt;
    return m_built[index]->value();
}

QAbstractButton* InlineLyricsView::lineButton(qsizetype index) const
{
    return index >= 0 && index < m_built.size() ? m_built[index] : nullptr;
}

qsizetype InlineLyricsView::builtLineCount() const
{
    return std::count_if(m_built.cbegin(), m_built.cend(), [](const LineButton* b) { return b != nullptr; });
}

// Builds what a line widget draws from the stored index, elapsed time and timing; the index passed
// in must be valid for m_render. A rate that is zero, negative or not a number turns the animation
// off.
InlineLyricText InlineLyricsView::lineValue(qsizetype index) const
{
    const LyricRenderLine& line = m_render[index];
    InlineLyricText value;
    value.text = shownLineText(line.text);
    // Every line that starts with the sung one is lit with it.
    value.active = m_index >= 0 && m_index < m_lines.size() && line.time == m_lines[m_index].time;
    value.fill = value.active ? line.fill(m_elapsed, m_timing.duration) : 0;
    value.animate = !reducedAnimation() && m_timing.rate > 0;
    return value;
}

// A line takes clicks only with a seek function, a player that has no command pending, and a time
// inside the known duration. The fraction itself is dropped: a click passes on the line's time.
bool InlineLyricsView::lineEnabled(qsizetype index) const
{
    if (!m_seek || !m_nowPlaying || m_nowPlaying->commandPending())
        return false;
    return seekFraction(m_render[index].time, m_timing.duration).has_value();
}

// Creates, moves and deletes the line widgets to suit the current offset, so that long lyrics hold
// only the widgets near the visible part.
void InlineLyricsView::layoutTrack()
{
    if (!m_track)
        return;
    const double width = m_track->width();
    const double height = m_track->height();
    // Lines are built while within one strip width of the visible part.
    const double from = m_offset - width;
    const double to = m_offset + 2 * width;
    for (qsizetype i = 0; i < m_render.size(); ++i) {
        const double x = m_lineX[i];
        const bool inReach = x + m_lineWidth[i] >= from && x <= to;
        LineButton*& button = m_built[i];
        if (!inReach) {
            delete button;
            button = nullptr;
            continue;
        }
        if (!button) {
            button = new LineButton(lineValue(i), m_track);
            // The handler keeps the line's time instead of its index and reads m_seek at the
            // click, so replacing the seek function needs no new connection.
            const double time = m_render[i].time;
            connect(button, &QAbstractButton::clicked, this, [this, time] {
                if (m_seek)
                    m_seek(time);
            });
            button->setLineEnabled(lineEnabled(i));
            button->show();
        }
        const QSize size = button->lineSize();
        button->setGeometry(roundedOrZero(x - m_offset), roundedOrZero((height - size.height()) / 2), size.width(),
                            size.height());
    }
}

void InlineLyricsView::setOffset(double offset)
{
    m_offset = offset;
    layoutTrack();
}

void InlineLyricsView::refreshLines()
{
    for (qsizetype i = 0; i < m_built.size(); ++i) {
        if (LineButton* button = m_built[i]) {
            button->setValue(lineValue(i));
            button->setLineEnabled(lineEnabled(i));
        }
    }
}

// Brings the track to the present moment. The index is stored before the lines are refreshed
// because their values are made from it, and they are refreshed even when the index stays, as the
// fill depends on the elapsed time. Scrolling follows only a change of line, so a place reached
// with the wheel is not pulled back at each tick.
void InlineLyricsView::evaluate()
{
    if (!m_track)
        return;
    m_elapsed = m_timing.elapsed(now());
    const qsizetype index = observedLyricIndex(m_lines, m_elapsed);
    emit lyricFrameEvaluated(m_elapsed, index);
    const bool moved = index != m_index;
    m_index = index;
    refreshLines();
    if (moved)
        recenter(index);
}

void InlineLyricsView::tick() { evaluate(); }

void InlineLyricsView::updateClock()
{
    // A not-a-number rate counts as advancing.
    const bool advancing = !(m_timing.rate == 0) && m_timing.start.has_value();
    // A paused item, a strip off screen or content other than the track stops the clock, so it
    // does not tick without need.
    const bool running = m_track && m_environment.widgetLive && m_visible && advancing;
    if (!running) {
        m_clock.stop();
        return;
    }
    const int interval = int(std::lround(clockPeriod(m_environment.reduceMotion, m_lowPower) * 1000));
    // Starting a running timer begins its period anew, so calls that change nothing must leave it
    // alone or they would keep putting off the next tick.
    if (!m_clock.isActive() || m_clock.interval() != interval)
        m_clock.start(interval);
}

void InlineLyricsView::cancelScroll()
{
    // A queued scroll carries the request number it was made with, so raising the number makes it
    // do nothing when it runs. An animation already under way goes on.
    ++m_scrollRequest;
    m_scrollPending = false;
}

// Queues a scroll to the line, replacing a queued one. If two calls come before control returns to
// the event loop, with request numbers 7 and 8, the first callback finds 8 instead of its 7 and
// leaves, and only the second scrolls.
void InlineLyricsView::recenter(qsizetype index)
{
    cancelScroll();
    const qsizetype count = m_lines.size();
    if (index < 0) {
        if (count == 0)
            return;
        index = 0; // until a line is sung the track shows the first one
    }
    if (index >= count)
        return;
    // After the current update, so that new lines are laid out first; a
    // later request or the strip leaving the screen cancels it.
    const quint64 request = m_scrollRequest;
    m_scrollPending = true;
    QTimer::singleShot(0, this, [this, request, index] {
        if (request != m_scrollRequest || !m_scrollPending)
            return;
        m_scrollPending = false;
        scrollTo(index);
    });
}

void InlineLyricsView::scrollTo(qsizetype index)
{
    if (index < 0 || index >= m_lineX.size())
        return;
    // The target puts the line one leading padding from the track's left edge; for the first line
    // that is exactly 0.
    const double target = std::clamp(m_lineX[index] - leadingPadding, 0.0, maxOffset());
    m_scroll->setReduceMotion(reducedAnimation());
    m_scroll->animateTo(target, Spring{scrollResponse, scrollDamping});
}

// ---- On screen ----

void InlineLyricsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Time went on while the clock stood still, so the line is worked out afresh. The scroll is
    // then asked for even when the index is the same, because hiding dropped any queued one.
    m_visible = true;
    updateClock();
    evaluate();
    if (m_track)
        recenter(m_index);
}

void InlineLyricsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_visible = false;
    cancelScroll();
    updateClock();
}

void InlineLyricsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The content is resized first because the layout reads the track's size for the vertical
    // centring and for the reach of built lines. The offset stays as it is.
    if (m_content)
        m_content->setGeometry(rect());
    layoutTrack();
}

} // namespace pierlane
