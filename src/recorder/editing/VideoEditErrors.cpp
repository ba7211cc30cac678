/*
 * Classifies a stored exception by throwing it again and seeing which handler takes it.
 */
#include "recorder/editing/VideoEditErrors.h"

#include "recorder/capture/RecordingFailure.h"
#include "recorder/project/RecorderProjectFiles.h"

namespace pierlane {

QString errorSentence(const std::exception_ptr& error)
{
    try {
        // Rethrowing a null pointer is undefined, so a null error skips the throw and gets the
        // generic sentence below.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        return QString::fromUtf8(thrown.what());
    } catch (...) {
    }
    return QStringLiteral("The operation could not be completed.");
}

bool isCancellation(const std::exception_ptr& error)
{
    try {
        // A null error is no cancellation: nothing is thrown and the answer is false.
        if (error)
            std::rethrow_exception(error);
    } catch (const RecordingCancelledException&) {
        return true;
    } catch (const RecorderProjectCancelled&) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace pierlane
