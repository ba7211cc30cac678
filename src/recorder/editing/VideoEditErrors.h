#pragma once

// What the editor shows for a failure of its work: the sentence the thrown
// error carries (every error of the recorder and of the media layer says its
// sentence through what()), and whether it was only a cancellation, which
// shows nothing.

#include <QString>

#include <exception>

namespace pierlane {

// The user's sentence for `error`; a generic one for something that is no
// std::exception.
QString errorSentence(const std::exception_ptr& error);

// The work was cancelled (a take's or a project write's cancellation).
bool isCancellation(const std::exception_ptr& error);

} // namespace pierlane
