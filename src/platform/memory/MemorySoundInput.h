#pragma once

// Sound sources for tests: the sources the test names, each stream playing a
// sine tone (or silence) in 20 ms buffers at the real pace on a thread of its
// own. The default microphone is the first source that is not a monitor. It
// keeps what each open() asked for and how many streams still run. A test
// can make the running streams end by themselves, as a source that goes away
// does: they stop delivering and report why.

#include "platform/SoundInput.h"

#include <QList>
#include <QMap>

#include <atomic>
#include <memory>
#include <mutex>

namespace pierlane {

class MemorySoundInput : public SoundInput {
public:
    struct Source {
        QString name;
        QString description;
        bool monitor = false;
    };
    struct Open {
        QString source;  // as asked
        QString opened;  // the source it resolved to; empty when it failed
        Format format;
        QString streamName;
    };

    MemorySoundInput();
    ~MemorySoundInput() override;

    void setSources(const QList<Source>& sources);
    void setOpenFailure(const QString& source, const QString& failure);
    // The tone's frequency and level (0...1); level 0: silence.
    void setTone(double frequency, double level);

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
    QList<Open> m_opens;
    std::atomic<int> m_running {0};
};

} // namespace pierlane
