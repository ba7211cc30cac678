/*
 * load() makes a model, the model makes numbered streams, and each stream adds up the seconds it
 * is fed and hands that total to the script when asked for a transcript. Models and streams hold a
 * reference to the recogniser and write their records into it under its one mutex, so it must
 * outlive them.
 */
#include "platform/memory/MemoryStreamingSpeechRecognizer.h"

namespace pierlane {

class MemoryStreamingSpeechStream : public StreamingSpeechStream {
public:
    MemoryStreamingSpeechStream(MemoryStreamingSpeechRecognizer& owner, int number) : m_owner(owner), m_number(number)
    {
    }

    // The samples themselves are ignored; only their count and rate matter. Refused audio is
    // neither recorded nor added to the stream's seconds.
    bool addAudio(const float*, std::size_t count, int sampleRate, QString* failure) override
    {
        std::lock_guard lock(m_owner.m_mutex);
        if (!m_owner.m_audioFailure.isEmpty()) {
            if (failure)
                *failure = m_owner.m_audioFailure;
            return false;
        }
        m_owner.m_fed.append({m_number, count, sampleRate});
        // A rate of zero or less is recorded but adds no time, which also keeps the division
        // valid. 8000 samples at 16000 add 0.5 seconds.
        if (sampleRate > 0)
            m_seconds += double(count) / sampleRate;
        return true;
    }

    std::optional<std::vector<StreamingTranscriptLine>> transcript(QString*) override
    {
        MemoryStreamingSpeechRecognizer::Script script;
        {
            std::lock_guard lock(m_owner.m_mutex);
            ++m_owner.m_updates;
            // The time is charged before the script runs, and also when no script is set. The
            // clock belongs to the test and must stay valid until it is replaced or set to null.
            if (m_owner.m_clock)
                *m_owner.m_clock += m_owner.m_updateCost;
            // The script is copied so that it runs unlocked: it may then read the recogniser's
            // records, which take this same mutex.
            script = m_owner.m_script;
        }
        // Calling an empty std::function would throw; having no script means a transcript with no
        // lines, not a failed update.
        if (!script)
            return std::vector<StreamingTranscriptLine>{};
        return script(m_number, m_seconds);
    }

private:
    MemoryStreamingSpeechRecognizer& m_owner;
    int m_number;
    double m_seconds = 0;
};

class MemoryStreamingSpeechModel : public StreamingSpeechModel {
public:
    explicit MemoryStreamingSpeechModel(MemoryStreamingSpeechRecognizer& owner) : m_owner(owner)
    {
        std::lock_guard lock(m_owner.m_mutex);
        // Paired with the destructor, so a load that fails never counts as a live model.
        ++m_owner.m_liveModels;
    }
    ~MemoryStreamingSpeechModel() override
    {
        std::lock_guard lock(m_owner.m_mutex);
        --m_owner.m_liveModels;
    }

    bool setContext(const QString& text, int, QString*) override
    {
        std::lock_guard lock(m_owner.m_mutex);
        // Contexts are only recorded, and do not change what the script answers unless the script
        // looks at them.
        m_owner.m_contexts.append(text);
        return true;
    }

    std::unique_ptr<StreamingSpeechStream> createStream(QString*) override
    {
        int number = 0;
        {
            std::lock_guard lock(m_owner.m_mutex);
            // Numbers run on across all models: the first stream gets 0, and the counter is then
            // 1, the number of streams made so far.
            number = m_owner.m_streams++;
        }
        // The stream refers to the recogniser and not to this model, so it does not depend on the
        // model staying alive.
        return std::make_unique<MemoryStreamingSpeechStream>(m_owner, number);
    }

private:
    MemoryStreamingSpeechRecognizer& m_owner;
};

void MemoryStreamingSpeechRecognizer::setScript(Script script)
{
    std::lock_guard lock(m_mutex);
    m_script = std::move(script);
}

void MemoryStreamingSpeechRecognizer::setUpdateCost(double* clock, double seconds)
{
    std::lock_guard lock(m_mutex);
    m_clock = clock;
    m_updateCost = seconds;
}

void MemoryStreamingSpeechRecognizer::setLoadFailure(const QString& failure)
{
    std::lock_guard lock(m_mutex);
    m_loadFailure = failure;
}

void MemoryStreamingSpeechRecognizer::setAudioFailure(const QString& failure)
{
    std::lock_guard lock(m_mutex);
    m_audioFailure = failure;
}

std::unique_ptr<StreamingSpeechModel> MemoryStreamingSpeechRecognizer::load(const QString& folder,
                                                                             Architecture architecture,
                                                                             QString* failure)
{
    {
        std::lock_guard lock(m_mutex);
        // The attempt is recorded before the failure is checked, so failed loads count too, and
        // folders() and architectures() match entry by entry.
        ++m_loads;
        m_folders.append(folder);
        m_architectures.append(architecture);
        if (!m_loadFailure.isEmpty()) {
            if (failure)
                *failure = m_loadFailure;
            return nullptr;
        }
    }
    // The lock must be released by here, because the model's constructor takes the same mutex.
    return std::make_unique<MemoryStreamingSpeechModel>(*this);
}

int MemoryStreamingSpeechRecognizer::loads() const
{
    std::lock_guard lock(m_mutex);
    return m_loads;
}

QStringList MemoryStreamingSpeechRecognizer::folders() const
{
    std::lock_guard lock(m_mutex);
    return m_folders;
}

QList<StreamingSpeechRecognizer::Architecture> MemoryStreamingSpeechRecognizer::architectures() const
{
    std::lock_guard lock(m_mutex);
    return m_architectures;
}

QStringList MemoryStreamingSpeechRecognizer::contexts() const
{
    std::lock_guard lock(m_mutex);
    return m_contexts;
}

int MemoryStreamingSpeechRecognizer::streams() const
{
    std::lock_guard lock(m_mutex);
    return m_streams;
}

int MemoryStreamingSpeechRecognizer::updates() const
{
    std::lock_guard lock(m_mutex);
    return m_updates;
}

QList<MemoryStreamingSpeechRecognizer::Fed> MemoryStreamingSpeechRecognizer::fed() const
{
    std::lock_guard lock(m_mutex);
    return m_fed;
}

int MemoryStreamingSpeechRecognizer::liveModels() const
{
    std::lock_guard lock(m_mutex);
    return m_liveModels;
}

} // namespace pierlane
