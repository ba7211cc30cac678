// The converter's Qt file dialogs, offscreen: what the save panel proposes,
// that it never offers to replace a file, and that closing it answers
// nothing. Folders are fresh temporary ones.

#include "tools/views/FileConversionFileDialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

TEST(ConversionFileDialogs, TheSavePanelProposesTheCopyBesideTheSourceAndReplacesNothing)
{
    QTemporaryDir folder;
    FileConversionFileDialogs panels;
    FileConversionSavePanelRequest request;
    request.title = QStringLiteral("Save converted copy");
    request.prompt = QStringLiteral("Convert");
    request.mimeType = QStringLiteral("image/jpeg");
    request.fileExtension = QStringLiteral("jpg");
    request.proposedName = QStringLiteral("photo-converted.jpg");
    request.directory = QUrl::fromLocalFile(folder.path());
    request.message = QStringLiteral("Existing files are preserved; a numbered name is used if needed.");
    // Recording optionals keeps two outcomes apart: an empty list means no answer yet, while one
    // empty entry means the panel was closed without a choice.
    std::vector<std::optional<QUrl>> answers;
    panels.presentSave(request, [&](std::optional<QUrl> chosen) { answers.push_back(chosen); });
    // The panel is reached through the object that presented it, so the test can inspect and close
    // it without a user.
    QFileDialog* dialog = panels.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save converted copy"));
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Convert"));
    // Qt's own question about replacing a file is turned off, because the message in the panel
    // promises a numbered name instead.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(folder.path()).absolutePath());
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("jpg"));
    // The label is looked up by its object name, so renaming it in the panel breaks this check.
    auto* message = dialog->findChild<QLabel*>(QStringLiteral("conversionSavePanelMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("Existing files are preserved; a numbered name is used if needed."));

    // QFileDialog's accept is a protected slot, so it is called by name through the meta-object.
    // The direct connection runs it at once, and the answer is there when the call returns.
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.front(), QUrl::fromLocalFile(QDir(folder.path()).filePath(QStringLiteral("photo-converted.jpg"))));
}

// The source panel opens on every readable type at once (it showed PNG
// files only); each type stays offered on its own after it.
TEST(ConversionFileDialogs, TheSourcePanelShowsEveryReadableTypeFirst)
{
    QTemporaryDir folder;
    // Three files of the requested types and one that must stay hidden. They can be empty, because
    // the name filters go by the file name.
    for (const char* name : {"photo.png", "scan.jpg", "page.pdf", "notes.txt"}) {
        QFile file(folder.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    FileConversionFileDialogs panels;
    panels.presentOpen({{QStringLiteral("image/png"), QStringLiteral("image/jpeg"), QStringLiteral("application/pdf")}},
                       [](std::optional<QUrl>) {});
    QFileDialog* dialog = panels.dialog();
    ASSERT_NE(dialog, nullptr);
    const QStringList filters = dialog->nameFilters();
    // One combined filter comes first, followed by one for each of the three types. JPEG brings
    // two patterns, *.jpg and *.jpeg, into the combined one.
    ASSERT_EQ(filters.size(), 4);
    EXPECT_TRUE(filters.first().startsWith(QStringLiteral("Supported files (")));
    for (const char* pattern : {"*.png", "*.jpg", "*.jpeg", "*.pdf"})
        EXPECT_TRUE(filters.first().contains(QString::fromUtf8(pattern))) << pattern;
    EXPECT_EQ(dialog->selectedNameFilter(), filters.first());
    // What the dialog lists under it: the three sources, not the text file.
    dialog->setDirectory(folder.path());
    // Qt gives this name to the list inside its own widget dialog; a native dialog would have no
    // such child.
    auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    // Qt's file system model reads folders in the background, so the rows appear only after some
    // events have run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == 3; }, 5000))
        << list->model()->rowCount(list->rootIndex()) << " listed";
    panels.cancel();
}

TEST(ConversionFileDialogs, CancellingAnswersNothingOnce)
{
    FileConversionFileDialogs panels;
    std::vector<std::optional<QUrl>> answers;
    panels.presentOpen({{QStringLiteral("image/png"), QStringLiteral("application/pdf")}},
                       [&](std::optional<QUrl> chosen) { answers.push_back(chosen); });
    ASSERT_NE(panels.dialog(), nullptr);
    EXPECT_EQ(panels.dialog()->fileMode(), QFileDialog::ExistingFile);
    // Cancelling sends exactly one empty answer. The second call below finds nothing left to
    // answer and must not call back again.
    panels.cancel();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers.front());
    panels.cancel();
    EXPECT_EQ(answers.size(), 1u);
}

} // namespace
