/*
 * Runs the project store against real files: saving and loading the recovery copy, saving a
 * project to a chosen place, finding media that cannot be used, and relinking them. The fixture
 * gives the tests a scratch folder and builds paths, stores and sample projects inside it. Most
 * tests prepare files or links first, call the store, and then look at the disk as well as at the
 * returned value, because a refusal must also leave existing files as they were. Saving the
 * recovery copy returns nothing when all went normally, and a notice when an earlier unreadable
 * copy was set aside.
 */
#include "recorder/project/RecorderProjectCoding.h"
#include "recorder/project/RecorderProjectFiles.h"
#include "recorder/project/RecorderProjectMedia.h"
#include "recorder/project/RecorderProjectSamples.h"
#include "recorder/project/RecorderProjectStore.h"
#include "recorder/project/RecorderScratchFolder.h"

#include <QDir>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace pierlane {
namespace {

using Media = RecorderProjectMissingMedia;
using Reference = RecorderProjectMediaReference;
using test::get;
using test::put;
using test::refusal;
using test::sampleClip;
using test::sampleProject;

// Permission bits of the entry itself; lstat does not follow a link, so a link's own mode is seen.
// The mask drops the file type and keeps the permission, set-id and sticky bits. A path that
// cannot be read gives 0, which matches none of the modes expected below.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(qPrintable(path), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The parameter is the place under which the scratch folder is made, so the same tests run on more
// than one file system. Files and links of one test share that folder, which the hard link below
// needs, since a hard link cannot cross file systems.
class RecorderProjectStoreTest : public ::testing::TestWithParam<const char*> {
protected:
    // Stops the test when no scratch folder could be made. With an empty folder path, path("x")
    // would be "/x", and the tests would write at the root of the file system.
    void SetUp() override { ASSERT_FALSE(m_folder.path().isEmpty()); }
    QString path(const QString& name) const { return m_folder.path() + QLatin1Char('/') + name; }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }
    // A store whose data folder is "data" in the scratch folder.
    RecorderProjectStore store() const { return RecorderProjectStore(std::nullopt, path(QStringLiteral("data"))); }
    QString recoveryPath() const { return path(QStringLiteral("data/Recorder/Recovery/project.pierlaneproject")); }
    // A project whose one scene's source is a real file.
    RecorderProject projectOf(const QString& source) const
    {
        // The bytes matter as well as the file: a later test reads "movie" back to show that a
        // refused save left the source untouched.
        put(path(source), "movie");
        return sampleProject(url(source));
    }

    test::ScratchFolder m_folder{GetParam()};
};

TEST_P(RecorderProjectStoreTest, TheRecoveryCopyIsWrittenReadBackAndCleared)
{
    const RecorderProjectStore recovery = store();
    EXPECT_EQ(recovery.recoveryURL(), QUrl::fromLocalFile(recoveryPath()));
    EXPECT_EQ(recovery.loadRecovery(), std::nullopt) << "no folder yet";
    const RecorderProject project = projectOf(QStringLiteral("take.mp4"));
    // With this common mask, files and folders created with the usual modes would end up 0644 and
    // 0755. Finding 0600 and 0700 below shows that the store narrows the modes itself. The mask
    // belongs to the whole process, so the old one is put back right after the save.
    const mode_t oldMask = ::umask(022);
    EXPECT_EQ(recovery.saveRecovery(project), std::nullopt);
    ::umask(oldMask);
    for (const char* folder : {"data", "data/Recorder", "data/Recorder/Recovery"})
        EXPECT_EQ(modeOf(path(QString::fromLatin1(folder))), 0700u) << folder;
    EXPECT_EQ(modeOf(recoveryPath()), 0600u);
    EXPECT_EQ(recovery.loadRecovery(), project);

    RecorderProject edited = project;
    // A changed trim makes the second copy differ from the first, so loading it proves that the
    // existing file was really replaced. The earlier copy was readable, hence no notice.
    edited.trimEnd = 9;
    EXPECT_EQ(recovery.saveRecovery(edited), std::nullopt);
    EXPECT_EQ(recovery.loadRecovery(), edited);
    EXPECT_EQ(test::hiddenLeftovers(path(QStringLiteral("data/Recorder/Recovery"))), QStringList());

    recovery.clearRecovery();
    EXPECT_FALSE(QFileInfo::exists(recoveryPath()));
    EXPECT_EQ(recovery.loadRecovery(), std::nullopt) << "a folder without a file";
    EXPECT_NO_THROW(recovery.clearRecovery()) << "clearing twice";
    // Clearing removes the recovery copy only; the media it refers to must survive.
    EXPECT_TRUE(QFileInfo::exists(url(QStringLiteral("take.mp4")).toLocalFile()));
}

