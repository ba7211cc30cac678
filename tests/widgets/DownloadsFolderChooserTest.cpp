// The Downloads widget's folder dialog: what it asks, that only one is open at
// a time, that only a confirmed folder is answered, and that it closes with
// its chooser.
#include "widgets/DownloadsFolderChooser.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Deferred deletions are delivered explicitly: the test runs outside an event loop.
bool goneSoon(const QPointer<QFileDialog>& dialog)
{
    return waitUntil([&dialog] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull();
    });
}

} // namespace

TEST(DownloadsFolderChooser, OpensOneFolderDialogInTheStartFolder)
{
    QTemporaryDir start;
    ASSERT_TRUE(start.isValid());
    DownloadsFolderChooser chooser;
    QStringList answers;
    chooser.choose(start.path(), [&answers](const QString& path) { answers.append(path); });

    QFileDialog* dialog = chooser.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose your Downloads folder"));
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Use folder"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(start.path()).absolutePath());
    EXPECT_EQ(dialog->objectName(), QStringLiteral("downloads-folder-chooser"));
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    EXPECT_TRUE(dialog->isVisible());

    // Asking again while it is open opens no second dialog.
    chooser.choose(start.path(), [&answers](const QString& path) { answers.append(QStringLiteral("second ") + path); });
    EXPECT_EQ(chooser.dialog(), dialog);

    // Only a confirmed folder is answered, to the request that opened the dialog.
    emit dialog->fileSelected(QString());
    EXPECT_TRUE(answers.isEmpty());
    emit dialog->fileSelected(QStringLiteral("/tmp/chosen"));
    EXPECT_EQ(answers, QStringList{QStringLiteral("/tmp/chosen")});
    dialog->close();
}

TEST(DownloadsFolderChooser, AClosedDialogMakesWayForANewOne)
{
    DownloadsFolderChooser chooser;
    chooser.choose(QDir::tempPath(), [](const QString&) {});
    QPointer<QFileDialog> first = chooser.dialog();
    ASSERT_FALSE(first.isNull());
    first->close();
    EXPECT_TRUE(goneSoon(first));
    EXPECT_EQ(chooser.dialog(), nullptr);

    chooser.choose(QDir::tempPath(), [](const QString&) {});
    ASSERT_NE(chooser.dialog(), nullptr);
    chooser.dialog()->close();
}

TEST(DownloadsFolderChooser, AnOpenDialogGoesWithTheChooser)
{
    QPointer<QFileDialog> dialog;
    {
        DownloadsFolderChooser chooser;
        chooser.choose(QDir::tempPath(), [](const QString&) {});
        dialog = chooser.dialog();
        ASSERT_FALSE(dialog.isNull());
    }
    EXPECT_TRUE(goneSoon(dialog));
}
