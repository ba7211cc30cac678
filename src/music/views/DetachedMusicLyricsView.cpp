/*
 * Shows the lyrics of the playing track as a column of clickable rows, a plain text column, or a
 * short message, and keeps the row being sung lit and centred. rebuild() compares the service's
 * state with the copy in m_shownState and replaces the content widget when they differ. From then
 * on a timer drives tick(), which turns m_timing into a row index and hands it to the list; the
 * list lights that row and scrolls to it. Clicks travel the other way, from a row through seek()
 * to the playback service. m_list, m_retry and m_message point into the current content widget, so
 * they are reset together with it and each use tests them for null.
 */
#include "music/views/DetachedMusicLyricsView.h"

#include "music/LyricsFade.h"
#include "music/views/LyricsImportMenu.h"
#include "music/LyricsService.h"
#include "music/views/LyricsSourceLabel.h"
#include "music/NowPlayingService.h"
#include "platform/AppNotifications.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextOption>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

QColor whiteAt(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(float(opacity));
    return color;
}

// Sizes are points of the design, device-independent pixels here.
QFont semibold(int size)
{
    QFont font;
    font.setPixelSize(size);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Labels, text views and buttons take their text colour from different palette roles, so all three
// are set and one helper serves every kind of widget.
void setInk(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

// A scroll area with a transparent viewport, without indicators.
void makeClear(QScrollArea* area)
{
    area->setFrameShape(QFrame::NoFrame);
    // A hidden bar still keeps its range and value. The synchronised list scrolls by setting the
    // value of the vertical one.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column inside follows the width of the viewport, which makes long lines wrap instead of
    // running out sideways.
    area->setWidgetResizable(true);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    // The second selector reaches the column inside the viewport. QScrollArea::setWidget()
    // switches autoFillBackground on for the widget it takes, so clearing that flag on the column
    // alone would still leave an opaque background.
    area->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
}

} // namespace

// ---- A synchronised line ----

DetachedMusicLyricRow::DetachedMusicLyricRow(const LyricsLine& line, QWidget* parent)
    : QAbstractButton(parent)
    , m_line(line)
{
    setObjectName(QStringLiteral("DetachedMusic.LyricLine"));
    setText(line.text);
    setToolTip(DetachedMusicLyricsView::seekHelpText());
    setFont(semibold(DetachedMusicLyricsView::syncedFontSize));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag the layout would give the row its hinted height and ignore
    // heightForWidth(), cutting off lines that wrap more often at the real width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DetachedMusicLyricRow::setActive(bool active)
{
    // The list calls this for every row on each tick, so the early return limits repainting to the
    // row that goes dark and the row that lights up.
    if (active == m_active)
        return;
    m_active = active;
    update();
}

double DetachedMusicLyricRow::inkOpacity() const
{
    return m_active ? DetachedMusicLyricsView::activeOpacity : DetachedMusicLyricsView::inactiveOpacity;
}

QSize DetachedMusicLyricRow::sizeHint() const
{
    // The height of wrapped text depends on a width, so the hint assumes one. The layout asks
    // heightForWidth() again with the width it really gives.
    const int width = 300;
    return QSize(width, heightForWidth(width));
}

int DetachedMusicLyricRow::heightForWidth(int width) const
{
    const QFontMetrics metrics(font());
    // The box is tall enough that its height does not limit the wrapping, and at least 1 wide so
    // that a zero or negative width still gives a valid rectangle. The wrap flag must match the
    // one in paintEvent(), or the measured height would not fit the drawn text.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, std::max(width, 1), 100000),
                                              Qt::AlignLeft | Qt::TextWordWrap, text());
    // A line without text still takes the height of one line of type, so pauses in the lyrics keep
    // a visible gap.
    return std::max(bounds.height(), metrics.height());
}

void DetachedMusicLyricRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    double opacity = inkOpacity();
    if (isDown())
        opacity *= 0.7;
    // A pressed row is dimmed further from its own level: the active one goes from 1.0 to 0.7, any
    // other from 0.46 to about 0.32.
    painter.setPen(whiteAt(opacity));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text());
}

// ---- The synchronised list ----

