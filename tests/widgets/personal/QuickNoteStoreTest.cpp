// The quick note's store: what reaches the user defaults and when. The pause
// before a write is shortened; edits made in one turn of the event loop are
// a burst the pause cannot split.
#include "widgets/personal/QuickNoteStore.h"

#include "platform/linux/SettingsUserDefaults.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace pierlane;

namespace {

constexpr int quickNoteTestDelayMs = 40;

// Defaults that remember every write and every read.
class QuickNoteRecordingDefaults : public MemoryUserDefaults {
public:
    QVariant value(const QString& key) const override
    {
        ++reads;
        return MemoryUserDefaults::value(key);
    }
    void setValue(const QString& key, const QVariant& value) override
    {
        writes.push_back(value.toString());
        MemoryUserDefaults::setValue(key, value);
    }
    mutable int reads = 0;
    std::vector<QString> writes;
};

bool quickNoteSaveRan(const QuickNoteStore& store)
{
    return pierlane::testsupport::waitUntil([&] { return !store.savePending(); }, 5000);
}

} // namespace

TEST(QuickNoteStore, WritesFollowTheEditsAndThePauses)
{
    struct Case {
        const char* name;
        std::function<void(QuickNoteStore&)> act;
        std::vector<QString> writes;
        QString stored;
    };
    const auto type = [](QuickNoteStore& store, const QStringList& texts) {
        for (const QString& text : texts)
            store.setNote(text);
    };
    const Case cases[] = {
        {"a burst gives one write of its last text after the pause",
         [&](QuickNoteStore& store) {
             type(store, {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc")});
             EXPECT_TRUE(store.savePending());
             ASSERT_TRUE(quickNoteSaveRan(store));
         },
         {QStringLiteral("abc")}, QStringLiteral("abc")},
        {"edits after a pause are written again",
         [&](QuickNoteStore& store) {
             store.setNote(QStringLiteral("a"));
             ASSERT_TRUE(quickNoteSaveRan(store));
             type(store, {QStringLiteral("ab"), QStringLiteral("abc")});
             ASSERT_TRUE(quickNoteSaveRan(store));
         },
         {QStringLiteral("a"), QStringLiteral("abc")}, QStringLiteral("abc")},
        {"closing soon after typing writes at once and cancels the scheduled write",
         [&](QuickNoteStore& store) {
             type(store, {QStringLiteral("a"), QStringLiteral("ab")});
             store.saveImmediately();
             EXPECT_FALSE(store.savePending());
             QCoreApplication::processEvents();
         },
         {QStringLiteral("ab")}, QStringLiteral("ab")},
        {"an emptied note is stored as the empty text",
         [&](QuickNoteStore& store) {
             type(store, {QStringLiteral("gone"), QString()});
             store.saveImmediately();
         },
         {QString()}, QString()},
        {"line breaks and spaces are kept as typed",
         [&](QuickNoteStore& store) {
             store.setNote(QStringLiteral("  two\nlines \n"));
             ASSERT_TRUE(quickNoteSaveRan(store));
         },
         {QStringLiteral("  two\nlines \n")}, QStringLiteral("  two\nlines \n")},
        {"saving without an edit writes the note as it is",
         [&](QuickNoteStore& store) { store.saveImmediately(); },
         {QString()}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuickNoteRecordingDefaults defaults;
        QuickNoteStore store(&defaults, QuickNoteStore::defaultKey, true, nullptr, quickNoteTestDelayMs);
        c.act(store);
        EXPECT_EQ(defaults.writes, c.writes);
        EXPECT_TRUE(defaults.contains(QuickNoteStore::defaultKey));
        EXPECT_EQ(defaults.stringValue(QuickNoteStore::defaultKey), c.stored);
        EXPECT_FALSE(store.savePending());
    }
}

TEST(QuickNoteStore, TheScheduledWriteStoresTheTextOfItsScheduling)
{
    QuickNoteRecordingDefaults defaults;
    QuickNoteStore store(&defaults, QStringLiteral("note"), true, nullptr, quickNoteTestDelayMs);
    store.setNote(QStringLiteral("first"));
    ASSERT_TRUE(quickNoteSaveRan(store));
    // Each edit restarts the pause, and the last edit's text is the one
    // written.
    store.setNote(QStringLiteral("second"));
    store.setNote(QStringLiteral("third"));
    ASSERT_TRUE(quickNoteSaveRan(store));
    EXPECT_EQ(defaults.writes, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("third")}));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("note")), QStringLiteral("third"));
    EXPECT_FALSE(defaults.contains(QuickNoteStore::defaultKey)) << "only the store's own key is written";
}

