#include "permissions/PermissionGuidePlayback.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QVideoWidget>

namespace pierlane {

// ---- MediaGuidePlayer ----

struct MediaGuidePlayer::Parts {
    QMediaPlayer player;
    QAudioOutput audio;
};

MediaGuidePlayer::MediaGuidePlayer(const QUrl& source, QObject* parent)
    : PermissionGuidePlayer(parent)
    , m_source(source)
    , m_parts(std::make_unique<Parts>())
{
    // Starts muted; the sound is the user's to turn on. Nothing here keeps
    // the display awake or sends the picture elsewhere.
    m_parts->audio.setMuted(true);
    m_parts->player.setAudioOutput(&m_parts->audio);
    m_parts->player.setLoops(1);
    connect(&m_parts->player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
        if (error != QMediaPlayer::NoError)
            emit failed();
    });
    connect(&m_parts->player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia)
            emit failed();
    });
    connect(&m_parts->player, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) { emit playingChanged(state == QMediaPlayer::PlayingState); });
    // Loading the source leaves the player stopped at the start.
    m_parts->player.setSource(source);
}

MediaGuidePlayer::~MediaGuidePlayer()
{
    release();
}

bool MediaGuidePlayer::isMuted() const
{
    return m_parts->audio.isMuted();
}

bool MediaGuidePlayer::isPlaying() const
{
    return m_parts->player.playbackState() == QMediaPlayer::PlayingState;
}

void MediaGuidePlayer::play()
{
    m_parts->player.play();
}

void MediaGuidePlayer::pause()
{
    m_parts->player.pause();
}

void MediaGuidePlayer::release()
{
    m_parts->player.pause();
    m_parts->player.setVideoOutput(nullptr);
    m_parts->player.setSource(QUrl());
}

QWidget* MediaGuidePlayer::createView(QWidget* parent)
{
    auto* view = new QVideoWidget(parent);
    view->setAspectRatioMode(Qt::KeepAspectRatio);
    m_parts->player.setVideoOutput(view);
    return view;
}

// ---- PermissionGuidePlayback ----

PermissionGuidePlayback::PermissionGuidePlayback(PlayerFactory factory, QObject* parent)
    : QObject(parent)
    , m_factory(factory ? std::move(factory)
                        : PlayerFactory([](const QUrl& source) { return new MediaGuidePlayer(source); }))
{
}

PermissionGuidePlayback::~PermissionGuidePlayback()
{
    if (m_player) {
        m_player->disconnect(this);
        m_player->release();
        delete m_player;
        m_player = nullptr;
    }
}

void PermissionGuidePlayback::update(const QUrl& url, bool visible, bool reduceMotion)
{
    if (url != m_source) {
        stop();
        m_source = url;
        if (m_failed) {
            m_failed = false;
            emit failedChanged();
        }
    }
    if (visible && !reduceMotion && !url.isEmpty() && !m_failed) {
        // A prepared or playing recording goes on as it is.
        if (!m_player)
            prepare(url);
        return;
    }
    stop();
}

void PermissionGuidePlayback::prepare(const QUrl& url)
{
    PermissionGuidePlayer* player = m_factory(url);
    if (!player)
        return;
    player->setParent(this);
    m_player = player;
    QPointer<PermissionGuidePlayer> guarded(player);
    // Judged later, against the player current by then: a failure of a
    // player already replaced or released changes nothing.
    connect(player, &PermissionGuidePlayer::failed, this, [this, guarded] {
        QMetaObject::invokeMethod(this, [this, guarded] { playerFailed(guarded); }, Qt::QueuedConnection);
    });
    emit playerChanged();
}

void PermissionGuidePlayback::playerFailed(QPointer<PermissionGuidePlayer> player)
{
    if (!player || player != m_player)
        return;
    if (!m_failed) {
        m_failed = true;
        emit failedChanged();
    }
    stop();
}

void PermissionGuidePlayback::stop()
{
    if (!m_player)
        return;
    PermissionGuidePlayer* player = m_player;
    m_player = nullptr;
    player->disconnect(this);
    player->release();
    player->deleteLater();
    emit playerChanged();
}

} // namespace pierlane
