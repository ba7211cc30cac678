/*
 * Playback goes to an output that start() obtains from m_output and then publishes in m_started.
 * The other playback calls work through that pointer alone, so before a start has found an output
 * stop() and write() do nothing and both frame counts are 0.
 */
#include "platform/ModuleAudioOutput.h"

namespace pierlane {

ModuleAudioOutput::ModuleAudioOutput(QStringList folders)
    : m_output(QString::fromLatin1(moduleFileName), factorySymbol, std::move(folders))
{
}

ModuleAudioOutput::~ModuleAudioOutput() = default;

bool ModuleAudioOutput::start(const Format& format)
{
    AudioOutput* output = m_output.get();
    m_missing = !output;
    if (!output)
        return false;
    const bool started = output->start(format);
    // Stored even when the start failed, so that errorString() can pass on the output's own
    // reason. During the first start other threads still see null here.
    m_started = output;
    return started;
}

void ModuleAudioOutput::stop()
{
    if (AudioOutput* output = m_started.load())
        output->stop();
}

void ModuleAudioOutput::write(const float* samples, int frameCount)
{
    if (AudioOutput* output = m_started.load())
        output->write(samples, frameCount);
}

qint64 ModuleAudioOutput::playedFrames() const
{
    AudioOutput* output = m_started.load();
    return output ? output->playedFrames() : 0;
}

qint64 ModuleAudioOutput::writtenFrames() const
{
    AudioOutput* output = m_started.load();
    return output ? output->writtenFrames() : 0;
}

QString ModuleAudioOutput::errorString() const
{
    if (m_missing)
        return QStringLiteral("The sound support is not installed.");
    AudioOutput* output = m_started.load();
    return output ? output->errorString() : QString();
}

bool ModuleAudioOutput::isLoaded() const
{
    return m_output.isLoaded();
}

} // namespace pierlane
