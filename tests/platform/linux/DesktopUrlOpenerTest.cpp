// An address the shell opens goes to xdg-open started in the user's home, so
// the program it hands the address to starts there too, never in the folder
// PierLane runs in. The xdg-open here is a script on a search path of the
// test's own that writes the folder it was started in and what it was given.
#include "platform/linux/DesktopUrlOpener.h"

#include "support/TestEnvironment.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::ScopedEnvironment;
using pierlane::testsupport::ScopedWorkingFolder;
using pierlane::testsupport::waitUntil;

namespace {

QStringList linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST(DesktopUrlOpenerTest, AddressesOpenThroughXdgOpenInTheHomeFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString ours = root.filePath(QStringLiteral("ours"));
    const QString home = root.filePath(QStringLiteral("home"));
    const QString bin = root.filePath(QStringLiteral("bin"));
    for (const QString& folder : {ours, home, bin})
        ASSERT_TRUE(QDir().mkpath(folder));
    const QString output = root.filePath(QStringLiteral("opened"));
    {
        QFile script(QDir(bin).filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n{ pwd; printf '%s\\n' \"$1\"; } >> '" + QFile::encodeName(output) + "'\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const ScopedEnvironment path("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");
    const ScopedEnvironment homeVariable("HOME", QFile::encodeName(home));
    const ScopedWorkingFolder working(ours);
    ASSERT_TRUE(working.entered());

    DesktopUrlOpener opener;
    struct Case {
        const char* name;
        QUrl url;
        QString passed;
    };
    const std::vector<Case> cases{
        {"a web page", QUrl(QStringLiteral("https://example.org/a b")), QStringLiteral("https://example.org/a%20b")},
        {"a file", QUrl::fromLocalFile(QStringLiteral("/srv/notes.txt")), QStringLiteral("file:///srv/notes.txt")},
        {"a mail address", QUrl(QStringLiteral("mailto:someone@example.org")),
         QStringLiteral("mailto:someone@example.org")},
    };
    QStringList expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Any part of the shell opens an address through Qt's opener.
        EXPECT_TRUE(QDesktopServices::openUrl(c.url));
        expected << home << c.passed;
        ASSERT_TRUE(waitUntil([&] { return linesOf(output).size() == expected.size(); }));
        EXPECT_EQ(linesOf(output).join(QLatin1Char('\n')).toStdString(),
                  expected.join(QLatin1Char('\n')).toStdString());
    }
}

TEST(DesktopUrlOpenerTest, WithoutXdgOpenNothingIsStarted)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const ScopedEnvironment path("PATH", QFile::encodeName(empty.path()));
    DesktopUrlOpener opener;
    EXPECT_FALSE(opener.open(QUrl(QStringLiteral("https://example.org"))));
}
