/*
 * Runs one set of checks against both the file-backed and the in-memory user defaults, then covers
 * what concerns the file alone and the conversions of stored values. The UserDefaultsBackends
 * fixture takes an index into backends() and makes that backend in a fresh folder, so a TEST_P
 * body sees only the UserDefaults interface. The SettingsUserDefaults tests follow a value from
 * setValue to the disk, which it reaches when the event loop runs, when synchronize is called or
 * when the object is closed. They check this by opening the path again or by reading its raw
 * bytes.
 */
#include "platform/UserDefaults.h"
#include "platform/linux/SettingsUserDefaults.h"
#include "platform/memory/MemoryUserDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>
#include <functional>
#include <memory>

using namespace pierlane;

namespace {

// `make` gets a folder that the backend may keep files in; the in-memory one ignores it. `name`
// ends up in the test names, so it may hold only letters, digits and underscores.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<UserDefaults>(const QString& folder)> make;
};

// The list is built on the first call, so it is ready whenever googletest asks for a name,
// whatever the order in which other statics are set up.
const std::vector<Backend>& backends()
{
    static const std::vector<Backend> list = {
        {"settings",
         [](const QString& folder) {
             return std::make_unique<SettingsUserDefaults>(folder + QStringLiteral("/defaults.ini"));
         }},
        {"memory", [](const QString&) { return std::make_unique<MemoryUserDefaults>(); }},
    };
    return list;
}

class UserDefaultsBackends : public ::testing::TestWithParam<size_t> {
protected:
    // The parameter is a position in backends(), not a backend, so the list and the range given to
    // INSTANTIATE_TEST_SUITE_P have to agree.
    void SetUp() override { defaults = backends()[GetParam()].make(folder.path()); }

    // Declared before `defaults` so that it is destroyed after it: a backend that writes on
    // closing still finds its folder.
    QTemporaryDir folder;
    std::unique_ptr<UserDefaults> defaults;
};

// Keys that a settings file could easily mix up. QSettings takes a slash as a group separator and
// treats a backslash specially, "a%2Fb" looks like an escaped "a/b", General is the section for
// keys without a group, and two keys differ only in case. The order matters, because a test
// expects "value 2" for the third key.
const QStringList awkwardKeys = {
    QStringLiteral("clipboardManager.enabled"),
    QStringLiteral("a/b"),
    QStringLiteral("a\\b"),
    QStringLiteral("a%2Fb"),
    QStringLiteral("/leading"),
    QStringLiteral("trailing/"),
    QStringLiteral("General"),
    QStringLiteral("with space = and ; semicolon"),
    QStringLiteral("Caps.Key"),
    QStringLiteral("caps.key"),
    QStringLiteral("ünïcödé.κλειδί"),
};

} // namespace

TEST_P(UserDefaultsBackends, KeysAreStoredExactlyAsGiven)
{
    // All keys are written before the first is read, so two keys that share a place show as a
    // wrong value. If case were ignored, Caps.Key at index 8 would read back as "value 9", written
    // by caps.key.
    for (qsizetype i = 0; i < awkwardKeys.size(); ++i)
        defaults->setValue(awkwardKeys[i], QStringLiteral("value %1").arg(i));
    for (qsizetype i = 0; i < awkwardKeys.size(); ++i) {
        SCOPED_TRACE(awkwardKeys[i].toStdString());
        EXPECT_TRUE(defaults->contains(awkwardKeys[i]));
        EXPECT_EQ(defaults->stringValue(awkwardKeys[i]), QStringLiteral("value %1").arg(i));
    }
    // Neither the group nor the last component of a slashed key exists by itself.
    EXPECT_FALSE(defaults->contains(QStringLiteral("a")));
    EXPECT_FALSE(defaults->contains(QStringLiteral("b")));
    EXPECT_FALSE(defaults->contains(QStringLiteral("leading")));

    // Removing the key with the slash must leave its neighbour with the backslash alone.
    defaults->remove(QStringLiteral("a/b"));
    EXPECT_FALSE(defaults->contains(QStringLiteral("a/b")));
    EXPECT_EQ(defaults->stringValue(QStringLiteral("a\\b")), QStringLiteral("value 2"));
}

