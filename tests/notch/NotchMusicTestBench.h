#pragma once

// The notch's music tab over a real now-playing service fed JSON lines by an
// in-memory helper (its stream, its "get" replies and its "send"/"seek"
// runs), a folder of real desktop entries for the installed players and an
// in-memory workspace that records what is opened.

#include "notch/NotchMusicContent.h"
#include "music/NowPlayingService.h"
#include "platform/memory/MemoryWorkspace.h"
#include "support/TestEnvironment.h"
#include "widgets/kit/AlignedTimeline.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace pierlane::testsupport {

class NotchMusicFedStream final : public NowPlayingStreamRun {
public:
    void feed(const QByteArray& bytes) { emit output(bytes); }
};

class NotchMusicCommandRun final : public MediaCommandRun {
public:
    void exit(int status) { emit finished(status); }
};

// A fixed moment, so that progress and skips do not depend on the clock.
inline QDateTime notchMusicNow()
{
    return QDateTime::fromString(QStringLiteral("2026-05-01T12:00:00Z"), Qt::ISODate);
}

struct NotchMusicBench {
    const QString program = QStringLiteral("/opt/pierlane/bin/pierlane");
    QTemporaryDir applications{privateRoot() + QStringLiteral("/apps-XXXXXX")};
    MemoryWorkspace workspace;
    std::unique_ptr<NowPlayingService> service;
    std::vector<QPointer<NotchMusicFedStream>> streams;
    std::vector<QStringList> launches;
    std::mutex replyMutex;
    QByteArray reply; // the helper's "get" answer: the current item
    int showLyricsCalls = 0;
    int detachCalls = 0;

    NotchMusicBench()
    {
        service = std::make_unique<NowPlayingService>(
            [this] { return program; },
            [this](const QString&, const QStringList&) -> std::unique_ptr<NowPlayingStreamRun> {
                auto run = std::make_unique<NotchMusicFedStream>();
                streams.emplace_back(run.get());
                return run;
            });
        service->setCommandRuns(
            [this](const QString&, const QStringList&, double) -> std::optional<QByteArray> {
                std::lock_guard lock(replyMutex);
                return reply;
            },
            [this](const QString&, const QStringList& arguments) -> std::unique_ptr<MediaCommandRun> {
                launches.push_back(arguments);
                return std::make_unique<NotchMusicCommandRun>();
            });
        service->setCommandScheduler([](std::chrono::milliseconds, std::function<void()>) {});
        service->start();
    }

    // Publishes an item through the helper's stream (and as its "get" reply).
    void play(const QJsonObject& item)
    {
        {
            std::lock_guard lock(replyMutex);
            reply = QJsonDocument(item).toJson(QJsonDocument::Compact);
        }
        streams.back()->feed(QByteArray(R"({"payload":)") + QJsonDocument(item).toJson(QJsonDocument::Compact) + "}\n");
    }
    void stopPlaying() { streams.back()->feed(R"({"payload":null})" "\n"); }

    // A desktop entry for an installed application.
    void install(const QString& id, const QString& name)
    {
        QFile file(applications.path() + QLatin1Char('/') + id);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=/bin/true\n");
    }

    std::unique_ptr<NotchMusicContent> make(bool preview = false, bool withActions = true,
                                            std::optional<PlayingItem> sample = std::nullopt)
    {
        auto content = std::make_unique<NotchMusicContent>(
            service.get(), preview, std::move(sample), QImage(),
            withActions ? std::function<void()>([this] { ++showLyricsCalls; }) : std::function<void()>(),
            withActions ? std::function<void()>([this] { ++detachCalls; }) : std::function<void()>());
        content->setWorkspace(&workspace);
        const QString folder = applications.path();
        content->setApplicationIndex([folder] { return DesktopEntryIndex::scan({folder}, QStringLiteral("C")); });
        content->schedule()->setClock(notchMusicNow);
        content->resize(432, 160);
        return content;
    }

    // The positions (seconds) the helper was asked to seek to, in order.
    std::vector<double> seeks() const
    {
        std::vector<double> found;
        for (const QStringList& words : launches) {
            const qsizetype at = words.indexOf(QStringLiteral("seek"));
            if (at >= 0 && at + 1 < words.size())
                found.push_back(words.at(at + 1).toLongLong() / 1'000'000.0);
        }
        return found;
    }
};

// An item of the music player the tests use.
inline QJsonObject notchMusicItem(bool playing, double elapsed = 30, std::optional<double> duration = 200.0,
                                  const QString& title = QStringLiteral("Blue"))
{
    QJsonObject item{{QStringLiteral("title"), title},
                     {QStringLiteral("artist"), QStringLiteral("Band")},
                     {QStringLiteral("album"), QStringLiteral("Record")},
                     {QStringLiteral("bundleIdentifier"), QStringLiteral("spotify.desktop")},
                     {QStringLiteral("playing"), playing},
                     {QStringLiteral("elapsedTime"), elapsed},
                     {QStringLiteral("timestamp"), notchMusicNow().toString(Qt::ISODate)}};
    if (duration)
        item.insert(QStringLiteral("duration"), *duration);
    return item;
}

} // namespace pierlane::testsupport
