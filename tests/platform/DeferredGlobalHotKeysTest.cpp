/*
 * Checks that hot keys registered before `open()` are held back and claimed from the real backend
 * once it opens, with the ids handed out earlier still valid. `Rig` builds the deferred keys over
 * an in-memory backend, counts how often that backend is made, and records the presses and refused
 * claims that come back as signals. Tests register keys, call `open()`, then read the backend's
 * state and the recorded lists. Refusals have to be set up before `open()`, because the factory
 * hands them to the backend when it is made.
 */
#include "platform/DeferredGlobalHotKeys.h"
#include "platform/memory/MemoryGlobalHotKeys.h"

#include <QKeyCombination>
#include <QList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace pierlane;

namespace {

const QKeyCombination screenKey(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_1);
const QKeyCombination areaKey(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_2);
const QKeyCombination otherKey(Qt::MetaModifier, Qt::Key_F5);

// The defaulted comparison lets a test compare whole lists of refused claims, so order and count
// are checked along with the values.
struct RefusedClaim {
    quint32 id;
    GlobalHotKeyError error;
    int status;
    bool operator==(const RefusedClaim&) const = default;
};

// Deferred keys over an in-memory backend the test can still reach.
struct Rig {
    // The factory captures `this` and reads `refusals` when it runs, not when the rig is built, so
    // a test can still add refusals between construction and `open()`.
    explicit Rig(bool withBackend = true)
        : keys([this, withBackend]() -> std::unique_ptr<GlobalHotKeys> {
            ++made;
            if (!withBackend)
                return nullptr;
            auto memory = std::make_unique<MemoryGlobalHotKeys>();
            for (const auto& [key, error, status] : refusals)
                memory->refuse(key, error, status);
            // A borrowed pointer: ownership goes to the caller with the return. It stays null when
            // the rig has no backend, so tests check it before use.
            backend = memory.get();
            return memory;
        })
    {
        QObject::connect(&keys, &GlobalHotKeys::activated, [this](quint32 id) { activated.push_back(id); });
        QObject::connect(&keys, &DeferredGlobalHotKeys::registrationFailed,
                         [this](quint32 id, GlobalHotKeyError error, int status) {
                             failures.push_back({id, error, status});
                         });
    }

    struct Refusal {
        QKeyCombination key;
        GlobalHotKeyError error;
        int status;
    };
    std::vector<Refusal> refusals;
    int made = 0;
    MemoryGlobalHotKeys* backend = nullptr;
    std::vector<quint32> activated;
    std::vector<RefusedClaim> failures;
    // Declared last so that the counters and lists its factory and signal handlers write to are
    // built before it and destroyed after it.
    DeferredGlobalHotKeys keys;
};

} // namespace

TEST(DeferredGlobalHotKeys, NothingIsMadeOrClaimedBeforeOpenAndEveryWaitingKeyIsClaimedInOrderThen)
{
    Rig rig;
    const GlobalHotKeyRegistration screen = rig.keys.registerHotKey(screenKey);
    const GlobalHotKeyRegistration area = rig.keys.registerHotKey(areaKey);
    ASSERT_TRUE(screen.ok());
    ASSERT_TRUE(area.ok());
    EXPECT_NE(*screen.id, *area.id);
    EXPECT_EQ(rig.made, 0) << "no backend before open";
    EXPECT_FALSE(rig.keys.opened());

    rig.keys.open();
    // A second open must change nothing: `made` stays at 1 and no key is claimed twice.
    rig.keys.open();
    EXPECT_EQ(rig.made, 1);
    ASSERT_NE(rig.backend, nullptr);
    EXPECT_EQ(rig.backend->registeredKeys(), (QList<QKeyCombination>{screenKey, areaKey}));
    EXPECT_TRUE(rig.failures.empty());

    // A press reaches the caller under the id it was given before the open.
    ASSERT_TRUE(rig.backend->press(areaKey));
    // Pressed in the reverse of the registration order, so swapped ids would show in `activated`.
    ASSERT_TRUE(rig.backend->press(screenKey));
    EXPECT_EQ(rig.activated, (std::vector<quint32>{*area.id, *screen.id}));

    // The id from before the open also has to release the key the backend now holds.
    rig.keys.unregisterHotKey(*screen.id);
    EXPECT_EQ(rig.backend->registeredKeys(), QList<QKeyCombination>{areaKey});
}

