// Owns the X11 clipboard for the clipboard tests, the way an application
// would, until it is ended:
//   pierlane_clipboard_writer [--application NAME] --item FILE
//     writes what copying the history item in FILE (a binary property list)
//     back puts on the clipboard, marker included;
//   pierlane_clipboard_writer [--application NAME] --raw TYPE FILE [--raw ...]
//     writes one item with the given data and no marker.
// With --take-over, the first time another program reads the data, a second
// connection takes the clipboard away before the data is handed over, so the
// reader sees the owner change in the middle of its read.
// With --application, a window of that class exists beside the clipboard's
// own owner window, as in any Qt application. Prints "ready" once it owns the
// clipboard.

#include "clipboard/ClipboardManagerItem.h"
#include "clipboard/ClipboardManagerTransfer.h"
#include "platform/PropertyList.h"
#include "platform/linux/X11Pasteboard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QMimeData>
#include <QFile>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace pierlane;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the CLIPBOARD selection with a window of a new connection, and waits
// until the server has done it. The connection stays open.
void takeOverClipboard()
{
    xcb_connection_t* xcb = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(xcb))
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data;
    const xcb_window_t window = xcb_generate_id(xcb);
    xcb_create_window(xcb, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const char* name = "CLIPBOARD";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, false, uint16_t(std::strlen(name)), name), nullptr);
    if (!atom)
        return;
    xcb_set_selection_owner(xcb, window, atom->atom, XCB_CURRENT_TIME);
    std::free(atom);
    std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));
}

class TakeOverData : public QMimeData {
protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        if (!m_taken) {
            m_taken = true;
            takeOverClipboard();
        }
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    mutable bool m_taken = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const qsizetype application = arguments.indexOf(QStringLiteral("--application"));
    if (application >= 0 && application + 1 < arguments.size())
        QCoreApplication::setApplicationName(arguments.at(application + 1));
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);

    std::unique_ptr<QWindow> window;
    if (application >= 0) {
        window = std::make_unique<QWindow>();
        window->create();
    }

    QList<PasteboardItem> items;
    const qsizetype itemAt = arguments.indexOf(QStringLiteral("--item"));
    if (itemAt >= 0 && itemAt + 1 < arguments.size()) {
        const std::optional<QVariant> record = PropertyList::parse(fileBytes(arguments.at(itemAt + 1)));
        const std::optional<ClipboardManagerItem> item =
            record ? ClipboardManagerItem::fromPropertyList(*record) : std::nullopt;
        if (!item)
            return 3;
        items = ClipboardManagerTransfer::copyItems(*item);
    } else {
        PasteboardItem raw;
        for (qsizetype i = 0; i + 2 < arguments.size(); ++i) {
            if (arguments.at(i) == QLatin1String("--raw"))
                raw.insert(arguments.at(i + 1), fileBytes(arguments.at(i + 2)));
        }
        items = {raw};
    }
    if (arguments.contains(QStringLiteral("--take-over"))) {
        auto* data = new TakeOverData;
        for (auto it = items.first().begin(); it != items.first().end(); ++it)
            data->setData(it.key(), it.value());
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    } else {
        X11Pasteboard pasteboard;
        if (!pasteboard.write(items))
            return 4;
    }
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    return app.exec();
}
