#pragma once

// An audio capture for tests: recorders make their files for real (same
// naming and exclusive create as the app's backend) and write a few bytes on
// a clean stop; the input, the level, the time and the failures are set by
// the test.

#include "platform/AudioCapture.h"

#include <QStringList>

#include <memory>

namespace pierlane {

class MemoryAudioCapture : public AudioCapture {
public:
    // What the next recorders meet. Shared with the recorders made, so a
    // change reaches a take already running.
    struct Behaviour {
        // Set: createRecorder() fails with this reason (after nothing was made).
        QString createFailure;
        // The input cannot be opened: record() answers false.
        bool inputFails = false;
        // Writing fails: stop() answers false and failure() says why.
        bool writeFails = false;
        // Set: writing failed while the take runs; failure() says this at
        // once and stop() answers false.
        QString runningFailure;
        // What the recorders report.
        double time = 0;
        double power = -160;
        // Bytes a clean stop writes.
        QByteArray content = QByteArrayLiteral("memo");
    };

    MemoryAudioCapture();
    ~MemoryAudioCapture() override;

    Behaviour& behaviour() { return *m_behaviour; }

    std::unique_ptr<AudioRecorder> createRecorder(const QString& folder, const QString& stem,
                                                  const QString& extension, const Settings& settings,
                                                  QString* failure) override;

    // Every recorder made, by file path, in order.
    const QStringList& createdPaths() const { return m_createdPaths; }
    const Settings& lastSettings() const { return m_lastSettings; }
    int meterUpdates() const { return *m_meterUpdates; }

private:
    std::shared_ptr<Behaviour> m_behaviour;
    std::shared_ptr<int> m_meterUpdates;
    QStringList m_createdPaths;
    Settings m_lastSettings;
};

} // namespace pierlane
