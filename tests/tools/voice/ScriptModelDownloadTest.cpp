/*
 * Runs the model download against a loopback server and checks what ends up in the tier's folder,
 * what was asked of the server and what was reported. Files go in order: one already verified in
 * place is kept, a matching local copy is used next, and the rest is fetched through a staging
 * file. The first failure or a cancel ends the run, while files finished before it stay for the
 * next one.
 */
#include "tools/voice/ScriptModelDownload.h"
#include "platform/linux/QtHttpTransport.h"
#include "tools/voice/ModelHttpServer.h"
#include "tools/voice/ScriptModelTestFiles.h"

#include "foundation/TaskCancellation.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::voicetest;

namespace {

// Each test gets its own folder, server and set of eight files, file0 to file7, all served
// correctly until a test sets another answer.
class ModelDownload : public ::testing::Test {
protected:
    ModelFolder folder;
    // Must stay declared before security, whose manifest is built from these files: members are
    // initialized in the order of their declaration. file5 is the large one, at 1,200,000 bytes.
    QMap<QString, QByteArray> files = tierFiles({{5, 1'200'000}});
    ScriptModelSecurity security{manifestFor(files), host};
    ModelHttpServer server;
    QMutex reportsMutex;
    QStringList reports;
    // Called from within the download's progress report, so a test can act at an exact point of
    // the run, such as cancelling after a given file.
    std::function<void(const QString&)> onReport;
    TaskCancellation cancel;

    ModelDownload()
    {
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            server.setAnswer(path(it.key()), ModelHttpServer::raw(it.value()));
    }

    static QByteArray path(const QString& name) { return "/speech/good/" + name.toLatin1(); }
    QString target(const QString& name) const { return folder.tierPath(ScriptModelTier::good) + "/" + name; }

    ScriptModelDownload::Settings settings(const QStringList& localFolders = {})
    {
        ScriptModelDownload::Settings s;
        s.localFolders = localFolders;
        // The manifest keeps its own host; only the address actually asked is turned to the
        // loopback server.
        s.route = [this](const QUrl& url) { return server.route(url); };
        s.transport = std::make_shared<QtHttpTransport>();
        return s;
    }

