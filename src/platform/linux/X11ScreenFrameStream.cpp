/*
 * Offers the monitors and windows of an X11 display for capture and delivers a live stream of
 * frames from one of them. X11ScreenFrameStreams answers what can be captured and checks a
 * configuration before it builds a stream; the stream connects to the server only in start(). From
 * then on one thread owns that connection: run() drains events, waits for the next moment a frame
 * is due and calls tick(), which grabs, composes and hands over a picture. Pictures live in a
 * small pool of reusable buffers shared with the receiver, so a receiver that holds on to them
 * slows the stream rather than growing memory. Both handlers are called on the stream's thread,
 * and stop() or the destructor ends it.
 */
#include "platform/linux/X11ScreenFrameStream.h"

#include "foundation/MonotonicClock.h"
#include "platform/linux/X11ClientWindowTitles.h"
#include "platform/linux/X11Monitors.h"
#include "platform/linux/X11ShortConnection.h"
#include "platform/linux/X11WindowFacts.h"

#include <QHash>
#include <QPainter>
#include <QSet>

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace pierlane {

namespace {

template <typename Reply>
using Owned = X11ShortConnection::ReplyPointer<Reply>;

// The reply to a request on a connection of our own, which is waited for
// without a deadline: the stream's connection lives as long as the take.
template <typename Reply, typename Cookie, typename Fetch>
Owned<Reply> answer(xcb_connection_t* xcb, Cookie cookie, Fetch fetch)
{
    // The null error pointer makes xcb drop an X error, so a failed request and a broken
    // connection look the same to the caller: an empty pointer. Callers therefore test the result
    // before they read it.
    return Owned<Reply>(fetch(xcb, cookie, nullptr));
}

bool extensionPresent(X11ShortConnection& x, const char* name)
{
    // The length goes over the wire without a terminating zero, hence strlen rather than sizeof.
    const auto reply = x.reply<xcb_query_extension_reply_t>(
        xcb_query_extension(x.xcb(), uint16_t(std::strlen(name)), name).sequence);
    return reply && reply->present;
}

bool compositeOn(X11ShortConnection& x)
{
    if (!extensionPresent(x, "Composite"))
        return false;
    // 0 and 4 are the version this client speaks; the server answers with the one to use. Naming a
    // window's pixmap came with 0.2, so an answer of 0.4 passes (4 >= 2) and 0.1 does not.
    const auto version =
        x.reply<xcb_composite_query_version_reply_t>(xcb_composite_query_version(x.xcb(), 0, 4).sequence);
    return version && (version->major_version > 0 || version->minor_version >= 2);
}

// While nothing changes: an idle frame this often, and a look for a pointer
// moved without a device this often.
constexpr qint64 idleFrameInterval = 1000000000;
// Shorter than the idle interval, so a warped pointer shows after about a fifth of a second
// instead of waiting for the next idle frame.
constexpr qint64 pointerLookInterval = 200000000;

void setError(ScreenCaptureError* error, int code)
{
    // Callers may pass null when they do not care for the reason.
    if (error)
        *error = {ScreenCaptureError::platformDomain, code};
}

// Window types that belong to the desktop itself rather than to an
// application's ordinary windows.
constexpr std::array<const char*, 8> desktopLayerTypes{
    "_NET_WM_WINDOW_TYPE_DOCK",          "_NET_WM_WINDOW_TYPE_DESKTOP",       "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",       "_NET_WM_WINDOW_TYPE_POPUP_MENU",    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_COMBO",         "_NET_WM_WINDOW_TYPE_DND"};

// Frame buffers the receiver holds while it works on a frame. A buffer is
// lent out inside the QImage it fills and comes back when the last copy of
// that image goes, which may be after the stream itself has gone: the pool
// lives as long as any lent buffer.
struct FramePool {
    // The atomic makes a slot impossible to move, and leases keep its address, so the pool holds
    // each one by pointer. `segment` stays 0 for plain memory, which is how grab() tells the two
    // kinds apart.
    struct Slot {
        uchar* data = nullptr;
        int shmId = -1;
        xcb_shm_seg_t segment = 0;
        std::atomic<bool> lent{false};
    };
    std::vector<std::unique_ptr<Slot>> buffers;
    // One flag speaks for the whole pool: it decides how the destructor gives the memory back, so
    // shared and malloc'ed buffers must not be mixed in one pool.
    bool shared = false;

    ~FramePool()
    {
        // Runs when the last owner lets go, be it the stream or a lease, and possibly on the
        // receiver's thread. It touches this process's mapping only and needs no X connection,
        // which may be closed by then.
        for (const auto& slot : buffers) {
            if (!slot->data)
                continue;
            if (shared)
                shmdt(slot->data);
            else
                std::free(slot->data);
        }
    }

    Slot* freeSlot()
    {
        for (const auto& slot : buffers) {
            // Set anew for each slot, because a failed exchange writes the value it found into
            // `expected`.
            bool expected = false;
            // Testing and claiming are one atomic step, as returnLease() may clear the flag from
            // another thread at the same moment.
            if (slot->lent.compare_exchange_strong(expected, true))
                return slot.get();
        }
        return nullptr;
    }
};

// Handed to QImage as its cleanup argument. The shared pointer is what keeps the memory valid for
// an image that outlives the stream.
struct FrameLease {
    std::shared_ptr<FramePool> pool;
    FramePool::Slot* slot = nullptr;
};

void returnLease(void* info)
{
    auto* lease = static_cast<FrameLease*>(info);
    // The flag is cleared before the lease is deleted: the delete may release the last reference
    // to the pool, and with it the slot itself.
    lease->slot->lent.store(false);
    delete lease;
}

class X11ScreenFrameStream : public ScreenFrameStream {
public:
    X11ScreenFrameStream(QString displayName, ScreenStreamConfiguration configuration, QRect displayRect)
        : m_displayName(std::move(displayName))
        , m_configuration(std::move(configuration))
        , m_displayRect(displayRect)
    {
    }

    ~X11ScreenFrameStream() override
    {
        // The thread uses both the connection and the event descriptor, so it must have ended
        // before either is closed below.
        stop();
        if (m_xcb) {
            // The server forgets the segments, damage objects, pixmaps and
            // redirections of a connection when it closes.
            xcb_disconnect(m_xcb);
        }
        if (m_wake >= 0)
            ::close(m_wake);
    }

    bool start(FrameHandler frames, StopHandler stopped, ScreenCaptureError* error) override
    {
        std::lock_guard lock(m_controlMutex);
        if (m_started) {
            setError(error, ScreenCaptureError::grabFailedCode);
            return false;
        }
        // Set before open(), so a stream gets one attempt: a later call fails with grabFailedCode
        // even when the first one failed. To try again the caller creates a new stream.
        m_started = true;
        // Runs on the caller's thread, so a setup failure is the return value here and not a call
        // of the stop handler.
        const int code = open();
        if (code != 0) {
            setError(error, code);
            return false;
        }
        // The handlers and everything open() wrote are in place before the thread exists. Creating
        // the thread publishes them to it, which is why they are read there without a lock.
        m_frames = std::move(frames);
        m_stopped = std::move(stopped);
        m_thread = std::thread([this] { run(); });
        return true;
    }

    void stop() override
    {
        std::lock_guard lock(m_controlMutex);
        // The flag is set before the wake-up, so the thread finds it when ppoll returns. Nothing
        // reads the event descriptor empty again; once written it stays readable, and a later wait
        // returns at once too.
        m_stopRequested.store(true);
        if (m_wake >= 0) {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
        }
        // A handler that calls stop() runs on the stream's own thread, which cannot join itself;
        // the loop then ends at its next look at the flag. From another thread the join waits for
        // the frame under way, including its handler.
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
            m_thread.join();
    }

private:
    bool isWindow() const { return m_configuration.target == ScreenStreamConfiguration::Target::window; }

    // Connects and sets up everything a frame needs; 0 or the error code.
    int open()
    {
        {
            // A first look at the server on a connection that closes at the end of this block, to
            // learn which extensions exist before the lasting connection is made.
            X11ShortConnection probe(m_displayName);
            if (!probe.isOpen())
                return ScreenCaptureError::noDisplayCode;
            m_composite = compositeOn(probe);
            m_hasShm = extensionPresent(probe, "MIT-SHM");
            m_hasDamage = extensionPresent(probe, "DAMAGE");
            m_hasFixes = extensionPresent(probe, "XFIXES");
            m_hasInput = extensionPresent(probe, "XInputExtension");
            m_hasShape = extensionPresent(probe, "SHAPE");
        }
        // Leaving windows out means painting what lies beneath them, and those pixels can only be
        // had through Composite. Failing here is preferred to showing a window that was to be
        // hidden.
        if (m_configuration.excludesWindows() && !m_composite)
            return ScreenCaptureError::excludeUnavailableCode;
        const QByteArray local = m_displayName.toLocal8Bit();
        int screenNumber = 0;
        // xcb_connect gives back an object even when it fails, which is why the test is
        // xcb_connection_has_error and not null. The object still has to be disconnected; the
        // destructor does it.
        m_xcb = xcb_connect(local.isEmpty() ? nullptr : local.constData(), &screenNumber);
        if (xcb_connection_has_error(m_xcb))
            return ScreenCaptureError::noDisplayCode;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_xcb));
        // The connection names its default screen by number only, so the list is walked to it.
        // `rem` reaching 0 means the number lies past the end.
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        if (screens.rem == 0)
            return ScreenCaptureError::noDisplayCode;
        m_root = screens.data->root;
        m_depth = screens.data->root_depth;
        if (!pixelLayoutUsable(screens.data->root_depth))
            return ScreenCaptureError::grabFailedCode;

        // Extension versions are agreed for each client, so the probe's answers do not carry over
        // to this connection. These queries must come before other requests of the same extension;
        // one that gets no reply switches its extension off for this stream.
        if (m_composite) {
            auto version = answer<xcb_composite_query_version_reply_t>(
                m_xcb, xcb_composite_query_version(m_xcb, 0, 4), xcb_composite_query_version_reply);
            m_composite = bool(version);
        }
        if (m_hasDamage) {
            auto version = answer<xcb_damage_query_version_reply_t>(m_xcb, xcb_damage_query_version(m_xcb, 1, 1),
                                                                    xcb_damage_query_version_reply);
            m_hasDamage = bool(version);
            // The server assigns event numbers to extensions when it runs, so the number to
            // compare with in drainEvents() is the extension's base plus the event's offset.
            if (m_hasDamage)
                m_damageEvent = xcb_get_extension_data(m_xcb, &xcb_damage_id)->first_event + XCB_DAMAGE_NOTIFY;
        }
        if (m_hasFixes) {
            auto version = answer<xcb_xfixes_query_version_reply_t>(m_xcb, xcb_xfixes_query_version(m_xcb, 4, 0),
                                                                    xcb_xfixes_query_version_reply);
            m_hasFixes = bool(version);
            if (m_hasFixes)
                m_cursorEvent =
                    xcb_get_extension_data(m_xcb, &xcb_xfixes_id)->first_event + XCB_XFIXES_CURSOR_NOTIFY;
        }
        if (m_hasShm) {
            auto version =
                answer<xcb_shm_query_version_reply_t>(m_xcb, xcb_shm_query_version(m_xcb), xcb_shm_query_version_reply);
            m_hasShm = bool(version);
        }

        // A window's own pixels, covered or not, and the windows beneath a
        // left-out one, are in the pixmaps the server keeps once the root's
        // children are redirected. Automatic redirection keeps the screen
        // as it was.
        if (m_composite && (isWindow() || m_configuration.excludesWindows()))
            xcb_composite_redirect_subwindows(m_xcb, m_root, XCB_COMPOSITE_REDIRECT_AUTOMATIC);

        if (isWindow()) {
            // A reparenting window manager puts the application's window inside a frame of its
            // own, and only the root's children are redirected. The frame is therefore what has a
            // pixmap, while the chosen window is an area inside it.
            const auto top = topLevelWindowOf(m_xcb, m_configuration.id);
            if (!top)
                return ScreenCaptureError::targetGoneCode;
            m_frame = *top;
            const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            // Events are selected before the geometry is read. A move before the read is in the
            // answer and a later one arrives as an event; in the other order a move in between
            // would go unseen.
            xcb_change_window_attributes(m_xcb, m_frame, XCB_CW_EVENT_MASK, &structure);
            // Without a frame both are the same window, and the mask is set already.
            if (m_frame != m_configuration.id)
                xcb_change_window_attributes(m_xcb, m_configuration.id, XCB_CW_EVENT_MASK, &structure);
            if (!readWindowGeometry())
                return ScreenCaptureError::targetGoneCode;
        }
        if (!isWindow()) {
            // A window that appears, goes or moves with nothing but its
            // background drawn reports no damage of its own.
            const uint32_t substructure = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
            xcb_change_window_attributes(m_xcb, m_root, XCB_CW_EVENT_MASK, &substructure);
        }
        if (m_hasDamage) {
            m_damage = xcb_generate_id(m_xcb);
            // The object watched matches the one tick() reads: the frame when its pixmap is used,
            // otherwise the chosen window itself, or the root for a display.
            const xcb_drawable_t watched = isWindow() ? (m_composite ? m_frame : m_configuration.id) : m_root;
            // At this level the server reports once when the damage goes from empty to not empty
            // and then keeps quiet. tick() has to subtract the damage to hear of the next change.
            xcb_damage_create(m_xcb, m_damage, watched, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        }
        if (m_hasFixes && m_configuration.showsCursor) {
            xcb_xfixes_select_cursor_input(m_xcb, m_root, XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);
            // The cursor event tells only of changes, so the shape that is up now is fetched once
            // here, after the selection.
            readCursor();
        }
        if (m_hasInput && m_configuration.showsCursor) {
            // Device motion of the pointer anywhere comes to the root as
            // raw events (XInput 2).
            const auto version = answer<xcb_input_xi_query_version_reply_t>(
                m_xcb, xcb_input_xi_query_version(m_xcb, 2, 0), xcb_input_xi_query_version_reply);
            if (version && version->major_version >= 2) {
                // The request expects the mask words directly behind the header, so the two are
                // laid out as one struct. The 1 in the header counts those 32-bit words.
                struct {
                    xcb_input_event_mask_t head;
                    uint32_t mask;
                } rawMotion{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_MOTION};
                xcb_input_xi_select_events(m_xcb, m_root, 1, &rawMotion.head);
                // XInput 2 events share one generic event type and are told apart by their
                // extension's opcode, so that is kept for drainEvents().
                m_inputOpcode = xcb_get_extension_data(m_xcb, &xcb_input_id)->major_opcode;
                m_rawMotion = true;
            }
        }
        if (!makePool())
            return ScreenCaptureError::grabFailedCode;
        m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wake < 0)
            return ScreenCaptureError::grabFailedCode;
        // The requests above without a reply may still sit in xcb's buffer. They are sent now, so
        // that the error test below is made after the sending and the thread does not sleep on
        // selections the server never got.
        xcb_flush(m_xcb);
        return xcb_connection_has_error(m_xcb) ? ScreenCaptureError::noDisplayCode : 0;
    }

    bool pixelLayoutUsable(int depth)
    {
        // Rows are copied unchanged between the server's images and Format_RGB32, so both sides
        // have to be little endian with four bytes a pixel. Depth 24 stored in 32 bits passes;
        // depth 24 packed in 24 bits, or depth 16, does not.
        const xcb_setup_t* setup = xcb_get_setup(m_xcb);
        if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || Q_BYTE_ORDER != Q_LITTLE_ENDIAN)
            return false;
        for (xcb_format_iterator_t formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0;
             xcb_format_next(&formats)) {
            if (formats.data->depth == depth)
                return formats.data->bits_per_pixel == 32 && (depth == 24 || depth == 32);
        }
        return false;
    }

    // The chosen window's area inside its top-level frame, and where the
    // frame is. False when the window is gone.
    bool readWindowGeometry()
    {
        const auto client = answer<xcb_get_geometry_reply_t>(m_xcb, xcb_get_geometry(m_xcb, m_configuration.id),
                                                             xcb_get_geometry_reply);
        const auto inFrame = answer<xcb_translate_coordinates_reply_t>(
            m_xcb, xcb_translate_coordinates(m_xcb, m_configuration.id, m_frame, 0, 0),
            xcb_translate_coordinates_reply);
        const auto onScreen = answer<xcb_translate_coordinates_reply_t>(
            m_xcb, xcb_translate_coordinates(m_xcb, m_configuration.id, m_root, 0, 0), xcb_translate_coordinates_reply);
        const auto frame =
            answer<xcb_get_geometry_reply_t>(m_xcb, xcb_get_geometry(m_xcb, m_frame), xcb_get_geometry_reply);
        // Nothing is stored unless all four answers came, so a window that vanishes midway leaves
        // the old rectangles and the stale flag as they were, and the next tick asks again.
        if (!client || !inFrame || !onScreen || !frame)
            return false;
        // The frame's pixmap starts at the outer edge of its border.
        const int border = frame->border_width;
        // Translated coordinates count from inside the frame's border, the pixmap from outside it.
        // With a border of 2 and the client at 5,25 inside the frame, its pixels begin at 7,27 of
        // the pixmap.
        m_clientInFrame = QRect(inFrame->dst_x + border, inFrame->dst_y + border, client->width, client->height);
        m_clientOnScreen = QRect(onScreen->dst_x, onScreen->dst_y, client->width, client->height);
        m_geometryStale = false;
        return true;
    }

    void readCursor()
    {
        const auto reply = answer<xcb_xfixes_get_cursor_image_reply_t>(m_xcb, xcb_xfixes_get_cursor_image(m_xcb),
                                                                       xcb_xfixes_get_cursor_image_reply);
        // With no image to show the cursor becomes a null QImage, and tick() then draws none.
        if (!reply || reply->width == 0 || reply->height == 0) {
            m_cursor = {};
            return;
        }
        // XFixes delivers 32-bit ARGB with the colours already multiplied by alpha, which is what
        // this format means; another one would draw wrong edges.
        QImage cursor(reply->width, reply->height, QImage::Format_ARGB32_Premultiplied);
        const uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(reply.get());
        for (int y = 0; y < cursor.height(); ++y)
            std::memcpy(cursor.scanLine(y), pixels + std::size_t(y) * std::size_t(cursor.width()),
                        std::size_t(cursor.width()) * 4);
        m_cursor = cursor;
        m_cursorHot = QPoint(reply->xhot, reply->yhot);
    }

    std::size_t frameBytes() const
    {
        // Widened before multiplying: at the largest size createStream() lets through, 65536 x
        // 65536 x 4 is 17179869184 bytes, far beyond an int. A 1920 x 1080 frame takes 8294400.
        return std::size_t(m_configuration.size.width()) * std::size_t(m_configuration.size.height()) * 4;
    }

    bool makePool()
    {
        m_pool = std::make_shared<FramePool>();
        // A depth of 0 becomes 1 and one of 20 becomes 8. This is the number of frames the
        // receiver may hold at once before new ones are dropped.
        const int depth = std::clamp(m_configuration.queueDepth, 1, 8);
        m_pool->shared = m_hasShm;
        // All buffers are shared or none is. If one segment fails, those already made are detached
        // and the pool is filled from ordinary memory below.
        for (int i = 0; i < depth && m_pool->shared; ++i) {
            auto slot = std::make_unique<FramePool::Slot>();
            if (!attachSegment(*slot, frameBytes())) {
                // A server on another machine shares no memory with us.
                for (const auto& made : m_pool->buffers)
                    shmdt(made->data);
                m_pool->buffers.clear();
                m_pool->shared = false;
                break;
            }
            m_pool->buffers.push_back(std::move(slot));
        }
        if (!m_pool->shared) {
            for (int i = 0; i < depth; ++i) {
                auto slot = std::make_unique<FramePool::Slot>();
                slot->data = static_cast<uchar*>(std::malloc(frameBytes()));
                // The slot without memory is not in the pool yet, and the pool's destructor frees
                // the ones before it.
                if (!slot->data)
                    return false;
                m_pool->buffers.push_back(std::move(slot));
            }
        }
        // From here on the flag means that the buffers really are shared, not just that the
        // extension exists. tick() relies on it when it offers a slot's segment to grab().
        m_hasShm = m_pool->shared;
        return true;
    }

    // A segment of `bytes` that the server has attached; it goes from the
    // system once both sides let go of it.
    bool attachSegment(FramePool::Slot& slot, std::size_t bytes)
    {
        slot.shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (slot.shmId < 0)
            return false;
        void* address = shmat(slot.shmId, nullptr, 0);
        if (address == reinterpret_cast<void*>(-1)) {
            shmctl(slot.shmId, IPC_RMID, nullptr);
            return false;
        }
        slot.data = static_cast<uchar*>(address);
        slot.segment = xcb_generate_id(m_xcb);
        // The checked request waits for the server's verdict. The final 0 asks for a writable
        // attachment, since the server is the one that writes the pixels.
        xcb_generic_error_t* failure =
            xcb_request_check(m_xcb, xcb_shm_attach_checked(m_xcb, slot.segment, uint32_t(slot.shmId), 0));
        // Done after the server has answered, whichever way: an attached segment stays usable
        // until the last detach, and marking it now means that it does not linger if the process
        // dies.
        shmctl(slot.shmId, IPC_RMID, nullptr);
        if (failure) {
            std::free(failure);
            shmdt(slot.data);
            slot.data = nullptr;
            return false;
        }
        return true;
    }

    // Copies `rect` of `drawable` into `target` (32 bits a pixel, `stride`
    // bytes a line). Through the slot's segment when there is one.
    bool grab(xcb_drawable_t drawable, const QRect& rect, uchar* target, int stride, const FramePool::Slot* segment)
    {
        // The protocol refuses an image of zero width or height; nothing to copy counts as
        // success.
        if (rect.isEmpty())
            return true;
        // The server packs its lines without gaps, so the segment serves only a stride of exactly
        // four bytes a pixel, such as 7680 for a width of 1920. On this path `target` is not used:
        // the pixels land at the start of the segment, so the caller must pass that segment's own
        // memory as `target`.
        if (segment && segment->segment && stride == rect.width() * 4) {
            const auto reply = answer<xcb_shm_get_image_reply_t>(
                m_xcb,
                xcb_shm_get_image(m_xcb, drawable, int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
                                  uint16_t(rect.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment->segment, 0),
                xcb_shm_get_image_reply);
            // No reply means an X error, for example a rectangle that reaches outside the drawable
            // after a resize. tick() treats that as a reason to read the geometry again.
            return bool(reply);
        }
        const auto reply = answer<xcb_get_image_reply_t>(
            m_xcb,
            xcb_get_image(m_xcb, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(rect.x()), int16_t(rect.y()),
                          uint16_t(rect.width()), uint16_t(rect.height()), ~0u),
            xcb_get_image_reply);
        const std::size_t line = std::size_t(rect.width()) * 4;
        // The length is checked before copying so that a short answer is not read past its end:
        // 100 x 50 pixels need 20000 bytes.
        if (!reply || xcb_get_image_data_length(reply.get()) < int(line * std::size_t(rect.height())))
            return false;
        const uint8_t* data = xcb_get_image_data(reply.get());
        for (int y = 0; y < rect.height(); ++y)
            std::memcpy(target + std::size_t(y) * std::size_t(stride), data + std::size_t(y) * line, line);
        return true;
    }

    // The pixels of a top-level window in `clip` (screen coordinates) from
    // its Composite pixmap, painted into `image`, whose top-left is `origin`
    // on screen.
    void paintFromPixmap(xcb_window_t window, const QRect& windowRect, const QRegion& clip, QImage& image,
                         QPoint origin)
    {
        const QRect rect = clip.boundingRect() & windowRect;
        if (rect.isEmpty())
            return;
        // Named anew for each use, because the server gives a window a new pixmap when it is
        // resized or mapped again and an old name would keep showing the old contents. The name is
        // freed after the copy, or the server would hold the pixmap until the connection closes.
        const xcb_pixmap_t pixmap = xcb_generate_id(m_xcb);
        xcb_generic_error_t* failure =
            xcb_request_check(m_xcb, xcb_composite_name_window_pixmap_checked(m_xcb, window, pixmap));
        // A window unmapped since the list was read has no pixmap to name. It is passed over, and
        // what was painted before it stays.
        if (failure) {
            std::free(failure);
            return;
        }
        paintFromDrawable(pixmap, windowRect.topLeft(), rect, clip, image, origin);
        xcb_free_pixmap(m_xcb, pixmap);
    }

    // The pixels of `drawable`, whose top-left lies at `at` on screen, in
    // `rect` clipped to `clip` (screen coordinates), painted into `image`.
    void paintFromDrawable(xcb_drawable_t drawable, QPoint at, const QRect& rect, const QRegion& clip, QImage& image,
                           QPoint origin)
    {
        // Three coordinate systems meet here. With the drawable at 100,50 on screen, a rect at
        // 120,60 and an image origin of 100,0, pixels are read from 20,10 of the drawable and
        // painted at 20,60 of the image. A failed grab paints nothing.
        QImage part(rect.size(), QImage::Format_RGB32);
        if (grab(drawable, rect.translated(-at), part.bits(), int(part.bytesPerLine()), nullptr)) {
            QPainter painter(&image);
            painter.setClipRegion(clip.translated(-origin));
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            // A window with an alpha channel is shown as the display would
            // show it without a compositing manager: opaque.
            painter.drawImage(rect.topLeft() - origin, part);
        }
    }

    // Where a top-level window at `rect` on screen shows: its bounding shape
    // (screen coordinates), its whole rectangle when it is not shaped.
    QRegion outline(xcb_window_t window, const QRect& rect)
    {
        // Whenever the shape cannot be learnt, here or below, the full rectangle stands in for it.
        if (!m_hasShape)
            return rect;
        const auto extents = answer<xcb_shape_query_extents_reply_t>(
            m_xcb, xcb_shape_query_extents(m_xcb, window), xcb_shape_query_extents_reply);
        if (!extents || !extents->bounding_shaped)
            return rect;
        const auto list = answer<xcb_shape_get_rectangles_reply_t>(
            m_xcb, xcb_shape_get_rectangles(m_xcb, window, XCB_SHAPE_SK_BOUNDING), xcb_shape_get_rectangles_reply);
        if (!list)
            return rect;
        const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(list.get());
        const int count = xcb_shape_get_rectangles_rectangles_length(list.get());
        QRegion region;
        for (int i = 0; i < count; ++i)
            region += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
        // The rectangles count from the window's corner, so they are moved to its place on screen
        // and cut to its rectangle. A shape without rectangles gives an empty region: that window
        // shows nowhere.
        return region.translated(rect.topLeft()) & rect;
    }

    // The desktop's own picture in `clip` (screen coordinates): the root's
    // background pixmap that wallpaper setters name on the root
    // (_XROOTPMAP_ID, ESETROOT_PMAP_ID), over the black of a bare root.
    void paintRoot(QImage& image, const QRegion& clip, QPoint origin)
    {
        {
            // The block ends this painter before paintFromDrawable() opens its own, as an image
            // takes one active painter at a time. The black stays wherever the wallpaper is
            // missing or smaller than the clip.
            QPainter painter(&image);
            painter.setClipRegion(clip.translated(-origin));
            painter.fillRect(clip.boundingRect().translated(-origin), Qt::black);
        }
        if (!m_wallpaperAtoms) {
            // Interned once a take, made when no setter named them yet, so
            // that one that starts during the take is seen as well.
            m_wallpaperAtoms.emplace();
            for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
                const auto atom = answer<xcb_intern_atom_reply_t>(
                    m_xcb, xcb_intern_atom(m_xcb, 0, uint16_t(std::strlen(name)), name), xcb_intern_atom_reply);
                if (atom)
                    m_wallpaperAtoms->push_back(atom->atom);
            }
        }
        for (const xcb_atom_t atom : *m_wallpaperAtoms) {
            const auto property = answer<xcb_get_property_reply_t>(
                m_xcb, xcb_get_property(m_xcb, 0, m_root, atom, XCB_ATOM_PIXMAP, 0, 1), xcb_get_property_reply);
            // The property should hold one 32-bit id. If it is missing, of another format or
            // empty, the next name is tried; likewise below when the pixmap it names no longer
            // exists.
            if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) < 4)
                continue;
            const auto pixmap = *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(property.get()));
            const auto geometry =
                answer<xcb_get_geometry_reply_t>(m_xcb, xcb_get_geometry(m_xcb, pixmap), xcb_get_geometry_reply);
            // A pixmap of another depth cannot be read as the screen's pixels.
            if (!geometry || geometry->depth != m_depth)
                continue;
            const QRect rect = clip.boundingRect() & QRect(0, 0, geometry->width, geometry->height);
            if (!rect.isEmpty())
                paintFromDrawable(pixmap, QPoint(0, 0), rect, clip, image, origin);
            // The setters' names usually lead to the same picture, so the first pixmap of the
            // right depth ends the search, even if it does not reach into the clip.
            return;
        }
    }

    // Paints over each left-out window of `area` (screen coordinates), where
    // it shows (its bounding shape), with what the screen shows without it:
    // the desktop's picture, then every other mapped top-level window from
    // the bottom up, each where it shows.
    void paintOverExcluded(QImage& image, const QRect& area)
    {
        QSet<xcb_window_t> excluded;
        for (const quint32 window : std::as_const(m_configuration.excludedWindows)) {
            // The configured ids may be application windows inside a frame, while the stacking
            // below deals in the root's children, so each is turned into its top-level window. One
            // that is gone drops out.
            if (const auto top = topLevelWindowOf(m_xcb, window))
                excluded.insert(*top);
        }
        if (excluded.isEmpty() && m_configuration.excludedProcess <= 0)
            return;
        const auto tree = answer<xcb_query_tree_reply_t>(m_xcb, xcb_query_tree(m_xcb, m_root), xcb_query_tree_reply);
        if (!tree)
            return;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());

        struct TopLevel {
            xcb_window_t id;
            QRect rect;
            bool shown;
        };
        // All questions are sent before the first answer is read, so the whole list costs about
        // one round trip rather than two for each window.
        std::vector<xcb_get_window_attributes_cookie_t> attributeCookies(static_cast<std::size_t>(count));
        std::vector<xcb_get_geometry_cookie_t> geometryCookies(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            attributeCookies[std::size_t(i)] = xcb_get_window_attributes(m_xcb, children[i]);
            geometryCookies[std::size_t(i)] = xcb_get_geometry(m_xcb, children[i]);
        }
        std::vector<TopLevel> windows;
        for (int i = 0; i < count; ++i) {
            const auto attributes = answer<xcb_get_window_attributes_reply_t>(
                m_xcb, attributeCookies[std::size_t(i)], xcb_get_window_attributes_reply);
            const auto geometry =
                answer<xcb_get_geometry_reply_t>(m_xcb, geometryCookies[std::size_t(i)], xcb_get_geometry_reply);
            // Both answers have been fetched by now even if one is empty, so neither is left
            // waiting in the connection.
            if (!attributes || !geometry)
                continue;
            // X reports the size without the border, and the pixmap includes it. A window 800 wide
            // with a border of 1 covers 802 pixels.
            const int outer = 2 * geometry->border_width;
            windows.push_back({children[i],
                               QRect(geometry->x, geometry->y, geometry->width + outer, geometry->height + outer),
                               attributes->map_state == XCB_MAP_STATE_VIEWABLE
                                   && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT});
        }
        if (m_configuration.excludedProcess > 0) {
            // The process's windows as they are now: a menu or a panel it
            // opened during the take is left out like the ones it had. A
            // window names its owner before it is mapped, so the answer for
            // a shown one is kept.
            QHash<xcb_window_t, bool> owners;
            for (const TopLevel& window : windows) {
                if (!window.shown)
                    continue;
                // Asking for an owner can take several round trips, so an answer from the previous
                // frame is reused. A window that was not shown then is asked about once it
                // appears.
                const auto known = m_processWindows.constFind(window.id);
                const bool ours = known != m_processWindows.cend() ? *known : ownedByProcess(window.id, 0);
                owners.insert(window.id, ours);
                if (ours)
                    excluded.insert(window.id);
            }
            // The map is replaced rather than added to, so ids that are no longer shown drop out
            // instead of piling up over a long take.
            m_processWindows = owners;
        }
        if (excluded.isEmpty())
            return;
        // Each hole is rebuilt from nothing: wallpaper first, then the remaining windows in the
        // order of the tree, which X lists bottom first. The order matters, as each window paints
        // over those before it. Where two left-out windows overlap the part is painted twice with
        // the same result.
        for (const TopLevel& left : windows) {
            if (!left.shown || !excluded.contains(left.id))
                continue;
            const QRegion hole = outline(left.id, left.rect) & area;
            if (hole.isEmpty())
                continue;
            paintRoot(image, hole, area.topLeft());
            for (const TopLevel& other : windows) {
                // The cheap test on rectangles spares the shape requests for windows nowhere near
                // the hole.
                if (!other.shown || excluded.contains(other.id) || !other.rect.intersects(hole.boundingRect()))
                    continue;
                const QRegion part = outline(other.id, other.rect) & hole;
                if (!part.isEmpty())
                    paintFromPixmap(other.id, other.rect, part, image, area.topLeft());
            }
        }
    }

    // Whether `window` or a window inside it (a window manager's frame holds
    // its client) names the left-out process as its owner.
    bool ownedByProcess(xcb_window_t window, int depth)
    {
        // Looked up at the first need and kept. If the lookup fails the window counts as not owned
        // this time, and the next call tries again.
        if (m_pidAtom == XCB_ATOM_NONE) {
            static const char name[] = "_NET_WM_PID";
            const auto atom = answer<xcb_intern_atom_reply_t>(
                m_xcb, xcb_intern_atom(m_xcb, 0, uint16_t(sizeof(name) - 1), name), xcb_intern_atom_reply);
            if (!atom)
                return false;
            m_pidAtom = atom->atom;
        }
        const auto property = answer<xcb_get_property_reply_t>(
            m_xcb, xcb_get_property(m_xcb, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), xcb_get_property_reply);
        if (property && property->format == 32 && xcb_get_property_value_length(property.get()) >= 4) {
            const quint32 pid = *static_cast<const quint32*>(xcb_get_property_value(property.get()));
            // A window that names a process settles the question either way; the windows inside
            // are searched only when it names none.
            return qint64(pid) == m_configuration.excludedProcess;
        }
        // The call for a top-level window has depth 0, so the search covers it and two levels
        // inside it. This bounds the number of requests per window.
        if (depth >= 2)
            return false;
        const auto tree = answer<xcb_query_tree_reply_t>(m_xcb, xcb_query_tree(m_xcb, window), xcb_query_tree_reply);
        if (!tree)
            return false;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        for (int i = 0; i < count; ++i) {
            if (ownedByProcess(children[i], depth + 1))
                return true;
        }
        return false;
    }

    // Reads what arrived; false once the stream must end (its error in
    // `ended`).
    bool drainEvents(std::optional<int>& ended)
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_xcb)) {
            // The top bit marks an event that another client sent, as window managers do to tell a
            // window of its new position. Masked off, such an event counts like the server's own.
            // Errors of unchecked requests come through here as type 0, match no branch and are
            // just freed.
            const uint8_t type = event->response_type & 0x7f;
            if (m_hasDamage && type == m_damageEvent) {
                m_dirty = true;
            } else if (m_hasFixes && type == m_cursorEvent) {
                m_cursorStale = true;
                m_dirty = true;
            } else if (type == XCB_GE_GENERIC) {
                const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
                if (m_rawMotion && generic->extension == m_inputOpcode && generic->event_type == XCB_INPUT_RAW_MOTION)
                    m_dirty = true;
            } else if (type == XCB_CONFIGURE_NOTIFY || type == XCB_MAP_NOTIFY || type == XCB_REPARENT_NOTIFY) {
                m_geometryStale = true;
                m_dirty = true;
            } else if (type == XCB_UNMAP_NOTIFY) {
                m_geometryStale = true;
                m_dirty = true;
            } else if (type == XCB_DESTROY_NOTIFY) {
                const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
                // A display stream selects events for the root's children, so other windows' ends
                // arrive too; only the end of the chosen window ends a window stream.
                if (isWindow() && destroyed->window == m_configuration.id)
                    ended = ScreenCaptureError::targetGoneCode;
            }
            std::free(event);
        }
        // Without Damage every frame is taken.
        if (!m_hasDamage)
            m_dirty = true;
        // Tested last, so a lost connection takes precedence over a vanished window as the reason
        // given.
        if (xcb_connection_has_error(m_xcb))
            ended = ScreenCaptureError::noDisplayCode;
        return !ended;
    }

    std::optional<QPoint> queryPointer()
    {
        const auto reply =
            answer<xcb_query_pointer_reply_t>(m_xcb, xcb_query_pointer(m_xcb, m_root), xcb_query_pointer_reply);
        // An empty result means that the server did not answer; the frame then goes out without a
        // pointer.
        return reply ? std::optional<QPoint>(QPoint(reply->root_x, reply->root_y)) : std::nullopt;
    }

    // Frames are taken only when something changed (damage, the pointer's
    // device motion or shape), and then at most at the configured rate.
    // While nothing changes the thread sleeps: it wakes for an idle frame
    // once a second and, when the pointer is drawn, to look for a pointer
    // moved without a device (a warp), which sends no event.
    void run()
    {
        // 30 frames a second give 33333333 ns. The max guards the division against a rate of 0.
        const qint64 interval = 1000000000 / std::max(1, m_configuration.maximumFramesPerSecond);
        qint64 nextAllowed = bootClockNanoseconds();
        qint64 lastSent = nextAllowed;
        qint64 nextPointerLook = nextAllowed + pointerLookInterval;
        m_dirty = true;
        std::optional<int> ended;
        while (!m_stopRequested.load()) {
            // Events are drained on each pass before any sleep: while waiting for a reply xcb may
            // already have read events into its own queue, and ppoll, which watches the socket
            // alone, would not report those.
            if (!drainEvents(ended))
                break;
            const qint64 now = bootClockNanoseconds();
            qint64 deadline = nextAllowed;
            if (!m_dirty) {
                deadline = lastSent + idleFrameInterval;
                if (m_configuration.showsCursor)
                    deadline = std::min(deadline, nextPointerLook);
            }
            if (now < deadline) {
                std::array<pollfd, 2> waits{pollfd{xcb_get_file_descriptor(m_xcb), POLLIN, 0},
                                            pollfd{m_wake, POLLIN, 0}};
                const qint64 left = deadline - now;
                const timespec timeout{time_t(left / 1000000000), long(left % 1000000000)};
                ppoll(waits.data(), waits.size(), &timeout, nullptr);
                // Whatever ended the wait, the loop starts over: it looks at the stop flag, drains
                // the events and computes the deadline afresh, so an early wake-up does no harm.
                continue;
            }
            if (!m_dirty && m_configuration.showsCursor && now >= nextPointerLook) {
                nextPointerLook = now + pointerLookInterval;
                // Compared with the pointer of the last complete frame. A difference only marks
                // the stream dirty, so the frame still waits for nextAllowed like any other.
                if (queryPointer() != m_lastPointer) {
                    m_dirty = true;
                    continue;
                }
            }
            if (m_dirty) {
                tick();
                // A late frame is not made up for.
                nextAllowed += interval;
                // Usually the next frame is due one interval after the last due time, which keeps
                // the average rate. If that has passed already, say 33 ms when it is now 100 ms,
                // the next is due at 133 ms, without a burst to catch up.
                if (nextAllowed <= now)
                    nextAllowed = now + interval;
                lastSent = now;
            } else if (now >= lastSent + idleFrameInterval) {
                emitIdle(m_lastPointer);
                lastSent = now;
            }
            if (xcb_connection_has_error(m_xcb)) {
                ended = ScreenCaptureError::noDisplayCode;
                break;
            }
        }
        // The handler hears only of an end that nobody asked for; after stop() it stays silent.
        if (ended && !m_stopRequested.load() && m_stopped)
            m_stopped({ScreenCaptureError::platformDomain, *ended});
    }

    void tick()
    {
        if (m_cursorStale) {
            m_cursorStale = false;
            readCursor();
        }
        std::optional<QPoint> pointer;
        if (m_configuration.showsCursor)
            pointer = queryPointer();
        // The dirty and stale marks stay set when the window cannot be read, so each following
        // tick tries again, with an idle frame in the meantime. The stream ends when the destroy
        // event comes.
        if (m_geometryStale && isWindow() && !readWindowGeometry()) {
            emitIdle(pointer);
            return;
        }
        const QRect source = isWindow() ? m_clientOnScreen : m_displayRect;
        // Asked for before the dirty mark is cleared, so a dropped frame is not lost for good: the
        // change is still marked and is captured once a buffer is back.
        FramePool::Slot* slot = m_pool->freeSlot();
        if (!slot)
            return; // the receiver still holds every buffer: this frame is dropped
        // Whatever changes from here on is seen by the next tick.
        m_dirty = false;
        // Cleared before the pixels are read. Something drawn during the grab then raises a fresh
        // event and another frame; clearing afterwards would swallow that change.
        if (m_hasDamage)
            xcb_damage_subtract(m_xcb, m_damage, XCB_NONE, XCB_NONE);
        const qint64 taken = bootClockNanoseconds();

        const QSize size = m_configuration.size;
        // The image borrows the slot's memory and takes over its lease, so from here every way out
        // of tick(), failures included, returns the slot when the last copy of the image goes.
        QImage image(slot->data, size.width(), size.height(), size.width() * 4, QImage::Format_RGB32, returnLease,
                     new FrameLease{m_pool, slot});
        ScreenFrame frame;
        frame.bootTimeNanoseconds = taken;
        frame.pointer = pointer;
        // The size was fitted from the source: a side at most one pixel
        // longer is cut, anything else is scaled into the frame.
        const bool cut = source.width() - size.width() >= 0 && source.width() - size.width() <= 1
            && source.height() - size.height() >= 0 && source.height() - size.height() <= 1;
        const QRect shown = cut ? QRect(source.topLeft(), size) : source;
        QImage grabbed;
        bool ok = false;
        xcb_drawable_t drawable = m_root;
        QRect rect = shown;
        xcb_pixmap_t pixmap = XCB_NONE;
        if (isWindow()) {
            if (m_composite) {
                pixmap = xcb_generate_id(m_xcb);
                // Checked, because the frame may have been unmapped since the last event. The
                // pixels are then asked of the window itself, where covered parts are not its own.
                xcb_generic_error_t* failure =
                    xcb_request_check(m_xcb, xcb_composite_name_window_pixmap_checked(m_xcb, m_frame, pixmap));
                if (failure) {
                    std::free(failure);
                    pixmap = XCB_NONE;
                } else {
                    drawable = pixmap;
                    rect = QRect(m_clientInFrame.topLeft(), shown.size());
                }
            }
            if (pixmap == XCB_NONE) {
                drawable = m_configuration.id;
                rect = QRect(QPoint(0, 0), shown.size());
            }
        }
        if (cut) {
            // A cut frame goes straight into the lent buffer. A scaled one is grabbed into an
            // image of its own first, without the segment, which has the size of the finished
            // frame and not of the source.
            ok = grab(drawable, rect, slot->data, size.width() * 4, m_hasShm ? slot : nullptr);
        } else {
            grabbed = QImage(shown.size(), QImage::Format_RGB32);
            ok = !grabbed.isNull() && grab(drawable, rect, grabbed.bits(), int(grabbed.bytesPerLine()), nullptr);
        }
        if (pixmap != XCB_NONE)
            xcb_free_pixmap(m_xcb, pixmap);
        if (!ok) {
            // The window went or changed its size meanwhile; the next tick
            // reads it again.
            m_geometryStale = isWindow();
            m_dirty = true;
            return;
        }
        QImage& target = cut ? image : grabbed;
        // Done before the pointer is drawn, which would otherwise vanish under the repainted
        // areas.
        if (!isWindow() && m_configuration.excludesWindows())
            paintOverExcluded(target, shown);
        if (pointer && !m_cursor.isNull()) {
            QPainter painter(&target);
            // The reported position is that of the hot spot, not of the image's corner. A pointer
            // at 500,300 with its hot spot at 4,4 over a source at 100,100 is drawn at 396,196. It
            // is drawn before any scaling, so it shrinks and grows with the picture.
            painter.drawImage(*pointer - m_cursorHot - shown.topLeft(), m_cursor);
        }
        if (cut) {
            frame.contentRect = QRectF(QPointF(0, 0), QSizeF(size));
        } else {
            // The aspect ratio is kept and the rest is black: 1600 x 1200 into 1280 x 720 becomes
            // 960 x 720, placed at 160,0. contentRect tells the receiver where the picture lies.
            const QSize fitted = shown.size().scaled(size, Qt::KeepAspectRatio);
            const QPoint at((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2);
            QPainter painter(&image);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(QRect(QPoint(0, 0), size), Qt::black);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRect(at, fitted), grabbed);
            frame.contentRect = QRectF(at, QSizeF(fitted));
        }
        frame.screenRect = shown;
        frame.status = ScreenFrame::Status::complete;
        // Shared only after all painting is done, since painting on a shared QImage would first
        // copy it out of the slot. The local copy is dropped next, so the receiver's copies and
        // this frame alone decide when the slot comes back.
        frame.image = image;
        image = QImage();
        // Remembered for idle frames and for the pointer look; only a complete frame gets this
        // far.
        m_lastPointer = pointer;
        m_lastScreenRect = shown;
        m_lastContentRect = frame.contentRect;
        if (m_frames)
            m_frames(frame);
    }

    void emitIdle(const std::optional<QPoint>& pointer)
    {
        // Carries no image: the receiver keeps showing the last one, and the rectangles repeat
        // where it came from. The time is fresh, which tells the receiver that the stream is
        // alive.
        ScreenFrame frame;
        frame.status = ScreenFrame::Status::idle;
        frame.bootTimeNanoseconds = bootClockNanoseconds();
        frame.pointer = pointer;
        frame.screenRect = m_lastScreenRect;
        frame.contentRect = m_lastContentRect;
        if (m_frames)
            m_frames(frame);
    }

    // These three are const and therefore read from the stream's thread without a lock.
    const QString m_displayName;
    const ScreenStreamConfiguration m_configuration;
    const QRect m_displayRect;

    // Serialises start() and stop(); the stream's thread does not take it for its own work.
    std::mutex m_controlMutex;
    bool m_started = false;
    std::atomic<bool> m_stopRequested{false};
    std::thread m_thread;
    int m_wake = -1;
    FrameHandler m_frames;
    StopHandler m_stopped;

    xcb_connection_t* m_xcb = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    // The root's children seen so far, and whether each belongs to the
    // left-out process (a window's owner does not change).
    QHash<xcb_window_t, bool> m_processWindows;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    bool m_composite = false;
    bool m_hasShm = false;
    bool m_hasDamage = false;
    bool m_hasFixes = false;
    bool m_hasInput = false;
    bool m_hasShape = false;
    uint8_t m_depth = 0;
    // The root's properties that name the wallpaper pixmap.
    std::optional<std::vector<xcb_atom_t>> m_wallpaperAtoms;
    bool m_rawMotion = false;
    uint8_t m_inputOpcode = 0;
    uint8_t m_damageEvent = 0;
    uint8_t m_cursorEvent = 0;
    xcb_damage_damage_t m_damage = 0;
    std::shared_ptr<FramePool> m_pool;

    // Stream-thread state.
    xcb_window_t m_frame = XCB_WINDOW_NONE;
    QRect m_clientInFrame;
    QRect m_clientOnScreen;
    bool m_geometryStale = false;
    bool m_dirty = true;
    bool m_cursorStale = false;
    QImage m_cursor;
    QPoint m_cursorHot;
    std::optional<QPoint> m_lastPointer;
    QRect m_lastScreenRect;
    QRectF m_lastContentRect;
};

} // namespace

