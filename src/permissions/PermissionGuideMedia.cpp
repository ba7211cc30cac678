/*
 * Shows the recording that goes with a permission guide: a video with a play button, a still
 * poster, or nothing but a status line. PermissionGuidePlayback decides whether a player exists.
 * This widget feeds it the video address, the combined visibility and the reduced-motion setting
 * through updatePlayback(), and rebuilds its media when playerChanged comes back. Visibility joins
 * three separate facts: the widget was shown, the guide is open and the window is visible. The
 * widgets in the media area are replaceable, so their pointers may be null between rebuilds.
 */
#include "permissions/PermissionGuideMedia.h"

#include "permissions/PermissionGuideWindowVisibility.h"
#include "permissions/PermissionViewParts.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QShowEvent>
#include <QVBoxLayout>

namespace pierlane {

namespace {
constexpr double videoCornerRadius = 8;
constexpr int captionPixelSize = 10;
} // namespace

PermissionGuideMedia::PermissionGuideMedia(SystemAppearance& appearance, OnboardingPermission permission,
                                           std::optional<PermissionGuideRecording> recording, bool guideVisible,
                                           QWidget* parent, PermissionGuidePlayback::PlayerFactory factory)
    : QWidget(parent)
    , m_permission(permission)
    , m_recording(std::move(recording))
    , m_guideVisible(guideVisible)
    , m_appearance(&appearance)
    , m_playback(new PermissionGuidePlayback(std::move(factory), this))
{
    setObjectName(QStringLiteral("permission-guide.media"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);

    m_mediaArea = new QWidget(this);
    auto* media = new QVBoxLayout(m_mediaArea);
    media->setContentsMargins(0, 0, 0, 0);
    media->setSpacing(4);
    stack->addWidget(m_mediaArea);

    auto* status = new QHBoxLayout;
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(4);
    m_symbol = new QLabel(this);
    m_symbol->setFixedSize(14, 14);
    m_symbol->setAlignment(Qt::AlignCenter);
    status->addWidget(m_symbol);
    m_status = PermissionViewParts::text(QString(), captionPixelSize, PermissionViewParts::secondaryText(), this,
                                         QFont::Normal, true);
    m_status->setObjectName(QStringLiteral("permission-guide.media-status"));
    status->addWidget(m_status, 1);
    stack->addLayout(status);

    // The media is rebuilt before the status, though both read the player afresh; the view and
    // button of the former player must not stay on screen.
    connect(m_playback, &PermissionGuidePlayback::playerChanged, this, [this] {
        rebuildMedia();
        updateStatus();
    });
    connect(m_playback, &PermissionGuidePlayback::failedChanged, this, &PermissionGuideMedia::updateStatus);
    // The reduced-motion setting may have changed, which affects both whether playback is allowed
    // and the wording of the status.
    connect(m_appearance, &SystemAppearance::settingsChanged, this, [this] {
        updatePlayback();
        updateStatus();
    });

    // Reports arrive queued; a report for a view that is gone is dropped.
    m_visibility = new PermissionGuideWindowVisibility(this, [this](bool visible) {
        m_windowVisible = visible;
        // Passes the reported value directly; the line above also stores it for later calls that
        // come without a report.
        updatePlayback(visible);
    });

    rebuildMedia();
    updateStatus();
}

PermissionGuideMedia::~PermissionGuideMedia() = default;

// Without an appearance object the answer is false, so motion counts as allowed.
bool PermissionGuideMedia::reduceMotion() const
{
    return m_appearance && m_appearance->reduceMotion();
}

void PermissionGuideMedia::setGuideVisible(bool visible)
{
    if (visible == m_guideVisible)
        return;
    m_guideVisible = visible;
    updatePlayback();
}

// Playback is updated only when the video address differs, so a new poster for the same video does
// not disturb the player. The media is rebuilt in either case, because the poster may have changed
// while the address stayed the same. An absent recording counts as an empty address.
void PermissionGuideMedia::setRecording(std::optional<PermissionGuideRecording> recording)
{
    const QUrl before = m_recording ? m_recording->videoURL : QUrl();
    m_recording = std::move(recording);
    const QUrl after = m_recording ? m_recording->videoURL : QUrl();
    if (after != before)
        updatePlayback();
    rebuildMedia();
    updateStatus();
}

// The order matters. A playback failure wins over the other reasons, and a missing recording is
// named before reduced motion, since playback being off means little when there is nothing to
// play.
QString PermissionGuideMedia::mediaLabel() const
{
    if (m_playback->failed())
        return QStringLiteral("Recording unavailable. Follow the written guide below.");
    if (!m_recording)
        return QStringLiteral("Written guide · recording not yet available");
    if (reduceMotion())
        return QStringLiteral("Written guide · playback off with Reduce animation");
    return QStringLiteral("Screen recording · press Play to watch · starts muted");
}

QString PermissionGuideMedia::mediaSymbol() const
{
    return m_playback->player() ? QStringLiteral("play.rectangle") : QStringLiteral("text.book.closed");
}

void PermissionGuideMedia::updatePlayback(std::optional<bool> windowIsVisible)
{
    const bool window = windowIsVisible.value_or(m_windowVisible);
    // The window's visibility counts only when the widget has appeared and the guide is open. With
    // m_appeared true and m_guideVisible false, for example, the result is false even in a visible
    // window.
    const bool visible = m_appeared && m_guideVisible ? window : false;
    m_playback->update(m_recording ? m_recording->videoURL : QUrl(), visible, reduceMotion());
}

void PermissionGuideMedia::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A repeated show event, such as the one after the window is restored, changes nothing; the
    // flag flips once per appearance.
    if (m_appeared)
        return;
    m_appeared = true;
    updatePlayback();
}

void PermissionGuideMedia::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!m_appeared)
        return;
    m_appeared = false;
    // Stops playback directly instead of passing on a changed visibility, so hiding does not
    // depend on a report about the window.
    m_playback->stop();
}

