/*
 * Builds two cards side by side and rebuilds the whole row from the current service values instead
 * of updating widgets in place. Service signals and a change of the live flag all go to one
 * NotchRebuild object, whose callback runs build(), which calls the two card builders. Since the
 * builders read the services afresh on each run, no label or button has to be kept in a member.
 * Clicks leave by two routes: the cards call m_select with the tab to open, while the transport
 * buttons send a code to the now-playing service.
 */
#include "notch/tabs/views/NotchHomeContent.h"

#include "dock/model/DockStore.h"
#include "music/NowPlayingService.h"
#include "notch/NotchCompanionAgenda.h"
#include "widgets/live/NotchAgendaOrdering.h"
#include "notch/tabs/NotchStyle.h"
#include "notch/tabs/views/NotchMonthGrid.h"
#include "notch/tabs/views/NotchTabKit.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/live/CalendarService.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// The artwork, or a placeholder with a note, in a rounded 46-point tile.
class NotchHomeArtwork : public QWidget {
public:
    NotchHomeArtwork(const QImage& artwork, QWidget* parent)
        : QWidget(parent)
        , m_artwork(artwork)
    {
        // Fixed, because paintEvent() scales to this size and the music card's upper row sets the
        // same 46 as its minimum height.
        setFixedSize(46, 46);
        // The tile lies inside a press button; without this it would take the mouse events meant
        // for the button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 9, 9);
        painter.setClipPath(clip);
        if (!m_artwork.isNull()) {
            // Scales in device pixels so the picture stays sharp on dense screens, and by
            // expanding so the tile is filled without distortion. The surplus is cut evenly from
            // both sides: at ratio 2 a 200x100 artwork becomes 184x92, and the source rectangle is
            // the 92x92 square starting at x = 46.
            const QImage filled =
                m_artwork.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            const QRectF source((filled.width() - width() * devicePixelRatioF()) / 2,
                                (filled.height() - height() * devicePixelRatioF()) / 2, width() * devicePixelRatioF(),
                                height() * devicePixelRatioF());
            painter.drawImage(QRectF(rect()), filled, source);
            return;
        }
        // Reached only with a null image: a faint fill and the note symbol stand in for the
        // artwork.
        painter.fillPath(clip, QColor::fromRgbF(1, 1, 1, 0.07f));
        SymbolCatalog::paint(painter, QRectF(rect()), QStringLiteral("music.note"), 16, QColor::fromRgbF(1, 1, 1, 0.55f));
    }

private:
    // Kept unscaled; each paint scales it for the device pixel ratio of that moment.
    QImage m_artwork;
};

} // namespace

// Both services may be null: the connections are then skipped, and the card builders fall back to
// their texts for no item or no access.
NotchHomeContent::NotchHomeContent(DockStore& store, SystemAppearance& appearance, CalendarService* calendar,
                                   std::function<void(NotchActivity)> select, bool live, QWidget* parent,
                                   NowPlayingService* nowPlaying)
    : QWidget(parent)
    , m_store(store)
    , m_appearance(appearance)
    , m_calendar(calendar)
    , m_nowPlaying(nowPlaying)
    , m_select(std::move(select))
    , m_live(live)
    , m_rebuild(new NotchRebuild(this, [this] { return build(); }))
{
    setObjectName(QStringLiteral("PierLane.Notch.Home"));
    setAttribute(Qt::WA_TranslucentBackground);
    if (NowPlayingService* playing = m_nowPlaying) {
        connect(playing, &NowPlayingService::itemChanged, m_rebuild, &NotchRebuild::request);
        connect(playing, &NowPlayingService::artworkChanged, m_rebuild, &NotchRebuild::request);
        connect(playing, &NowPlayingService::commandPendingChanged, m_rebuild, &NotchRebuild::request);
    }
    if (m_calendar)
        connect(m_calendar, &CalendarService::upcomingEventsChanged, m_rebuild, &NotchRebuild::request);
    // Runs after every member is set, because build() reads them; this call gives the widget its
    // first content without waiting for a signal.
    m_rebuild->now();
}

