#pragma once

// Sound sources for tests: the sources the test names, each stream playing a
// sine tone (or silence) in 20 ms buffers at the real pace on a thread of its
// own, at the source's rate and channels when it asks for them. The default
// microphone is the first source that is not a monitor. It keeps what each open() asked for and how many streams still run. A test
// can make the running streams end by themselves, as a source that goes away
// does: they stop delivering and report why.

#include "platform/SoundInput.h"

#include <QList>
#include <QMap>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace pierlane {

class MemorySoundInput : public SoundInput {
public:
    struct Source {
        QString name;
        QString description;
        bool monitor = false;
        // What the source runs at: a stream that asks for the source's own
        // rate or channels gets these, any other is converted.
        int sampleRate = 48000;
        int channels = 2;
    };
    struct Open {
        QString source;  // as asked
        QString opened;  // the source it resolved to; empty when it failed
        Format format;   // as asked
        QString streamName;
    };

    MemorySoundInput();
    ~MemorySoundInput() override;

    void setSources(const QList<Source>& sources);
    void setOpenFailure(const QString& source, const QString& failure);
    // The tone's frequency and level (0...1); level 0: silence.
    void setTone(double frequency, double level);
    // Each stream opened from now on plays this many seconds of sound, then
    // nothing more (a source gone quiet, still there); none: no end.
    void setLength(std::optional<double> seconds);

    std::unique_ptr<SoundInputStream> open(const QString& source, const Format& format, const QString& streamName,
                                           Sink sink, QString* failure) override;

    QList<Open> opens() const;
    int running() const { return m_running.load(); }

    // Every stream running now ends by itself after the buffer it is
    // delivering: no further buffers, and `failure` is its failure().
    // Streams opened later run as usual.
    void failStreams(const QString& failure);

    // What running streams watch for an end of their own.
    struct Ending {
        std::mutex mutex;
        quint64 generation = 0;
        QString failure;
    };

private:
    std::shared_ptr<Ending> m_ending = std::make_shared<Ending>();
    mutable std::mutex m_mutex;
    QList<Source> m_sources;
    QMap<QString, QString> m_openFailures;
    double m_frequency = 440;
    double m_level = 0.5;
    std::optional<double> m_length;
    QList<Open> m_opens;
    std::atomic<int> m_running {0};
};

} // namespace pierlane
