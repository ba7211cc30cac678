#pragma once

// The target list of the CLIPBOARD selection, read on a short connection of
// its own so that any thread may ask, and bounded: Qt's own reading of the
// list runs on the main thread, waits up to seconds for the owner and costs
// time quadratic in the length of the list, so an owner offering tens of
// thousands of made-up targets froze the program that asked.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>

namespace pierlane::X11SelectionTargets {

// How many targets are read at most. No ordinary owner offers a hundredth
// of it; of a longer list only the first ones are read, so that a copy whose
// text or image target lies among them is still taken (a hint beyond them
// that marks the copy as a password goes unseen; one among them is seen).
inline constexpr int largestCount = 1024;
// How long the owner has to answer, and the server to give the atoms' names.
inline constexpr std::chrono::milliseconds answerBudget{1000};

// The first `largestCount` targets the owner offers; all empty when there is
// no owner, it does not answer within the budget, or it sends its list in
// pieces (a list that long is far over the bound).
struct Listing {
    // As Qt names them (the text atoms are "text/plain", PIXMAP "image/ppm",
    // text/x-moz-url "text/uri-list", any other the atom's name), in the
    // owner's order with repeats dropped.
    QStringList formats;
    // The targets' own names, in the owner's order with repeats dropped.
    QList<QByteArray> targets;
    // The owner offered more targets than were read.
    bool cut = false;
};
// `displayName` like ":0"; empty means $DISPLAY.
Listing readListing(const QString& displayName = QString());

// The formats of readListing().
QStringList read(const QString& displayName = QString());

} // namespace pierlane::X11SelectionTargets
