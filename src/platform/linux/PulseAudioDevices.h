#pragma once

// The default output on PulseAudio (or PipeWire's PulseAudio service): the
// default sink's description, active port, volume (the mean of its
// channels, 100 % = 1) and mute. A thread of libpulse's own follows the
// server's sink and server events and keeps the last reading; reads answer
// that reading and never wait. `changed` is posted to the main thread when
// the reading differs from the one before. Writes are sent without waiting
// for the server; the reading takes the written value at once, so quick
// repeated presses step on from each other, and the server's own answer
// replaces it when it comes.
//
// The server is never started on our behalf. When it goes away the output
// reads as absent. A local server's coming is seen as its socket appearing
// in its watched folder, and only then is the connection tried again (no
// timer runs while there is no server); a server over the network is tried
// again every few seconds.

#include "platform/AudioDevices.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

class QFileSystemWatcher;

namespace pierlane {

class PulseAudioDevices final : public AudioDevices {
    Q_OBJECT
public:
    // `server`: a server address ("unix:/run/user/1000/pulse/native");
    // empty: the usual one ($PULSE_SERVER, the user's runtime folder).
    explicit PulseAudioDevices(const QString& server = {}, QObject* parent = nullptr);
    ~PulseAudioDevices() override;

    AudioOutputReading defaultOutput() const override;
    // After the first answer about the default sink, or the first failure
    // to reach the server.
    bool ready() const override;
    bool setVolume(quint32 device, int element, double level) override;
    bool setMuted(quint32 device, bool muted) override;

    // Whether the connection to the server is up.
    bool connected() const;
    // Whether a timer is set to try the connection again.
    bool retryScheduled() const;
    // The folders watched for the server's socket.
    QStringList watchedFolders() const;

    struct Loop;

private:
    void watchSocketFolder();
    void socketFolderChanged();

    std::unique_ptr<Loop> m_loop;
    QFileSystemWatcher* m_watch = nullptr;
};

} // namespace pierlane
