/*
 * Reduces whatever ended a take to one sentence and a flag for the settings. The exception
 * overload unwraps what was thrown into a cause and passes it to the first overload, which
 * decides. Only errors from the stream's domain can raise the flag.
 */
#include "recorder/capture/RecordingFailure.h"

#include "platform/ScreenCapturePermission.h"

namespace pierlane {

RecordingFailure RecordingFailure::classify(const RecordingFailureCause& cause, bool preflight)
{
    if (std::holds_alternative<RecordingCancelled>(cause))
        return {cancelledText, false};
    if (const auto* error = std::get_if<RecordingError>(&cause))
        return {error->errorDescription(), false};
    if (const auto* other = std::get_if<OtherRecordingFailure>(&cause))
        return {other->description, false};
    const ScreenCaptureError& error = std::get<ScreenCaptureError>(cause);
    if (error.domain != ScreenCaptureError::streamErrorDomain)
        return {error.description(), false};
    // The capture service itself failed while the permission stands: not a
    // matter for the settings.
    if (preflight && error.code != ScreenCaptureError::userDeclinedCode)
        return {ScreenCapturePermission::serviceFailedText, false};
    // Left are two cases: the preflight said no, or the code is the user's refusal. The refusal
    // counts even when the preflight said yes.
    return {ScreenCaptureResult::classify(error, preflight).message, true};
}

RecordingFailure RecordingFailure::classify(const std::exception_ptr& thrown, bool preflight)
{
    // Rethrowing a null exception_ptr is undefined, so it is answered beforehand.
    if (!thrown)
        return classify(RecordingError::save(), preflight);
    // Handlers are tried in order, so std::exception has to come after the specific types. Placed
    // earlier it would also take RecordingException, and the error inside would shrink to its
    // what() text.
    try {
        std::rethrow_exception(thrown);
    } catch (const RecordingCancelledException&) {
        return classify(RecordingCancelled{}, preflight);
    } catch (const RecordingException& exception) {
        return classify(exception.error(), preflight);
    } catch (const ScreenCaptureException& exception) {
        return classify(exception.error(), preflight);
    } catch (const std::exception& exception) {
        return classify(OtherRecordingFailure{QString::fromUtf8(exception.what())}, preflight);
    } catch (...) {
        return classify(RecordingError::save(), preflight);
    }
}

ScreenCaptureException::ScreenCaptureException(ScreenCaptureError error)
    : m_error(std::move(error))
    , m_what(m_error.description().toUtf8())
{
}

} // namespace pierlane