    // Runs the download on a thread of its own while the server answers
    // on this one.
    std::optional<ScriptModelFailure> ensure(const ScriptModelDownload::Settings& s,
                                             const TaskCancellation* token = nullptr)
    {
        const TaskCancellation& used = token ? *token : cancel;
        std::optional<ScriptModelFailure> result;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            result = ScriptModelDownload::ensure(security, ScriptModelTier::good, s,
                [&](double, const QString& text) {
                    {
                        // The lock covers the append alone and is released before the hook runs,
                        // so the hook never runs under it.
                        QMutexLocker lock(&reportsMutex);
                        reports.append(text);
                    }
                    if (onReport)
                        onReport(text);
                },
                used);
        }));
        // The spy has to exist before the thread starts, or a quick finish would go unrecorded.
        QSignalSpy finished(thread.get(), &QThread::finished);
        thread->start();
        // A download refused at once can end before the wait begins; the
        // wait counts only a signal after it.
        EXPECT_TRUE(!finished.isEmpty() || finished.wait(30'000));
        return result;
    }

    // Staging names begin with a dot, so without the Hidden filter the list would be empty even
    // with files left behind.
    QStringList stagingFiles() const
    {
        return QDir(folder.tierPath(ScriptModelTier::good)).entryList({".download-*"}, QDir::Files | QDir::Hidden);
    }

    // A file that can't be opened reads as empty.
    QByteArray contents(const QString& name) const
    {
        QFile f(target(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

// Without a model host a file that no local folder has is not asked of
// any host: the failure names the package that brings the model.
TEST_F(ModelDownload, WithoutAModelHostTheFailureNamesThePackage)
{
    const ScriptModelSecurity unhosted(manifestFor(files).replace(host.toUtf8(),
                                                                  ScriptModelSecurity::unsetModelHost.toUtf8()),
                                       QString());
    ASSERT_TRUE(unhosted.assets(ScriptModelTier::good).has_value());
    ASSERT_EQ(ScriptModelSecurity::safeDirectory(folder.tierPath(ScriptModelTier::good), true), std::nullopt);
    const ScriptModelAsset asset = unhosted.assets(ScriptModelTier::good)->first();
    const std::optional<ScriptModelFailure> failure =
        ScriptModelDownload::fetch(unhosted, asset, target(asset.name), settings(), {}, cancel);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->description,
              QStringLiteral("The voice model comes with the pocketsphinx-en-us package: install it"));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(stagingFiles().isEmpty());
}

TEST_F(ModelDownload, FetchesEveryFileVerifiesItAndReports)
{
    ASSERT_EQ(ensure(settings()), std::nullopt);
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        EXPECT_EQ(contents(it.key()), it.value()) << qPrintable(it.key());
    EXPECT_TRUE(security.isPresent(ScriptModelTier::good));
    EXPECT_TRUE(stagingFiles().isEmpty());
    const QList<testsupport::LoopbackHttpRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 8);
    // A compressed answer would have another length than the file itself, so the transfer asks for
    // the bytes unencoded.
    EXPECT_EQ(requests[0].headers.value("accept-encoding"), "identity");
    EXPECT_FALSE(requests[0].headers.contains("cookie"));
    // The 1.2 MB file reports its bytes at 524,288 and 1,048,576; the small
    // ones only their verification.
    EXPECT_EQ(reports, (QStringList{"Verified file0", "Verified file1", "Verified file2", "Verified file3",
                                    "Verified file4", "file5 · 524 KB", "file5 · 1 MB", "Verified file5",
                                    "Verified file6", "Verified file7"}));
}

TEST_F(ModelDownload, RefusedAnswersLeaveNoStagingFile)
{
    const QByteArray body = files.value("file2");
    QByteArray longer = body + "x";
    QByteArray shorter = body.chopped(1);
    struct Case {
        const char* name;
        QByteArray raw;
        ScriptModelSecurityError error;
    };
    // What the head already shows, a status other than 200 or a wrong announced length, is a
    // response error. A body that turns out wrong only once read is an integrity error. The
    // Location line travels inside the head argument, as raw() writes it out unchanged; the first
    // redirect leads to a path that does answer, so following it would not end as a response error
    // by status.
    const Case cases[] = {
        {"a redirect", ModelHttpServer::raw("", "HTTP/1.1 302 Found\r\nLocation: /speech/good/file0"),
         ScriptModelSecurityError::response},
        {"a permanent redirect", ModelHttpServer::raw("", "HTTP/1.1 301 Moved\r\nLocation: /x"),
         ScriptModelSecurityError::response},
        {"not found", ModelHttpServer::raw("no", "HTTP/1.1 404 Not Found"), ScriptModelSecurityError::response},
        {"another announced length", ModelHttpServer::raw(longer), ScriptModelSecurityError::response},
        {"one byte longer, no length", ModelHttpServer::raw(longer, "HTTP/1.1 200 OK", false),
         ScriptModelSecurityError::integrity},
        {"one byte short, no length", ModelHttpServer::raw(shorter, "HTTP/1.1 200 OK", false),
         ScriptModelSecurityError::integrity},
        {"same length, other bytes", ModelHttpServer::raw(QByteArray(body.size(), 'z')),
         ScriptModelSecurityError::integrity},
    };
    // The folder carries over between cases: file0 and file1 are finished in the first pass and
    // must survive each later failure of file2.
    for (const Case& c : cases) {
        server.setAnswer(path("file2"), c.raw);
        EXPECT_EQ(ensure(settings()), ScriptModelFailure::of(c.error)) << c.name;
        EXPECT_TRUE(stagingFiles().isEmpty()) << c.name;
        EXPECT_EQ(contents("file1"), files.value("file1")) << c.name;
        EXPECT_FALSE(QFile::exists(target("file2"))) << c.name;
    }
    // A 200 answer without a length is accepted.
    server.setAnswer(path("file2"), ModelHttpServer::raw(body, "HTTP/1.1 200 OK", false));
    EXPECT_EQ(ensure(settings()), std::nullopt);
}

TEST_F(ModelDownload, VerifiedFilesAreKeptAndOthersReplaced)
{
    folder.install(ScriptModelTier::good, files);
    // A damaged file and a link in place of another.
    QFile damaged(target("file1"));
    // ReadWrite opens without truncating, so the two bytes overwrite the start of the file and the
    // rest stays.
    damaged.open(QIODevice::ReadWrite);
    damaged.write("XX");
    damaged.close();
    const QString outside = folder.root() + "/outside";
    {
        // The link's target holds the right bytes, so only its being a link can make the download
        // replace it.
        QFile f(outside);
        f.open(QIODevice::WriteOnly);
        f.write(files.value("file4"));
    }
    // QFile::link doesn't overwrite an existing file, so the installed one has to go first.
    QFile::remove(target("file4"));
    QFile::link(outside, target("file4"));

    ASSERT_EQ(ensure(settings()), std::nullopt);
    QStringList paths;
    for (const auto& r : server.requests())
        paths.append(QString::fromLatin1(r.path));
    EXPECT_EQ(paths, (QStringList{"/speech/good/file1", "/speech/good/file4"}));
    EXPECT_EQ(contents("file1"), files.value("file1"));
    EXPECT_FALSE(QFileInfo(target("file4")).isSymLink());
    EXPECT_EQ(security.verifyInstalled(ScriptModelTier::good), std::nullopt);
}

TEST_F(ModelDownload, CopiesMatchingLocalFilesAndFetchesTheRest)
{
    const QString local = folder.root() + "/package";
    QDir().mkpath(local);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile f(local + "/" + it.key());
        f.open(QIODevice::WriteOnly);
        // file6's local copy has the right size but other bytes.
        f.write(it.key() == "file6" ? QByteArray(it.value().size(), 'q') : it.value());
    }
    ASSERT_EQ(ensure(settings({local})), std::nullopt);
    // Seven of the eight files come from the local folder; only the one with other bytes goes to
    // the server.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].path, "/speech/good/file6");
    EXPECT_EQ(security.verifyInstalled(ScriptModelTier::good), std::nullopt);
    EXPECT_TRUE(stagingFiles().isEmpty());
}

TEST_F(ModelDownload, ACancelKeepsFinishedFilesAndTheNextRunGoesOn)
{
    // The cancel falls between two files: file2 is already verified and stays, and file3 is never
    // asked for, which leaves three requests.
    onReport = [this](const QString& text) {
        if (text == QLatin1String("Verified file2"))
            cancel.cancel();
    };
    EXPECT_EQ(ensure(settings()), ScriptModelFailure::cancellation());
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_TRUE(QFile::exists(target("file2")));
    EXPECT_FALSE(QFile::exists(target("file3")));
    EXPECT_TRUE(stagingFiles().isEmpty());

    onReport = nullptr;
    // The fixture's token remains cancelled, so the second run needs a fresh one.
    TaskCancellation again;
    ASSERT_EQ(ensure(settings(), &again), std::nullopt);
    const QList<testsupport::LoopbackHttpRequest> requests = server.requests();
    // Three requests from the first run and five from the second, file3 to file7: no finished file
    // is fetched twice.
    ASSERT_EQ(requests.size(), 8);
    EXPECT_EQ(requests[3].path, "/speech/good/file3");
}

TEST_F(ModelDownload, AnUnsafeFolderStopsBeforeAnyTransfer)
{
    const QString real = folder.root() + "/elsewhere";
    QDir().mkpath(real);
    // Creates only the parent, since the tier folder's own place is taken by the link.
    QDir().mkpath(folder.root() + "/PierLane/SpeechModels");
    QFile::link(real, folder.tierPath(ScriptModelTier::good));
    EXPECT_EQ(ensure(settings()), ScriptModelFailure::of(ScriptModelSecurityError::unsafeFile));
    EXPECT_TRUE(server.requests().isEmpty());
    // Nothing was written through the link into the folder it points to.
    EXPECT_TRUE(QDir(real).isEmpty());
}

} // namespace
