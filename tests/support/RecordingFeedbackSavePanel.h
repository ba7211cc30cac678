#pragma once

// A feedback save panel the test answers by hand: it records each request
// (title and proposed name) and keeps the last one's answer pending until
// answer() or cancel().

#include "support/FeedbackSavePanel.h"

#include <QStringList>

#include <utility>

namespace pierlane::testsupport {

class RecordingFeedbackSavePanel : public FeedbackSavePanel {
public:
    void begin(const QString& title, const QString& name, Done done) override
    {
        titles << title;
        names << name;
        m_done = std::move(done);
    }
    void cancel() override
    {
        ++cancelled;
        answer(std::nullopt);
    }
    // Answers the pending request with `path` (nothing: cancelled).
    void answer(std::optional<QString> path)
    {
        if (Done done = std::exchange(m_done, nullptr))
            done(std::move(path));
    }

    QStringList titles;
    QStringList names;
    int cancelled = 0;

private:
    Done m_done;
};

} // namespace pierlane::testsupport