TEST(DeferredGlobalHotKeys, AKeyGivenBackBeforeOpenIsNeverClaimed)
{
    Rig rig;
    const GlobalHotKeyRegistration screen = rig.keys.registerHotKey(screenKey);
    ASSERT_TRUE(screen.ok());
    rig.keys.unregisterHotKey(*screen.id);
    rig.keys.open();
    ASSERT_NE(rig.backend, nullptr);
    // Looks at attempts instead of held keys, so a claim that was made and then released would
    // fail too.
    EXPECT_TRUE(rig.backend->attempts().isEmpty());
}

TEST(DeferredGlobalHotKeys, AWaitingKeyCountsAsHeld)
{
    Rig rig;
    ASSERT_TRUE(rig.keys.registerHotKey(screenKey).ok());
    // The clash is found among the waiting keys themselves, since there is no backend yet to ask.
    const GlobalHotKeyRegistration again = rig.keys.registerHotKey(screenKey);
    EXPECT_FALSE(again.ok());
    EXPECT_EQ(again.error, GlobalHotKeyError::keyInUse);
}

TEST(DeferredGlobalHotKeys, AClaimRefusedAtTheOpenIsToldWithTheBackendsReason)
{
    struct Case {
        const char* name;
        bool withBackend;
        GlobalHotKeyError error;
        int status;
    };
    const std::vector<Case> cases{
        {"another client holds it", true, GlobalHotKeyError::keyInUse, 10},
        {"the keyboard has no key for it", true, GlobalHotKeyError::unknownKey, 0},
        {"no display to register with", false, GlobalHotKeyError::noDisplay, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.withBackend);
        // Has no effect in the case without a backend: the factory returns before it reads the
        // refusals.
        rig.refusals.push_back({otherKey, c.error, c.status});
        const GlobalHotKeyRegistration screen = rig.keys.registerHotKey(screenKey);
        const GlobalHotKeyRegistration other = rig.keys.registerHotKey(otherKey);
        ASSERT_TRUE(other.ok());
        rig.keys.open();
        // With a backend, just `otherKey` is refused. Without one, both waiting keys fail with
        // `noDisplay`, reported in registration order, so the claim for `screenKey` goes in front.
        std::vector<RefusedClaim> expected{{*other.id, c.error, c.status}};
        if (!c.withBackend)
            expected.insert(expected.begin(), RefusedClaim{*screen.id, GlobalHotKeyError::noDisplay, 0});
        EXPECT_EQ(rig.failures, expected);
        if (rig.backend) {
            EXPECT_EQ(rig.backend->registeredKeys(), QList<QKeyCombination>{screenKey});
            // The refused id names nothing: giving it back touches no other key.
            rig.keys.unregisterHotKey(*other.id);
            EXPECT_TRUE(rig.backend->unregistrations().isEmpty());
        }
    }
}

TEST(DeferredGlobalHotKeys, OnceOpenARegistrationAnswersAsTheBackendDoes)
{
    struct Case {
        const char* name;
        bool withBackend;
        QKeyCombination key;
        GlobalHotKeyRegistration expected;
    };
    const std::vector<Case> cases{
        {"a refused key", true, otherKey, {std::nullopt, GlobalHotKeyError::keyInUse, 10}},
        {"no backend", false, screenKey, {std::nullopt, GlobalHotKeyError::noDisplay, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.withBackend);
        // Unlike a claim waiting for the open, a registration made afterwards gets the refusal in
        // its return value, with the backend's error and status.
        rig.refusals.push_back({otherKey, GlobalHotKeyError::keyInUse, 10});
        rig.keys.open();
        EXPECT_EQ(rig.keys.registerHotKey(c.key), c.expected);
    }
    Rig rig;
    rig.keys.open();
    const GlobalHotKeyRegistration screen = rig.keys.registerHotKey(screenKey);
    ASSERT_TRUE(screen.ok());
    ASSERT_NE(rig.backend, nullptr);
    EXPECT_EQ(rig.backend->registeredKeys(), QList<QKeyCombination>{screenKey});
    ASSERT_TRUE(rig.backend->press(screenKey));
    EXPECT_EQ(rig.activated, std::vector<quint32>{*screen.id});
}
