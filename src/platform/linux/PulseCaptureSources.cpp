#include "platform/linux/PulseCaptureSources.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

#include <QList>


namespace pierlane::PulseCaptureSources {

namespace {

struct SourceSearch {
    bool finished = false;
    bool serverInfoDone = false;
    QString defaultSource;
    // The sources that are not monitors, in the server's order.
    QList<Source> captureSources;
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
        search->captureSources.append({QString::fromUtf8(info->name), QString::fromUtf8(info->description)});
}

void onServerInfo(pa_context*, const pa_server_info* info, void* userdata)
{
    auto* search = static_cast<SourceSearch*>(userdata);
    if (info && info->default_source_name)
        search->defaultSource = QString::fromUtf8(info->default_source_name);
    search->serverInfoDone = true;
}

// Connects to `server` and lists its sources (with the server's default
// source when `withDefault`), on a main loop of the calling thread, until
// the list is complete or `deadline` has passed. True when it completed.
bool listSources(const QString& server, std::chrono::milliseconds deadline, bool withDefault, SourceSearch& search)
{
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return false;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "PierLane");
    if (context) {
        const QByteArray address = server.toLocal8Bit();
        // Never starts a server of its own: no server is an answer too.
        if (pa_context_connect(context, address.isEmpty() ? nullptr : address.constData(), PA_CONTEXT_NOAUTOSPAWN,
                               nullptr)
            >= 0) {
            const auto giveUp = std::chrono::steady_clock::now() + deadline;
            pa_operation* listing = nullptr;
            pa_operation* serverInfo = nullptr;
            if (!withDefault)
                search.serverInfoDone = true;
            while (!search.finished || !search.serverInfoDone) {
                const pa_context_state_t state = pa_context_get_state(context);
                if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
                    break;
                if (state == PA_CONTEXT_READY && !listing) {
                    listing = pa_context_get_source_info_list(context, onSource, &search);
                    if (withDefault)
                        serverInfo = pa_context_get_server_info(context, onServerInfo, &search);
                    if (!listing || (withDefault && !serverInfo))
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
            for (pa_operation* operation : {listing, serverInfo}) {
                if (!operation)
                    continue;
                if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
                    pa_operation_cancel(operation);
                pa_operation_unref(operation);
            }
            pa_context_disconnect(context);
        }
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    return search.finished && search.serverInfoDone;
}

} // namespace

bool present(const QString& server, std::chrono::milliseconds deadline)
{
    SourceSearch search;
    return listSources(server, deadline, false, search) && !search.captureSources.isEmpty();
}

std::optional<Source> defaultMicrophone(const QString& server, std::chrono::milliseconds deadline)
{
    SourceSearch search;
    if (!listSources(server, deadline, true, search) || search.captureSources.isEmpty())
        return std::nullopt;
    for (const Source& source : search.captureSources) {
        if (source.name == search.defaultSource)
            return source;
    }
    return search.captureSources.first();
}

} // namespace pierlane::PulseCaptureSources
