// The agent host's credential in the keychain, over the in-memory keychain
// and over a keychain that answers each call as a case asks.
#include "agents/T3ReplyKeychain.h"
#include "agents/T3ReplyError.h"
#include "foundation/Json.h"
#include "platform/memory/MemoryKeychain.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTime>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>

using namespace pierlane;

namespace {

// The tests seed and check the raw keychain item under this service and account, so both strings
// have to match the pair the store writes. If they drift apart, an item seeded by a test is no
// longer the one the store finds.
const QString storeService = QStringLiteral("com.pierlane.t3-reply.v1");
const QString storeAccount = QStringLiteral("paired-loopback-host");

// Cases vary the token, and sometimes the endpoint, while the environment and the expiry stay
// fixed. The expiry is given in UTC, so the encoded number does not depend on the time zone of the
// machine running the tests.
T3ReplyCredential storeCredential(const char* token, const char* endpoint = "http://127.0.0.1:3773")
{
    return T3ReplyCredential{T3ReplyEndpoint(QString::fromLatin1(endpoint)), QStringLiteral("env-7f3a"),
                             QString::fromLatin1(token),
                             QDateTime(QDate(2026, 12, 19), QTime(12, 0), Qt::UTC)};
}

// How a throwing call ended.
enum class StoreEnd { returned, credentialUnavailable, invalidEndpoint, decodeError, encodeError };

// Turns the outcome of a call into a value, so table cases can compare it with EXPECT_EQ. An
// exception of a type not listed here is not caught and passes on to the caller.
StoreEnd storeEndOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const T3ReplyException& e) {
        if (e.error() == T3ReplyError::credentialUnavailable)
            return StoreEnd::credentialUnavailable;
        if (e.error() == T3ReplyError::invalidEndpoint)
            return StoreEnd::invalidEndpoint;
        // Any other T3ReplyError is recorded as a failure and then falls through to returned. The
        // test therefore fails even where the case expected returned.
        ADD_FAILURE() << "another failure: " << e.what();
    } catch (const JsonDecodeError&) {
        return StoreEnd::decodeError;
    } catch (const T3ReplyCredentialEncodingError&) {
        return StoreEnd::encodeError;
    }
    return StoreEnd::returned;
}

// The in-memory keychain, with its answers overridable per call, counting
// every call that could have asked the user to unlock a keyring.
class ScriptedKeychain : public MemoryKeychain {
public:
    // An unset answer lets the call through to the in-memory items. A set one is returned as it
    // stands and the items are not touched, so a scripted success would store or delete nothing.
    std::optional<KeychainStatus> findAnswer, updateAnswer, addAnswer, deleteAnswer;
    // Raised only by the four overrides without the WithoutPrompt suffix. A store that keeps to
    // the WithoutPrompt calls leaves it at zero.
    int promptingCalls = 0;
    // Counts additions tried, not items stored: a scripted refusal is counted as well.
    int adds = 0;
    bool keepsItems = true;
    // Only changes what locked() reports. It makes no call fail, so a case that wants a locked
    // keyring to refuse must also set an answer.
    bool lockedNow = false;

