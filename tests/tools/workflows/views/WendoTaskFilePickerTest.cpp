// The workflow's open panels on a window of the test's own: their settings,
// one panel at a time, what reaches the caller when a panel ends, and that a
// withdrawn panel's late end changes nothing.

#include "tools/workflows/views/WendoTaskFilePicker.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Gives each test its own temporary folder, shown window and picker. The picker is declared last
// and so destroyed first, before the window its panels are parented to.
class WendoTaskFilePickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works with paths in a
        // folder that was never made.
        ASSERT_TRUE(m_dir.isValid());
        m_window.resize(400, 300);
        m_window.show();
    }
    // Creates an empty file in the test's folder and returns its URL. The file has to exist on
    // disk, because a panel in ExistingFiles mode does not accept names it cannot find.
    QUrl file(const QString& name)
    {
        QFile f(m_dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return QUrl::fromLocalFile(m_dir.filePath(name));
    }

    QTemporaryDir m_dir;
    QWidget m_window;
    WendoTaskFilePicker m_picker;
};

} // namespace

TEST_F(WendoTaskFilePickerTest, EachPanelHasItsSettings)
{
    struct Case {
        const char* name;
        bool folder;
        QFileDialog::FileMode mode;
        const char* prompt;
        const char* message;
        bool readOnly;
    };
    const Case cases[] = {
        {"files", false, QFileDialog::ExistingFiles, "Choose Files",
         "Choose up to 12 images, PDFs, or PPT/PPTX presentations.", true},
        {"folder", true, QFileDialog::Directory, "Use Folder",
         "Save new copies here. Existing files are never replaced.", false},
    };
    // Both cases share one picker, so each ends with cancel(). With the first panel still open,
    // the folder request would do nothing and the second case would check the files panel.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.folder)
            m_picker.chooseFolder(&m_window, [](const QUrl&) {});
        else
            m_picker.chooseFiles(&m_window, [](const QList<QUrl>&) {});
        QFileDialog* panel = m_picker.panel();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->parentWidget(), &m_window);
        EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
        EXPECT_EQ(panel->fileMode(), c.mode);
        EXPECT_EQ(panel->labelText(QFileDialog::Accept), QString::fromUtf8(c.prompt));
        EXPECT_EQ(panel->windowTitle(), QString::fromUtf8(c.message));
        EXPECT_EQ(panel->testOption(QFileDialog::ReadOnly), c.readOnly);
        EXPECT_TRUE(panel->testOption(QFileDialog::DontResolveSymlinks));
        // Each pattern must be followed by a space or the closing bracket. Otherwise "*.pptx"
        // alone would also satisfy the search for "*.ppt".
        if (!c.folder) {
            const QString filter = panel->nameFilters().value(0);
            for (const char* pattern : {"*.png", "*.jpg", "*.heic", "*.tiff", "*.pdf", "*.ppt", "*.pptx"})
                EXPECT_TRUE(filter.contains(QString::fromUtf8(pattern) + u' ') ||
                            filter.contains(QString::fromUtf8(pattern) + u')'))
                    << pattern;
            EXPECT_FALSE(filter.contains(QStringLiteral("*.txt")));
        }
        m_picker.cancel();
        EXPECT_EQ(m_picker.panel(), nullptr);
    }
}

