#include "permissions/PermissionGuidePlayback.h"

#include "permissions/GuideVideo.h"
#include "platform/BackendModule.h"

#include <QPointer>
#include <QWidget>

namespace pierlane {

// ---- MediaGuidePlayer ----

MediaGuidePlayer::MediaGuidePlayer(const QUrl& source, QObject* parent, const QStringList& moduleFolders)
    : PermissionGuidePlayer(parent)
    , m_source(source)
{
    GuideVideo::Events events;
    QPointer<MediaGuidePlayer> self(this);
    events.failed = [self] {
        if (self)
            emit self->failed();
    };
    events.playingChanged = [self](bool playing) {
        if (self)
            emit self->playingChanged(playing);
    };
    // The first prepared recording maps Qt Multimedia; the module stays
    // loaded, so later players find it mapped already.
    BackendModule module(QString::fromLatin1(guideVideoModuleFileName), moduleFolders);
    if (auto factory = reinterpret_cast<GuideVideoFactory>(module.resolve(guideVideoFactorySymbol)))
        m_video.reset(factory(source, std::move(events)));
    if (!m_video) {
        // Without the media module the source cannot be played, which the
        // guide hears the way it hears a player's error: after it has
        // connected to this player.
        QMetaObject::invokeMethod(
            this, [this] { emit failed(); }, Qt::QueuedConnection);
    }
}

MediaGuidePlayer::~MediaGuidePlayer()
{
    release();
}

bool MediaGuidePlayer::isMuted() const
{
    // A player that could not be made never makes a sound.
    return m_video ? m_video->isMuted() : true;
}

bool MediaGuidePlayer::isPlaying() const
{
    return m_video && m_video->isPlaying();
}

void MediaGuidePlayer::play()
{
    if (m_video)
        m_video->play();
}

void MediaGuidePlayer::pause()
{
    if (m_video)
        m_video->pause();
}

void MediaGuidePlayer::release()
{
    if (m_video)
        m_video->release();
}

QWidget* MediaGuidePlayer::createView(QWidget* parent)
{
    if (m_video)
        return m_video->createView(parent);
    return new QWidget(parent);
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
