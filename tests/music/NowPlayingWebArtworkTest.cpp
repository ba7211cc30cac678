// Covers named by an https address: the now-playing service fetches them
// through the network access it was handed, off the main thread, and shows
// the picture; files' bytes still come inside the item, other schemes are
// never fetched, and without a network access nothing is fetched at all.
// The "network" here is a loopback server behind the handed-in fetch.
#include "music/NowPlayingService.h"
#include "platform/linux/QtHttpTransport.h"

#include "support/TestEnvironment.h"
#include "widgets/personal/LoopbackHttpServer.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::LoopbackHttpServer;
using pierlane::testsupport::waitUntil;

namespace {

// Has no way to end, so in these tests a run stops only through the service.
class WebArtworkRun final : public NowPlayingStreamRun {
public:
    void feed(const QByteArray& bytes) { emit output(bytes); }
};

// The launch function writes to this object, so it has to be declared before the service and
// outlive it.
struct WebArtworkHelper {
    // Null until a start launches a run, which is why the tests assert it before feeding.
    QPointer<WebArtworkRun> run;

    std::unique_ptr<NowPlayingService> makeService()
    {
        return std::make_unique<NowPlayingService>(
            [] { return QStringLiteral("/opt/pierlane/bin/pierlane"); },
            [this](const QString&, const QStringList&) -> std::unique_ptr<NowPlayingStreamRun> {
                auto created = std::make_unique<WebArtworkRun>();
                run = created.get();
                return created;
            });
    }
};

// One flat colour in a lossless format, so a test can tell which cover is shown by comparing a
// single pixel exactly.
QByteArray webArtworkPng(QColor colour)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The extra text is pasted in right after the playing value, so it must be empty or begin with its
// own comma, as in ,"artworkURL":"…". Empty text gives a track without a cover.
QByteArray webArtworkLine(const QString& title, const QString& extra)
{
    return QStringLiteral(R"({"payload":{"title":"%1","bundleIdentifier":"org.kde.elisa.desktop","playing":true%2}})"
                          "\n")
        .arg(title, extra)
        .toUtf8();
}

// The handed-in network: an https address of the covers host is answered
// by the loopback server under the same path; every address asked for is
// noted.
struct LoopbackNetwork {
    LoopbackHttpServer server;
    // Shared with every copy of the fetch function, as is the mutex, so a fetch on another thread
    // does not reach back into this object.
    std::shared_ptr<std::vector<QString>> asked = std::make_shared<std::vector<QString>>();
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();

    ArtworkFetch fetch() const
    {
        // Worked out once on the calling thread; the fetch itself then needs only this copy and
        // never touches the server object.
        const QUrl base = server.url(QStringLiteral("/"));
        auto http = std::make_shared<QtHttpTransport>();
        return [base, http, asked = asked, mutex = mutex](const QUrl& address, const ArtworkLimits& limits,
                                                   const std::shared_ptr<std::atomic<bool>>& cancelled) {
            {
                // The lock covers only the note, not the request below, so the addresses can be
                // read while a slow fetch is still running.
                std::lock_guard lock(*mutex);
                asked->push_back(address.toString());
            }
            QUrl local = base;
            local.setPath(address.path());
            // The transport is passed as a bare pointer and is kept alive by the captured shared
            // pointer. The cancel flag has to be passed on, or the service could not break off a
            // fetch that hangs.
            return ArtworkLoader::readHttp(http.get(), local, limits, cancelled);
        };
    }
    std::vector<QString> addresses() const
    {
        // Returns a copy made under the lock, so the caller can compare it while fetches go on
        // adding.
        std::lock_guard lock(*mutex);
        return *asked;
    }
};

} // namespace

