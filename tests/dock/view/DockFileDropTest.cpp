/*
 * Checks how the uri-list body of a drag becomes a list of local file URLs. The tests go from
 * splitting a body into entries, to judging a single entry, to the answer for a whole drag, where
 * offersFiles is asked while dragging and droppedFiles on the drop. The tests on the
 * DockFileDropFilesTest fixture use real files and folders, since the answer to a drop depends on
 * what is on disk. The last two tests cover the cap on bytes read, with cut reporting a scan that
 * stopped too soon.
 */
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

// The last entry gets a line end too, so the body ends in a complete line; an empty list gives an
// empty body.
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
        // std::nullopt asks for all entries. A number caps the entries returned, not the lines
        // looked at: with a limit of 2, two comments and three files still give f1 and f2.
        std::optional<int> limit;
        QList<QByteArray> expected;
    };
    QList<QByteArray> twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.append("file:///f" + QByteArray::number(i));
    // The NUL row passes its length by hand: 9 characters of URL, 2 of line end and the NUL make
    // 12. Without the length, the literal would be taken to end before the NUL.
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
    // Has an empty host. The localhost spellings must compare equal to it, so the host has to be
    // dropped from their result.
    const QUrl plain = QUrl::fromLocalFile(QStringLiteral("/srv/data/a.txt"));
    // In the escaped entry %23 decodes to # and the 25 after it is plain text, which gives
    // "#25.txt". A raw # would have begun a URL fragment.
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
        // Paths that decode to no file, or to a network share, are refused.
        {"file://///data", std::nullopt},
        {"file:////data", std::nullopt},
        {"file://localhost//data", std::nullopt},
        {"file:///%2F%2Fdata", std::nullopt},
        {"file://", std::nullopt},
        {"file:///srv/data/a%00b.txt", std::nullopt},
        // A doubled slash further on is an ordinary local path.
        {"file:///srv//data/a.txt", QUrl::fromLocalFile(QStringLiteral("/srv//data/a.txt"))},
    };
    const QString machine = QSysInfo::machineHostName();
    // An empty name would repeat the first row and localhost the second, so the row is added when
    // it tests something of its own.
    if (!machine.isEmpty() && machine != QLatin1String("localhost"))
        cases.push_back({"file://" + machine.toUtf8() + "/srv/data/a.txt", plain});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        const std::optional<QUrl> url = DockFileDrop::localFileURL(c.entry);
        EXPECT_EQ(url, c.expected);
        // A host left in the URL would turn it into a network path, as QUrl::toLocalFile puts
        // "//host" in front of the path.
        if (url) {
            EXPECT_TRUE(url->host().isEmpty());
        }
    }
}

class DockFileDropFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    // Creates an empty file, closed when f leaves scope. It uses EXPECT because gtest's ASSERT
    // macros need a function that returns void.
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
    // Percent-encodes the path, so "b é.txt" ends as "b%20%C3%A9.txt". The disk is not consulted:
    // a missing file works too, and a folder gets no trailing slash.
    static QByteArray entry(const QString& path) { return QUrl::fromLocalFile(path).toEncoded(); }

    QTemporaryDir m_folder{pierlane::testsupport::privateRoot() + QStringLiteral("/drop-XXXXXX")};
};

TEST_F(DockFileDropFilesTest, DropsAreReadWholeOrRefusedWhole)
{
    const QString a = file(QStringLiteral("a.txt"));
    const QString b = file(QStringLiteral("b é.txt"));
    const QString dir = folder(QStringLiteral("folder"));
    // The URL text does not show that this leads to a folder; droppedFiles has to follow the link
    // to refuse it.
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
        // std::nullopt means the drop is refused. Bodies without entries expect it as well, not an
        // empty list, so an accepted drop has at least one file.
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
        {"an entry naming no path", lines({entry(a), "file://///data"}), std::nullopt},
        {"only an entry naming no path", lines({"file://///data"}), std::nullopt},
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
        // One local file among the entries is enough here, while droppedFiles refuses a mixed
        // body. The folder row is true because this answer rests on the URL and not on the disk.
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
        // The format is decisive, not the body: a local file URL sent as plain text gives no files
        // on a drop either.
        if (c.format != DockFileDrop::uriListType) {
            EXPECT_EQ(DockFileDrop::droppedFiles(data), std::nullopt);
        }
    }
}