TEST_P(RecorderProjectStoreTest, ADataFolderReachedThroughALinkIsUsedByItsRealPath)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("real"))));
    ASSERT_EQ(::symlink(qPrintable(path(QStringLiteral("real"))), qPrintable(path(QStringLiteral("linked")))), 0);
    const RecorderProjectStore recovery(std::nullopt, path(QStringLiteral("linked/PierLane")));
    // Only "real" and the link to it exist at this point, not "PierLane" or anything below. The
    // link must be resolved in the part that exists, and the rest appended to the real path.
    EXPECT_EQ(recovery.recoveryURL(),
              QUrl::fromLocalFile(path(QStringLiteral("real/PierLane/Recorder/Recovery/project.pierlaneproject"))));
    const RecorderProject project = projectOf(QStringLiteral("take.mp4"));
    EXPECT_EQ(recovery.saveRecovery(project), std::nullopt);
    EXPECT_EQ(recovery.loadRecovery(), project);
    EXPECT_EQ(refusal([] { RecorderProjectStore().recoveryURL(); }), test::unsafeSentence) << "no data folder";
}

TEST_P(RecorderProjectStoreTest, ADamagedOrNewerRecoveryCopyIsKeptAsideOnceAndRecoveryGoesOn)
{
    // The earlier field holds the bytes found at the recovery place before the store is used.
    struct Case {
        const char* name;
        QByteArray earlier;
    };
    const std::vector<Case> cases = {
        {"not JSON", "{\"version\":1,\"clips\":[{\"sourceURL\":"},
        {"a newer version", "{\"version\":2,\"clips\":[]}"},
        {"empty", ""},
    };
    const RecorderProject project = projectOf(QStringLiteral("take.mp4"));
    for (const Case& c : cases) {
        // The distance from the start of the vector is the row's index, giving folders r0, r1 and
        // r2, so no row sees files kept by another. This works only while c is a reference into
        // the vector; a copy would have an unrelated address.
        const QString folder = QStringLiteral("r") + QString::number(&c - cases.data());
        const RecorderProjectStore recovery(url(folder + QStringLiteral("/project.pierlaneproject")));
        ASSERT_TRUE(QDir().mkpath(path(folder)));
        // The file is then opened up to 0644, so that the 0600 expected of the kept copy shows a
        // change of mode and not just the mode it already had.
        put(path(folder + QStringLiteral("/project.pierlaneproject")), c.earlier);
        ::chmod(qPrintable(path(folder + QStringLiteral("/project.pierlaneproject"))), 0644);
        // The rows fail in different ways, broken JSON or an unsupported version, so only the
        // common base class is asked for.
        EXPECT_THROW(recovery.loadRecovery(), std::exception) << c.name;
        EXPECT_EQ(refusal([&] { recovery.clearRecovery(); }),
                  QStringLiteral("A recorder project cannot replace source media."))
            << c.name << ": a copy that is no project is not deleted";

        // The save that meets an unreadable copy does three things checked below: it moves the old
        // bytes to a new name, writes the project in their place, and returns a notice naming the
        // kept file.
        const std::optional<QString> notice = recovery.saveRecovery(project);
        ASSERT_TRUE(notice) << c.name;
        // The end of the kept file's name is not fixed, so it is looked up by pattern. The count
        // must be one before kept[0] is used.
        const QStringList kept = QDir(path(folder)).entryList({QStringLiteral("project.pierlaneproject.unreadable-*")},
                                                             QDir::Files | QDir::Hidden);
        ASSERT_EQ(kept.size(), 1) << c.name;
        EXPECT_EQ(*notice,
                  QStringLiteral("The earlier recovery project could not be read; it was kept as \"%1\".").arg(kept[0]))
            << c.name;
        EXPECT_EQ(get(path(folder + QLatin1Char('/') + kept[0])), c.earlier) << c.name;
        EXPECT_EQ(modeOf(path(folder + QLatin1Char('/') + kept[0])), 0600u) << c.name;
        EXPECT_EQ(recovery.loadRecovery(), project) << c.name;
        // The copy now in place is readable, so a further save has nothing to set aside and
        // returns no notice.
        EXPECT_EQ(recovery.saveRecovery(project), std::nullopt) << c.name << ": said once";
    }
}

