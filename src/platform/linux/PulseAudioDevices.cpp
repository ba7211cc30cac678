#include "platform/linux/PulseAudioDevices.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMetaObject>
#include <QMutexLocker>
#include <QPointer>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>
#include <pulse/volume.h>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// A server we cannot see arrive (one over the network) is tried again
// every few seconds.
constexpr int pulseRetryMicroseconds = 3 * 1000 * 1000;
// A socket that is there but refuses (a server still starting, or one that
// died and left its socket) is tried again a few times, then left until the
// folder changes.
constexpr int pulseSocketRetryMicroseconds = 1000 * 1000;
constexpr int pulseSocketRetries = 3;

// The local socket libpulse reaches for `server`, as it picks one: the
// address given, else $PULSE_SERVER, else "native" in $PULSE_RUNTIME_PATH
// or in "pulse" of $XDG_RUNTIME_DIR. Empty when the server is not one
// local socket (a network address, a list of addresses, no runtime folder).
QString pulseSocketPath(const QByteArray& server)
{
    QByteArray address = server;
    if (address.isEmpty())
        address = qgetenv("PULSE_SERVER").trimmed();
    if (!address.isEmpty()) {
        if (address.contains(' '))
            return {};
        if (address.startsWith("unix:"))
            address = address.mid(5);
        return address.startsWith('/') ? QString::fromLocal8Bit(address) : QString();
    }
    const QByteArray runtime = qgetenv("PULSE_RUNTIME_PATH");
    if (runtime.startsWith('/'))
        return QString::fromLocal8Bit(runtime) + QStringLiteral("/native");
    const QByteArray user = qgetenv("XDG_RUNTIME_DIR");
    if (user.startsWith('/'))
        return QString::fromLocal8Bit(user) + QStringLiteral("/pulse/native");
    return {};
}

double pulseLevel(pa_volume_t volume)
{
    return std::clamp(double(volume) / double(PA_VOLUME_NORM), 0.0, 1.0);
}

// The mean volume and the first two channels' levels of `volume`; a
// volume without valid channels leaves `reading` as it is.
void fillVolumes(AudioOutputReading& reading, const pa_cvolume& volume)
{
    if (volume.channels == 0 || !pa_cvolume_valid(&volume))
        return;
    reading.volume = pulseLevel(pa_cvolume_avg(&volume));
    for (unsigned channel = 0; channel < 2 && channel < volume.channels; ++channel)
        reading.channelVolumes[channel] = pulseLevel(volume.values[channel]);
}

pa_volume_t pulseVolume(double level)
{
    return pa_volume_t(std::lround(std::clamp(level, 0.0, 1.0) * double(PA_VOLUME_NORM)));
}

bool pulseHeadphonePort(const pa_sink_port_info* port)
{
    if (!port)
        return false;
    if (port->type == PA_DEVICE_PORT_TYPE_HEADPHONES || port->type == PA_DEVICE_PORT_TYPE_HEADSET)
        return true;
    // Older servers leave the type unknown; the ALSA ports say it in their names.
    const QString name = QString::fromUtf8(port->name).toLower();
    return port->type == PA_DEVICE_PORT_TYPE_UNKNOWN
        && (name.contains(QLatin1String("headphone")) || name.contains(QLatin1String("headset")));
}

} // namespace

// Everything below runs on libpulse's thread unless it says otherwise; the
// reading is shared with the main thread under `mutex`.
struct PulseAudioDevices::Loop {
    PulseAudioDevices* owner = nullptr;
    QByteArray server;
    // The server's socket when it is a local one: its arrival in its folder
    // is what starts the next connection, no timer.
    QString socket;
    pa_threaded_mainloop* mainloop = nullptr;
    pa_context* context = nullptr;
    pa_time_event* retry = nullptr;
    int socketRetries = 0;
    bool ready = false;

    mutable QMutex mutex;
    bool answered = false;        // under mutex: a reading came from the server
    AudioOutputReading reading;   // under mutex
    pa_cvolume volume{};          // under mutex: the sink's channel volumes
    quint32 sinkIndex = PA_INVALID_INDEX; // under mutex
    QByteArray defaultSink;       // libpulse thread only

    void post()
    {
        QMetaObject::invokeMethod(owner, [owner = owner] { emit owner->changed(); }, Qt::QueuedConnection);
    }

    void publish(const AudioOutputReading& next, const pa_cvolume& channels, quint32 index)
    {
        bool differs = false;
        {
            QMutexLocker lock(&mutex);
            differs = !(reading == next) || !answered;
            answered = true;
            reading = next;
            volume = channels;
            sinkIndex = index;
        }
        if (differs)
            post();
    }

    void clear() { publish({}, pa_cvolume{}, PA_INVALID_INDEX); }

