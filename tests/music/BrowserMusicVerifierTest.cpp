// The browser music check over window titles: the title rule, the music-tab
// sign, the browser's own name in its window titles, the decision over a
// scan, and the check of a playing item against scripted windows.
#include "music/BrowserMusicVerifier.h"

#include "music/MusicSourcePolicy.h"
#include "music/PlayingItem.h"
#include "platform/memory/MemoryClientWindowTitles.h"

#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;

namespace {

// This identity and the process number below are shared by the items and the windows built here,
// so by default an item and its browser's windows belong together.
const QString chrome = QStringLiteral("google-chrome.desktop");
constexpr qint64 chromePid = 5100;

// A playing item from the browser with both its identity and its process number set. Tests that
// need one of them missing or different change the copy they get.
PlayingItem browserItem(const QString& title, std::optional<QString> artist = std::nullopt)
{
    PlayingItem item;
    item.title = title;
    item.artist = std::move(artist);
    item.playing = true;
    item.bundleIdentifier = chrome;
    item.processIdentifier = chromePid;
    return item;
}

// The process number is optional, because a window need not state one. Instance and class are
// plain ASCII here, while the title is passed as a QString since some titles hold other
// characters.
ClientWindowTitle window(quint32 id, std::optional<qint64> pid, const char* instance, const char* wmClass,
                         const QString& title)
{
    return ClientWindowTitle{id, pid, QString::fromLatin1(instance), QString::fromLatin1(wmClass), title};
}

// A window that matches browserItem() both by process and by window class.
ClientWindowTitle chromeWindow(quint32 id, const QString& title)
{
    return window(id, chromePid, "google-chrome", "Google-chrome", title);
}

} // namespace

// The title has to equal one of the accepted forms as a whole, or have the track as one of its
// separated parts; finding the track somewhere inside the text is not enough.
TEST(BrowserMusicVerifier, MatchesTabTitlesToTheTrack)
{
    struct Case {
        const char* name;
        QString title;
        QString track;
        std::optional<QString> artist;
        bool matches;
    };
    // Used by most cases below; a case without an artist shows which titles the track alone can
    // match.
    const QString song = QStringLiteral("Song Name");
    const QString artist = QStringLiteral("Artist");
    // In the first case the counter "(2)" and the service name go, and "Song Name - Artist" is
    // left. Full-width letters, half-width kana and split accents are brought to one form, but an
    // accented letter stays different from a plain one. Punctuation separates words: "Don't Stop"
    // equals "Don t  Stop!" but not "Dont Stop". An artist or a track made only of punctuation has
    // no words left, so that artist adds nothing and that track matches nothing.
    const Case cases[] = {
        {"counter and suffix stripped, track and artist", QStringLiteral("(2) Song Name - Artist | YouTube Music"), song,
         artist, true},
        {"artist first, found by segment", QStringLiteral("Artist - Song Name"), song, std::nullopt, true},
        {"track by artist", QStringLiteral("Song Name by Artist"), song, artist, true},
        {"artist then track, no separator", QStringLiteral("Artist Song Name - Spotify"), song, artist, true},
        {"track and artist after a dash", QStringLiteral("Song Name - Artist - YouTube Music"), song, artist, true},
        {"middle dot between track and artist", QStringLiteral(u"Song Name \u00B7 Artist"), song, std::nullopt, true},
        {"bullet before the service", QStringLiteral(u"Song Name \u2022 Deezer"), song, std::nullopt, true},
        {"en dash before the service", QStringLiteral(u"Song Name \u2013 Apple Music"), song, artist, true},
        {"on the service", QStringLiteral("Song Name on Spotify"), song, std::nullopt, true},
        {"service name in other case", QStringLiteral("Song Name - youtube music"), song, std::nullopt, true},
        {"only the title", QStringLiteral("Song Name"), song, artist, true},
        {"upper case title", QStringLiteral("SONG NAME - TIDAL"), song, std::nullopt, true},
        {"full-width letters", QStringLiteral(u"\uFF33\uFF4F\uFF4E\uFF47 \uFF2E\uFF41\uFF4D\uFF45 - Qobuz"), song,
         std::nullopt, true},
        {"half-width kana with voiced mark", QStringLiteral(u"\uFF76\uFF9E\uFF78 - Gaana"), QStringLiteral(u"\u30AC\u30AF"),
         std::nullopt, true},
        {"decomposed accent equals composed", QStringLiteral(u"Cafe\u0301 - JioSaavn"), QStringLiteral(u"Caf\u00E9"),
         std::nullopt, true},
        {"accents do not fold", QStringLiteral(u"Caf\u00E9 - Deezer"), QStringLiteral("Cafe"), std::nullopt, false},
        {"punctuation in the track is ignored", QStringLiteral("Don't Stop - Amazon Music"),
         QStringLiteral("Dont Stop"), std::nullopt, false},
        {"punctuation splits words alike", QStringLiteral("Don't Stop - Amazon Music"), QStringLiteral("Don t  Stop!"),
         std::nullopt, true},
        {"another track", QStringLiteral("Another Song - Artist - YouTube Music"), QStringLiteral("Song"), artist,
         false},
        {"a longer word is no match", QStringLiteral("Songbird - YouTube Music"), QStringLiteral("Song"), std::nullopt,
         false},
        {"track and artist need the artist", QStringLiteral("Song Name Artist - TIDAL"), song, std::nullopt, false},
        {"track and artist with the artist", QStringLiteral("Song Name Artist - TIDAL"), song, artist, true},
        {"an empty artist adds no form", QStringLiteral("Song Name Artist - TIDAL"), song, QStringLiteral(" - "),
         false},
        {"a dash without spaces splits nothing", QStringLiteral("Song Name-Artist"), song, std::nullopt, false},
        {"only the service", QStringLiteral("YouTube Music"), song, std::nullopt, false},
        {"only the service, even as the track", QStringLiteral("YouTube Music"), QStringLiteral("YouTube Music"),
         std::nullopt, false},
        {"empty track", QStringLiteral("Song Name - Spotify"), QString(), std::nullopt, false},
        {"punctuation-only track", QStringLiteral("!!! - Spotify"), QStringLiteral("!!!"), std::nullopt, false},
    };
    // Failures are reported by case name, since several titles differ only in characters that look
    // alike when printed.
    for (const Case& c : cases)
        EXPECT_EQ(BrowserMusicVerifier::titleMatches(c.title, c.track, c.artist), c.matches) << c.name;
}

