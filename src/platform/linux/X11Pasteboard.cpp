/*
 * Presents the X CLIPBOARD selection as a pasteboard with a change count and numbered items. The
 * count rises when QClipboard announces a change or when changeCount() finds another owner window,
 * and the cached listing and URI list are stamped with it so that they are read again after a
 * change. Content this process owns comes from Qt's mime data; for another owner the formats come
 * from X11SelectionTargets, and the bytes from X11SelectionData or Qt, depending on the listing.
 * Writing goes through QClipboard.
 */
#include "platform/linux/X11Pasteboard.h"

#include "platform/linux/X11PinnedWindow.h"
#include "platform/linux/X11SelectionData.h"
#include "platform/linux/X11SelectionTargets.h"
#include "platform/linux/X11TextProperty.h"

#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>

namespace pierlane {

namespace {

const QString uriListType = QStringLiteral("text/uri-list");

// Costs a round trip per call. With onlyIfExists an unknown name gives XCB_ATOM_NONE instead of
// creating the atom, which also tells the caller that no client has used it.
xcb_atom_t internedAtom(xcb_connection_t* xcb, const char* name, bool onlyIfExists)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, onlyIfExists, uint16_t(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// The class part of a window's WM_CLASS ("instance\0class\0").
std::optional<QString> windowClass(xcb_connection_t* xcb, xcb_window_t window)
{
    const QByteArray bytes = propertyBytes(
        xcb, xcb_get_property(xcb, false, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, propertyLength));
    // For "xterm\0XTerm\0" the first zero is at 5, so decodeText() gets the bytes from 6 on: the
    // class XTerm with its closing zero. A value without any zero has no class part.
    const qsizetype split = bytes.indexOf('\0');
    if (split < 0)
        return std::nullopt;
    const QString className = decodeText(bytes.mid(split + 1), XCB_ATOM_STRING);
    if (className.isEmpty())
        return std::nullopt;
    return className;
}

// The WM_CLASS class of a top-level or managed window created by the client
// that created `window`.
std::optional<QString> sameClientClass(xcb_connection_t* xcb, xcb_window_t window)
{
    const xcb_setup_t* setup = xcb_get_setup(xcb);
    const xcb_screen_t* screen = setup ? xcb_setup_roots_iterator(setup).data : nullptr;
    if (!screen || setup->resource_id_mask == 0)
        return std::nullopt;
    // The server gives each client its own id base; the mask covers the bits the client fills
    // itself. With mask 0x001fffff, window 0x03a00007 has base 0x03a00000: 0x03a00010 belongs to
    // the same client, 0x03c00010 to another.
    const quint32 clientBase = window & ~setup->resource_id_mask;
    QList<xcb_window_t> candidates;
    if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(xcb, xcb_query_tree(xcb, screen->root), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            candidates.append(children[i]);
        std::free(tree);
    }
    // Window managers often wrap application windows in frames of their own, so the root's
    // children may not include them; the managed list adds them. A window in both lists is merely
    // asked twice.
    const xcb_atom_t clientList = internedAtom(xcb, "_NET_CLIENT_LIST", true);
    if (clientList != XCB_ATOM_NONE) {
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(
                xcb, xcb_get_property(xcb, false, screen->root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr)) {
            // The value length is in bytes, hence the division by 4, while the 4096 in the request
            // counts 32-bit units, so up to 4096 windows are read.
            if (reply->format == 32) {
                const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
                for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                    candidates.append(windows[i]);
            }
            std::free(reply);
        }
    }
    for (const xcb_window_t candidate : candidates) {
        if (candidate == window || (candidate & ~setup->resource_id_mask) != clientBase)
            continue;
        if (std::optional<QString> found = windowClass(xcb, candidate))
            return found;
    }
    return std::nullopt;
}

} // namespace

X11Pasteboard::X11Pasteboard(qint64 initialCount, QObject* parent)
    : Pasteboard(parent)
    , m_count(initialCount)
{
    // Recorded at the start so that the first changeCount() does not take the owner already there
    // for a change.
    m_owner = currentOwner();
    if (xcb_connection_t* xcb = qtXcbConnection()) {
        // The reply belongs to xcb's cache and must not be freed, unlike those read in
        // internedAtom() and currentOwner().
        const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(xcb, &xcb_xfixes_id);
        m_announces = xfixes && xfixes->present;
    }
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        // QClipboard also reports the primary selection (text marked with the mouse) here; it must
        // not raise the count.
        connect(clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode != QClipboard::Clipboard)
                return;
            // The owner of now is the one announced: reading the count next
            // does not take it for a second change.
            m_owner = currentOwner();
            noteChange();
        });
    }
}

