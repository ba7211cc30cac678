/*
 * Makes recorders over real files whose bytes come from the test instead of a sound input.
 * createRecorder() opens the file and hands its descriptor to the recorder, which owns it until
 * stop() or its destructor closes it. The capture and its recorders share one Behaviour and one
 * meter counter, so these last until the last holder is gone.
 */
#include "platform/memory/MemoryAudioCapture.h"

#include "foundation/FileDescriptor.h"

#include <unistd.h>

namespace pierlane {

namespace {

class MemoryAudioRecorder : public AudioRecorder {
public:
    MemoryAudioRecorder(QString path, int fd, std::shared_ptr<MemoryAudioCapture::Behaviour> behaviour,
                        std::shared_ptr<int> meterUpdates)
        : m_path(std::move(path))
        , m_fd(fd)
        , m_behaviour(std::move(behaviour))
        , m_meterUpdates(std::move(meterUpdates))
    {
    }
    ~MemoryAudioRecorder() override
    {
        // Still open means stop() never ran. A take that never started goes to removeIfSame(); a
        // started one leaves its file behind empty, as only stop() writes.
        if (m_fd >= 0) {
            if (!m_started)
                AudioCapture::removeIfSame(m_path, m_fd);
            ::close(m_fd);
        }
    }

    QString path() const override { return m_path; }
    bool record() override
    {
        if (m_stopped || m_behaviour->inputFails)
            return false;
        m_started = true;
        return true;
    }
    void pause() override {}
    bool stop() override
    {
        // A second stop() must not touch the descriptor, which is closed by then, so it repeats
        // the first answer.
        if (m_stopped)
            return m_stopResult;
        m_stopped = true;
        // The first cause wins: a running failure, then the scripted full disk, then a real write
        // error.
        if (!m_behaviour->runningFailure.isEmpty()) {
            m_failure = m_behaviour->runningFailure;
        } else if (m_behaviour->writeFails) {
            m_failure = QStringLiteral("No space left on device");
        } else if (!FileDescriptor::writeAll(m_fd, m_behaviour->content)) {
            m_failure = QStringLiteral("The recording could not be written.");
        }
        if (!m_started)
            AudioCapture::removeIfSame(m_path, m_fd);
        ::close(m_fd);
        m_fd = -1;
        // A take stopped without record() answers false here, though failure() may stay empty.
        m_stopResult = m_started && m_failure.isEmpty();
        return m_stopResult;
    }
    double currentTime() const override { return m_behaviour->time; }
    void updateMeters() override { ++*m_meterUpdates; }
    double averagePower(int) const override { return m_behaviour->power; }
    QString failure() const override
    {
        // While the take runs the shared setting is read live; after stop() the stored reason
        // stays, even if the test changes the setting.
        if (m_failure.isEmpty() && m_started && !m_stopped)
            return m_behaviour->runningFailure;
        return m_failure;
    }

private:
    QString m_path;
    int m_fd = -1;
    std::shared_ptr<MemoryAudioCapture::Behaviour> m_behaviour;
    std::shared_ptr<int> m_meterUpdates;
    bool m_started = false;
    bool m_stopped = false;
    bool m_stopResult = false;
    QString m_failure;
};

} // namespace

MemoryAudioCapture::MemoryAudioCapture()
    : m_behaviour(std::make_shared<Behaviour>())
    , m_meterUpdates(std::make_shared<int>(0))
{
}

MemoryAudioCapture::~MemoryAudioCapture() = default;

std::unique_ptr<AudioRecorder> MemoryAudioCapture::createRecorder(const QString& folder, const QString& stem,
                                                                  const QString& extension, const Settings& settings,
                                                                  QString* failure)
{
    // Kept before the failure checks, so lastSettings() also shows a refused attempt.
    m_lastSettings = settings;
    if (!m_behaviour->createFailure.isEmpty()) {
        if (failure)
            *failure = m_behaviour->createFailure;
        return nullptr;
    }
    QString path;
    const int fd = createExclusiveFile(folder, stem, extension, &path, failure);
    if (fd < 0)
        return nullptr;
    m_createdPaths.append(path);
    return std::make_unique<MemoryAudioRecorder>(path, fd, m_behaviour, m_meterUpdates);
}

} // namespace pierlane