// Drag data as a drag from another program delivers it: the body's bytes as
// they came. (A QMimeData given a uri-list through setData keeps it as a
// list of URLs instead, parsing every line on the way in and out.)
class RawDragData : public QMimeData {
public:
    explicit RawDragData(QByteArray body) : m_body(std::move(body)) {}
    QStringList formats() const override { return {DockFileDrop::uriListType}; }
    bool hasFormat(const QString& format) const override { return format == DockFileDrop::uriListType; }

protected:
    // QMimeData::data() gets its bytes through this. An invalid QVariant stands for a format the
    // drag lacks. QByteArray is implicitly shared, so returning a 64 MiB body copies none of it.
    QVariant retrieveData(const QString& format, QMetaType) const override
    {
        return format == DockFileDrop::uriListType ? QVariant(m_body) : QVariant();
    }

private:
    QByteArray m_body;
};

// A drag body can be as large as its source likes; only its first bytes are
// read, so the answer never depends on what comes after them.
TEST_F(DockFileDropFilesTest, OnlyTheStartOfAHugeBodyIsRead)
{
    const QString a = file(QStringLiteral("a.txt"));
    QList<QByteArray> twenty;
    QList<QUrl> firstThirteen;
    // One short of the limit of thirteen, so a scan that is cut here cannot tell whether another
    // entry follows.
    QList<QUrl> twelve;
    for (int i = 1; i <= 20; ++i) {
        const QString path = file(QStringLiteral("f%1.txt").arg(i));
        twenty.append(entry(path));
        if (i <= 13)
            firstThirteen.append(QUrl::fromLocalFile(path));
        if (i <= 12)
            twelve.append(QUrl::fromLocalFile(path));
    }
    constexpr qsizetype huge = 64 * 1024 * 1024;
    constexpr qsizetype large = 4 * DockFileDrop::maximumBodyBytes;
    // Web links up to and beyond the bytes that are read, a file after them.
    const auto padded = [](const QByteArray& head, const QByteArray& line, qsizetype size) {
        QByteArray body = head;
        // The loop adds whole lines and overshoots size by less than one of them. The spare 4096
        // bytes cover that for the 48-byte and 204-byte lines used here, so the body does not
        // reallocate as it grows.
        body.reserve(size + 4096);
        while (body.size() < size)
            body += line;
        return body;
    };
    const QByteArray webLink = "https://example.com/a-web-page-that-is-no-file\r\n";
    const QByteArray comment = "# " + QByteArray(200, 'c') + "\r\n";
    // Malformed bytes that never end a line.
    const QByteArray endless(huge, 'x');

    struct Case {
        const char* name;
        QByteArray body;
        bool offers;
        std::optional<QList<QUrl>> dropped;
        // True when the byte cap stopped the scan before it had thirteen entries or reached the
        // end of the body. Such a drop is refused even if good files were read, because the unread
        // rest could change the answer; offers may still be true.
        bool cut;
    };
    // The web link row is not cut: thirteen links of 48 bytes fill the entry limit after 624
    // bytes. Comments yield no entries, so the same amount of them runs into the cap. The 200 KiB
    // row ends below 204,800 + 204 bytes and relies on a cap at least that large.
    const std::vector<Case> cases = {
        {"twenty files and an endless malformed tail", lines(twenty) + endless, true, firstThirteen, false},
        {"a file, then comments past the bytes read", padded(lines({entry(a)}), comment, large), true, std::nullopt,
         true},
        {"twelve files, then comments past the bytes read: a thirteenth may follow",
         padded(lines(twenty.mid(0, 12)), comment, large), true, std::nullopt, true},
        {"twelve files, then comments up to the bytes read", padded(lines(twenty.mid(0, 12)), comment, 200 * 1024),
         true, twelve, false},
        {"web links past the bytes read, then a file", padded({}, webLink, large) + lines({entry(a)}), false,
         std::nullopt, false},
        {"comments past the bytes read, then a file", padded({}, comment, large) + lines({entry(a)}), false,
         std::nullopt, true},
        {"one endless line", endless, false, std::nullopt, true},
        {"a file, then one endless line", lines({entry(a)}) + endless, true, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DockFileDrop::EntryScan scan = DockFileDrop::scanEntries(c.body, DockFileDrop::maximumEntries);
        EXPECT_LE(scan.consumed, DockFileDrop::maximumBodyBytes);
        EXPECT_LE(scan.entries.size(), DockFileDrop::maximumEntries);
        EXPECT_EQ(scan.cut, c.cut);
        EXPECT_EQ(DockFileDrop::droppedFiles(c.body), c.dropped);
        const RawDragData data(c.body);
        EXPECT_EQ(DockFileDrop::offersFiles(data), c.offers);
        EXPECT_EQ(DockFileDrop::droppedFiles(data), c.dropped);
    }
}

TEST(DockFileDropTest, ScanStopsAtTheLimitAndAtTheByteCap)
{
    const QByteArray first = "file:///first\r\n";
    const QByteArray second = "file:///second\r\n";
    const QByteArray filler = "# " + QByteArray(DockFileDrop::maximumBodyBytes, 'c') + "\r\n";

    // The limit of 1 ends the scan after the 15 bytes of the first line. More follows, yet cut is
    // false, since the caller got as many entries as it asked for.
    DockFileDrop::EntryScan scan = DockFileDrop::scanEntries(first + second + filler, 1);
    EXPECT_EQ(scan.entries, QList<QByteArray>{"file:///first"});
    EXPECT_EQ(scan.consumed, first.size());
    EXPECT_FALSE(scan.cut);

    // A line that ends exactly at the cap is read; the next one is not.
    const QByteArray exact = "# " + QByteArray(DockFileDrop::maximumBodyBytes - first.size() - 4, 'c') + "\r\n";
    const QByteArray body = first + exact + second;
    // The 4 bytes subtracted are "# " and the line end: 15 + 2 + (maximumBodyBytes - 15 - 4) + 2 =
    // maximumBodyBytes.
    ASSERT_EQ(first.size() + exact.size(), DockFileDrop::maximumBodyBytes);
    scan = DockFileDrop::scanEntries(body);
    EXPECT_EQ(scan.entries, QList<QByteArray>{"file:///first"});
    EXPECT_EQ(scan.consumed, DockFileDrop::maximumBodyBytes);
    EXPECT_TRUE(scan.cut);
    // The same body one line shorter is read whole.
    scan = DockFileDrop::scanEntries(first + exact);
    EXPECT_EQ(scan.entries, QList<QByteArray>{"file:///first"});
    // Reaching the cap is not a cut by itself; bytes must be left unread behind it.
    EXPECT_FALSE(scan.cut);
    // The largest drop the shelf takes fits: thirteen entries of the longest length.
    const QByteArray longest = "file:///" + QByteArray(DockFileDrop::maximumEntryBytes - 8, 'x') + "\r\n";
    QByteArray thirteen;
    for (int i = 0; i < DockFileDrop::maximumEntries; ++i)
        thirteen += longest;
    // The filler takes the body past the cap, so a false cut shows that the entry limit ended the
    // scan first. This needs maximumBodyBytes to be at least maximumEntries x (maximumEntryBytes +
    // 2); raising either of those far enough without the cap makes the test fail.
    scan = DockFileDrop::scanEntries(thirteen + filler, DockFileDrop::maximumEntries);
    EXPECT_EQ(scan.entries.size(), DockFileDrop::maximumEntries);
    EXPECT_FALSE(scan.cut);
}

} // namespace
