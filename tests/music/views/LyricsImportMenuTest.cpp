// The lyric views' context menu and source caption, over a real lyrics
// service with imported lyrics in a fresh temporary folder.

#include "music/LocalLyrics.h"
#include "music/views/LyricsImportMenu.h"
#include "music/LyricsService.h"
#include "music/views/LyricsSourceLabel.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QMenu>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

namespace {

// The title is the only thing that varies, so calls with different titles give two tracks with the
// same artist and duration. A call without an argument gives the default track again, which is how
// the import test returns to the first track.
PlayingItem menuTrack(const QString& title = QStringLiteral("Morning Light"))
{
    PlayingItem item;
    item.title = title;
    item.artist = QStringLiteral("The Harbour");
    item.duration = 200.0;
    item.playing = true;
    return item;
}

// The enabled state is folded into the text, so one list comparison checks the wording, order and
// availability of the entries together.
QStringList menuTitles(QMenu& menu)
{
    QStringList titles;
    for (QAction* action : menu.actions())
        titles.append(action->text() + (action->isEnabled() ? QString() : QStringLiteral(" [disabled]")));
    return titles;
}

// A service whose network answers are set by the test, with a store in a
// temporary folder and a menu whose chooser, alert and browser are recorded.
class LyricsMenuFixture : public ::testing::Test {
protected:
    // The order matters: the store must exist before the options point at it, the options must be
    // filled in before the service takes them, and the menu comes last because it takes the
    // service and the finished presenter.
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // its folder.
        ASSERT_TRUE(temp.isValid());
        store = std::make_unique<LocalLyrics>(temp.filePath(QStringLiteral("Lyrics")));
        LyricsService::Options options;
        // This is a plain pointer, and the fixture keeps ownership, so the store has to outlive
        // the service.
        options.local = store.get();
        // Answers false at once instead of waiting, so no test depends on a timer.
        options.retryDelay = [](QObject*, std::function<void(bool)> done) { done(false); };
        // With an answer set, done runs before fetch returns, which lets the tests read the menu
        // straight after load(). With none, done is parked in pendingFetches and the lookup stays
        // open.
        options.fetch = [this](const LyricsQuery&, const LyricsTransport&, std::shared_ptr<const LyricsJob>,
                               std::function<void(std::optional<LyricsLookupResult>)> done) {
            if (answer)
                done(*answer);
            else
                pendingFetches.push_back(std::move(done));
        };
        lyrics = std::make_unique<LyricsService>(options, store->directory());
        LyricsImportMenu::Presenter presenter;
        // Keeps only the callback. The test plays the user by calling chooserDone later, which
        // leaves room to change the track while the chooser is open.
        presenter.chooseFile = [this](QWidget*, std::function<void(LyricsImportMenu::Choice)> done) {
            chooserDone = std::move(done);
        };
        // The closed callback is kept rather than run, so a test can look at errorMessage() while
        // the alert is still up.
        presenter.showAlert = [this](QWidget*, const QString& message, std::function<void()> closed) {
            alerts.append(message);
            alertClosed = std::move(closed);
        };
        presenter.openURL = [this](const QUrl& url) { opened.append(url); };
        // The menu gets a function that reads the item at the moment of the call, not a fixed
        // track, so assigning to item in a test changes what the menu sees next.
        menu = LyricsImportMenu::attach(&view, lyrics.get(), [this] { return item; }, presenter);
    }

