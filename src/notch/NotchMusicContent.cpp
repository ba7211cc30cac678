/*
 * Builds the music tab's widgets once and from then on redraws them from current state. Service
 * signals, environment changes and showing or hiding the view end in refresh(), which works out
 * everything again from item(), isActive() and pendingStatus(); a clock tick or a drag goes to the
 * cheaper refreshTimeline(). User actions travel the other way, as service commands or as requests
 * to the workspace to open an application. The view does not assume that a command worked: it
 * changes when the service reports. build() has to run before any refresh, because the refresh
 * methods use the child widgets without null checks.
 */
#include "notch/NotchMusicContent.h"

#include "notch/NotchMusicButton.h"
#include "notch/NotchMusicPlayers.h"
#include "notch/NotchMusicText.h"
#include "notch/NotchMusicTimeline.h"
#include "music/NowPlayingService.h"
#include "notch/tabs/NotchStyle.h"
#include "platform/Workspace.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/AlignedTimeline.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

const QString notchMusicNothingPlaying = QStringLiteral("Nothing playing");
const QString notchMusicGetStarted = QStringLiteral("Open a player to get started.");
const QString notchMusicNowPlaying = QStringLiteral("Now playing");
const QString notchMusicHint = QStringLiteral("Apple Music \u00B7 Spotify \u00B7 supported browsers");
const QString notchMusicUpdating = QStringLiteral("Updating playback\u2026");
const QString notchMusicPreview = QStringLiteral("Preview");
const QString notchMusicLyrics = QStringLiteral("Lyrics in dock");
const QString notchMusicLyricsTip = QStringLiteral("Continue in the dock with lyrics and music controls");
const QString notchMusicDetach = QStringLiteral("Detach music player");
const QString notchMusicPlayersTip = QStringLiteral("Open an installed music player");
const QString notchMusicDurationUnavailable = QStringLiteral("Duration unavailable");

// The transport buttons: symbol, title, command, primary.
struct NotchTransport {
    int command;
    // Picks the larger symbol size in refresh(): 24 for the primary button, 17 for the others.
    bool primary;
};
// The order is the order on screen, and it is also used for lookup: entry i belongs to slot i + 1
// of m_transportButtons, because slot 0 holds the back skip button.
constexpr NotchTransport notchTransports[] = {
    {NowPlayingService::previousTrack, false},
    {NowPlayingService::toggle, true},
    {NowPlayingService::nextTrack, false},
};

QFont notchMusicFont(int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// A spacer made as a widget, so that refresh() can hide it along with the hint or the timeline it
// precedes. Fixed spacing in the layout could not be switched off that way.
QWidget* notchMusicGap(int height, QWidget* parent)
{
    auto* gap = new QWidget(parent);
    gap->setFixedHeight(height);
    gap->setAttribute(Qt::WA_TransparentForMouseEvents);
    return gap;
}

} // namespace

// The cover, or a note on a faint square without one; rounded, and a little
// smaller while the track does not play. Decorative: screen readers skip it.
class NotchMusicContent::Artwork : public QWidget {
public:
    explicit Artwork(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(artworkSide, artworkSide);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("NotchMusic.Artwork"));
        // Each animation step only repaints. The widget keeps its fixed size, so the titles beside
        // it do not move while the cover shrinks or grows.
        connect(&scale, &Animator::valueChanged, this, qOverload<>(&QWidget::update));
        hideFromAccessibility(this);
    }

    void setImage(const QImage& next)
    {
        // refresh() hands over the artwork on every pass, so an unchanged image has to be cheap to
        // detect. The cache key identifies the pixel data without comparing it; equal pictures
        // held in separate buffers count as different and merely cost a repaint.
        if (next.cacheKey() == image.cacheKey())
            return;
        image = next;
        update();
    }

    QImage image;
    Animator scale{1};

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF bounds(rect());
        // Moving the origin to the centre and back makes the scaling act around the centre. At
        // scale 0.96 the 72 pixel square is drawn 69.12 wide, which leaves 1.44 free on each side.
        p.translate(bounds.center());
        p.scale(scale.value(), scale.value());
        p.translate(-bounds.center());
        // The clip is set after the transform, so the rounded corners shrink together with the
        // picture.
        QPainterPath clip;
        clip.addRoundedRect(bounds, artworkRadius, artworkRadius);
        p.setClipPath(clip);
        if (image.isNull()) {
            p.fillRect(bounds, NotchStyle::control());
            SymbolCatalog::paint(p, bounds, QStringLiteral("music.note"), 24, NotchStyle::secondary());
            return;
        }
        // Fills the square: the shorter side fits, the longer one is cropped.
        const QSizeF source = image.size();
        const double side = std::min(source.width(), source.height());
        // A 640 by 360 image has side 360, so the crop starts at x = 140, y = 0 and takes the
        // middle 360 by 360. A square image is used whole.
        const QRectF crop((source.width() - side) / 2, (source.height() - side) / 2, side, side);
        p.drawImage(bounds, image, crop);
    }
};