bool X11Pasteboard::displayReachable()
{
    // Uses a connection of its own, so it works before a QGuiApplication exists. A failed
    // connection is also an object that xcb_disconnect has to free.
    xcb_connection_t* xcb = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb && !xcb_connection_has_error(xcb);
    if (xcb)
        xcb_disconnect(xcb);
    return reachable;
}

void X11Pasteboard::noteChange()
{
    ++m_count;
    emit changed();
}

quint32 X11Pasteboard::currentOwner() const
{
    xcb_connection_t* xcb = qtXcbConnection();
    if (!xcb)
        return 0;
    const xcb_atom_t selection = internedAtom(xcb, "CLIPBOARD", false);
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(xcb, xcb_get_selection_owner(xcb, selection), nullptr);
    if (!reply)
        return 0;
    // A selection without an owner also gives 0, so callers cannot tell it from a missing
    // connection or reply.
    const quint32 owner = reply->owner;
    std::free(reply);
    return owner;
}

qint64 X11Pasteboard::changeCount()
{
    // Outside a running event loop (a helper child reading once), Qt's owner
    // notices wait in the queue: take them in now.
    if (QThread::currentThread()->loopLevel() == 0)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const quint32 owner = currentOwner();
    // Catches a new owner before Qt's notice arrives. A second copy by the same window looks
    // unchanged here and is counted through the notice alone. m_owner is set before noteChange()
    // so that a slot of changed() which calls back in does not count the change twice.
    if (owner != m_owner) {
        m_owner = owner;
        noteChange();
    }
    return m_count;
}

namespace {

// Our own content is listed by Qt at no cost; asking the server for it here
// would wait for this very thread to answer.
bool ownsHere()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && QThread::currentThread() == clipboard->thread() && clipboard->ownsClipboard();
}

} // namespace

QStringList X11Pasteboard::types()
{
    if (ownsHere()) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        return data ? data->formats() : QStringList();
    }
    // The count is taken before the read: if the selection changes meanwhile, the stamp is already
    // old and listing() reads again.
    m_listingCount = changeCount();
    m_listing = X11SelectionTargets::readListing();
    return m_listing.formats;
}

const X11SelectionTargets::Listing& X11Pasteboard::listing()
{
    // Returns a reference to the cached member, which a later call may overwrite. While the
    // content is our own the cache is emptied and its stamp set to -1, so the listing is read anew
    // once another client takes over.
    const qint64 count = changeCount();
    if (ownsHere()) {
        m_listing = {};
        m_listingCount = -1;
    } else if (m_listingCount != count) {
        m_listingCount = count;
        m_listing = X11SelectionTargets::readListing();
    }
    return m_listing;
}

std::optional<QByteArray> X11Pasteboard::ownerData(const QString& type)
{
    const X11SelectionTargets::Listing& offered = listing();
    // Plain text in UTF-8 first, else in Latin-1 (STRING).
    const bool text = type == QLatin1String("text/plain");
    const QList<QByteArray> candidates = text
        ? QList<QByteArray>{"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING"}
        : QList<QByteArray>{type.toUtf8()};
    // The first candidate the owner offers decides: if reading it fails or gives no bytes, the
    // later ones are not tried.
    for (const QByteArray& target : candidates) {
        if (!offered.targets.contains(target))
            continue;
        const std::optional<X11SelectionData::Answer> answer = X11SelectionData::read(target);
        if (!answer || answer->bytes.isEmpty())
            return std::nullopt;
        // Latin-1 bytes are recoded so that callers get UTF-8 text: the byte E9 becomes C3 A9.
        if (text && answer->type == "STRING")
            return QString::fromLatin1(answer->bytes).toUtf8();
        return answer->bytes;
    }
    return std::nullopt;
}

std::optional<QByteArray> X11Pasteboard::itemData(const QString& type)
{
    if (listing().cut)
        return ownerData(type);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // Keeps a format that is absent (no value) apart from one that is present but empty.
    if (!data || !data->hasFormat(type))
        return std::nullopt;
    return data->data(type);
}

