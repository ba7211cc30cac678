#pragma once

// The offscreen application a widget benchmark draws in, made once per
// process, with the data, configuration and cache folders in a temporary
// folder so that nothing of the user's is read or written.

#include <QApplication>
#include <QTemporaryDir>

inline void ensureBenchApplication(const char* programName)
{
    static int argc = 1;
    static QByteArray name(programName);
    static char* argv[] = {name.data(), nullptr};
    if (QCoreApplication::instance())
        return;
    static QTemporaryDir home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.path().toUtf8());
    new QApplication(argc, argv); // kept for the process
}