TEST_P(RecorderProjectStoreTest, ARecoveryCopyThatIsAnotherFilesLinkIsNeitherMovedNorReplaced)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("r"))));
    put(path(QStringLiteral("elsewhere.txt")), "the user's notes");
    // A hard link looks like an ordinary file but shares its content with elsewhere.txt, while the
    // symbolic link only points there. The two are refused with different sentences below.
    ASSERT_EQ(::link(qPrintable(path(QStringLiteral("elsewhere.txt"))), qPrintable(path(QStringLiteral("r/copy")))), 0);
    ASSERT_EQ(::symlink(qPrintable(path(QStringLiteral("elsewhere.txt"))), qPrintable(path(QStringLiteral("r/link")))),
              0);
    const RecorderProject project = projectOf(QStringLiteral("take.mp4"));
    EXPECT_EQ(refusal([&] { RecorderProjectStore(url(QStringLiteral("r/copy"))).saveRecovery(project); }),
              QStringLiteral("A recorder project cannot replace source media."));
    EXPECT_EQ(refusal([&] { RecorderProjectStore(url(QStringLiteral("r/link"))).saveRecovery(project); }),
              test::unsafeSentence);
    // Reading through the hard link also checks elsewhere.txt, since both names lead to the same
    // content.
    EXPECT_EQ(get(path(QStringLiteral("r/copy"))), QByteArray("the user's notes"));
    // Hidden and system entries are listed too, so a temporary or set-aside file left by the
    // refused saves would show up. The listing is sorted by name, which fixes the expected order.
    EXPECT_EQ(QDir(path(QStringLiteral("r"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
              QStringList({"copy", "link"}));
    // A recovery place that is the project's own medium is never moved aside.
    const RecorderProject ownMedium = sampleProject(url(QStringLiteral("r/copy")));
    EXPECT_EQ(refusal([&] { RecorderProjectStore(url(QStringLiteral("r/copy"))).saveRecovery(ownMedium); }),
              QStringLiteral("A recorder project cannot replace source media."));
}

TEST_P(RecorderProjectStoreTest, SavingRefusesUnsafeMediaAndNeverReplacesTheProjectsOwnMedia)
{
    const RecorderProjectStore projects = store();
    RecorderProject queried = projectOf(QStringLiteral("take.mp4"));
    // The scene's source is a real file, so the query on the webcam URL is the one thing that can
    // stop this save. No project file may appear, not even a partial one.
    queried.renderOptions.webcamURL = QUrl(url(QStringLiteral("cam.mov")).toString() + QStringLiteral("?x"));
    EXPECT_EQ(refusal([&] { projects.save(queried, url(QStringLiteral("edit.pierlaneproject"))); }),
              test::unsafeSentence);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("edit.pierlaneproject"))));

    const RecorderProject project = projectOf(QStringLiteral("take.mp4"));
    // The target is the scene's own source. Writing the project there would destroy the recording,
    // so the bytes are checked again after the refusal.
    EXPECT_EQ(refusal([&] { projects.save(project, url(QStringLiteral("take.mp4"))); }),
              QStringLiteral("A recorder project cannot replace source media."));
    EXPECT_EQ(get(path(QStringLiteral("take.mp4"))), QByteArray("movie"));

    projects.save(project, url(QStringLiteral("edit.pierlaneproject")));
    RecorderProject edited = project;
    edited.style = QStringLiteral("Graphite frame");
    // The second save goes to the same place: a project file may replace an earlier project file,
    // unlike a media file.
    projects.save(edited, url(QStringLiteral("edit.pierlaneproject")));
    // Decoding needs the document's URL because relative media references resolve against its
    // folder.
    EXPECT_EQ(RecorderProjectCoding::decode(*get(path(QStringLiteral("edit.pierlaneproject"))),
                                            url(QStringLiteral("edit.pierlaneproject"))),
              edited);
    EXPECT_EQ(test::hiddenLeftovers(m_folder.path()), QStringList());
}

