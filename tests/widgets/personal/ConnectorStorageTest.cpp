/*
 * Tests how the GitHub token is kept in a keychain, and how token and cache file jobs are queued
 * behind the storage class. The keychain tests call the connector directly on an in-memory
 * keychain that counts changes and can refuse them, which shows not only the final item but also
 * how it got there. The storage test then runs saves, writes, reads and clears through the queue,
 * and depends on their running in the order they were asked for.
 */
#include "widgets/personal/ConnectorStorage.h"

#include "platform/memory/MemoryKeychain.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// An in-memory keychain that counts its changes and can refuse some of them.
class CountingKeychain : public MemoryKeychain {
public:
    KeychainStatus addGenericPassword(const KeychainItem& item) override
    {
        // Counted before the refusal is looked at, so the counters show attempts and not
        // successes. The tests of failed repairs need this.
        ++adds;
        return refuseAdd ? *refuseAdd : MemoryKeychain::addGenericPassword(item);
    }
    KeychainStatus updateGenericPassword(const QString& s, const QString& a, const QByteArray& secret) override
    {
        ++updates;
        return refuseUpdate ? *refuseUpdate : MemoryKeychain::updateGenericPassword(s, a, secret);
    }
    KeychainStatus deleteGenericPassword(const QString& s, const QString& a) override
    {
        ++deletes;
        return MemoryKeychain::deleteGenericPassword(s, a);
    }
    KeychainStatus relabelGenericPassword(const QString& s, const QString& a, const QString& label,
                                          const std::optional<KeychainAccess>& access) override
    {
        ++relabels;
        return refuseRelabel ? KeychainStatus::failure : MemoryKeychain::relabelGenericPassword(s, a, label, access);
    }

    int adds = 0;
    int updates = 0;
    int deletes = 0;
    int relabels = 0;
    // While empty, calls go through to the in-memory keychain. Once set, its status is returned
    // and the stored items stay as they were.
    std::optional<KeychainStatus> refuseAdd;
    std::optional<KeychainStatus> refuseUpdate;
    // A refused relabel reports a general failure; unlike adds and updates, the status can't be
    // chosen.
    bool refuseRelabel = false;
};

// What a repaired or newly saved item must carry. Its first string is also the label the tests
// expect on the item.
const KeychainAccess connectorTestAccess{QStringLiteral("PierLane GitHub"), QStringLiteral("/opt/pierlane/pierlane"),
                                         QStringLiteral("ab12")};

ConnectorKeychain::AccessProvider connectorAccess()
{
    return [] { return std::optional<KeychainAccess>(connectorTestAccess); };
}

// An item without access data, as if something else had stored it. The label decides what a read
// does with it: with "PierLane GitHub" it is left alone, with another label or none it is
// repaired.
KeychainItem untrustedConnectorItem(const QByteArray& secret, const QString& label)
{
    return KeychainItem{QStringLiteral("local.pierlane.connectors"), QStringLiteral("github"), label, secret, std::nullopt};
}