    void connect()
    {
        context = pa_context_new(pa_threaded_mainloop_get_api(mainloop), "PierLane");
        if (!context)
            return;
        pa_context_set_state_callback(context, &Loop::contextState, this);
        pa_context_set_subscribe_callback(context, &Loop::event, this);
        if (pa_context_connect(context, server.isEmpty() ? nullptr : server.constData(), PA_CONTEXT_NOAUTOSPAWN,
                               nullptr) < 0)
            scheduleRetry();
    }

    void disconnect()
    {
        ready = false;
        if (!context)
            return;
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }

    void scheduleRetry()
    {
        if (retry)
            return;
        int wait = pulseRetryMicroseconds;
        if (!socket.isEmpty()) {
            // No socket: the folder's watch sees one made.
            if (socketRetries >= pulseSocketRetries || !QFileInfo::exists(socket))
                return;
            ++socketRetries;
            wait = pulseSocketRetryMicroseconds;
        }
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(mainloop);
        timeval when{};
        pa_timeval_add(pa_gettimeofday(&when), wait);
        retry = api->time_new(api, &when, &Loop::retryNow, this);
    }

    static void retryNow(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* data)
    {
        auto* loop = static_cast<Loop*>(data);
        api->time_free(event);
        loop->retry = nullptr;
        loop->disconnect();
        loop->connect();
    }

    static void contextState(pa_context* context, void* data)
    {
        auto* loop = static_cast<Loop*>(data);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY: {
            loop->ready = true;
            loop->socketRetries = 0;
            const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
            if (pa_operation* operation = pa_context_subscribe(context, mask, nullptr, nullptr))
                pa_operation_unref(operation);
            loop->refresh();
            break;
        }
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            loop->ready = false;
            loop->defaultSink.clear();
            loop->clear();
            loop->scheduleRetry();
            break;
        default:
            break;
        }
    }

    static void event(pa_context*, pa_subscription_event_type_t, uint32_t, void* data)
    {
        // Any sink or server event may concern the default output: the
        // server names the default sink, and the sink tells its values.
        static_cast<Loop*>(data)->refresh();
    }

    void refresh()
    {
        if (pa_operation* operation = pa_context_get_server_info(context, &Loop::serverInfo, this))
            pa_operation_unref(operation);
    }

    static void serverInfo(pa_context* context, const pa_server_info* info, void* data)
    {
        auto* loop = static_cast<Loop*>(data);
        if (!info || !info->default_sink_name || !*info->default_sink_name) {
            loop->defaultSink.clear();
            loop->clear();
            return;
        }
        loop->defaultSink = QByteArray(info->default_sink_name);
        if (pa_operation* operation =
                pa_context_get_sink_info_by_name(context, info->default_sink_name, &Loop::sinkInfo, loop))
            pa_operation_unref(operation);
    }

    static void sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* data)
    {
        auto* loop = static_cast<Loop*>(data);
        if (eol < 0) {
            // The named default sink is gone (or not there yet).
            loop->clear();
            return;
        }
        if (eol > 0 || !info)
            return;
        // An answer about a sink that is no longer the default comes late.
        if (loop->defaultSink != QByteArray(info->name))
            return;
        AudioOutputReading next;
        next.device = info->index + 1; // 0 stays free for "no output"
        next.name = QString::fromUtf8(info->description ? info->description : info->name);
        if (info->active_port) {
            next.port = QString::fromUtf8(info->active_port->name);
            next.headphonePort = pulseHeadphonePort(info->active_port);
        }
        fillVolumes(next, info->volume);
        next.muted = info->mute != 0;
        loop->publish(next, info->volume, info->index);
    }
};

PulseAudioDevices::PulseAudioDevices(const QString& server, QObject* parent)
    : AudioDevices(parent)
    , m_loop(std::make_unique<Loop>())
{
    m_loop->owner = this;
    m_loop->server = server.toUtf8();
    m_loop->socket = pulseSocketPath(m_loop->server);
    m_loop->mainloop = pa_threaded_mainloop_new();
    if (!m_loop->mainloop)
        return;
    if (!m_loop->socket.isEmpty()) {
        m_watch = new QFileSystemWatcher(this);
        connect(m_watch, &QFileSystemWatcher::directoryChanged, this, [this] {
            watchSocketFolder();
            socketFolderChanged();
        });
        watchSocketFolder();
    }
    pa_threaded_mainloop_set_name(m_loop->mainloop, "pierlane-audio");
    pa_threaded_mainloop_lock(m_loop->mainloop);
    if (pa_threaded_mainloop_start(m_loop->mainloop) == 0)
        m_loop->connect();
    pa_threaded_mainloop_unlock(m_loop->mainloop);
}

PulseAudioDevices::~PulseAudioDevices()
{
    delete m_watch;
    m_watch = nullptr;
    if (!m_loop->mainloop)
        return;
    pa_threaded_mainloop_lock(m_loop->mainloop);
    if (m_loop->retry) {
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop->mainloop);
        api->time_free(m_loop->retry);
        m_loop->retry = nullptr;
    }
    m_loop->disconnect();
    pa_threaded_mainloop_unlock(m_loop->mainloop);
    pa_threaded_mainloop_stop(m_loop->mainloop);
    pa_threaded_mainloop_free(m_loop->mainloop);
}