DetachedMusicLyricsList::DetachedMusicLyricsList(const QList<LyricsLine>& lines, QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("DetachedMusic.SyncedLyrics"));
    makeClear(this);
    auto* column = new QWidget;
    column->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, DetachedMusicLyricsView::syncedPadding, 0, DetachedMusicLyricsView::syncedPadding);
    layout->setSpacing(DetachedMusicLyricsView::syncedSpacing);
    // Rows are appended in the order of the lines, so an index into the lyrics is also an index
    // into m_rows. setActive() and centringValue() rely on this.
    for (const LyricsLine& line : lines) {
        auto* row = new DetachedMusicLyricRow(line, column);
        layout->addWidget(row);
        m_rows.append(row);
    }
    // Spare height collects below the last row instead of being spread between the rows of a short
    // text.
    layout->addStretch(1);
    setWidget(column);

    // The lines fade out at the top and the bottom of the list.
    auto* fade = new QGraphicsOpacityEffect(this);
    // QGraphicsOpacityEffect starts at an opacity of 0.7, which would dim the whole list on top of
    // the mask.
    fade->setOpacity(1.0);
    setGraphicsEffect(fade);
    updateMask();

    m_scroll = new QVariantAnimation(this);
    m_scroll->setDuration(DetachedMusicLyricsView::scrollDurationMs);
    m_scroll->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { verticalScrollBar()->setValue(value.toInt()); });
}

// The gradient is laid over the list's own rectangle, so it has to be built again for each new
// size.
void DetachedMusicLyricsList::updateMask()
{
    if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect()))
        fade->setOpacityMask(QBrush(LyricsFade::gradient(QRectF(rect()))));
}

// The rows must have their geometry before this is called. With a viewport 300 high, a row at y
// 500 and 30 high has its centre at 515 and gives 365. A row at y 60 would give -75, which is
// clamped to the start of the range, so lines near either end stay off centre.
std::optional<int> DetachedMusicLyricsList::centringValue(qsizetype index) const
{
    if (index < 0 || index >= m_rows.size())
        return std::nullopt;
    const DetachedMusicLyricRow* row = m_rows.at(index);
    const int centre = row->y() + row->height() / 2;
    const QScrollBar* bar = verticalScrollBar();
    return std::clamp(centre - viewport()->height() / 2, bar->minimum(), bar->maximum());
}

bool DetachedMusicLyricsList::scrollAnimating() const
{
    return m_scroll->state() == QAbstractAnimation::Running;
}

void DetachedMusicLyricsList::setActive(qsizetype active, bool animated)
{
    // Compared before m_active is overwritten; the result decides below whether to scroll.
    const bool changed = active != m_active;
    m_active = active;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows.at(i)->setActive(i == active);
    if (m_firstScrollPending) {
        // Placed once the rows have their geometry.
        if (viewport()->height() <= 0)
            return;
        // The first placement counts as done even if no row is active. A line that becomes active
        // later is then scrolled to with the animation the caller asked for.
        m_firstScrollPending = false;
        animated = false;
    } else if (!changed) {
        // Ticks that find the same line leave the scroll position alone, so a position the user
        // scrolled to by hand lasts until the next line begins.
        return;
    }
    const std::optional<int> value = centringValue(active);
    if (!value)
        return;
    m_scroll->stop();
    if (!animated) {
        verticalScrollBar()->setValue(*value);
        return;
    }
    // Starting from the bar's present value lets a new line take over smoothly from a scroll cut
    // short or from a position set by hand.
    m_scroll->setStartValue(verticalScrollBar()->value());
    m_scroll->setEndValue(*value);
    m_scroll->start();
}

void DetachedMusicLyricsList::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    updateMask();
    if (m_firstScrollPending && viewport()->height() > 0) {
        // The column is laid out on the next pass; place the line after it.
        widget()->adjustSize();
        // Activating the layout at once gives the rows their y and height now, which
        // centringValue() reads in the call below.
        if (widget()->layout())
            widget()->layout()->activate();
        // The index has not changed here. The call still places the line because
        // m_firstScrollPending is set, and that flag is cleared on the way, so later resizes skip
        // this block.
        setActive(m_active, false);
    }
}

// ---- The lyrics area ----

DetachedMusicLyricsView::DetachedMusicLyricsView(NowPlayingService* media, LyricsService* lyrics,
                                                 AppNotifications& notifications, bool live, QWidget* parent)
    : QWidget(parent)
    , m_media(media)
    , m_lyrics(lyrics)
    , m_live(live)
{
    setObjectName(QStringLiteral("DetachedMusic.LyricsArea"));
    setAttribute(Qt::WA_TranslucentBackground);
    setInk(this, Qt::white);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(sourceSpacing);
    auto* source = new LyricsSourceLabel(lyrics, whiteAt(messageOpacity), this);
    m_layout->addWidget(source, 0, Qt::AlignLeft);
    // The menu's callback holds a guarded pointer, so it reports no item once the playback service
    // has been destroyed.
    m_importMenu = LyricsImportMenu::attach(this, lyrics, [media = QPointer<NowPlayingService>(media)] {
        return media ? media->item() : std::optional<PlayingItem>();
    });

    m_clock.setTimerType(Qt::CoarseTimer);
    connect(&m_clock, &QTimer::timeout, this, &DetachedMusicLyricsView::tick);
    if (lyrics)
        connect(lyrics, &LyricsService::stateChanged, this, &DetachedMusicLyricsView::rebuild);
    if (media) {
        connect(media, &NowPlayingService::itemChanged, this, &DetachedMusicLyricsView::itemChanged);
        connect(media, &NowPlayingService::commandPendingChanged, this, &DetachedMusicLyricsView::updateEnabled);
    }
    // The power-saving mode switched: the clock takes its other pace.
    connect(&notifications, &AppNotifications::posted, this, [this](const QString& name) {
        if (name == NotificationName::powerStateChanged)
            updateClock();
    });
    // The timing has to be set before rebuild(), which ends in tick() and updateClock(), and both
    // read it.
    m_timing = LyricsTiming(media ? media->item() : std::nullopt);
    rebuild();
}

