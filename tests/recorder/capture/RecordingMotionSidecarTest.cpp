/*
 * Saves motion tracks next to a video in a temporary folder and checks the bytes written, the
 * errors thrown and the files left over. The tracks come from small builders, one for an ordinary
 * take and one for a take of a chosen length, and the tests pass them to save and often read them
 * back with load. Some tests hand save their own linker, which stands between the staged file and
 * the final name, to watch that step or make it fail. Listing the folder afterwards shows whether
 * a staged file was left behind.
 */
#include "recorder/capture/RecordingMotionTrack.h"

#include "recorder/capture/RecordingError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <limits>
#include <stdexcept>
#include <system_error>

using namespace pierlane;

namespace {

// Owns a fresh temporary folder that is deleted with the object. The video itself is not created;
// only its path is needed, because the sidecar's place is derived from it.
class SidecarSaveFolder {
public:
    bool valid() const { return m_dir.isValid(); }
    QString video() const { return m_dir.filePath(QStringLiteral("Demo.mp4")); }
    QUrl videoUrl() const { return QUrl::fromLocalFile(video()); }
    // Spelled out rather than asked of the track class, so a change in the naming rule fails these
    // tests.
    QString sidecar() const { return m_dir.filePath(QStringLiteral("Demo.mp4.pierlane-motion.json")); }
    // Hidden entries are listed too, as the staged file's name begins with a dot and would
    // otherwise escape the checks for leftovers.
    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // A missing or unreadable sidecar gives the same empty bytes as an empty one; use entries() to
    // tell whether the file exists.
    QByteArray sidecarBytes() const
    {
        QFile file(sidecar());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};

// smoothInterpolation stays unset here, which is why that key is missing from the expected JSON.
RecordingMotionTrack recordedTake()
{
    RecordingMotionTrack track;
    track.samples = {{0, 0.5, 0.5, 1}, {0.4, 0.55, 0.45, 1.1}};
    track.pointerSamples = std::vector<RecorderCursorSample>{{0.4, 0.6, 0.4, true, false, true}};
    track.sourceCursorHidden = true;
    return track;
}

// Samples are 0.05 s apart, so 216,000 of them span 10,800 s, or three hours. The value is used
// for x and y and raises the zoom above 1, so a value from 0 to 1 keeps the zoom between 1 and 2.
RecordingMotionTrack longTake(size_t count, double value)
{
    RecordingMotionTrack track;
    track.samples.reserve(count);
    for (size_t i = 0; i < count; ++i)
        track.samples.push_back({i * 0.05, value, value, 1 + value});
    return track;
}

// Gives true only for a RecordingException that carries the save error. Another code, or no
// exception, gives false; an exception of another type passes through and fails the test.
bool throwsSaveError(const std::function<void()>& save)
{
    try {
        save();
    } catch (const RecordingException& e) {
        return e.error() == RecordingError::save();
    }
    return false;
}

} // namespace

TEST(RecordingMotionSidecar, WritesTheTrackCompactlyBesideTheVideo)
{
    SidecarSaveFolder folder;
    ASSERT_TRUE(folder.valid());
    recordedTake().save(folder.videoUrl());
    EXPECT_EQ(folder.entries(), QStringList{QStringLiteral("Demo.mp4.pierlane-motion.json")});
    // QJsonObject keeps its keys sorted, so the order of keys is stable and the bytes can be
    // compared exactly.
    EXPECT_EQ(folder.sidecarBytes(),
              QByteArray(R"({"pointerSamples":[{"clicked":true,"pressed":false,"time":0.4,"visible":true,"x":0.6,"y":0.4}],)"
                         R"("samples":[{"time":0,"x":0.5,"y":0.5,"zoom":1},{"time":0.4,"x":0.55,"y":0.45,"zoom":1.1}],)"
                         R"("sourceCursorHidden":true})"));
    EXPECT_EQ(RecordingMotionTrack::load(folder.videoUrl()), recordedTake());
}

TEST(RecordingMotionSidecar, WritesNothingForATrackWithoutSamples)
{
    SidecarSaveFolder folder;
    ASSERT_TRUE(folder.valid());
    RecordingMotionTrack empty;
    empty.save(folder.videoUrl());
    // An empty pointer list and a set flag do not make a track worth saving, while the single
    // pointer sample further down does, even without camera samples.
    empty.pointerSamples = std::vector<RecorderCursorSample>{};
    empty.sourceCursorHidden = true;
    empty.save(folder.videoUrl());
    EXPECT_TRUE(folder.entries().isEmpty());

    RecordingMotionTrack pointersOnly;
    pointersOnly.pointerSamples = std::vector<RecorderCursorSample>{{0, 0.5, 0.5, true, false, false}};
    pointersOnly.save(folder.videoUrl());
    EXPECT_EQ(RecordingMotionTrack::load(folder.videoUrl()), pointersOnly);
}

TEST(RecordingMotionSidecar, NeverReplacesAnExistingSidecar)
{
    SidecarSaveFolder folder;
    ASSERT_TRUE(folder.valid());
    {
        // The inner block closes the file, so its bytes are on disk before save meets the taken
        // name.
        QFile existing(folder.sidecar());
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("kept");
    }
    EXPECT_THROW(recordedTake().save(folder.videoUrl()), NoReplacePublish::Exists);
    EXPECT_EQ(folder.sidecarBytes(), QByteArray("kept"));
    EXPECT_EQ(folder.entries(), QStringList{QStringLiteral("Demo.mp4.pierlane-motion.json")});

    // Where links fail, the exclusive copy refuses the taken name too.
    auto noLinks = [](const QString&, const QString&) {
        // A linker reports failure as link(2) does, with -1 and errno. EXDEV leads save to copy
        // instead, whereas EEXIST ends it with Exists.
        errno = EXDEV;
        return -1;
    };
    EXPECT_THROW(recordedTake().save(folder.videoUrl(), noLinks), NoReplacePublish::Exists);
    EXPECT_EQ(folder.sidecarBytes(), QByteArray("kept"));
    EXPECT_EQ(folder.entries(), QStringList{QStringLiteral("Demo.mp4.pierlane-motion.json")});
}

TEST(RecordingMotionSidecar, PublishesThroughTheLinkerFromAHiddenStagedFile)
{
    SidecarSaveFolder folder;
    ASSERT_TRUE(folder.valid());
    QString staged;
    QString target;
    QStringList duringLink;
    // Lists the folder in the middle of publishing, then makes the real link so that save can
    // finish normally.
    auto recordingLinker = [&](const QString& source, const QString& to) {
        staged = source;
        target = to;
        duringLink = folder.entries();
        return NoReplacePublish::hardLink(source, to);
    };
    recordedTake().save(folder.videoUrl(), recordingLinker);
    EXPECT_EQ(target, folder.sidecar());
    const QFileInfo stagedInfo(staged);
    // A hard link cannot cross file systems, so the staged file has to sit in the folder of its
    // target.
    EXPECT_EQ(stagedInfo.absolutePath(), QFileInfo(folder.sidecar()).absolutePath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\.pierlane-motion-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.tmp$"))
                    .match(stagedInfo.fileName())
                    .hasMatch())
        << stagedInfo.fileName().toStdString();
    // Before the link is made, the staged file is the sole entry: the final name does not appear
    // with partial content.
    EXPECT_EQ(duringLink, QStringList{stagedInfo.fileName()});
    // The staged file is gone once published.
    EXPECT_EQ(folder.entries(), QStringList{QStringLiteral("Demo.mp4.pierlane-motion.json")});
}

TEST(RecordingMotionSidecar, CopiesWhereTheFolderTakesNoLinks)
{
    SidecarSaveFolder folder;
    ASSERT_TRUE(folder.valid());
    auto noLinks = [](const QString&, const QString&) {
        errno = EXDEV;
        return -1;
    };
    recordedTake().save(folder.videoUrl(), noLinks);
    EXPECT_EQ(RecordingMotionTrack::load(folder.videoUrl()), recordedTake());
    EXPECT_EQ(folder.entries(), QStringList{QStringLiteral("Demo.mp4.pierlane-motion.json")});

    // A linker that says the name is taken is believed.
    SidecarSaveFolder other;
    ASSERT_TRUE(other.valid());
    auto taken = [](const QString&, const QString&) {
        errno = EEXIST;
        return -1;
    };
    EXPECT_THROW(recordedTake().save(other.videoUrl(), taken), NoReplacePublish::Exists);
    // The staged file is removed on this failing path as well.
    EXPECT_TRUE(other.entries().isEmpty());
}

TEST(RecordingMotionSidecar, RefusesTracksOutOfBounds)
{
    SidecarSaveFolder folder;
    ASSERT_TRUE(folder.valid());
    RecordingMotionTrack badPointers = recordedTake();
    badPointers.pointerSamples->push_back({0.1, 0.5, 0.5, true, false, false}); // back in time
    struct Case {
        const char* name;
        RecordingMotionTrack track;
        QUrl video;
    };
    // Each row breaks one rule. The last has an allowed count of samples, so only its size can
    // refuse it: a third is written with 16 decimals, for x, y and zoom alike.
    const std::vector<Case> cases{
        {"216,001 camera samples", longTake(216001, 0.5), folder.videoUrl()},
        {"pointer samples not valid", badPointers, folder.videoUrl()},
        {"not a local file", recordedTake(), QUrl(QStringLiteral("https://example.com/Demo.mp4"))},
        // Long numbers make 216,000 samples weigh about 20 MB.
        {"larger than the byte cap", longTake(216000, 1.0 / 3.0), folder.videoUrl()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(throwsSaveError([&] { c.track.save(c.video); }));
        EXPECT_TRUE(folder.entries().isEmpty());
    }
}

TEST(RecordingMotionSidecar, TheLongestTakeSavesAndLoads)
{
    SidecarSaveFolder folder;
    ASSERT_TRUE(folder.valid());
    // The same count as the refused byte cap case, but 0.5 and 1.5 print short, so the text stays
    // under the cap.
    const RecordingMotionTrack longest = longTake(216000, 0.5);
    longest.save(folder.videoUrl());
    EXPECT_EQ(RecordingMotionTrack::load(folder.videoUrl()), longest);
}

TEST(RecordingMotionSidecar, EncoderAndFileSystemFailuresLeaveNothingBehind)
{
    SidecarSaveFolder folder;
    ASSERT_TRUE(folder.valid());
    RecordingMotionTrack notFinite = recordedTake();
    // A number JSON cannot hold surfaces as std::domain_error, not as the save error used for
    // tracks out of bounds.
    notFinite.samples[1].zoom = std::numeric_limits<double>::infinity();
    EXPECT_THROW(notFinite.save(folder.videoUrl()), std::domain_error);
    EXPECT_TRUE(folder.entries().isEmpty());

    // The parent folder Demo.mp4.d does not exist, and save reports that instead of creating it.
    const QUrl missingFolder = QUrl::fromLocalFile(folder.video() + QStringLiteral(".d/Demo.mp4"));
    EXPECT_THROW(recordedTake().save(missingFolder), std::system_error);
    EXPECT_TRUE(folder.entries().isEmpty());
}
