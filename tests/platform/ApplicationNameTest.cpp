// Applications are named by their desktop entry's localized Name, found at
// the entry's path or, when it is gone from there, under its desktop-file id
// in the applications folders; the file name is only the last resort.

#include "platform/ApplicationName.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Private XDG data folders: a user folder and one system folder, each with
// an applications folder, for the life of the object.
class NamingFolders {
public:
    // The initialisers depend on the declaration order of the members: the two paths are built
    // from m_root, and the environment variables from the paths. mkpath also creates the missing
    // home and system folders.
    NamingFolders()
        : m_home(m_root.filePath(QStringLiteral("home")))
        , m_system(m_root.filePath(QStringLiteral("system")))
        , m_dataHome("XDG_DATA_HOME", m_home.toUtf8())
        , m_dataDirs("XDG_DATA_DIRS", m_system.toUtf8())
    {
        QDir().mkpath(userApplications());
        QDir().mkpath(systemApplications());
    }

    QString userApplications() const { return m_home + QStringLiteral("/applications"); }
    QString systemApplications() const { return m_system + QStringLiteral("/applications"); }
    // Gives a path outside both applications folders, so an entry written there can be reached by
    // its path but not by its id. Nothing is created.
    QString elsewhere(const QString& name) const { return m_root.filePath(name); }

    // Returns the path so that a test can write a file and keep its path in one statement.
    // EXPECT_TRUE is used because the ASSERT macros do not compile in a function that returns a
    // value. Truncate lets a second write replace the first body completely.
    static QString write(const QString& path, const QByteArray& body)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(body);
        return path;
    }

private:
    // Declared first because the other members are built from its path; it is therefore also
    // destroyed last. QTemporaryDir replaces the XXXXXX with a unique ending.
    QTemporaryDir m_root{privateRoot() + QStringLiteral("/names-XXXXXX")};
    QString m_home;
    QString m_system;
    ScopedEnvironment m_dataHome;
    ScopedEnvironment m_dataDirs;
};

// Holds a name for the language and one for the country: de_CH takes Name[de_CH], de_DE falls back
// to Name[de], and fr_FR falls back to the plain Name.
const QByteArray filesEntry = "[Desktop Entry]\nType=Application\nName=Files\nName[de]=Dateien\n"
                              "Name[de_CH]=Dateien (CH)\nExec=nautilus --new-window %U\n";

} // namespace

TEST(ApplicationName, TheEntrysLocalizedNameBeforeItsFileName)
{
    // Has to exist before the first lookup, since it points the XDG variables at the private
    // folders.
    NamingFolders folders;
    const QString files = NamingFolders::write(folders.systemApplications() + "/org.gnome.Nautilus.desktop", filesEntry);
    const QString browser = NamingFolders::write(folders.userApplications() + "/firefox-esr.desktop",
                                                 "[Desktop Entry]\nType=Application\nName=Firefox ESR\nExec=firefox-esr\n");
    const QString nameless = NamingFolders::write(folders.elsewhere("nameless.desktop"),
                                                  "[Desktop Entry]\nType=Application\nName=\nExec=tool\n");
    const QString broken =
        NamingFolders::write(folders.elsewhere("org.example.Broken.desktop"), "[Desktop Entry]\nType=Application\n");
    // The body is the valid Files entry and only the suffix differs, so the expected "notes" shows
    // that a file not ending in .desktop is not read as an entry.
    const QString notAnEntry = NamingFolders::write(folders.elsewhere("notes.txt"), filesEntry);

    struct Case {
        const char* name;
        QString path;
        QString locale;
        QString expected;
    };
    // The "gone" folder is never created, so that case can succeed only through the id
    // org.gnome.Nautilus.desktop in the system folder. File names lose just their last suffix:
    // org.gnome.Maps.desktop becomes org.gnome.Maps with its inner dots kept.
    // "/Applications/Notes.app/" also loses its final slash, and the leading dot of ".hidden" does
    // not start a suffix.
    const std::vector<Case> cases{
        {"the entry's Name", files, "C", "Files"},
        {"localized for the language", files, "de_DE.UTF-8", "Dateien"},
        {"localized for the country", files, "de_CH.UTF-8", "Dateien (CH)"},
        {"no translation", files, "fr_FR.UTF-8", "Files"},
        {"an entry in the user folder", browser, "C", "Firefox ESR"},
        // Moved away from the stored path: the installed entry of the same id.
        {"moved to the applications folders", folders.elsewhere("gone/org.gnome.Nautilus.desktop"), "de_DE",
         "Dateien"},
        {"installed nowhere", folders.elsewhere("org.gnome.Maps.desktop"), "C", "org.gnome.Maps"},
        {"an empty Name", nameless, "C", "nameless"},
        {"no valid entry", broken, "C", "org.example.Broken"},
        {"not a desktop entry", notAnEntry, "C", "notes"},
        {"a bundle path", "/Applications/Notes.app/", "C", "Notes"},
        {"a hidden file name", "/apps/.hidden", "C", ".hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ApplicationName::of(c.path, c.locale), c.expected);
    }

    // Works on the path text alone: the entry exists and is named "Files", yet the result is its
    // file name.
    EXPECT_EQ(ApplicationName::fromFileName(files), "org.gnome.Nautilus");
    EXPECT_EQ(ApplicationName::fromFileName("/usr/share/applications/firefox-esr.desktop"), "firefox-esr");
}

TEST(ApplicationName, FollowsAnEntryThatChanges)
{
    NamingFolders folders;
    const QString path = NamingFolders::write(folders.userApplications() + "/org.example.Editor.desktop",
                                              "[Desktop Entry]\nType=Application\nName=Editor\nExec=edit\n");
    EXPECT_EQ(ApplicationName::of(path, "C"), "Editor");

    // The second lookup follows the rewrite at once, without an event loop in between. A cached
    // name must therefore be checked against the file itself, and a coarse modification time alone
    // could miss so quick a change.
    NamingFolders::write(path, "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=edit\n");
    EXPECT_EQ(ApplicationName::of(path, "C"), "Text Editor");

    // With the file gone, its id is in neither applications folder, so only the file name is left.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(ApplicationName::of(path, "C"), "org.example.Editor");
}
