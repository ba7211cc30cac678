// A file dialog opens in the folder last used for the same purpose, else the
// folder of the file it is about, else the user's home; never in the folder
// the process happens to run in.
#include "widgets/kit/FileDialogFolders.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::ScopedEnvironment;
using pierlane::testsupport::ScopedWorkingFolder;

namespace {

// GoogleTest builds a new fixture for each test, so both tests get their own temporary tree, which
// QTemporaryDir deletes with the fixture.
class FileDialogFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // "ours/relative" has to exist: with "ours" as the working folder, the path "relative"
        // would then resolve to a real folder, so falling back to home shows that relative paths
        // are refused, not merely that nothing was found. "gone" is left out on purpose.
        for (const char* name : {"home", "ours", "ours/relative", "last", "documents"})
            ASSERT_TRUE(QDir().mkpath(path(name)));
        QFile file(path("documents/notes.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Only joins the name to the root and checks nothing on disk, so path("gone") can name a
    // folder that does not exist.
    QString path(const char* name) const { return root.filePath(QString::fromUtf8(name)); }

    QTemporaryDir root;
};

} // namespace

TEST_F(FileDialogFoldersTest, TheLastFolderThenTheFilesFolderThenHome)
{
    const ScopedWorkingFolder working(path("ours"));
    ASSERT_TRUE(working.entered());
    struct Case {
        const char* name;
        QString lastUsed;
        QString currentFile;
        QString expected;
    };
    // In the draft row the file is never created but its parent is, so "documents/draft.txt" gives
    // "documents"; in the "gone/notes.txt" row the parent is missing too, which leaves home.
    const std::vector<Case> cases{
        {"the folder last used", path("last"), path("documents/notes.txt"), path("last")},
        {"the last folder is gone: the file's folder", path("gone"), path("documents/notes.txt"), path("documents")},
        {"a file not written yet: its folder", {}, path("documents/draft.txt"), path("documents")},
        {"a folder given as the file: that folder", {}, path("documents"), path("documents")},
        {"the file's folder is gone: home", {}, path("gone/notes.txt"), path("home")},
        {"nothing known: home", {}, {}, path("home")},
        {"a relative last folder is not the working folder's", QStringLiteral("relative"), {}, path("home")},
        {"a relative file is not the working folder's", {}, QStringLiteral("relative/notes.txt"), path("home")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileDialogFolders::startFolder(c.lastUsed, c.currentFile, path("home")).toStdString(),
                  c.expected.toStdString());
    }
}

TEST_F(FileDialogFoldersTest, ADialogOpensAtHomeAndThenWhereTheLastChoiceWasMade)
{
    // open() is handed no home folder, unlike startFolder() above, so the environment has to point
    // to the test's own one before the first dialog opens.
    const ScopedEnvironment home("HOME", QFile::encodeName(path("home")));
    const ScopedWorkingFolder working(path("ours"));
    ASSERT_TRUE(working.entered());
    FileDialogFolders folders;

    QFileDialog first;
    first.setOption(QFileDialog::DontUseNativeDialog);
    first.setFileMode(QFileDialog::ExistingFile);
    folders.open(&first, QStringLiteral("import"));
    EXPECT_EQ(first.directory().absolutePath().toStdString(), path("home").toStdString());
    first.selectFile(path("documents/notes.txt"));
    // accept() is protected in QFileDialog but public in QDialog; the cast makes the call compile,
    // and virtual dispatch still runs the file dialog's own version.
    static_cast<QDialog&>(first).accept();
    EXPECT_EQ(folders.lastUsed(QStringLiteral("import")).toStdString(), path("documents").toStdString());

    // Another purpose keeps its own folder; the same one comes back where the
    // last choice was made, whatever file the caller names.
    QFileDialog other;
    other.setOption(QFileDialog::DontUseNativeDialog);
    folders.open(&other, QStringLiteral("export"));
    EXPECT_EQ(other.directory().absolutePath().toStdString(), path("home").toStdString());
    QFileDialog again;
    again.setOption(QFileDialog::DontUseNativeDialog);
    // Copied after the import choice, so the copy has to know "documents" as well; that remembered
    // folder wins over "last", the folder of the file named here.
    FileDialogFolders copy = folders;
    copy.open(&again, QStringLiteral("import"), path("last/old.txt"));
    EXPECT_EQ(again.directory().absolutePath().toStdString(), path("documents").toStdString());

    // A dialog given up remembers nothing.
    QFileDialog cancelled;
    cancelled.setOption(QFileDialog::DontUseNativeDialog);
    // The earlier export dialog was never accepted, so nothing is stored for this purpose and the
    // named file's folder decides.
    folders.open(&cancelled, QStringLiteral("export"), path("last/old.txt"));
    EXPECT_EQ(cancelled.directory().absolutePath().toStdString(), path("last").toStdString());
    cancelled.reject();
    EXPECT_TRUE(folders.lastUsed(QStringLiteral("export")).isEmpty());
}
