#pragma once

// The X11 CLIPBOARD selection through Qt's clipboard: needs a
// QGuiApplication on the xcb platform. The change count starts where the
// caller says and grows with every change of the selection's owner that Qt
// announces (XFixes owner notices) and with every owner window seen to
// differ from the last one seen. The content's data is read through Qt,
// except when the owner offers more targets than are read
// (X11SelectionTargets): then each representation is asked of the owner
// straight (X11SelectionData), since Qt would first read the whole list.

#include "platform/Pasteboard.h"
#include "platform/linux/X11SelectionTargets.h"

namespace pierlane {

class X11Pasteboard : public Pasteboard {
    Q_OBJECT
public:
    explicit X11Pasteboard(qint64 initialCount = 0, QObject* parent = nullptr);

    // Whether $DISPLAY accepts a connection (checked without Qt, which ends
    // the process when it cannot connect).
    static bool displayReachable();

    QString name() const override { return QStringLiteral("CLIPBOARD"); }
    qint64 changeCount() override;
    // Read on a connection of its own, bounded (X11SelectionTargets).
    QStringList types() override;
    std::function<QStringList()> typesReader() override;
    std::optional<QList<QStringList>> itemTypes() override;
    std::optional<QByteArray> data(int index, const QString& type) override;
    std::optional<QString> ownerIdentifier() override;
    bool write(const QList<PasteboardItem>& items) override;
    // True when the display has XFixes, through which Qt follows the
    // selection's owner.
    bool announcesChanges() const override { return m_announces; }

private:
    void noteChange();
    quint32 currentOwner() const;
    QList<QByteArray> fileURLs();
    // The owner's target list for the content of now (read again once the
    // count has moved); empty while the content is this program's own.
    const X11SelectionTargets::Listing& listing();
    // The data of `type` asked of the owner straight, for a target list too
    // long for Qt to read in time: Qt reads the whole list before any data.
    std::optional<QByteArray> ownerData(const QString& type);
    // The data of `type` on the only item: straight from the owner when its
    // target list is too long, else through Qt.
    std::optional<QByteArray> itemData(const QString& type);

    qint64 m_count = 0;
    quint32 m_owner = 0;
    bool m_announces = false;
    qint64 m_urisCount = -1; // the count `m_uris` was read at
    QList<QByteArray> m_uris;
    qint64 m_listingCount = -1; // the count `m_listing` was read at
    X11SelectionTargets::Listing m_listing;
};

} // namespace pierlane
