// The CLIPBOARD's target list read from a real owner on a private X server
// (Xvfb, started by the test): a client of the test's own that answers the
// TARGETS request with the list it is given, on a thread of its own. Of a
// list longer than the bound the first 1,024 targets are read.

#include "platform/linux/X11Pasteboard.h"
#include "platform/linux/X11SelectionTargets.h"
#include "platform/x11/X11SelectionOwner.h"
#include "platform/x11/XServer.h"

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::madeUpTargets;
using pierlane::testsupport::SelectionOwner;
using pierlane::testsupport::XServer;

namespace {

// What madeUpTargets(count, textAt) reads as, in Qt's names.
QStringList madeUpFormats(int count, int textAt = 1)
{
    QStringList formats{QStringLiteral("TARGETS")};
    for (int i = formats.size(); i < count; ++i)
        formats.append(i == textAt ? QStringLiteral("text/plain") : QStringLiteral("application/x-made-up-%1").arg(i));
    return formats;
}

} // namespace

TEST(X11SelectionTargets, TheOwnersListIsReadAsQtNamesItUpToItsFirst1024Targets)
{
    XServer server(XServer::WindowManager::none);
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    EXPECT_EQ(X11SelectionTargets::read(server.display()), QStringList()) << "no owner";

    struct Case {
        const char* name;
        QList<QByteArray> targets;
        QStringList formats;
    };
    const std::vector<Case> cases{
        {"an ordinary owner's list, named as Qt names it",
         {"TARGETS", "UTF8_STRING", "STRING", "TEXT", "text/html", "text/x-moz-url", "PIXMAP", "text/html"},
         {QStringLiteral("TARGETS"), QStringLiteral("text/plain"), QStringLiteral("text/html"),
          QStringLiteral("text/uri-list"), QStringLiteral("image/ppm")}},
        {"1,024 targets", madeUpTargets(1024), madeUpFormats(1024)},
        {"1,025 targets", madeUpTargets(1025), madeUpFormats(1024)},
        {"2,000 targets, the text at 1,000", madeUpTargets(2000, 1000), madeUpFormats(1024, 1000)},
        {"2,000 targets, the text at 1,023", madeUpTargets(2000, 1023), madeUpFormats(1024, 1023)},
        {"2,000 targets, the text at 1,024 (the first left unread)", madeUpTargets(2000, 1024),
         madeUpFormats(1024, -1)},
        {"60,000 made-up targets", madeUpTargets(60000), madeUpFormats(1024)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionOwner owner(server.display(), c.targets);
        ASSERT_TRUE(owner.owns());
        EXPECT_EQ(X11SelectionTargets::read(server.display()), c.formats);
        EXPECT_EQ(owner.requests(), 1);
    }
}

TEST(X11SelectionTargets, AnOwnerThatNeverAnswersGivesNoList)
{
    XServer server(XServer::WindowManager::none);
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    SelectionOwner owner(server.display(), {"TARGETS", "UTF8_STRING"}, false);
    ASSERT_TRUE(owner.owns());
    EXPECT_EQ(X11SelectionTargets::read(server.display()), QStringList());
    EXPECT_EQ(owner.requests(), 1);
}
