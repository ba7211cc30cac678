#pragma once

// A store on in-memory user defaults and an in-memory system Dock, with its
// document in a private folder of its own.

#include "dock/model/DockStore.h"
#include "platform/AppNotifications.h"
#include "platform/memory/MemorySystemDock.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace pierlane::testsupport {

// `base` showing widgets, exactly one of each of `kinds` in order.
inline DockConfiguration withWidgets(const DockConfiguration& base, const QList<WidgetKind>& kinds)
{
    DockConfiguration configuration = base;
    configuration.appLayout = DockAppLayout::widgets;
    configuration.widgets.clear();
    for (WidgetKind kind : kinds)
        configuration.widgets.append(DockWidget::create(kind));
    return configuration;
}

class DockStoreFixture : public ::testing::Test {
protected:
    // The notification centre every store of the fixture posts on and
    // listens to.
    AppNotifications notifications;
    MemoryUserDefaults defaults;
    MemorySystemDock systemDock;
    QTemporaryDir folder{privateRoot() + QStringLiteral("/store-XXXXXX")};
    // What the fixture's stores are told plays (a test's own music services
    // or a fact of its own answer it); absent: nothing plays.
    std::function<DockMusicPlayback()> musicPlayback;

    QString documentFolder() const { return folder.path() + QStringLiteral("/PierLane"); }
    QString documentPath() const { return documentFolder() + QStringLiteral("/configuration.json"); }

    DockStore::Environment environment()
    {
        DockStore::Environment environment;
        environment.defaults = &defaults;
        environment.systemDock = &systemDock;
        environment.notifications = &notifications;
        environment.musicPlayback = [this] { return musicPlayback ? musicPlayback() : DockMusicPlayback(); };
        return environment;
    }

    std::unique_ptr<DockStore> makeStore(bool preview = false)
    {
        return std::make_unique<DockStore>(preview, documentPath(), environment());
    }

    void writeDocument(const QByteArray& bytes) const
    {
        QDir().mkpath(documentFolder());
        QFile file(documentPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    void writeDocument(const QJsonObject& document) const
    {
        writeDocument(QJsonDocument(document).toJson(QJsonDocument::Compact));
    }

    QByteArray readDocument() const
    {
        QFile file(documentPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }

    QJsonObject readDocumentObject() const { return QJsonDocument::fromJson(readDocument()).object(); }
};

} // namespace pierlane::testsupport
