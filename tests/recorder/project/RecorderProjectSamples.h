#pragma once

// Projects the project model's tests start from, and the sentence any of the
// model's refusals shows the user.

#include "foundation/Json.h"
#include "recorder/project/RecorderProject.h"
#include "recorder/project/RecorderProjectError.h"
#include "recorder/project/RecorderRenderError.h"
#include "recorder/project/RecorderTimelineError.h"

#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

namespace pierlane::test {

inline RecorderClip sampleClip(double start, double end, double speed = 1,
                               const QUrl& source = QUrl(QStringLiteral("file:///tmp/a.mp4")))
{
    return RecorderClip{QUuid::createUuid(), source, start, end, speed};
}

// One scene of ten seconds from /tmp/a.mp4, the whole of it kept.
inline RecorderProject sampleProject(const QUrl& source = QUrl(QStringLiteral("file:///tmp/a.mp4")))
{
    RecorderProject project;
    project.clips = {sampleClip(0, 10, 1, source)};
    project.trimStart = 0;
    project.trimEnd = 10;
    return project;
}

// The sentences of the project's refusals, as the user reads them.
inline QString invalidSentence(const char* what)
{
    return QStringLiteral("The recorder project has invalid %1.").arg(QLatin1String(what));
}

inline QString limitSentence(const char* which)
{
    return QStringLiteral("The recorder project exceeds the %1 limit.").arg(QLatin1String(which));
}

inline const QString unsafeSentence = QStringLiteral("Choose a local file with a safe media reference.");

// The sentence the user reads for whatever `operation` throws, or nothing
// when it returns.
inline std::optional<QString> refusal(const std::function<void()>& operation)
{
    try {
        operation();
        return std::nullopt;
    } catch (const RecorderProjectError& e) {
        return e.errorDescription();
    } catch (const RecorderTimelineException& e) {
        return e.errorDescription();
    } catch (const RecorderRenderException& e) {
        return e.errorDescription();
    } catch (const JsonDecodeError& e) {
        return QStringLiteral("JSON: ") + e.message();
    }
}

} // namespace pierlane::test
