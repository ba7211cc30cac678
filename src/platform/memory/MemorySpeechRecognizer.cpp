/*
 * A task's state is shared by the recogniser's list and the Task given to the caller. Its done
 * flag, guarded by the recogniser's mutex, lets exactly one of an immediate answer, deliver() or
 * cancel() finish it. Handlers are called with the mutex released, so they may call back into the
 * recogniser. Tasks refer to their recogniser and lock its mutex when destroyed, so it must
 * outlive them.
 */
#include "platform/memory/MemorySpeechRecognizer.h"

#include <QFileInfo>
#include <QMutexLocker>

namespace pierlane {

struct MemorySpeechRecognizer::TaskState {
    Handler handler;
    bool done = false;
};

class MemorySpeechRecognizer::Task : public SpeechRecognitionTask {
public:
    Task(MemorySpeechRecognizer& owner, std::shared_ptr<TaskState> state)
        : m_owner(owner)
        , m_state(std::move(state))
    {
    }
    // Dropping a task cancels it; one that has already answered is not counted as cancelled.
    ~Task() override { cancel(); }

    void cancel() override
    {
        QMutexLocker lock(&m_owner.m_mutex);
        if (m_state->done)
            return;
        m_state->done = true;
        // Releases whatever the handler captured. The entry stays in m_tasks until the next
        // deliver(), which skips it because it is done.
        m_state->handler = nullptr;
        ++m_owner.m_cancelled;
    }

private:
    MemorySpeechRecognizer& m_owner;
    std::shared_ptr<TaskState> m_state;
};

MemorySpeechRecognizer::MemorySpeechRecognizer(Script script)
    : m_script(std::move(script))
{
}

MemorySpeechRecognizer::~MemorySpeechRecognizer() = default;

void MemorySpeechRecognizer::setScript(Script script)
{
    QMutexLocker lock(&m_mutex);
    m_script = std::move(script);
}

bool MemorySpeechRecognizer::isAvailable(const QString& localeIdentifier)
{
    QMutexLocker lock(&m_mutex);
    QString normalized = localeIdentifier;
    // The script's own entries are not converted, so "en_US" asked here finds "en-US", but an
    // entry written with an underscore matches nothing.
    normalized.replace(QLatin1Char('_'), QLatin1Char('-'));
    return m_script.languages.contains(normalized);
}

void MemorySpeechRecognizer::requestAuthorization(std::function<void(bool authorized)> answer)
{
    std::optional<bool> authorized;
    {
        QMutexLocker lock(&m_mutex);
        ++m_authorizationRequests;
        authorized = m_script.authorized;
    }
    if (authorized)
        answer(*authorized);
}

std::unique_ptr<SpeechRecognitionTask> MemorySpeechRecognizer::recognitionTask(const QString& path,
    const QString& localeIdentifier, Handler handler)
{
    const QFileInfo file(path);
    auto state = std::make_shared<TaskState>();
    std::optional<SpeechRecognitionResult> answer;
    {
        QMutexLocker lock(&m_mutex);
        // A missing path or a directory is recorded as not existing, with 0 bytes, and the task
        // goes ahead all the same.
        m_requests.push_back(Request{path, localeIdentifier, file.isFile(), file.isFile() ? file.size() : 0});
        if (m_script.holdsResults) {
            state->handler = std::move(handler);
            m_tasks.push_back(state);
        } else {
            state->done = true;
            answer = m_script.result;
        }
    }
    // Without holdsResults the handler runs before this function returns, so the caller does not
    // have its task yet.
    if (answer)
        handler(*answer);
    return std::make_unique<Task>(*this, state);
}

int MemorySpeechRecognizer::deliver(const SpeechRecognitionResult& result)
{
    std::vector<Handler> handlers;
    {
        QMutexLocker lock(&m_mutex);
        for (const auto& task : m_tasks) {
            if (!task->done) {
                // Every task is marked done before the first handler runs, so a handler that
                // cancels another of these tasks neither stops its result nor adds to the
                // cancelled count.
                task->done = true;
                handlers.push_back(std::move(task->handler));
            }
        }
        m_tasks.clear();
    }
    for (const Handler& handler : handlers)
        handler(result);
    return int(handlers.size());
}

std::vector<MemorySpeechRecognizer::Request> MemorySpeechRecognizer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

int MemorySpeechRecognizer::authorizationRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_authorizationRequests;
}

int MemorySpeechRecognizer::cancelledTasks() const
{
    QMutexLocker lock(&m_mutex);
    return m_cancelled;
}

int MemorySpeechRecognizer::runningTasks() const
{
    QMutexLocker lock(&m_mutex);
    int running = 0;
    for (const auto& task : m_tasks)
        running += task->done ? 0 : 1;
    return running;
}

} // namespace pierlane
