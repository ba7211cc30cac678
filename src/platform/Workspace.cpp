/*
 * Hands out one workspace for the whole process: the installed one while it lives, else an
 * in-memory one made on first demand, which the application object owns; a destroyed workspace
 * leaves its QPointer null.
 */
#include "platform/Workspace.h"

#include "platform/memory/MemoryWorkspace.h"

#include <QCoreApplication>
#include <QPointer>

namespace pierlane {

namespace {

QPointer<Workspace> installedWorkspace;
QPointer<Workspace> fallbackWorkspace;

} // namespace

Workspace* defaultWorkspace()
{
    if (installedWorkspace)
        return installedWorkspace;
    if (!fallbackWorkspace)
        fallbackWorkspace = new MemoryWorkspace(QCoreApplication::instance());
    return fallbackWorkspace;
}

void setDefaultWorkspace(Workspace* workspace)
{
    installedWorkspace = workspace;
}

} // namespace pierlane
