#include "dock/view/DockFileDrop.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

QByteArray lines(const QList<QByteArray>& entries, const QByteArray& end = "\r\n")
{
    QByteArray body;
    for (const QByteArray& entry : entries)
        body += entry + end;
    return body;
}

TEST(DockFileDropTest, EntriesSplitLinesAndSkipCommentsAndBlanks)
{
    struct Case {
        const char* name;
        QByteArray body;
        std::optional<int> limit;
        QList<QByteArray> expected;
    };
    QList<QByteArray> twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.append("file:///f" + QByteArray::number(i));
    const std::vector<Case> cases = {
        {"CRLF lines", "file:///a\r\nfile:///b\r\n", std::nullopt, {"file:///a", "file:///b"}},
        {"bare LF and no final line end", "file:///a\nfile:///b", std::nullopt, {"file:///a", "file:///b"}},
        {"comments and blank lines", "# from a file manager\r\n\r\nfile:///a\r\n#file:///hidden\r\n  \r\nfile:///b\r\n",
         std::nullopt, {"file:///a", "file:///b"}},
        {"a NUL after the last line", QByteArray("file:///a\r\n\0", 12), std::nullopt, {"file:///a"}},
        {"empty body", "", std::nullopt, {}},
        {"twenty cut to thirteen", lines(twenty), 13, twenty.mid(0, 13)},
        {"comments do not count towards the limit", "# one\r\n# two\r\n" + lines(twenty.mid(0, 3)), 2,
         twenty.mid(0, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DockFileDrop::entries(c.body, c.limit), c.expected);
    }
}

TEST(DockFileDropTest, OnlyFileURLsOfThisMachineAreLocalFiles)
{
    struct Case {
        QByteArray entry;
        std::optional<QUrl> expected;
    };
    const QUrl plain = QUrl::fromLocalFile(QStringLiteral("/srv/data/a.txt"));
    std::vector<Case> cases = {
        {"file:///srv/data/a.txt", plain},
        {"file://localhost/srv/data/a.txt", plain},
        {"file://LocalHost/srv/data/a.txt", plain},
        {"FILE:///srv/data/a.txt", plain},
        {"file://otherhost/srv/data/a.txt", std::nullopt},
        {"file://192.168.1.4/srv/data/a.txt", std::nullopt},
        {"file:///srv/data/with%20space%20%C3%A9t%C3%A9%20%2325.txt",
         QUrl::fromLocalFile(QStringLiteral("/srv/data/with space été #25.txt"))},
        {"file:///srv/data/bad%zzescape", std::nullopt},
        {"https://example.com/a.txt", std::nullopt},
        {"smb://server/share/a.txt", std::nullopt},
        {"/srv/data/a.txt", std::nullopt},
        {"file:relative/a.txt", std::nullopt},
        {"not a url at all", std::nullopt},
    };
    const QString machine = QSysInfo::machineHostName();
    if (!machine.isEmpty() && machine != QLatin1String("localhost"))
        cases.push_back({"file://" + machine.toUtf8() + "/srv/data/a.txt", plain});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        const std::optional<QUrl> url = DockFileDrop::localFileURL(c.entry);
        EXPECT_EQ(url, c.expected);
        if (url) {
            EXPECT_TRUE(url->host().isEmpty());
        }
    }
}

class DockFileDropFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString file(const QString& name)
    {
        const QString path = m_folder.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
    QString folder(const QString& name)
    {
        const QString path = m_folder.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    static QByteArray entry(const QString& path) { return QUrl::fromLocalFile(path).toEncoded(); }

    QTemporaryDir m_folder{pierlane::testsupport::privateRoot() + QStringLiteral("/drop-XXXXXX")};
};

TEST_F(DockFileDropFilesTest, DropsAreReadWholeOrRefusedWhole)
{
    const QString a = file(QStringLiteral("a.txt"));
    const QString b = file(QStringLiteral("b é.txt"));
    const QString dir = folder(QStringLiteral("folder"));
    const QString link = m_folder.filePath(QStringLiteral("link-to-folder"));
    ASSERT_TRUE(QFile::link(dir, link));
    const QString missing = m_folder.filePath(QStringLiteral("missing.txt"));

    QList<QByteArray> twenty;
    QList<QUrl> firstThirteen;
    for (int i = 1; i <= 20; ++i) {
        // Entries after the 13th are not read, so a web link there is harmless.
        const QString path = file(QStringLiteral("f%1.txt").arg(i));
        twenty.append(i == 15 ? QByteArray("https://example.com/") : entry(path));
        if (i <= 13)
            firstThirteen.append(QUrl::fromLocalFile(path));
    }
    const QByteArray longest = "file:///" + QByteArray(DockFileDrop::maximumEntryBytes - 8, 'x');
    ASSERT_EQ(longest.size(), DockFileDrop::maximumEntryBytes);

    struct Case {
        const char* name;
        QByteArray body;
        std::optional<QList<QUrl>> expected;
    };
    const std::vector<Case> cases = {
        {"one file", lines({entry(a)}), QList<QUrl>{QUrl::fromLocalFile(a)}},
        {"two files in order, localhost and comment",
         "# comment\r\n" + lines({"file://localhost" + entry(b).mid(7), entry(a)}),
         QList<QUrl>{QUrl::fromLocalFile(b), QUrl::fromLocalFile(a)}},
        {"a file that does not exist is passed on", lines({entry(missing)}),
         QList<QUrl>{QUrl::fromLocalFile(missing)}},
        {"twenty entries: the first thirteen", lines(twenty), firstThirteen},
        {"an entry of exactly the limit", lines({longest}),
         QList<QUrl>{QUrl::fromEncoded(longest)}},
        {"an entry one byte over the limit", lines({longest + "y"}), std::nullopt},
        {"a web link among files", lines({entry(a), "https://example.com/a.txt"}), std::nullopt},
        {"a file on another host among files", lines({entry(a), "file://otherhost" + entry(b).mid(7)}),
         std::nullopt},
        {"a folder without a trailing slash", lines({entry(a), entry(dir)}), std::nullopt},
        {"a link to a folder", lines({entry(link)}), std::nullopt},
        {"an undecodable entry", lines({entry(a), "file:///x%zz"}), std::nullopt},
        {"only comments", "# nothing\r\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DockFileDrop::droppedFiles(c.body), c.expected);
    }
}

TEST_F(DockFileDropFilesTest, ADragOffersFilesWhenAnyEntryIsALocalFile)
{
    const QString a = file(QStringLiteral("a.txt"));
    const QString dir = folder(QStringLiteral("folder"));
    struct Case {
        const char* name;
        QString format;
        QByteArray body;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"a file", DockFileDrop::uriListType, lines({entry(a)}), true},
        {"a web link before a file", DockFileDrop::uriListType, lines({"https://example.com/", entry(a)}), true},
        {"a folder (only a drop looks at the file)", DockFileDrop::uriListType, lines({entry(dir)}), true},
        {"web links only", DockFileDrop::uriListType, lines({"https://example.com/", "mailto:a@b.c"}), false},
        {"a file on another host", DockFileDrop::uriListType, lines({"file://otherhost/etc/hosts"}), false},
        {"comments only", DockFileDrop::uriListType, "# file:///etc/hosts\r\n", false},
        {"a path as plain text", QStringLiteral("text/plain"), entry(a), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        data.setData(c.format, c.body);
        EXPECT_EQ(DockFileDrop::offersFiles(data), c.expected);
        if (c.format != DockFileDrop::uriListType) {
            EXPECT_EQ(DockFileDrop::droppedFiles(data), std::nullopt);
        }
    }
}

} // namespace
