// The media helper's service side: where the helper is, the words of each
// run, and the one-shot snapshot read through an injected runner.
#include "music/MediaHelper.h"
#include "music/MediaHelperMpris.h"
#include "platform/memory/MemoryMediaPlayerBus.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace pierlane;

TEST(MediaHelper, IsTheRunningProgramItself)
{
    const QString path = MediaHelper::executablePath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFileInfo(path).isAbsolute());
    // Canonical paths are compared because either path may lead through a symbolic link.
    EXPECT_EQ(QFileInfo(path).canonicalFilePath(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    EXPECT_EQ(MediaHelper::arguments(MediaHelper::streamWords()),
              (QStringList{"--media-helper", "stream", "--debounce=80", "--allow-missing-title"}));
    // The word functions give a run's words without the switch; arguments() puts --media-helper in
    // front of them.
    EXPECT_EQ(MediaHelper::arguments(MediaHelper::sendWords(4)), (QStringList{"--media-helper", "send", "4"}));
    EXPECT_EQ(MediaHelper::seekWords(12500000), (QStringList{"seek", "12500000"}));
    EXPECT_EQ(MediaHelper::preflightWords(), (QStringList{"get", "--no-artwork"}));
}

// A session without a bus has no helper to run: it could only exit at once.
TEST(MediaHelper, ASessionWithoutABusHasNoHelper)
{
    // A disabled address and an unset variable are different cases: the first takes the helper
    // away, the second leaves it in place.
    const struct {
        std::optional<QByteArray> address;
        bool helper;
    } cases[] = {
        {QByteArray("disabled:owner=pierlane"), false},
        {QByteArray("unix:path=/run/user/1000/bus"), true},
        // Unset: the per-user bus, which the process found at its start.
        {std::nullopt, true},
    };
    for (const auto& c : cases) {
        testsupport::ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", c.address);
        // An empty path is the sign for "no helper", so a caller has to test for it before
        // starting anything.
        EXPECT_EQ(MediaHelper::sessionExecutablePath().isEmpty(), !c.helper) << c.address.value_or("unset").constData();
        if (c.helper) {
            EXPECT_EQ(MediaHelper::sessionExecutablePath(), MediaHelper::executablePath());
        }
    }
}

TEST(MediaHelper, CommandNumbersMapToPlayerMethods)
{
    // The numbers have a gap: 3 has no method, yet 4 and 5 do. Numbers outside the table's range,
    // such as -1 and 6, give no method either, rather than a default one.
    const struct {
        int command;
        std::optional<QString> method;
    } cases[] = {{0, QStringLiteral("Play")},     {1, QStringLiteral("Pause")},   {2, QStringLiteral("PlayPause")},
                 {3, std::nullopt},               {4, QStringLiteral("Next")},    {5, QStringLiteral("Previous")},
                 {6, std::nullopt},               {-1, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(MediaHelperMpris::commandMethod(c.command), c.method) << c.command;
}

TEST(MediaHelper, PrintedItemReadsBackTheSame)
{
    PlayingItem item;
    item.title = QStringLiteral("Song “quoted”");
    item.artist = QStringLiteral("A, B");
    item.playing = true;
    item.duration = 123.25;
    // A position of 0 is a value, not an absent field, and has to survive the round trip as such.
    item.elapsedTime = 0;
    item.processIdentifier = 4321;
    item.bundleIdentifier = QStringLiteral("spotify.desktop");
    item.artworkURL = QStringLiteral("https://i.scdn.co/image/ab67616d0000b273");
    const QByteArray bytes = QJsonDocument(MediaHelperMpris::toJson(item)).toJson(QJsonDocument::Compact);
    // Whole items are compared, so a field set above that is lost or changed on the way fails the
    // test. The curly quotes in the title also take text outside ASCII through the conversion.
    EXPECT_EQ(PlayingItem::fromJson(bytes), item);
    // The search relies on the compact form, which puts no space after the colon, and on slashes
    // being written without a backslash.
    EXPECT_TRUE(bytes.contains(R"("artworkURL":"https://i.scdn.co/image/ab67616d0000b273")"));
    EXPECT_FALSE(bytes.contains("album")); // absent fields are left out
}

TEST(MediaHelper, CommandsGoToThePlayerThatStartedPlayingLast)
{
    MemoryMediaPlayerBus bus;
    const auto player = [](const char* owner, const char* status) {
        MemoryMediaPlayerBus::Player made;
        made.owner = QString::fromLatin1(owner);
        made.properties = {{QStringLiteral("PlaybackStatus"), QString::fromLatin1(status)},
                           {QStringLiteral("Metadata"), QVariantMap{{QStringLiteral("xesam:title"), QStringLiteral("Song")}}}};
        return made;
    };
    // The paused player is registered first, so simply taking the first one would choose wrongly.
    bus.setPlayer(QStringLiteral("org.mpris.MediaPlayer2.a"), player(":1.1", "Paused"));
    bus.setPlayer(QStringLiteral("org.mpris.MediaPlayer2.b"), player(":1.2", "Playing"));
    MediaHelperMpris::Options options;
    options.includeArtwork = false;
    MediaHelperMpris helper(bus, options);
    // The helper learns of the players by reading them from the bus here, so this comes before
    // asking for the chosen one or sending to it.
    helper.refreshAll();
    EXPECT_EQ(helper.chosenPlayer(), QStringLiteral("org.mpris.MediaPlayer2.b"));
    EXPECT_TRUE(helper.send(2));
    EXPECT_FALSE(helper.send(3)); // no such command
    // The list holds a single call, so the refused number 3 never reached the bus. The accepted 2
    // went out as PlayPause, to the playing player only.
    EXPECT_EQ(bus.calls(), (QList<MemoryMediaPlayerBus::Call>{
                               {QStringLiteral("org.mpris.MediaPlayer2.b"), QStringLiteral("PlayPause"), {}}}));
}

TEST(MediaHelper, SeekingSetsThePositionOfTheTrackOrMovesByTheDifference)
{
    struct Case {
        const char* name;
        QVariant trackId;
        qint64 position;
        qint64 target;
        QString method;
        QVariantList arguments;
    };
    const QVariant path = QVariant::fromValue(MediaPlayerObjectPath{QStringLiteral("/track/7")});
    // SetPosition takes the track's object path and the target itself, in microseconds. Without an
    // object path the helper falls back to Seek, which moves by a difference: 5,000,000 -
    // 2,000,000 = 3,000,000. A position below 0 counts as 0, so the last case moves by 1,000,000
    // and not by 5,000,000.
    const Case cases[] = {
        {"a track with an object path", path, 2'000'000, 5'000'000, QStringLiteral("SetPosition"),
         {path, qlonglong(5'000'000)}},
        {"a track id that is only a text", QStringLiteral("/track/7"), 2'000'000, 5'000'000, QStringLiteral("Seek"),
         {qlonglong(3'000'000)}},
        {"no track id, a position below 0", QVariant(), -4'000'000, 1'000'000, QStringLiteral("Seek"),
         {qlonglong(1'000'000)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryMediaPlayerBus bus;
        MemoryMediaPlayerBus::Player player;
        player.owner = QStringLiteral(":1.5");
        QVariantMap metadata{{QStringLiteral("xesam:title"), QStringLiteral("Song")}};
        // An invalid value stands for a player that sends no track id, so the key is left out
        // altogether.
        if (c.trackId.isValid())
            metadata.insert(QStringLiteral("mpris:trackid"), c.trackId);
        player.properties = {{QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")},
                             {QStringLiteral("Position"), qlonglong(c.position)},
                             {QStringLiteral("Metadata"), metadata}};
        bus.setPlayer(QStringLiteral("org.mpris.MediaPlayer2.vlc"), player);
        MediaHelperMpris helper(bus, {});
        helper.refreshAll();
        ASSERT_TRUE(helper.seek(c.target));
        // Stops the test unless there is exactly one call: the lines below read the first entry,
        // and a seek must not use both methods.
        ASSERT_EQ(bus.calls().size(), 1);
        EXPECT_EQ(bus.calls().first().method, c.method);
        EXPECT_EQ(bus.calls().first().arguments, c.arguments);
    }
}

TEST(MediaRemoteSnapshot, ReadsOneObjectOrNothing)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> output;
        bool item;
    };
    // An object with only unknown keys is still an item, just one without fields, whereas one
    // known key of the wrong type refuses the whole object. In the size cases the text around the
    // title takes 10 + 2 = 12 bytes, so the replies come to exactly 63,999 and 64,000 bytes.
    const Case cases[] = {
        {"object", QByteArray(R"({"title":"T","playing":true})"), true},
        {"title-less object", QByteArray(R"({"artist":"A"})"), true},
        {"no answer", std::nullopt, false},
        {"wrapped reply has only unknown keys", QByteArray(R"({"payload":{"title":"T"}})"), true},
        {"wrong type", QByteArray(R"({"duration":"x"})"), false},
        {"not JSON", QByteArray("nope"), false},
        // Replies of 64,000 bytes or more count as no answer.
        {"one byte under the limit",
         QByteArray(R"({"title":")") + QByteArray(63'999 - 12, 'a') + QByteArray(R"("})"), true},
        {"at the byte limit",
         QByteArray(R"({"title":")") + QByteArray(64'000 - 12, 'a') + QByteArray(R"("})"), false},
    };
    for (const Case& c : cases) {
        // These are fresh for each case and filled by the runner, so a read that never called it
        // would fail the checks below.
        QString program;
        QStringList arguments;
        double timeout = 0;
        const auto runner = [&](const QString& p, const QStringList& a, double t) {
            program = p;
            arguments = a;
            timeout = t;
            return c.output;
        };
        EXPECT_EQ(MediaRemoteSnapshot::read(QStringLiteral("/opt/pierlane"), runner).has_value(), c.item) << c.name;
        EXPECT_EQ(program, QStringLiteral("/opt/pierlane"));
        // These are the preflight words plus --allow-missing-title, which fits the title-less
        // object being accepted above.
        EXPECT_EQ(arguments, (QStringList{"--media-helper", "get", "--no-artwork", "--allow-missing-title"}));
        EXPECT_DOUBLE_EQ(timeout, 2.4);
    }
    // The runner would answer with a valid object here, so the refusal comes from the empty
    // program path alone.
    EXPECT_FALSE(MediaRemoteSnapshot::read(QString(), [](const QString&, const QStringList&, double) {
        return std::optional<QByteArray>(QByteArray("{}"));
    }));
}