    KeychainStatus addGenericPassword(const KeychainItem& item) override
    {
        ++promptingCalls;
        return MemoryKeychain::addGenericPassword(item);
    }
    KeychainLookup findGenericPassword(const QString& service, const QString& account) override
    {
        ++promptingCalls;
        return MemoryKeychain::findGenericPassword(service, account);
    }
    KeychainStatus updateGenericPassword(const QString& service, const QString& account,
                                         const QByteArray& secret) override
    {
        ++promptingCalls;
        return MemoryKeychain::updateGenericPassword(service, account, secret);
    }
    KeychainStatus deleteGenericPassword(const QString& service, const QString& account) override
    {
        ++promptingCalls;
        return MemoryKeychain::deleteGenericPassword(service, account);
    }
    KeychainStatus addGenericPasswordWithoutPrompt(const KeychainItem& item) override
    {
        ++adds;
        // The base method is named with its class, which bypasses virtual dispatch. An unqualified
        // addGenericPassword would land in the override above and count this call as a prompting
        // one. The other WithoutPrompt overrides do the same.
        return addAnswer ? *addAnswer : MemoryKeychain::addGenericPassword(item);
    }
    KeychainLookup findGenericPasswordWithoutPrompt(const QString& service, const QString& account) override
    {
        // A scripted lookup carries a status but never an item, so it can stand for a refusal or a
        // missing item, not for a found one.
        if (findAnswer)
            return {*findAnswer, std::nullopt};
        return MemoryKeychain::findGenericPassword(service, account);
    }
    KeychainStatus updateGenericPasswordWithoutPrompt(const QString& service, const QString& account,
                                                      const QByteArray& secret) override
    {
        return updateAnswer ? *updateAnswer : MemoryKeychain::updateGenericPassword(service, account, secret);
    }
    KeychainStatus deleteGenericPasswordWithoutPrompt(const QString& service, const QString& account) override
    {
        return deleteAnswer ? *deleteAnswer : MemoryKeychain::deleteGenericPassword(service, account);
    }
    bool persistent() const override { return keepsItems; }
    bool locked() const override { return lockedNow; }
};

} // namespace

TEST(T3ReplyKeychainTest, aRefusalOfALockedKeyringIsToldApartUntilACallSucceeds)
{
    ScriptedKeychain keychain;
    T3ReplyKeychain store(keychain);
    EXPECT_FALSE(store.locked());
    keychain.lockedNow = true;
    // Both settings are needed: the scripted failure makes the save throw, and lockedNow lets the
    // store tell that refusal from an ordinary one.
    keychain.updateAnswer = KeychainStatus::failure;
    EXPECT_THROW(store.save(storeCredential("tok-1")), T3ReplyException);
    EXPECT_TRUE(store.locked());
    // A refused update must not be followed by an addition. Here an addition would have succeeded,
    // since addAnswer is unset, and would have left an item behind.
    EXPECT_TRUE(keychain.items().isEmpty());
    // Unlocked again: the next save goes through and the store says so.
    keychain.lockedNow = false;
    keychain.updateAnswer.reset();
    // With the answer reset, the update reaches the empty in-memory keychain and finds no item, so
    // this save goes on to add one.
    store.save(storeCredential("tok-1"));
    EXPECT_FALSE(store.locked());
    // Refused while the keyring is open: a refusal, not a lock.
    keychain.findAnswer = KeychainStatus::failure;
    EXPECT_THROW(store.load(), T3ReplyException);
    EXPECT_FALSE(store.locked());
}

TEST(T3ReplyKeychainTest, aSavedCredentialIsOneItemHoldingItsJson)
{
    MemoryKeychain keychain;
    T3ReplyKeychain store(keychain);
    // A missing item is an empty result, not an exception.
    EXPECT_EQ(store.load(), std::nullopt);

    store.save(storeCredential("tok-1"));
    ASSERT_EQ(keychain.items().size(), 1);
    const KeychainItem item = keychain.items().front();
    EXPECT_EQ(item.service, storeService);
    EXPECT_EQ(item.account, storeAccount);
    EXPECT_EQ(item.label, QString());
    EXPECT_EQ(item.access, std::nullopt);
    const QJsonObject json = QJsonDocument::fromJson(item.secret).object();
    // Compared as a parsed object, so key order and spacing in the stored bytes do not matter, but
    // an extra or missing key does. The expiry is in seconds from 2001-01-01 UTC: 9,483 days to
    // 2026-12-19 make 819,331,200, and 43,200 more for noon give 819,374,400.
    EXPECT_EQ(json, (QJsonObject{{QStringLiteral("endpoint"), QStringLiteral("http://127.0.0.1:3773")},
                                 {QStringLiteral("environmentID"), QStringLiteral("env-7f3a")},
                                 {QStringLiteral("token"), QStringLiteral("tok-1")},
                                 {QStringLiteral("expiresAt"), 819374400.0}}));

    const std::optional<T3ReplyCredential> loaded = store.load();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->endpoint, T3ReplyEndpoint(QStringLiteral("http://127.0.0.1:3773")));
    EXPECT_EQ(loaded->environmentID, QStringLiteral("env-7f3a"));
    EXPECT_EQ(loaded->token, QStringLiteral("tok-1"));
    EXPECT_EQ(loaded->expiresAt, QDateTime(QDate(2026, 12, 19), QTime(12, 0), Qt::UTC));
}