bool PermissionGuideMedia::eventFilter(QObject* watched, QEvent* event)
{
    // A mask keeps its old shape when the widget is resized, so the rounded outline is cut again
    // for each new size of the video view.
    if (watched == m_video && event->type() == QEvent::Resize)
        clipVideo();
    return QWidget::eventFilter(watched, event);
}

// Replaces the whole content of the media area. The old widgets are deleted first, which also
// takes them out of the layout, and their pointers are cleared so that updatePlayButton() and
// clipVideo() can tell what exists. A player takes precedence over the poster.
void PermissionGuideMedia::rebuildMedia()
{
    delete m_video;
    m_video = nullptr;
    delete m_play;
    m_play = nullptr;
    delete m_poster;
    m_poster = nullptr;

    auto* media = static_cast<QVBoxLayout*>(m_mediaArea->layout());
    const QString title = pierlane::title(m_permission);
    if (PermissionGuidePlayer* player = m_playback->player()) {
        m_video = player->createView(m_mediaArea);
        m_video->setFixedHeight(mediaHeight);
        m_video->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_video->setAccessibleName(title + QStringLiteral(" screen recording, initially muted"));
        m_video->installEventFilter(this);
        media->addWidget(m_video);

        m_play = PermissionViewParts::smallButton(QString(), m_mediaArea);
        m_play->setObjectName(QStringLiteral("permission-guide.play"));
        media->addWidget(m_play, 0, Qt::AlignLeft);
        connect(m_play, &QPushButton::clicked, this, [this] {
            // The player is looked up at the time of the click instead of being captured, because
            // playback may have replaced or dropped it since the button was made.
            PermissionGuidePlayer* current = m_playback->player();
            if (!current)
                return;
            if (current->isPlaying())
                current->pause();
            else
                current->play();
        });
        connect(player, &PermissionGuidePlayer::playingChanged, this, &PermissionGuideMedia::updatePlayButton);
        updatePlayButton();
        clipVideo();
    } else if (m_recording && !m_recording->poster.isNull()) {
        m_poster = new QLabel(m_mediaArea);
        const QImage& poster = m_recording->poster;
        // Scaled to fit, never taller than the video would be.
        m_poster->setPixmap(QPixmap::fromImage(poster.height() > mediaHeight
                                                   ? poster.scaledToHeight(mediaHeight, Qt::SmoothTransformation)
                                                   : poster));
        m_poster->setMaximumHeight(mediaHeight);
        m_poster->setAccessibleName(QStringLiteral("Still image for the ") + title + QStringLiteral(" guide"));
        media->addWidget(m_poster);
    }
    // With neither video nor poster the area is hidden, so the layout gives it no room above the
    // status line.
    m_mediaArea->setVisible(m_video || m_poster);
}

void PermissionGuideMedia::updatePlayButton()
{
    if (!m_play)
        return;
    const PermissionGuidePlayer* player = m_playback->player();
    const bool playing = player && player->isPlaying();
    m_play->setText(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    m_play->setAccessibleName(m_play->text());
}

void PermissionGuideMedia::updateStatus()
{
    m_status->setText(mediaLabel());
    m_status->setAccessibleName(mediaLabel());
    // Drawn for the widget's pixel ratio, so the 12-pixel symbol stays sharp on a scaled display.
    m_symbol->setPixmap(
        SymbolCatalog::pixmap(mediaSymbol(), 12, PermissionViewParts::secondaryText(), devicePixelRatioF()));
    m_symbol->setProperty("symbol", mediaSymbol());
}

void PermissionGuideMedia::clipVideo()
{
    // A view that has not been laid out has no shape to round yet; its first resize comes back
    // here through eventFilter().
    if (!m_video || m_video->width() <= 0)
        return;
    QPainterPath path;
    path.addRoundedRect(QRectF(m_video->rect()), videoCornerRadius, videoCornerRadius);
    m_video->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

} // namespace pierlane
