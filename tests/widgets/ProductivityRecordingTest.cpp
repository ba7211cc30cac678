// The productivity service's voice recording and file search, with an
// in-memory capture that makes its files for real in a private Music folder,
// in-memory permissions and a recorded URL opener.
#include "platform/memory/MemoryAudioCapture.h"
#include "platform/memory/MemoryPermissionProvider.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "support/TestEnvironment.h"
#include "widgets/personal/ProductivityService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

using MicrophoneStatus = PermissionProvider::Status;

// The environment's callbacks capture this rig by address and the service holds a pointer to
// defaults, so service is declared last: members are destroyed in reverse order, and the service
// goes while all it refers to still exists. Capture and permissions are shared with the service,
// which lets a test change their behaviour in the middle of a take.
struct RecordingRig {
    QTemporaryDir music;
    MemoryUserDefaults defaults;
    std::shared_ptr<MemoryAudioCapture> capture = std::make_shared<MemoryAudioCapture>();
    std::shared_ptr<MemoryPermissionProvider> permissions = std::make_shared<MemoryPermissionProvider>();
    QList<QUrl> opened;
    std::unique_ptr<ProductivityService> service;

    explicit RecordingRig(bool preview = false)
    {
        ProductivityService::Environment environment;
        environment.audioCapture = capture;
        environment.permissions = permissions;
        // The folder is looked up through a function, so takes land in the temporary directory,
        // which is deleted with the rig, and never in the user's own Music folder.
        environment.musicFolder = [this] { return music.path(); };
        // Noting the URL and answering true reports a successful open without starting a file
        // manager on the machine that runs the tests.
        environment.openUrl = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
        service = std::make_unique<ProductivityService>(preview, &defaults, environment);
        // The meter runs only while its widget is visible, so the tests that expect meterRunning()
        // to follow the take set this first.
        service->setMetersVisible(true);
    }
    // Only builds the path and creates nothing, so a test can tell whether the service made the
    // folder itself.
    QString folder() const { return QDir(music.path()).filePath(QStringLiteral("PierLane Recordings")); }
    // Starts a take and waits for the start to finish one way or the other.
    bool start()
    {
        // startRecording() returns before the permission answer is in. A true result here means
        // only that the request is over, whether the take runs or was refused, so callers check
        // recording() separately.
        service->startRecording();
        return waitUntil([this] { return !service->recordingRequested(); });
    }
    // A folder that does not exist lists as empty, so a refused start counts zero files whether or
    // not the folder was made.
    QStringList files() const { return QDir(folder()).entryList(QDir::Files, QDir::Name); }
};

// One start and what must follow from it. An empty createFailure lets the recorder be made, and an
// expectStatus of nullopt means that the service shows no message at all, which is not the same as
// an empty one.
struct StartCase {
    const char* name;
    MicrophoneStatus answer;
    QString createFailure;
    bool inputFails;
    bool expectRecording;
    std::optional<QString> expectStatus;
    int expectFiles; // files left in the recordings folder
};

} // namespace

TEST(ProductivityRecording, StartOutcomes)
{
    const StartCase cases[] = {
        {"granted", MicrophoneStatus::authorized, {}, false, true, std::nullopt, 1},
        {"refused", MicrophoneStatus::denied, {}, false, false, QStringLiteral("Allow microphone access in Settings"), 0},
        {"restricted", MicrophoneStatus::restricted, {}, false, false,
         QStringLiteral("Allow microphone access in Settings"), 0},
        // Nobody to ask: the sound server has no input but output monitors.
        {"only a monitor source", MicrophoneStatus::notDetermined, {}, false, false,
         QStringLiteral("No microphone is available"), 0},
        {"recorder cannot be made", MicrophoneStatus::authorized, QStringLiteral("The encoder is missing."), false,
         false, QStringLiteral("The encoder is missing."), 0},
        {"input cannot open", MicrophoneStatus::authorized, {}, true, false,
         QStringLiteral("Microphone could not start"), 0},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRig rig;
        rig.permissions->setMicrophoneAnswer(c.answer);
        rig.capture->behaviour().createFailure = c.createFailure;
        // Both failures are set before the start, because the service reaches the recorder as soon
        // as the permission is granted.
        rig.capture->behaviour().inputFails = c.inputFails;
        // The checks below describe a finished start, so a request that is still pending ends the
        // test here instead of giving misleading failures.
        ASSERT_TRUE(rig.start());
        EXPECT_EQ(rig.service->recording(), c.expectRecording);
        EXPECT_FALSE(rig.service->recordingPaused());
        EXPECT_EQ(rig.service->meterRunning(), c.expectRecording);
        EXPECT_EQ(rig.service->status(), c.expectStatus);
        // Exactly one request in each case: a refusal is not asked again, and the recorder's own
        // failures come after the permission was requested.
        EXPECT_EQ(rig.permissions->microphoneRequests(), 1);
        // A take that never started leaves no empty file behind.
        EXPECT_EQ(rig.files().size(), c.expectFiles);
    }
}