TEST(T3ReplyKeychainTest, savingAgainReplacesTheDataInPlaceAndKeepsTheItemsOtherAttributes)
{
    MemoryKeychain keychain;
    const KeychainAccess access{QStringLiteral("older"), QStringLiteral("/usr/bin/pierlane"), QStringLiteral("ab12")};
    // Put in directly, with a label and access that the store itself would leave empty. If a save
    // deleted and added the item again instead of updating it, both would be lost.
    ASSERT_EQ(keychain.addGenericPassword({storeService, storeAccount, QStringLiteral("Older"), "old", access}),
              KeychainStatus::success);
    T3ReplyKeychain store(keychain);
    store.save(storeCredential("tok-1"));
    // The second save changes token and endpoint together, so the load below shows that the whole
    // credential was replaced. The endpoint is an IPv6 loopback address, which has to come back
    // with its brackets and port.
    store.save(storeCredential("tok-2", "http://[::1]:4000"));
    ASSERT_EQ(keychain.items().size(), 1);
    EXPECT_EQ(keychain.items().front().label, QStringLiteral("Older"));
    EXPECT_EQ(keychain.items().front().access, access);
    const std::optional<T3ReplyCredential> loaded = store.load();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->token, QStringLiteral("tok-2"));
    EXPECT_EQ(loaded->endpoint.absoluteString(), QStringLiteral("http://[::1]:4000"));
}

TEST(T3ReplyKeychainTest, removingSucceedsWithOrWithoutAnItem)
{
    MemoryKeychain keychain;
    // Shares the store's account and differs only in service, so a removal that matched on the
    // account alone would take this item too.
    ASSERT_EQ(keychain.addGenericPassword({QStringLiteral("other"), storeAccount, QString(), "keep", std::nullopt}),
              KeychainStatus::success);
    T3ReplyKeychain store(keychain);
    EXPECT_EQ(storeEndOf([&] { store.remove(); }), StoreEnd::returned);
    store.save(storeCredential("tok-1"));
    EXPECT_EQ(storeEndOf([&] { store.remove(); }), StoreEnd::returned);
    EXPECT_EQ(store.load(), std::nullopt);
    EXPECT_EQ(storeEndOf([&] { store.remove(); }), StoreEnd::returned);
    // Only its own item went.
    ASSERT_EQ(keychain.items().size(), 1);
    EXPECT_EQ(keychain.items().front().service, QStringLiteral("other"));
}

