// The X11 hot keys without an X display (the tests' offscreen platform) and
// the keys the backend can grab. Grabs on a real X server are tested in x11/.
#include "platform/linux/X11GlobalHotKeys.h"

#include <QKeySequence>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

const QKeyCombination ctrlShift1(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_1);

TEST(X11GlobalHotKeys, WithoutAnXDisplayEveryRegistrationFailsWithNoDisplay)
{
    // The application runs offscreen: there is no X connection to share.
    X11GlobalHotKeys applicationConnection;
    EXPECT_FALSE(applicationConnection.hasDisplay());
    // A display that does not exist.
    X11GlobalHotKeys ownConnection(QStringLiteral(":65000"), nullptr);
    EXPECT_FALSE(ownConnection.hasDisplay());

    for (X11GlobalHotKeys* keys : {&applicationConnection, &ownConnection}) {
        const GlobalHotKeyRegistration registration = keys->registerHotKey(ctrlShift1);
        EXPECT_FALSE(registration.ok());
        EXPECT_EQ(registration.error, GlobalHotKeyError::noDisplay);
        keys->unregisterHotKey(1); // nothing held: ignored
    }
}

TEST(X11GlobalHotKeys, KeysymsOfTheKeysItCanGrab)
{
    struct Case {
        Qt::Key key;
        quint32 keysym;
    };
    const std::vector<Case> cases{
        {Qt::Key_1, 0x31},      {Qt::Key_2, 0x32},       {Qt::Key_0, 0x30},
        {Qt::Key_A, 0x61},      {Qt::Key_Z, 0x7a},       // letters grab their lower-case keysym
        {Qt::Key_Comma, 0x2c},  {Qt::Key_Space, 0x20},   {Qt::Key_AsciiTilde, 0x7e},
        {Qt::Key_F1, 0xffbe},   {Qt::Key_F12, 0xffc9},   {Qt::Key_F35, 0xffe0},
        {Qt::Key_Escape, 0},    {Qt::Key_Shift, 0},      {Qt::Key_unknown, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        EXPECT_EQ(X11GlobalHotKeys::keysymForKey(c.key), c.keysym);
    }
}

} // namespace
