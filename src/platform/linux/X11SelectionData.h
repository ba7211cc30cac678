#pragma once

// Asking the CLIPBOARD's owner for one target straight, on a short
// connection of its own (X11ShortConnection), so that any thread may ask and
// nothing waits past the connection's budget: the conversion request and its
// notice, and the answer whole or in pieces (INCR), bounded in size. Qt's
// own reading first reads the owner's whole target list, at a cost that
// grows with the square of its length.

#include "platform/linux/X11ShortConnection.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

namespace pierlane::X11SelectionData {

// The most bytes one answer may carry: more than any representation the
// clipboard history keeps.
inline constexpr qint64 largestSize = 8 * 1024 * 1024;
// How long the owner has to give the whole answer.
inline constexpr std::chrono::milliseconds answerBudget{1000};

// Asks the owner of `selection` to convert it to `target` into `property` of
// `window` (a window of `connection`) and waits for its notice; false when
// there is no owner, it refuses, or the connection's budget runs out.
bool request(X11ShortConnection& connection, xcb_window_t window, xcb_atom_t selection, xcb_atom_t target,
             xcb_atom_t property);

struct Answer {
    QByteArray bytes;
    // The name of the type the owner answered with ("UTF8_STRING", "STRING").
    QByteArray type;
};

// What the CLIPBOARD's owner gives for the target named `target`; nothing
// when there is no owner, it refuses or does not finish within the budget,
// or the answer is longer than `largestSize`. `displayName` like ":0";
// empty means $DISPLAY.
std::optional<Answer> read(const QByteArray& target, const QString& displayName = QString());

} // namespace pierlane::X11SelectionData