TEST(NowPlayingWebArtwork, AnHttpsCoverIsFetchedOnceAndShown)
{
    LoopbackNetwork network;
    ASSERT_TRUE(network.server.listening());
    network.server.setAnswer(LoopbackHttpServer::answer(200, webArtworkPng(QColor(Qt::blue))));
    WebArtworkHelper helper;
    auto service = helper.makeService();
    // Handed over before the start, so the first item already finds a way to fetch its cover.
    service->setArtworkFetch(network.fetch());
    service->start();
    ASSERT_TRUE(helper.run);

    helper.run->feed(
        webArtworkLine(QStringLiteral("Blue"), QStringLiteral(R"(,"artworkURL":"https://covers.example/art/blue.png")")));
    ASSERT_TRUE(waitUntil([&] { return !service->artwork().isNull(); }, 15000));
    EXPECT_EQ(service->artwork().pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_TRUE(service->palette().has_value());
    // Has to stop the test on failure, since the next check reads the first request.
    ASSERT_EQ(network.server.requests().size(), 1);
    EXPECT_EQ(network.server.requests().first().path, QByteArray("/art/blue.png"));
    // The server sees just the path, so the full address the service asked for is checked from the
    // noted list.
    EXPECT_EQ(network.addresses(), std::vector<QString>{QStringLiteral("https://covers.example/art/blue.png")});

    // A later update of the same track with the same cover fetches nothing.
    helper.run->feed(QByteArray(R"({"diff":true,"payload":{"elapsedTime":12}})") + "\n");
    // The diff changes only the elapsed time, so title and cover address stay the same. The wait
    // gives an unwanted second request time to arrive.
    testsupport::spinFor(300);
    EXPECT_EQ(network.server.requests().size(), 1);
    EXPECT_FALSE(service->artwork().isNull());

    // A track without a cover clears it.
    helper.run->feed(webArtworkLine(QStringLiteral("Plain"), QString()));
    ASSERT_TRUE(waitUntil([&] { return service->artwork().isNull(); }, 5000));
    service->finishShutdown();
}

TEST(NowPlayingWebArtwork, OnlyHttpsIsFetchedAndAFileCoverStaysInTheItem)
{
    // Red inside the item, blue from the server: the colour shown tells which source won.
    const QString redCover = QString::fromLatin1(webArtworkPng(QColor(Qt::red)).toBase64());
    struct Case {
        const char* name;
        QString extra;
        bool shown;
        QColor colour;
    };
    const Case cases[] = {
        {"plain http", QStringLiteral(R"(,"artworkURL":"http://covers.example/art/a.png")"), false, {}},
        {"ftp", QStringLiteral(R"(,"artworkURL":"ftp://covers.example/art/a.png")"), false, {}},
        {"file bytes win over an address",
         QStringLiteral(R"(,"artworkData":"%1","artworkURL":"https://covers.example/art/a.png")").arg(redCover), true,
         QColor(Qt::red)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackNetwork network;
        ASSERT_TRUE(network.server.listening());
        network.server.setAnswer(LoopbackHttpServer::answer(200, webArtworkPng(QColor(Qt::blue))));
        WebArtworkHelper helper;
        auto service = helper.makeService();
        service->setArtworkFetch(network.fetch());
        service->start();
        ASSERT_TRUE(helper.run);
        helper.run->feed(webArtworkLine(QStringLiteral("Song"), c.extra));
        // A refused cover address does not cost the track its place; the item is still published.
        ASSERT_TRUE(service->item().has_value());
        if (c.shown) {
            ASSERT_TRUE(waitUntil([&] { return !service->artwork().isNull(); }, 5000));
            EXPECT_EQ(service->artwork().pixelColor(5, 5), c.colour);
        } else {
            // There is no event to wait for when nothing should happen, so a fixed time has to
            // pass before checking.
            testsupport::spinFor(500);
            EXPECT_TRUE(service->artwork().isNull());
        }
        // No address was noted even for http and ftp, so the service refuses them before it calls
        // the handed-in fetch.
        EXPECT_TRUE(network.addresses().empty());
        EXPECT_EQ(network.server.requests().size(), 0);
        service->finishShutdown();
    }
}

TEST(NowPlayingWebArtwork, WithoutANetworkAccessNoCoverIsFetched)
{
    LoopbackNetwork network;
    ASSERT_TRUE(network.server.listening());
    network.server.setAnswer(LoopbackHttpServer::answer(200, webArtworkPng(QColor(Qt::blue))));
    WebArtworkHelper helper;
    auto service = helper.makeService();
    // Started without a setArtworkFetch call, the one difference from the fetching tests.
    service->start();
    ASSERT_TRUE(helper.run);
    helper.run->feed(webArtworkLine(QStringLiteral("Blue"), QStringLiteral(R"(,"artworkURL":"https://covers.example/b.png")")));
    ASSERT_TRUE(service->item().has_value());
    // The address is still read and kept in the item, so the missing cover comes from the missing
    // network and not from a lost field.
    EXPECT_EQ(service->item()->artworkURL, QStringLiteral("https://covers.example/b.png"));
    testsupport::spinFor(500);
    EXPECT_TRUE(service->artwork().isNull());
    // Counts connections and not requests, so even one opened without sending anything would fail.
    EXPECT_EQ(network.server.connections(), 0);
    service->finishShutdown();
}

TEST(NowPlayingWebArtwork, AServerThatNeverAnswersDoesNotHoldUpTheServiceGoingAway)
{
    LoopbackNetwork network;
    ASSERT_TRUE(network.server.listening());
    // An empty answer keeps the connection open with no reply.
    network.server.setAnswer(QByteArray());
    WebArtworkHelper helper;
    auto service = helper.makeService();
    service->setArtworkFetch(network.fetch());
    service->start();
    ASSERT_TRUE(helper.run);
    helper.run->feed(webArtworkLine(QStringLiteral("Slow"), QStringLiteral(R"(,"artworkURL":"https://covers.example/slow.png")")));
    // Waits until the request has reached the server, so the fetch is really under way when the
    // service is destroyed.
    ASSERT_TRUE(waitUntil([&] { return network.server.requests().size() == 1; }, 5000));
    QElapsedTimer going;
    going.start();
    // Destroyed without finishShutdown, so the destructor alone has to end the pending fetch.
    service.reset();
    // The fetch's own time-out is ten seconds; going away cancels it.
    EXPECT_LT(going.elapsed(), 2000);
}
