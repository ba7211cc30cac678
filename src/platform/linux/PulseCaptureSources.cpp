#include "platform/linux/PulseCaptureSources.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

#include <vector>

namespace pierlane::PulseCaptureSources {

namespace {

struct SourceSearch {
    bool serverKnown = false; // the server's own facts arrived
    bool finished = false;    // the source list is complete
    bool refused = false;     // the server refused the list
    QString defaultSource;
    QList<CaptureDevice> sources;
};

void onServer(pa_context*, const pa_server_info* info, void* userdata)
{
    auto* search = static_cast<SourceSearch*>(userdata);
    if (info && info->default_source_name)
        search->defaultSource = QString::fromUtf8(info->default_source_name);
    search->serverKnown = true;
}

void onSource(pa_context*, const pa_source_info* info, int endOfList, void* userdata)
{
    auto* search = static_cast<SourceSearch*>(userdata);
    if (endOfList != 0) {
        // 1: the list is complete; negative: the server refused the list.
        search->finished = endOfList > 0;
        search->refused = endOfList < 0;
        return;
    }
    if (!info || info->monitor_of_sink != PA_INVALID_INDEX || !info->name)
        return;
    const QString name = QString::fromUtf8(info->name);
    const QString description = info->description ? QString::fromUtf8(info->description).trimmed() : QString();
    search->sources.append({name, description.isEmpty() ? name : description});
}

struct FormatSearch {
    bool answered = false; // the lookup under way has its answer
    std::optional<SourceFormat> format;
    QString defaultSource;
};

void onFormat(pa_context*, const pa_source_info* info, int endOfList, void* userdata)
{
    auto* search = static_cast<FormatSearch*>(userdata);
    if (endOfList != 0) {
        search->answered = true;
        return;
    }
    if (info && !search->format)
        search->format = SourceFormat{int(info->sample_spec.rate), int(info->sample_spec.channels)};
}

void onFormatServer(pa_context*, const pa_server_info* info, void* userdata)
{
    auto* search = static_cast<FormatSearch*>(userdata);
    if (info && info->default_source_name)
        search->defaultSource = QString::fromUtf8(info->default_source_name);
    search->answered = true;
}

// Connects to `server` on a private main loop, never starting a server of
// its own (no server is an answer too), and turns the loop until `turn`
// returns false, the context fails or `deadline` passes. `turn` is called
// before every wait with the context and whether it is ready; the requests
// it hands to `keep` (false for a request that could not be made) are
// cancelled when still running and released at the end.
template <typename Turn>
void converse(const QString& server, std::chrono::milliseconds deadline, Turn turn)
{
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "PierLane");
    if (context) {
        const QByteArray address = server.toLocal8Bit();
        if (pa_context_connect(context, address.isEmpty() ? nullptr : address.constData(), PA_CONTEXT_NOAUTOSPAWN,
                               nullptr)
            >= 0) {
            const auto giveUp = std::chrono::steady_clock::now() + deadline;
            std::vector<pa_operation*> operations;
            const auto keep = [&operations](pa_operation* operation) {
                if (operation)
                    operations.push_back(operation);
                return operation != nullptr;
            };
            for (;;) {
                const pa_context_state_t state = pa_context_get_state(context);
                if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
                    break;
                if (!turn(context, state == PA_CONTEXT_READY, keep))
                    break;
                const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                    giveUp - std::chrono::steady_clock::now());
                if (left.count() <= 0)
                    break;
                if (pa_mainloop_prepare(loop, int(left.count())) < 0 || pa_mainloop_poll(loop) < 0
                    || pa_mainloop_dispatch(loop) < 0)
                    break;
            }
            for (pa_operation* operation : operations) {
                if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
                    pa_operation_cancel(operation);
                pa_operation_unref(operation);
            }
            pa_context_disconnect(context);
        }
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
}

} // namespace

std::optional<SourceFormat> sourceFormat(const QString& server, const QString& name, std::chrono::milliseconds deadline)
{
    FormatSearch search;
    // The default source by its own name when the server does not take
    // "@DEFAULT_SOURCE@" for one (or none was given).
    const bool followsDefault = name.isEmpty() || name == QStringLiteral("@DEFAULT_SOURCE@");
    enum class Step { connecting, byName, defaultName, byDefaultName, finished };
    Step step = Step::connecting;
    QByteArray asked = name.toUtf8();
    converse(server, deadline, [&](pa_context* context, bool ready, const auto& keep) {
        const auto start = [&](Step next) {
            search.answered = false;
            step = next;
            pa_operation* operation = next == Step::defaultName
                                          ? pa_context_get_server_info(context, onFormatServer, &search)
                                          : pa_context_get_source_info_by_name(context, asked.constData(), onFormat,
                                                                               &search);
            if (!keep(operation))
                step = Step::finished;
        };
        if (step == Step::connecting && ready)
            start(asked.isEmpty() ? Step::defaultName : Step::byName);
        else if (search.answered) {
            if (step == Step::byName && !search.format && followsDefault)
                start(Step::defaultName);
            else if (step == Step::defaultName && !search.defaultSource.isEmpty()) {
                asked = search.defaultSource.toUtf8();
                start(Step::byDefaultName);
            } else
                step = Step::finished;
        }
        return step != Step::finished;
    });
    if (!search.format || search.format->rate <= 0 || search.format->channels <= 0)
        return std::nullopt;
    return search.format;
}

std::optional<QList<CaptureDevice>> sources(const QString& server, std::chrono::milliseconds deadline)
{
    SourceSearch search;
    bool askedFacts = false;
    bool askedList = false;
    converse(server, deadline, [&](pa_context* context, bool ready, const auto& keep) {
        if (search.finished || search.refused)
            return false;
        if (ready && !askedFacts) {
            askedFacts = true;
            if (!keep(pa_context_get_server_info(context, onServer, &search)))
                return false;
        }
        // The list after the facts: the server answers in order, so the
        // default is known when the first source arrives.
        if (ready && !askedList && search.serverKnown) {
            askedList = true;
            if (!keep(pa_context_get_source_info_list(context, onSource, &search)))
                return false;
        }
        return true;
    });
    if (!search.finished)
        return std::nullopt;
    for (qsizetype i = 0; i < search.sources.size(); ++i) {
        if (search.sources.at(i).id == search.defaultSource) {
            search.sources.move(i, 0);
            break;
        }
    }
    return search.sources;
}

bool present(const QString& server, std::chrono::milliseconds deadline)
{
    const std::optional<QList<CaptureDevice>> found = sources(server, deadline);
    return found && !found->isEmpty();
}

std::optional<Source> defaultMicrophone(const QString& server, std::chrono::milliseconds deadline)
{
    const std::optional<QList<CaptureDevice>> found = sources(server, deadline);
    if (!found || found->isEmpty())
        return std::nullopt;
    return Source{found->first().id, found->first().name};
}

} // namespace pierlane::PulseCaptureSources