DetachedMusicLyricsView::~DetachedMusicLyricsView() = default;

void DetachedMusicLyricsView::setLive(bool live)
{
    if (live == m_live)
        return;
    m_live = live;
    updateEnabled();
    updateClock();
}

// Reduced motion changes two things: the pace of the clock, set here, and whether the list glides
// or jumps, which tick() reads from the flag each time.
void DetachedMusicLyricsView::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    updateClock();
}

QString DetachedMusicLyricsView::messageText() const
{
    return m_message ? m_message->text() : QString();
}

QList<QLabel*> DetachedMusicLyricsView::plainLines() const
{
    if (m_content != Content::plain || !m_contentWidget)
        return {};
    return m_contentWidget->findChildren<QLabel*>(QStringLiteral("DetachedMusic.PlainLine"));
}

qsizetype DetachedMusicLyricsView::activeIndex() const
{
    return m_list ? m_list->active() : -1;
}

void DetachedMusicLyricsView::clearContent()
{
    if (m_contentWidget) {
        m_layout->removeWidget(m_contentWidget);
        // Deletion is deferred because this can run inside a handler of the old content, for
        // example when a click on Retry changes the service's state during the call. The button
        // must outlive its own signal.
        m_contentWidget->deleteLater();
        // The old widget lives on until the event loop deletes it, so it is hidden to keep it from
        // showing beside its successor.
        m_contentWidget->hide();
    }
    m_contentWidget = nullptr;
    m_list = nullptr;
    m_retry = nullptr;
    m_message = nullptr;
}

// Also records the label in m_message, which is how messageText() finds the text both for plain
// messages and for the failure panel. The label has no parent until a layout takes it.
QWidget* DetachedMusicLyricsView::messageWidget(const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("DetachedMusic.LyricsMessage"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font;
    font.setPixelSize(messageFontSize);
    label->setFont(font);
    setInk(label, whiteAt(messageOpacity));
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_message = label;
    return label;
}

bool DetachedMusicLyricsView::rebuild()
{
    const LyricsState state = m_lyrics ? m_lyrics->state() : LyricsState::idle();
    const bool hasItem = m_media && m_media->item().has_value();
    // An equal state keeps the widgets and with them the scroll position. Idle is the exception,
    // because its message depends on whether there is an item, so a change of that alone also
    // rebuilds.
    if (m_shownState && *m_shownState == state && (state.kind() != LyricsState::Case::idle || hasItem == m_shownHasItem))
        return false;
    // Stored before the content is built because tick(), called at the end, takes its lines from
    // this copy. List and copy thus stem from the same state and their indices agree.
    m_shownState = state;
    m_shownHasItem = hasItem;
    clearContent();

    using Case = LyricsState::Case;
    QWidget* content = nullptr;
    switch (state.kind()) {
    case Case::synced: {
        m_content = Content::synced;
        m_list = new DetachedMusicLyricsList(state.lines());
        for (DetachedMusicLyricRow* row : m_list->rows()) {
            connect(row, &QAbstractButton::clicked, this, [this, row] { seek(row->line()); });
        }
        content = m_list;
        break;
    }
    case Case::plain: {
        m_content = Content::plain;
        auto* area = new QScrollArea;
        area->setObjectName(QStringLiteral("DetachedMusic.PlainLyrics"));
        makeClear(area);
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, plainPadding, 0, plainPadding);
        layout->setSpacing(plainSpacing);
        for (const QString& text : state.texts()) {
            auto* line = new QLabel(text, column);
            line->setObjectName(QStringLiteral("DetachedMusic.PlainLine"));
            line->setTextFormat(Qt::PlainText);
            line->setWordWrap(true);
            line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            line->setFont(semibold(plainFontSize));
            setInk(line, Qt::white);
            layout->addWidget(line);
        }
        layout->addStretch(1);
        area->setWidget(column);
        content = area;
        break;
    }
    case Case::idle:
        m_content = Content::message;
        content = messageWidget(hasItem ? willAppearText() : playTrackText());
        break;
    case Case::loading: {
        m_content = Content::loading;
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        auto* progress = new QProgressBar(holder);
        progress->setObjectName(QStringLiteral("DetachedMusic.LyricsLoading"));
        // An empty range turns the bar into a busy indicator without a percentage.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedSize(64, 6);
        layout->addWidget(progress, 0, Qt::AlignCenter);
        holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        content = holder;
        break;
    }
    case Case::unavailable:
        m_content = Content::message;
        content = messageWidget(unavailableText());
        break;
    case Case::failed: {
        m_content = Content::failed;
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setSpacing(failureSpacing);
        layout->addStretch(1);
        QWidget* label = messageWidget(failedText());
        // Replaces the expanding policy from messageWidget(), so the label keeps to its text and
        // sits with the button between the two stretches.
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        layout->addWidget(label, 0, Qt::AlignHCenter);
        m_retry = new QPushButton(retryText(), holder);
        m_retry->setObjectName(QStringLiteral("DetachedMusic.LyricsRetry"));
        // White on a faint white capsule, like the notch's small controls.
        m_retry->setStyleSheet(QStringLiteral(
            "QPushButton { color: white; background: rgba(255, 255, 255, 0.12); border: none;"
            " border-radius: 10px; padding: 3px 14px; }"
            "QPushButton:hover { background: rgba(255, 255, 255, 0.2); }"
            "QPushButton:pressed { background: rgba(255, 255, 255, 0.08); }"
            "QPushButton:disabled { color: rgba(255, 255, 255, 0.4); }"));
        connect(m_retry, &QPushButton::clicked, this, [this] {
            // Checked at the moment of the click, since m_lyrics becomes null when the service is
            // destroyed.
            if (!m_live || !m_lyrics)
                return;
            m_lyrics->load(m_media ? m_media->item() : std::nullopt, true);
        });
        layout->addWidget(m_retry, 0, Qt::AlignHCenter);
        layout->addStretch(1);
        holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        content = holder;
        break;
    }
    case Case::instrumental:
        m_content = Content::message;
        content = messageWidget(instrumentalText());
        break;
    }
    m_contentWidget = content;
    m_layout->addWidget(content, 1);
    // New rows and a new Retry button start out enabled, so the live and pending state is applied
    // to every new content.
    updateEnabled();
    if (m_list)
        tick();
    updateClock();
    return true;
}

