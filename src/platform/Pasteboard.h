#pragma once

// The system pasteboard (on X11 the CLIPBOARD selection): its change count,
// its types, its items and their data, who owns the content, and writing new
// content. Reading data may ask the owning program, so each representation
// is read only on request.
//
// X11 has one list of targets per selection, not pasteboard items: a
// backend presents the content as one item with every target, except that a
// "text/uri-list" becomes one item per URL (the first item also carrying the
// other targets), so that several copied files are several items.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pierlane {

// One pasteboard item to write: data by type.
using PasteboardItem = QMap<QString, QByteArray>;

class Pasteboard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The pasteboard's name ("CLIPBOARD").
    virtual QString name() const = 0;
    // Grows by at least one whenever the content changes (another program
    // took the selection, or this one wrote).
    virtual qint64 changeCount() = 0;
    // Every type the content offers, in the owner's order.
    virtual QStringList types() = 0;
    // A reading of types() that may run on any thread, for a caller on the
    // main thread that must not wait for the owner: a backend whose owner
    // answers slowly reads when the function runs; this one gives the types
    // of the moment it was asked for.
    virtual std::function<QStringList()> typesReader()
    {
        return [list = types()] { return list; };
    }
    // The type list of each item; nothing when the pasteboard gives no items.
    virtual std::optional<QList<QStringList>> itemTypes() = 0;
    // The data of `type` on item `index`; nothing when it cannot be read.
    virtual std::optional<QByteArray> data(int index, const QString& type) = 0;
    // Who owns the content: on X11 the class part of the owner's WM_CLASS;
    // nothing when unknown.
    virtual std::optional<QString> ownerIdentifier() = 0;
    // Replaces the content with `items`; whether it was written.
    virtual bool write(const QList<PasteboardItem>& items) = 0;
    // Whether `changed` comes for every change of the content, so that a
    // watcher needs no timer to notice one (X11 announces each new owner of
    // the selection; a pasteboard that only counts would have to be polled).
    virtual bool announcesChanges() const { return false; }

signals:
    // The content changed (delivered on the thread that owns the backend).
    void changed();
};

} // namespace pierlane