std::function<QStringList()> X11Pasteboard::typesReader()
{
    // Captures nothing, so the returned function does not depend on this object staying alive.
    return [] { return X11SelectionTargets::read(); };
}

QList<QByteArray> X11Pasteboard::fileURLs()
{
    const qint64 count = changeCount();
    if (m_urisCount == count)
        return m_uris;
    m_uris.clear();
    // Stamped with the count from before the read, as itemData() may itself notice a change; the
    // next call then parses again. An empty result is cached too.
    m_urisCount = count;
    const QList<QByteArray> lines = itemData(uriListType).value_or(QByteArray()).split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Comment lines and blank lines carry no URL.
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        m_uris.append(line);
    }
    return m_uris;
}

std::optional<QList<QStringList>> X11Pasteboard::itemTypes()
{
    // The list read for this very change is not asked of the owner again:
    // a copy soon replaced must be read quickly.
    const QStringList all = ownsHere() || m_listingCount != changeCount() ? types() : listing().formats;
    if (all.isEmpty())
        return QList<QStringList>();
    QList<QStringList> items{all};
    if (all.contains(uriListType)) {
        const qsizetype count = fileURLs().size();
        // Starts at 1 because item 0, with the full type list, stands for the first URL. Three
        // files give one full item and two that carry just the URI list; a list without URLs still
        // gives one item.
        for (qsizetype i = 1; i < count; ++i)
            items.append(QStringList{uriListType});
    }
    return items;
}

std::optional<QByteArray> X11Pasteboard::data(int index, const QString& type)
{
    if (index < 0)
        return std::nullopt;
    // URLs are numbered across items, while any other type belongs to item 0, matching what
    // itemTypes() lists. Empty bytes are answered like a missing type.
    if (type == uriListType) {
        const QList<QByteArray> uris = fileURLs();
        if (index < uris.size())
            return uris.at(index);
        return std::nullopt;
    }
    if (index != 0)
        return std::nullopt;
    const std::optional<QByteArray> bytes = itemData(type);
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    return bytes;
}

std::optional<QString> X11Pasteboard::ownerIdentifier()
{
    xcb_connection_t* xcb = qtXcbConnection();
    const quint32 owner = currentOwner();
    if (!xcb || owner == 0)
        return std::nullopt;
    // Tried from the surest to the widest: the owner window itself, then its client leader, then
    // any window sharing its id base.
    if (std::optional<QString> found = windowClass(xcb, owner))
        return found;
    // Toolkits often own the selection with a hidden window of their own;
    // the client leader names the application.
    const xcb_atom_t leaderAtom = internedAtom(xcb, "WM_CLIENT_LEADER", true);
    if (leaderAtom == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        xcb, xcb_get_property(xcb, false, owner, leaderAtom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t leader = XCB_WINDOW_NONE;
    if (reply) {
        // Format and length are checked before copying, as another client wrote the property and
        // may have stored less than one window id.
        if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            std::memcpy(&leader, xcb_get_property_value(reply), sizeof leader);
        std::free(reply);
    }
    if (leader != XCB_WINDOW_NONE && leader != owner) {
        if (std::optional<QString> found = windowClass(xcb, leader))
            return found;
    }
    // Qt owns the selection with a bare window; any window of the same client
    // (same resource-id base) names the application.
    return sameClientClass(xcb, owner);
}

bool X11Pasteboard::write(const QList<PasteboardItem>& items)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || items.isEmpty())
        return false;
    // One selection holds every item: the file URLs of all items become one
    // URI list, any other type comes from the first item that has it.
    auto* data = new QMimeData;
    QByteArray uris;
    for (const PasteboardItem& item : items) {
        for (auto it = item.begin(); it != item.end(); ++it) {
            if (it.key() == uriListType)
                uris += it.value() + "\r\n";
            else if (!data->hasFormat(it.key()))
                data->setData(it.key(), it.value());
        }
    }
    if (!uris.isEmpty())
        data->setData(uriListType, uris);
    // The clipboard takes over data, so it is not deleted here. The ownership question afterwards
    // tells whether the selection was really obtained.
    clipboard->setMimeData(data, QClipboard::Clipboard);
    return clipboard->ownsClipboard();
}

} // namespace pierlane