// The live flag only affects the enabled state of the transport buttons, which is fixed when they
// are built, so a change needs a rebuild. An unchanged value returns early and costs nothing.
void NotchHomeContent::setLive(bool live)
{
    if (live == m_live)
        return;
    m_live = live;
    m_rebuild->request();
}

// Returns a new row on each call and leaves the swap with the previous one to NotchRebuild. The
// music card has the stretch factor and takes the width that the divider and the fixed-width
// calendar card leave over.
QWidget* NotchHomeContent::build()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(buildMusic(), 1);
    auto* divider = new QWidget(row);
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(1, 1, 1, 0.08f));
    divider->setPalette(palette);
    auto* dividerBox = new QVBoxLayout;
    dividerBox->setContentsMargins(0, 8, 0, 8);
    dividerBox->addWidget(divider);
    layout->addLayout(dividerBox);
    layout->addWidget(buildCalendar());
    return row;
}

// Composes the music card from the item the service reports now. A missing service, a missing
// item, and a missing or empty title or artist are all handled here, so the card keeps the same
// structure in each case and only its texts, artwork and enabled state differ.
QWidget* NotchHomeContent::buildMusic()
{
    NowPlayingService* service = m_nowPlaying;
    const std::optional<PlayingItem> item = service ? service->item() : std::nullopt;
    auto* card = new QWidget;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addStretch();

    auto* open = new NotchPressButton(m_appearance, QString(), QString(), card);
    open->setObjectName(QStringLiteral("PierLane.Notch.Home.Music"));
    open->setAccessibleName(QStringLiteral("Open music"));
    open->setToolTip(QStringLiteral("Open music"));
    auto* openRow = new QHBoxLayout(open);
    openRow->setContentsMargins(0, 0, 0, 0);
    openRow->setSpacing(9);
    openRow->addWidget(new NotchHomeArtwork(service ? service->artwork() : QImage(), open));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(notchText(QStringLiteral("Now playing"), 10, QFont::Medium, NotchStyle::faint(), open));
    const QString title = item && item->title && !item->title->isEmpty() ? *item->title : QStringLiteral("Your music");
    QLabel* titleLabel = notchText(title, 13, QFont::Medium, Qt::white, open);
    titleLabel->setToolTip(title);
    texts->addWidget(titleLabel);
    openRow->addLayout(texts, 1);
    // Must run after the labels are added, since it only reaches children that exist by now. It
    // lets a press on the text count as a press on the button; the artwork tile sets the same
    // attribute itself.
    for (QLabel* label : open->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    open->setMinimumHeight(46);
    connect(open, &QAbstractButton::clicked, this, [this] {
        if (m_select)
            m_select(NotchActivity::music);
    });
    column->addWidget(open);

    const QString artist =
        item && item->artist && !item->artist->isEmpty() ? *item->artist : QStringLiteral("Play something you love.");
    column->addWidget(notchText(artist, 11, QFont::Normal, NotchStyle::secondary(), card));

    auto* transport = new QHBoxLayout;
    transport->setSpacing(10);
    // An item that doesn't say whether it plays counts as paused, so the middle button offers
    // play.
    const bool playing = item && item->playing.value_or(false);
    // One condition for all three buttons: the view is live, the store isn't a preview, an item
    // exists and no command is pending. A change of the pending state triggers a rebuild, which is
    // how the buttons come back after a command.
    const bool enabled = m_live && !m_store.isPreview() && item && !(service && service->commandPending());
    const struct {
        const char* symbol;
        QString label;
        int code;
    } buttons[] = {
        {"backward.fill", QStringLiteral("Previous track"), previousCommand},
        {playing ? "pause.fill" : "play.fill", playing ? QStringLiteral("Pause music") : QStringLiteral("Play music"),
         toggleCommand},
        {"forward.fill", QStringLiteral("Next track"), nextCommand},
    };
    for (const auto& b : buttons) {
        auto* button = new NotchPressButton(m_appearance, QString(), QString::fromLatin1(b.symbol), card);
        button->setAccessibleName(b.label);
        button->setFixedSize(32, 28);
        button->setFill(QColor::fromRgbF(1, 1, 1, 0.07f));
        button->setEnabled(enabled);
        // Copied to a local because the lambda outlives both the loop variable and the array it
        // refers to.
        const int code = b.code;
        connect(button, &QAbstractButton::clicked, this, [this, code] {
            if (NowPlayingService* now = m_nowPlaying)
                now->command(code);
        });
        transport->addWidget(button);
    }
    transport->addStretch();
    column->addLayout(transport);
    column->addStretch();
    return card;
}

// Composes the calendar card, which is a single press button as a whole. Its two lines show the
// first upcoming event if there is one, otherwise a note that depends on whether calendar access
// is full.
QWidget* NotchHomeContent::buildCalendar()
{
    const bool preview = m_store.isPreview();
    CalendarService* service = m_calendar;
    // One instant serves the grid, the ordering and the time label, so the three can't disagree
    // around midnight. A preview uses the sample date and reads no events.
    const QDateTime date = preview ? notchSampleDate() : QDateTime::currentDateTime();
    std::optional<CalendarEventSnapshot> event;
    if (!preview && service) {
        const QList<CalendarEventSnapshot> ordered = NotchAgendaOrdering::upcoming(service->upcomingEvents(), date);
        if (!ordered.isEmpty())
            event = ordered.first();
    }
    // A preview counts as authorized, so it shows the text for no upcoming events rather than the
    // one asking to connect.
    const bool authorized = preview || (service && service->calendarAccess() == CalendarStore::Access::full);

    auto* card = new NotchPressButton(m_appearance, QString());
    card->setObjectName(QStringLiteral("PierLane.Notch.Home.Calendar"));
    card->setToolTip(QStringLiteral("Open Events"));
    card->setAccessibleName(QStringLiteral("Open Events calendar"));
    card->setFixedWidth(148);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addStretch();
    column->addWidget(new NotchMonthGrid(date, true, card));
    QString first;
    QString second;
    if (event) {
        first = NotchCalendarWords::homeTimeLabel(*event, date);
        const QString title = NotchCompanionAgenda::title(*event);
        // The home card's short word for a missing title.
        second = title == QStringLiteral("Untitled event") ? QStringLiteral("Untitled") : title;
    } else if (authorized) {
        first = QStringLiteral("Upcoming");
        second = QStringLiteral("No upcoming events");
    } else {
        first = QStringLiteral("Calendar");
        second = QStringLiteral("Connect in Events");
    }
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    QLabel* firstLabel = notchText(first, 10, QFont::Normal, NotchStyle::secondary(), card);
    firstLabel->setObjectName(QStringLiteral("PierLane.Notch.Home.Calendar.When"));
    QLabel* secondLabel = notchText(second, 10, QFont::Medium, Qt::white, card);
    secondLabel->setObjectName(QStringLiteral("PierLane.Notch.Home.Calendar.What"));
    lines->addWidget(firstLabel);
    lines->addWidget(secondLabel);
    column->addLayout(lines);
    column->addStretch();
    // Covers the month grid, everything nested in it and both labels, so the whole card reacts as
    // one button. Children added after this loop would keep taking the mouse themselves.
    for (QWidget* child : card->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Reserves the height of the finished column, so the outer layout doesn't depend on the size
    // hint of a button that has no title. It has to follow the last addition to the column.
    card->setMinimumHeight(column->sizeHint().height());
    connect(card, &QAbstractButton::clicked, this, [this] {
        if (m_select)
            m_select(NotchActivity::agenda);
    });
    return card;
}

} // namespace pierlane
