// The guide's recording player over Qt Multimedia, built as a module of its
// own: the permission guide loads it the first time a recording is prepared,
// so the dock and the helper modes never map Qt Multimedia or its codecs.

#include "permissions/GuideVideo.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QVideoWidget>

namespace pierlane {

namespace {

class MediaGuideVideo : public GuideVideo {
public:
    MediaGuideVideo(const QUrl& source, Events events)
        : m_events(std::move(events))
    {
        // Starts muted; the sound is the user's to turn on. Nothing here
        // keeps the display awake or sends the picture elsewhere.
        m_audio.setMuted(true);
        m_player.setAudioOutput(&m_audio);
        m_player.setLoops(1);
        QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &m_player, [this](QMediaPlayer::Error error) {
            if (error != QMediaPlayer::NoError && m_events.failed)
                m_events.failed();
        });
        QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &m_player,
                         [this](QMediaPlayer::MediaStatus status) {
                             if (status == QMediaPlayer::InvalidMedia && m_events.failed)
                                 m_events.failed();
                         });
        QObject::connect(&m_player, &QMediaPlayer::playbackStateChanged, &m_player,
                         [this](QMediaPlayer::PlaybackState state) {
                             if (m_events.playingChanged)
                                 m_events.playingChanged(state == QMediaPlayer::PlayingState);
                         });
        // Loading the source leaves the player stopped at the start.
        m_player.setSource(source);
    }

    ~MediaGuideVideo() override
    {
        // No callback reaches an owner that is going away.
        QObject::disconnect(&m_player, nullptr, &m_player, nullptr);
    }

    bool isMuted() const override { return m_audio.isMuted(); }
    bool isPlaying() const override { return m_player.playbackState() == QMediaPlayer::PlayingState; }
    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }

    void release() override
    {
        m_player.pause();
        m_player.setVideoOutput(nullptr);
        m_player.setSource(QUrl());
    }

    QWidget* createView(QWidget* parent) override
    {
        auto* view = new QVideoWidget(parent);
        view->setAspectRatioMode(Qt::KeepAspectRatio);
        m_player.setVideoOutput(view);
        return view;
    }

private:
    Events m_events;
    QMediaPlayer m_player;
    QAudioOutput m_audio;
};

} // namespace

} // namespace pierlane

extern "C" Q_DECL_EXPORT pierlane::GuideVideo* pierlane_create_guide_video(const QUrl& source,
                                                                            pierlane::GuideVideo::Events events)
{
    return new pierlane::MediaGuideVideo(source, std::move(events));
}