TEST_P(RecorderProjectStoreTest, RecoveryMediaInTheRecoveryFolderAreStoredRelative)
{
    const RecorderProjectStore recovery = store();
    // The media folder has to exist before projectOf writes the take into it.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("data/Recorder/Recovery/Media"))));
    RecorderProject project = projectOf(QStringLiteral("data/Recorder/Recovery/Media/take one.mp4"));
    put(path(QStringLiteral("cam.mov")), "camera");
    project.renderOptions.webcamURL = url(QStringLiteral("cam.mov"));
    ASSERT_EQ(recovery.saveRecovery(project), std::nullopt);
    const QJsonObject tree = QJsonDocument::fromJson(*get(recoveryPath())).object();
    // Media below the recovery folder are written relative to it and percent-encoded, so the space
    // in "take one.mp4" becomes %20. The camera file lies outside that folder and keeps its full
    // URL.
    EXPECT_EQ(tree[QStringLiteral("clips")][0][QStringLiteral("sourceURL")].toString(),
              QStringLiteral("Media/take%20one.mp4"));
    EXPECT_EQ(tree[QStringLiteral("renderOptions")][QStringLiteral("webcamURL")].toString(),
              url(QStringLiteral("cam.mov")).toString(QUrl::FullyEncoded));
}

TEST_P(RecorderProjectStoreTest, ACancelledRecoveryWriteLeavesTheEarlierCopy)
{
    const RecorderProjectStore recovery = store();
    const RecorderProject project = projectOf(QStringLiteral("take.mp4"));
    ASSERT_EQ(recovery.saveRecovery(project), std::nullopt);
    RecorderProject edited = project;
    edited.trimEnd = 5;
    std::stop_source stop;
    // The stop is requested before the save begins, so the outcome does not depend on timing
    // between threads.
    stop.request_stop();
    EXPECT_THROW(recovery.saveRecovery(edited, stop.get_token()), RecorderProjectCancelled);
    // The loaded project still has the first trim, not the 5 of the edited one: a cancelled write
    // must not touch the copy already in place.
    EXPECT_EQ(recovery.loadRecovery(), project);
}

TEST_P(RecorderProjectStoreTest, MissingMediaNameWhatKeepsAProjectFromOpening)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("P/Media"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("outside"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("realfolder"))));
    ASSERT_EQ(::symlink(qPrintable(path(QStringLiteral("realfolder"))), qPrintable(path(QStringLiteral("P/linked")))),
              0);
    put(path(QStringLiteral("P/Media/in.mp4")), "m");
    put(path(QStringLiteral("outside/out.mp4")), "m");
    // The file behind the linked folder exists, so the row that goes through P/linked is refused
    // for the link and not because the file is missing.
    put(path(QStringLiteral("realfolder/l.mp4")), "m");
    ::mkfifo(qPrintable(path(QStringLiteral("P/fifo.mp4"))), 0600);
    const QUrl document = url(QStringLiteral("P/edit.pierlaneproject"));
    // 300 characters is more than the 255 bytes Linux file systems commonly allow for one name.
    // Opening it fails with an error other than "no such file", so the reason is unreadable and
    // not missing.
    const QString longName(300, QLatin1Char('n'));

    struct Case {
        const char* name;
        QUrl source;
        std::optional<QUrl> document;
        QList<QUrl> authorized;
        std::optional<Media::Reason> reason; // nothing: usable
    };
    // A file may be used when it lies below the document's folder or was picked by the user;
    // without a document only picking counts. A picked URL with a fragment authorizes nothing,
    // even if its path matches.
    const std::vector<Case> cases = {
        {"below the document", url(QStringLiteral("P/Media/in.mp4")), document, {}, std::nullopt},
        {"outside, not picked", url(QStringLiteral("outside/out.mp4")), document, {}, Media::Reason::unauthorized},
        {"outside, picked", url(QStringLiteral("outside/out.mp4")), document, {url(QStringLiteral("outside/out.mp4"))},
         std::nullopt},
        {"no document, not picked", url(QStringLiteral("P/Media/in.mp4")), std::nullopt, {},
         Media::Reason::unauthorized},
        {"no document, picked", url(QStringLiteral("P/Media/in.mp4")), std::nullopt,
         {url(QStringLiteral("P/Media/in.mp4"))}, std::nullopt},
        {"an unsafe picked URL counts nothing", url(QStringLiteral("outside/out.mp4")), document,
         {QUrl(url(QStringLiteral("outside/out.mp4")).toString() + QStringLiteral("#x"))},
         Media::Reason::unauthorized},
        {"through a linked folder", url(QStringLiteral("P/linked/l.mp4")), document, {}, Media::Reason::unsafe},
        {"a FIFO", url(QStringLiteral("P/fifo.mp4")), document, {}, Media::Reason::unsafe},
        {"deleted", url(QStringLiteral("P/Media/gone.mp4")), document, {}, Media::Reason::missing},
        {"a name too long to open", url(QStringLiteral("P/") + longName), document, {}, Media::Reason::unreadable},
    };
    const RecorderProjectStore projects;
    for (const Case& c : cases) {
        // The sample gets a new clip id each time, so the expected entry below takes its id from
        // this very project.
        RecorderProject project = sampleProject(c.source);
        const QList<Media> missing = projects.missingMedia(project, c.document, c.authorized);
        QList<Media> expected;
        if (c.reason)
            expected.append({Reference::clip(project.clips[0].id), c.source, *c.reason});
        EXPECT_EQ(missing, expected) << c.name;
        // resolvingMedia must throw exactly when missingMedia has something to report. The inner
        // check runs only if it returns, and then the project must come back unchanged.
        EXPECT_EQ(refusal([&] { EXPECT_EQ(projects.resolvingMedia(project, c.document, c.authorized), project); })
                      .has_value(),
                  c.reason.has_value())
            << c.name;
    }
    // A query is unsafe before anything else is asked.
    RecorderProject queried = sampleProject(url(QStringLiteral("P/Media/in.mp4")));
    // The scene uses the same file without a query and is fine, so the background is the single
    // entry, reported with its query still attached.
    queried.renderOptions.frameStyle.mediaURL = QUrl(url(QStringLiteral("P/Media/in.mp4")).toString() + "?q");
    EXPECT_EQ(projects.missingMedia(queried, document, {}),
              QList<Media>({{Reference::background(), *queried.renderOptions.frameStyle.mediaURL, Media::Reason::unsafe}}));
}

