/*
 * Follows the MPRIS players on the session bus and turns them into one playing item printed as
 * JSON, or carries one command to the chosen player. Bus signals and a one-second poll refresh the
 * records in m_players; chosenPlayer picks one, currentItem builds its item, and emitLine prints
 * it when it is news. The signal handlers go through the debounce timer, so a burst ends in one
 * line. send, seek and currentItem work on what refreshAll has read, so that has to run first.
 * runMode parses the words and chooses between a single answer and the stream.
 */
#include "music/MediaHelperMpris.h"

#include "music/MediaHelper.h"
#include "music/MprisItem.h"
#include "platform/MediaPlayerBus.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QJsonDocument>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

namespace pierlane {

namespace {

const QString mprisPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
// The position is re-read this often while the player plays.
constexpr int mprisPollMs = 1000;
// A position this far from where the last printed one would be now is a jump.
constexpr double mprisDriftSeconds = 0.75;
// Cover files larger than this are left out.
constexpr qint64 mprisArtworkLimit = 8'000'000;

} // namespace

// Numbers without a method, such as 3, give none; runMode uses this to tell a wrong command from
// one the player did not take.
std::optional<QString> MediaHelperMpris::commandMethod(int command)
{
    switch (command) {
    case 0:
        return QStringLiteral("Play");
    case 1:
        return QStringLiteral("Pause");
    case 2:
        return QStringLiteral("PlayPause");
    case 4:
        return QStringLiteral("Next");
    case 5:
        return QStringLiteral("Previous");
    default:
        return std::nullopt;
    }
}

// Absent fields are left out rather than written as null, so a reader can tell "not reported" from
// an empty text or false.
QJsonObject MediaHelperMpris::toJson(const PlayingItem& item)
{
    QJsonObject object;
    const auto text = [&object](const char* key, const std::optional<QString>& value) {
        if (value)
            object.insert(QLatin1String(key), *value);
    };
    const auto flag = [&object](const char* key, const std::optional<bool>& value) {
        if (value)
            object.insert(QLatin1String(key), *value);
    };
    const auto number = [&object](const char* key, const std::optional<double>& value) {
        // JSON has no way to write infinity or not-a-number, so such values are treated as absent.
        if (value && std::isfinite(*value))
            object.insert(QLatin1String(key), *value);
    };
    text("title", item.title);
    text("artist", item.artist);
    text("bundleIdentifier", item.bundleIdentifier);
    text("parentApplicationBundleIdentifier", item.parentApplicationBundleIdentifier);
    flag("playing", item.playing);
    number("duration", item.duration);
    number("elapsedTime", item.elapsedTime);
    text("artworkData", item.artworkData);
    text("artworkURL", item.artworkURL);
    text("timestamp", item.timestamp);
    number("playbackRate", item.playbackRate);
    text("album", item.album);
    flag("isMusicApp", item.isMusicApp);
    text("mediaType", item.mediaType);
    text("contentItemIdentifier", item.contentItemIdentifier);
    flag("isAdvertisement", item.isAdvertisement);
    if (item.processIdentifier)
        object.insert(QLatin1String("processIdentifier"), double(*item.processIdentifier));
    return object;
}

// Only sets the timers up. Neither runs until the stream or a signal starts it, so the one-shot
// verbs can use the same class without printing stream lines.
MediaHelperMpris::MediaHelperMpris(MediaPlayerBus& bus, const Options& options, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_options(options)
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(std::max(0, options.debounceMs));
    connect(&m_debounce, &QTimer::timeout, this, &MediaHelperMpris::emitLine);
    m_poll.setInterval(mprisPollMs);
    connect(&m_poll, &QTimer::timeout, this, &MediaHelperMpris::poll);
}

void MediaHelperMpris::refreshAll()
{
    const std::optional<QStringList> names = m_bus.playerNames();
    // No answer from the bus keeps the known players; an empty list, by contrast, removes them
    // all.
    if (!names)
        return;
    const QStringList& players = *names;
    for (auto it = m_players.begin(); it != m_players.end();) {
        if (!players.contains(it.key()))
            it = m_players.erase(it);
        else
            ++it;
    }
    for (const QString& name : players)
        refresh(name);
}

// Rereads everything about one player and creates its record if there is none. A player whose
// properties cannot be read loses its record, so chosenPlayer no longer sees it.
void MediaHelperMpris::refresh(const QString& busName)
{
    Player& player = m_players[busName];
    if (const QString owner = m_bus.owner(busName); !owner.isEmpty())
        player.owner = owner;
    if (const std::optional<qint64> pid = m_bus.processIdentifier(busName))
        player.processIdentifier = pid;
    const std::optional<QVariantMap> properties = m_bus.playerProperties(busName);
    if (!properties) {
        m_players.remove(busName);
        return;
    }
    // Has to be taken before the properties are replaced below, or a change from paused to playing
    // could not be seen. A new record has no status yet and counts as not playing.
    const bool wasPlaying = player.properties.value(QStringLiteral("PlaybackStatus")).toString()
        == QLatin1String("Playing");
    player.properties = *properties;
    player.metadata = MprisItem::map(player.properties.value(QStringLiteral("Metadata")));
    player.readAt = QDateTime::currentDateTimeUtc();
    const bool playing = player.properties.value(QStringLiteral("PlaybackStatus")).toString()
        == QLatin1String("Playing");
    // Each start of playback takes the next number, and a refresh in the middle of playback keeps
    // the old one. If A starts as 1 and B as 2, then A pauses and resumes, A gets 3 and is chosen
    // again.
    if (playing && (!wasPlaying || player.startedPlaying == 0))
        player.startedPlaying = ++m_order;

    // Asked again on each refresh only until the player gives a name that is not empty.
    if (player.desktopEntry.isEmpty()) {
        if (const std::optional<QVariant> entry = m_bus.rootProperty(busName, QStringLiteral("DesktopEntry")))
            player.desktopEntry = entry->toString();
    }
}

// Updates the position and its reading time together, since the item is built from both: a new
// position with an old time would place the playback wrongly. A failed read leaves the earlier
// pair as it was.
void MediaHelperMpris::readPosition(const QString& busName)
{
    auto found = m_players.find(busName);
    if (found == m_players.end())
        return;
    const std::optional<QVariant> position = m_bus.playerProperty(busName, QStringLiteral("Position"));
    if (!position)
        return;
    found->properties.insert(QStringLiteral("Position"), *position);
    found->readAt = QDateTime::currentDateTimeUtc();
}

// Picks the player that started playing last. Pausing does not lower its number, so a paused
// player stays chosen until another one starts. When none has ever played they all stand at 0, and
// the first one visited is taken.
QString MediaHelperMpris::chosenPlayer() const
{
    QString chosen;
    quint64 latest = 0;
    for (auto it = m_players.cbegin(); it != m_players.cend(); ++it) {
        if (chosen.isEmpty() || it->startedPlaying > latest) {
            chosen = it.key();
            latest = it->startedPlaying;
        }
    }
    return chosen;
}

// Remembers the last address with its outcome. Failures are remembered too, because the data is
// cleared before the attempt, so a cover that cannot be read is not tried again for every line
// while the address stays the same.
std::optional<QString> MediaHelperMpris::artworkFor(const QString& url)
{
    if (url == m_artworkUrl)
        return m_artworkData;
    m_artworkUrl = url;
    m_artworkData.reset();
    const QUrl location(url);
    if (!location.isLocalFile())
        return std::nullopt;
    // A regular file only, read without following a final link, under a cap.
    const QByteArray path = QFile::encodeName(location.toLocalFile());
    // O_NONBLOCK keeps the open from hanging on a named pipe, whose kind is known only after the
    // fstat below. That check looks at the opened descriptor, so it concerns the same file that is
    // then read.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > mprisArtworkLimit) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    // From here on QFile owns the descriptor and closes it; the explicit close is needed only when
    // this open fails.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // One byte more than the limit is asked for, so a file that grew after its size was checked is
    // noticed and left out.
    const QByteArray bytes = file.read(mprisArtworkLimit + 1);
    if (bytes.isEmpty() || bytes.size() > mprisArtworkLimit)
        return std::nullopt;
    m_artworkData = QString::fromLatin1(bytes.toBase64());
    return m_artworkData;
}

// Builds the item from the stored records without asking the bus, so it is as fresh as the last
// refresh or position read. None means there is no player, or a title is missing where one is
// required.
std::optional<PlayingItem> MediaHelperMpris::currentItem()
{
    const QString name = chosenPlayer();
    if (name.isEmpty())
        return std::nullopt;
    const Player& player = m_players[name];
    PlayingItem item = MprisItem::read(player.properties, player.metadata,
                                       {name, player.desktopEntry, player.processIdentifier, player.readAt});
    if (m_options.includeArtwork) {
        if (const std::optional<QString> art = MprisItem::artUrl(player.metadata)) {
            // A file is read here; a web address is passed on for the
            // service to fetch, which has the network.
            const QString scheme = QUrl(*art).scheme().toLower();
            if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
                item.artworkURL = art;
            else
                item.artworkData = artworkFor(*art);
        }
    }
    if (!m_options.allowMissingTitle && !item.hasTitle())
        return std::nullopt;
    return item;
}

// Connects before watching and watches before the first full read, so a change that arrives during
// that read still has a handler. The first line goes out at once, without the debounce, and is
// "null" when nothing plays.
void MediaHelperMpris::startStream()
{
    connect(&m_bus, &MediaPlayerBus::playerChanged, this, &MediaHelperMpris::onPlayerChanged);
    connect(&m_bus, &MediaPlayerBus::seeked, this, &MediaHelperMpris::onSeeked);
    connect(&m_bus, &MediaPlayerBus::nameOwnerChanged, this, &MediaHelperMpris::onNameOwnerChanged);
    m_bus.watch();
    refreshAll();
    syncPoll();
    emitLine();
}

void MediaHelperMpris::refreshOwner(const QString& owner, bool positionOnly)
{
    // Loops over a copy of the names because refresh can remove a record from m_players. The loop
    // does not stop at the first match, since one owner can hold several names.
    const QStringList names = m_players.keys();
    for (const QString& name : names) {
        if (m_players.value(name).owner != owner)
            continue;
        if (positionOnly)
            readPosition(name);
        else
            refresh(name);
    }
}

void MediaHelperMpris::onPlayerChanged(const QString& owner)
{
    refreshOwner(owner, false);
    syncPoll();
    scheduleEmit();
}

// A seek leaves the play state alone, so only the position is read and the poll timer needs no
// update.
void MediaHelperMpris::onSeeked(const QString& owner)
{
    refreshOwner(owner, true);
    scheduleEmit();
}

void MediaHelperMpris::onNameOwnerChanged(const QString& name, const QString& newOwner)
{
    if (!name.startsWith(mprisPrefix))
        return;
    // An empty new owner means the name has left the bus. Otherwise the name is new or has changed
    // hands, and refresh stores the new owner, by which later signals are matched.
    if (newOwner.isEmpty())
        m_players.remove(name);
    else
        refresh(name);
    syncPoll();
    scheduleEmit();
}

// Ordinary playback raises no signal for its position, so it is read here for the chosen player
// only. Most ticks print nothing, because emitLine compares the position with the course already
// printed.
void MediaHelperMpris::poll()
{
    const QString name = chosenPlayer();
    if (name.isEmpty())
        return;
    if (m_players.value(name).properties.value(QStringLiteral("PlaybackStatus")).toString()
        != QLatin1String("Playing"))
        return;
    readPosition(name);
    scheduleEmit();
}

void MediaHelperMpris::syncPoll()
{
    const QString name = chosenPlayer();
    const bool playing = !name.isEmpty()
        && m_players.value(name).properties.value(QStringLiteral("PlaybackStatus")).toString()
            == QLatin1String("Playing");
    // A running timer is left alone: starting it again on every change would keep pushing the next
    // tick away.
    if (playing && !m_poll.isActive())
        m_poll.start();
    else if (!playing)
        m_poll.stop();
}

void MediaHelperMpris::scheduleEmit()
{
    // The first change starts the wait and later ones do not extend it. With 80 ms, changes at 0,
    // 30 and 70 give one line at 80, and a steady flow of changes cannot hold the output back.
    if (!m_debounce.isActive())
        m_debounce.start();
}

bool MediaHelperMpris::printLine(const QByteArray& line)
{
    if (std::fwrite(line.constData(), 1, size_t(line.size()), stdout) != size_t(line.size()))
        return false;
    // Output to a pipe is buffered in blocks, so without the flush a line could sit here until
    // many more had followed.
    return std::fputc('\n', stdout) != EOF && std::fflush(stdout) == 0;
}

void MediaHelperMpris::emitLine()
{
    const std::optional<PlayingItem> item = currentItem();
    if (!item) {
        // "null" is printed once: as the very first line, or when an item was shown before. Later
        // calls without an item stay silent.
        if (!m_printedAnything || m_printed) {
            m_printed.reset();
            m_printedAnything = true;
            if (!printLine(QByteArrayLiteral("null")))
                QCoreApplication::exit(1);
        }
        return;
    }
    if (m_printed) {
        // Only a change, or a position that left the course the last line
        // set, is worth a line.
        PlayingItem before = *m_printed;
        PlayingItem now = *item;
        // Position and its time differ at nearly every reading, so they are taken out of the
        // comparison and judged separately as a jump.
        before.elapsedTime.reset();
        before.timestamp.reset();
        now.elapsedTime.reset();
        now.timestamp.reset();
        const QDateTime at = QDateTime::currentDateTimeUtc();
        const double expected = m_printed->duration ? m_printed->duration.value() * m_printed->progress(at) : 0;
        const double actual = item->elapsedTime.value_or(0);
        // If the last line puts the position at 13 s now, a reading of 13.5 is within 0.75 and
        // stays silent, while 14 counts as a jump. Both items need a length for this test.
        const bool jumped = m_printed->duration && item->duration
            && std::fabs(expected - std::min(actual, *item->duration)) > mprisDriftSeconds;
        // A position that appears or disappears is printed as well, even when everything else is
        // equal.
        if (before == now && !jumped && m_printed->elapsedTime.has_value() == item->elapsedTime.has_value())
            return;
    }
    m_printed = item;
    m_printedAnything = true;
    QJsonObject event;
    event.insert(QStringLiteral("diff"), false);
    event.insert(QStringLiteral("payload"), toJson(*item));
    if (!printLine(QJsonDocument(event).toJson(QJsonDocument::Compact)))
        QCoreApplication::exit(1);
}

bool MediaHelperMpris::send(int command)
{
    const std::optional<QString> method = commandMethod(command);
    const QString name = chosenPlayer();
    if (!method || name.isEmpty())
        return false;
    return m_bus.callPlayer(name, *method);
}

bool MediaHelperMpris::seek(qint64 microseconds)
{
    const QString name = chosenPlayer();
    if (name.isEmpty() || microseconds < 0)
        return false;
    const Player& player = m_players[name];
    // With a track id of the object path type the player can be sent to an absolute position;
    // SetPosition takes that id as its first argument.
    const QVariant track = player.metadata.value(QStringLiteral("mpris:trackid"));
    if (track.userType() == qMetaTypeId<MediaPlayerObjectPath>())
        return m_bus.callPlayer(name, QStringLiteral("SetPosition"), {track, qlonglong(microseconds)});
    // Without a track id only a relative move is possible. A position below
    // 0 counts as 0, as it does in the stream, which also keeps the
    // difference inside a 64-bit integer.
    const qint64 position = std::max<qint64>(0, MprisItem::integer(player.properties, QStringLiteral("Position")).value_or(0));
    // To reach 30,000,000 from 42,000,000 the player is sent -12,000,000, a move backwards.
    return m_bus.callPlayer(name, QStringLiteral("Seek"), {qlonglong(microseconds - position)});
}

// Answers 2 for wrong words, 1 when there is no bus, no item or the command fails, and 0 on
// success. Words before the mode flag are ignored.
int MediaHelper::runMode(int argc, char* argv[], const SessionBus& sessionBus)
{
    QStringList words;
    bool afterFlag = false;
    for (int i = 1; i < argc; ++i) {
        const QString word = QString::fromLocal8Bit(argv[i]);
        if (afterFlag)
            words.append(word);
        else if (word == QLatin1String(modeFlag))
            afterFlag = true;
    }
    const auto usage = [] {
        std::fputs("usage: pierlane --media-helper stream [--debounce=MS] [--allow-missing-title] | send N | "
                   "seek MICROSECONDS | get [--no-artwork] [--allow-missing-title]\n",
                   stderr);
        return 2;
    };
    if (words.isEmpty())
        return usage();

    QCoreApplication app(argc, argv);
    const std::unique_ptr<MediaPlayerBus> players = sessionBus ? sessionBus() : nullptr;
    if (!players)
        return 1;
    // The bus object is declared before any helper, so it is destroyed after the helper that holds
    // a reference to it.
    MediaPlayerBus& bus = *players;

    MediaHelperMpris::Options options;
    const QString verb = words.takeFirst();
    if (verb == QLatin1String("send") || verb == QLatin1String("seek")) {
        if (words.size() != 1)
            return usage();
        bool ok = false;
        const qlonglong number = words.first().toLongLong(&ok);
        if (!ok || number < 0)
            return usage();
        // A command needs neither cover nor title, so no image file is read and an untitled track
        // can still be controlled.
        options.includeArtwork = false;
        options.allowMissingTitle = true;
        MediaHelperMpris helper(bus, options);
        helper.refreshAll();
        if (verb == QLatin1String("send")) {
            if (!MediaHelperMpris::commandMethod(int(number)) || number > INT_MAX)
                return usage();
            return helper.send(int(number)) ? 0 : 1;
        }
        return helper.seek(number) ? 0 : 1;
    }
    for (const QString& word : std::as_const(words)) {
        if (word == QLatin1String("--allow-missing-title"))
            options.allowMissingTitle = true;
        else if (word == QLatin1String("--no-artwork"))
            options.includeArtwork = false;
        else if (word.startsWith(QLatin1String("--debounce="))) {
            bool ok = false;
            // "--debounce=" is 11 characters long, so "--debounce=80" leaves "80".
            const int ms = word.mid(11).toInt(&ok);
            if (!ok || ms < 0)
                return usage();
            options.debounceMs = ms;
        } else
            return usage();
    }
    if (verb == QLatin1String("get")) {
        MediaHelperMpris helper(bus, options);
        helper.refreshAll();
        const std::optional<PlayingItem> item = helper.currentItem();
        // Without an item nothing is printed and the status is 1, unlike the stream, which prints
        // "null".
        if (!item)
            return 1;
        const QByteArray line = QJsonDocument(MediaHelperMpris::toJson(*item)).toJson(QJsonDocument::Compact);
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fputc('\n', stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (verb != QLatin1String("stream"))
        return usage();
    MediaHelperMpris helper(bus, options);
    helper.startStream();
    // The stream writes only when something changes, so a reader that went
    // away (the dock quit or was killed) would go unnoticed for as long as
    // nothing plays, and the helper would outlive it. Both ends are watched
    // without waking the helper: the writing end of a pipe reports an error
    // once its reader is gone, and a descriptor of the process that started
    // the helper becomes readable when that process ends.
    const pid_t parent = getppid();
    std::unique_ptr<QSocketNotifier> readerWatch;
    struct stat output {};
    // Only a pipe gets this watch; output to a terminal or a file has no reader whose end could be
    // noticed.
    if (::fstat(STDOUT_FILENO, &output) == 0 && S_ISFIFO(output.st_mode)) {
        readerWatch = std::make_unique<QSocketNotifier>(STDOUT_FILENO, QSocketNotifier::Read);
        QObject::connect(readerWatch.get(), &QSocketNotifier::activated, [] {
            // No events are asked for, because poll reports errors and hang-ups regardless.
            // Anything else that wakes the notifier is thereby ignored.
            pollfd writing{STDOUT_FILENO, 0, 0};
            if (::poll(&writing, 1, 0) == 1 && (writing.revents & (POLLERR | POLLHUP | POLLNVAL)))
                QCoreApplication::exit(0);
        });
    }
    // Called by number, so no C library wrapper is needed. A negative result selects the timer
    // below.
    const int parentFd = int(::syscall(SYS_pidfd_open, parent, 0));
    std::unique_ptr<QSocketNotifier> parentWatch;
    QTimer parentCheck;
    if (parentFd >= 0) {
        parentWatch = std::make_unique<QSocketNotifier>(parentFd, QSocketNotifier::Read);
        QObject::connect(parentWatch.get(), &QSocketNotifier::activated, [] { QCoreApplication::exit(0); });
    } else {
        // A kernel without process descriptors: looked at once a second.
        QObject::connect(&parentCheck, &QTimer::timeout, [parent] {
            // An orphaned process is handed to another parent, so a changed parent id means the
            // starter has ended.
            if (getppid() != parent)
                QCoreApplication::exit(0);
        });
        parentCheck.start(1000);
    }
    // The parent may have gone before its descriptor was taken.
    if (getppid() != parent)
        return 0;
    const int status = app.exec();
    // The notifier goes first, so that it does not watch a descriptor that is already closed.
    parentWatch.reset();
    if (parentFd >= 0)
        ::close(parentFd);
    return status;
}

} // namespace pierlane
