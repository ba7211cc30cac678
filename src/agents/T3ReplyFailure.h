#pragma once

// How an operation with the local agent host failed: one of the reply
// errors, whose sentence the user sees, or any other fault (the transfer, a
// body of the wrong shape, a cancellation, the pairing tool), which the user
// sees as "Could not connect to T3 Code. Try again.".

#include "agents/T3ReplyError.h"

#include <QString>

#include <optional>
#include <variant>

namespace pierlane {

struct T3ReplyFailure {
    enum class Kind {
        other,    // a cancellation, the pairing tool, a released connector ...
        reply,    // the host's answer was refused: `error` says how
        network,  // the transfer failed (no connection, time-out, a challenge left unanswered ...)
        decoding, // the body was no JSON of the expected shape
    };

    std::optional<T3ReplyError> error;
    // What went wrong, for the developer only; never shown or logged with a token.
    QString detail;
    Kind kind = Kind::other;

    static T3ReplyFailure refused(T3ReplyError error) { return {error, {}, Kind::reply}; }
    static T3ReplyFailure network(QString detail) { return {std::nullopt, std::move(detail), Kind::network}; }
    static T3ReplyFailure decoding(QString detail) { return {std::nullopt, std::move(detail), Kind::decoding}; }

    // The sentence the user sees for this failure.
    QString message() const;

    friend bool operator==(const T3ReplyFailure&, const T3ReplyFailure&) = default;
};

// A value or the failure that took its place.
template <typename T> using T3ReplyAnswer = std::variant<T, T3ReplyFailure>;

} // namespace pierlane
