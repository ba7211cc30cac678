#pragma once

// What the scene-timeline tests share: scenes written as (start, end, speed,
// source), and what an operation that may throw ended with: its error and
// the sentence it carried. Numbers no JSON document carries come from the
// project model's test values.

#include "recorder/project/RecorderClip.h"
#include "recorder/project/RecorderTestValues.h"
#include "recorder/project/RecorderTimelineError.h"

#include <QString>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace pierlane::test {

inline const QUrl firstSource = QUrl::fromLocalFile(QStringLiteral("/media/take-one.mp4"));
inline const QUrl secondSource = QUrl::fromLocalFile(QStringLiteral("/media/take-two.mp4"));

inline RecorderClip scene(double start, double end, double speed = 1, const QUrl& source = firstSource)
{
    return RecorderClip{QUuid::createUuid(), source, start, end, speed};
}

inline RecorderClip scene(const QUuid& id, double start, double end, double speed = 1,
                          const QUrl& source = firstSource)
{
    return RecorderClip{id, source, start, end, speed};
}

// `count` valid scenes of one second each.
inline std::vector<RecorderClip> scenes(int count)
{
    std::vector<RecorderClip> result;
    for (int i = 0; i < count; ++i)
        result.push_back(scene(0, 1));
    return result;
}

// The failure an operation threw, or none when it returned.
inline std::optional<RecorderTimelineError> failureOf(const std::function<void()>& operation)
{
    try {
        operation();
        return std::nullopt;
    } catch (const RecorderTimelineException& e) {
        return e.error();
    }
}

// The sentence an operation's failure carried, empty when it returned.
inline QString sentenceOf(const std::function<void()>& operation)
{
    try {
        operation();
        return {};
    } catch (const RecorderTimelineException& e) {
        return e.errorDescription();
    }
}

} // namespace pierlane::test
