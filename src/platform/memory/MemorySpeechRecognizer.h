#pragma once

// A speech recogniser for tests: its languages, the user's answer and the
// final words are scripted. Each task answers at once when started, or, when
// `holdsResults` is set, keeps its handler until the test delivers a result
// with deliver() or the task is cancelled. What the tasks were asked is
// recorded.
//
// Any thread: the script and the records are guarded.

#include "platform/SpeechRecognizer.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pierlane {

class MemorySpeechRecognizer : public SpeechRecognizer {
public:
    struct Script {
        // The languages recognised here; an identifier matches when it is
        // equal after "_" becomes "-".
        QStringList languages{QStringLiteral("en-US")};
        // The user's answer; none: the question is never answered.
        std::optional<bool> authorized = true;
        // What a started task answers with.
        SpeechRecognitionResult result{std::vector<SpeechWord>{}, true, {}};
        // Tasks keep their handler until deliver() or cancel().
        bool holdsResults = false;
    };

    // What a started task was given.
    struct Request {
        QString path;
        QString localeIdentifier;
        // The file existed when the task started, with this many bytes.
        bool fileExisted = false;
        qint64 fileSize = 0;
    };

    MemorySpeechRecognizer() = default;
    explicit MemorySpeechRecognizer(Script script);
    ~MemorySpeechRecognizer() override;

    void setScript(Script script);

    bool isAvailable(const QString& localeIdentifier) override;
    void requestAuthorization(std::function<void(bool authorized)> answer) override;
    std::unique_ptr<SpeechRecognitionTask> recognitionTask(const QString& path, const QString& localeIdentifier,
                                                           Handler handler) override;

    // Hands `result` to every task still holding its handler; answers how
    // many took it.
    int deliver(const SpeechRecognitionResult& result);

    std::vector<Request> requests() const;
    int authorizationRequests() const;
    // Tasks cancelled while they still held their handler.
    int cancelledTasks() const;
    // Tasks that have neither answered nor been cancelled.
    int runningTasks() const;

private:
    struct TaskState;
    class Task;

    mutable QMutex m_mutex;
    Script m_script;
    std::vector<Request> m_requests;
    std::vector<std::shared_ptr<TaskState>> m_tasks;
    int m_authorizationRequests = 0;
    int m_cancelled = 0;
};

} // namespace pierlane