TEST_P(UserDefaultsBackends, TypedValuesRoundTrip)
{
    // Holds each byte value once, so it includes NUL, line breaks and bytes that are not valid
    // UTF-8.
    QByteArray binary;
    for (int i = 0; i < 256; ++i)
        binary.append(char(i));

    defaults->setValue(QStringLiteral("flag.on"), true);
    defaults->setValue(QStringLiteral("flag.off"), false);
    defaults->setValue(QStringLiteral("count"), 42);
    // 2 to the power of 40 does not fit in 32 bits, so a backend that goes through int would fail.
    defaults->setValue(QStringLiteral("big"), qint64(1) << 40);
    defaults->setValue(QStringLiteral("negative"), -7);
    defaults->setValue(QStringLiteral("ratio"), 0.125);
    defaults->setValue(QStringLiteral("text"), QStringLiteral("a, \"quoted\" text; with = signs"));
    defaults->setValue(QStringLiteral("empty"), QString());
    defaults->setValue(QStringLiteral("data"), binary);
    defaults->setValue(QStringLiteral("data.empty"), QByteArray());

    EXPECT_EQ(defaults->boolValue(QStringLiteral("flag.on")), true);
    EXPECT_EQ(defaults->boolValue(QStringLiteral("flag.off")), false);
    EXPECT_EQ(defaults->integerValue(QStringLiteral("count")), 42);
    EXPECT_EQ(defaults->integerValue(QStringLiteral("big")), qint64(1) << 40);
    EXPECT_EQ(defaults->integerValue(QStringLiteral("negative")), -7);
    EXPECT_EQ(defaults->doubleValue(QStringLiteral("ratio")), 0.125);
    // A whole number can also be read as a double.
    EXPECT_EQ(defaults->doubleValue(QStringLiteral("count")), 42.0);
    EXPECT_EQ(defaults->stringValue(QStringLiteral("text")), QStringLiteral("a, \"quoted\" text; with = signs"));
    EXPECT_EQ(defaults->stringValue(QStringLiteral("empty")), QString());
    // An empty text is a stored value: the key exists, unlike after a removal.
    EXPECT_TRUE(defaults->contains(QStringLiteral("empty")));
    EXPECT_EQ(defaults->dataValue(QStringLiteral("data")), binary);
    EXPECT_EQ(defaults->dataValue(QStringLiteral("data.empty")), QByteArray());

    // Absent keys and values of another kind answer nothing.
    EXPECT_EQ(defaults->boolValue(QStringLiteral("missing")), std::nullopt);
    EXPECT_EQ(defaults->integerValue(QStringLiteral("missing")), std::nullopt);
    EXPECT_EQ(defaults->doubleValue(QStringLiteral("missing")), std::nullopt);
    EXPECT_EQ(defaults->stringValue(QStringLiteral("missing")), std::nullopt);
    EXPECT_EQ(defaults->dataValue(QStringLiteral("missing")), std::nullopt);
    EXPECT_FALSE(defaults->value(QStringLiteral("missing")).isValid());
    // Text that is neither a Boolean nor a number gives no answer instead of false or 0, so a
    // caller can fall back to its own default. Text and bytes are not converted into each other
    // either.
    EXPECT_EQ(defaults->boolValue(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(defaults->integerValue(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(defaults->doubleValue(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(defaults->dataValue(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(defaults->stringValue(QStringLiteral("data")), std::nullopt);
}

TEST_P(UserDefaultsBackends, AnnouncesOnlyRealChanges)
{
    QStringList announced;
    QObject::connect(defaults.get(), &UserDefaults::changed, [&](const QString& key) { announced.append(key); });
    // Five of these seven calls are announced: the first true, the change to false, the first
    // removal, the new value 1 and its removal. Setting true again and removing an absent key
    // change nothing and stay silent.
    defaults->setValue(QStringLiteral("notch.enabled"), true);
    defaults->setValue(QStringLiteral("notch.enabled"), true);
    defaults->setValue(QStringLiteral("notch.enabled"), false);
    defaults->remove(QStringLiteral("notch.enabled"));
    defaults->remove(QStringLiteral("notch.enabled"));
    defaults->setValue(QStringLiteral("other"), 1);
    defaults->setValue(QStringLiteral("other"), QVariant()); // removes

    EXPECT_EQ(announced, (QStringList{QStringLiteral("notch.enabled"), QStringLiteral("notch.enabled"),
                                      QStringLiteral("notch.enabled"), QStringLiteral("other"),
                                      QStringLiteral("other")}));
    EXPECT_FALSE(defaults->contains(QStringLiteral("other")));
}

// The end of the range is not included, so this runs indexes 0 and 1. A backend added to the list
// is tested only once the end is raised with it.
INSTANTIATE_TEST_SUITE_P(Backends, UserDefaultsBackends, ::testing::Range<size_t>(0, 2),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // Names each run after its backend, so a failure shows "settings" or
                             // "memory" instead of a number.
                             return std::string(backends()[info.param].name);
                         });

TEST(SettingsUserDefaults, ValuesSurviveReopeningTheFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("defaults.ini"));
    // The length is given because the data starts with a NUL byte, where a plain text would end.
    // The middle looks like the marker QSettings itself writes for byte arrays and must come back
    // as ordinary content.
    const QByteArray data("\0\n@ByteArray(x)\r\xff", 17);
    {
        // The block closes this object before the file is looked at. Neither an event loop nor
        // synchronize has run, so closing alone has to save the values.
        SettingsUserDefaults defaults(path);
        defaults.setValue(QStringLiteral("clipboardManager.enabled"), true);
        defaults.setValue(QStringLiteral("dock/autohide.delay"), 0.75);
        defaults.setValue(QStringLiteral("PierLane.quickNote"), QStringLiteral("line one\nline two"));
        defaults.setValue(QStringLiteral("blob"), data);
    }
    ASSERT_TRUE(QFile::exists(path));
    SettingsUserDefaults reopened(path);
    EXPECT_EQ(reopened.boolValue(QStringLiteral("clipboardManager.enabled")), true);
    EXPECT_EQ(reopened.doubleValue(QStringLiteral("dock/autohide.delay")), 0.75);
    EXPECT_EQ(reopened.stringValue(QStringLiteral("PierLane.quickNote")), QStringLiteral("line one\nline two"));
    EXPECT_EQ(reopened.dataValue(QStringLiteral("blob")), data);

    // A slash in a key makes no group in the file.
    QSettings raw(path, QSettings::IniFormat);
    // QSettings would list a group "dock" if the slash in "dock/autohide.delay" had been stored as
    // it is.
    EXPECT_TRUE(raw.childGroups().isEmpty());

    // Writing the text the file already holds for a value is no change.
    int announcements = 0;
    // Connected only after reopening, so the count covers nothing but the two writes that follow.
    QObject::connect(&reopened, &UserDefaults::changed, [&] { ++announcements; });
    reopened.setValue(QStringLiteral("clipboardManager.enabled"), true);
    EXPECT_EQ(announcements, 0);
    reopened.setValue(QStringLiteral("clipboardManager.enabled"), false);
    EXPECT_EQ(announcements, 1);
}

TEST(SettingsUserDefaults, ChangesReachTheFileOnceTheEventLoopHasRun)
{
    // The file is written a moment after a change, by the event loop, with
    // the defaults still open: another process reading it sees the change.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("defaults.ini"));
    SettingsUserDefaults defaults(path);
    defaults.setValue(QStringLiteral("kept"), QStringLiteral("yes"));
    defaults.setValue(QStringLiteral("dropped"), 7);
    // Read back at once in this process, before any write.
    EXPECT_EQ(defaults.stringValue(QStringLiteral("kept")), QStringLiteral("yes"));
    EXPECT_EQ(defaults.integerValue(QStringLiteral("dropped")), 7);

    // The file's own text: a second QSettings in this process would share the
    // pending changes instead of reading the disk.
    auto fileHolds = [&](const QString& line) {
        // Compares whole lines, so a longer key or value that merely contains the text does not
        // count. A file that does not exist yet gives false, which lets the caller keep waiting.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.readAll().split('\n').contains(line.toUtf8());
    };
    auto runLoopUntil = [](const std::function<bool()>& done) {
        // Handles events in short turns for at most five seconds, so a write that does not come
        // fails the test instead of hanging it. The condition is asked once more at the end, so
        // that a change made in the last turn still counts.
        QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    // Both changes must be in the file at the same time, not one after the other.
    ASSERT_TRUE(
        runLoopUntil([&] { return fileHolds(QStringLiteral("kept=yes")) && fileHolds(QStringLiteral("dropped=7")); }));

    // A removal takes the same way as a change: it is gone for this process at once, and from the
    // file after the loop has run.
    defaults.remove(QStringLiteral("dropped"));
    EXPECT_FALSE(defaults.contains(QStringLiteral("dropped")));
    ASSERT_TRUE(runLoopUntil([&] { return !fileHolds(QStringLiteral("dropped=7")); }));
    // Writing the removal must not drop the other value.
    EXPECT_TRUE(fileHolds(QStringLiteral("kept=yes")));
}

TEST(SettingsUserDefaults, SynchronizeWritesTheFileAtOnce)
{
    // Another process reads the switch right after it changed (the clipboard
    // capture child): no event loop runs in between.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("defaults.ini"));
    SettingsUserDefaults defaults(path);
    auto fileHolds = [&](const QString& line) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.readAll().split('\n').contains(line.toUtf8());
    };
    defaults.setValue(QStringLiteral("clipboardManager.enabled"), true);
    // Without this check the test would also pass if setValue wrote the file itself; it shows that
    // the next call does the writing.
    EXPECT_FALSE(fileHolds(QStringLiteral("clipboardManager.enabled=true"))) << "written before the burst ended";
    defaults.synchronize();
    EXPECT_TRUE(fileHolds(QStringLiteral("clipboardManager.enabled=true")));
    // A second round makes sure that synchronize replaces a value already in the file and does not
    // work only the first time.
    defaults.setValue(QStringLiteral("clipboardManager.enabled"), false);
    defaults.synchronize();
    EXPECT_TRUE(fileHolds(QStringLiteral("clipboardManager.enabled=false")));
}

TEST(SettingsUserDefaults, StringListsOfAnyLengthSurviveReopening)
{
    // The INI format turns an empty list into an invalid value and a
    // one-element list into a plain string; lists must come back as lists.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("defaults.ini"));
    // Lists of none, one and two entries. The last entry has a comma and quotes, the characters
    // that the INI format uses to separate and enclose list items.
    const QList<QStringList> cases = {{}, {QStringLiteral("Music")}, {QStringLiteral("Music"), QStringLiteral("a, \"b\"")}};
    for (int i = 0; i < cases.size(); ++i) {
        // The temporary object is gone at the end of the statement, which saves the list, so the
        // next line reads it from a newly opened file and not from memory.
        SettingsUserDefaults(path).setStringList(QStringLiteral("list%1").arg(i), cases[i]);
        EXPECT_EQ(SettingsUserDefaults(path).stringListValue(QStringLiteral("list%1").arg(i)), cases[i]) << i;
    }
    SettingsUserDefaults defaults(path);
    defaults.setValue(QStringLiteral("text"), QStringLiteral("not a list"));
    // A stored text must not be taken for a list of one entry.
    EXPECT_EQ(defaults.stringListValue(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(defaults.stringListValue(QStringLiteral("absent")), std::nullopt);
}

TEST(SettingsUserDefaults, DefaultFileLivesInTheConfigFolder)
{
    // The expected path is built from XDG_CONFIG_HOME, so the test needs that variable to be set
    // in its environment.
    const QString expected = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/PierLane/defaults.ini");
    EXPECT_EQ(SettingsUserDefaults::defaultFilePath(), expected);
    EXPECT_EQ(SettingsUserDefaults().filePath(), expected);
}

TEST(UserDefaults, TypedConversionsOfStoredText)
{
    // One stored value and what each conversion should make of it; nullopt stands for no answer.
    struct Case {
        QVariant stored;
        std::optional<bool> asBool;
        std::optional<qint64> asInteger;
        std::optional<double> asDouble;
    };
    // As text only true, false, 1 and 0 are Booleans, so "12" is none, while any stored number
    // other than 0 is true, NaN included. Integers drop the fraction towards zero: -3.75 gives -3.
    // "1e400" is beyond the range of a double and gives nothing, and NaN has no integer. Bytes are
    // not converted at all, even when they spell "1".
    const std::vector<Case> cases = {
        {QStringLiteral("true"), true, std::nullopt, std::nullopt},
        {QStringLiteral("false"), false, std::nullopt, std::nullopt},
        {QStringLiteral("1"), true, 1, 1.0},
        {QStringLiteral("0"), false, 0, 0.0},
        {QStringLiteral("12"), std::nullopt, 12, 12.0},
        {QStringLiteral("-3.75"), std::nullopt, -3, -3.75},
        {QStringLiteral("1e400"), std::nullopt, std::nullopt, std::nullopt},
        {QStringLiteral("yes"), std::nullopt, std::nullopt, std::nullopt},
        {QString(), std::nullopt, std::nullopt, std::nullopt},
        {QVariant(2.5), true, 2, 2.5},
        {QVariant(std::nan("")), true, std::nullopt, std::nan("")},
        {QVariant(true), true, 1, 1.0},
        {QVariant(QByteArray("1")), std::nullopt, std::nullopt, std::nullopt},
        {QVariant(), std::nullopt, std::nullopt, std::nullopt},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(::testing::Message() << "case " << i << ": " << c.stored.toString().toStdString());
        EXPECT_EQ(UserDefaults::toBool(c.stored), c.asBool);
        EXPECT_EQ(UserDefaults::toInteger(c.stored), c.asInteger);
        const std::optional<double> number = UserDefaults::toDouble(c.stored);
        // Ends the test if only one side has a value, which makes it valid to read `asDouble`
        // below whenever `number` is set.
        ASSERT_EQ(number.has_value(), c.asDouble.has_value());
        // NaN is not equal even to itself, so EXPECT_EQ would fail on the right answer.
        if (number && std::isnan(*c.asDouble)) {
            EXPECT_TRUE(std::isnan(*number));
        } else if (number) {
            EXPECT_EQ(*number, *c.asDouble);
        }
    }
}

TEST(SettingsUserDefaults, TheFileIsReadableByItsOwnerAlone)
{
    // The file holds the user's script and notes: neither a new file under a
    // permissive umask nor one an older version left 0644 stays readable by
    // others once written, and a link in its place is not followed.
    const mode_t previous = ::umask(022);
    // Under the mask 022 an ordinary new file gets 0666 without the group and other write bits,
    // that is 0644. A mode of 0600 below must therefore come from the backend and not from the
    // environment.
    QTemporaryDir folder;
    // The folder "new" does not exist yet, so the backend has to create it as well.
    const QString fresh = folder.filePath(QStringLiteral("new/defaults.ini"));
    const QString older = folder.filePath(QStringLiteral("defaults.ini"));
    {
        QFile file(older);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\nkept=yes\n");
    }
    ASSERT_TRUE(QFile::setPermissions(older, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QString target = folder.filePath(QStringLiteral("elsewhere.txt"));
    const QString linked = folder.filePath(QStringLiteral("linked.ini"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // 0604 differs from both 0600 and the usual 0644, so either of those appearing later would
    // reveal that the target was touched.
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ReadOther));
    ASSERT_TRUE(QFile::link(target, linked));

    for (const QString& path : {fresh, older}) {
        SettingsUserDefaults defaults(path);
        defaults.setValue(QStringLiteral("PierLane.teleprompterScript"), QStringLiteral("my words"));
        // The mode is checked only after a write that reported success, since a change still
        // pending would leave the file as it was.
        ASSERT_TRUE(defaults.synchronize()) << qPrintable(path);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << qPrintable(path);
    }
    // Tightening the mode must not cost the old file its content.
    SettingsUserDefaults reopened(older);
    EXPECT_EQ(reopened.stringValue(QStringLiteral("kept")), QStringLiteral("yes"));
    {
        // No value is set here: opening and closing the defaults through the link must already
        // leave its target alone.
        SettingsUserDefaults throughLink(linked);
        (void)throughLink;
    }
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0604u) << "the mode of a link's target was changed";
    ::umask(previous);
}

TEST(SettingsUserDefaults, AValueOverEightMebibytesIsSetAsideAndTheRestIsRead)
{
    // A 100 MB file once cost 880 MB and ten seconds to open: the value past
    // the size is left out, the whole file is kept beside it under another
    // name, and the other values are read as they were.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("defaults.ini"));
    // The value is 9 MiB long, one more than the limit.
    const QByteArray huge = "PierLane.teleprompterScript=" + QByteArray(9 * 1024 * 1024, 'x') + "\n";
    // The huge value stands between small ones, so reading has to pick up again after it. The last
    // line has no newline at its end and must still be read.
    const QByteArray original = "[General]\nkept=yes\n" + huge + "after=2\nlast=3";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(original);
    }
    {
        // The small values are available from this first opening; no second start is needed.
        SettingsUserDefaults defaults(path);
        EXPECT_EQ(defaults.stringValue(QStringLiteral("kept")), QStringLiteral("yes"));
        EXPECT_EQ(defaults.integerValue(QStringLiteral("after")), 2);
        EXPECT_EQ(defaults.integerValue(QStringLiteral("last")), 3);
        EXPECT_FALSE(defaults.contains(QStringLiteral("PierLane.teleprompterScript")));
    }
    // Exactly one copy is expected, found by its prefix because the rest of the name is not fixed
    // here.
    const QStringList aside =
        QDir(folder.path()).entryList({QStringLiteral("defaults.ini.set-aside-*")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QDir(folder.path()).filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print megabytes of text on a
    // failure.
    EXPECT_TRUE(kept.readAll() == original) << "the file set aside is not the original";
    // The file under the original name now holds only the small values, so the next opening does
    // not meet the huge one again.
    EXPECT_LT(QFileInfo(path).size(), 1024);

    // Long values within the size are read as they stand, nothing set aside.
    QTemporaryDir second;
    const QString within = second.filePath(QStringLiteral("defaults.ini"));
    // Three values of 3 MiB make a file of over 9 MiB, yet each stays under the limit. It
    // therefore applies to a single value, not to the file as a whole.
    const QString text(3 * 1024 * 1024, QLatin1Char('y'));
    {
        QFile file(within);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\na=" + text.toLatin1() + "\nb=" + text.toLatin1() + "\nc=" + text.toLatin1() + "\n");
    }
    SettingsUserDefaults defaults(within);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("c")), text);
    EXPECT_EQ(QDir(second.path()).entryList({QStringLiteral("*set-aside*")}, QDir::Files | QDir::Hidden).size(), 0);
}
