/*
 * Turns the given bounds into process options, waits for the run to end and reduces its result to
 * bytes or nothing, so a caller cannot tell a timeout from a failed exit.
 */
#include "clipboard/ClipboardManagerProcess.h"

namespace pierlane::ClipboardManagerProcess {

std::optional<QByteArray> read(const QString& executable, const QStringList& arguments, int limit, double timeout,
                               UtilityProcessCancellation& cancellation)
{
    UtilityProcess::Options options;
    options.timeout = timeout;
    options.outputLimit = limit;
    options.rawOutput = true;
    const UtilityProcessResult result = UtilityProcess::run(executable, arguments, options, cancellation);
    if (!result.succeeded())
        return std::nullopt;
    return result.bytes;
}

} // namespace pierlane::ClipboardManagerProcess
