#pragma once

// The X11 CLIPBOARD selection through Qt's clipboard: needs a
// QGuiApplication on the xcb platform. The change count starts where the
// caller says and grows with every change of the selection's owner that Qt
// announces (XFixes owner notices) and with every owner window seen to
// differ from the last one seen.

#include "platform/Pasteboard.h"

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

private:
    void noteChange();
    quint32 currentOwner() const;
    QList<QByteArray> fileURLs();

    qint64 m_count = 0;
    quint32 m_owner = 0;
    qint64 m_urisCount = -1; // the count `m_uris` was read at
    QList<QByteArray> m_uris;
};

} // namespace pierlane