NotchMusicContent::NotchMusicContent(NowPlayingService* service, bool preview, std::optional<PlayingItem> sample,
                                     QImage sampleArtwork, std::function<void()> showLyrics,
                                     std::function<void()> detach, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_preview(preview)
    , m_sample(std::move(sample))
    , m_sampleArtwork(std::move(sampleArtwork))
    , m_showLyrics(std::move(showLyrics))
    , m_detach(std::move(detach))
{
    setObjectName(QStringLiteral("NotchMusic.Content"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_schedule = new AlignedTimeline(this);
    m_schedule->setPeriod(1);
    m_schedule->setTimerType(Qt::CoarseTimer);
    // Passing time changes nothing but the timeline, so a tick does not run the full refresh().
    connect(m_schedule, &AlignedTimeline::ticked, this, [this](const QDateTime& date) {
        m_date = date;
        refreshTimeline();
    });
    // Needed before the first refresh(), since timelinePosition() asks the item for its progress
    // at m_date.
    m_date = m_schedule->now();
    build();

    // Remembers the track the view starts with, so a later itemChanged for that same track does
    // not count as a change of track.
    m_identity = NotchCompanionMusic::identity(item());
    const std::optional<PlayingItem> shown = item();
    // Set before the first refresh(), which then finds no change of play state and puts the
    // artwork straight at its scale instead of animating it.
    m_shownPlaying = shown ? std::optional<bool>(shown->isPlaying()) : std::nullopt;
    if (m_service) {
        // The order matters: the time is taken anew first, because m_date stays at the last tick
        // while the schedule is stopped. Then leftovers of the previous track are cleared, and
        // only then is the view redrawn.
        connect(m_service, &NowPlayingService::itemChanged, this, [this] {
            m_date = m_schedule->now();
            identityMaybeChanged();
            refresh();
        });
        connect(m_service, &NowPlayingService::statusChanged, this, &NotchMusicContent::refresh);
        connect(m_service, &NowPlayingService::commandPendingChanged, this, &NotchMusicContent::refresh);
        connect(m_service, &NowPlayingService::artworkChanged, this, &NotchMusicContent::refresh);
    }
    refresh();
}

NotchMusicContent::~NotchMusicContent() = default;

void NotchMusicContent::setEnvironment(const WidgetEnvironment& environment)
{
    if (environment == m_environment)
        return;
    // Has to be compared before m_environment is overwritten in the next step.
    const bool liveChanged = environment.widgetLive != m_environment.widgetLive;
    m_environment = environment;
    // A change of liveness refreshes through the visibility update.
    if (liveChanged)
        updateVisibility();
    else
        refresh();
}

// Needs no refresh, because no widget depends on the workspace; open() reads it at the time of the
// click. It is held through a QPointer, so a destroyed workspace reads as none.
void NotchMusicContent::setWorkspace(Workspace* workspace)
{
    m_workspace = workspace;
}

// Drops the cached index, so the next lookup uses the new source. A player list that is already
// loaded is kept, so this should be called before the tab first becomes visible.
void NotchMusicContent::setApplicationIndex(std::function<DesktopEntryIndex()> scan)
{
    m_scanApplications = std::move(scan);
    m_index.reset();
}

NowPlayingService* NotchMusicContent::service() const
{
    return m_service;
}

QWidget* NotchMusicContent::artworkView() const
{
    return m_artwork;
}

// MARK: - Derived values

std::optional<PlayingItem> NotchMusicContent::item() const
{
    // A sample wins even when a service is present. Its mere existence also makes isPreview()
    // true, whatever was passed for preview.
    if (m_sample)
        return m_sample;
    // m_service is a QPointer, so a service destroyed before this view also ends up here, as if
    // nothing were playing.
    if (!m_service)
        return std::nullopt;
    return m_service->item();
}

bool NotchMusicContent::isActive() const
{
    return m_visible && m_environment.widgetLive && !isPreview();
}

// No value means that no command is pending, so callers use it both as a flag and as the text. A
// status of blanks only is trimmed to nothing and replaced by the updating text, so a pending
// command always has something to show.
std::optional<QString> NotchMusicContent::pendingStatus() const
{
    if (!m_service || !m_service->commandPending() || isPreview())
        return std::nullopt;
    const QString status = m_service->status().trimmed();
    return status.isEmpty() ? notchMusicUpdating : status;
}

QString NotchMusicContent::title() const
{
    const std::optional<PlayingItem> shown = item();
    if (!shown || !shown->title)
        return notchMusicNothingPlaying;
    return *shown->title;
}

// The artist is used unless it is missing or blank. An artist of two spaces gives "Now playing",
// and no item at all gives the hint to open a player.
QString NotchMusicContent::subtitle() const
{
    const std::optional<PlayingItem> shown = item();
    if (shown && shown->artist) {
        const QString artist = shown->artist->trimmed();
        if (!artist.isEmpty())
            return artist;
    }
    return shown ? notchMusicNowPlaying : notchMusicGetStarted;
}

// False for a missing, zero, negative or non-finite duration, and for one at or above the limit.
// The time labels then say that the duration is unavailable, and both dragging and skipping are
// disabled.
bool NotchMusicContent::validDuration(const std::optional<PlayingItem>& shown) const
{
    if (!shown || !shown->duration)
        return false;
    const double duration = *shown->duration;
    return std::isfinite(duration) && duration > 0 && duration < durationLimit;
}

// Does not ask whether the tab is visible, unlike isActive().
bool NotchMusicContent::animates() const
{
    return m_environment.widgetLive && !m_environment.reduceMotion && !isPreview();
}

double NotchMusicContent::artworkScale() const
{
    return m_artwork->scale.target();
}

// Returns a fraction of the track from 0 to 1, not seconds. Since the drag comes first, clock
// ticks do not pull the position away from the pointer.
double NotchMusicContent::timelinePosition() const
{
    if (m_scrub)
        return *m_scrub;
    const std::optional<PlayingItem> shown = item();
    if (!shown)
        return 0;
    const double fraction = shown->progress(m_date);
    // Finiteness is tested first because std::clamp would pass a NaN through unchanged.
    return std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
}

// MARK: - Lifecycle

void NotchMusicContent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt also sends show events when a window is restored, so a view that is already mounted
    // ignores them. Otherwise it would refresh for nothing.
    if (m_mounted)
        return;
    m_mounted = true;
    updateVisibility();
}

void NotchMusicContent::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!m_mounted)
        return;
    m_mounted = false;
    updateVisibility();
}

