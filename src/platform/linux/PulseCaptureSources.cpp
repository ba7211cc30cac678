#include "platform/linux/PulseCaptureSources.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

namespace pierlane::PulseCaptureSources {

namespace {

struct SourceSearch {
    bool finished = false;
    bool captureSource = false;
};

void onSource(pa_context*, const pa_source_info* info, int endOfList, void* userdata)
{
    auto* search = static_cast<SourceSearch*>(userdata);
    if (endOfList != 0) {
        // 1: the list is complete; negative: the server refused the list.
        search->finished = true;
        return;
    }
    if (info && info->monitor_of_sink == PA_INVALID_INDEX)
        search->captureSource = true;
}

} // namespace

bool present(const QString& server, std::chrono::milliseconds deadline)
{
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return false;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "PierLane");
    SourceSearch search;
    if (context) {
        const QByteArray address = server.toLocal8Bit();
        // Never starts a server of its own: no server is an answer too.
        if (pa_context_connect(context, address.isEmpty() ? nullptr : address.constData(), PA_CONTEXT_NOAUTOSPAWN,
                               nullptr)
            >= 0) {
            const auto giveUp = std::chrono::steady_clock::now() + deadline;
            pa_operation* listing = nullptr;
            while (!search.finished) {
                const pa_context_state_t state = pa_context_get_state(context);
                if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
                    break;
                if (state == PA_CONTEXT_READY && !listing) {
                    listing = pa_context_get_source_info_list(context, onSource, &search);
                    if (!listing)
                        break;
                }
                const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                    giveUp - std::chrono::steady_clock::now());
                if (left.count() <= 0)
                    break;
                if (pa_mainloop_prepare(loop, int(left.count())) < 0 || pa_mainloop_poll(loop) < 0
                    || pa_mainloop_dispatch(loop) < 0)
                    break;
            }
            if (listing) {
                if (pa_operation_get_state(listing) == PA_OPERATION_RUNNING)
                    pa_operation_cancel(listing);
                pa_operation_unref(listing);
            }
            pa_context_disconnect(context);
        }
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    return search.finished && search.captureSource;
}

} // namespace pierlane::PulseCaptureSources