TEST(ProductivityRecording, TakeIsNamedFromTheClockPrivateAndSavedOnStop)
{
    RecordingRig rig;
    // The clock is read on both sides of the start, since the service takes its own reading
    // somewhere between. If the readings are 100 and 101, a name with either second passes.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(rig.start());
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(rig.service->recording());
    // recordingPath() is optional and is dereferenced next, so its presence has to be asserted and
    // not merely expected.
    ASSERT_TRUE(rig.service->recordingPath());
    const QFileInfo take(*rig.service->recordingPath());
    EXPECT_EQ(take.absolutePath(), QFileInfo(rig.folder()).absoluteFilePath());
    const QString name = take.fileName();
    ASSERT_TRUE(name.startsWith(QStringLiteral("Recording-")) && name.endsWith(QStringLiteral(".m4a"))) << name.toStdString();
    // The prefix "Recording-" has 10 characters and ".m4a" has 4, so size minus 14 leaves the
    // digits: a name of 24 characters gives 10 of them. Anything else in between, such as a "-2"
    // suffix, makes toLongLong() return 0, which fails the lower bound.
    const qint64 seconds = name.mid(10, name.size() - 14).toLongLong();
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    // Masking with the four group and other bits leaves the owner's rights out of the comparison.
    // The result must be empty: nobody but the owner may read or write the take.
    EXPECT_EQ(take.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                    | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    const AudioCapture::Settings settings = rig.capture->lastSettings();
    EXPECT_EQ(settings.sampleRate, 44100);
    EXPECT_EQ(settings.channels, 1);
    EXPECT_EQ(settings.quality, 96);

    rig.service->stopRecording();
    EXPECT_FALSE(rig.service->recording());
    EXPECT_FALSE(rig.service->meterRunning());
    // The message names the folder in its short, fixed form, even though the real folder here is a
    // temporary directory.
    EXPECT_EQ(rig.service->status(), QStringLiteral("Saved ") + name + QStringLiteral(" in Music/PierLane Recordings"));
    QFile written(take.absoluteFilePath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // These bytes come from the in-memory capture. Reading them back through the path noted before
    // the stop shows that the finished file stays under the name that was announced.
    EXPECT_EQ(written.readAll(), QByteArrayLiteral("memo"));
}

TEST(ProductivityRecording, SavedMessageOnlyForTheTakeThatJustEnded)
{
    RecordingRig rig;
    ASSERT_TRUE(rig.start());
    rig.service->stopRecording();
    ASSERT_TRUE(rig.service->status()->startsWith(QStringLiteral("Saved ")));
    // Another action's message, then the store stops its services: the old
    // file is not announced again.
    rig.service->setStatus(QStringLiteral("Could not schedule water reminder"));
    // No take is running now, so this stop has nothing to finish and must leave the status alone.
    rig.service->stopRecording();
    EXPECT_EQ(rig.service->status(), QStringLiteral("Could not schedule water reminder"));
    // The path of the last take survives the stop. value(0) yields an empty string for an empty
    // list, where at(0) would abort the run.
    EXPECT_EQ(rig.service->recordingPath(), rig.capture->createdPaths().value(0));
}

TEST(ProductivityRecording, FailedWriteIsNotReportedAsSaved)
{
    RecordingRig rig;
    ASSERT_TRUE(rig.start());
    // Set only after the start has succeeded, so that the failure belongs to finishing the file
    // and not to opening it.
    rig.capture->behaviour().writeFails = true;
    rig.service->stopRecording();
    EXPECT_FALSE(rig.service->recording());
    ASSERT_TRUE(rig.service->status());
    EXPECT_FALSE(rig.service->status()->startsWith(QStringLiteral("Saved "))) << rig.service->status()->toStdString();
    // Only the beginning is compared, because this failure comes without a reason chosen by the
    // test.
    EXPECT_TRUE(rig.service->status()->startsWith(QStringLiteral("The recording could not be saved")));
}

TEST(ProductivityRecording, WriteFailureDuringTheTakeEndsItWithTheReason)
{
    RecordingRig rig;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.service->meterRunning());
    rig.capture->behaviour().runningFailure = QStringLiteral("No space left on device");
    // Called directly instead of waiting for the meter's timer. Sampling is also where the service
    // notices that the recorder has failed, so this one call must end the take, stop the meter and
    // set the message.
    rig.service->sampleRecording();
    EXPECT_FALSE(rig.service->recording());
    EXPECT_FALSE(rig.service->meterRunning());
    // The recorder's reason is appended after a colon, unchanged.
    EXPECT_EQ(rig.service->status(), QStringLiteral("The recording could not be saved: No space left on device"));
    // A later stop by the store says nothing more.
    rig.service->setStatus(std::nullopt);
    rig.service->stopRecording();
    EXPECT_EQ(rig.service->status(), std::nullopt);
}

TEST(ProductivityRecording, NamesAlreadyTakenAreNeverReused)
{
    RecordingRig rig;
    // Opening a QFile for writing does not create its directory, so the folder must exist before
    // the older takes are laid down.
    ASSERT_TRUE(QDir().mkpath(rig.folder()));
    // Every name the clock can give in the next seconds is taken already,
    // and so is the first suffix.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QMap<QString, QByteArray> existing;
    // Six seconds with two names each make 12 files. The window is wider than one second because
    // the clock may move on between this loop and the first start.
    for (qint64 second = now; second <= now + 5; ++second) {
        for (const QString& suffix : {QString(), QStringLiteral("-2")}) {
            // For second 100 the names are Recording-100.m4a and Recording-100-2.m4a.
            const QString name = QStringLiteral("Recording-%1%2.m4a").arg(second).arg(suffix);
            QFile file(QDir(rig.folder()).filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Each file contains its own name, so the last loop notices a file that was swapped as
            // well as one that was overwritten.
            const QByteArray content = "older take " + name.toUtf8();
            file.write(content);
            existing.insert(name, content);
        }
    }
    // Two takes in quick succession will often fall into the same second, where the second one
    // must also avoid the name of the first.
    for (int take = 0; take < 2; ++take) {
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(rig.service->recording());
        rig.service->stopRecording();
    }
    ASSERT_EQ(rig.capture->createdPaths().size(), 2);
    const QString first = QFileInfo(rig.capture->createdPaths().at(0)).fileName();
    const QString second = QFileInfo(rig.capture->createdPaths().at(1)).fileName();
    EXPECT_NE(first, second);
    // The plain name and "-2" are taken, so the first free suffix is "-3". The second take's
    // suffix depends on whether the clock has moved on, so it is only required to differ and to be
    // new.
    EXPECT_TRUE(first.endsWith(QStringLiteral("-3.m4a"))) << first.toStdString();
    EXPECT_FALSE(existing.contains(first));
    EXPECT_FALSE(existing.contains(second));
    EXPECT_EQ(rig.service->status(), QStringLiteral("Saved ") + second + QStringLiteral(" in Music/PierLane Recordings"));
    // The older takes are untouched.
    for (auto it = existing.cbegin(); it != existing.cend(); ++it) {
        QFile file(QDir(rig.folder()).filePath(it.key()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), it.value()) << it.key().toStdString();
    }
}

TEST(ProductivityRecording, FolderThatCannotBeMadeSaysWhy)
{
    RecordingRig rig;
    // A file where the Music folder's sub-folder should be.
    QFile blocker(rig.folder());
    // Opening for writing creates an empty regular file, and no directory can be made under a name
    // that a file already holds.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // True here although the take fails: the start has finished, only without success.
    ASSERT_TRUE(rig.start());
    EXPECT_FALSE(rig.service->recording());
    ASSERT_TRUE(rig.service->status());
    // The message must name the folder that could not be made, while the rest of its wording is
    // left open.
    EXPECT_TRUE(rig.service->status()->contains(rig.folder())) << rig.service->status()->toStdString();
    EXPECT_TRUE(rig.capture->createdPaths().isEmpty());
}

TEST(ProductivityRecording, StopWhileStartingCancelsWithoutMessageOrFile)
{
    RecordingRig rig;
    // Not rig.start(), which would wait for the answer and so end the pending state that this test
    // needs.
    rig.service->startRecording();
    EXPECT_TRUE(rig.service->recordingRequested());
    // A second press while the start is pending is ignored.
    rig.service->startRecording();
    // The stop withdraws the request at once. The permission question is already on its way, so
    // its answer still arrives and must find nothing to start.
    rig.service->stopRecording();
    EXPECT_FALSE(rig.service->recordingRequested());
    // Let the permission answer arrive and be dropped.
    ASSERT_TRUE(waitUntil([&] { return rig.permissions->microphoneRequests() == 1; }));
    // Processing twice also runs events that were queued by handlers of the first round, so a late
    // start would have had its chance before the checks.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(rig.service->recording());
    EXPECT_EQ(rig.service->status(), std::nullopt);
    EXPECT_TRUE(rig.capture->createdPaths().isEmpty());
}

TEST(ProductivityRecording, PreviewNeverRecords)
{
    RecordingRig rig(true);
    rig.service->startRecording();
    // A preview turns the request down immediately, so there is nothing to wait for, and the count
    // below shows that the user is never asked.
    EXPECT_FALSE(rig.service->recordingRequested());
    EXPECT_FALSE(rig.service->recording());
    EXPECT_EQ(rig.permissions->microphoneRequests(), 0);
}

TEST(ProductivityRecording, PauseStopsTheMeterAndResumeRestartsIt)
{
    RecordingRig rig;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.service->meterRunning());
    rig.service->pauseRecording();
    EXPECT_TRUE(rig.service->recording());
    EXPECT_TRUE(rig.service->recordingPaused());
    EXPECT_FALSE(rig.service->meterRunning());
    // pauseRecording() is a toggle: called on a paused take, it resumes it.
    rig.service->pauseRecording();
    EXPECT_FALSE(rig.service->recordingPaused());
    EXPECT_TRUE(rig.service->meterRunning());
    // Hiding the recording widget stops the meter without changing the state.
    rig.service->setMetersVisible(false);
    // updateMeterTimer() applies the new visibility to the timer. The take itself goes on while
    // nobody watches its meter.
    rig.service->updateMeterTimer();
    EXPECT_FALSE(rig.service->meterRunning());
    EXPECT_TRUE(rig.service->recording());
    rig.service->setMetersVisible(true);
    rig.service->updateMeterTimer();
    EXPECT_TRUE(rig.service->meterRunning());
    // Pausing while idle does nothing.
    rig.service->stopRecording();
    rig.service->pauseRecording();
    EXPECT_FALSE(rig.service->recordingPaused());
}

TEST(ProductivityRecording, LevelsFromPower)
{
    // The expected values fit 10 to the power of (power / 30), never below 0.05. For -6 that is
    // 10^-0.2 = 0.631 and for -30 it is 0.1. At -39 the formula gives 0.0501, just above the
    // floor, and from there down to -160 the level stays at 0.05.
    const struct {
        double power;
        double level;
    } cases[] = {{0, 1.0}, {-6, 0.631}, {-20, 0.215}, {-30, 0.1}, {-39, 0.05}, {-60, 0.05}, {-160, 0.05}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.power);
        EXPECT_NEAR(ProductivityService::level(c.power), c.level, 0.001);
    }
}

