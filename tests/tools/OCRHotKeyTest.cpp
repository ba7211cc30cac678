// The text-recognition hot keys over the in-memory global hot keys.
#include "platform/memory/MemoryGlobalHotKeys.h"
#include "tools/OCRHotKey.h"

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;

namespace {

// Both combinations are spelled out instead of being asked from OCRHotKey::keyCombination, so a
// changed mapping makes the tests fail.
const QKeyCombination ctrlShift1(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_1);
const QKeyCombination ctrlShift2(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_2);

TEST(OCRHotKey, EachShortcutClaimsItsCombinationAndRunsItsActionOnEveryPress)
{
    // Declared before the hot keys and therefore destroyed after them, so the backend is still
    // there when their destructors give the combinations back.
    MemoryGlobalHotKeys keys;
    int screenRuns = 0;
    int areaRuns = 0;
    OCRHotKey screen(OCRShortcut::fullScreen, [&] { ++screenRuns; }, keys);
    OCRHotKey area(OCRShortcut::region, [&] { ++areaRuns; }, keys);
    EXPECT_EQ(screen.shortcut(), OCRShortcut::fullScreen);
    // Construction claims nothing: the combination and the handler appear only with
    // registerHotKey().
    EXPECT_FALSE(screen.hotKey().has_value());
    EXPECT_FALSE(screen.hasHandler());

    ASSERT_TRUE(screen.registerHotKey());
    ASSERT_TRUE(area.registerHotKey());
    EXPECT_EQ(keys.registeredKeys(), (QList<QKeyCombination>{ctrlShift1, ctrlShift2}));
    EXPECT_TRUE(screen.hotKey().has_value());
    EXPECT_TRUE(screen.hasHandler());
    EXPECT_EQ(screen.registrationError(), std::nullopt);

    keys.press(ctrlShift1);
    keys.press(ctrlShift1);
    keys.press(ctrlShift2);
    // Two presses of the first combination and one of the second give 2 and 1, so neither press
    // reaches the other action.
    EXPECT_EQ(screenRuns, 2);
    EXPECT_EQ(areaRuns, 1);

    // Registering a registered key asks the system nothing more.
    EXPECT_TRUE(screen.registerHotKey());
    // One attempt for each of the two hot keys; the repeated call returned true without a third.
    EXPECT_EQ(keys.attempts().size(), 2);
}

TEST(OCRHotKey, ARefusedRegistrationExplainsItselfAndLeavesNothingBehind)
{
    struct Case {
        OCRShortcut shortcut;
        GlobalHotKeyError error;
        // The number the backend reports. It appears in parentheses in the noDisplay and
        // unknownKey messages, while the keyInUse message leaves it out and points to the menu
        // instead.
        int status;
        QString expected;
    };
    const std::vector<Case> cases{
        {OCRShortcut::fullScreen, GlobalHotKeyError::keyInUse, 10,
         QStringLiteral("Ctrl+Shift+1 is already used by another app. Use Copy text from screen in the menu.")},
        {OCRShortcut::region, GlobalHotKeyError::keyInUse, 10,
         QStringLiteral("Ctrl+Shift+2 is already used by another app. Use Copy text from area… in the menu.")},
        {OCRShortcut::fullScreen, GlobalHotKeyError::noDisplay, 0,
         QStringLiteral("The Ctrl+Shift+1 shortcut could not be installed (0).")},
        {OCRShortcut::region, GlobalHotKeyError::noDisplay, 1,
         QStringLiteral("The Ctrl+Shift+2 shortcut could not be installed (1).")},
        {OCRShortcut::region, GlobalHotKeyError::unknownKey, 0,
         QStringLiteral("The Ctrl+Shift+2 shortcut could not be registered (0).")},
        {OCRShortcut::fullScreen, GlobalHotKeyError::unknownKey, 2,
         QStringLiteral("The Ctrl+Shift+1 shortcut could not be registered (2).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        MemoryGlobalHotKeys keys;
        // The refusal is tied to the combination under test and has to be in place before
        // registerHotKey() asks for it.
        keys.refuse(OCRHotKey::keyCombination(c.shortcut), c.error, c.status);
        int runs = 0;
        OCRHotKey hotKey(c.shortcut, [&] { ++runs; }, keys);
        EXPECT_FALSE(hotKey.registerHotKey());
        // Comparing the optional with a plain string also fails when no error was stored.
        EXPECT_EQ(hotKey.registrationError(), c.expected);
        // Neither the combination nor the handler is left.
        EXPECT_FALSE(hotKey.hotKey().has_value());
        EXPECT_FALSE(hotKey.hasHandler());
        // press() returns false when nobody holds the combination, which shows that the failed
        // attempt did not keep it.
        EXPECT_FALSE(keys.press(OCRHotKey::keyCombination(c.shortcut)));
        EXPECT_EQ(runs, 0);
    }
}

TEST(OCRHotKey, TheOtherKeyIsUnaffectedByARefusal)
{
    MemoryGlobalHotKeys keys;
    keys.refuse(ctrlShift1, GlobalHotKeyError::keyInUse);
    int screenRuns = 0;
    int areaRuns = 0;
    OCRHotKey screen(OCRShortcut::fullScreen, [&] { ++screenRuns; }, keys);
    OCRHotKey area(OCRShortcut::region, [&] { ++areaRuns; }, keys);
    EXPECT_FALSE(screen.registerHotKey());
    EXPECT_TRUE(area.registerHotKey());
    EXPECT_EQ(area.registrationError(), std::nullopt);
    keys.press(ctrlShift2);
    EXPECT_EQ(areaRuns, 1);
    EXPECT_EQ(screenRuns, 0);
}

TEST(OCRHotKey, WithoutItsBackendTheShortcutCannotBeInstalled)
{
    int runs = 0;
    // Declared outside the block so that the hot key outlives the backend it was given by
    // reference.
    std::unique_ptr<OCRHotKey> screen;
    {
        // Destroyed at the closing brace. The hot key has to notice this and report a failure
        // instead of calling into the dead object.
        MemoryGlobalHotKeys keys;
        screen = std::make_unique<OCRHotKey>(OCRShortcut::fullScreen, [&] { ++runs; }, keys);
    }
    EXPECT_FALSE(screen->registerHotKey());
    EXPECT_EQ(screen->registrationError(), QStringLiteral("The Ctrl+Shift+1 shortcut could not be installed (0)."));
    EXPECT_FALSE(screen->hasHandler());
}

TEST(OCRHotKey, ALaterSuccessClearsTheError)
{
    MemoryGlobalHotKeys keys;
    // Claimed directly from the backend, so the first attempt below fails on a combination that is
    // really held, not on a refusal set up with refuse().
    const GlobalHotKeyRegistration holder = keys.registerHotKey(ctrlShift1); // someone holds it first
    ASSERT_TRUE(holder.ok());
    int runs = 0;
    OCRHotKey screen(OCRShortcut::fullScreen, [&] { ++runs; }, keys);
    ASSERT_FALSE(screen.registerHotKey());
    ASSERT_TRUE(screen.registrationError().has_value());

    // Reading the id is allowed because ok() was asserted above. Once the combination is free, the
    // same OCRHotKey object can succeed on its second attempt.
    keys.unregisterHotKey(*holder.id);
    ASSERT_TRUE(screen.registerHotKey());
    EXPECT_EQ(screen.registrationError(), std::nullopt);
    keys.press(ctrlShift1);
    EXPECT_EQ(runs, 1);
}

TEST(OCRHotKey, TheQuitStepGivesTheKeyBackAndRemovesTheHandler)
{
    MemoryGlobalHotKeys keys;
    int runs = 0;
    OCRHotKey screen(OCRShortcut::fullScreen, [&] { ++runs; }, keys);
    ASSERT_TRUE(screen.registerHotKey());
    // Copied now because hotKey() is empty after unregisterHotKey(), and the id is needed below to
    // check what was given back and to send a late activation.
    const quint32 id = *screen.hotKey();

    screen.unregisterHotKey();
    EXPECT_FALSE(screen.hotKey().has_value());
    EXPECT_FALSE(screen.hasHandler());
    EXPECT_TRUE(keys.registeredKeys().isEmpty());
    EXPECT_EQ(keys.unregistrations(), QList<quint32>{id});
    // A stray activation of the old id runs nothing.
    emit keys.activated(id);
    EXPECT_EQ(runs, 0);

    // Safe to repeat; the key can be claimed again afterwards.
    screen.unregisterHotKey();
    screen.removeHandler();
    // Still one entry: repeating the quit step does not give the same id back twice, which matters
    // if someone else has claimed the key meanwhile.
    EXPECT_EQ(keys.unregistrations(), QList<quint32>{id});
    ASSERT_TRUE(screen.registerHotKey());
    keys.press(ctrlShift1);
    EXPECT_EQ(runs, 1);
}

TEST(OCRHotKey, ARemovedHandlerRunsNothingEvenWhileTheKeyIsHeld)
{
    MemoryGlobalHotKeys keys;
    int runs = 0;
    OCRHotKey screen(OCRShortcut::fullScreen, [&] { ++runs; }, keys);
    ASSERT_TRUE(screen.registerHotKey());
    screen.removeHandler();
    // True because the combination is still registered; only the handler is gone, so the press
    // arrives and runs nothing.
    EXPECT_TRUE(keys.press(ctrlShift1));
    EXPECT_EQ(runs, 0);
}

TEST(OCRHotKey, DestroyingItGivesTheKeyBack)
{
    MemoryGlobalHotKeys keys;
    {
        OCRHotKey screen(OCRShortcut::fullScreen, [] {}, keys);
        ASSERT_TRUE(screen.registerHotKey());
    }
    // No explicit unregisterHotKey() was called, so the destructor alone emptied this list.
    EXPECT_TRUE(keys.registeredKeys().isEmpty());
    EXPECT_FALSE(keys.press(ctrlShift1)); // and no handler is left to run
}

TEST(OCRShortcut, RawValues)
{
    // The round trip covers each case that allCases() lists, but it would still pass if the
    // strings changed; the fixed strings below pin them.
    for (OCRShortcut shortcut : allCases<OCRShortcut>())
        EXPECT_EQ(fromRawValue<OCRShortcut>(rawValue(shortcut)), shortcut);
    EXPECT_EQ(rawValue(OCRShortcut::fullScreen), QStringLiteral("fullScreen"));
    EXPECT_EQ(rawValue(OCRShortcut::region), QStringLiteral("region"));
    // Unknown text gives an empty optional, not a default shortcut.
    EXPECT_EQ(fromRawValue<OCRShortcut>(QStringLiteral("area")), std::nullopt);
}

} // namespace