void PulseAudioDevices::watchSocketFolder()
{
    // The socket's folder, or while that is missing (no server has run in
    // this session yet) the nearest folder above it that is there.
    QString folder = QFileInfo(m_loop->socket).absolutePath();
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return;
        folder = parent;
    }
    const QStringList watched = m_watch->directories();
    if (watched == QStringList{folder})
        return;
    if (!watched.isEmpty())
        m_watch->removePaths(watched);
    m_watch->addPath(folder);
}

void PulseAudioDevices::socketFolderChanged()
{
    if (!QFileInfo::exists(m_loop->socket))
        return;
    pa_threaded_mainloop_lock(m_loop->mainloop);
    const pa_context_state_t state = m_loop->context ? pa_context_get_state(m_loop->context) : PA_CONTEXT_FAILED;
    // A connection that is up or under way stays; a failed one starts anew
    // at once, with its retries for a socket that still refuses.
    if (!m_loop->ready && (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)) {
        if (m_loop->retry) {
            pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop->mainloop);
            api->time_free(m_loop->retry);
            m_loop->retry = nullptr;
        }
        m_loop->socketRetries = 0;
        m_loop->disconnect();
        m_loop->connect();
    }
    pa_threaded_mainloop_unlock(m_loop->mainloop);
}

bool PulseAudioDevices::retryScheduled() const
{
    if (!m_loop->mainloop)
        return false;
    pa_threaded_mainloop_lock(m_loop->mainloop);
    const bool scheduled = m_loop->retry != nullptr;
    pa_threaded_mainloop_unlock(m_loop->mainloop);
    return scheduled;
}

QStringList PulseAudioDevices::watchedFolders() const
{
    return m_watch ? m_watch->directories() : QStringList();
}

bool PulseAudioDevices::ready() const
{
    QMutexLocker lock(&m_loop->mutex);
    return m_loop->answered;
}

AudioOutputReading PulseAudioDevices::defaultOutput() const
{
    QMutexLocker lock(&m_loop->mutex);
    return m_loop->reading;
}

bool PulseAudioDevices::connected() const
{
    if (!m_loop->mainloop)
        return false;
    pa_threaded_mainloop_lock(m_loop->mainloop);
    const bool ready = m_loop->ready;
    pa_threaded_mainloop_unlock(m_loop->mainloop);
    return ready;
}

bool PulseAudioDevices::setVolume(quint32 device, int element, double level)
{
    if (!m_loop->mainloop || device == 0 || element < 0 || element > 2 || !std::isfinite(level))
        return false;
    pa_cvolume volume{};
    quint32 index = PA_INVALID_INDEX;
    {
        QMutexLocker lock(&m_loop->mutex);
        if (m_loop->reading.device != device || m_loop->volume.channels == 0)
            return false;
        volume = m_loop->volume;
        index = m_loop->sinkIndex;
    }
    if (element == 0)
        pa_cvolume_set(&volume, volume.channels, pulseVolume(level));
    else if (unsigned(element) <= volume.channels)
        volume.values[element - 1] = pulseVolume(level);
    else
        return false;

    pa_threaded_mainloop_lock(m_loop->mainloop);
    pa_operation* operation = m_loop->ready
        ? pa_context_set_sink_volume_by_index(m_loop->context, index, &volume, nullptr, nullptr)
        : nullptr;
    if (operation)
        pa_operation_unref(operation);
    pa_threaded_mainloop_unlock(m_loop->mainloop);
    if (!operation)
        return false;

    QMutexLocker lock(&m_loop->mutex);
    if (m_loop->sinkIndex == index) {
        m_loop->volume = volume;
        fillVolumes(m_loop->reading, volume);
    }
    return true;
}

bool PulseAudioDevices::setMuted(quint32 device, bool muted)
{
    if (!m_loop->mainloop || device == 0)
        return false;
    quint32 index = PA_INVALID_INDEX;
    {
        QMutexLocker lock(&m_loop->mutex);
        if (m_loop->reading.device != device || !m_loop->reading.muted)
            return false;
        index = m_loop->sinkIndex;
    }
    pa_threaded_mainloop_lock(m_loop->mainloop);
    pa_operation* operation = m_loop->ready
        ? pa_context_set_sink_mute_by_index(m_loop->context, index, muted ? 1 : 0, nullptr, nullptr)
        : nullptr;
    if (operation)
        pa_operation_unref(operation);
    pa_threaded_mainloop_unlock(m_loop->mainloop);
    if (!operation)
        return false;
    QMutexLocker lock(&m_loop->mutex);
    if (m_loop->sinkIndex == index)
        m_loop->reading.muted = muted;
    return true;
}

} // namespace pierlane
