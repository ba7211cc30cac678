// The installed applications read once for the launch: every reader, on any
// thread, gets the one scan's index, which the first reader makes.
#include "platform/DesktopEntryScan.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace pierlane;

TEST(DesktopEntryScanTest, EveryReaderGetsTheOneScan)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile entry(folder.filePath(QStringLiteral("editor.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=/bin/true\n");
    entry.close();

    // Atomic because the scan runs on whichever reader thread asks first.
    std::atomic<int> scans = 0;
    const QString only = folder.path();
    const DesktopEntryScan scan([&scans, only] {
        ++scans;
        return DesktopEntryIndex::scan({only});
    });
    // Sized before the threads start: each thread writes its own element and the vector never
    // reallocates under them.
    std::vector<QString> names(4);
    std::vector<std::thread> readers;
    for (size_t i = 0; i < names.size(); ++i) {
        // `i` is captured by value, since the loop changes it while threads run. The rest is
        // captured by reference and outlives the threads, which are joined below.
        readers.emplace_back([&, i] {
            const std::optional<DesktopEntry> found = scan.index().entryForId(QStringLiteral("editor.desktop"));
            names[i] = found ? found->name : QString();
        });
    }
    for (std::thread& reader : readers)
        reader.join();
    for (const QString& name : names)
        EXPECT_EQ(name, QStringLiteral("Editor"));
    // A read after the threads have ended still gets the same index, so the count stays at 1.
    EXPECT_EQ(scan.index().entries().size(), 1u);
    EXPECT_EQ(scans.load(), 1) << "one scan for every reader";
}

TEST(DesktopEntryScanTest, TheFirstReaderScans)
{
    std::atomic<int> scans = 0;
    const DesktopEntryScan scan([&scans] {
        ++scans;
        return DesktopEntryIndex();
    });
    EXPECT_EQ(scans.load(), 0) << "nothing is read before a reader asks";
    EXPECT_TRUE(scan.index().entries().empty());
    // The second read shows that an empty index counts as a finished scan and is not made again.
    EXPECT_TRUE(scan.index().entries().empty());
    EXPECT_EQ(scans.load(), 1);
}