QByteArray readConnectorFile(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that can't be opened apart from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(ConnectorKeychainTest, savingCreatesOneTrustedItemAndSkipsTheSameToken)
{
    CountingKeychain keychain;
    ConnectorKeychain connector(&keychain, connectorAccess());
    // save() returns an error or nothing, so an empty optional means success.
    EXPECT_FALSE(connector.save(QStringLiteral("tok-1")).has_value());
    ASSERT_EQ(keychain.items().size(), 1);
    const KeychainItem item = keychain.items().front();
    EXPECT_EQ(item.service, QStringLiteral("local.pierlane.connectors"));
    EXPECT_EQ(item.account, QStringLiteral("github"));
    EXPECT_EQ(item.label, QStringLiteral("PierLane GitHub"));
    EXPECT_EQ(item.secret, QByteArray("tok-1"));
    EXPECT_EQ(item.access, connectorTestAccess);
    // Adds and updates are summed because the first save may try one before the other. What
    // matters is that the sum stays the same when the same token is saved again.
    const int writes = keychain.adds + keychain.updates;

    EXPECT_FALSE(connector.save(QStringLiteral("tok-1")).has_value());
    EXPECT_EQ(keychain.adds + keychain.updates, writes);

    EXPECT_FALSE(connector.save(QStringLiteral("tok-2")).has_value());
    EXPECT_EQ(connector.token(), QStringLiteral("tok-2"));
    EXPECT_EQ(keychain.items().size(), 1);
}

TEST(ConnectorKeychainTest, refusedWritesCarryTheirStatus)
{
    // An update can only be refused where an item exists, and an add is only reached where none
    // does, so itemExists picks the path under test. A general failure must come back as
    // notAvailableStatus, while a duplicate keeps a status of its own.
    const struct {
        const char* name;
        bool itemExists;
        std::optional<KeychainStatus> refuseUpdate;
        std::optional<KeychainStatus> refuseAdd;
        qint32 status;
    } cases[] = {
        {"updateRefused", true, KeychainStatus::failure, std::nullopt, ConnectorKeychain::notAvailableStatus},
        {"addRefused", false, std::nullopt, KeychainStatus::failure, ConnectorKeychain::notAvailableStatus},
        {"addDuplicate", false, std::nullopt, KeychainStatus::duplicateItem, ConnectorKeychain::duplicateItemStatus},
    };
    for (const auto& c : cases) {
        CountingKeychain keychain;
        // Calling the base class directly puts the item in place without touching the counters or
        // the refusals.
        if (c.itemExists)
            keychain.MemoryKeychain::addGenericPassword(untrustedConnectorItem("old", QStringLiteral("PierLane GitHub")));
        keychain.refuseUpdate = c.refuseUpdate;
        keychain.refuseAdd = c.refuseAdd;
        ConnectorKeychain connector(&keychain, connectorAccess());
        const std::optional<GitHubError> error = connector.save(QStringLiteral("new"));
        ASSERT_TRUE(error.has_value()) << c.name;
        EXPECT_EQ(*error, GitHubError::keychain(c.status)) << c.name;
    }
    // Without a keychain a save must report an error and a read must give nothing, and neither may
    // crash.
    ConnectorKeychain none(nullptr, {});
    EXPECT_TRUE(none.save(QStringLiteral("t")).has_value());
    EXPECT_FALSE(none.token().has_value());
}

TEST(ConnectorKeychainTest, untrustedItemIsRelabelledInPlaceOnRead)
{
    // A missing label and a foreign one both call for the repair.
    for (const QString& label : {QString(), QStringLiteral("Someone else")}) {
        CountingKeychain keychain;
        keychain.MemoryKeychain::addGenericPassword(untrustedConnectorItem("tok-9", label));
        ConnectorKeychain connector(&keychain, connectorAccess());
        EXPECT_EQ(connector.token(), QStringLiteral("tok-9"));
        ASSERT_EQ(keychain.items().size(), 1);
        EXPECT_EQ(keychain.items().front().label, QStringLiteral("PierLane GitHub"));
        EXPECT_EQ(keychain.items().front().access, connectorTestAccess);
        EXPECT_EQ(keychain.items().front().secret, QByteArray("tok-9"));
        // The repair changes the item where it is. Deleting and adding it again would leave a
        // moment with no token stored, and a failed add would then lose it.
        EXPECT_EQ(keychain.deletes, 0);
        // Trusted now: later reads change nothing.
        EXPECT_EQ(connector.token(), QStringLiteral("tok-9"));
        EXPECT_EQ(keychain.relabels, 1);
    }
}

TEST(ConnectorKeychainTest, failedRepairKeepsTheOldItemAndIsNotRetriedPerRead)
{
    CountingKeychain keychain;
    keychain.MemoryKeychain::addGenericPassword(untrustedConnectorItem("tok-keep", QString()));
    // Adds are refused as well as relabels, so a repair that fell back on deleting and adding
    // would lose the token and fail the checks below.
    keychain.refuseRelabel = true;
    keychain.refuseAdd = KeychainStatus::failure;
    ConnectorKeychain connector(&keychain, connectorAccess());
    for (int read = 0; read < 3; ++read)
        EXPECT_EQ(connector.token(), QStringLiteral("tok-keep"));
    ASSERT_EQ(keychain.items().size(), 1);
    EXPECT_EQ(keychain.items().front().secret, QByteArray("tok-keep"));
    EXPECT_EQ(keychain.deletes, 0);
    // Three reads but one attempt: the connector remembers that the repair failed, and still
    // returns the token each time.
    EXPECT_EQ(keychain.relabels, 1);
}

TEST(ConnectorKeychainTest, trustedItemIsNeverRewrittenByARead)
{
    CountingKeychain keychain;
    // Only the label matches here, as the item has no access data. That is enough for a read to
    // leave it alone.
    keychain.MemoryKeychain::addGenericPassword(untrustedConnectorItem("tok", QStringLiteral("PierLane GitHub")));
    ConnectorKeychain connector(&keychain, connectorAccess());
    EXPECT_EQ(connector.token(), QStringLiteral("tok"));
    EXPECT_EQ(keychain.relabels + keychain.adds + keychain.updates + keychain.deletes, 0);
}

TEST(ConnectorKeychainTest, secretThatIsNotUtf8ReadsAsNothing)
{
    CountingKeychain keychain;
    // The bytes FF and FE can't occur in UTF-8, so the secret has no text form. It must read as no
    // token, not as replacement characters.
    keychain.MemoryKeychain::addGenericPassword(untrustedConnectorItem("\xff\xfe", QStringLiteral("PierLane GitHub")));
    ConnectorKeychain connector(&keychain, connectorAccess());
    EXPECT_FALSE(connector.token().has_value());
}

TEST(ConnectorStorageTest, jobsRunInOrderAndResultsComeBack)
{
    QTemporaryDir dir;
    // Neither folder in this path exists yet, so the first write has to create both.
    const QString file = dir.path() + QStringLiteral("/deeper/PierLane/github-activity.json");
    CountingKeychain keychain;
    ConnectorStorage storage(&keychain, connectorAccess());

    // The outer optional tells whether the callback has run, the inner one holds the error if
    // there was one. One level couldn't tell "not answered yet" from "saved without error".
    std::optional<std::optional<GitHubError>> saved;
    storage.saveToken(QStringLiteral("tok-s"), [&](std::optional<GitHubError> error) { saved = error; });
    storage.write("first", file);
    storage.write("second", file);
    bool flushed = false;
    // The flush is queued behind the save and both writes, so when its callback runs they are
    // finished, and the file must hold the later text.
    storage.flush([&] { flushed = true; });
    ASSERT_TRUE(waitUntil([&] { return flushed; }));
    ASSERT_TRUE(saved.has_value());
    EXPECT_FALSE(saved->has_value());
    EXPECT_EQ(readConnectorFile(file), QByteArray("second"));

    std::optional<std::optional<QString>> token;
    storage.token([&](std::optional<QString> value) { token = value; });
    ASSERT_TRUE(waitUntil([&] { return token.has_value(); }));
    EXPECT_EQ(*token, QStringLiteral("tok-s"));

    storage.clear(file);
    // Without the reset the next wait would end at once on the earlier answer.
    token.reset();
    // Asked for after the clear, so this answer also proves that the clear has finished and the
    // file can be checked.
    storage.token([&](std::optional<QString> value) { token = value; });
    ASSERT_TRUE(waitUntil([&] { return token.has_value(); }));
    EXPECT_FALSE(token->has_value());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(keychain.items().isEmpty());

    // Clearing again with nothing there is harmless; a later write recreates the folder.
    storage.clear(file);
    QDir(dir.path() + QStringLiteral("/deeper")).removeRecursively();
    storage.write("third", file);
    // Blocks until the queued jobs are done, so the file can be read on the next line without
    // waiting for a callback.
    storage.waitForDone();
    EXPECT_EQ(readConnectorFile(file), QByteArray("third"));
}

} // namespace
