#pragma once

// A workspace whose applications and notices a test sets by hand.

#include "platform/Workspace.h"

#include <QList>

namespace pierlane {

class MemoryWorkspaceApplication : public WorkspaceApplication {
public:
    qint32 pid = 0;
    QString name;
    std::optional<QUrl> bundle;
    std::optional<QString> identifier;
    bool regular = true;
    bool terminated = false;
    bool hidden = false;
    bool finishedLaunching = true;
    // What each request answers.
    bool deliversRequests = true;
    // How often each request came.
    int hideRequests = 0;
    int unhideRequests = 0;
    int terminateRequests = 0;
    int forceTerminateRequests = 0;
    int activateRequests = 0;

    static std::shared_ptr<MemoryWorkspaceApplication> make(qint32 pid, const QString& name, const QString& path,
                                                            const QString& identifier = {});

    qint32 processIdentifier() const override { return pid; }
    std::optional<QUrl> bundleURL() const override { return bundle; }
    std::optional<QString> bundleIdentifier() const override { return identifier; }
    bool isTerminated() const override { return terminated; }
    bool isHidden() const override { return hidden; }
    bool hide() override;
    bool unhide() override;
    bool terminate() override;
    bool forceTerminate() override;
    QString localizedName() const override { return name; }
    bool isRegular() const override { return regular; }
    bool isFinishedLaunching() const override { return finishedLaunching; }
    bool activate() override;
};

class MemoryWorkspace : public Workspace {
    Q_OBJECT
public:
    using Workspace::Workspace;

    QList<std::shared_ptr<MemoryWorkspaceApplication>> applications;
    std::shared_ptr<MemoryWorkspaceApplication> frontmost;

    struct OpenCall {
        QString path;
        WorkspaceOpenConfiguration configuration;
        OpenCompletion completion;
    };
    // Every open asked for, in order; a test answers them through their
    // completions. With `answerOpens` set, each open is answered at once with
    // that result instead of being kept for the test.
    QList<OpenCall> opens;
    std::optional<std::optional<QString>> answerOpens;

    // How often the running applications were read.
    mutable int listings = 0;

    QList<WorkspaceApplicationPointer> runningApplications() const override;
    WorkspaceApplicationPointer frontmostApplication() const override { return frontmost; }
    void openApplication(const QString& path, const WorkspaceOpenConfiguration& configuration,
                         OpenCompletion completion) override;
};

} // namespace pierlane