    // Writes a file next to the store's folder and returns its full path. The QFile is closed as
    // it goes out of scope, so the bytes are flushed before the caller uses the path. A non-fatal
    // EXPECT is used because ASSERT cannot appear in a function that returns a value.
    QString file(const QString& name, const QByteArray& bytes)
    {
        QFile out(temp.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        return out.fileName();
    }

    // Fills a fresh menu on each call, so the list reflects the present state and no entries left
    // from an earlier call.
    QStringList titles()
    {
        QMenu shown;
        menu->populate(&shown);
        return menuTitles(shown);
    }

    // Members are destroyed in reverse order of declaration: the view goes before the service, the
    // service before the store it points at, and the folder goes last. Keep that order when adding
    // members.
    QTemporaryDir temp;
    std::unique_ptr<LocalLyrics> store;
    std::unique_ptr<LyricsService> lyrics;
    std::optional<LyricsLookupResult> answer;
    std::vector<std::function<void(std::optional<LyricsLookupResult>)>> pendingFetches;
    std::optional<PlayingItem> item = menuTrack();
    QWidget view;
    LyricsImportMenu* menu = nullptr;
    std::function<void(LyricsImportMenu::Choice)> chooserDone;
    std::function<void()> alertClosed;
    QStringList alerts;
    QList<QUrl> opened;
};

// The text ends in the single character U+2026, not three dots, so a menu entry written with "..."
// would not match.
const QString kImport = QStringLiteral("Import Lyrics (LRC or TXT)\u2026");

// Import is offered when the lookup ended without lyrics or the service was cleared, but not for
// lyrics, an instrumental or an open lookup. The About entry depends on the page address, not on
// the source name: a name alone adds nothing, and a page without a name gets the general wording.
TEST_F(LyricsMenuFixture, ItemsFollowTheServiceState)
{
    struct Case {
        const char* name;
        std::optional<LyricsLookupResult> answer; // none: the lookup stays open
        QStringList titles;
    };
    const QUrl page(QStringLiteral("https://lrclib.example/7"));
    const std::vector<Case> cases = {
        {"synced from the web",
         LyricsLookupResult{LyricsState::synced({LyricsLine{0, 1, QStringLiteral("Hi")}}), QStringLiteral("LRCLIB"), page},
         {QStringLiteral("About LRCLIB")}},
        {"plain without address",
         LyricsLookupResult{LyricsState::plain({QStringLiteral("Hi")}), QStringLiteral("Lyrics.ovh"), std::nullopt},
         {}},
        {"instrumental", LyricsLookupResult{LyricsState::instrumental(), std::nullopt, std::nullopt}, {}},
        {"unavailable", LyricsLookupResult{LyricsState::unavailable(), std::nullopt, std::nullopt}, {kImport}},
        {"unavailable with a page", LyricsLookupResult{LyricsState::unavailable(), std::nullopt, page},
         {kImport, QStringLiteral("About lyrics source")}},
        {"failed", LyricsLookupResult{LyricsState::failed(), std::nullopt, std::nullopt}, {kImport}},
        {"loading", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer = c.answer;
        // The track stays the same from case to case and only the answer changes, so each case
        // relies on this load with true asking again for a track already loaded.
        lyrics->load(item, true);
        EXPECT_EQ(titles(), c.titles);
    }
    // The loading case ran last, so this clears a service whose lookup is still open, and the
    // import entry has to come back.
    lyrics->clear();
    EXPECT_EQ(titles(), QStringList{kImport});
}

// Nothing is loaded here, so the import entry is present in each case and only its enabled state
// varies. A title of two spaces counts as no title.
TEST_F(LyricsMenuFixture, ImportIsDisabledWithoutAUsableKey)
{
    struct Case {
        const char* name;
        std::optional<PlayingItem> item;
        bool enabled;
    };
    PlayingItem noArtist = menuTrack();
    noArtist.artist.reset();
    const std::vector<Case> cases = {
        {"no item", std::nullopt, false},
        {"blank title", menuTrack(QStringLiteral("  ")), false},
        {"no artist", noArtist, false},
        {"usable", menuTrack(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        item = c.item;
        EXPECT_EQ(titles(), QStringList{kImport + (c.enabled ? QString() : QStringLiteral(" [disabled]"))});
        // Resetting the recorder makes sure that a callback seen below was handed over in this
        // case.
        chooserDone = nullptr;
        // Called directly, past the disabled menu entry, to show that the method itself also
        // refuses to start without a key.
        menu->chooseImport();
        EXPECT_EQ(menu->importing(), c.enabled);
        EXPECT_EQ(static_cast<bool>(chooserDone), c.enabled);
        // Ends the open import as a cancelled one, so it does not stay pending.
        if (chooserDone)
            chooserDone(LyricsImportMenu::Choice{std::nullopt, true, QString()});
    }
}

TEST_F(LyricsMenuFixture, ImportKeepsTheKeyChosenAndShowsLocalLyrics)
{
    answer = LyricsLookupResult{LyricsState::unavailable(), std::nullopt, std::nullopt};
    lyrics->load(item);
    menu->chooseImport();
    ASSERT_TRUE(chooserDone);
    // Taken while item is still the first track; after the next assignment the same call would
    // give the other track's key. The dereference relies on the default track yielding a key.
    const LyricsQuery chosenKey = *LyricsQuery::from(item);
    // The track changes while the chooser is open: the file still goes to the first one.
    item = menuTrack(QStringLiteral("Another Song"));
    chooserDone(LyricsImportMenu::Choice{
        file(QStringLiteral("a.txt"), "First line\nSecond line\n"), false, QString()});
    EXPECT_FALSE(menu->importing());
    EXPECT_FALSE(menu->importQuery());
    EXPECT_TRUE(alerts.isEmpty());
    // Both keys are looked up, because finding the file under the first does not rule out a copy
    // under the second.
    EXPECT_TRUE(store->load(chosenKey));
    EXPECT_FALSE(store->load(*LyricsQuery::from(item)));

    // Back on the first track the imported lyrics show and can be removed.
    item = menuTrack();
    // The network answer is still "unavailable", so the lyrics that show now can only come from
    // the store.
    lyrics->load(item, true);
    EXPECT_EQ(lyrics->source(), std::optional<QString>(QStringLiteral("Local TXT")));
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Remove Local Lyrics")});
    // With the local file gone the service falls back to the answer set at the top, hence
    // "unavailable" below.
    menu->removeLocalLyrics();
    EXPECT_FALSE(store->load(chosenKey));
    EXPECT_EQ(lyrics->state().kind(), LyricsState::Case::unavailable);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(LyricsMenuFixture, FailuresReachTheAlertAndCancelDoesNot)
{
    answer = LyricsLookupResult{LyricsState::unavailable(), std::nullopt, std::nullopt};
    lyrics->load(item);

    struct Case {
        const char* name;
        LyricsImportMenu::Choice choice;
        std::optional<QString> alert;
    };
    // Each choice holds a path, a cancelled flag and an error text. The last file is refused
    // because its title tag names Other Song while the track is Morning Light.
    const std::vector<Case> cases = {
        {"cancelled", {std::nullopt, true, QString()}, std::nullopt},
        {"markdown", {file(QStringLiteral("notes.md"), "Words\n"), false, QString()},
         QStringLiteral("Choose an LRC or TXT file.")},
        {"chooser failure", {std::nullopt, false, QStringLiteral("The folder could not be read.")},
         QStringLiteral("The folder could not be read.")},
        {"bad lyrics", {file(QStringLiteral("bad.lrc"), "[ti:Other Song]\n[00:01.00]x\n"), false, QString()},
         QStringLiteral("The file\u2019s metadata or timestamps do not match this recording.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        menu->chooseImport();
        ASSERT_TRUE(chooserDone);
        chooserDone(c.choice);
        EXPECT_EQ(menu->errorMessage(), c.alert);
        EXPECT_EQ(alerts, c.alert ? QStringList{*c.alert} : QStringList{});
        // The service shows what it showed before.
        EXPECT_EQ(lyrics->state().kind(), LyricsState::Case::unavailable);
        // A cancelled import opens no alert, and calling an empty std::function would throw, so
        // this is checked first. Closing the alert is what clears the error message.
        if (alertClosed)
            alertClosed();
        // Dropped so that a case without an alert cannot run the callback of an earlier one.
        alertClosed = nullptr;
        EXPECT_FALSE(menu->errorMessage());
    }
    // A completion with no pending key is ignored.
    menu->completeImport(LyricsImportMenu::Choice{file(QStringLiteral("late.lrc"), "[00:01.00]Wake up\n"), false, QString()});
    EXPECT_FALSE(store->load(*LyricsQuery::from(item)));
    EXPECT_FALSE(menu->errorMessage());
}

TEST_F(LyricsMenuFixture, AboutItemOpensTheSourcePage)
{
    const QUrl page(QStringLiteral("https://lrclib.example/7"));
    answer = LyricsLookupResult{LyricsState::synced({LyricsLine{0, 1, QStringLiteral("Hi")}}), QStringLiteral("LRCLIB"), page};
    lyrics->load(item);
    menu->openSource();
    // Comparing the whole list also checks that the page was opened exactly once.
    EXPECT_EQ(opened, QList<QUrl>{page});
}

TEST_F(LyricsMenuFixture, SourceLabelTable)
{
    QWidget host;
    // The host owns the label and is destroyed before the fixture's service, so the label never
    // outlives the service it was given. It is created once, before the loads, and has to follow
    // each change itself.
    auto* label = new LyricsSourceLabel(lyrics.get(), QColor(0x3D, 0x3D, 0x3D), &host);
    struct Case {
        const char* name;
        std::optional<LyricsLookupResult> answer;
        QString caption;
        QString accessible;
    };
    const std::vector<Case> cases = {
        {"synced", LyricsLookupResult{LyricsState::synced({LyricsLine{0, 1, QStringLiteral("Hi")}}), QStringLiteral("LRCLIB"), std::nullopt},
         QStringLiteral("LRCLIB"), QStringLiteral("Lyrics source: LRCLIB")},
        {"plain", LyricsLookupResult{LyricsState::plain({QStringLiteral("Hi")}), QStringLiteral("Local TXT"), std::nullopt},
         QStringLiteral("Local TXT \u00B7 Untimed"), QStringLiteral("Lyrics source: Local TXT, without timing")},
        {"no source", LyricsLookupResult{LyricsState::unavailable(), std::nullopt, std::nullopt}, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer = c.answer;
        lyrics->load(item, true);
        EXPECT_EQ(label->text(), c.caption);
        EXPECT_EQ(label->accessibleName(), c.accessible);
        // The host is never shown, so isVisible() would be false in each case. isHidden() tells
        // whether the label itself was hidden.
        EXPECT_EQ(label->isHidden(), c.caption.isEmpty());
    }
    // The system font at 10 points: 10 device-independent pixels on any screen.
    EXPECT_EQ(label->font().pixelSize(), 10);
    EXPECT_EQ(label->font().weight(), QFont::Medium);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x3D, 0x3D, 0x3D));
}

TEST_F(LyricsMenuFixture, ASqueezedSourceLabelEndsInAnEllipsis)
{
    QWidget host;
    auto* label = new LyricsSourceLabel(lyrics.get(), QColor(0x3D, 0x3D, 0x3D), &host);
    answer = LyricsLookupResult{LyricsState::plain({QStringLiteral("Hi")}), QStringLiteral("Local TXT"), std::nullopt};
    lyrics->load(item, true);
    const QString caption = QStringLiteral("Local TXT \u00B7 Untimed");
    ASSERT_EQ(label->text(), caption);
    // Measured in the label's own font, so the widths below suit whatever font the machine has.
    const int whole = QFontMetrics(label->font()).horizontalAdvance(caption);
    EXPECT_LT(label->minimumSizeHint().width(), whole) << "the owner may squeeze the line";
    struct Case {
        int width;
        bool whole;
    };
    // If the caption measured 90 pixels, the widths would be 94, 45 and 30: one with room to spare
    // and two that have to cut the text.
    for (const Case& c : {Case{whole + 4, true}, Case{whole / 2, false}, Case{whole / 3, false}}) {
        SCOPED_TRACE(c.width);
        label->resize(c.width, label->sizeHint().height());
        const QString shown = label->shownText();
        if (c.whole) {
            EXPECT_EQ(shown, caption);
        } else {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            // The ellipsis counts towards the width too, so the shortened text including it has to
            // fit.
            EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(shown), c.width);
        }
    }
}

} // namespace
