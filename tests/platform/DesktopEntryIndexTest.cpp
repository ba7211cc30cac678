// The index of installed applications over private data folders: which file
// decides an id, how Hidden deletes one, and the lookups from window classes
// and executables to entries.
#include "platform/DesktopEntryIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Points the data folder variables at three folders inside a temporary directory, so a default
// scan reads what the test wrote and not the applications of the machine. Precedence runs home,
// local, system. Tests that change the variables further can leave them so, because `TearDown`
// puts back the values saved in `SetUp`.
class DesktopEntryIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        m_savedDataDirs = qgetenv("XDG_DATA_DIRS");
        m_home = m_dir.filePath(QStringLiteral("home"));
        m_local = m_dir.filePath(QStringLiteral("local"));
        m_system = m_dir.filePath(QStringLiteral("system"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home));
        // The relative folder in the middle is there to be skipped; it must neither appear in the
        // list nor stop the folder after it from being read.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_local + QStringLiteral(":relative/ignored:") + m_system));
    }

    void TearDown() override
    {
        restore("XDG_DATA_HOME", m_savedDataHome);
        restore("XDG_DATA_DIRS", m_savedDataDirs);
    }

    static void restore(const char* name, const QByteArray& value)
    {
        // `qgetenv` gives a null array for an unset variable and an empty, non-null one for a
        // variable set to nothing. Testing `isNull` restores each as it was; `isEmpty` would mix
        // them up.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    // Writes applications/<relative> below `dataFolder`.
    static void write(const QString& dataFolder, const QString& relative, const QByteArray& content)
    {
        const QString path = dataFolder + QStringLiteral("/applications/") + relative;
        // A failed ASSERT returns from this helper, not from the test that called it: the test is
        // marked as failed but runs on.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    static QByteArray app(const char* name, const char* exec, const char* extra = "")
    {
        // `extra` lands after Exec and still inside the entry group, so it has to be whole lines,
        // each ending in a newline. Name and command go in as they are, which means callers write
        // any escapes themselves.
        return QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=" + exec + "\n" + extra;
    }

    static QStringList ids(const DesktopEntryIndex& index)
    {
        // Keeps the order of `entries()`, so the comparisons below check the order as well as the
        // set of ids.
        QStringList list;
        for (const DesktopEntry& entry : index.entries())
            list.append(entry.id);
        return list;
    }

    // Each test gets a fresh fixture and with it an empty directory, which is removed again when
    // the fixture is destroyed.
    QTemporaryDir m_dir;
    QString m_home, m_local, m_system;
    QByteArray m_savedDataHome, m_savedDataDirs;
};

} // namespace

TEST_F(DesktopEntryIndexTest, FoldersComeFromTheEnvironmentInOrder)
{
    EXPECT_EQ(DesktopEntryIndex::applicationFolders(),
              (QStringList{m_home + QStringLiteral("/applications"), m_local + QStringLiteral("/applications"),
                           m_system + QStringLiteral("/applications")}));

    // With the variable unset the two standard system folders take its place, while the home
    // folder stays first.
    qunsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(DesktopEntryIndex::applicationFolders(),
              (QStringList{m_home + QStringLiteral("/applications"), QStringLiteral("/usr/local/share/applications"),
                           QStringLiteral("/usr/share/applications")}));
}

