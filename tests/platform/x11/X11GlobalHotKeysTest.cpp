// Runs against a real X server (Xvfb with openbox, started by the test). The
// backends open connections of their own to it; key presses come from
// xdotool, a separate client, as they would from the keyboard.
#include "platform/linux/X11GlobalHotKeys.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::XServer;

namespace {

const QKeyCombination ctrlShift1(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_1);
const QKeyCombination ctrlShift2(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_2);

bool xdotool(const XServer& server, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(server.environment());
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool pressKeys(const XServer& server, const QString& keys)
{
    return xdotool(server, {QStringLiteral("key"), keys});
}

class X11GlobalHotKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    }

    // Records every activation of `keys`.
    void record(GlobalHotKeys& keys)
    {
        QObject::connect(&keys, &GlobalHotKeys::activated, [this](quint32 id) { activations.append(id); });
    }

    XServer server;
    QList<quint32> activations;
};

TEST_F(X11GlobalHotKeysTest, APressOfTheRegisteredCombinationIsDeliveredAndNothingElseIs)
{
    X11GlobalHotKeys keys(server.display(), nullptr);
    ASSERT_TRUE(keys.hasDisplay());
    record(keys);

    const GlobalHotKeyRegistration first = keys.registerHotKey(ctrlShift1);
    const GlobalHotKeyRegistration second = keys.registerHotKey(ctrlShift2);
    ASSERT_TRUE(first.ok()) << message(first.error.value()).toStdString();
    ASSERT_TRUE(second.ok()) << message(second.error.value()).toStdString();
    EXPECT_NE(*first.id, *second.id);

    ASSERT_TRUE(pressKeys(server, QStringLiteral("ctrl+shift+1")));
    ASSERT_TRUE(waitUntil([&] { return !activations.isEmpty(); }));
    EXPECT_EQ(activations, QList<quint32>{*first.id});

    // Other modifiers on the same key are not the combination: the presses
    // in between deliver nothing, the last one delivers the second id.
    ASSERT_TRUE(pressKeys(server, QStringLiteral("ctrl+1")));
    ASSERT_TRUE(pressKeys(server, QStringLiteral("ctrl+shift+alt+1")));
    ASSERT_TRUE(pressKeys(server, QStringLiteral("ctrl+shift+2")));
    ASSERT_TRUE(waitUntil([&] { return activations.size() >= 2; }));
    spinFor(200);
    EXPECT_EQ(activations, (QList<quint32>{*first.id, *second.id}));
}

TEST_F(X11GlobalHotKeysTest, TheLockKeysDoNotChangeTheCombination)
{
    X11GlobalHotKeys keys(server.display(), nullptr);
    record(keys);
    const GlobalHotKeyRegistration registration = keys.registerHotKey(ctrlShift1);
    ASSERT_TRUE(registration.ok());

    // Each lock key is switched on, then the combination pressed; the lock
    // stays on for the next row, so the rows cover the combinations too.
    for (const QString& lock : {QStringLiteral("Caps_Lock"), QStringLiteral("Num_Lock")}) {
        SCOPED_TRACE(lock.toStdString());
        const qsizetype before = activations.size();
        ASSERT_TRUE(pressKeys(server, lock));
        ASSERT_TRUE(pressKeys(server, QStringLiteral("ctrl+shift+1")));
        ASSERT_TRUE(waitUntil([&] { return activations.size() > before; }));
        EXPECT_EQ(activations.last(), *registration.id);
    }
}

TEST_F(X11GlobalHotKeysTest, AGrabHeldByAnotherClientRefusesTheRegistrationUntilItIsGivenBack)
{
    X11GlobalHotKeys holder(server.display(), nullptr);
    X11GlobalHotKeys latecomer(server.display(), nullptr);
    record(latecomer);
    QList<quint32> holderActivations;
    QObject::connect(&holder, &GlobalHotKeys::activated, [&](quint32 id) { holderActivations.append(id); });

    const GlobalHotKeyRegistration held = holder.registerHotKey(ctrlShift1);
    ASSERT_TRUE(held.ok());
    const GlobalHotKeyRegistration refused = latecomer.registerHotKey(ctrlShift1);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.error, GlobalHotKeyError::keyInUse);

    // The refused registration left no partial grab behind: the holder still
    // gets the press, the latecomer nothing.
    ASSERT_TRUE(pressKeys(server, QStringLiteral("ctrl+shift+1")));
    ASSERT_TRUE(waitUntil([&] { return !holderActivations.isEmpty(); }));
    spinFor(200);
    EXPECT_TRUE(activations.isEmpty());

    // The same process holding a combination twice counts as in use too.
    EXPECT_EQ(holder.registerHotKey(ctrlShift1).error, GlobalHotKeyError::keyInUse);

    // Given back, the combination is free for the other client.
    holder.unregisterHotKey(*held.id);
    const GlobalHotKeyRegistration taken = latecomer.registerHotKey(ctrlShift1);
    ASSERT_TRUE(taken.ok());
    ASSERT_TRUE(pressKeys(server, QStringLiteral("ctrl+shift+1")));
    ASSERT_TRUE(waitUntil([&] { return !activations.isEmpty(); }));
    EXPECT_EQ(activations, QList<quint32>{*taken.id});
    EXPECT_EQ(holderActivations.size(), 1);
}

} // namespace