// This test asks only whether a title belongs to a music service, not which track it shows. A tab
// that passes here may still fail titleMatches.
TEST(BrowserMusicVerifier, TellsMusicTabsByTheirServiceName)
{
    struct Case {
        QString title;
        bool music;
    };
    // The service name has to be the whole last part of the title, after a separator or the word
    // "on", or else the whole title apart from a counter. Further words behind it, as in "YouTube
    // Music Premium", a name at the front, or one grown together with another word don't count.
    // Case and trailing spaces make no difference.
    const Case cases[] = {
        {QStringLiteral("Song - YouTube Music"), true},
        {QStringLiteral("Song | Spotify"), true},
        {QStringLiteral("Song on Spotify"), true},
        {QStringLiteral(u"Song \u2014 Apple Music"), true},
        {QStringLiteral(u"Song \u2022 Deezer "), true},
        {QStringLiteral("Song - amazon music"), true},
        {QStringLiteral("YouTube Music"), true},
        {QStringLiteral("(3) YouTube Music"), true},
        {QStringLiteral("Gaana"), true},
        {QStringLiteral("Song - YouTube"), false},
        {QStringLiteral("Song - YouTube Music Premium"), false},
        {QStringLiteral("Spotify Wrapped explained - News"), false},
        {QStringLiteral("SongSpotify"), false},
        {QString(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrowserMusicVerifier::isMusicTabTitle(c.title), c.music) << c.title.toStdString();
}

// The browser's name has to come off first: with "Google Chrome" as the last part, the service
// name would no longer stand at the end, where isMusicTabTitle looks for it.
TEST(BrowserMusicVerifier, TakesTheBrowsersNameOffItsWindowTitles)
{
    struct Case {
        QString window;
        QString tab;
    };
    // The name is taken off only at the end and behind a separator, together with an "(Incognito)"
    // mark. A title that is nothing but the browser's name stays whole, and so does one that
    // merely begins with it. One browser writes a zero-width space inside its own name, which has
    // to be recognised as well.
    const Case cases[] = {
        {QStringLiteral("Song - YouTube Music - Google Chrome"), QStringLiteral("Song - YouTube Music")},
        {QStringLiteral("Song - YouTube Music - Chromium"), QStringLiteral("Song - YouTube Music")},
        {QStringLiteral("Song on Spotify - Brave"), QStringLiteral("Song on Spotify")},
        {QStringLiteral(u"Song - TIDAL - Microsoft\u200B Edge"), QStringLiteral("Song - TIDAL")},
        {QStringLiteral(u"Song - Qobuz \u2014 Vivaldi"), QStringLiteral("Song - Qobuz")},
        {QStringLiteral("New Incognito tab - Google Chrome (Incognito)"), QStringLiteral("New Incognito tab")},
        {QStringLiteral("Song - YouTube Music"), QStringLiteral("Song - YouTube Music")},
        {QStringLiteral("Google Chrome"), QStringLiteral("Google Chrome")},
        {QStringLiteral("Chromium - Spotify"), QStringLiteral("Chromium - Spotify")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrowserMusicVerifier::tabTitle(c.window), c.tab) << c.window.toStdString();
}

// A music tab that shows the track is enough to accept, whether or not all tabs were seen. Without
// one, an incomplete scan stays pending because the tab may be among the unseen ones. A complete
// scan rejects when there is no music tab at all, and stays pending when there is one that shows
// something else.
TEST(BrowserMusicVerifier, DecidesOverTheScannedTabs)
{
    struct Case {
        const char* name;
        QStringList tabs;
        QString track;
        bool complete;
        BrowserMusicCheck expected;
    };
    const QString song = QStringLiteral("Song");
    // "Song - Artist" names the track but no service, so it doesn't count as a music tab and can't
    // lead to an acceptance. A music tab with an empty track gives pending: it is there, but there
    // is nothing to compare it with.
    const Case cases[] = {
        {"complete scan, no window", {}, song, true, BrowserMusicCheck::rejected},
        {"incomplete scan, no window", {}, song, false, BrowserMusicCheck::pending},
        {"complete scan, no music tab", {QStringLiteral("Song - Artist"), QStringLiteral("Mail")}, song, true,
         BrowserMusicCheck::rejected},
        {"incomplete scan, no music tab", {QStringLiteral("Song - Artist")}, song, false, BrowserMusicCheck::pending},
        {"music tab shows the track", {QStringLiteral("Song - YouTube Music")}, song, true, BrowserMusicCheck::accepted},
        {"match on an incomplete scan", {QStringLiteral("Song - YouTube Music")}, song, false,
         BrowserMusicCheck::accepted},
        {"second music tab shows it", {QStringLiteral("Other - Spotify"), QStringLiteral("Song on Spotify")}, song, true,
         BrowserMusicCheck::accepted},
        {"music tabs, none matches", {QStringLiteral("Other - Spotify"), QStringLiteral("YouTube Music")}, song, true,
         BrowserMusicCheck::pending},
        {"music tab without a track", {QStringLiteral("Song - Spotify")}, QString(), true, BrowserMusicCheck::pending},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BrowserMusicVerifier::evaluate(c.tabs, c.track, QStringLiteral("Artist"), c.complete), c.expected)
            << c.name;
    }
}

// Ties two tables together: a browser added to the policy without a window class here would make
// this test fail. Such a browser could not be found by class when an item has no process number.
TEST(BrowserMusicVerifier, KnowsTheWindowClassOfEveryCheckableBrowser)
{
    for (const QString& browser : MusicSourcePolicy::browserNames().keys())
        EXPECT_FALSE(BrowserMusicVerifier::windowClasses(browser).isEmpty()) << browser.toStdString();
    // The Firefox identities have to stay without a class, in line with check(), which rejects
    // such an item without reading windows.
    for (const QString& firefox : MusicSourcePolicy::firefoxIdentities())
        EXPECT_TRUE(BrowserMusicVerifier::windowClasses(firefox).isEmpty()) << firefox.toStdString();
}

// Runs the whole path for one item: choose the browser's windows, take the browser's name off
// their titles and decide over what is left.
TEST(BrowserMusicVerifier, ChecksAnItemAgainstItsBrowsersWindows)
{
    const QString track = QStringLiteral("Song");
    const QString artist = QStringLiteral("Artist");
    const QString matching = QStringLiteral("Song - Artist - YouTube Music - Google Chrome");

    // Without a process number the windows can be found only by the browser's window class.
    PlayingItem noPid = browserItem(track, artist);
    noPid.processIdentifier.reset();
    // Also without a process number. This bus name does not say which Chromium browser is behind
    // it, so windows of other browsers of that family count too.
    PlayingItem busName = noPid;
    busName.bundleIdentifier = QStringLiteral("org.mpris.MediaPlayer2.chromium");
    PlayingItem untitled = browserItem(QString(), artist);
    // Cleared after building, so that the title is absent and not merely empty.
    untitled.title.reset();

    // A scan looks at eight windows at most. Nine windows without music go over that limit by one,
    // and the first eight of them fill it exactly.
    QList<ClientWindowTitle> nineWindows;
    for (quint32 id = 1; id <= 9; ++id)
        nineWindows.append(chromeWindow(id, QStringLiteral("Mail - Google Chrome")));
    QList<ClientWindowTitle> eightWindows = nineWindows.mid(0, 8);
    QList<ClientWindowTitle> ninthMatches = nineWindows;
    // Changes only this list; nineWindows keeps its plain titles, because a Qt list makes its own
    // copy when it is written to.
    ninthMatches.last().title = matching;

    struct Case {
        const char* name;
        PlayingItem item;
        QList<ClientWindowTitle> windows;
        bool unreadable;
        BrowserMusicCheck expected;
    };
    // Windows of the item's own process go first. If it has any, the window class is not
    // consulted: with only a mail window of its own, a matching title in process 77 doesn't help.
    // If it has none, a window of the same class is taken even from process 99. The class
    // comparison ignores case, and a match in either the instance or the class is enough.
    const Case cases[] = {
        {"a window of the process shows the track", browserItem(track, artist),
         {window(1, 77, "xterm", "XTerm", QStringLiteral("Song - YouTube Music")), chromeWindow(2, matching)}, false,
         BrowserMusicCheck::accepted},
        {"the window list cannot be read", browserItem(track, artist), {chromeWindow(1, matching)}, true,
         BrowserMusicCheck::pending},
        {"the browser has no window", browserItem(track, artist), {}, false, BrowserMusicCheck::rejected},
        {"no music window", browserItem(track, artist), {chromeWindow(1, QStringLiteral("Mail - Google Chrome"))},
         false, BrowserMusicCheck::rejected},
        {"a music window of another track",
         browserItem(track, artist),
         {chromeWindow(1, QStringLiteral("Other - YouTube Music - Google Chrome"))},
         false,
         BrowserMusicCheck::pending},
        {"the match is another process's window", browserItem(track, artist),
         {window(1, 77, "google-chrome", "Google-chrome", matching),
          chromeWindow(2, QStringLiteral("Mail - Google Chrome"))},
         false, BrowserMusicCheck::rejected},
        {"no process: the browser's window class", noPid,
         {window(1, std::nullopt, "google-chrome", "Google-chrome", matching)}, false, BrowserMusicCheck::accepted},
        {"no process: another browser's window is not looked at", noPid,
         {window(1, 88, "brave-browser", "Brave-browser", QStringLiteral("Song - Artist - YouTube Music - Brave"))},
         false, BrowserMusicCheck::rejected},
        {"no window of the process: the window class", browserItem(track, artist),
         {window(1, 99, "google-chrome", "Google-chrome", matching)}, false, BrowserMusicCheck::accepted},
        {"the class matches without case, instance or class", noPid,
         {window(1, std::nullopt, "crx_abcdef", "Google-Chrome", matching)}, false, BrowserMusicCheck::accepted},
        {"the chromium bus name may be any Chromium browser", busName,
         {window(1, 88, "brave-browser", "Brave-browser", QStringLiteral("Song - Artist - YouTube Music - Brave"))},
         false, BrowserMusicCheck::accepted},
        {"eight windows are all looked at", browserItem(track, artist), eightWindows, false,
         BrowserMusicCheck::rejected},
        {"a ninth window makes the scan incomplete", browserItem(track, artist), nineWindows, false,
         BrowserMusicCheck::pending},
        {"the ninth window is not looked at", browserItem(track, artist), ninthMatches, false,
         BrowserMusicCheck::pending},
        {"an item without a title", untitled, {chromeWindow(1, matching)}, false, BrowserMusicCheck::pending},
    };
    // Each case gets its own window source, so the number of reads starts at 0.
    for (const Case& c : cases) {
        MemoryClientWindowTitles titles;
        titles.setWindows(c.windows);
        titles.setUnreadable(c.unreadable);
        EXPECT_EQ(BrowserMusicVerifier::check(c.item, &titles), c.expected) << c.name;
        // One check reads the window list once, also when the list can't be read or the item has
        // no title. Trying again is left to the retry around it.
        EXPECT_EQ(titles.readCount(), 1) << c.name;
    }
    // A missing window source is answered like an unreadable list: nothing was seen, so nothing is
    // ruled out and the check stays pending.
    EXPECT_EQ(BrowserMusicVerifier::check(browserItem(track, artist), nullptr), BrowserMusicCheck::pending);
}

// These items are turned down for what they are, before the windows matter. Each differs from an
// item that could pass in a single field.
TEST(BrowserMusicVerifier, RejectsWhatNoWindowCanVouchFor)
{
    PlayingItem firefox = browserItem(QStringLiteral("Song"));
    firefox.bundleIdentifier = QStringLiteral("firefox-esr.desktop");
    PlayingItem advertisement = browserItem(QStringLiteral("Song"));
    advertisement.isAdvertisement = true;
    PlayingItem videoSite = browserItem(QStringLiteral("Song"));
    // The address names the page the item plays from. It belongs to a video site that isn't a
    // music service, and this outweighs a window title that would match.
    videoSite.contentItemIdentifier = QStringLiteral("https://www.youtube.com/watch?v=abc");
    PlayingItem player = browserItem(QStringLiteral("Song"));
    player.bundleIdentifier = QStringLiteral("spotify.desktop");
    PlayingItem noIdentity = browserItem(QStringLiteral("Song"));
    noIdentity.bundleIdentifier.reset();

    struct Case {
        const char* name;
        PlayingItem item;
    };
    const Case cases[] = {
        {"Firefox", firefox},
        {"an advertisement", advertisement},
        {"a web address of a non-music site", videoSite},
        {"a music player", player},
        {"no identity", noIdentity},
    };
    for (const Case& c : cases) {
        MemoryClientWindowTitles titles;
        // Both windows show the very track the items name, one of them in Firefox itself, so a
        // rejection can't be put down to a missing or different title.
        titles.setWindows({chromeWindow(1, QStringLiteral("Song - YouTube Music - Google Chrome")),
                           window(2, std::nullopt, "firefox-esr", "Firefox-esr",
                                  QStringLiteral("Song - YouTube Music - Mozilla Firefox"))});
        EXPECT_EQ(BrowserMusicVerifier::check(c.item, &titles), BrowserMusicCheck::rejected) << c.name;
        // No read at all shows that the refusal comes before the window list is fetched, so such
        // an item costs no window scan.
        EXPECT_EQ(titles.readCount(), 0) << c.name << ": windows read";
    }
}

TEST(BrowserMusicVerifier, TheRetriedCheckReadsItsTitles)
{
    // Shared, because verifyThrough() is given the pointer itself and returns a function that is
    // called later, here also from another thread.
    auto titles = std::make_shared<MemoryClientWindowTitles>();
    titles->setWindows({chromeWindow(1, QStringLiteral("Song - YouTube Music - Google Chrome"))});
    const PlayingItem item = browserItem(QStringLiteral("Song"));
    EXPECT_EQ(BrowserMusicVerifier::check(item, titles.get()), BrowserMusicCheck::accepted);
    EXPECT_EQ(BrowserMusicVerifier::verifyThrough(titles)(item), BrowserMusicCheck::accepted);
    PlayingItem firefox = item;
    firefox.bundleIdentifier = QStringLiteral("firefox.desktop");
    EXPECT_EQ(BrowserMusicVerifier::verifyThrough(titles)(firefox), BrowserMusicCheck::rejected);
    // One read from the direct check and one from the retried check, which is accepted at its
    // first try. The Firefox item adds none, as it is rejected before the windows are read.
    EXPECT_EQ(titles->readCount(), 2);

    // A thread asked to stop drops a check that keeps answering pending.
    titles->setUnreadable(true);
    std::optional<BrowserMusicCheck> answer;
    std::unique_ptr<QThread> worker(QThread::create([&] { answer = BrowserMusicVerifier::verifyThrough(titles)(item); }));
    worker->start();
    // The request has to follow start(): on a thread that isn't running it has no effect, and the
    // retry would go on to its own end.
    worker->requestInterruption();
    // Once the wait succeeds the worker has finished, so its answer can be read here without a
    // lock. The time limit keeps a retry that ignores the request from blocking the test for good.
    ASSERT_TRUE(worker->wait(10000));
    // Rejected and not pending: a retry that had simply used up its time would have ended as
    // pending, so this answer comes from the interruption.
    EXPECT_EQ(answer, BrowserMusicCheck::rejected);

    titles->setUnreadable(false);
    // The source can be read again, but the item is checked without one, which still gives
    // pending.
    EXPECT_EQ(BrowserMusicVerifier::check(item, nullptr), BrowserMusicCheck::pending);
}
