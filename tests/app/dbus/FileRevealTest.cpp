// Revealing a file through the freedesktop file manager interface on a
// private session bus, with a file manager of the test's own, and the
// fallback to opening the containing folder.

#include "platform/linux/FreedesktopFileReveal.h"
#include "app/dbus/PrivateSessionBus.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {


// The file manager's side of the interface: records each ShowItems call and
// answers it with an error while `fail` is set.
class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    struct Call {
        QStringList uris;
        QString startupId;
    };
    QList<Call> calls;
    bool fail = false;

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        // Recorded before the failure check, so a refused request still counts as a call.
        calls.append({uris, startupId});
        // The error reply takes the place of the empty success reply Qt sends when a slot returns.
        if (fail)
            sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show"));
    }
};

class FileRevealTest : public ::testing::Test {
protected:
    // One bus daemon serves the whole suite, while folder and opened are fresh for each test,
    // since gtest builds a new fixture object every time.
    static inline std::unique_ptr<PrivateSessionBus> bus;

    static void SetUpTestSuite() { bus = std::make_unique<PrivateSessionBus>(); }
    static void TearDownTestSuite() { bus.reset(); }

    QTemporaryDir folder;
    QList<QUrl> opened;

    void SetUp() override
    {
        ASSERT_FALSE(bus->address().isEmpty());
        ASSERT_TRUE(folder.isValid());
    }

    // Stands in for the desktop's opener: the URL is only noted and success reported. The lambda
    // holds the fixture's this, so a reveal object given it must not outlive the test.
    FreedesktopFileReveal::OpenUrl opener()
    {
        return [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
    }

    // Opening for write creates the file empty or truncates it, so repeated calls with one name,
    // as in the table test, give the same path.
    QString makeFile(const QString& name) const
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.close();
        return path;
    }
};

// Owns the file manager's name on the private bus for as long as it lives.
class FileManagerOnBus {
public:
    // The connection name is fixed, and Qt hands back the existing connection for a name already
    // in use, so only one of these should live at a time.
    explicit FileManagerOnBus(const QString& address)
        : m_name(QStringLiteral("fake-file-manager"))
        , m_connection(QDBusConnection::connectToBus(address, m_name))
    {
        // The object goes up before the name is claimed, so a caller that sees the name finds
        // something to call. If the export fails, the name isn't requested.
        m_registered = m_connection.registerObject(FreedesktopFileReveal::objectPath, &manager,
                                                   QDBusConnection::ExportAllSlots)
            && m_connection.registerService(FreedesktopFileReveal::service);
    }
    ~FileManagerOnBus()
    {
        m_connection.unregisterService(FreedesktopFileReveal::service);
        m_connection.unregisterObject(FreedesktopFileReveal::objectPath);
        QDBusConnection::disconnectFromBus(m_name);
    }

    bool registered() const { return m_registered; }

    FakeFileManager manager;

private:
    // Declared before m_connection, whose initializer reads it.
    QString m_name;
    QDBusConnection m_connection;
    bool m_registered = false;
};

TEST_F(FileRevealTest, AsksTheFileManagerToShowTheFileSelected)
{
    FileManagerOnBus fileManager(bus->address());
    ASSERT_TRUE(fileManager.registered());
    const QString path = makeFile(QStringLiteral("My Editor é.desktop"));

    FreedesktopFileReveal reveal(bus->address(), opener());
    reveal.reveal(path);
    ASSERT_TRUE(waitUntil([&] { return !fileManager.manager.calls.isEmpty(); }));
    ASSERT_EQ(fileManager.manager.calls.size(), 1);
    const FakeFileManager::Call& call = fileManager.manager.calls.first();
    ASSERT_EQ(call.uris.size(), 1);
    EXPECT_EQ(QUrl(call.uris.first()), QUrl::fromLocalFile(path));
    // Sent encoded, as a URI list holds it.
    EXPECT_TRUE(call.uris.first().startsWith(QStringLiteral("file:///")));
    // The space becomes %20 and é its two UTF-8 bytes, %C3%A9; the QUrl comparison above would not
    // show how the text was written.
    EXPECT_TRUE(call.uris.first().contains(QStringLiteral("My%20Editor%20%C3%A9.desktop")));
    EXPECT_EQ(call.startupId, QString());
    // A second reveal is a second call; the answered ones opened nothing.
    reveal.reveal(path);
    ASSERT_TRUE(waitUntil([&] { return fileManager.manager.calls.size() == 2; }));
    // An opening that must not happen can't be waited for, so a late one gets a little time to
    // show up.
    spinFor(100);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(FileRevealTest, OpensTheContainingFolderWhenNoFileManagerAnswers)
{
    struct Case {
        const char* name;
        bool fileManagerPresent;
        bool fileManagerFails;
        bool busReachable;
    };
    const std::vector<Case> table{
        {"no file manager on the bus", false, false, true},
        {"the file manager refuses", true, true, true},
        {"no bus", false, false, false},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        // The list belongs to the fixture and spans all rows; left filled, it would satisfy the
        // wait below before this row's reveal did anything.
        opened.clear();
        std::unique_ptr<FileManagerOnBus> fileManager;
        if (c.fileManagerPresent) {
            fileManager = std::make_unique<FileManagerOnBus>(bus->address());
            ASSERT_TRUE(fileManager->registered());
            fileManager->manager.fail = c.fileManagerFails;
        }
        const QString path = makeFile(QStringLiteral("Editor.desktop"));
        // Nothing creates no-bus in the folder, so connecting to this socket path fails.
        const QString address = c.busReachable ? bus->address()
                                               : QStringLiteral("unix:path=") + folder.filePath(QStringLiteral("no-bus"));
        FreedesktopFileReveal reveal(address, opener());
        reveal.reveal(path);
        ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
        // Comparing the whole list also proves that the folder was opened once and the file itself
        // not at all.
        EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
        if (fileManager) {
            EXPECT_EQ(fileManager->manager.calls.size(), 1);
        }
    }
}

} // namespace

#include "FileRevealTest.moc"