X11ScreenFrameStreams::X11ScreenFrameStreams(const QString& displayName)
    : m_displayName(displayName)
{
}

std::optional<ScreenShareableContent> X11ScreenFrameStreams::shareableContent(ScreenCaptureError* error)
{
    // Without monitors there is nothing to offer, so this counts as a display that does not
    // answer. An absent window list further down does not: the displays are then returned alone
    // and no error is set.
    const std::optional<QList<X11Monitors::Monitor>> monitors = X11Monitors::ofDefaultScreen(m_displayName);
    if (!monitors) {
        setError(error, ScreenCaptureError::noDisplayCode);
        return std::nullopt;
    }
    ScreenShareableContent content;
    for (const X11Monitors::Monitor& monitor : *monitors)
        content.displays.append({monitor.id, monitor.frame, monitor.name});

    // A display without a window manager that lists its clients has no
    // windows to offer.
    const auto titles = X11ClientWindowTitles(m_displayName).read(X11ShortConnection::defaultBudget);
    if (!titles)
        return content;
    X11ShortConnection x(m_displayName);
    if (!x.isOpen()) {
        setError(error, ScreenCaptureError::noDisplayCode);
        return std::nullopt;
    }
    xcb_connection_t* xcb = x.xcb();
    const xcb_atom_t typeAtom = x.existingAtom("_NET_WM_WINDOW_TYPE");
    const xcb_atom_t stateAtom = x.existingAtom("_NET_WM_STATE");
    const xcb_atom_t hiddenAtom = x.existingAtom("_NET_WM_STATE_HIDDEN");
    // Only type names that the server already knows are collected; no window can carry one that
    // was never registered.
    QSet<xcb_atom_t> desktopTypes;
    for (const char* name : desktopLayerTypes) {
        const xcb_atom_t atom = x.existingAtom(name);
        if (atom != XCB_ATOM_NONE)
            desktopTypes.insert(atom);
    }
    struct Asked {
        ClientWindowTitle title;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        xcb_get_window_attributes_cookie_t attributes;
    };
    std::vector<Asked> asked;
    // The titles come topmost first; the content lists the bottom first.
    for (auto it = titles->crbegin(); it != titles->crend(); ++it) {
        // The questions about all windows go out together and are answered in the loop below,
        // which saves a wait for each window.
        asked.push_back({*it, xcb_get_geometry(xcb, it->id), xcb_translate_coordinates(xcb, it->id, x.root(), 0, 0),
                         xcb_get_window_attributes(xcb, it->id)});
    }
    for (const Asked& window : asked) {
        const auto geometry = x.reply<xcb_get_geometry_reply_t>(window.geometry.sequence);
        // A window's own position is relative to its parent, often a window manager's frame;
        // translating its corner to the root gives the place on screen.
        const auto origin = x.reply<xcb_translate_coordinates_reply_t>(window.origin.sequence);
        const auto attributes = x.reply<xcb_get_window_attributes_reply_t>(window.attributes.sequence);
        if (!geometry || !origin || !attributes)
            continue; // gone meanwhile
        ScreenContentWindow entry;
        entry.id = window.title.id;
        entry.pid = window.title.pid.value_or(0);
        entry.title = window.title.title;
        // The class is preferred as the application's name, with the instance as fallback. A
        // window that names no process gets pid 0 above.
        entry.applicationName = window.title.wmClass.isEmpty() ? window.title.wmClassInstance : window.title.wmClass;
        entry.frame = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        entry.onScreen = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        if (const auto types = x.property32(entry.id, typeAtom, XCB_ATOM_ATOM, 16)) {
            for (const quint32 type : *types) {
                // A window may list several types in order of preference; a single desktop type
                // among them is enough for layer 1.
                if (desktopTypes.contains(type))
                    entry.layer = 1;
            }
        }
        if (const auto states = x.property32(entry.id, stateAtom, XCB_ATOM_ATOM, 32)) {
            // A window manager may keep a minimised window mapped and only mark it hidden, so
            // being viewable is not enough to count as on screen.
            if (hiddenAtom != XCB_ATOM_NONE && std::find(states->cbegin(), states->cend(), hiddenAtom) != states->cend())
                entry.onScreen = false;
        }
        content.windows.append(entry);
    }
    return content;
}

