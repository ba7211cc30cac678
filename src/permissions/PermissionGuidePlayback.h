#pragma once

// The playback controller of one guide media view. It owns at most one
// player for the guide's demo recording and releases it whenever the
// recording is not to be shown. Playback is never automatic: a player is
// prepared (muted, paused at the start) only while the recording is wanted
// (the view is on screen, the guide and its window are visible, Reduce Motion
// is off and the source has not failed); the user starts it. When any of
// those ends the player is released, so the position is lost; the next
// prepared player starts at the beginning again. A source that fails to play
// is marked `failed` and not retried until the source changes.
//
// Players come from a factory so that the controller can run without a media
// backend; the default makes a MediaGuidePlayer. Main thread only.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

namespace pierlane {

class GuideVideo;

// One prepared recording: a player that holds its source paused at the start
// until play() is called.
class PermissionGuidePlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QUrl source() const = 0;
    virtual bool isMuted() const = 0;
    virtual bool isPlaying() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Pauses and lets go of the source.
    virtual void release() = 0;
    // The view that shows the picture (parented to `parent`).
    virtual QWidget* createView(QWidget* parent) = 0;

signals:
    // The source cannot be played.
    void failed();
    void playingChanged(bool playing);
};

// A muted media player with its audio output; nothing starts it but play().
// The player comes from the media module (GuideVideo.h), loaded the first
// time one is made; without the module the source fails to play.
class MediaGuidePlayer : public PermissionGuidePlayer {
    Q_OBJECT
public:
    // `moduleFolders`: where the media module is looked for; empty: the
    // running executable's folder, where the build puts it.
    explicit MediaGuidePlayer(const QUrl& source, QObject* parent = nullptr, const QStringList& moduleFolders = {});
    ~MediaGuidePlayer() override;

    QUrl source() const override { return m_source; }
    bool isMuted() const override;
    bool isPlaying() const override;
    void play() override;
    void pause() override;
    void release() override;
    QWidget* createView(QWidget* parent) override;

private:
    QUrl m_source;
    std::unique_ptr<GuideVideo> m_video;
};

class PermissionGuidePlayback : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)

public:
    using PlayerFactory = std::function<PermissionGuidePlayer*(const QUrl& source)>;

    // Without a factory players are MediaGuidePlayer.
    explicit PermissionGuidePlayback(PlayerFactory factory = {}, QObject* parent = nullptr);
    ~PermissionGuidePlayback() override;

    // The prepared player, if any.
    PermissionGuidePlayer* player() const { return m_player; }
    bool failed() const { return m_failed; }
    const QUrl& source() const { return m_source; }

    // Brings the controller in line with the wanted source and conditions:
    // a new source releases the player and forgets a failure; a player is
    // prepared when `visible`, not `reduceMotion`, a source is given and it
    // has not failed (an existing player is left playing); otherwise the
    // player is released.
    void update(const QUrl& url, bool visible, bool reduceMotion);
    // Releases the player. The source and a failure are kept.
    void stop();

signals:
    void playerChanged();
    void failedChanged();

private:
    void prepare(const QUrl& url);
    void playerFailed(QPointer<PermissionGuidePlayer> player);

    PlayerFactory m_factory;
    PermissionGuidePlayer* m_player = nullptr;
    bool m_failed = false;
    QUrl m_source;
};

} // namespace pierlane
