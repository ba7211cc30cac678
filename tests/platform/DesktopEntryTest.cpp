// Desktop entries: what is and is not an entry, localized names, the string
// escapes, reading files, and the Exec line turned into an argument list by
// the quoting rules and field codes.
#include "platform/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pierlane;

namespace {

// Parses text that is expected to be valid. On failure it records the error along with the content
// and returns an empty entry, so the calling test goes on to its own checks instead of reading an
// empty optional.
DesktopEntry parsed(const QByteArray& content, const QString& locale = {})
{
    const std::optional<DesktopEntry> entry = DesktopEntry::parse(content, QStringLiteral("/apps/sub/x.desktop"), locale);
    EXPECT_TRUE(entry.has_value()) << content.constData();
    return entry.value_or(DesktopEntry{});
}

// Counts a short write as a failure. The file is closed when the function returns, so the caller
// can read it back at once.
bool writeEntryFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

TEST(DesktopEntryTest, ReadsEveryKeyOfTheEntryGroup)
{
    // The text mixes in details a reader has to cope with: a comment before the group, blanks
    // around `=`, one line ending in `\r\n`, and lists with and without a final semicolon. The
    // action group at the end repeats Name and Exec, and its values must not replace those of the
    // entry.
    const DesktopEntry entry = parsed("# comment\n"
                                      "[Desktop Entry]\n"
                                      "Type=Application\n"
                                      "Name = Files\n"
                                      "GenericName=File Manager\n"
                                      "Icon=org.gnome.Nautilus\n"
                                      "Exec=nautilus --new-window %U\n"
                                      "TryExec=nautilus\n"
                                      "Path=/tmp/work\n"
                                      "Terminal=true\n"
                                      "NoDisplay=false\n"
                                      "StartupWMClass=org.gnome.Nautilus\r\n"
                                      "OnlyShowIn=GNOME;Unity;\n"
                                      "NotShowIn=KDE\n"
                                      "Categories=GNOME;GTK;Utility;Core;FileManager;\n"
                                      "\n"
                                      "[Desktop Action new-window]\n"
                                      "Name=New Window\n"
                                      "Exec=other\n");
    EXPECT_EQ(entry.filePath, QStringLiteral("/apps/sub/x.desktop"));
    // From a path alone the id is just the file name, without the `sub` folder. Prefixes for
    // subfolders need the applications folder as a base, which `DesktopEntryIndex::desktopFileId`
    // is given.
    EXPECT_EQ(entry.id, QStringLiteral("x.desktop"));
    EXPECT_EQ(entry.type, QStringLiteral("Application"));
    EXPECT_EQ(entry.name, QStringLiteral("Files"));
    EXPECT_EQ(entry.genericName, QStringLiteral("File Manager"));
    EXPECT_EQ(entry.icon, QStringLiteral("org.gnome.Nautilus"));
    EXPECT_EQ(entry.exec, QStringLiteral("nautilus --new-window %U"));
    EXPECT_EQ(entry.tryExec, QStringLiteral("nautilus"));
    EXPECT_EQ(entry.workingDirectory, QStringLiteral("/tmp/work"));
    EXPECT_TRUE(entry.terminal);
    EXPECT_FALSE(entry.noDisplay);
    EXPECT_FALSE(entry.hidden);
    // The carriage return at the end of that line must not become part of the value.
    EXPECT_EQ(entry.startupWMClass, QStringLiteral("org.gnome.Nautilus"));
    // The semicolon after the last item ends it and does not add an empty one.
    EXPECT_EQ(entry.onlyShowIn, (QStringList{QStringLiteral("GNOME"), QStringLiteral("Unity")}));
    EXPECT_EQ(entry.notShowIn, QStringList{QStringLiteral("KDE")});
    EXPECT_EQ(entry.categories, (QStringList{QStringLiteral("GNOME"), QStringLiteral("GTK"), QStringLiteral("Utility"),
                                             QStringLiteral("Core"), QStringLiteral("FileManager")}));
}

TEST(DesktopEntryTest, RefusesWhatIsNoEntry)
{
    // Each text is refused as a whole; the parser does not skip a bad line and keep the rest. A
    // fault in a later group or in a key that no field uses is enough, as with the blank in `Name
    // B` of an action group.
    const struct {
        const char* why;
        QByteArray content;
    } cases[] = {
        {"empty", ""},
        {"no Type", "[Desktop Entry]\nName=A\nExec=a\n"},
        {"no Name", "[Desktop Entry]\nType=Application\nExec=a\n"},
        {"application without Exec", "[Desktop Entry]\nType=Application\nName=A\n"},
        {"application with empty Exec", "[Desktop Entry]\nType=Application\nName=A\nExec=\n"},
        {"another group first", "[Other]\nX=1\n[Desktop Entry]\nType=Application\nName=A\nExec=a\n"},
        {"key before any group", "Name=A\n[Desktop Entry]\nType=Application\nName=A\nExec=a\n"},
        {"line without equals", "[Desktop Entry]\nType=Application\nName=A\nExec=a\njunk\n"},
        {"unclosed group", "[Desktop Entry\nType=Application\nName=A\nExec=a\n"},
        {"group twice", "[Desktop Entry]\nType=Application\nName=A\n[Desktop Entry]\nExec=a\n"},
        {"key twice", "[Desktop Entry]\nType=Application\nName=A\nName=B\nExec=a\n"},
        {"bad boolean", "[Desktop Entry]\nType=Application\nName=A\nExec=a\nNoDisplay=yes\n"},
        {"only the keys in another group", "[Desktop Entry]\nX-A=1\n[Extra]\nType=Application\nName=A\nExec=a\n"},
        // Keys no reader takes are checked all the same.
        {"a translation twice",
         "[Desktop Entry]\nType=Application\nName=A\nComment[fr]=x\nExec=a\nComment[fr]=y\n"},
        {"an unknown key twice", "[Desktop Entry]\nX-Thing=1\nType=Application\nName=A\nExec=a\nX-Thing=1\n"},
        {"a key with a space", "[Desktop Entry]\nType=Application\nName=A\nExec=a\nX Thing=1\n"},
        {"a key with a space in another group",
         "[Desktop Entry]\nType=Application\nName=A\nExec=a\n[Desktop Action b]\nName B=1\n"},
        {"a key that is only spaces", "[Desktop Entry]\nType=Application\nName=A\nExec=a\n  =1\n"},
        // A key reads as text: a no-break space at its end is trimmed, so
        // this is Name twice.
        {"a key twice once trimmed as text", "[Desktop Entry]\nType=Application\nName=A\nName\u00a0=B\nExec=a\n"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(DesktopEntry::parse(c.content, QStringLiteral("/a.desktop"), {})) << c.why;

    // A link or folder entry needs no Exec.
    EXPECT_TRUE(DesktopEntry::parse("[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n",
                                    QStringLiteral("/a.desktop"), {}));
}

TEST(DesktopEntryTest, DecodesStringEscapesAndListSeparators)
{
    // The backslashes are doubled once more for C++. In the file, Exec reads `prog "x\\\\y"` with
    // four of them; decoding the string escapes leaves two, and the quoting rules of `expandExec`
    // would make one of those.
    const DesktopEntry entry = parsed("[Desktop Entry]\n"
                                      "Type=Application\n"
                                      "Name=a\\sb\\tc\\nd\\re\\\\f\n"
                                      "Exec=prog \"x\\\\\\\\y\"\n"
                                      "OnlyShowIn=A\\;B;C\\\\;D\n"
                                      "Hidden=1\n");
    EXPECT_EQ(entry.name, QStringLiteral("a b\tc\nd\re\\f"));
    // The string escapes come off first; the Exec quoting is read later.
    EXPECT_EQ(entry.exec, QStringLiteral("prog \"x\\\\y\""));
    // In the file this is `A\;B;C\\;D`. The escaped semicolon belongs to the first item, while
    // `\\` is a finished backslash, so the semicolon after it does separate.
    EXPECT_EQ(entry.onlyShowIn, (QStringList{QStringLiteral("A;B"), QStringLiteral("C\\"), QStringLiteral("D")}));
    // `1` is read as true, whereas a word such as `yes` makes the whole entry invalid.
    EXPECT_TRUE(entry.hidden);
}

TEST(DesktopEntryTest, LocaleSuffixesFollowTheLookupOrder)
{
    // The suffixes run from the most to the least specific, and the encoding is dropped:
    // `sr_YU.UTF-8@Latn` tries country with modifier, then country, then modifier, then the bare
    // language. C, POSIX and an empty locale have no suffixes, so the untranslated value is used.
    const struct {
        QString locale;
        QStringList suffixes;
    } cases[] = {
        {QStringLiteral("sr_YU.UTF-8@Latn"),
         {QStringLiteral("sr_YU@Latn"), QStringLiteral("sr_YU"), QStringLiteral("sr@Latn"), QStringLiteral("sr")}},
        {QStringLiteral("de_DE.UTF-8"), {QStringLiteral("de_DE"), QStringLiteral("de")}},
        {QStringLiteral("sr@Latn"), {QStringLiteral("sr@Latn"), QStringLiteral("sr")}},
        {QStringLiteral("fr"), {QStringLiteral("fr")}},
        {QStringLiteral("C"), {}},
        {QStringLiteral("C.UTF-8"), {}},
        {QStringLiteral("POSIX"), {}},
        {QString(), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopEntry::localeSuffixes(c.locale), c.suffixes) << c.locale.toStdString();
}

TEST(DesktopEntryTest, PicksTheBestLocalizedName)
{
    // The plain Name comes before its translations, so a reader that kept the first value it met
    // would fail here.
    const QByteArray content = "[Desktop Entry]\n"
                               "Type=Application\n"
                               "Exec=a\n"
                               "Name=Default\n"
                               "Name[sr_YU@Latn]=CountryModifier\n"
                               "Name[sr_YU]=Country\n"
                               "Name[sr@Latn]=Modifier\n"
                               "Name[sr]=Language\n"
                               "Name[de]=Deutsch\n"
                               "GenericName=Tool\n"
                               "GenericName[de_AT]=Werkzeug\n";
    // The best match is chosen for each key on its own: `de_AT` takes GenericName from `[de_AT]`
    // but Name from `[de]`, as there is no closer one. For `sr_BA@Latn` neither country form
    // exists, and the modifier form `[sr@Latn]` then goes before the plain `[sr]`.
    const struct {
        QString locale;
        QString name;
        QString genericName;
    } cases[] = {
        {QStringLiteral("sr_YU.UTF-8@Latn"), QStringLiteral("CountryModifier"), QStringLiteral("Tool")},
        {QStringLiteral("sr_YU"), QStringLiteral("Country"), QStringLiteral("Tool")},
        {QStringLiteral("sr_BA@Latn"), QStringLiteral("Modifier"), QStringLiteral("Tool")},
        {QStringLiteral("sr_BA"), QStringLiteral("Language"), QStringLiteral("Tool")},
        {QStringLiteral("de_AT.UTF-8"), QStringLiteral("Deutsch"), QStringLiteral("Werkzeug")},
        {QStringLiteral("de_DE"), QStringLiteral("Deutsch"), QStringLiteral("Tool")},
        {QStringLiteral("en_US.UTF-8"), QStringLiteral("Default"), QStringLiteral("Tool")},
        {QStringLiteral("C"), QStringLiteral("Default"), QStringLiteral("Tool")},
    };
    for (const auto& c : cases) {
        const DesktopEntry entry = parsed(content, c.locale);
        EXPECT_EQ(entry.name, c.name) << c.locale.toStdString();
        EXPECT_EQ(entry.genericName, c.genericName) << c.locale.toStdString();
    }
}

TEST(DesktopEntryTest, MessagesLocaleTakesTheFirstVariableSet)
{
    // Same order as `names` below, because the restoring loop pairs the two arrays by index.
    const QByteArray saved[] = {qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG")};
    // LC_ALL has to go first: a value from the surroundings would win over LC_MESSAGES and hide
    // what is tested.
    qunsetenv("LC_ALL");
    qputenv("LC_MESSAGES", "fr_FR.UTF-8");
    qputenv("LANG", "de_DE.UTF-8");
    EXPECT_EQ(DesktopEntry::messagesLocale(), QStringLiteral("fr_FR.UTF-8"));
    // Set while both others still hold values, which shows that LC_ALL goes before them.
    qputenv("LC_ALL", "es_ES");
    EXPECT_EQ(DesktopEntry::messagesLocale(), QStringLiteral("es_ES"));
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    EXPECT_EQ(DesktopEntry::messagesLocale(), QStringLiteral("de_DE.UTF-8"));

    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (int i = 0; i < 3; ++i) {
        // Null means the variable was not set before, so it is removed again instead of being left
        // as an empty string.
        if (saved[i].isNull())
            qunsetenv(names[i]);
        else
            qputenv(names[i], saved[i]);
    }
}

// A packaged entry carries its name, comment and keywords in a hundred
// languages or more: among them the reader finds its locale's, and the
// other groups may repeat keys of their own.
TEST(DesktopEntryTest, ReadsTheKeysItNeedsAmongManyTranslations)
{
    QByteArray content = "[Desktop Entry]\r\nType=Application\r\nName=Writer\r\n";
    for (int i = 0; i < 150; ++i) {
        // The first letter is the remainder by 26 and the second the quotient, so the 150 codes
        // all differ: 53 gives `bc` and 107 gives `de`. They have to, since a repeated key would
        // make the entry invalid.
        const QByteArray code = QByteArray(1, char('a' + i % 26)) + char('a' + i / 26);
        content += "Name[" + code + "]=Writer " + code + "\r\nComment[" + code + "]=Write " + code
            + "\r\nKeywords[" + code + "]=Text;Letter;\r\n";
    }
    // The loop has already written a `Name[de]`, so `Name[de_CH]` must win as the closer match
    // although it comes later. The action group holds Name twice, which is refused in the entry
    // group but accepted here.
    content += "Name[de_CH]=\t Textverarbeitung\r\nIcon=writer\r\nExec=writer %U\r\nNoDisplay=true\r\n"
               "[Desktop Action new]\r\nName=New\r\nName=New again\r\n";
    const DesktopEntry german = parsed(content, QStringLiteral("de_CH.UTF-8"));
    EXPECT_EQ(german.name, QStringLiteral("Textverarbeitung")) << "leading blanks of a value go";
    EXPECT_EQ(german.icon, QStringLiteral("writer"));
    EXPECT_EQ(german.exec, QStringLiteral("writer %U"));
    EXPECT_TRUE(german.noDisplay);
    // There is no `Name[bc_CH]`, so the language alone finds the generated `Name[bc]`.
    EXPECT_EQ(parsed(content, QStringLiteral("bc_CH")).name, QStringLiteral("Writer bc"));
    EXPECT_EQ(parsed(content, QStringLiteral("C")).name, QStringLiteral("Writer"));

    // A key read as text: the no-break space at its end is trimmed.
    EXPECT_EQ(parsed("[Desktop Entry]\nType=Application\nName\u00a0=Trimmed\nExec=a\n").name,
              QStringLiteral("Trimmed"));
}

TEST(DesktopEntryTest, DeclaresHiddenWithoutTheOtherKeys)
{
    // `parse` would refuse this text for its missing Type and Name. The separate check is what
    // lets such a short file delete an id in the index.
    EXPECT_TRUE(DesktopEntry::declaresHidden("[Desktop Entry]\nHidden=true\n"));
    EXPECT_FALSE(DesktopEntry::declaresHidden("[Desktop Entry]\nHidden=false\n"));
    // NoDisplay is a different key and must not count as a deletion.
    EXPECT_FALSE(DesktopEntry::declaresHidden("[Desktop Entry]\nNoDisplay=true\n"));
    // The key counts in the entry group and not in another one.
    EXPECT_FALSE(DesktopEntry::declaresHidden("[Other]\nHidden=true\n"));
}

TEST(DesktopEntryTest, ReadsRegularFilesAndLinksToThemOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString real = dir.filePath(QStringLiteral("real.desktop"));
    ASSERT_TRUE(writeEntryFile(real, "[Desktop Entry]\nType=Application\nName=Real\nExec=real\n"));
    const QString link = dir.filePath(QStringLiteral("link.desktop"));
    ASSERT_TRUE(QFile::link(real, link));

    const std::optional<DesktopEntry> direct = DesktopEntry::read(real, {});
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->name, QStringLiteral("Real"));
    const std::optional<DesktopEntry> linked = DesktopEntry::read(link, {});
    ASSERT_TRUE(linked);
    // The entry reports the path it was asked for, not the target of the link.
    EXPECT_EQ(linked->filePath, link);

    // The padding is a comment line of 2 MiB, so the text would be a valid entry but for its size;
    // the refusal can come from nothing else.
    const QString huge = dir.filePath(QStringLiteral("huge.desktop"));
    ASSERT_TRUE(writeEntryFile(huge, "[Desktop Entry]\nType=Application\nName=Huge\nExec=huge\n#"
                                    + QByteArray(2 * 1024 * 1024, 'x') + "\n"));
    // Opening a pipe for reading normally waits until someone writes to it. Nobody does here, so a
    // reader that opened it that way would hang the test instead of failing it.
    const QString fifo = dir.filePath(QStringLiteral("fifo.desktop"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.desktop"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The link itself exists but its target does not, so this must be refused just like the
    // missing path in the list below.
    const QString dangling = dir.filePath(QStringLiteral("dangling.desktop"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone.desktop")), dangling));

    for (const QString& path : {huge, fifo, folder, dangling, dir.filePath(QStringLiteral("missing.desktop"))})
        EXPECT_FALSE(DesktopEntry::read(path, {})) << path.toStdString();
}

namespace {

// One Exec line, the files or URLs to open, and the arguments expected. `nullopt` means the line
// is refused as a whole, which is not the same as a list with fewer arguments.
struct ExecCase {
    const char* exec;
    QStringList targets;
    std::optional<QStringList> argv;
};

// GoogleTest finds this overload by the argument's type and prints the Exec line in failure
// messages, where it would otherwise dump the bytes of the struct.
void PrintTo(const ExecCase& c, std::ostream* os) { *os << c.exec; }

class ExpandExecTest : public ::testing::TestWithParam<ExecCase> {};

// Keeps the table below short by building a string list from UTF-8 literals.
QStringList L(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

// The path has a space and the URL a `%20`: the first must stay one argument, the second must be
// decoded to `/home/u/c d.txt`.
const QStringList twoFiles = L({"/home/u/a b.txt", "file:///home/u/c%20d.txt"});
// The remote URL comes first on purpose: `%f` has to pass over it and take `/home/u/a.txt`, while
// `%u` takes it as it stands.
const QStringList mixed = L({"https://example.org/x", "/home/u/a.txt", "file:///tmp/b.txt"});

} // namespace

TEST_P(ExpandExecTest, BuildsTheArgumentList)
{
    DesktopEntry entry;
    // These three fields feed the codes in the table: the path is for `%k`, the name for `%c` and
    // the icon for `%i`.
    entry.filePath = QStringLiteral("/usr/share/applications/editor.desktop");
    entry.name = QStringLiteral("Text Editor");
    entry.icon = QStringLiteral("accessories-text-editor");
    // Set directly and not through `parse`, so no string escapes are decoded and the literals in
    // the table carry just the Exec quoting.
    entry.exec = QString::fromUtf8(GetParam().exec);
    EXPECT_EQ(expandExec(entry, GetParam().targets), GetParam().argv);
}

// Quotes have to enclose a whole argument, so `--a="b"` and `"a"b` are refused, and so is a field
// code such as `%f` inside them. An argument that is just `%f` disappears when there is no target,
// whereas `""` stays as an empty argument unless it is the program itself. `%F`, `%U` and `%i` can
// turn into several arguments and must stand alone, which is why `--files=%F` fails while
// `--file=%f` works.
INSTANTIATE_TEST_SUITE_P(
    DesktopEntryTest, ExpandExecTest,
    ::testing::Values(
        // plain words, several separators
        ExecCase{"editor  --new\t-x", {}, L({"editor", "--new", "-x"})},
        // quoting: spaces, reserved characters and escapes inside quotes
        ExecCase{"\"/opt/My App/run\" \"a;b|c&d\" \"q\\\"uote\" \"back\\\\slash\" \"\\$HOME\" \"\\`x\\`\"", {},
                 L({"/opt/My App/run", "a;b|c&d", "q\"uote", "back\\slash", "$HOME", "`x`"})},
        ExecCase{"prog \"\"", {}, L({"prog", ""})},
        ExecCase{"prog \"50%%\"", {}, L({"prog", "50%"})},
        // reserved characters outside quotes
        ExecCase{"prog a;b", {}, std::nullopt},
        ExecCase{"prog $HOME", {}, std::nullopt},
        ExecCase{"prog a|b", {}, std::nullopt},
        ExecCase{"prog 'x'", {}, std::nullopt},
        ExecCase{"prog ~/x", {}, std::nullopt},
        ExecCase{"prog a\\ b", {}, std::nullopt},
        ExecCase{"prog `x`", {}, std::nullopt},
        ExecCase{"prog >out", {}, std::nullopt},
        // broken quoting
        ExecCase{"prog \"open", {}, std::nullopt},
        ExecCase{"prog --a=\"b\"", {}, std::nullopt},
        ExecCase{"prog \"a\"b", {}, std::nullopt},
        ExecCase{"prog \"a\\b\"", {}, std::nullopt},
        ExecCase{"prog \"$x\"", {}, std::nullopt},
        ExecCase{"prog \"a %f\"", twoFiles, std::nullopt},
        // %f: first local file only; URLs converted; remote skipped
        ExecCase{"editor %f", twoFiles, L({"editor", "/home/u/a b.txt"})},
        ExecCase{"editor %f", mixed, L({"editor", "/home/u/a.txt"})},
        ExecCase{"editor --file=%f", L({"file:///tmp/b.txt"}), L({"editor", "--file=/tmp/b.txt"})},
        ExecCase{"editor %f", {}, L({"editor"})},
        // %F: every local file, each its own argument
        ExecCase{"editor %F --end", twoFiles, L({"editor", "/home/u/a b.txt", "/home/u/c d.txt", "--end"})},
        ExecCase{"editor %F", mixed, L({"editor", "/home/u/a.txt", "/tmp/b.txt"})},
        ExecCase{"editor %F", {}, L({"editor"})},
        // %u and %U pass targets as given
        ExecCase{"browser %u", mixed, L({"browser", "https://example.org/x"})},
        ExecCase{"browser %U", mixed, L({"browser", "https://example.org/x", "/home/u/a.txt", "file:///tmp/b.txt"})},
        ExecCase{"browser %u", {}, L({"browser"})},
        // %i, %c, %k
        ExecCase{"editor %i %f", L({"/a"}), L({"editor", "--icon", "accessories-text-editor", "/a"})},
        ExecCase{"editor --title %c", {}, L({"editor", "--title", "Text Editor"})},
        ExecCase{"editor --desktop=%k", {}, L({"editor", "--desktop=/usr/share/applications/editor.desktop"})},
        ExecCase{"editor 100%%", {}, L({"editor", "100%"})},
        // deprecated codes vanish
        ExecCase{"editor %d %D %n %N %v %m %f", L({"/a"}), L({"editor", "/a"})},
        // %F, %U and %i stand alone
        ExecCase{"editor --files=%F", twoFiles, std::nullopt},
        ExecCase{"editor x%U", twoFiles, std::nullopt},
        ExecCase{"editor -%i", {}, std::nullopt},
        // unknown or cut-off codes
        ExecCase{"editor %x", {}, std::nullopt},
        ExecCase{"editor %", {}, std::nullopt},
        ExecCase{"editor %F%U", {}, std::nullopt},
        // nothing to run
        ExecCase{"", {}, std::nullopt},
        ExecCase{"   ", {}, std::nullopt},
        ExecCase{"%f", {}, std::nullopt},
        ExecCase{"\"\" arg", {}, std::nullopt}));

TEST(DesktopEntryTest, IconCodeVanishesWithoutAnIcon)
{
    DesktopEntry entry;
    // With an icon, `%i` becomes two arguments, `--icon` and the icon's name. Without one both
    // must go: a lone `--icon` would swallow the URL that follows as its value.
    entry.exec = QStringLiteral("viewer %i %u");
    EXPECT_EQ(expandExec(entry, {QStringLiteral("https://a.example")}),
              (QStringList{QStringLiteral("viewer"), QStringLiteral("https://a.example")}));
}