TEST(T3ReplyKeychainTest, storedDataIsDecodedOnlyWithinItsLimitAndItsErrorsPassUnchanged)
{
    const QByteArray valid = "{\"endpoint\":\"http://127.0.0.1:3773\",\"environmentID\":\"e\",\"token\":\"t\","
                             "\"expiresAt\":819374400}";
    struct Case {
        const char* name;
        QByteArray data;
        StoreEnd end;
    };
    // Padding with trailing spaces keeps the JSON valid, so the two padded cases differ only in
    // size: 32,768 bytes still load and one more is refused. That refusal is
    // credentialUnavailable, while data within the limit that cannot be decoded gives decodeError.
    const std::vector<Case> cases = {
        {"valid", valid, StoreEnd::returned},
        {"valid, padded to 32,768 bytes", valid + QByteArray(32768 - valid.size(), ' '), StoreEnd::returned},
        {"valid, padded to 32,769 bytes", valid + QByteArray(32769 - valid.size(), ' '),
         StoreEnd::credentialUnavailable},
        {"empty", QByteArray(), StoreEnd::decodeError},
        {"not JSON", "paired", StoreEnd::decodeError},
        {"no expiry", "{\"endpoint\":\"http://127.0.0.1:3773\",\"environmentID\":\"e\",\"token\":\"t\"}",
         StoreEnd::decodeError},
        {"an expiry past year 9999",
         "{\"endpoint\":\"http://127.0.0.1:3773\",\"environmentID\":\"e\",\"token\":\"t\",\"expiresAt\":1e300}",
         StoreEnd::decodeError},
        {"an address off this machine",
         "{\"endpoint\":\"http://192.168.1.9:3773\",\"environmentID\":\"e\",\"token\":\"t\",\"expiresAt\":819374400}",
         StoreEnd::invalidEndpoint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryKeychain keychain;
        ASSERT_EQ(keychain.addGenericPassword({storeService, storeAccount, QString(), c.data, std::nullopt}),
                  KeychainStatus::success);
        T3ReplyKeychain store(keychain);
        std::optional<T3ReplyCredential> loaded;
        EXPECT_EQ(storeEndOf([&] { loaded = store.load(); }), c.end);
        // The assignment inside the lambda is not reached when load throws, so loaded stays empty
        // then. On a normal return it must hold a value, which rules out bad data being passed off
        // as no item.
        EXPECT_EQ(loaded.has_value(), c.end == StoreEnd::returned);
        // A failed load leaves the item as it was.
        ASSERT_EQ(keychain.items().size(), 1);
        EXPECT_EQ(keychain.items().front().secret, c.data);
    }
}

TEST(T3ReplyKeychainTest, everyRefusalOfTheKeychainIsCredentialUnavailable)
{
    struct Case {
        const char* name;
        // Scripted answers come first, in the order find, update, add, remove; the expected ends
        // follow as load, save, removal. An empty entry leaves that call to the in-memory
        // keychain.
        std::optional<KeychainStatus> find, update, add, remove;
        StoreEnd load, save, removal;
        int adds; // additions the save tried
    };
    const KeychainStatus failure = KeychainStatus::failure;
    const KeychainStatus missing = KeychainStatus::itemNotFound;
    // The save updates first and adds only on itemNotFound. With nothing scripted, the empty
    // keychain reports no item and one addition follows; with update set to failure, the count
    // stays 0. A duplicateItem from the addition ends the save as credentialUnavailable after that
    // one try, with no second update. For load and remove, itemNotFound counts as a normal return.
    const std::vector<Case> cases = {
        {"everything answers", {}, {}, {}, {}, StoreEnd::returned, StoreEnd::returned, StoreEnd::returned, 1},
        {"locked or unreachable", failure, failure, failure, failure, StoreEnd::credentialUnavailable,
         StoreEnd::credentialUnavailable, StoreEnd::credentialUnavailable, 0},
        {"the update refused, nothing added", {}, failure, {}, {}, StoreEnd::returned,
         StoreEnd::credentialUnavailable, StoreEnd::returned, 0},
        {"no item, the addition refused", {}, missing, failure, {}, StoreEnd::returned,
         StoreEnd::credentialUnavailable, StoreEnd::returned, 1},
        {"no item, and one appeared meanwhile", {}, missing, KeychainStatus::duplicateItem, {}, StoreEnd::returned,
         StoreEnd::credentialUnavailable, StoreEnd::returned, 1},
        {"nothing found, nothing removed", missing, {}, {}, missing, StoreEnd::returned, StoreEnd::returned,
         StoreEnd::returned, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedKeychain keychain;
        keychain.findAnswer = c.find;
        keychain.updateAnswer = c.update;
        keychain.addAnswer = c.add;
        keychain.deleteAnswer = c.remove;
        T3ReplyKeychain store(keychain);
        // The save runs first, so in the unscripted case the load and the removal after it work on
        // a real item.
        EXPECT_EQ(storeEndOf([&] { store.save(storeCredential("tok")); }), c.save);
        EXPECT_EQ(keychain.adds, c.adds);
        EXPECT_EQ(storeEndOf([&] { store.load(); }), c.load);
        EXPECT_EQ(storeEndOf([&] { store.remove(); }), c.removal);
        // No call of the store could have shown an unlock prompt.
        EXPECT_EQ(keychain.promptingCalls, 0);
    }
}

TEST(T3ReplyKeychainTest, aCredentialThatCannotBeEncodedLeavesTheKeychainAlone)
{
    MemoryKeychain keychain;
    // The secret is not JSON and has no need to be: the test only checks that these bytes survive
    // the failed save.
    ASSERT_EQ(keychain.addGenericPassword({storeService, storeAccount, QString(), "earlier", std::nullopt}),
              KeychainStatus::success);
    T3ReplyKeychain store(keychain);
    struct Case {
        const char* name;
        QDateTime expiresAt;
    };
    // A default QDateTime is invalid and has no number to encode. The second date is valid for Qt
    // but lies beyond year 9999, the same bound that decoding applies to a stored expiry.
    const std::vector<Case> cases = {
        {"no moment", QDateTime()},
        {"past year 9999", QDateTime(QDate(12000, 1, 1), QTime(0, 0), Qt::UTC)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T3ReplyCredential credential = storeCredential("tok");
        credential.expiresAt = c.expiresAt;
        EXPECT_EQ(storeEndOf([&] { store.save(credential); }), StoreEnd::encodeError);
        ASSERT_EQ(keychain.items().size(), 1);
        EXPECT_EQ(keychain.items().front().secret, QByteArray("earlier"));
    }
}

TEST(T3ReplyKeychainTest, saysWhetherASavedCredentialOutlivesTheProcess)
{
    MemoryKeychain sessionOnly;
    EXPECT_FALSE(T3ReplyKeychain(sessionOnly).persistent());
    ScriptedKeychain keyring;
    EXPECT_TRUE(T3ReplyKeychain(keyring).persistent());
    // The same keychain now gives the other answer, so the store has to report what its keychain
    // says and not a fixed value.
    keyring.keepsItems = false;
    EXPECT_FALSE(T3ReplyKeychain(keyring).persistent());
}

TEST(T3ReplyKeychainTest, opensTheKeychainOnAWorkerAndIsReadyOnALaterTurnOfTheCaller)
{
    // A keyring that does not answer holds its first call for the bus's
    // whole time-out: that call must not be made on the main thread.
    class ThreadNotingKeychain final : public MemoryKeychain {
    public:
        bool persistent() const override
        {
            askedOn = QThread::currentThread();
            return true;
        }
        // Atomic because the worker writes it while the test's thread reads it, and mutable
        // because persistent() is const. It stays null until persistent() has been called.
        mutable std::atomic<QThread*> askedOn = nullptr;
    };
    ThreadNotingKeychain keychain;
    T3ReplyKeychain store(keychain);
    bool ready = false;
    store.open([&] { ready = true; });
    // No events have been processed since open was called, so a callback run inside open itself
    // would be caught here.
    EXPECT_FALSE(ready);
    QDeadlineTimer deadline(10'000);
    // The callback arrives through this thread's event loop, so events must be processed for ready
    // to change. The ten-second deadline makes a callback that never comes fail the assertion
    // below instead of hanging the run.
    while (!ready && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(ready);
    // Checked first, because a null pointer would also differ from the current thread and let the
    // next check pass without the keychain having been asked.
    ASSERT_NE(keychain.askedOn.load(), nullptr);
    EXPECT_NE(keychain.askedOn.load(), QThread::currentThread());
}
