// The editing model's project documents: saving with and without the panel,
// the question before unsaved edits are replaced, opening with every
// missing medium located first, and the recovery copy.
#include "recorder/editing/history/VideoEditProjectBench.h"
#include "recorder/project/RecorderKilledSave.h"

#include "recorder/project/RecorderProjectCoding.h"
#include "recorder/project/RecorderProjectFiles.h"

#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace pierlane;
using pierlane::test::OpenBench;
using pierlane::test::ProjectBench;
using pierlane::test::ScriptedVideoEditPanels;
using Kind = ScriptedVideoEditPanels::Kind;

namespace {

// The model's exact lines for the user, kept here because the tests compare projectMessage with
// them word for word.
const QString savedText = QStringLiteral("Project saved.");
const QString noRecoveryText = QStringLiteral("No recovery project is available.");
const QString recoveryFailedText = QStringLiteral("Recovery could not be saved. Save your project manually.");

// The project a document on disk holds.
std::optional<RecorderProject> projectIn(const QString& file)
{
    // A file that is missing or cannot be decoded gives an empty result instead of an exception. A
    // waiting test can therefore call this again and again while the recovery copy is not there
    // yet.
    try {
        const QUrl url = QUrl::fromLocalFile(file);
        return RecorderProjectCoding::decode(RecorderProjectFiles::read(url), url);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Returns an optional so that tests can compare it directly with a number: an unreadable document
// yields an empty value, which equals no volume, and the expectation fails without a crash.
std::optional<double> volumeIn(const QString& file)
{
    const std::optional<RecorderProject> project = projectIn(file);
    if (!project)
        return std::nullopt;
    return project->renderOptions.sourceVolume;
}

// Used to show that a file was left alone byte for byte. A file that cannot be opened gives an
// empty array, which differs from the 32 bytes of a real SHA-256 digest.
QByteArray digestOf(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// The first save has no file and goes through the panel, with its result arriving later through
// the callback. The second one knows its file and writes before saveProject returns.
TEST(VideoEditProjectFiles, TheFirstSaveAsksWhereAndTheNextWritesThereAgain)
{
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    editor.setVolume(0.5);
    const QString file = editor.pathOf(QStringLiteral("media/take.pierlaneproject"));
    // The scripted answer is queued before the save, because the panel takes it when the model
    // opens it.
    editor.panels().answerNextSave(QUrl::fromLocalFile(file));
    // Three states are needed: no report yet, reported as saved, and reported as not saved. A
    // plain bool could not tell a failure from a callback that has not run.
    std::optional<bool> reported;
    editor.model().saveProject(false, [&](bool saved) { reported = saved; });
    // Although an answer is already queued, it is delivered later, so the model is still choosing
    // at this point.
    EXPECT_TRUE(editor.model().choosingDestination());
    ASSERT_TRUE(ProjectBench::waitFor([&] { return reported.has_value(); }));
    EXPECT_TRUE(*reported);
    EXPECT_FALSE(editor.model().choosingDestination());

    ASSERT_EQ(editor.panels().requests().size(), 1u);
    const ScriptedVideoEditPanels::Request& panel = editor.panels().requests().front();
    EXPECT_EQ(panel.kind, Kind::save);
    EXPECT_EQ(panel.file.title, QStringLiteral("Save recorder project"));
    EXPECT_EQ(panel.file.message, QStringLiteral("Keep source media beside this project for portability."));
    // The proposed name comes from the open take, media/take.mov, with its suffix replaced by that
    // of a project.
    EXPECT_EQ(panel.file.nameFieldValue, QStringLiteral("take.pierlaneproject"));
    EXPECT_EQ(panel.file.fileTypes.size(), 1);
    EXPECT_EQ(panel.file.fileTypes.value(0).second, QStringLiteral("pierlaneproject"));

    EXPECT_EQ(editor.model().projectURL(), QUrl::fromLocalFile(file));
    EXPECT_EQ(editor.model().projectMessage(), savedText);
    EXPECT_FALSE(editor.model().hasUnsavedChanges());
    EXPECT_EQ(volumeIn(file), 0.5);

    editor.setVolume(0.25);
    EXPECT_TRUE(editor.model().hasUnsavedChanges());
    // Cleared so that the true of the first save cannot pass for the report of the second.
    reported.reset();
    editor.model().saveProject(false, [&](bool saved) { reported = saved; });
    EXPECT_EQ(reported, true) << "written at once, without a panel";
    EXPECT_EQ(editor.panels().requests().size(), 1u);
    EXPECT_EQ(volumeIn(file), 0.25);
}

// The "Project saved." line describes the state that was written, so it has to go as soon as the
// edit differs. The two rows cover the two ways an edit reaches the model: a whole project applied
// again, and one field set.
TEST(VideoEditProjectFiles, TheSavedLineGoesWithTheNextChange)
{
    struct Case {
        const char* name;
        std::function<void(ProjectBench&)> change;
    };
    const Case cases[] = {
        {"a split",
         [](ProjectBench& editor) {
             VideoEditModel& m = editor.model();
             // The scenes cover 0 to 4 and 4 to 10 on the timeline. Position 6 lies two seconds
             // into the last scene, which is selected first so that the split has a scene to cut
             // there.
             m.setSelectedClipID(m.clips().back().id);
             m.seek(6, false);
             m.splitScene();
         }},
        {"a volume change", [](ProjectBench& editor) { editor.setVolume(0.25); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectBench editor;
        const QUrl take = editor.addTake(QStringLiteral("media/take.mov"), 10);
        ASSERT_TRUE(editor.open(ProjectBench::projectOf({ProjectBench::scene(take, 0, 4), ProjectBench::scene(take, 4, 10)})));
        editor.setVolume(0.5);
        editor.panels().answerNextSave(QUrl::fromLocalFile(editor.pathOf(QStringLiteral("media/p.pierlaneproject"))));
        std::optional<bool> reported;
        editor.model().saveProject(false, [&](bool saved) { reported = saved; });
        ASSERT_TRUE(ProjectBench::waitFor([&] { return reported.has_value(); }));
        // Asserted first, since an absent line at the end proves nothing unless the save had put
        // it there.
        ASSERT_EQ(editor.model().projectMessage(), savedText);
        c.change(editor);
        // A split has to build a new timeline, so the message and the unsaved mark are read once
        // the model is idle again.
        ASSERT_TRUE(editor.settle());
        ASSERT_TRUE(editor.model().hasUnsavedChanges());
        EXPECT_EQ(editor.model().projectMessage(), std::nullopt);
    }
}

TEST(VideoEditProjectFiles, SaveAsWritesANewFileThatBecomesTheProjects)
{
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    const QString first = editor.pathOf(QStringLiteral("first.pierlaneproject"));
    const QString copy = editor.pathOf(QStringLiteral("copy.pierlaneproject"));
    // The overload that takes a URL saves there without a panel and returns whether it worked. It
    // gives the project a file, so that the save below is a real "save as".
    ASSERT_TRUE(editor.model().saveProject(QUrl::fromLocalFile(first)));
    editor.setVolume(0.75);
    editor.panels().answerNextSave(QUrl::fromLocalFile(copy));
    // With true the panel is asked even though the project has a file. No callback is given; the
    // changed projectURL shows that the save is done.
    editor.model().saveProject(true);
    ASSERT_TRUE(ProjectBench::waitFor([&] { return editor.model().projectURL() == QUrl::fromLocalFile(copy); }));
    EXPECT_EQ(volumeIn(copy), 0.75);
    EXPECT_EQ(volumeIn(first), 1.0) << "the first file keeps what it had";
}

// Only the last suffix is dropped, so screen.2025.mov proposes screen.2025 and keeps its inner
// dot. The panel should also start in the folder of the take.
TEST(VideoEditProjectFiles, TheProposedNameIsTheTakesWithoutItsSuffix)
{
    struct Case {
        const char* take;
        const char* proposed;
    };
    const Case cases[] = {
        {"take.mov", "take.pierlaneproject"},
        {"Demo 2.mp4", "Demo 2.pierlaneproject"},
        {"screen.2025.mov", "screen.2025.pierlaneproject"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.take);
        ProjectBench editor;
        const QUrl take = editor.addTake(QStringLiteral("media/") + QString::fromUtf8(c.take), 10);
        ASSERT_TRUE(editor.open(ProjectBench::projectOf({ProjectBench::scene(take, 0, 10)})));
        // An empty answer cancels the panel. The request is recorded all the same, which is what
        // the test wants to look at.
        editor.panels().answerNextSave(std::nullopt);
        std::optional<bool> reported;
        editor.model().saveProject(false, [&](bool saved) { reported = saved; });
        ASSERT_TRUE(ProjectBench::waitFor([&] { return reported.has_value(); }));
        EXPECT_FALSE(*reported) << "the panel was cancelled";
        ASSERT_EQ(editor.panels().requests().size(), 1u);
        EXPECT_EQ(editor.panels().requests().front().file.nameFieldValue, QString::fromUtf8(c.proposed));
        ASSERT_TRUE(editor.panels().requests().front().file.directory.has_value());
        // The path is cleaned before the comparison, so that a trailing slash or a "." in it does
        // not matter.
        EXPECT_EQ(QDir::cleanPath(editor.panels().requests().front().file.directory->toLocalFile()),
                  editor.pathOf(QStringLiteral("media")));
        // A cancelled panel must not bind the edit to the proposed file.
        EXPECT_EQ(editor.model().projectURL(), std::nullopt);
    }
}

// Two refusals at different places: an editor without scenes fails before any panel is shown, and
// a destination that is the project's own media fails when the store is asked to write.
TEST(VideoEditProjectFiles, ASaveWithNoScenesOrAStoreRefusalReportsFailure)
{
    {
        ProjectBench empty;
        std::optional<bool> reported;
        empty.model().saveProject(false, [&](bool saved) { reported = saved; });
        // Checked without a wait: with nothing to save, the callback has already run when
        // saveProject returns.
        EXPECT_EQ(reported, false);
        EXPECT_TRUE(empty.panels().requests().empty());
    }
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    // Taken before the attempt and compared afterwards, since an error message alone would not
    // show that the take's bytes are unchanged. The hex form keeps a failed comparison readable.
    const QString before = QString::fromLatin1(digestOf(editor.take.toLocalFile()).toHex());
    // Onto the take itself: the store never replaces a project's media.
    EXPECT_FALSE(editor.model().saveProject(editor.take));
    EXPECT_EQ(editor.model().error(), QStringLiteral("A recorder project cannot replace source media."));
    EXPECT_EQ(editor.model().projectURL(), std::nullopt);
    EXPECT_EQ(QString::fromLatin1(digestOf(editor.take.toLocalFile()).toHex()), before);
}

TEST(VideoEditProjectFiles, ASavedProjectOpensAgainAsItWasSaved)
{
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    // Three fields of different kinds are moved away from their defaults, so that one lost on the
    // way through the file makes the projects differ.
    editor.setVolume(0.4);
    editor.model().setStyle(VideoEditStyle::graphite);
    editor.model().setTrimEnd(7.5);
    const QString file = editor.pathOf(QStringLiteral("media/round.pierlaneproject"));
    ASSERT_TRUE(editor.model().saveProject(QUrl::fromLocalFile(file)));
    const RecorderProject saved = editor.model().currentProject();

    // Another editor of the same media (the media folder authorizes it).
    ProjectBench other;
    // Each bench has a media reader of its own. The take exists on disk, but this second reader
    // knows it only once it is declared.
    other.declare(editor.take.toLocalFile());
    other.panels().answerNextOpen(QUrl::fromLocalFile(file));
    other.model().chooseOpenProject();
    // projectURL is empty in a fresh editor and is set by the open, which makes it a usable sign
    // that the project has arrived.
    ASSERT_TRUE(ProjectBench::waitFor([&] { return other.model().projectURL().has_value(); }));
    ASSERT_TRUE(other.settle());
    ASSERT_EQ(other.panels().requests().size(), 1u);
    EXPECT_EQ(other.panels().requests().front().kind, Kind::open) << "nothing unsaved: no question first";
    EXPECT_EQ(other.model().projectURL(), QUrl::fromLocalFile(file));
    EXPECT_EQ(other.model().currentProject(), saved);
    EXPECT_EQ(other.model().style(), VideoEditStyle::graphite);
    EXPECT_FALSE(other.model().hasUnsavedChanges());
    EXPECT_FALSE(other.model().canUndo());
}

// A file that is no project the editor can open says why in one of the
// project's sentences, never in the JSON parser's or decoder's own words.
// "TAKE" stands for the open take's URL.
TEST(VideoEditProjectFiles, AnOpenedFileThatIsNoProjectOpensNothingAndSaysWhy)
{
    // These sentences are shared by several rows: the first for text that is not valid JSON, the
    // second for valid JSON of the wrong shape, the third for a scene whose range breaks the
    // rules.
    const QString badJSON = QStringLiteral("The recorder project has invalid JSON.");
    const QString badDocument = QStringLiteral("The recorder project has invalid document.");
    const QString shortScene = QStringLiteral("A scene needs at least 0.1 seconds of edited video.");
    struct Case {
        const char* name;
        QByteArray content;
        QString sentence;
    };
    // The rows go from broken syntax through wrong types to values out of range. 1e309 is beyond
    // the largest double and counts as bad JSON, while 1e308 still fits and fails the range rule.
    // 604800.5 is half a second over seven days of 86400 seconds. The nesting row opens one object
    // and 16 arrays, 17 levels in all.
    const Case cases[] = {
        {"not JSON", "garbage", badJSON},
        {"an unterminated string", R"({"version":1,"clips":[{"sourceURL":"file:///a})", badJSON},
        {"a sign without digits", R"({"version":1,"clips":[],"trimEnd":-})", badJSON},
        {"an unclosed object", R"({"version":1,"clips":[])", badJSON},
        {"a number past the largest double", R"({"version":1,"clips":[{"sourceURL":"TAKE","start":0,"end":1e309}]})",
         badJSON},
        {"no version", R"({"clips":[]})", badDocument},
        {"a version in quotes", R"({"version":"1","clips":[]})", badDocument},
        {"no scenes key", R"({"version":1})", badDocument},
        {"a speed in words", R"({"version":1,"clips":[{"sourceURL":"TAKE","start":0,"end":5,"speed":"fast"}]})",
         badDocument},
        {"an unknown export format",
         R"({"version":1,"clips":[{"sourceURL":"TAKE","start":0,"end":5}],"exportSettings":{"format":"avi"}})",
         badDocument},
        {"a top-level array", R"([{"version":1}])", badDocument},
        {"a closing bracket first", "]{}", QStringLiteral("The recorder project has invalid JSON nesting.")},
        {"nesting past 16", "{\"a\":" + QByteArray(16, '[') + QByteArray(16, ']') + "}",
         QStringLiteral("The recorder project exceeds the nesting depth limit.")},
        {"another version", R"({"version":2,"clips":[]})", QStringLiteral("Recorder project version 2 is not supported.")},
        // A scene's end beyond seven days breaks the scene's range rule,
        // whose sentence this is, however far beyond it lies.
        {"a scene end of 1e308", R"({"version":1,"clips":[{"sourceURL":"TAKE","start":0,"end":1e308}]})", shortScene},
        {"a scene end past seven days", R"({"version":1,"clips":[{"sourceURL":"TAKE","start":0,"end":604800.5}]})",
         shortScene},
        {"a trim end of 1e308", R"({"version":1,"clips":[{"sourceURL":"TAKE","start":0,"end":5}],"trimEnd":1e308})",
         QStringLiteral("The recorder project has invalid timeline trim.")},
        {"a scene at ten times its speed",
         R"({"version":1,"clips":[{"sourceURL":"TAKE","start":0,"end":5,"speed":10}]})",
         QString::fromUtf8("Scene speed must be between 0.25\u00d7 and 4\u00d7.")},
        // Media references are checked before any scene is read.
        {"a scene from the web", R"({"version":1,"clips":[{"sourceURL":"https://example.com/a.mp4","start":0,"end":5}]})",
         QStringLiteral("Choose a local file with a safe media reference.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenBench editor;
        ASSERT_TRUE(editor.opened);
        const QString file = editor.pathOf(QStringLiteral("media/bad.pierlaneproject"));
        QByteArray content = c.content;
        // Puts the open take's real URL in place of the marker, fully encoded so that it stands as
        // valid text inside the JSON string. Rows with a media reference then fail for the reason
        // they name and not for a missing file.
        content.replace("TAKE", editor.take.toString(QUrl::FullyEncoded).toUtf8());
        test::put(file, content);
        editor.panels().answerNextOpen(QUrl::fromLocalFile(file));
        editor.model().chooseOpenProject();
        ASSERT_TRUE(ProjectBench::waitFor([&] { return editor.model().error().has_value(); }));
        // Compared as std::string, which gtest prints as readable text when a row fails.
        EXPECT_EQ(editor.model().error().value_or(QString()).toStdString(), c.sentence.toStdString());
        EXPECT_EQ(editor.model().projectURL(), std::nullopt);
        // The take that was open before is still the source, and the edit is not bound to the
        // rejected file.
        EXPECT_EQ(editor.model().source(), editor.take);
    }
}

// Each row fixes the state of the edit and the answers to the two possible panels, then checks
// whether the action ran, whether a file was written and whether the edit still counts as unsaved.
TEST(VideoEditProjectFiles, TheQuestionBeforeReplacingUnsavedEdits)
{
    struct Case {
        const char* name;
        bool unsaved;
        // An index into the buttons as the question lists them: 0 is Save Project, 1 is Cancel and
        // 2 is Discard Changes.
        std::optional<int> button;      // none: no question expected, or dismissed
        std::optional<QString> saveTo;  // the save panel's answer; none: cancelled
        bool actionRuns;
        bool savedFile;
    };
    const QString target = QStringLiteral("kept.pierlaneproject");
    const Case cases[] = {
        {"nothing unsaved", false, std::nullopt, std::nullopt, true, false},
        {"Save Project, saved", true, 0, target, true, true},
        {"Save Project, panel cancelled", true, 0, std::nullopt, false, false},
        {"Cancel", true, 1, std::nullopt, false, false},
        {"Discard Changes", true, 2, std::nullopt, true, false},
        {"dismissed", true, std::nullopt, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenBench editor;
        ASSERT_TRUE(editor.opened);
        if (c.unsaved)
            editor.setVolume(0.5);
        // Both answers are queued in every row, including those where a panel should not appear.
        // The request list checked below tells which panels were really opened.
        editor.panels().answerNextQuestion(c.button);
        editor.panels().answerNextSave(c.saveTo ? std::optional<QUrl>(QUrl::fromLocalFile(editor.pathOf(*c.saveTo)))
                                                     : std::nullopt);
        // A counter and not a flag, so that an action run twice is noticed as well.
        int runs = 0;
        editor.model().confirmReplacingProject([&] { ++runs; });
        // In half of the rows the action must not run at all, so there is nothing to wait for. A
        // fixed time covers the question, the save panel and the save that may follow.
        ProjectBench::spin(150);
        EXPECT_EQ(runs, c.actionRuns ? 1 : 0);
        if (c.unsaved) {
            ASSERT_FALSE(editor.panels().requests().empty());
            // The question must be the first request; in the rows that choose Save Project the
            // save panel comes after it.
            const ScriptedVideoEditPanels::Request& question = editor.panels().requests().front();
            EXPECT_EQ(question.kind, Kind::question);
            EXPECT_EQ(question.question.message, QStringLiteral("Save changes to this recording?"));
            EXPECT_EQ(question.question.informativeText,
                      QStringLiteral("Your original media is safe. Save a project to keep the edits."));
            EXPECT_EQ(question.question.buttons, (QStringList{QStringLiteral("Save Project"), QStringLiteral("Cancel"),
                                                              QStringLiteral("Discard Changes")}));
        } else {
            EXPECT_TRUE(editor.panels().requests().empty());
        }
        EXPECT_EQ(QFileInfo::exists(editor.pathOf(target)), c.savedFile);
        // Saving clears the mark. After Discard Changes the edit is still marked, because the
        // action in this test only counts its runs and puts no other project in place.
        EXPECT_EQ(editor.model().hasUnsavedChanges(), c.unsaved && !c.savedFile);
    }
}

// The request is dropped while another panel is open: no second panel appears on top and the
// action does not run.
TEST(VideoEditProjectFiles, TheQuestionIsNotAskedWhileTheEditorIsBusy)
{
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    editor.setVolume(0.5);
    editor.panels().holdNext();
    editor.model().saveProject(false); // its panel stays open
    int runs = 0;
    editor.model().confirmReplacingProject([&] { ++runs; });
    ProjectBench::spin(20);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(editor.panels().requests().size(), 1u) << "only the save panel";
}

// Two takes are saved in a document and then moved, so both references lead nowhere. The open must
// go through one Locate panel per file and load nothing until the last one is answered, because a
// timeline with part of its media is not a project to show.
TEST(VideoEditProjectFiles, MovedMediaAreLocatedOneFileAtATimeBeforeTheProjectOpens)
{
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    const QUrl a = editor.addTake(QStringLiteral("media/a.mov"), 4);
    const QUrl b = editor.addTake(QStringLiteral("media/b.mov"), 5);
    RecorderProject project = ProjectBench::projectOf({ProjectBench::scene(a, 0, 4), ProjectBench::scene(b, 0, 5)});
    // The document gets a folder apart from the media, so that its own folder does not cover the
    // files it names.
    const QString document = editor.pathOf(QStringLiteral("projects/two.pierlaneproject"));
    QDir().mkpath(editor.pathOf(QStringLiteral("projects")));
    {
        // The document names a and b, from another folder.
        RecorderProjectStore store;
        ASSERT_NO_THROW(store.save(project, QUrl::fromLocalFile(document)));
    }
    // Both moved away.
    QDir().mkpath(editor.pathOf(QStringLiteral("moved")));
    // The files are moved after the save, so the document still holds their old places.
    ASSERT_TRUE(QFile::rename(a.toLocalFile(), editor.pathOf(QStringLiteral("moved/a.mov"))));
    ASSERT_TRUE(QFile::rename(b.toLocalFile(), editor.pathOf(QStringLiteral("moved/b.mov"))));
    editor.declare(editor.pathOf(QStringLiteral("moved/a.mov")), 4);
    editor.declare(editor.pathOf(QStringLiteral("moved/b.mov")), 5);

    ProjectBench other;
    // The editor under test has its own reader, which must know the files at their new places with
    // the same lengths as before, 4 and 5 seconds.
    other.declare(editor.pathOf(QStringLiteral("moved/a.mov")), 4);
    other.declare(editor.pathOf(QStringLiteral("moved/b.mov")), 5);
    // Answers the first panel, the one that picks the document. The Locate panels come after it.
    other.panels().answerNextOpen(QUrl::fromLocalFile(document));
    other.model().chooseOpenProject();
    // Each locate panel is held open until the test picks the file.
    other.panels().holdNext();
    ASSERT_TRUE(ProjectBench::waitFor([&] { return other.panels().isHolding(); }));
    EXPECT_EQ(other.model().projectMessage(), QStringLiteral("Locate or authorize 2 media file(s) to open this project."));
    // The first request is the open panel and the second asks for a.mov. The panel for b.mov has
    // not been opened yet.
    ASSERT_EQ(other.panels().requests().size(), 2u);
    EXPECT_EQ(other.panels().requests()[1].file.title, QStringLiteral("Locate a.mov"));
    EXPECT_EQ(other.panels().requests()[1].file.message,
              QStringLiteral("Select this source file to authorize access. No media is opened until all references "
                             "are resolved."));
    EXPECT_TRUE(other.model().choosingDestination());

    // The next panel is held before this one is answered, because the answer is what makes the
    // model open it. In the other order the panel for b.mov could pass without being held.
    other.panels().holdNext();
    other.panels().answerHeld(QUrl::fromLocalFile(editor.pathOf(QStringLiteral("moved/a.mov"))));
    ASSERT_TRUE(ProjectBench::waitFor([&] { return other.panels().requests().size() == 3; }));
    EXPECT_EQ(other.panels().requests()[2].file.title, QStringLiteral("Locate b.mov"));
    EXPECT_EQ(other.model().source(), std::nullopt) << "nothing opens before every file is found";

    other.panels().answerHeld(QUrl::fromLocalFile(editor.pathOf(QStringLiteral("moved/b.mov"))));
    // The URL of the project is set once the last file is located; the build of the timeline is
    // waited for separately.
    ASSERT_TRUE(ProjectBench::waitFor([&] { return other.model().projectURL().has_value(); }));
    ASSERT_TRUE(other.settle());
    EXPECT_EQ(other.model().projectURL(), QUrl::fromLocalFile(document));
    ASSERT_EQ(other.model().clips().size(), 2u);
    // The scenes now point to the chosen files and no longer to the places written in the
    // document, and they keep their order.
    EXPECT_EQ(other.model().clips()[0].sourceURL, QUrl::fromLocalFile(editor.pathOf(QStringLiteral("moved/a.mov"))));
    EXPECT_EQ(other.model().clips()[1].sourceURL, QUrl::fromLocalFile(editor.pathOf(QStringLiteral("moved/b.mov"))));
    // The scenes of 4 and 5 seconds follow each other.
    EXPECT_DOUBLE_EQ(other.model().duration(), 9);
    EXPECT_EQ(other.model().projectMessage(), std::nullopt) << "once every file is found, none is asked for";
    EXPECT_EQ(other.model().error(), std::nullopt);
}

// Cancelling a Locate panel stops the search without forgetting the project. relinkNextMedia picks
// it up again and the open then completes as usual.
TEST(VideoEditProjectFiles, ACancelledLocatePanelLeavesTheProjectWaiting)
{
    ProjectBench editor;
    const QUrl take = editor.addTake(QStringLiteral("media/take.mov"), 10);
    const QString document = editor.pathOf(QStringLiteral("elsewhere/p.pierlaneproject"));
    QDir().mkpath(editor.pathOf(QStringLiteral("elsewhere")));
    // Written by a store of its own, so the model under test has not seen the document before it
    // is opened.
    RecorderProjectStore().save(ProjectBench::projectOf({ProjectBench::scene(take, 0, 10)}),
                                QUrl::fromLocalFile(document));
    // The take is outside the document's folder and not authorized yet.
    editor.panels().answerNextOpen(QUrl::fromLocalFile(document));
    // The second answer belongs to the Locate panel and cancels it; the first one picked the
    // document.
    editor.panels().answerNextOpen(std::nullopt);
    editor.model().chooseOpenProject();
    ASSERT_TRUE(ProjectBench::waitFor([&] { return editor.panels().requests().size() == 2; }));
    EXPECT_TRUE(ProjectBench::waitFor([&] { return !editor.model().choosingDestination(); }));
    // The project is read but not applied, so the editor still has no source.
    EXPECT_EQ(editor.model().source(), std::nullopt);
    // The line no longer asks for a file no panel is asking for.
    EXPECT_EQ(editor.model().projectMessage(), std::nullopt);
    // Asked again, the loop goes on where it stopped.
    editor.panels().answerNextOpen(take);
    // Opens the Locate panel once more for the same take, without choosing the document again.
    editor.model().relinkNextMedia();
    ASSERT_TRUE(ProjectBench::waitFor([&] { return editor.model().projectURL().has_value(); }));
    ASSERT_TRUE(editor.settle());
    EXPECT_EQ(editor.model().source(), take);
}

// The volumes 0.1 to 0.5 are set in one run, well inside the wait of 150 ms. The copy is to hold
// the last of them, 5 / 10.0, since the wait is for the edits to come to rest.
TEST(VideoEditProjectFiles, TheRecoveryCopyIsWrittenAMomentAfterTheLastChange)
{
    OpenBench editor(std::chrono::milliseconds(150));
    ASSERT_TRUE(editor.opened);
    for (int change = 1; change <= 5; ++change)
        editor.setVolume(change / 10.0);
    // Read straight after the edits, before the test gives the event loop time.
    EXPECT_FALSE(QFileInfo::exists(editor.recoveryPath())) << "nothing before the wait is over";
    ASSERT_TRUE(ProjectBench::waitFor([&] { return QFileInfo::exists(editor.recoveryPath()); }));
    ProjectBench::spin(50);
    EXPECT_EQ(volumeIn(editor.recoveryPath()), 0.5) << "the state at the fifth change";
    // A copy that was written successfully is not announced; the line is kept for failures.
    EXPECT_EQ(editor.model().projectMessage(), std::nullopt);
}

TEST(VideoEditProjectFiles, ASaveRemovesTheRecoveryCopyAndALaterChangeWritesANewOne)
{
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    editor.setVolume(0.5);
    // The copy must exist before the save, or its absence afterwards would say nothing about the
    // removal.
    ASSERT_TRUE(ProjectBench::waitFor([&] { return QFileInfo::exists(editor.recoveryPath()); }));
    ASSERT_TRUE(editor.model().saveProject(QUrl::fromLocalFile(editor.pathOf(QStringLiteral("p.pierlaneproject")))));
    // Waited for, as the copy may go a little after saveProject has returned.
    ASSERT_TRUE(ProjectBench::waitFor([&] { return !QFileInfo::exists(editor.recoveryPath()); }));
    editor.setVolume(0.3);
    ASSERT_TRUE(ProjectBench::waitFor([&] { return QFileInfo::exists(editor.recoveryPath()); }));
    EXPECT_EQ(volumeIn(editor.recoveryPath()), 0.3);
}

// The recovery write is still pending when the save is made. The save has to cancel it or clear up
// after it, or a copy of work already saved would be offered for recovery later.
TEST(VideoEditProjectFiles, ASaveRightAfterAChangeLeavesNoRecoveryCopyBehind)
{
    OpenBench editor(std::chrono::milliseconds(20));
    ASSERT_TRUE(editor.opened);
    editor.setVolume(0.5);
    ASSERT_TRUE(editor.model().saveProject(QUrl::fromLocalFile(editor.pathOf(QStringLiteral("p.pierlaneproject")))));
    // Ten times the recovery wait of 20 ms, so a write that was still scheduled would have
    // happened by now.
    ProjectBench::spin(200);
    EXPECT_FALSE(QFileInfo::exists(editor.recoveryPath()));
}

TEST(VideoEditProjectFiles, WriteRecoveryNowWritesAtOnce)
{
    // With a wait of a whole minute the timer cannot fire during the test, so a copy that appears
    // was written by writeRecoveryNow.
    OpenBench editor(std::chrono::milliseconds(60000));
    ASSERT_TRUE(editor.opened);
    // True means that nothing is left unprotected, and this includes the case where no copy was
    // needed. False is kept for a write that failed.
    EXPECT_TRUE(editor.model().writeRecoveryNow()) << "nothing unsaved: nothing to write";
    EXPECT_FALSE(QFileInfo::exists(editor.recoveryPath()));
    editor.setVolume(0.6);
    EXPECT_TRUE(editor.model().writeRecoveryNow());
    EXPECT_EQ(volumeIn(editor.recoveryPath()), 0.6);
    // The wait it replaced writes nothing later: closing keeps the copy.
    editor.model().close();
    // Gives close() and whatever it set in motion time to finish before the copy is read again.
    ProjectBench::spin(50);
    EXPECT_EQ(volumeIn(editor.recoveryPath()), 0.6);
}

// Scene edits re-apply the whole project instead of setting one field; the
// copy follows them all the same.
TEST(VideoEditProjectFiles, EverySceneEditReachesTheRecoveryCopy)
{
    struct Case {
        const char* name;
        std::function<void(VideoEditModel&)> edit;
        // The number of scenes after the edit, out of two at the start. It shows that the edit
        // took effect before its copy is looked for.
        size_t scenes;
    };
    const Case cases[] = {
        {"split",
         [](VideoEditModel& m) {
             // Position 6 lies inside the last scene, which covers 4 to 10, so that scene becomes
             // two and the total is three.
             m.setSelectedClipID(m.clips().back().id);
             m.seek(6, false);
             m.splitScene();
         },
         3},
        {"speed", [](VideoEditModel& m) { m.setSceneSpeed(m.clips().back().id, 2); }, 2},
        {"remove", [](VideoEditModel& m) { m.removeScene(m.clips().front().id); }, 1},
        {"reorder", [](VideoEditModel& m) { m.moveScene(m.clips().front().id, 1); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectBench editor;
        const QUrl take = editor.addTake(QStringLiteral("media/take.mov"), 10);
        ASSERT_TRUE(editor.open(ProjectBench::projectOf({ProjectBench::scene(take, 0, 4), ProjectBench::scene(take, 4, 10)})));
        c.edit(editor.model());
        ASSERT_TRUE(editor.settle());
        ASSERT_EQ(editor.model().clips().size(), c.scenes);
        ASSERT_TRUE(editor.model().hasUnsavedChanges());
        const RecorderProject edited = editor.model().currentProject();
        // Polls until the file holds the complete edited project. Comparing all of it, and not
        // just the number of scenes, also covers the new speed and the new order.
        EXPECT_TRUE(ProjectBench::waitFor([&] { return projectIn(editor.recoveryPath()) == edited; }));
    }
}

// An editor process that dies right after a split: its copy, recovered in
// the next editor, holds the split.
TEST(VideoEditProjectFiles, ASplitInAKilledEditorIsRecoveredInTheNext)
{
    // This bench is made first because its scratch folder provides both the take and the recovery
    // path that the child process is given. The copy the child leaves is thus the one this editor
    // looks for.
    ProjectBench relaunched;
    const QUrl take = relaunched.addTake(QStringLiteral("media/take.mov"), 10);
    QProcess child;
    // The last argument is the position of the split: the recovered scenes meet at second 4.
    child.start(testsupport::buildPath("pierlane_scene_edit_probe"),
                {take.toLocalFile(), relaunched.recoveryPath(), QStringLiteral("4")});
    ASSERT_TRUE(child.waitForStarted());
    // Ends on a line of output or on the end of the process, so a probe that fails early does not
    // cost the full 30 seconds.
    ASSERT_TRUE(testsupport::waitUntil([&] { return child.canReadLine() || child.state() != QProcess::Running; }, 30000));
    // The probe prints this line once its copy is on disk. Killing it earlier would test an
    // unfinished write instead; its error output is shown if the line is different.
    ASSERT_EQ(child.readLine().trimmed(), QByteArray("recovery written")) << child.readAllStandardError().toStdString();
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished());
    // Confirms that the signal ended the process and that it had not left in the normal way, which
    // could have included a tidy shutdown.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

    // The take is where the copy says: it opens without asking for it.
    relaunched.model().recoverProject();
    ASSERT_TRUE(ProjectBench::waitFor([&] { return relaunched.model().clips().size() == 2; }));
    ASSERT_TRUE(relaunched.settle());
    EXPECT_TRUE(relaunched.panels().requests().empty());
    EXPECT_EQ(relaunched.model().projectMessage(), std::nullopt);
    const std::vector<RecorderClip>& clips = relaunched.model().clips();
    EXPECT_EQ(clips[0].sourceURL, take);
    // The take of 10 seconds was split at 4, so the scenes are 0 to 4 and 4 to 10. Together they
    // still cover the take without a gap.
    EXPECT_DOUBLE_EQ(clips[0].start, 0);
    EXPECT_DOUBLE_EQ(clips[0].end, 4);
    EXPECT_DOUBLE_EQ(clips[1].start, 4);
    EXPECT_DOUBLE_EQ(clips[1].end, 10);
    EXPECT_DOUBLE_EQ(relaunched.model().trimEnd(), 10);
    // Recovered work has no file of its own yet, so it counts as unsaved from the start.
    EXPECT_TRUE(relaunched.model().hasUnsavedChanges());
}

// The staging folder that a save (the probe's) killed right before its final
// rename left beside `project`, aged; empty when there is not exactly one.
QString killedSaveLeftover(const QString& project, const QUrl& media)
{
    QProcess child;
    const bool holding = test::startSaveProbe(child, project, media.toLocalFile(), true);
    // The probe is ended before any result is judged, also when it failed to reach its holding
    // point, so no process outlives this function.
    test::killProbe(child);
    const QString folder = QFileInfo(project).path();
    const QStringList left = test::hiddenLeftovers(folder);
    // Callers assert that the result is not empty. A probe that did not hold, or a folder with no
    // leftover or with several, is thereby reported as a failed setup and not as a failed cleanup.
    if (!holding || left.size() != 1)
        return {};
    const QString leftover = folder + QLatin1Char('/') + left.front();
    test::ageLeftover(leftover);
    return leftover;
}

TEST(VideoEditProjectFiles, OpeningAProjectClearsWhatAKilledSaveLeftBesideIt)
{
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    const QString project = editor.pathOf(QStringLiteral("media/killed.pierlaneproject"));
    const QString leftover = killedSaveLeftover(project, editor.take);
    // Without a leftover at the start, the check that it is gone would pass with nothing tested.
    ASSERT_FALSE(leftover.isEmpty());
    editor.panels().answerNextOpen(QUrl::fromLocalFile(project));
    editor.model().chooseOpenProject();
    ASSERT_TRUE(ProjectBench::waitFor([&] { return editor.model().projectURL() == QUrl::fromLocalFile(project); }));
    ASSERT_TRUE(editor.settle());
    EXPECT_FALSE(QFileInfo::exists(leftover));
    // Looks at the whole folder and not just at the known path, so the open itself must not leave
    // a hidden entry either.
    EXPECT_EQ(test::hiddenLeftovers(editor.pathOf(QStringLiteral("media"))), QStringList());
}

TEST(VideoEditProjectFiles, TheRecoveryFolderIsClearedOfWhatAKilledRecoveryWriteLeft)
{
    ProjectBench editor;
    const QUrl take = editor.addTake(QStringLiteral("media/take.mov"), 10);
    // The folder has to exist before the probe can save into it, as this editor has not written a
    // recovery copy.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(editor.recoveryPath()).path()));
    const QString leftover = killedSaveLeftover(editor.recoveryPath(), take);
    ASSERT_FALSE(leftover.isEmpty());
    editor.model().sweepRecoveryFolder();
    // The sweep may finish after the call has returned, so its effect is waited for.
    EXPECT_TRUE(ProjectBench::waitFor([&] { return !QFileInfo::exists(leftover); }));
    // The copy the killed writer had written before stays, whole.
    const std::optional<RecorderProject> kept = projectIn(editor.recoveryPath());
    // Asserted before the value is read, because the sweep must clear the leftover without harming
    // the copy that lies beside it.
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->clips.front().sourceURL, take);
}

TEST(VideoEditProjectFiles, ARecoveryCopyThatCannotBeWrittenSaysSo)
{
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    // The recovery folder's place is taken by a file.
    test::put(editor.pathOf(QStringLiteral("Recovery")), "in the way");
    editor.setVolume(0.5);
    // The line is empty until the recovery write fails, so any message ends the wait. Its text is
    // checked afterwards.
    ASSERT_TRUE(ProjectBench::waitFor([&] { return editor.model().projectMessage().has_value(); }));
    EXPECT_EQ(editor.model().projectMessage(), recoveryFailedText);
    // The direct call meets the same obstacle and reports it through its result.
    EXPECT_FALSE(editor.model().writeRecoveryNow());
}

// Nothing is read or built here, so the answer is there as soon as the call returns. It is a
// message and not an error, and the current edit stays as it was.
TEST(VideoEditProjectFiles, RecoverWithoutACopySaysSoAndChangesNothing)
{
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    const RecorderProject before = editor.model().currentProject();
    editor.model().recoverProject();
    EXPECT_EQ(editor.model().projectMessage(), noRecoveryText);
    EXPECT_EQ(editor.model().currentProject(), before);
    EXPECT_EQ(editor.model().error(), std::nullopt);
}

// The recovery copy of one editor, recovered in a fresh one: the media
// outside the recovery folder are asked for, then the work opens untitled
// and unsaved, and a save goes through the panel to a file of its own.
TEST(VideoEditProjectFiles, RecoveredWorkOpensUntitledAndIsNeverSavedOverTheCopy)
{
    OpenBench crashed;
    ASSERT_TRUE(crashed.opened);
    crashed.setVolume(0.35);
    // Written directly, so the test does not depend on the recovery wait.
    ASSERT_TRUE(crashed.model().writeRecoveryNow());

    ProjectBench relaunched;
    relaunched.declare(crashed.take.toLocalFile());
    // Points the second editor at the first one's copy. It has to be set before recoverProject,
    // which looks for the copy there.
    relaunched.services().recoveryURL = QUrl::fromLocalFile(crashed.recoveryPath());
    relaunched.model().recoverProject();
    ASSERT_TRUE(ProjectBench::waitFor([&] { return relaunched.model().source().has_value(); }));
    ASSERT_TRUE(relaunched.settle());
    // The take is where the copy names it: nothing is asked for.
    EXPECT_TRUE(relaunched.panels().requests().empty());
    EXPECT_DOUBLE_EQ(relaunched.model().renderOptions().sourceVolume, 0.35);
    // The work must not be bound to the recovery file. If it were, a plain save would write there
    // without asking, into a place where copies are replaced and removed.
    EXPECT_EQ(relaunched.model().projectURL(), std::nullopt);
    EXPECT_TRUE(relaunched.model().hasUnsavedChanges());

    const QString mine = relaunched.pathOf(QStringLiteral("mine.pierlaneproject"));
    relaunched.panels().answerNextSave(QUrl::fromLocalFile(mine));
    std::optional<bool> reported;
    // A plain save still goes through the panel, because the recovered project has no file. The
    // answer queued above gives it one.
    relaunched.model().saveProject(false, [&](bool saved) { reported = saved; });
    ASSERT_TRUE(ProjectBench::waitFor([&] { return reported.has_value(); }));
    EXPECT_TRUE(*reported);
    EXPECT_EQ(relaunched.panels().requests().back().kind, Kind::save);
    EXPECT_EQ(volumeIn(mine), 0.35);
    EXPECT_EQ(relaunched.model().projectURL(), QUrl::fromLocalFile(mine));
    // The copy has done its work: the save removes it.
    ASSERT_TRUE(ProjectBench::waitFor([&] { return !QFileInfo::exists(crashed.recoveryPath()); }));
}

// A save normally removes the recovery copy. Here the saved project lies at that very path, so the
// removal has to be left out or the user's file would vanish right after it was written.
TEST(VideoEditProjectFiles, AFileSavedAtTheRecoveryPlaceIsNeverRemovedAsTheCopy)
{
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    editor.setVolume(0.45);
    QDir().mkpath(QFileInfo(editor.recoveryPath()).path());
    ASSERT_TRUE(editor.model().saveProject(QUrl::fromLocalFile(editor.recoveryPath())));
    // Time for a removal that runs after the save to do its harm, if there were one.
    ProjectBench::spin(100);
    EXPECT_EQ(volumeIn(editor.recoveryPath()), 0.45);
}

// An open that fails or is refused leaves the edit bound to the file it had,
// so a plain save never writes the previous edit over the opened file; a
// refusal touches nothing (no message, no panel, no pending project).
TEST(VideoEditProjectFiles, AFailedOrRefusedOpenKeepsTheEditsOwnFile)
{
    // The first way is an open that starts and fails in the build. The other two are refused at
    // once because the editor is busy.
    enum class Way { unbuildable, panelOpen, exporting };
    struct Case {
        const char* name;
        Way way;
    };
    const Case cases[] = {
        {"the timeline cannot be built", Way::unbuildable},
        {"a panel is open", Way::panelOpen},
        {"an export runs", Way::exporting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenBench editor;
        ASSERT_TRUE(editor.opened);
        const QString own = editor.pathOf(QStringLiteral("media/own.pierlaneproject"));
        // Binds the edit to its own file at volume 1.0. The change to 0.5 that follows is unsaved,
        // so the final save has something to write.
        ASSERT_TRUE(editor.model().saveProject(QUrl::fromLocalFile(own)));
        editor.setVolume(0.5);

        // The opened project's take lies outside its folder: opening it
        // would first ask for the take.
        const QUrl other = editor.addTake(QStringLiteral("media/other.mov"), 6);
        // Only the reader loses the take; the file stays on disk. The document can still be saved
        // and the take located, and the failure comes when the timeline is built.
        if (c.way == Way::unbuildable)
            editor.reader().remove(other.toLocalFile());
        RecorderProject opened = ProjectBench::projectOf({ProjectBench::scene(other, 0, 6)});
        // A third volume, so that 0.1 in the editor or in its own file would show that the other
        // project got through.
        opened.renderOptions.sourceVolume = 0.1;
        QDir().mkpath(editor.pathOf(QStringLiteral("projects")));
        const QString file = editor.pathOf(QStringLiteral("projects/opened.pierlaneproject"));
        RecorderProjectStore().save(opened, QUrl::fromLocalFile(file));
        const QByteArray openedDigest = digestOf(file);

        if (c.way == Way::panelOpen) {
            editor.panels().holdNext();
            editor.model().saveProject(true); // the save-as panel stays open
            ASSERT_TRUE(editor.model().choosingDestination());
        } else if (c.way == Way::exporting) {
            // Holds the encoder before the export starts, so that it is still running when the
            // open is tried.
            MemoryMediaFileEncoder::Behaviour held = editor.encoder.behaviour();
            held.ready = false;
            editor.encoder.setBehaviour(held);
            editor.model().exportTo(QUrl::fromLocalFile(editor.pathOf(QStringLiteral("media/export.mp4"))));
            ASSERT_TRUE(editor.model().exporting());
        } else {
            // Picked in the locate panel.
            editor.panels().answerNextOpen(other);
        }
        // The held save panel already counts as a request in one row, so the refusal is measured
        // against the number and the message at this moment.
        const std::size_t requestsBefore = editor.panels().requests().size();
        const std::optional<QString> messageBefore = editor.model().projectMessage();
        // Called with the decoded project and its URL, without the open panel, so that the refusal
        // by openProject itself is what the test sees.
        editor.model().openProject(*projectIn(file), QUrl::fromLocalFile(file));
        if (c.way == Way::unbuildable) {
            ASSERT_TRUE(editor.settle());
            EXPECT_EQ(editor.model().error(), QStringLiteral("The media file could not be found or opened."));
        } else {
            ProjectBench::spin(30);
            EXPECT_EQ(editor.panels().requests().size(), requestsBefore);
            EXPECT_EQ(editor.model().projectMessage(), messageBefore);
            // Nothing waits to be opened once the work ends.
            if (c.way == Way::panelOpen)
                editor.panels().cancel();
            else
                editor.model().cancelCurrentWork();
            ASSERT_TRUE(editor.settle());
            // Would open a Locate panel if the refused project had been kept waiting. An unchanged
            // number of requests shows that nothing was kept.
            editor.model().relinkNextMedia();
            ProjectBench::spin(30);
            EXPECT_EQ(editor.panels().requests().size(), requestsBefore);
        }
        EXPECT_EQ(editor.model().projectURL(), QUrl::fromLocalFile(own));
        EXPECT_DOUBLE_EQ(editor.model().renderOptions().sourceVolume, 0.5);
        EXPECT_EQ(editor.model().source(), editor.take);

        std::optional<bool> reported;
        // The heart of the test: a save with no panel goes to the file the edit is bound to. It
        // must write 0.5 into its own file and leave the digest of the other one as it was.
        editor.model().saveProject(false, [&](bool saved) { reported = saved; });
        EXPECT_EQ(reported, true);
        EXPECT_EQ(digestOf(file), openedDigest) << "the opened file is untouched";
        EXPECT_EQ(volumeIn(own), 0.5);
    }
}

// The take was authorized when it was loaded, and that holds for the rest of this editor's life.
// Recovering a copy that names it must therefore not lead to a Locate panel.
TEST(VideoEditProjectFiles, MediaAuthorizedInThisEditorAreNotAskedForAgainOnRecovery)
{
    ProjectBench editor;
    const QUrl take = editor.addTake(QStringLiteral("media/take.mov"), 10);
    // A loaded take is the user's own choice.
    ASSERT_TRUE(editor.loadTake(take));
    editor.setVolume(0.65);
    ASSERT_TRUE(editor.model().writeRecoveryNow());
    // Moves the edit away from the copy. The return from 0.2 to 0.65 is then a clear sign that the
    // recovery was applied.
    editor.setVolume(0.2);

    // Unsaved edits first: the question, answered "Discard Changes".
    editor.panels().answerNextQuestion(2);
    editor.model().recoverProject();
    // The volume is the signal here, because the source is the same take before and after the
    // recovery.
    ASSERT_TRUE(ProjectBench::waitFor([&] { return editor.model().renderOptions().sourceVolume == 0.65; }));
    ASSERT_TRUE(editor.settle());
    ASSERT_EQ(editor.panels().requests().size(), 1u);
    EXPECT_EQ(editor.panels().requests().front().kind, Kind::question) << "no Locate panel";
    EXPECT_EQ(editor.model().source(), take);
    // The recovered project stays untitled in the editor that wrote the copy, too.
    EXPECT_EQ(editor.model().projectURL(), std::nullopt);
}