TEST_P(RecorderProjectStoreTest, RelinkingReplacesEveryPlaceOfTheOldFileAtOnce)
{
    put(path(QStringLiteral("new.mp4")), "m");
    const QUrl old = url(QStringLiteral("gone.mp4"));
    RecorderProject project = sampleProject(old);
    project.clips.push_back(sampleClip(2, 4, 1, old));
    project.clips.push_back(sampleClip(0, 1, 1, url(QStringLiteral("other.mp4"))));
    // The three scenes last 10, 2 and 1 seconds, so the whole timeline ends at 13.
    project.trimEnd = 13;
    project.renderOptions.webcamSegments = {RecorderWebcamSegment{old, 0, 2, 0, 1}};
    const RecorderProjectStore projects;
    // One call covers two scenes and a webcam segment that share the old file. The third scene
    // uses another file and must keep it, and the clip ids stay, so whatever refers to a clip
    // still finds it.
    const RecorderProject relinked = projects.relink(project, old, url(QStringLiteral("new.mp4")));
    EXPECT_EQ(relinked.clips[0].sourceURL, url(QStringLiteral("new.mp4")));
    EXPECT_EQ(relinked.clips[1].sourceURL, url(QStringLiteral("new.mp4")));
    EXPECT_EQ(relinked.clips[2].sourceURL, url(QStringLiteral("other.mp4")));
    EXPECT_EQ(relinked.renderOptions.webcamSegments[0].sourceURL, url(QStringLiteral("new.mp4")));
    EXPECT_EQ(relinked.clips[0].id, project.clips[0].id);

    // The replacement is checked before it is accepted: a local file that does not exist gives the
    // read error, and a web URL the media refusal.
    EXPECT_EQ(refusal([&] { projects.relink(project, old, url(QStringLiteral("absent.mp4"))); }),
              QStringLiteral("The recorder project file could not be read or written."));
    EXPECT_EQ(refusal([&] { projects.relink(project, old, QUrl(QStringLiteral("https://e.com/a.mp4"))); }),
              test::unsafeSentence);
    // With no document, new.mp4 has to be authorized for its three places to drop out of the list.
    EXPECT_EQ(projects.missingMedia(relinked, std::nullopt, {url(QStringLiteral("new.mp4"))}).size(), 1)
        << "only other.mp4, which does not exist, is left";
}

// Runs the tests above once per folder. On Linux /dev/shm is held in memory, so links, modes and
// replacing files are tried there as well as under /tmp.
INSTANTIATE_TEST_SUITE_P(Ext4AndTmpfs, RecorderProjectStoreTest, ::testing::Values("/tmp", "/dev/shm"));

} // namespace
} // namespace pierlane
