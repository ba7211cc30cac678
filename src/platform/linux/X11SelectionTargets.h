#pragma once

// The target list of the CLIPBOARD selection, read on a short connection of
// its own so that any thread may ask, and bounded: Qt's own reading of the
// list runs on the main thread, waits up to seconds for the owner and costs
// time quadratic in the length of the list, so an owner offering tens of
// thousands of made-up targets froze the program that asked.

#include <QString>
#include <QStringList>

#include <chrono>

namespace pierlane::X11SelectionTargets {

// More targets than this and the list is refused as a whole: no ordinary
// owner offers a hundredth of it, and a list cut short could hide the hint
// that marks a copy as a password.
inline constexpr int largestCount = 1024;
// How long the owner has to answer, and the server to give the atoms' names.
inline constexpr std::chrono::milliseconds answerBudget{1000};

// The targets the owner offers, as Qt names them (the text atoms are
// "text/plain", PIXMAP "image/ppm", text/x-moz-url "text/uri-list", any other
// the atom's name), in the owner's order with repeats dropped; empty when
// there is no owner, it does not answer within the budget, or it offers more
// than `largestCount` targets. `displayName` like ":0"; empty means $DISPLAY.
QStringList read(const QString& displayName = QString());

} // namespace pierlane::X11SelectionTargets
