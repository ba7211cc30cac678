#pragma once

// A one-shot bridge that carries the single result of a platform callback
// (an answer, an export's end, a recognition's final words) to the caption
// run waiting on the main thread. finish() may be called from any thread and
// any number of times: only the first call counts. value() waits without
// blocking: its continuation is called once, on the waiting object's thread,
// with the first of the result, the run's failure or the caller's
// cancellation (which reaches the token).

#include "foundation/MainThreadHandOff.h"
#include "recorder/render/RecorderCaptionCancellation.h"

#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace pierlane {

template <typename T>
class RecorderCaptionCompletion : public std::enable_shared_from_this<RecorderCaptionCompletion<T>> {
public:
    // A value, or the error that ended the wait.
    using Result = std::variant<T, std::exception_ptr>;
    using Continuation = std::function<void(Result)>;

    static std::shared_ptr<RecorderCaptionCompletion> make()
    {
        return std::shared_ptr<RecorderCaptionCompletion>(new RecorderCaptionCompletion());
    }

    void finish(Result result)
    {
        Continuation waiting;
        {
            std::lock_guard lock(m_mutex);
            if (m_result)
                return;
            m_result = result;
            waiting = std::move(m_continuation);
            m_continuation = nullptr;
        }
        if (waiting)
            waiting(std::move(result));
    }
    void finish(std::exception_ptr error) { finish(Result(std::in_place_index<1>, std::move(error))); }

    // Waits for the first result on the main thread, where `context` lives: a failure of
    // `token` (before or during the wait) finishes the completion with it.
    // `resume` runs once, after the token no longer holds the wait's
    // registration; never once `context` is gone.
    void value(const std::shared_ptr<RecorderCaptionCancellation>& token, QObject* context, Continuation resume)
    {
        // The registration keeps the completion alive while the wait lasts:
        // a platform that never calls back drops its own reference. It is
        // dropped before the token it points into.
        struct Wait {
            std::shared_ptr<RecorderCaptionCancellation> token;
            TaskCancellation::Registration registration;
        };
        const auto wait = std::make_shared<Wait>();
        wait->token = token;
        const QPointer<QObject> guard(context);
        // Resuming always goes through the context's event loop, so the
        // waiting caller never runs inside a platform callback.
        Continuation onContext = [wait, guard, resume = std::move(resume)](Result result) {
            postWhileAlive(guard, [wait, resume, result = std::move(result)]() mutable {
                wait->registration = TaskCancellation::Registration();
                resume(std::move(result));
            });
        };
        std::shared_ptr<RecorderCaptionCompletion> self = this->shared_from_this();
        wait->registration = token->add([self](std::exception_ptr error) { self->finish(std::move(error)); });
        std::optional<Result> ready;
        {
            std::lock_guard lock(m_mutex);
            if (m_result)
                ready = m_result;
            else
                m_continuation = std::move(onContext);
        }
        if (ready)
            onContext(std::move(*ready));
    }

private:
    RecorderCaptionCompletion() = default;

    std::mutex m_mutex;
    std::optional<Result> m_result;
    Continuation m_continuation;
};

} // namespace pierlane
