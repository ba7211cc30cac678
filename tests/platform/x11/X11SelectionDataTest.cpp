// One target of the CLIPBOARD read straight from a real owner on a private X
// server (Xvfb, started by the test): a client of the test's own that answers
// with the text it is given, whole or in pieces (INCR), or never answers.

#include "platform/linux/X11SelectionData.h"
#include "platform/x11/X11SelectionOwner.h"
#include "platform/x11/XServer.h"

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::SelectionOwner;
using pierlane::testsupport::XServer;

// Runs a table of owners, one after another, on one private server and compares what read returns
// with the text each owner holds. The empty clipboard is tried first, because that check needs a
// server on which nothing has yet claimed the selection.
TEST(X11SelectionData, TheOwnersAnswerIsReadWholeOrInPiecesUpToEightMebibytes)
{
    XServer server(XServer::WindowManager::none);
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    EXPECT_FALSE(X11SelectionData::read("UTF8_STRING", server.display())) << "no owner";

    const qsizetype bound = 8 * 1024 * 1024;
    struct Case {
        const char* name;
        QByteArray text;
        // 0 sends the text whole. Otherwise a text longer than this goes in pieces: 4,500 bytes by
        // 1,000 make four full pieces, one of 500 and an empty one that ends the transfer.
        qsizetype pieceSize;
        QByteArray target;
        bool read;
    };
    const std::vector<Case> cases{
        {"a short text, whole", QByteArray("Zo\xc3\xab's list"), 0, "UTF8_STRING", true},
        {"a text in pieces of 1,000 bytes", QByteArray(4500, 'p'), 1000, "UTF8_STRING", true},
        {"eight mebibytes in pieces", QByteArray(bound, 'e'), 256 * 1024, "UTF8_STRING", true},
        {"one byte more, whole", QByteArray(bound + 1, 'w'), 0, "UTF8_STRING", false},
        {"one byte more, in pieces", QByteArray(bound + 1, 'i'), 256 * 1024, "UTF8_STRING", false},
        {"a target the owner refuses", QByteArray("text"), 0, "image/png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Destroyed at the end of each pass, which joins its thread and disconnects it before the
        // next case's owner connects.
        SelectionOwner owner(server.display(), {"TARGETS", "UTF8_STRING"}, true, c.text, c.pieceSize);
        ASSERT_TRUE(owner.owns());
        const std::optional<X11SelectionData::Answer> answer = X11SelectionData::read(c.target, server.display());
        ASSERT_EQ(answer.has_value(), c.read);
        if (answer) {
            // Compared inside EXPECT_TRUE so that a mismatch prints a size, not megabytes of text.
            EXPECT_TRUE(answer->bytes == c.text) << answer->bytes.size() << " bytes";
            EXPECT_EQ(answer->type, QByteArray("UTF8_STRING"));
        }
    }
}

TEST(X11SelectionData, AnOwnerThatNeverAnswersGivesNothing)
{
    XServer server(XServer::WindowManager::none);
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    SelectionOwner owner(server.display(), {"TARGETS", "UTF8_STRING"}, false);
    ASSERT_TRUE(owner.owns());
    // Has to ask for TARGETS: the false above silences only that request, and other targets would
    // get an immediate refusal.
    EXPECT_FALSE(X11SelectionData::read("TARGETS", server.display()));
}
