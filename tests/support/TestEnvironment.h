#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcessEnvironment>
#include <QString>
#include <functional>
#include <optional>

namespace pierlane::testsupport {

// Points XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR at
// new folders in a temporary folder of their own, so no test touches the real
// home. The process makes its own at start; each test gets fresh ones
// (TestRun.cpp), so that what one test writes there is never seen by the next
// test of the same process.
void usePrivateXdgFolders();

// Removes the folders of the last usePrivateXdgFolders() and points the
// variables back at the ones before; the process's own stay until it ends.
void leavePrivateXdgFolders();

// The temporary folder that holds the private XDG folders now in use.
QString privateRoot();

// A path the build knows and a test needs at run time, by name: "pierlane"
// (the application), a helper program's target name, "screen_reader" or
// "source_dir". The build writes them to a file next to the test executables
// instead of onto the compile line, where they would tie every compile to the
// clone's folder and defeat the compiler cache. An unknown name, or no such
// file, ends the program with a message.
QString buildPath(const char* name);

// Runs the event loop until the condition holds or the time runs out; returns
// the condition's last value.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Runs the event loop for the given time.
void spinFor(int milliseconds);

// Sets (or, with no value, unsets) an environment variable for one scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, std::optional<QByteArray> value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// Makes `folder` this process's working folder for one scope: a test that
// shows nothing depends on the folder the process was started in.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const QString& folder)
        : m_previous(QDir::currentPath())
        , m_entered(QDir::setCurrent(folder))
    {
    }
    ~ScopedWorkingFolder() { QDir::setCurrent(m_previous); }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

    bool entered() const { return m_entered; }

private:
    QString m_previous;
    bool m_entered;
};

} // namespace pierlane::testsupport