TEST(ProductivityRecording, SamplesScrollTheMeterAndKeepTwenty)
{
    RecordingRig rig;
    EXPECT_EQ(rig.service->levels(), QList<double>(20, 0.05));
    // Power and time must be set before the start, because the first sample is taken during it.
    rig.capture->behaviour().power = -6;
    rig.capture->behaviour().time = 2.5;
    ASSERT_TRUE(rig.start()); // the meter takes one sample at once
    EXPECT_EQ(rig.service->levels().size(), 20);
    EXPECT_NEAR(rig.service->levels().last(), 0.631, 0.001);
    EXPECT_DOUBLE_EQ(rig.service->recordingTime(), 2.5);
    rig.capture->behaviour().power = 0;
    rig.service->sampleRecording();
    EXPECT_EQ(rig.service->levels().size(), 20);
    EXPECT_DOUBLE_EQ(rig.service->levels().last(), 1.0);
    // A new sample enters at the end and pushes the older ones towards the front, so the level for
    // -6 has moved from index 19 to 18 while the oldest value dropped out.
    EXPECT_NEAR(rig.service->levels().at(18), 0.631, 0.001);
    // Paused: no sample.
    rig.service->pauseRecording();
    rig.capture->behaviour().power = -30;
    // The recorder now offers -30, which would read as 0.1. The last level staying at 1.0 shows
    // that a paused take ignores the call.
    rig.service->sampleRecording();
    EXPECT_DOUBLE_EQ(rig.service->levels().last(), 1.0);
    // After a stop the time and levels keep their last values.
    rig.service->stopRecording();
    EXPECT_DOUBLE_EQ(rig.service->recordingTime(), 2.5);
    EXPECT_DOUBLE_EQ(rig.service->levels().last(), 1.0);
}

