/*
 * Carries one session at a time from start() through beginSession() and listen() to endSession(),
 * switching between the main thread and a pool of one thread that does the decoding. Model loading
 * and the recognition loop run as jobs on that pool and post their results back to the main
 * thread. A session is known by the value of m_generation when it began: ending it renews the
 * value, and a late step that finds its own copy out of date stops without reporting.
 */
#include "tools/voice/ScriptVoiceService.h"

#include "tools/voice/ScriptMicrophone.h"
#include "tools/voice/ScriptModelSecurity.h"
#include "tools/voice/ScriptSpeechDecoder.h"
#include "tools/voice/ScriptVoiceWorker.h"

#include "foundation/MainThreadHandOff.h"
#include "foundation/TaskCancellation.h"
#include "platform/PermissionProvider.h"

namespace pierlane {

namespace {

// The decoder starts a fresh recogniser stream after this much audio.
constexpr double segmentSeconds = 4;

} // namespace

ScriptVoiceService::ScriptVoiceService(Backends backends, QObject* parent)
    : QObject(parent), m_backends(std::move(backends)),
      m_microphone(std::make_unique<ScriptMicrophone>(m_backends.soundInput)), m_generation(QUuid::createUuid())
{
    if (!m_backends.security) {
        m_backends.security = std::make_shared<const ScriptModelSecurity>(ScriptModelSecurity::shippedManifest(),
                                                                          ScriptModelSecurity::shippedModelHost);
    }
    if (m_backends.recognizer) {
        m_decoder = std::make_unique<ScriptSpeechDecoder>(*m_backends.recognizer, m_backends.security, segmentSeconds,
                                                          m_backends.uptime);
    }
    // One thread runs the jobs in the order they were queued, which endSession() relies on: its
    // endCapture and release wait there until the session's loop has returned.
    m_decoderThread.setMaxThreadCount(1);
    m_decoderThread.setExpiryTimeout(-1);
    m_releaseTimer.setSingleShot(true);
    connect(&m_releaseTimer, &QTimer::timeout, this, [this] {
        const QUuid session = m_releaseSession;
        onDecoder([session](ScriptSpeechDecoder& decoder) { decoder.release(session); });
    });
}

ScriptVoiceService::~ScriptVoiceService()
{
    // The renewed generation silences results already posted, and cancelling tells the loop to
    // leave. The wait must finish before the members go, because queued jobs hold a bare pointer
    // to the decoder.
    m_generation = QUuid::createUuid();
    if (m_cancel)
        m_cancel->cancel();
    m_microphone->stop();
    m_decoderThread.waitForDone();
}

// Without a recogniser there is no decoder and the job is dropped unrun, so a caller that needs an
// answer tests m_decoder first, as beginSession() does.
void ScriptVoiceService::onDecoder(std::function<void(ScriptSpeechDecoder&)> job)
{
    if (!m_decoder)
        return;
    ScriptSpeechDecoder* decoder = m_decoder.get();
    m_decoderThread.start([decoder, job = std::move(job)] { job(*decoder); });
}

void ScriptVoiceService::start(ScriptModelTier model, const QString& context, Receive receive)
{
    endSession(false);
    // A session that starts within the release delay keeps the model.
    m_releaseTimer.stop();
    // Taken after endSession() renewed it and before the receiver is called: if the receiver ends
    // the session on hearing of loading, the queued beginSession() no longer matches and does
    // nothing.
    const QUuid generation = m_generation;
    m_receive = std::move(receive);
    m_sessionRunning = true;
    m_cancel = std::make_shared<TaskCancellation>();
    m_receive(ScriptVoiceEvent::state(ScriptVoiceState::loading()));
    QTimer::singleShot(0, this, [this, generation, model, context] { beginSession(generation, model, context); });
}

void ScriptVoiceService::beginSession(const QUuid& generation, ScriptModelTier model, const QString& context)
{
    if (m_generation != generation)
        return;
    PermissionProvider::Status access = PermissionProvider::Status::notDetermined;
    {
        // The braces drop the bracket as soon as the request returns, before a refusal is
        // reported.
        const std::shared_ptr<void> focus = m_backends.permissionFocus ? m_backends.permissionFocus() : nullptr;
        if (m_backends.permissions)
            access = m_backends.permissions->requestMicrophone();
    }
    // Nothing more may start for a session that ended during the request.
    if (m_generation != generation)
        return;
    // A refusal is the user's or the system's; an unknown answer (no sound
    // server found yet) goes on, and a missing microphone then says so.
    if (access == PermissionProvider::Status::denied || access == PermissionProvider::Status::restricted) {
        fail(generation, message(ScriptVoiceError::permission));
        return;
    }
    if (!m_decoder) {
        fail(generation, message(ScriptVoiceError::modelMissing));
        return;
    }
    QPointer<QObject> self(this);
    // The job holds its own reference, since endSession() empties m_cancel while loading may still
    // be under way.
    const std::shared_ptr<TaskCancellation> cancel = m_cancel;
    onDecoder([self, this, generation, model, context, cancel](ScriptSpeechDecoder& decoder) {
        const std::optional<ScriptDecoderFailure> failure = decoder.prepare(model, context, generation, cancel.get());
        postWhileAlive(self, [this, generation, context, failure] {
            if (m_generation != generation)
                return;
            if (failure) {
                if (!failure->cancelled)
                    fail(generation, failure->sentence());
                return;
            }
            listen(generation, context);
        });
    });
}

void ScriptVoiceService::listen(const QUuid& generation, const QString& context)
{
    std::optional<ScriptVoiceError> error;
    QString why;
    const std::shared_ptr<ScriptAudioBatcher> batcher = m_microphone->start(&error, &why);
    if (!batcher) {
        fail(generation, error ? message(*error) : why);
        return;
    }
    m_receive(ScriptVoiceEvent::state(ScriptVoiceState::listening()));
    // The receiver may end the session from within the call above. m_cancel is then empty, and the
    // loop started below would dereference it.
    if (m_generation != generation)
        return;

    QPointer<QObject> self(this);
    const std::shared_ptr<TaskCancellation> cancel = m_cancel;
    onDecoder([self, this, generation, context, batcher, cancel](ScriptSpeechDecoder& decoder) {
        const auto decode = [&decoder](const ScriptAudioChunk& chunk, ScriptDecoderFailure* failure) {
            return decoder.process(chunk, failure);
        };
        const auto deliver = [self, this, generation](std::vector<ScriptVoiceEvent> events) {
            postWhileAlive(self, [this, generation, events = std::move(events)] {
                // A copy, because handling an event may start another session and replace
                // m_receive. The test before each event drops the rest of a batch once the session
                // has ended.
                const Receive receive = m_receive;
                for (const ScriptVoiceEvent& event : events) {
                    if (m_generation != generation)
                        return;
                    receive(event);
                }
            });
        };
        const std::optional<ScriptDecoderFailure> failure =
            ScriptVoiceWorker::run(*batcher, context, decode, deliver, *cancel);
        if (!failure || failure->cancelled)
            return;
        postWhileAlive(self, [this, generation, sentence = failure->sentence()] {
            if (m_generation == generation)
                fail(generation, sentence);
        });
    });
}

void ScriptVoiceService::fail(const QUuid& generation, const QString& sentence)
{
    if (m_generation != generation)
        return;
    const Receive receive = m_receive;
    // The session ends before the receiver hears of it, so hasSession() is already false in the
    // callback. The model is released without the delay.
    endSession(true);
    receive(ScriptVoiceEvent::level(0));
    receive(ScriptVoiceEvent::state(ScriptVoiceState::failed(sentence)));
}

void ScriptVoiceService::endSession(bool releaseModel)
{
    const QUuid old = m_generation;
    m_generation = QUuid::createUuid();
    const bool hadSession = m_sessionRunning;
    m_sessionRunning = false;
    if (m_cancel) {
        m_cancel->cancel();
        m_cancel.reset();
    }
    m_microphone->stop();
    // A second call stops here: it queues no further jobs and leaves a release timer that is
    // already running alone.
    if (!hadSession)
        return;
    m_releaseTimer.stop();
    onDecoder([old](ScriptSpeechDecoder& decoder) { decoder.endCapture(old); });
    if (releaseModel) {
        onDecoder([old](ScriptSpeechDecoder& decoder) { decoder.release(old); });
    } else {
        m_releaseSession = old;
        m_releaseTimer.start(m_backends.releaseDelayMs);
    }
}

} // namespace pierlane