// Keeps m_visible in step with its three conditions. Both ways through it end in exactly one
// refresh(), which is why setEnvironment() does not refresh again after calling it.
void NotchMusicContent::updateVisibility()
{
    const bool shouldBeVisible = m_mounted && m_environment.widgetLive && !isPreview();
    // Also taken by previews, whose m_visible stays false; they still need the refresh to draw
    // themselves when shown.
    if (m_visible == shouldBeVisible) {
        refresh();
        return;
    }
    // Set before the source lookup below, because updateSource() returns early unless isActive()
    // already holds.
    m_visible = shouldBeVisible;
    // A drag or an error message from before does not survive the tab going away or coming back.
    m_scrub.reset();
    m_scrubIdentity.reset();
    m_actionError.reset();
    if (m_visible) {
        if (!m_playersLoaded)
            loadPlayers();
        updateSource();
    }
    refresh();
}

// Runs before refresh() when the item changes. Updates to the same track, such as a pause or a new
// position, leave a running drag and an error message alone.
void NotchMusicContent::identityMaybeChanged()
{
    std::optional<NotchCompanionMusic::Identity> current = NotchCompanionMusic::identity(item());
    if (current == m_identity)
        return;
    m_identity = std::move(current);
    // Keeps a drag begun on the old track from seeking in the new one. If the pointer moves on,
    // moveScrub() sets a position again, but the emptied m_scrubIdentity does not match a track
    // that has an identity, so endScrub() does not seek.
    m_scrub.reset();
    m_scrubIdentity.reset();
    m_actionError.reset();
    updateSource();
}

// Reads the applications on first use and keeps the result, which the player list and the source
// lookup share. The returned reference is valid until setApplicationIndex() drops the index.
const DesktopEntryIndex& NotchMusicContent::applicationIndex()
{
    if (!m_index) {
        ++m_applicationScans;
        m_index = m_scanApplications ? m_scanApplications() : DesktopEntryIndex::scan();
    }
    return *m_index;
}