TEST_F(WendoTaskFilePickerTest, OnePanelAtATimeAndOnlyOnAWindow)
{
    m_picker.chooseFiles(nullptr, [](const QList<QUrl>&) {});
    EXPECT_EQ(m_picker.panel(), nullptr);

    QList<QUrl> chosen;
    int calls = 0;
    m_picker.chooseFiles(&m_window, [&](const QList<QUrl>& urls) {
        chosen = urls;
        ++calls;
    });
    QFileDialog* first = m_picker.panel();
    // The generation names the panel now shown. A refused request must leave both it and the panel
    // pointer as they were, and the shared counter would show a call of the folder callback.
    const QUuid generation = m_picker.generation();
    ASSERT_NE(first, nullptr);
    // A second request while the first is shown does nothing.
    m_picker.chooseFolder(&m_window, [&](const QUrl&) { ++calls; });
    EXPECT_EQ(m_picker.panel(), first);
    EXPECT_EQ(m_picker.generation(), generation);

    // The user picks two files and confirms.
    const QUrl a = file(QStringLiteral("a.png"));
    const QUrl b = file(QStringLiteral("b.pdf"));
    // The names typed below are bare, so the panel has to stand in the folder that holds them.
    // Several names are given quoted and separated by spaces.
    first->setDirectory(m_dir.path());
    first->selectFile(QStringLiteral("\"a.png\" \"b.pdf\""));
    // accept() is protected in QFileDialog but public in QDialog, so the call goes through the
    // base class and still reaches the panel's own override.
    static_cast<QDialog*>(first)->accept();
    EXPECT_EQ(calls, 1);
    // Compared as sets, so the order in which the panel reports the files does not matter.
    EXPECT_EQ(QSet<QUrl>(chosen.begin(), chosen.end()), (QSet<QUrl>{a, b}));
    EXPECT_EQ(m_picker.panel(), nullptr);
}

TEST_F(WendoTaskFilePickerTest, TheFolderPanelHandsOnTheFirstFolderOrNothing)
{
    QList<QUrl> folders;
    // The list grows over all the rounds below, so a size still at one after a round shows that
    // its callback was not called.
    const auto choose = [&] { m_picker.chooseFolder(&m_window, [&](const QUrl& url) { folders.append(url); }); };

    choose();
    const QUrl out = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("out")));
    const QUrl other = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("other")));
    // Ends the panel by hand with two folders, of which only the first is handed on. Neither
    // exists on disk yet.
    m_picker.finish(m_picker.generation(), true, {out, other});
    EXPECT_EQ(folders, QList<QUrl>{out});

    // Confirmed without a selection: nothing is called.
    choose();
    m_picker.finish(m_picker.generation(), true, {});
    EXPECT_EQ(folders, QList<QUrl>{out});
    EXPECT_EQ(m_picker.panel(), nullptr);

    // Dismissed: nothing either.
    choose();
    m_picker.panel()->reject();
    EXPECT_EQ(folders, QList<QUrl>{out});
    EXPECT_EQ(m_picker.panel(), nullptr);

    // Through the panel itself.
    QDir(m_dir.path()).mkdir(QStringLiteral("out"));
    choose();
    m_picker.panel()->setDirectory(m_dir.filePath(QStringLiteral("out")));
    static_cast<QDialog*>(m_picker.panel())->accept();
    ASSERT_EQ(folders.size(), 2);
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir(folders.last().toLocalFile()).canonicalPath(), QDir(out.toLocalFile()).canonicalPath());
}

TEST_F(WendoTaskFilePickerTest, AWithdrawnPanelsLateEndChangesNothing)
{
    int calls = 0;
    m_picker.chooseFiles(&m_window, [&](const QList<QUrl>&) { ++calls; });
    // Guarded, because cancel() may delete the panel; both a deleted and a hidden panel pass
    // below.
    QPointer<QFileDialog> panel = m_picker.panel();
    const QUuid withdrawn = m_picker.generation();
    m_picker.cancel();
    EXPECT_EQ(m_picker.panel(), nullptr);
    EXPECT_NE(m_picker.generation(), withdrawn);
    EXPECT_TRUE(!panel || !panel->isVisible());

    // A new panel, then the old one's end arrives late.
    m_picker.chooseFiles(&m_window, [&](const QList<QUrl>&) { calls += 10; });
    QFileDialog* current = m_picker.panel();
    const QUuid generation = m_picker.generation();
    m_picker.finish(withdrawn, true, {QUrl::fromLocalFile(QStringLiteral("/late.png"))});
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(m_picker.panel(), current);
    EXPECT_EQ(m_picker.generation(), generation);

    // The same call with the current generation does get through, so it was the old generation
    // that stopped the one above.
    m_picker.finish(generation, true, {QUrl::fromLocalFile(QStringLiteral("/now.png"))});
    EXPECT_EQ(calls, 10);
}
