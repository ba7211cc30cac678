// The desktop's default applications over a private tree that stands for
// the configuration and data folders, the xdgPrograms on the path and the
// x-terminal-emulator alternative: which file decides, which entries count
// as installed, and where the GNOME entries still serve.
#include "platform/linux/XdgDefaultApplications.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace pierlane;

namespace {

using XdgRole = DefaultApplicationRole;
using XdgFiles = std::vector<std::pair<QString, QByteArray>>;

// Assembles an entry by plain concatenation, so nothing is escaped and extra has to be made of
// complete lines, each with its own newline. xdgApp("Vim", "vim %F", "Terminal=true\n") gives five
// lines, from the group header to Terminal=true. No MimeType line is written, so an entry made
// here claims no type by itself; a case ties it to one through a list or cache file.
QByteArray xdgApp(const QByteArray& name, const QByteArray& exec, const QByteArray& extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + extra;
}

// Ends in a newline because it is passed as xdgApp()'s extra, which is appended as it stands.
const QByteArray xdgTerminalCategories = "Categories=System;TerminalEmulator;\n";

// The xdgPrograms the tree's path holds; an entry naming any other is not
// installed.
const QStringList xdgPrograms{
    QStringLiteral("xterm"),        QStringLiteral("lxterm"),         QStringLiteral("uxterm"),
    QStringLiteral("vim"),          QStringLiteral("pcmanfm"),        QStringLiteral("thunar"),
    QStringLiteral("dolphin"),      QStringLiteral("firefox"),        QStringLiteral("mousepad"),
    QStringLiteral("gedit"),        QStringLiteral("gnome-terminal"), QStringLiteral("gnome-terminal.wrapper"),
    QStringLiteral("gnome-text-editor"), QStringLiteral("x-terminal-emulator"), QStringLiteral("calendar"),
    QStringLiteral("gnome-session-properties"), QStringLiteral("xfce4-session-settings"),
    QStringLiteral("systemsettings"),
};

// The cases fill this by position, so the order of the fields is part of every table row. The last
// three have defaults and may be left off; a row that needs a later one writes {} for those before
// it, as the terminal rows do for desktops to reach alternative.
struct XdgCase {
    // Printed when the case fails, the one thing that tells which row of the table it was. The
    // tests that build a single case leave it empty.
    const char* why;
    // Serves twice: it is the role asked for, and the key under which the tree enters the
    // fallback.
    XdgRole role;
    // Written in the order given, each opened for writing from scratch, so a path listed twice
    // ends up with the later content.
    XdgFiles files;                  // relative to the tree's root
    QString expected;             // relative to the root; empty: no application
    QStringList desktops = {};
    QString alternative = {};     // what the alternative links to, relative; empty: no alternative
    // Only a path: naming it here creates no entry. A case that wants the fallback installed must
    // list the same path in files as well, and the Nautilus case that expects no answer leaves it
    // out on purpose.
    QString fallback = {};        // the role's fallback entry, relative; empty: none
};

// Builds one case's folders on disk and the Environment that points into them. The temporary
// folder goes away with the object, so a tree has to outlive whatever still reads from it; the
// tests declare it before the XdgDefaultApplications that uses it, which makes it the last of the
// two to be destroyed.
class XdgTree {
public:
    // Uses EXPECT and not ASSERT, since the fatal form returns from the function and cannot be
    // used in a constructor. A failed step is therefore reported and the rest of the tree is still
    // built.
    explicit XdgTree(const XdgCase& c)
    {
        EXPECT_TRUE(m_dir.isValid());
        QDir root(m_dir.path());
        // Opening a QFile for writing does not create its parent folder, so these two must exist
        // before the stubs and the link are made.
        root.mkpath(QStringLiteral("bin"));
        root.mkpath(QStringLiteral("alternatives"));
        for (const QString& name : xdgPrograms) {
            QFile program(path(QStringLiteral("bin/") + name));
            EXPECT_TRUE(program.open(QIODevice::WriteOnly));
            program.write("#!/bin/sh\n");
            program.close();
            // A newly created file has no execute bit, and a lookup for executables would pass
            // over it. The bit is what turns the stub into an installed program.
            program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        for (const auto& [relative, content] : c.files) {
            // Makes the parent folder of each file, however deep:
            // share/applications/kde4/dolphin.desktop creates share/applications/kde4 under the
            // root. mkpath() also succeeds when the folder is already there, so files may share
            // one.
            root.mkpath(QFileInfo(path(relative)).path());
            // Closed by its destructor at the end of each round, which writes out the buffered
            // content before the constructor returns and anything looks at the tree.
            QFile file(path(relative));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(relative);
            file.write(content);
        }
        if (!c.alternative.isEmpty()) {
            // The first argument is the target and the second the link's own name. With
            // alternative "bin/lxterm", alternatives/x-terminal-emulator points to the stub
            // bin/lxterm. The target is given in full because a relative one would be resolved
            // from the alternatives folder.
            EXPECT_TRUE(QFile::link(path(c.alternative), path(QStringLiteral("alternatives/x-terminal-emulator"))));
        }

        // These folders are named whether or not they exist. Apart from bin and alternatives, a
        // folder is there only if a case put a file in it, so most cases also run with some of
        // them absent.
        m_environment.configHome = path(QStringLiteral("config"));
        m_environment.configFolders = {path(QStringLiteral("etc/xdg"))};
        // The order carries meaning: the user's folder stands before the shared one. With
        // gedit.desktop in both, the case about the user's own copy expects the one under
        // home/applications.
        m_environment.applicationFolders = {path(QStringLiteral("home/applications")),
                                            path(QStringLiteral("share/applications"))};
        m_environment.currentDesktops = c.desktops;
        // Set even when the case has no alternative; the path then leads to nothing, which is how
        // the case without an alternative is expressed.
        m_environment.terminalAlternative = path(QStringLiteral("alternatives/x-terminal-emulator"));
        // The stubs' folder is the whole search path, so what the machine running the tests has
        // installed does not enter into it. The cases that name nautilus or lxqt-config-session as
        // missing depend on this.
        m_environment.searchPath = {path(QStringLiteral("bin"))};
        // Without the check, an empty fallback would be entered as path(""), which is the root
        // with a slash after it, and not as no fallback at all.
        if (!c.fallback.isEmpty())
            m_environment.fallbacks.insert(c.role, path(c.fallback));
    }

    // Plain joining: relative is given without a leading slash, and an empty one yields the root
    // with a trailing slash, not an empty string. Callers for whom empty means "none" have to test
    // for it first.
    QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    // Refers into the tree and is valid only as long as the tree is. A test that wants to change
    // something takes a copy.
    const XdgDefaultApplications::Environment& environment() const { return m_environment; }

private:
    // Created before the constructor's body runs, and removed with everything in it when the tree
    // is destroyed.
    QTemporaryDir m_dir;
    XdgDefaultApplications::Environment m_environment;
};

} // namespace

// Runs every row of one table against a tree of its own. A row states the files on disk and the
// one path that must come out, and where a rule picks between applications the tree usually holds
// the losing one too, so that a broken rule shows as a wrong path and not merely as an empty one.
TEST(XdgDefaultApplicationsTest, FindsTheEntryTheDesktopUses)
{
    const QString gedit = QStringLiteral("share/applications/gedit.desktop");
    const QString mousepad = QStringLiteral("share/applications/mousepad.desktop");
    const QString vim = QStringLiteral("share/applications/vim.desktop");
    const QString xterm = QStringLiteral("share/applications/debian-xterm.desktop");
    const QString uxterm = QStringLiteral("share/applications/debian-uxterm.desktop");
    // Three installed editors that no list or cache mentions. On their own they give no answer for
    // any role, which is why the rows expecting no application can use them as they are; the files
    // added through with() decide.
    const XdgFiles editors{{gedit, xdgApp("Text Editor", "gedit %F")},
                        {mousepad, xdgApp("Mousepad", "mousepad %F")},
                        {vim, xdgApp("Vim", "vim %F", "Terminal=true\n")}};
    // Takes a copy of the editors and appends the case's files after them, so a case that repeats
    // one of the three paths would replace that entry. An entry of the same name under
    // home/applications is a different path and leaves the shared one in place.
    const auto with = [&](XdgFiles extra) {
        XdgFiles files = editors;
        files.insert(files.end(), extra.begin(), extra.end());
        return files;
    };
    // No entry here runs lxterm, so with the alternative at bin/lxterm the answer has to come by
    // way of the wrapper's name. UXTerm stands second, so the case that expects it cannot pass by
    // taking the first terminal found.
    const XdgFiles terminals{{xterm, xdgApp("XTerm", "xterm", xdgTerminalCategories)},
                          {uxterm, xdgApp("UXTerm", "uxterm", xdgTerminalCategories)}};

    // Values after the files are, in order, expected, desktops, alternative and fallback.
    // Neighbouring rows often differ in one thing only. With a cache of mousepad;vim, removing
    // mousepad leaves vim as the answer, while the same removal beside an explicit default of
    // mousepad still gives mousepad. The two rows with both Thunar and PCManFM lists hold the same
    // files, and the desktop alone turns the answer: XFCE gives thunar, LXDE gives pcmanfm.
    const XdgCase cases[] = {
        {"the user's default comes before the system's", XdgRole::textEditor,
         with({{"config/mimeapps.list", "[Default Applications]\ntext/plain=mousepad.desktop\n"},
               {"share/applications/mimeapps.list", "[Default Applications]\ntext/plain=gedit.desktop\n"}}),
         mousepad},
        {"the configuration folders come before the data folders", XdgRole::textEditor,
         with({{"etc/xdg/mimeapps.list", "[Default Applications]\ntext/plain=gedit.desktop\n"},
               {"home/applications/mimeapps.list", "[Default Applications]\ntext/plain=mousepad.desktop\n"}}),
         gedit},
        {"a default that is not installed gives way to the next one listed", XdgRole::textEditor,
         with({{"config/mimeapps.list", "[Default Applications]\ntext/plain=absent.desktop;gedit.desktop;\n"}}),
         gedit},
        {"a Hidden entry in the user's folder removes the application", XdgRole::textEditor,
         with({{"home/applications/gedit.desktop", "[Desktop Entry]\nHidden=true\n"},
               {"config/mimeapps.list", "[Default Applications]\ntext/plain=gedit.desktop\n"},
               {"share/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=gedit.desktop;mousepad.desktop;\n"}}),
         mousepad},
        {"the user's own copy of an entry is the one pinned", XdgRole::textEditor,
         with({{"home/applications/gedit.desktop", xdgApp("My Editor", "gedit")},
               {"config/mimeapps.list", "[Default Applications]\ntext/plain=gedit.desktop\n"}}),
         QStringLiteral("home/applications/gedit.desktop")},
        {"a NoDisplay entry is a helper, not an application to pin", XdgRole::textEditor,
         with({{"share/applications/helper.desktop", xdgApp("Helper", "gedit", "NoDisplay=true\n")},
               {"config/mimeapps.list", "[Default Applications]\ntext/plain=helper.desktop\n"},
               {"share/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=mousepad.desktop;\n"}}),
         mousepad},
        {"an entry whose program is not installed is passed over", XdgRole::textEditor,
         with({{"share/applications/broken.desktop", xdgApp("Broken", "missing-program %F")},
               {"share/applications/tried.desktop", xdgApp("Tried", "gedit", "TryExec=missing-program\n")},
               {"config/mimeapps.list", "[Default Applications]\ntext/plain=broken.desktop;tried.desktop\n"},
               {"share/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=mousepad.desktop;\n"}}),
         mousepad},
        {"an entry that is no application is passed over", XdgRole::textEditor,
         with({{"share/applications/site.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://x.org\n"},
               {"config/mimeapps.list", "[Default Applications]\ntext/plain=site.desktop;mousepad.desktop\n"}}),
         mousepad},
        {"the user's added associations come before the cache", XdgRole::textEditor,
         with({{"config/mimeapps.list", "[Added Associations]\ntext/plain=gedit.desktop;\n"},
               {"share/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=mousepad.desktop;\n"}}),
         gedit},
        {"a removed association is not taken from the cache", XdgRole::textEditor,
         with({{"config/mimeapps.list", "[Removed Associations]\ntext/plain=mousepad.desktop;\n"},
               {"share/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=mousepad.desktop;vim.desktop;\n"}}),
         vim},
        {"a removal does not reach an explicit default", XdgRole::textEditor,
         with({{"config/mimeapps.list",
                "[Removed Associations]\ntext/plain=mousepad.desktop;\n[Default Applications]\ntext/plain=mousepad.desktop\n"}}),
         mousepad},
        {"the older defaults.list still names a default", XdgRole::textEditor,
         with({{"share/applications/defaults.list", "[Default Applications]\ntext/plain=gedit.desktop\n"},
               {"share/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=mousepad.desktop;\n"}}),
         gedit},
        {"a terminal program's entry counts when a terminal is installed", XdgRole::textEditor,
         with({{"share/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=vim.desktop;\n"}}), vim},
        {"the current desktop's own list comes before mimeapps.list", XdgRole::fileManager,
         {{"share/applications/thunar.desktop", xdgApp("Thunar", "thunar %F")},
          {"share/applications/pcmanfm.desktop", xdgApp("PCManFM", "pcmanfm %U")},
          {"etc/xdg/xfce-mimeapps.list", "[Default Applications]\ninode/directory=thunar.desktop\n"},
          {"etc/xdg/mimeapps.list", "[Default Applications]\ninode/directory=pcmanfm.desktop\n"}},
         QStringLiteral("share/applications/thunar.desktop"), {QStringLiteral("XFCE")}},
        {"another desktop's list is not read", XdgRole::fileManager,
         {{"share/applications/thunar.desktop", xdgApp("Thunar", "thunar %F")},
          {"share/applications/pcmanfm.desktop", xdgApp("PCManFM", "pcmanfm %U")},
          {"etc/xdg/xfce-mimeapps.list", "[Default Applications]\ninode/directory=thunar.desktop\n"},
          {"etc/xdg/mimeapps.list", "[Default Applications]\ninode/directory=pcmanfm.desktop\n"}},
         QStringLiteral("share/applications/pcmanfm.desktop"), {QStringLiteral("LXDE")}},
        {"an entry shown only on another desktop is passed over", XdgRole::fileManager,
         {{"share/applications/thunar.desktop", xdgApp("Thunar", "thunar %F", "OnlyShowIn=XFCE;\n")},
          {"share/applications/pcmanfm.desktop", xdgApp("PCManFM", "pcmanfm %U")},
          {"share/applications/mimeinfo.cache", "[MIME Cache]\ninode/directory=thunar.desktop;pcmanfm.desktop;\n"}},
         QStringLiteral("share/applications/pcmanfm.desktop"), {QStringLiteral("LXDE")}},
        {"an id with a dash may name an entry in a subfolder", XdgRole::fileManager,
         {{"share/applications/kde4/dolphin.desktop", xdgApp("Dolphin", "dolphin %u")},
          {"config/mimeapps.list", "[Default Applications]\ninode/directory=kde4-dolphin.desktop\n"}},
         QStringLiteral("share/applications/kde4/dolphin.desktop")},
        {"the browser of https addresses", XdgRole::webBrowser,
         {{"share/applications/firefox.desktop", xdgApp("Firefox", "firefox %u")},
          {"share/applications/mimeinfo.cache", "[MIME Cache]\nx-scheme-handler/https=firefox.desktop;\n"}},
         QStringLiteral("share/applications/firefox.desktop")},
        {"else the browser of http addresses", XdgRole::webBrowser,
         {{"share/applications/firefox.desktop", xdgApp("Firefox", "firefox %u")},
          {"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/http=firefox.desktop\n"}},
         QStringLiteral("share/applications/firefox.desktop")},
        {"the calendar of iCalendar files", XdgRole::calendar,
         {{"share/applications/calendar.desktop", xdgApp("Calendar", "calendar %f")},
          {"share/applications/mimeinfo.cache", "[MIME Cache]\ntext/calendar=calendar.desktop;\n"}},
         QStringLiteral("share/applications/calendar.desktop")},
        {"the terminal the alternative names", XdgRole::terminal, terminals, uxterm, {}, QStringLiteral("bin/uxterm")},
        {"the terminal a wrapper starts (lxterm starts xterm)", XdgRole::terminal, terminals, xterm, {},
         QStringLiteral("bin/lxterm")},
        {"the terminal found by TryExec", XdgRole::terminal,
         {{"share/applications/term.desktop", xdgApp("Term", "x-terminal-emulator -T Term", "TryExec=xterm\n")}},
         QStringLiteral("share/applications/term.desktop"), {}, QStringLiteral("bin/xterm")},
        {"GNOME's wrapper starts GNOME's terminal", XdgRole::terminal,
         {{"share/applications/org.gnome.Terminal.desktop", xdgApp("Terminal", "gnome-terminal", xdgTerminalCategories)}},
         QStringLiteral("share/applications/org.gnome.Terminal.desktop"), {},
         QStringLiteral("bin/gnome-terminal.wrapper")},
        {"a wrapper's name is matched only against terminal emulators", XdgRole::terminal,
         {{"share/applications/debian-xterm.desktop", xdgApp("XTerm", "xterm")}}, QString(), {},
         QStringLiteral("bin/lxterm")},
        {"without an alternative there is no terminal", XdgRole::terminal, terminals, QString()},
        {"the GNOME entry serves where the desktop names nothing", XdgRole::textEditor,
         {{"share/applications/org.gnome.TextEditor.desktop", xdgApp("Text Editor", "gnome-text-editor %U")}},
         QStringLiteral("share/applications/org.gnome.TextEditor.desktop"), {}, {},
         QStringLiteral("share/applications/org.gnome.TextEditor.desktop")},
        {"the GNOME entry serves for a terminal no entry matches", XdgRole::terminal,
         {{"share/applications/org.gnome.Terminal.desktop", xdgApp("Terminal", "gnome-terminal")}},
         QStringLiteral("share/applications/org.gnome.Terminal.desktop"), {}, QStringLiteral("bin/lxterm"),
         QStringLiteral("share/applications/org.gnome.Terminal.desktop")},
        {"the desktop's answer comes before the GNOME entry", XdgRole::textEditor,
         with({{"share/applications/org.gnome.TextEditor.desktop", xdgApp("Text Editor", "gnome-text-editor %U")},
               {"share/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=mousepad.desktop;\n"}}),
         mousepad, {}, {}, QStringLiteral("share/applications/org.gnome.TextEditor.desktop")},
        {"a GNOME entry that is not installed is no answer", XdgRole::fileManager, editors, QString(), {}, {},
         QStringLiteral("share/applications/org.gnome.Nautilus.desktop")},
        {"a GNOME entry whose program is missing is no answer", XdgRole::fileManager,
         {{"share/applications/org.gnome.Nautilus.desktop", xdgApp("Files", "nautilus --new-window %U")}}, QString(),
         {}, {}, QStringLiteral("share/applications/org.gnome.Nautilus.desktop")},
        {"GNOME's startup settings, kept out of the menus", XdgRole::startupSettings,
         {{"share/applications/gnome-session-properties.desktop",
           xdgApp("Startup Applications", "gnome-session-properties", "NoDisplay=true\n")}},
         QStringLiteral("share/applications/gnome-session-properties.desktop")},
        {"Xfce's session settings, shown on Xfce", XdgRole::startupSettings,
         {{"share/applications/xfce-session-settings.desktop",
           xdgApp("Session and Startup", "xfce4-session-settings", "OnlyShowIn=XFCE;\n")}},
         QStringLiteral("share/applications/xfce-session-settings.desktop"), {QStringLiteral("XFCE")}},
        {"Xfce's session settings are not shown on another desktop", XdgRole::startupSettings,
         {{"share/applications/xfce-session-settings.desktop",
           xdgApp("Session and Startup", "xfce4-session-settings", "OnlyShowIn=XFCE;\n")}},
         QString(), {QStringLiteral("GNOME")}},
        {"KDE's autostart module through the settings program", XdgRole::startupSettings,
         {{"share/applications/kcm_autostart.desktop", xdgApp("Autostart", "systemsettings kcm_autostart")}},
         QStringLiteral("share/applications/kcm_autostart.desktop")},
        {"startup settings whose program is missing are not offered", XdgRole::startupSettings,
         {{"share/applications/lxqt-config-session.desktop", xdgApp("Session Settings", "lxqt-config-session")}},
         QString()},
        {"startup settings the user's entry hides are not offered", XdgRole::startupSettings,
         {{"share/applications/gnome-session-properties.desktop",
           xdgApp("Startup Applications", "gnome-session-properties")},
          {"home/applications/gnome-session-properties.desktop", "[Desktop Entry]\nHidden=true\n"}},
         QString()},
        {"no startup settings and no other application stands in for them", XdgRole::startupSettings, editors,
         QString()},
    };
    // Asked on the spot, and answered ahead on a thread of its own (as the
    // launch does): the same answer either way.
    for (const bool ahead : {false, true}) {
        // Both rounds build tree and object anew for every row. An object keeps its first answer,
        // so sharing one between the rounds would let the second repeat the first without
        // resolving anything.
        for (const XdgCase& c : cases) {
            const XdgTree tree(c);
            XdgDefaultApplications applications(tree.environment());
            if (ahead)
                applications.resolveAhead();
            // Asked straight after resolveAhead() with no wait in between, so the call must give
            // the right answer even if the other thread has not finished. An empty expected is
            // compared as an empty string, because tree.path() would turn it into the root and a
            // slash. The conversion to std::string makes a mismatch print as readable text.
            EXPECT_EQ(applications.entryPath(c.role).toStdString(),
                      (c.expected.isEmpty() ? QString() : tree.path(c.expected)).toStdString())
                << c.why << (ahead ? " (answered ahead)" : "");
        }
    }
}

// Asks the same object twice and takes away the file behind the answer in between.
TEST(XdgDefaultApplicationsTest, KeepsItsFirstAnswer)
{
    // Leaves expected empty because the test compares the paths itself; the tree does not read
    // that field.
    const XdgCase c{"", XdgRole::textEditor,
                 {{"share/applications/gedit.desktop", xdgApp("Text Editor", "gedit %F")},
                  {"config/mimeapps.list", "[Default Applications]\ntext/plain=gedit.desktop\n"}},
                 {}};
    const XdgTree tree(c);
    const XdgDefaultApplications applications(tree.environment());
    // Has to come before the removal: this call makes the answer that the second one is expected
    // to repeat.
    EXPECT_EQ(applications.entryPath(XdgRole::textEditor), tree.path(QStringLiteral("share/applications/gedit.desktop")));
    // The pins made from the answer stay what they were when the user's
    // choice changes later in the session.
    ASSERT_TRUE(QFile::remove(tree.path(QStringLiteral("config/mimeapps.list"))));
    // With mimeapps.list gone, nothing in the tree links gedit to text/plain: there is no
    // mimeinfo.cache and the entry names no type. A fresh reading could not arrive at this path,
    // so getting it again shows that the first answer was kept.
    EXPECT_EQ(applications.entryPath(XdgRole::textEditor), tree.path(QStringLiteral("share/applications/gedit.desktop")));
}

// Asks by MIME type instead of by role and gets the whole entry back, not just its path.
TEST(XdgDefaultApplicationsTest, NamesTheApplicationOfAType)
{
    // The role is there because the struct needs one. The tree uses it only together with a
    // fallback, and this case has none.
    const XdgCase c{"", XdgRole::textEditor,
                 {{"share/applications/org.gnome.gedit.desktop", xdgApp("Text Editor", "gedit %F")},
                  {"share/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=org.gnome.gedit.desktop;\n"}},
                 {}};
    const XdgTree tree(c);
    const XdgDefaultApplications applications(tree.environment());
    const std::optional<DesktopEntry> entry = applications.applicationFor(QStringLiteral("text/plain"));
    // Fatal, because the lines below dereference the optional.
    ASSERT_TRUE(entry);
    // The id is the file's name with its suffix, the same form the cache lists. The dots inside
    // org.gnome.gedit must survive, so the id cannot be cut at the first one.
    EXPECT_EQ(entry->id, QStringLiteral("org.gnome.gedit.desktop"));
    EXPECT_EQ(entry->name, QStringLiteral("Text Editor"));
    // No list in the tree mentions image/png, and the answer is then an empty optional; the
    // installed editor does not stand in.
    EXPECT_FALSE(applications.applicationFor(QStringLiteral("image/png")));
}

TEST(XdgDefaultApplicationsTest, TheTerminalIsLookedUpInTheEntriesHandedOver)
{
    // The folders hold no terminal; the entries handed over (as the launch
    // hands over the reading it shares with the workspace) do.
    const XdgCase c{"", XdgRole::terminal, {{"share/applications/gedit.desktop", xdgApp("Text Editor", "gedit %F")}},
                    {}, {}, QStringLiteral("bin/xterm")};
    const XdgTree tree(c);
    // A second folder outside the tree and in none of its applicationFolders. An answer from here
    // can only have come through installedEntries. The program is still looked for in the tree,
    // where bin holds xterm.
    QTemporaryDir installed;
    ASSERT_TRUE(installed.isValid());
    QFile terminal(installed.filePath(QStringLiteral("debian-xterm.desktop")));
    ASSERT_TRUE(terminal.open(QIODevice::WriteOnly));
    terminal.write(xdgApp("XTerm", "xterm", xdgTerminalCategories));
    // Needed because the object lives on through the loop below: until it is closed the content
    // may sit in its buffer, and the scan opens the file by name.
    terminal.close();

    for (const bool ahead : {false, true}) {
        // Starts at zero for each round and is declared ahead of the objects that hold the lambda,
        // which refers to it and must not outlive it.
        int reads = 0;
        // A copy, so the tree's own environment stays without a source of entries and the second
        // round starts from the same state as the first.
        XdgDefaultApplications::Environment environment = tree.environment();
        // The folder's path is copied into the lambda, while the counter is shared with the test
        // so that the calls can be counted from outside.
        environment.installedEntries = [&reads, folder = installed.path()] {
            ++reads;
            return DesktopEntryIndex::scan({folder});
        };
        XdgDefaultApplications applications(environment);
        if (ahead)
            applications.resolveAhead();
        EXPECT_EQ(applications.entryPath(XdgRole::terminal), installed.filePath(QStringLiteral("debian-xterm.desktop")))
            << (ahead ? "answered ahead" : "asked on the spot");
        // Exactly one: zero would mean that the entries handed over were ignored, two that
        // entryPath() read them again after resolveAhead() had done so. Checked after entryPath()
        // has returned, when the reading behind the answer is over.
        EXPECT_EQ(reads, 1) << (ahead ? "answered ahead" : "asked on the spot");
    }
}

// Covers the default constructor, which is given no Environment; the other tests pass one in. The
// folders are therefore set through the process's variables.
TEST(XdgDefaultApplicationsTest, TheStartupSettingsAreFoundInTheSessionsDataFolders)
{
    // The session's own environment: the entries in the folders
    // XDG_DATA_DIRS names, their programs on PATH.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString bin = root.filePath(QStringLiteral("bin"));
    const QString data = root.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(bin));
    // XDG_DATA_DIRS names the data folder itself, and entries are looked for in its applications
    // subfolder, so the entry has to go one level below what the variable says.
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/applications")));
    QFile program(bin + QStringLiteral("/gnome-session-properties"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n");
    program.close();
    program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // These three are named variables and not temporaries, so that they last until the end of the
    // test, and they come before the first XdgDefaultApplications is constructed.
    const testsupport::ScopedEnvironment dataDirs("XDG_DATA_DIRS", data.toUtf8());
    // Points to a folder that is never created. Left alone, the data folder of whoever runs the
    // tests could supply an entry of its own or hide the one written here.
    const testsupport::ScopedEnvironment dataHome("XDG_DATA_HOME", root.filePath(QStringLiteral("home")).toUtf8());
    const testsupport::ScopedEnvironment path("PATH", bin.toUtf8());

    const QString entry = data + QStringLiteral("/applications/gnome-session-properties.desktop");
    // The program is already in place and on PATH, so the empty answer shows that a program
    // without an entry is not enough. It also rules out that the answer below comes from somewhere
    // else on the machine.
    EXPECT_EQ(XdgDefaultApplications().entryPath(XdgRole::startupSettings), QString()) << "nothing installed";
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xdgApp("Startup Applications", "gnome-session-properties", "NoDisplay=true\n"));
    // Writes the content out before the lookup below reads the file; the object itself lives to
    // the end of the test.
    file.close();
    // A new object is needed, since the one above would keep its empty answer. The entry is marked
    // NoDisplay and still counts: for this role that mark does not rule an entry out, though for
    // the text editor it does.
    EXPECT_EQ(XdgDefaultApplications().entryPath(XdgRole::startupSettings), entry);
}