void NotchMusicContent::loadPlayers()
{
    m_players = NotchMusicPlayers::installed(applicationIndex());
    // A flag of its own, since an empty list is a valid result: without it, a machine with no
    // known player would be looked up again each time the tab appears.
    m_playersLoaded = true;
}

void NotchMusicContent::updateSource()
{
    if (!isActive())
        return;
    const std::optional<PlayingItem> shown = item();
    const QStringList identifiers = shown ? NotchCompanionMusic::sourceIdentifiers(*shown) : QStringList();
    // Moving to another track from the same player gives the same identifiers, so m_sourceApp
    // stays as it is. An unset m_sourceIdentifiers means not looked up yet, which differs from a
    // lookup that found an empty list.
    if (m_sourceIdentifiers && *m_sourceIdentifiers == identifiers)
        return;
    m_sourceIdentifiers = identifiers;
    if (!shown || identifiers.isEmpty())
        m_sourceApp.reset();
    else
        m_sourceApp = NotchCompanionMusic::sourceApplication(*shown, applicationIndex());
}

// MARK: - Actions

void NotchMusicContent::sendCommand(int command)
{
    if (!isActive() || !m_service)
        return;
    m_service->command(command);
}

void NotchMusicContent::skip(double seconds)
{
    if (!isActive() || !m_service)
        return;
    const std::optional<PlayingItem> shown = item();
    if (!shown)
        return;
    // Uses the clock's present time rather than m_date, which can lag by a tick and would shift
    // the target by that much. No target means no seek.
    const std::optional<double> target = NotchCompanionMusic::shiftedPosition(*shown, seconds, m_schedule->now());
    if (target)
        m_service->seekTo(*target);
}

void NotchMusicContent::open(const NotchCompanionMusic::Application& application)
{
    if (!isActive())
        return;
    Workspace* workspace = m_workspace.data();
    const QString failure = QStringLiteral("Could not open ") + application.name;
    // The workspace is handed a callback that may run after this view is gone, so it holds a
    // guarded pointer instead of a plain one.
    QPointer<NotchMusicContent> self(this);
    // An error only decides that the message is shown; its own text is not used. The message is
    // built beforehand and captured by value, so it does not depend on the application reference
    // passed in.
    auto finished = [self, failure](const std::optional<QString>& error) {
        if (!self)
            return;
        if (error)
            self->m_actionError = failure;
        else
            self->m_actionError.reset();
        self->refresh();
    };
    // Opening needs a workspace and a path on disk. Failing either, the same callback runs at
    // once, so the user sees the same message as for a failed launch.
    if (!workspace || !application.url.isLocalFile()) {
        finished(failure);
        return;
    }
    workspace->openApplication(application.url.toLocalFile(), WorkspaceOpenConfiguration{}, finished);
}

// Notes only the track. m_scrub stays unset until moveScrub() runs, so a drag that never moves
// ends without a seek.
void NotchMusicContent::beginScrub()
{
    m_scrubIdentity = m_identity;
}

// refresh() disables the timeline while a command is pending or the duration is not usable, so
// moves arriving in that state are dropped.
void NotchMusicContent::moveScrub(double fraction)
{
    if (!isActive() || !m_timeline->isEnabled())
        return;
    m_scrub = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    refreshTimeline();
}

// The one seek of a drag happens here, with the last position as a fraction: letting go at a
// quarter sends 0.25. The drag state is cleared whether or not a seek was sent, and the timeline
// follows the item again.
void NotchMusicContent::endScrub()
{
    // Two absent identities count as the same track.
    if (m_scrub && m_identity == m_scrubIdentity && isActive() && m_service)
        m_service->seekTo(*m_scrub);
    m_scrub.reset();
    m_scrubIdentity.reset();
    refreshTimeline();
}

// MARK: - Views

NotchMusicButton* NotchMusicContent::transportButton(int command) const
{
    // The play/pause entry has index 1 and so lives in slot 2. A command that is not in the table
    // gives a null pointer.
    for (size_t index = 0; index < std::size(notchTransports); ++index) {
        if (notchTransports[index].command == command)
            return m_transportButtons.value(int(index) + 1);
    }
    return nullptr;
}

