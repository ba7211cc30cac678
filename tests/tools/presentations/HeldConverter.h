#pragma once

// A stand-in for the export service that keeps every conversion it is asked
// for until the test answers it.

#include "foundation/TaskCancellation.h"
#include "tools/presentations/PresentationPDFService.h"

#include <QList>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pierlane::test {

struct Call {
    QUrl source;
    QUrl destination;
    std::shared_ptr<TaskCancellation> cancellation;
    std::function<void(PresentationConversion)> done;
};

class HeldConverter : public PresentationPDFConverter {
public:
    void convert(const QUrl& source, const QUrl& destination, std::shared_ptr<TaskCancellation> cancellation,
                 std::function<void(PresentationConversion)> done) override
    {
        calls.append({source, destination, std::move(cancellation), std::move(done)});
    }
    // Answers the latest call.
    void answer(PresentationConversion outcome)
    {
        ASSERT_FALSE(calls.isEmpty());
        auto done = calls.last().done;
        done(std::move(outcome));
    }
    // Answers the latest call with a PDF beside its destination.
    void succeed() { answer(calls.last().destination.toLocalFile()); }
    void fail(PresentationPDFError error) { answer(PresentationFailure(error)); }

    QList<Call> calls;
};

} // namespace pierlane::test
