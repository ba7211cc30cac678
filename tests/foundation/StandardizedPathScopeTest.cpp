// A pass that names applications by their standardized paths sees one state
// of the file system: while a scope lives, a path's answer is kept even when
// a link on it changes, and once the outermost scope ends the file system is
// asked again.

#include "foundation/StandardizedPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

class StandardizedPathScopeTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString first;
    QString second;
    QString link;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("first")));
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("second")));
        // The folder itself may lie behind a link (/tmp on some systems).
        const QString real = QDir(folder.path()).canonicalPath();
        first = real + QStringLiteral("/first");
        second = real + QStringLiteral("/second");
        link = folder.filePath(QStringLiteral("apps"));
        pointLinkAt(first);
    }

    void pointLinkAt(const QString& target)
    {
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(target, link));
    }

    QString entry() const { return link + QStringLiteral("/Viewer.desktop"); }
};

} // namespace

TEST_F(StandardizedPathScopeTest, WithoutAScopeEveryCallAsksTheFileSystem)
{
    EXPECT_EQ(standardizedPath(entry()), first + QStringLiteral("/Viewer.desktop"));
    pointLinkAt(second);
    EXPECT_EQ(standardizedPath(entry()), second + QStringLiteral("/Viewer.desktop"));
}

TEST_F(StandardizedPathScopeTest, AScopeKeepsItsAnswersUntilTheOutermostEnds)
{
    {
        const StandardizedPathScope outer;
        EXPECT_EQ(standardizedPath(entry()), first + QStringLiteral("/Viewer.desktop"));
        pointLinkAt(second);
        {
            const StandardizedPathScope inner;
            EXPECT_EQ(standardizedPath(entry()), first + QStringLiteral("/Viewer.desktop"))
                << "the pass sees the state it started with";
        }
        EXPECT_EQ(standardizedPath(entry()), first + QStringLiteral("/Viewer.desktop"))
            << "an inner scope ending keeps the outer one's answers";
        // A path first asked after the change gets today's answer.
        EXPECT_EQ(standardizedPath(link + QStringLiteral("/Editor.desktop")),
                  second + QStringLiteral("/Editor.desktop"));
    }
    EXPECT_EQ(standardizedPath(entry()), second + QStringLiteral("/Viewer.desktop"))
        << "after the scope the file system is asked again";
}