TEST(ProductivityRecording, LosingMicrophoneAccessStopsAndSaves)
{
    RecordingRig rig;
    ASSERT_TRUE(rig.start());
    rig.service->microphoneAccessChanged(true);
    EXPECT_TRUE(rig.service->recording());
    // Losing access ends the take just as a stop does, but with its own message in place of "Saved
    // ...".
    rig.service->microphoneAccessChanged(false);
    EXPECT_FALSE(rig.service->recording());
    EXPECT_EQ(rig.service->status(), QStringLiteral("Microphone access changed. The recording was stopped and saved."));

    // A take whose file could not be written is not called saved.
    ASSERT_TRUE(rig.start());
    rig.capture->behaviour().writeFails = true;
    rig.service->microphoneAccessChanged(false);
    EXPECT_FALSE(rig.service->recording());
    // The failed write takes precedence over the message about the changed access, which claims
    // that the take was saved.
    EXPECT_TRUE(rig.service->status()->startsWith(QStringLiteral("The recording could not be saved")));
}

TEST(ProductivityFileSearch, BlankQueryOpensHomeOtherQueriesSayUnavailable)
{
    const struct {
        const char* query;
        bool opensHome;
    } cases[] = {{"", true}, {"  \n\t ", true}, {"report", false}, {" \"quoted\\name\" ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        RecordingRig rig;
        // The spy is attached before the query is set, otherwise the change would go uncounted.
        QSignalSpy queryChanged(rig.service.get(), &ProductivityService::fileQueryChanged);
        rig.service->setFileQuery(QString::fromUtf8(c.query));
        // The query starts out empty, so setting "" changes nothing and emits nothing. A query of
        // blanks is a real change and emits once, although the search then treats it as blank.
        EXPECT_EQ(queryChanged.size(), QByteArray(c.query).isEmpty() ? 0 : 1);
        rig.service->findFiles();
        if (c.opensHome) {
            ASSERT_EQ(rig.opened.size(), 1);
            EXPECT_EQ(rig.opened.first(), QUrl::fromLocalFile(QDir::homePath()));
            EXPECT_EQ(rig.service->status(), std::nullopt);
        } else {
            // A query with text must not fall back to opening the home folder.
            EXPECT_TRUE(rig.opened.isEmpty());
            EXPECT_EQ(rig.service->status(), QStringLiteral("File search is not available on this system"));
        }
        // The query is kept for another try.
        EXPECT_EQ(rig.service->fileQuery(), QString::fromUtf8(c.query));
    }
}
