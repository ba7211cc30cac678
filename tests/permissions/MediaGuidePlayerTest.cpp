/*
 * Builds a MediaGuidePlayer against two module folders, an empty one and the one that holds the
 * built pierlane_guide_video, and checks the state a caller sees in both: muted, not playing, and
 * a view parented to the given widget. Only the empty folder is expected to end in the failed
 * signal.
 */
#include "permissions/PermissionGuidePlayback.h"

#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace pierlane;

TEST(MediaGuidePlayer, WithoutTheMediaModuleTheRecordingFailsOnceTheGuideListens)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    MediaGuidePlayer player(QUrl::fromLocalFile(empty.filePath(QStringLiteral("guide.mov"))), nullptr, {empty.path()});
    QSignalSpy failed(&player, &PermissionGuidePlayer::failed);
    // Not while it is being made: the guide connects only afterwards.
    EXPECT_EQ(failed.count(), 0);
    // The count goes from 0 to 1 after the constructor has returned. A signal sent from inside the
    // constructor would reach no spy, and this wait would never be met.
    EXPECT_TRUE(testsupport::waitUntil([&] { return failed.count() == 1; }));
    EXPECT_TRUE(player.isMuted());
    EXPECT_FALSE(player.isPlaying());
    player.play();
    EXPECT_FALSE(player.isPlaying());
    QWidget parent;
    QWidget* view = player.createView(&parent);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parent(), &parent);
}

TEST(MediaGuidePlayer, TheMediaModuleMakesAMutedPausedPlayer)
{
    const QString modules = QFileInfo(testsupport::buildPath("pierlane_guide_video")).absolutePath();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The test never creates guide.mov, so it checks the player's state and widget, not playback.
    const QUrl source = QUrl::fromLocalFile(folder.filePath(QStringLiteral("guide.mov")));
    MediaGuidePlayer player(source, nullptr, {modules});
    EXPECT_EQ(player.source(), source);
    EXPECT_TRUE(player.isMuted());
    EXPECT_FALSE(player.isPlaying());
    QWidget parent;
    QWidget* view = player.createView(&parent);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parent(), &parent);
    // The picture is shown by the module's video widget, not a placeholder.
    EXPECT_STREQ(view->metaObject()->className(), "QVideoWidget");
    player.release();
}