TEST(QuickNoteStore, StartsFromTheStoredTextReadOnce)
{
    struct Case {
        const char* name;
        std::optional<QVariant> stored;
        QString note;
    };
    const Case cases[] = {
        {"stored text", QVariant(QStringLiteral("milk\neggs")), QStringLiteral("milk\neggs")},
        {"nothing stored", std::nullopt, QString()},
        {"empty text stored", QVariant(QString()), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuickNoteRecordingDefaults defaults;
        if (c.stored)
            defaults.setValue(QuickNoteStore::defaultKey, *c.stored);
        defaults.writes.clear();
        QuickNoteStore store(&defaults, QuickNoteStore::defaultKey, true);
        EXPECT_EQ(store.note(), c.note);
        // A later change of the defaults by anyone else is not seen.
        defaults.setValue(QuickNoteStore::defaultKey, QStringLiteral("changed elsewhere"));
        EXPECT_EQ(store.note(), c.note);
    }
}

TEST(QuickNoteStore, APreviewStoreNeverReadsNorWritesTheDefaults)
{
    QuickNoteRecordingDefaults defaults;
    defaults.setValue(QuickNoteStore::defaultKey, QStringLiteral("the real note"));
    defaults.writes.clear();
    defaults.reads = 0;
    QuickNoteStore preview(&defaults, QuickNoteStore::defaultKey, false, nullptr, quickNoteTestDelayMs);
    EXPECT_EQ(preview.note(), QString());
    preview.setNote(QStringLiteral("draft in a preview"));
    EXPECT_FALSE(preview.savePending());
    preview.saveImmediately();
    QCoreApplication::processEvents();
    EXPECT_EQ(preview.note(), QStringLiteral("draft in a preview"));
    EXPECT_TRUE(defaults.writes.empty());
    EXPECT_EQ(defaults.reads, 0);
    EXPECT_EQ(defaults.stringValue(QuickNoteStore::defaultKey), QStringLiteral("the real note"));
}

TEST(QuickNoteStore, ANoteOfSeveralLinesComesBackFromTheDefaultsFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("defaults.ini"));
    const QString note = QStringLiteral("call \"Ann\" = 5;\n\tthen ✨ tea, [later]\n");
    {
        SettingsUserDefaults defaults(file);
        QuickNoteStore store(&defaults, QuickNoteStore::defaultKey, true, nullptr, quickNoteTestDelayMs);
        store.setNote(note);
        store.saveImmediately();
    }
    SettingsUserDefaults reopened(file);
    QuickNoteStore store(&reopened, QuickNoteStore::defaultKey, true);
    EXPECT_EQ(store.note(), note);
}

TEST(QuickNoteStore, CountsOnlyRealChanges)
{
    MemoryUserDefaults defaults;
    QuickNoteStore store(&defaults, QuickNoteStore::defaultKey, true, nullptr, quickNoteTestDelayMs);
    const quint64 start = store.revision();
    store.setNote(QString());
    EXPECT_EQ(store.revision(), start);
    store.setNote(QStringLiteral("x"));
    EXPECT_EQ(store.revision(), start + 1);
    store.setNote(QStringLiteral("x"));
    EXPECT_EQ(store.revision(), start + 1);
    store.saveImmediately();
}