TEST_F(DesktopEntryIndexTest, DesktopFileIdsJoinSubfoldersWithDashes)
{
    // Each folder level below the applications folder becomes a prefix joined with a dash:
    // `a/b/c.desktop` gives `a-b-c.desktop`. A file outside the folder has no id, shown by an
    // empty string.
    const struct {
        QString filePath;
        QString id;
    } cases[] = {
        {QStringLiteral("/d/applications/org.gnome.Nautilus.desktop"), QStringLiteral("org.gnome.Nautilus.desktop")},
        {QStringLiteral("/d/applications/kde4/kate.desktop"), QStringLiteral("kde4-kate.desktop")},
        {QStringLiteral("/d/applications/a/b/c.desktop"), QStringLiteral("a-b-c.desktop")},
        {QStringLiteral("/d/other/c.desktop"), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopEntryIndex::desktopFileId(QStringLiteral("/d/applications"), c.filePath), c.id)
            << c.filePath.toStdString();
}

TEST_F(DesktopEntryIndexTest, EarlierFoldersDecideAnId)
{
    // Three files share one id; the one in the home folder decides it, whatever the later folders
    // say.
    write(m_home, QStringLiteral("editor.desktop"), app("Home Editor", "home-editor"));
    write(m_local, QStringLiteral("editor.desktop"), app("Local Editor", "local-editor"));
    write(m_system, QStringLiteral("editor.desktop"), app("System Editor", "editor"));
    // Two different paths can give the same id: `kde4/kate.desktop` and `kde4-kate.desktop` both
    // become `kde4-kate.desktop`. The local folder comes before the system one, so the file in the
    // subfolder wins.
    write(m_local, QStringLiteral("kde4/kate.desktop"), app("Kate", "kate"));
    write(m_system, QStringLiteral("kde4-kate.desktop"), app("Old Kate", "kate"));
    write(m_system, QStringLiteral("player.desktop"), app("Player", "player"));
    // An invalid file does not stand in the way of a valid one further down.
    write(m_local, QStringLiteral("player.desktop"), "[Desktop Entry]\nType=Application\n");
    // The content is a valid entry, so the file name alone has to keep it out of the index.
    write(m_system, QStringLiteral("notes.txt"), app("Not an entry", "notes"));

    const DesktopEntryIndex index = DesktopEntryIndex::scan();
    EXPECT_EQ(ids(index), (QStringList{QStringLiteral("editor.desktop"), QStringLiteral("kde4-kate.desktop"),
                                       QStringLiteral("player.desktop")}));
    EXPECT_EQ(index.entryForId(QStringLiteral("editor.desktop"))->name, QStringLiteral("Home Editor"));
    const std::optional<DesktopEntry> kate = index.entryForId(QStringLiteral("kde4-kate.desktop"));
    ASSERT_TRUE(kate);
    EXPECT_EQ(kate->name, QStringLiteral("Kate"));
    EXPECT_EQ(kate->filePath, m_local + QStringLiteral("/applications/kde4/kate.desktop"));
    EXPECT_EQ(index.entryForId(QStringLiteral("player.desktop"))->filePath,
              m_system + QStringLiteral("/applications/player.desktop"));
    EXPECT_FALSE(index.entryForId(QStringLiteral("notes.txt")));
}

TEST_F(DesktopEntryIndexTest, HiddenDeletesTheIdEverywhere)
{
    // This file lacks Type and Name and so is no valid entry, yet it still removes the id. That
    // sets it apart from a merely invalid file, which is passed over in favour of a later folder.
    write(m_home, QStringLiteral("tracker.desktop"), "[Desktop Entry]\nHidden=true\n");
    write(m_system, QStringLiteral("tracker.desktop"), app("Tracker", "tracker"));
    // A complete entry that is hidden has the same effect: the visible file with this id in the
    // system folder must not come through.
    write(m_local, QStringLiteral("hidden-full.desktop"), app("Full", "full", "Hidden=true\n"));
    write(m_system, QStringLiteral("hidden-full.desktop"), app("Full System", "full"));
    // Hidden lower down does not undo a visible entry above it.
    write(m_local, QStringLiteral("kept.desktop"), app("Kept", "kept"));
    write(m_system, QStringLiteral("kept.desktop"), "[Desktop Entry]\nHidden=true\n");

    const DesktopEntryIndex index = DesktopEntryIndex::scan();
    EXPECT_EQ(ids(index), QStringList{QStringLiteral("kept.desktop")});
    EXPECT_FALSE(index.entryForId(QStringLiteral("tracker.desktop")));
    // The deleted entry must be gone from the lookup by executable too, not just from the list of
    // ids.
    EXPECT_FALSE(index.entryForExecutable(QStringLiteral("/usr/bin/tracker")));
}

TEST_F(DesktopEntryIndexTest, ReadsNamesForTheGivenLocale)
{
    write(m_system, QStringLiteral("calc.desktop"), app("Calculator", "calc", "Name[de]=Rechner\n"));
    // There is no `Name[de_CH]`, so the lookup drops the encoding and then the country and finds
    // `Name[de]`.
    EXPECT_EQ(DesktopEntryIndex::scan(DesktopEntryIndex::applicationFolders(), QStringLiteral("de_CH.UTF-8"))
                  .entryForId(QStringLiteral("calc.desktop"))
                  ->name,
              QStringLiteral("Rechner"));
    // The C locale asks for no translation, so the plain Name is used.
    EXPECT_EQ(DesktopEntryIndex::scan(DesktopEntryIndex::applicationFolders(), QStringLiteral("C"))
                  .entryForId(QStringLiteral("calc.desktop"))
                  ->name,
              QStringLiteral("Calculator"));
}

TEST_F(DesktopEntryIndexTest, FindsEntriesForWindowsAndProcesses)
{
    write(m_system, QStringLiteral("org.gnome.Nautilus.desktop"), app("Files", "nautilus --new-window %U"));
    // The quotes keep the space inside the path, so the program is `/opt/Visual Studio/code` and
    // its file name is `code`. Splitting at blanks without reading the quotes would lose it.
    write(m_system, QStringLiteral("code.desktop"),
          app("Code", "\"/opt/Visual Studio/code\" %F", "StartupWMClass=Code-Editor\n"));
    write(m_system, QStringLiteral("firefox-esr.desktop"), app("Firefox", "/usr/lib/firefox-esr/firefox-esr %u"));
    // `$` may not stand outside quotes in Exec, so this line gives no command and the entry cannot
    // be found by its executable.
    write(m_system, QStringLiteral("broken-exec.desktop"), app("Broken", "broken $x"));

    const DesktopEntryIndex index = DesktopEntryIndex::scan();
    // Turns a missing entry into an empty id, so hits and misses can be compared in one table.
    const auto idOf = [](const std::optional<DesktopEntry>& entry) { return entry ? entry->id : QString(); };

    // Window classes and instances match without regard to case, as `org.gnome.nautilus` does for
    // the id `org.gnome.Nautilus.desktop`, but executables match exactly, so `Nautilus` finds
    // nothing. `/usr/bin/nautilus` finds an entry whose Exec holds the bare word `nautilus`, so a
    // path can match by its file name. `Files` is an entry's Name and no StartupWMClass, hence a
    // miss.
    const struct {
        const char* what;
        std::optional<DesktopEntry> found;
        QString id;
    } cases[] = {
        {"StartupWMClass, other case", index.entryForStartupWMClass(QStringLiteral("code-editor")),
         QStringLiteral("code.desktop")},
        {"StartupWMClass unknown", index.entryForStartupWMClass(QStringLiteral("Files")), QString()},
        {"StartupWMClass empty", index.entryForStartupWMClass(QString()), QString()},
        {"class matches id", index.entryForWindowClass(QStringLiteral("nautilus"), QStringLiteral("org.gnome.nautilus")),
         QStringLiteral("org.gnome.Nautilus.desktop")},
        {"instance matches id", index.entryForWindowClass(QStringLiteral("Firefox-ESR"), QStringLiteral("Firefox")),
         QStringLiteral("firefox-esr.desktop")},
        {"no match", index.entryForWindowClass(QStringLiteral("xterm"), QStringLiteral("XTerm")), QString()},
        {"executable by path", index.entryForExecutable(QStringLiteral("/usr/bin/nautilus")),
         QStringLiteral("org.gnome.Nautilus.desktop")},
        {"executable quoted in Exec", index.entryForExecutable(QStringLiteral("code")), QStringLiteral("code.desktop")},
        {"executable by full path", index.entryForExecutable(QStringLiteral("/usr/lib/firefox-esr/firefox-esr")),
         QStringLiteral("firefox-esr.desktop")},
        {"executable case differs", index.entryForExecutable(QStringLiteral("Nautilus")), QString()},
        {"invalid Exec names nothing", index.entryForExecutable(QStringLiteral("broken")), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(idOf(c.found), c.id) << c.what;
}

TEST_F(DesktopEntryIndexTest, RegularApplicationsAreVisibleApplications)
{
    // The base entry passes with nothing but its type set. Each copy below differs from it in one
    // field, so each refusal has a single cause.
    DesktopEntry entry;
    entry.type = QStringLiteral("Application");
    EXPECT_TRUE(DesktopEntryIndex::isRegularApplication(entry));
    DesktopEntry noDisplay = entry;
    noDisplay.noDisplay = true;
    DesktopEntry hidden = entry;
    hidden.hidden = true;
    DesktopEntry link = entry;
    link.type = QStringLiteral("Link");
    for (const DesktopEntry& other : {noDisplay, hidden, link})
        EXPECT_FALSE(DesktopEntryIndex::isRegularApplication(other));
}

TEST_F(DesktopEntryIndexTest, FollowsLinkedFilesButNotLinkedFolders)
{
    write(m_system, QStringLiteral("real/target.desktop"), app("Target", "target"));
    // Nothing was written to the local folder, and `QFile::link` does not create the parent
    // folders of a link.
    ASSERT_TRUE(QDir().mkpath(m_local + QStringLiteral("/applications")));
    ASSERT_TRUE(QFile::link(m_system + QStringLiteral("/applications/real/target.desktop"),
                            m_local + QStringLiteral("/applications/linked.desktop")));
    // A link back up would loop forever if folders were followed.
    ASSERT_TRUE(QFile::link(m_local + QStringLiteral("/applications"), m_local + QStringLiteral("/applications/loop")));

    const DesktopEntryIndex index = DesktopEntryIndex::scan();
    EXPECT_EQ(ids(index), (QStringList{QStringLiteral("linked.desktop"), QStringLiteral("real-target.desktop")}));
    // The entry keeps the path and id of the link, not those of the file it points to. The target
    // is listed as well, under its own id, `real-target.desktop`.
    EXPECT_EQ(index.entryForId(QStringLiteral("linked.desktop"))->filePath,
              m_local + QStringLiteral("/applications/linked.desktop"));
}