bool X11ScreenFrameStreams::canExcludeWindows()
{
    X11ShortConnection x(m_displayName);
    // A display that cannot be reached answers false as well, so false does not tell the two
    // apart.
    return x.isOpen() && compositeOn(x);
}

std::unique_ptr<ScreenFrameStream> X11ScreenFrameStreams::createStream(const ScreenStreamConfiguration& configuration,
                                                                       ScreenCaptureError* error)
{
    // These bounds are what the stream builds on: no empty frames, sides that keep the byte count
    // within 64 bits, and a rate the frame interval can be divided by.
    if (configuration.size.width() < 2 || configuration.size.height() < 2 || configuration.size.width() > 65536
        || configuration.size.height() > 65536 || configuration.maximumFramesPerSecond < 1) {
        setError(error, ScreenCaptureError::grabFailedCode);
        return nullptr;
    }
    QRect displayRect;
    X11ShortConnection x(m_displayName);
    if (!x.isOpen()) {
        setError(error, ScreenCaptureError::noDisplayCode);
        return nullptr;
    }
    if (configuration.target == ScreenStreamConfiguration::Target::display) {
        const auto monitors = X11Monitors::ofDefaultScreen(m_displayName);
        if (!monitors) {
            setError(error, ScreenCaptureError::noDisplayCode);
            return nullptr;
        }
        const auto found = std::find_if(monitors->cbegin(), monitors->cend(),
                                        [&](const X11Monitors::Monitor& monitor) { return monitor.id == configuration.id; });
        if (found == monitors->cend()) {
            setError(error, ScreenCaptureError::targetGoneCode);
            return nullptr;
        }
        // The monitor's place is taken once, here, and stays fixed for the life of the stream. For
        // a window it remains empty and is not used, as the stream reads the window's own
        // geometry.
        displayRect = found->frame;
    } else {
        const auto attributes = x.reply<xcb_get_window_attributes_reply_t>(
            xcb_get_window_attributes(x.xcb(), configuration.id).sequence);
        // A window that is unmapped, or inside an unmapped parent, has no pixels to start with and
        // is refused like one that is gone.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
            setError(error, ScreenCaptureError::targetGoneCode);
            return nullptr;
        }
    }
    // open() tests this again on start, because the display may have changed in the meantime.
    // Testing here as well gives the caller the reason before any stream exists.
    if (configuration.excludesWindows() && !compositeOn(x)) {
        setError(error, ScreenCaptureError::excludeUnavailableCode);
        return nullptr;
    }
    return std::make_unique<X11ScreenFrameStream>(m_displayName, configuration, displayRect);
}

} // namespace pierlane