void DetachedMusicLyricsView::itemChanged()
{
    // Taken first, so that a rebuild triggered below already computes the active line from the new
    // item.
    m_timing = LyricsTiming(m_media ? m_media->item() : std::nullopt);
    // Rebuilt content has already taken the new timing.
    if (rebuild())
        return;
    // The lyrics are the same but the timing may have moved, so the highlight is corrected now
    // instead of at the next tick.
    if (m_list)
        tick();
    updateClock();
}

// Rows are blocked while a playback command is pending, because a click on them would send
// another. Retry concerns the lyrics service and depends on the live flag alone.
void DetachedMusicLyricsView::updateEnabled()
{
    const bool pending = m_media && m_media->commandPending();
    if (m_list) {
        for (DetachedMusicLyricRow* row : m_list->rows())
            row->setEnabled(m_live && !pending);
    }
    if (m_retry)
        m_retry->setEnabled(m_live);
}

void DetachedMusicLyricsView::updateClock()
{
    // With a rate of zero or no start the position stands still and so does the active line, which
    // leaves the clock nothing to do.
    const bool advancing = m_timing.rate != 0 && m_timing.start.has_value();
    if (!m_list || !m_live || !advancing) {
        m_clock.stop();
        return;
    }
    const bool slow = m_reduceMotion || (lowPowerMode && lowPowerMode());
    const int interval = slow ? slowTickMs : tickMs;
    // A clock already running at the right pace is left alone. Starting it again would push the
    // next tick back by a full interval on every call.
    if (!m_clock.isActive() || m_clock.interval() != interval)
        m_clock.start(interval);
}

void DetachedMusicLyricsView::tick()
{
    // The list exists only while the synced lines it was built from show.
    if (!m_list || !m_shownState)
        return;
    // Both hooks may be empty: without now the system clock in UTC is used, and without
    // lowPowerMode the clock keeps its normal pace unless motion is reduced.
    const QDateTime date = now ? now() : QDateTime::currentDateTimeUtc();
    const double elapsed = m_timing.elapsed(date);
    const qsizetype active = LyricsTiming::activeIndex(m_shownState->lines(), elapsed);
    m_list->setActive(active, !m_reduceMotion);
}

void DetachedMusicLyricsView::seek(const LyricsLine& line)
{
    // Repeats the conditions under which updateEnabled() enables the rows, so the seek does not
    // depend on the buttons' state being up to date.
    if (!m_live || !m_media || m_media->commandPending())
        return;
    m_media->seekToLyric(line.time);
}

} // namespace pierlane