// Only the sign counts, not the amount: a negative value gives slot 0, anything else, zero
// included, gives slot 4.
NotchMusicButton* NotchMusicContent::skipButton(double seconds) const
{
    return seconds < 0 ? m_transportButtons.value(0) : m_transportButtons.value(4);
}

// Creates the widgets and connections, and sets the texts that do not change. Whatever depends on
// the item or on the environment is left to refresh(). The stretches before and after the rows
// centre them vertically.
void NotchMusicContent::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowSpacing);
    column->addStretch(1);

    // Top row: the artwork and the titles.
    auto* top = new QHBoxLayout;
    top->setSpacing(artworkSpacing);
    m_artwork = new Artwork(this);
    top->addWidget(m_artwork, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(titleSpacing);
    titles->setContentsMargins(0, 0, 0, 0);
    m_title = new NotchMusicText(16, QFont::DemiBold, Qt::white, Qt::AlignLeft, this);
    m_title->setObjectName(QStringLiteral("NotchMusic.Title"));
    m_subtitle = new NotchMusicText(12, QFont::Normal, NotchStyle::secondary(), Qt::AlignLeft, this);
    m_subtitle->setObjectName(QStringLiteral("NotchMusic.Subtitle"));
    m_hintGap = notchMusicGap(8 - titleSpacing, this);
    m_hint = new NotchMusicText(10, QFont::Normal, NotchStyle::faint(), Qt::AlignLeft, this);
    m_hint->setObjectName(QStringLiteral("NotchMusic.Hint"));
    m_hint->setText(notchMusicHint);
    m_timelineGap = notchMusicGap(4, this);
    m_timeline = new NotchMusicTimeline(this);
    connect(m_timeline, &NotchMusicTimeline::dragStarted, this, &NotchMusicContent::beginScrub);
    connect(m_timeline, &NotchMusicTimeline::dragMoved, this, &NotchMusicContent::moveScrub);
    connect(m_timeline, &NotchMusicTimeline::dragEnded, this, &NotchMusicContent::endScrub);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_title, m_subtitle, m_hintGap, m_hint, m_timelineGap, m_timeline})
        titles->addWidget(widget);
    top->addLayout(titles, 1);
    column->addLayout(top);

    // Transport row.
    m_transport = new QWidget(this);
    m_transport->setObjectName(QStringLiteral("NotchMusic.Transport"));
    auto* transport = new QHBoxLayout(m_transport);
    transport->setContentsMargins(0, 0, 0, 0);
    transport->setSpacing(transportSpacing);
    transport->addStretch(1);
    auto addSkip = [this, transport](double seconds, const QString& symbol) {
        auto* button = new NotchMusicButton(NotchMusicButton::Style::music, m_transport);
        button->setSymbol(symbol, 16);
        button->setInk(NotchStyle::secondary());
        button->setFrame(QSize(30, 36));
        // The number is written out here and in the symbol names passed below, so a change of
        // skipSeconds has to be made in those places too.
        const QString title = seconds < 0 ? QStringLiteral("Back 10 seconds") : QStringLiteral("Forward 10 seconds");
        button->setToolTip(title);
        button->setAccessibleName(title);
        connect(button, &QAbstractButton::clicked, this, [this, seconds] { skip(seconds); });
        transport->addWidget(button);
        m_transportButtons.append(button);
    };
    // The append order fixes the slots: back skip 0, the table's buttons 1 to 3, forward skip 4.
    // transportButton(), skipButton() and refresh() all rely on it.
    addSkip(-skipSeconds, QStringLiteral("gobackward.10"));
    for (const NotchTransport& entry : notchTransports) {
        auto* button = new NotchMusicButton(NotchMusicButton::Style::music, m_transport);
        button->setInk(Qt::white);
        button->setFrame(QSize(40, 36));
        const int command = entry.command;
        connect(button, &QAbstractButton::clicked, this, [this, command] { sendCommand(command); });
        transport->addWidget(button);
        m_transportButtons.append(button);
    }
    addSkip(skipSeconds, QStringLiteral("goforward.10"));
    transport->addStretch(1);
    column->addWidget(m_transport);

    // Bottom row: player controls, status area, detach control.
    auto* bottomRow = new QWidget(this);
    bottomRow->setFixedHeight(bottomHeight);
    auto* bottom = new QHBoxLayout(bottomRow);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(bottomSpacing);

    m_playerControls = new QWidget(bottomRow);
    m_playerControls->setObjectName(QStringLiteral("NotchMusic.PlayerControls"));
    auto* controls = new QHBoxLayout(m_playerControls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    const QFont controlFont = notchMusicFont(11, QFont::Medium);
    m_source = new NotchMusicButton(NotchMusicButton::Style::press, m_playerControls);
    m_source->setObjectName(QStringLiteral("NotchMusic.Source"));
    m_source->setLabelFont(controlFont);
    m_source->setInk(NotchPressStyle::content());
    m_source->setSymbol(QStringLiteral("arrow.up.right"), 11);
    // Looks at m_sourceApp when clicked, so the connection need not be renewed when the source
    // changes.
    connect(m_source, &QAbstractButton::clicked, this, [this] {
        if (m_sourceApp)
            open(*m_sourceApp);
    });
    m_nowPlaying = new NotchMusicText(11, QFont::Medium, NotchStyle::secondary(), Qt::AlignLeft, m_playerControls);
    m_nowPlaying->setObjectName(QStringLiteral("NotchMusic.NowPlaying"));
    m_nowPlaying->setText(notchMusicNowPlaying);
    m_playersButton = new NotchMusicButton(NotchMusicButton::Style::press, m_playerControls);
    m_playersButton->setObjectName(QStringLiteral("NotchMusic.Players"));
    m_playersButton->setLabelFont(controlFont);
    m_playersButton->setInk(NotchPressStyle::content());
    m_playersButton->setToolTip(notchMusicPlayersTip);
    m_playersMenu = new QMenu(this);
    m_playersMenu->setObjectName(QStringLiteral("NotchMusic.PlayersMenu"));
    connect(m_playersButton, &QAbstractButton::clicked, this, [this] {
        if (!isActive() || m_playersMenu->isEmpty())
            return;
        // Opens with its top left corner at the button's lower left corner. popup() returns at
        // once, so this handler does not wait for a choice.
        m_playersMenu->popup(m_playersButton->mapToGlobal(QPoint(0, m_playersButton->height())));
    });
    controls->addWidget(m_source);
    controls->addWidget(m_nowPlaying);
    controls->addWidget(m_playersButton);
    bottom->addWidget(m_playerControls);
    bottom->addSpacing(4);

    auto* status = new QWidget(bottomRow);
    status->setObjectName(QStringLiteral("NotchMusic.Status"));
    status->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The three status widgets share the single cell 0, 0 and lie on top of one another; refresh()
    // decides which one is seen.
    auto* statusGrid = new QGridLayout(status);
    statusGrid->setContentsMargins(0, 0, 0, 0);
    m_lyrics = new NotchMusicButton(NotchMusicButton::Style::press, status);
    m_lyrics->setObjectName(QStringLiteral("NotchMusic.Lyrics"));
    m_lyrics->setText(notchMusicLyrics);
    m_lyrics->setSymbol(QStringLiteral("text.alignleft"), 10);
    m_lyrics->setLabelFont(notchMusicFont(10, QFont::Medium));
    m_lyrics->setInk(NotchPressStyle::content());
    m_lyrics->setToolTip(notchMusicLyricsTip);
    connect(m_lyrics, &QAbstractButton::clicked, this, [this] {
        if (isActive() && m_showLyrics)
            m_showLyrics();
    });
    m_status = new NotchMusicText(10, QFont::Normal, NotchStyle::secondary(), Qt::AlignRight, status);
    m_status->setObjectName(QStringLiteral("NotchMusic.StatusText"));
    m_pending = new NotchMusicText(10, QFont::Normal, NotchStyle::secondary(), Qt::AlignRight, status);
    m_pending->setObjectName(QStringLiteral("NotchMusic.Pending"));
    for (QWidget* content : std::initializer_list<QWidget*>{m_lyrics, m_status}) {
        // While a command is pending the content keeps its place, unseen.
        QSizePolicy policy = content->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        content->setSizePolicy(policy);
    }
    m_status->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pending->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    statusGrid->addWidget(m_status, 0, 0, Qt::AlignVCenter);
    statusGrid->addWidget(m_lyrics, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    statusGrid->addWidget(m_pending, 0, 0, Qt::AlignVCenter);
    bottom->addWidget(status, 1);

    // Without a detach action the button is never created and m_detachButton stays null. The
    // lyrics button, in contrast, always exists and is merely hidden when it has no action.
    if (m_detach) {
        m_detachButton = new NotchMusicButton(NotchMusicButton::Style::press, bottomRow);
        m_detachButton->setObjectName(QStringLiteral("NotchMusic.Detach"));
        m_detachButton->setSymbol(QStringLiteral("arrow.up.left.and.arrow.down.right"), 11);
        m_detachButton->setInk(NotchPressStyle::content());
        m_detachButton->setFrame(QSize(24, 24));
        m_detachButton->setToolTip(notchMusicDetach);
        m_detachButton->setAccessibleName(notchMusicDetach);
        connect(m_detachButton, &QAbstractButton::clicked, this, [this] {
            if (isActive() && m_detach)
                m_detach();
        });
        bottom->addWidget(m_detachButton);
    }
    column->addWidget(bottomRow);
    column->addStretch(1);
}

// MARK: - Refresh

void NotchMusicContent::refreshSchedule()
{
    const std::optional<PlayingItem> shown = item();
    // A paused track does not move and a hidden one is not seen, so the clock runs only while an
    // active tab shows a playing track.
    m_schedule->setLive(shown && shown->isPlaying() && isActive());
}

void NotchMusicContent::refreshTimeline()
{
    const std::optional<PlayingItem> shown = item();
    const double p = timelinePosition();
    m_timeline->setPosition(p);
    if (validDuration(shown)) {
        const double duration = *shown->duration;
        // With p = 0.25 and a duration of 200 seconds the labels stand for 50 seconds elapsed and
        // 150 left, the latter behind a true minus sign. During a drag p is the dragged position,
        // so the times follow the pointer.
        m_timeline->setTimes(NotchCompanionMusic::time(p * duration),
                             QChar(0x2212) + NotchCompanionMusic::time((1 - p) * duration));
    } else {
        m_timeline->setTimes(notchMusicDurationUnavailable, QString());
    }
}

void NotchMusicContent::refreshPlayerControls()
{
    const std::optional<PlayingItem> shown = item();
    m_playerControls->setEnabled(isActive());
    if (m_sourceApp) {
        m_source->setText(m_sourceApp->name);
        const QString open = QStringLiteral("Open ") + m_sourceApp->name;
        m_source->setToolTip(open);
        m_source->setAccessibleName(open);
    }
    m_source->setVisible(m_sourceApp.has_value());
    // Stands in for the source button when something plays but its application was not found. With
    // no item both are hidden.
    m_nowPlaying->setVisible(!m_sourceApp && shown);

    const QStringList titles = [this] {
        QStringList list;
        for (const NotchCompanionMusic::Application& player : std::as_const(m_players))
            list << QStringLiteral("Open ") + player.name;
        return list;
    }();
    QStringList shownTitles;
    for (QAction* action : m_playersMenu->actions())
        shownTitles << action->text();
    // Rebuilt only when the entries differ. refresh() runs on every service signal, and clearing
    // the menu each time would remove the entries while the user has it open.
    if (shownTitles != titles) {
        m_playersMenu->clear();
        for (const NotchCompanionMusic::Application& player : std::as_const(m_players)) {
            QAction* action = m_playersMenu->addAction(QStringLiteral("Open ") + player.name);
            // The player is captured by value, so the action does not depend on m_players staying
            // unchanged.
            connect(action, &QAction::triggered, this, [this, player] { open(player); });
        }
    }
    m_playersButton->setText(m_sourceApp ? QStringLiteral("Players") : QStringLiteral("Open player"));
    m_playersButton->setVisible(!m_players.isEmpty());
}

// Sets every widget from the current state and keeps no list of what changed, so callers may run
// it as often as they like. Only the artwork's play state is compared with the previous pass.
void NotchMusicContent::refresh()
{
    const std::optional<PlayingItem> shown = item();
    const bool active = isActive();
    const bool animated = animates();
    const bool live = m_environment.widgetLive;
    // Differs from pending below: this is the service's plain state and only disables controls,
    // while pendingStatus() carries the text to show and is empty in previews.
    const bool pendingCommand = m_service && m_service->commandPending();
    const std::optional<QString> pending = pendingStatus();

    // Artwork.
    m_artwork->setImage(!m_sampleArtwork.isNull() ? m_sampleArtwork
                                                  : (m_service ? m_service->artwork() : QImage()));
    m_artwork->scale.setReduceMotion(m_environment.reduceMotion);
    const bool playing = shown && shown->isPlaying();
    // A paused track, or none, rests at 0.96. With reduced motion or on a host that is not live
    // the cover stays at full size.
    const double scale = m_environment.reduceMotion || !live ? 1.0 : (playing ? 1.0 : restingArtworkScale);
    // Three states rather than two, so the step from no item to a paused one counts as a change as
    // well.
    const std::optional<bool> nowPlaying = shown ? std::optional<bool>(playing) : std::nullopt;
    // Only a change of play state animates; other causes, such as a new environment, jump.
    // Comparing with the target rather than the current value lets a refresh in the middle of an
    // animation leave it running: on the way from 1 to 0.96 the target is already 0.96.
    if (animated && nowPlaying != m_shownPlaying)
        m_artwork->scale.animateTo(scale, EaseOut{animationDuration});
    else if (m_artwork->scale.target() != scale)
        m_artwork->scale.jumpTo(scale);
    m_shownPlaying = nowPlaying;

    // Titles.
    m_title->setText(title(), animated);
    m_title->setToolTip(title());
    m_subtitle->setText(subtitle(), animated);
    // The hint and the timeline take turns, each with its gap: the hint without an item, the
    // timeline with one.
    m_hintGap->setVisible(!shown);
    m_hint->setVisible(!shown);
    m_timelineGap->setVisible(shown.has_value());
    m_timeline->setVisible(shown.has_value());
    m_timeline->setEnabled(validDuration(shown) && !pendingCommand && active);
    refreshTimeline();
    refreshSchedule();

    // Transport.
    m_transport->setEnabled(shown && !pendingCommand && active);
    const bool valid = validDuration(shown);
    // Skipping needs a usable duration on top of what the row needs. A disabled row disables its
    // children too, so these flags matter only while the row is enabled.
    for (double seconds : {-skipSeconds, skipSeconds})
        skipButton(seconds)->setEnabled(shown && valid);
    for (size_t index = 0; index < std::size(notchTransports); ++index) {
        NotchMusicButton* button = m_transportButtons.value(int(index) + 1);
        const NotchTransport& entry = notchTransports[index];
        QString symbol;
        QString name;
        // Decided on each pass because the middle button, which falls under default, switches
        // between pause and play with the track.
        switch (entry.command) {
        case NowPlayingService::previousTrack:
            symbol = QStringLiteral("backward.fill");
            name = QStringLiteral("Previous track");
            break;
        case NowPlayingService::nextTrack:
            symbol = QStringLiteral("forward.fill");
            name = QStringLiteral("Next track");
            break;
        default:
            symbol = playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
            name = playing ? QStringLiteral("Pause music") : QStringLiteral("Play music");
            break;
        }
        const double offset = symbol == QLatin1String("play.fill") ? 2 : 0;
        button->setSymbol(symbol, entry.primary ? 24 : 17, offset, animated);
        button->setToolTip(name);
        button->setAccessibleName(name);
        // Lets screen readers tell that a command is under way; the empty string removes the note
        // afterwards.
        button->setAccessibleValue(pending.value_or(QString()));
    }
    for (NotchMusicButton* button : std::as_const(m_transportButtons)) {
        button->setLive(live);
        button->setReduceMotion(m_environment.reduceMotion);
    }

    // Player controls.
    refreshPlayerControls();
    for (NotchMusicButton* button : {m_source, m_playersButton, m_lyrics, m_detachButton}) {
        if (!button)
            continue;
        button->setLive(live);
        button->setReduceMotion(m_environment.reduceMotion);
        button->setIncreasedContrast(m_environment.increaseContrast);
    }

    // Status area.
    const bool lyricsShown = m_showLyrics && playing && !m_actionError;
    const QString serviceStatus = m_service ? m_service->status() : QString();
    m_lyrics->setEnabled(active && !pending);
    // An action error comes before the preview label, and that before the service's status. The
    // tooltip skips the preview label and shows the error or the status.
    QString statusText = serviceStatus;
    if (m_actionError)
        statusText = *m_actionError;
    else if (isPreview())
        statusText = notchMusicPreview;
    m_status->setText(statusText);
    m_status->setToolTip(m_actionError.value_or(serviceStatus));
    // One of the three widgets is visible at a time: the pending text if there is one, else the
    // lyrics button if lyricsShown, else the status text. An action error switches lyricsShown
    // off, since the button would otherwise cover the message.
    m_lyrics->setVisible(lyricsShown && !pending);
    m_status->setVisible(!lyricsShown && !pending);
    m_pending->setText(pending.value_or(QString()));
    m_pending->setToolTip(pending.value_or(QString()));
    m_pending->setVisible(pending.has_value());

    if (m_detachButton)
        m_detachButton->setEnabled(active);
}

} // namespace pierlane
