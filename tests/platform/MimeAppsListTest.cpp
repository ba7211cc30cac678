// The association files as they come from packages and from the user's own
// tools: the groups that name applications, per MIME type, in order.
#include "platform/MimeAppsList.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

using MimeIds = QHash<QString, QStringList>;

} // namespace

TEST(MimeAppsListTest, ReadsEachGroupThatNamesApplications)
{
    // The text mixes forms the parser must take alike: a comment, lists with and without a closing
    // semicolon, spaces around '=' and a line ending in \r\n. text/plain stands in three groups,
    // which shows that each group fills its own map.
    const MimeAppsList list = MimeAppsList::parse("# written by hand\n"
                                                  "[Default Applications]\n"
                                                  "text/plain=vim.desktop;org.gnome.TextEditor.desktop;\n"
                                                  "inode/directory = pcmanfm.desktop\r\n"
                                                  "\n"
                                                  "[Added Associations]\n"
                                                  "text/plain=mousepad.desktop;\n"
                                                  "[Removed Associations]\n"
                                                  "text/plain=libreoffice-writer.desktop\n"
                                                  "[MIME Cache]\n"
                                                  "text/calendar=org.gnome.Calendar.desktop;evolution.desktop;\n");
    EXPECT_EQ(list.defaultApplications,
              (MimeIds{{"text/plain", {"vim.desktop", "org.gnome.TextEditor.desktop"}},
                   {"inode/directory", {"pcmanfm.desktop"}}}));
    EXPECT_EQ(list.addedAssociations, (MimeIds{{"text/plain", {"mousepad.desktop"}}}));
    EXPECT_EQ(list.removedAssociations, (MimeIds{{"text/plain", {"libreoffice-writer.desktop"}}}));
    // The cache group has a map of its own and is not mixed into the added associations, though
    // both name applications for a type.
    EXPECT_EQ(list.cachedAssociations,
              (MimeIds{{"text/calendar", {"org.gnome.Calendar.desktop", "evolution.desktop"}}}));
}

TEST(MimeAppsListTest, LeavesOutWhatNamesNoApplication)
{
    // Bad parts are dropped as narrowly as possible: an id with a folder goes, while vim.desktop
    // beside it stays. Repeated keys are joined in order without duplicates, so vim;vim and then
    // vim;ed give vim, ed. A header without its bracket opens no group, and the lines after it
    // belong to none. The last case gives its length of 30 bytes itself, which takes in the
    // literal's closing zero.
    const struct {
        const char* why;
        QByteArray content;
        MimeIds defaults;
    } cases[] = {
        {"a line before any group", "text/plain=vim.desktop\n[Default Applications]\n", {}},
        {"a group that names no applications", "[Desktop Entry]\ntext/plain=vim.desktop\n", {}},
        {"a group header left open", "[Default Applications\ntext/plain=vim.desktop\n", {}},
        {"an id with a folder", "[Default Applications]\ntext/plain=../../bin/sh.desktop;vim.desktop\n",
         {{"text/plain", {"vim.desktop"}}}},
        {"an id that is no desktop file", "[Default Applications]\ntext/plain=vim;vim.sh;.desktop\n", {}},
        {"an id with a space", "[Default Applications]\ntext/plain=my editor.desktop\n", {}},
        {"a key that is no MIME type", "[Default Applications]\nplain=vim.desktop\n=vim.desktop\n", {}},
        {"a line without '='", "[Default Applications]\ntext/plain vim.desktop\n", {}},
        {"an id named twice, and again on a second line",
         "[Default Applications]\ntext/plain=vim.desktop;vim.desktop;\ntext/plain=vim.desktop;ed.desktop\n",
         {{"text/plain", {"vim.desktop", "ed.desktop"}}}},
        {"a group after an unknown one", "[X-Other]\na/b=x.desktop\n[Default Applications]\na/b=y.desktop\n",
         {{"a/b", {"y.desktop"}}}},
        {"bytes that are no text", QByteArray("[Default Applications]\n\xff\xfe=\x01\x02\n", 30), {}},
    };
    // Only the default applications are compared; `why` names the case in a failure message.
    for (const auto& c : cases)
        EXPECT_EQ(MimeAppsList::parse(c.content).defaultApplications, c.defaults) << c.why;
}

TEST(MimeAppsListTest, ReadsAFileAndNothingWhereThereIsNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mimeapps.list"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Default Applications]\nx-scheme-handler/https=firefox-esr.desktop;\n");
    // Closing writes out what QFile still buffers; without it, read() could find the file empty.
    file.close();

    EXPECT_EQ(MimeAppsList::read(path).defaultApplications,
              (MimeIds{{"x-scheme-handler/https", {"firefox-esr.desktop"}}}));
    // A missing file gives the same empty list as a file that names nothing, so callers cannot
    // tell the two apart by the result.
    EXPECT_EQ(MimeAppsList::read(dir.filePath(QStringLiteral("absent.list"))), MimeAppsList{});
    // A path that exists but is a folder cannot be read as a file either and also gives an empty
    // list.
    EXPECT_EQ(MimeAppsList::read(dir.path()), MimeAppsList{});
}
