/*
 * Answers workspace requests from fields a test sets, and counts or records what was asked.
 * Applications change only their hidden flag in response to requests, and only when requests are
 * delivered; opens are either answered at once or kept with their completion.
 */
#include "platform/memory/MemoryWorkspace.h"

namespace pierlane {

std::shared_ptr<MemoryWorkspaceApplication> MemoryWorkspaceApplication::make(qint32 pid, const QString& name,
                                                                             const QString& path,
                                                                             const QString& identifier)
{
    auto application = std::make_shared<MemoryWorkspaceApplication>();
    application->pid = pid;
    application->name = name;
    // An empty path or identifier leaves the field unset, so the getter answers none and not an
    // empty value.
    if (!path.isEmpty())
        application->bundle = QUrl::fromLocalFile(path);
    if (!identifier.isEmpty())
        application->identifier = identifier;
    return application;
}

bool MemoryWorkspaceApplication::hide()
{
    ++hideRequests;
    if (deliversRequests)
        hidden = true;
    return deliversRequests;
}

bool MemoryWorkspaceApplication::unhide()
{
    ++unhideRequests;
    if (deliversRequests)
        hidden = false;
    return deliversRequests;
}

bool MemoryWorkspaceApplication::terminate()
{
    // Only counted: `terminated` stays as it is until the test sets it, as for an application that
    // takes its time to quit.
    ++terminateRequests;
    return deliversRequests;
}

bool MemoryWorkspaceApplication::forceTerminate()
{
    ++forceTerminateRequests;
    return deliversRequests;
}

bool MemoryWorkspaceApplication::activate()
{
    ++activateRequests;
    return deliversRequests;
}

QList<WorkspaceApplicationPointer> MemoryWorkspace::runningApplications() const
{
    ++listings;
    QList<WorkspaceApplicationPointer> result;
    for (const auto& application : applications)
        result.append(application);
    return result;
}

void MemoryWorkspace::openApplication(const QString& path, const WorkspaceOpenConfiguration& configuration,
                                      OpenCompletion completion)
{
    // Tests the outer optional only. Set with an inner none, it still answers at once, passing
    // none to the completion.
    if (answerOpens) {
        completion(*answerOpens);
        // Recorded with an empty completion, since this open has already been answered.
        opens.append(OpenCall{path, configuration, {}});
        return;
    }
    opens.append(OpenCall{path, configuration, std::move(completion)});
}

} // namespace pierlane
