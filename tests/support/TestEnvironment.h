#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <functional>

namespace pierlane::testing {

// Points XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR at
// a temporary folder that lives as long as the process, so no test touches the
// real home.
void usePrivateXdgFolders();

// The private root made by usePrivateXdgFolders().
QString privateRoot();

// Runs the event loop until the condition holds or the time runs out; returns
// the condition's last value.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Runs the event loop for the given time.
void spinFor(int milliseconds);

} // namespace pierlane::testing
