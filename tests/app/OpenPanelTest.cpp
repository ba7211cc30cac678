// The open panel the shell installs for the store: "Add files…" in the file
// shelf's details and choosing an application reach a real panel, what the
// user chooses arrives, a cancelled panel changes nothing, and the
// application chooser offers the desktop entries of the XDG applications
// folders. The panels are Qt's own dialogs, driven here as a user would.

#include "app/ApplicationChooser.h"
#include "agents/TokenUsageService.h"
#include "app/OpenPanel.h"
#include "app/ShellDelegateFixture.h"
#include "dock/model/DockStore.h"
#include "support/TestEnvironment.h"
#include "widgets/WidgetDetails.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Acts on the open panel once it is on screen, as a user would: from inside
// the panel's own wait.
class OpenPanelDriver : public QObject {
public:
    // The filter sits on the application object, so it sees the events of the widgets without
    // knowing the panel in advance. Create the driver before the call that opens a panel: that
    // call waits, and nothing after it runs until the panel is answered. The OpenPanel is held as
    // a plain pointer and has to outlive the driver.
    OpenPanelDriver(const OpenPanel* openPanel, std::function<void(QDialog&)> act)
        : m_openPanel(openPanel)
        , m_act(std::move(act))
    {
        qApp->installEventFilter(this);
    }
    ~OpenPanelDriver() override { qApp->removeEventFilter(this); }

    int panelsShown() const { return m_shown; }

protected:
    // A panel is recognised by comparing the shown object with current(), so it must already be
    // the current one when its Show event arrives. Returning false lets the event go on to the
    // dialog; the filter merely watches.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && m_openPanel && watched == m_openPanel->current()) {
            ++m_shown;
            // The dialog can be destroyed between its Show event and the timer call, or inside
            // m_act, so it is held weakly and tested again before each use.
            QPointer<QDialog> panel = m_openPanel->current();
            // The zero timer puts the action off until the dialog is showing and its event loop is
            // turning. Passing this as the context drops a pending call if the driver is destroyed
            // first.
            QTimer::singleShot(0, this, [this, panel] {
                if (panel)
                    m_act(*panel);
                // A failed check above must not leave the panel waiting.
                if (panel && panel->isVisible())
                    panel->reject();
            });
        }
        return false;
    }

private:
    const OpenPanel* m_openPanel;
    std::function<void(QDialog&)> m_act;
    int m_shown = 0;
};

// Missing parent folders are created first, so callers can name nested paths such as
// kde/calc.desktop. A failed open ends this helper alone: ASSERT returns from here and the calling
// test goes on with the failure recorded.
void writeOpenPanelFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// The keys are appended inside the [Desktop Entry] group, so each of them has to bring its own
// line end.
QByteArray openPanelDesktopEntryText(const QByteArray& keys)
{
    return "[Desktop Entry]\nType=Application\n" + keys;
}

QStringList chooserListedNames(const ApplicationChooser& chooser)
{
    QStringList names;
    for (int row = 0; row < chooser.list()->count(); ++row)
        names.append(chooser.list()->item(row)->text());
    return names;
}

// The shell with its private home: its data, and the XDG applications
// folders it offers, live in a temporary folder of the test's own.
class OpenPanelShellTest : public ShellDelegateFixture {
protected:
    // The environment members are already in place here, as gtest constructs the fixture object
    // before it calls SetUp(). The base set-up therefore runs with the private folders.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ShellDelegateFixture::SetUp();
    }

    QString userApplications() const { return m_home.path() + QStringLiteral("/data/applications"); }
    QString systemApplications() const { return m_home.path() + QStringLiteral("/system/applications"); }

    QUrl makeShelfFile(const QString& name) const
    {
        const QString path = m_home.path() + QStringLiteral("/files/") + name;
        writeOpenPanelFile(path, "kept");
        return QUrl::fromLocalFile(path);
    }

    // The file shelf's details panel with its real "Add files…" button.
    QPushButton* addFilesButton(QWidget& panel) const
    {
        for (QPushButton* button : panel.findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Add files\u2026"))
                return button;
        }
        return nullptr;
    }

    // The files widget is made just for this panel and is not added to the store here; the button
    // reaches the shelf through context.store. The caller owns the returned panel, which has no
    // parent to delete it.
    std::unique_ptr<QWidget> fileShelfDetails(DockStore& store) const
    {
        WidgetDetailsContext context;
        context.store = &store;
        context.widget = DockWidget::create(WidgetKind::files);
        return std::unique_ptr<QWidget>(WidgetDetails::makePanel(context));
    }

    // The declaration order matters. Both environment members call m_home.path() in their
    // initialisers, so the folder has to be constructed before them, and it is removed after they
    // are destroyed.
    QTemporaryDir m_home;
    ScopedEnvironment m_dataHome{"XDG_DATA_HOME", (m_home.path() + QStringLiteral("/data")).toLocal8Bit()};
    ScopedEnvironment m_dataDirs{"XDG_DATA_DIRS", (m_home.path() + QStringLiteral("/system")).toLocal8Bit()};
};

} // namespace

TEST_F(OpenPanelShellTest, AddFilesRunsTheShellsPanelAndTheChosenFileReachesTheShelf)
{
    AppDelegate& delegate = launch();
    ASSERT_TRUE(delegate.store().runOpenPanel) << "the shell installs the panel";
    const QUrl picked = makeShelfFile(QStringLiteral("notes.txt"));

    QString mode;
    // The action captures locals by reference. That holds because it runs while click() is still
    // waiting further down, when picked and mode are alive.
    OpenPanelDriver driver(delegate.openPanel(), [&](QDialog& panel) {
        auto* files = qobject_cast<QFileDialog*>(&panel);
        ASSERT_NE(files, nullptr);
        mode = files->fileMode() == QFileDialog::ExistingFiles ? QStringLiteral("files") : QStringLiteral("other");
        files->setDirectory(QFileInfo(picked.toLocalFile()).absolutePath());
        files->selectFile(picked.toLocalFile());
        panel.accept();
    });
    const auto details = fileShelfDetails(delegate.store());
    QPushButton* add = addFilesButton(*details);
    ASSERT_NE(add, nullptr);
    add->click();

    // click() comes back after the panel has been answered, so the results can be read here
    // without waiting.
    EXPECT_EQ(driver.panelsShown(), 1);
    EXPECT_EQ(mode, QStringLiteral("files")) << "several files, no folders";
    EXPECT_TRUE(delegate.store().shelf().contains(picked));
    EXPECT_EQ(delegate.openPanel()->current(), nullptr);
}

TEST_F(OpenPanelShellTest, ACancelledPanelChangesNothing)
{
    AppDelegate& delegate = launch();
    const QUrl kept = makeShelfFile(QStringLiteral("kept.txt"));
    delegate.store().setShelf({kept});
    // The spy starts after setShelf(), so the change made by the test itself is not counted and
    // the expected number is 0.
    const QSignalSpy changes(&delegate.store(), &DockStore::shelfChanged);

    OpenPanelDriver driver(delegate.openPanel(), [&](QDialog& panel) {
        auto* files = qobject_cast<QFileDialog*>(&panel);
        ASSERT_NE(files, nullptr);
        // Something was selected, then the user thought better of it.
        files->selectFile(makeShelfFile(QStringLiteral("other.txt")).toLocalFile());
        files->reject();
    });
    const auto details = fileShelfDetails(delegate.store());
    QPushButton* add = addFilesButton(*details);
    ASSERT_NE(add, nullptr);
    add->click();

    EXPECT_EQ(driver.panelsShown(), 1);
    EXPECT_EQ(delegate.store().shelf(), QList<QUrl>{kept});
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(OpenPanelShellTest, ChoosingAnAppOffersTheDesktopEntriesOfTheXdgFolders)
{
    // The user's own folder comes first: its entry shadows a system one of
    // the same id, and a Hidden one there deletes the id. Entries that hide
    // themselves and those that are no application are not offered.
    writeOpenPanelFile(userApplications() + QStringLiteral("/org.example.TextEditor.desktop"),
                       openPanelDesktopEntryText("Name=Text Editor\nName[de]=Texteditor\nExec=text-editor %F\n"));
    writeOpenPanelFile(systemApplications() + QStringLiteral("/org.example.TextEditor.desktop"),
                       openPanelDesktopEntryText("Name=Old Editor\nExec=old-editor\n"));
    // This entry has no Type and no Name. Hidden=true under the same file name is enough to take
    // the system's Gone entry off the list.
    writeOpenPanelFile(userApplications() + QStringLiteral("/org.example.Gone.desktop"),
                       "[Desktop Entry]\nHidden=true\n");
    writeOpenPanelFile(systemApplications() + QStringLiteral("/org.example.Gone.desktop"),
                       openPanelDesktopEntryText("Name=Gone\nExec=gone\n"));
    writeOpenPanelFile(systemApplications() + QStringLiteral("/helper.desktop"),
                       openPanelDesktopEntryText("Name=Helper\nExec=helper\nNoDisplay=true\n"));
    writeOpenPanelFile(systemApplications() + QStringLiteral("/org.example.Link.desktop"),
                       "[Desktop Entry]\nType=Link\nName=A Link\nURL=https://example.org\n");
    writeOpenPanelFile(systemApplications() + QStringLiteral("/org.example.Viewer.desktop"),
                       openPanelDesktopEntryText("Name=Image Viewer\nExec=viewer %U\nIcon=image-viewer\n"));
    // An entry in a subfolder has to be found too. With it, eight files under six distinct names
    // leave three applications on offer.
    writeOpenPanelFile(systemApplications() + QStringLiteral("/kde/calc.desktop"),
                       openPanelDesktopEntryText("Name=Calculator\nExec=calc\n"));

    AppDelegate& delegate = launch();
    QStringList listed;
    bool multiple = false;
    OpenPanelDriver driver(delegate.openPanel(), [&](QDialog& panel) {
        auto* chooser = qobject_cast<ApplicationChooser*>(&panel);
        ASSERT_NE(chooser, nullptr) << "the application chooser, not a file dialog";
        listed = chooserListedNames(*chooser);
        multiple = chooser->list()->selectionMode() == QAbstractItemView::ExtendedSelection;
        QPushButton* open = chooser->buttons()->button(QDialogButtonBox::Open);
        EXPECT_FALSE(open->isEnabled()) << "nothing chosen yet";
        // Rows are matched by their text, so the selection does not depend on the sorting, which
        // is checked on its own below.
        for (int row = 0; row < chooser->list()->count(); ++row) {
            QListWidgetItem* item = chooser->list()->item(row);
            item->setSelected(item->text() == QStringLiteral("Text Editor")
                              || item->text() == QStringLiteral("Calculator"));
        }
        ASSERT_TRUE(open->isEnabled());
        open->click();
    });
    // The configuration may already hold shortcuts, so the new ones are addressed from this size:
    // the two picks land at before and before + 1.
    const qsizetype before = delegate.store().configuration().shortcuts.size();
    delegate.store().pickApp();

    EXPECT_EQ(driver.panelsShown(), 1);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Calculator"), QStringLiteral("Image Viewer"),
                                   QStringLiteral("Text Editor")}));
    EXPECT_TRUE(multiple);
    const QList<AppShortcut>& shortcuts = delegate.store().configuration().shortcuts;
    ASSERT_EQ(shortcuts.size(), before + 2);
    // In list order: the entries' own files, the user's editor over the system's.
    EXPECT_EQ(shortcuts.at(before).path, systemApplications() + QStringLiteral("/kde/calc.desktop"));
    EXPECT_EQ(shortcuts.at(before + 1).path, userApplications() + QStringLiteral("/org.example.TextEditor.desktop"));
}

TEST_F(OpenPanelShellTest, ACancelledAppChoiceAddsNothing)
{
    writeOpenPanelFile(systemApplications() + QStringLiteral("/org.example.Viewer.desktop"),
                       openPanelDesktopEntryText("Name=Image Viewer\nExec=viewer\n"));
    AppDelegate& delegate = launch();
    OpenPanelDriver driver(delegate.openPanel(), [](QDialog& panel) {
        auto* chooser = qobject_cast<ApplicationChooser*>(&panel);
        ASSERT_NE(chooser, nullptr);
        ASSERT_EQ(chooser->list()->count(), 1);
        // A row is selected first, so that Cancel has a choice to discard.
        chooser->list()->item(0)->setSelected(true);
        chooser->buttons()->button(QDialogButtonBox::Cancel)->click();
    });
    // This is a copy, not a reference; a reference would follow the store's list and the
    // comparison below could not fail.
    const QList<AppShortcut> before = delegate.store().configuration().shortcuts;
    delegate.store().pickApp();
    EXPECT_EQ(driver.panelsShown(), 1);
    EXPECT_EQ(delegate.store().configuration().shortcuts, before);
}

// The file panel as each request sets it up.
TEST(OpenPanelRequests, TheFileDialogFollowsTheRequest)
{
    // These tests call run() on a panel object of their own, with no shell launched.
    OpenPanel openPanel;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        const char* name;
        OpenPanelRequest request;
        QFileDialog::FileMode mode;
        QString directory;
    };
    // The requests change just the fields under test and take the rest from the defaults. Several
    // files are therefore the default, and a request without a directory is expected to start in
    // the home folder.
    OpenPanelRequest several;
    several.directory = folder.path();
    OpenPanelRequest one;
    one.allowsMultipleSelection = false;
    OpenPanelRequest missingStart;
    missingStart.directory = folder.path() + QStringLiteral("/not-there");
    for (const Case& c : {
             // The expected folders are canonical because the temporary or home path may lead
             // through a symbolic link; the driver reads the dialog's folder in the same form.
             Case{"several files from a folder", several, QFileDialog::ExistingFiles,
                  QDir(folder.path()).canonicalPath()},
             Case{"one file from the home folder", one, QFileDialog::ExistingFile, QDir::home().canonicalPath()},
             Case{"a missing start is the home folder", missingStart, QFileDialog::ExistingFiles,
                  QDir::home().canonicalPath()},
         }) {
        SCOPED_TRACE(c.name);
        // The starting values are wrong answers on purpose: an empty mode and native set to true
        // fail the checks below if the action never ran.
        std::optional<QFileDialog::FileMode> mode;
        QString directory;
        bool native = true;
        OpenPanelDriver driver(&openPanel, [&](QDialog& panel) {
            auto* files = qobject_cast<QFileDialog*>(&panel);
            ASSERT_NE(files, nullptr);
            mode = files->fileMode();
            directory = files->directory().canonicalPath();
            native = !files->testOption(QFileDialog::DontUseNativeDialog);
            files->reject();
        });
        EXPECT_EQ(openPanel.run(c.request), std::nullopt);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(directory, c.directory);
        EXPECT_FALSE(native);
    }
}

// A folder is an answer only where folders may be chosen; elsewhere choosing
// it opens it.
TEST(OpenPanelRequests, AFolderIsAnAnswerOnlyWhereFoldersMayBeChosen)
{
    OpenPanel openPanel;
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.path() + QStringLiteral("/Projects");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (bool folders : {true, false}) {
        SCOPED_TRACE(folders ? "folders allowed" : "files only");
        OpenPanelRequest request;
        request.directory = root.path();
        request.canChooseDirectories = folders;
        bool stayedOpen = false;
        QString enteredFolder;
        OpenPanelDriver driver(&openPanel, [&](QDialog& panel) {
            auto* files = qobject_cast<QFileDialog*>(&panel);
            ASSERT_NE(files, nullptr);
            files->selectFile(folder);
            panel.accept();
            // Visibility is read right after accept(), before the reject() below can hide the
            // dialog. With files only, accept() enters Projects and the dialog stays up, so
            // stayedOpen is true and the later reject() makes run() return no answer. With folders
            // allowed, accept() closes it and Projects is the answer.
            stayedOpen = panel.isVisible();
            enteredFolder = files->directory().canonicalPath();
            if (stayedOpen)
                files->reject();
        });
        const std::optional<QList<QUrl>> chosen = openPanel.run(request);
        if (folders) {
            ASSERT_TRUE(chosen.has_value());
            EXPECT_EQ(*chosen, QList<QUrl>{QUrl::fromLocalFile(folder)});
            EXPECT_FALSE(stayedOpen);
        } else {
            EXPECT_EQ(chosen, std::nullopt);
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(enteredFolder, QDir(folder).canonicalPath());
        }
    }
}

TEST(OpenPanelRequests, OnePanelAtATime)
{
    OpenPanel openPanel;
    // The outer optional tells whether the second run() returned at all, the inner one is the
    // answer it gave. An engaged outer value holding nullopt means the request was turned down.
    std::optional<std::optional<QList<QUrl>>> second;
    QDialog* firstPanel = nullptr;
    OpenPanelDriver driver(&openPanel, [&](QDialog& panel) {
        firstPanel = &panel;
        // This call is made from inside the first panel's wait. It has to return without showing a
        // dialog, which is why the driver still counts one panel at the end.
        second = openPanel.run(OpenPanelRequest{});
        EXPECT_EQ(openPanel.current(), &panel) << "the first panel stays";
        EXPECT_TRUE(panel.isVisible());
        panel.reject();
    });
    EXPECT_EQ(openPanel.run(OpenPanelRequest{}), std::nullopt);
    EXPECT_EQ(driver.panelsShown(), 1);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, std::nullopt);
    // The pointer is just compared with null here, as the dialog may no longer exist once run()
    // has returned.
    EXPECT_NE(firstPanel, nullptr);
    EXPECT_EQ(openPanel.current(), nullptr);
}

// No driver is needed, because chooseSource() returns while the panel is still open and the test
// answers it in plain sequence.
TEST_F(OpenPanelShellTest, TokenUsageChoosesALogOrAFolderWithoutWaiting)
{
    AppDelegate& delegate = launch();
    TokenUsageService& usage = *delegate.agents().tokenUsage();
    ASSERT_TRUE(usage.showOpenPanel) << "the shell installs the panel";
    const QUrl log = makeShelfFile(QStringLiteral("session.jsonl"));
    // The folder case picks the log's own parent, so one file on disk serves both cases.
    const QString folder = QFileInfo(log.toLocalFile()).absolutePath();
    struct Case {
        TokenUsageSource::Kind kind;
        const char* title;
        QFileDialog::FileMode mode;
        QString picked;
    };
    const std::vector<Case> cases{
        {TokenUsageSource::Kind::file, "Choose a session JSONL log", QFileDialog::ExistingFile, log.toLocalFile()},
        {TokenUsageSource::Kind::folder, "Choose a session log folder", QFileDialog::Directory, folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        usage.chooseSource(TokenUsageProvider::claude, c.kind);
        // The call returned at once; the panel is on screen, modal to nothing.
        QFileDialog* panel = nullptr;
        // The panel is found by being a visible file dialog, and the last match wins. The first
        // round's panel therefore has to be hidden before the second round searches.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(window); dialog && dialog->isVisible())
                panel = dialog;
        }
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->windowTitle(), QString::fromLatin1(c.title));
        EXPECT_EQ(panel->fileMode(), c.mode);
        EXPECT_TRUE(panel->testOption(QFileDialog::DontResolveSymlinks));
        EXPECT_EQ(panel->windowModality(), Qt::NonModal);
        // The dialog is placed in the parent of what is picked: for the log that is its folder,
        // for the folder it is the level above, where the folder itself is an entry that can be
        // selected.
        panel->setDirectory(c.kind == TokenUsageSource::Kind::file ? folder : QFileInfo(folder).absolutePath());
        panel->selectFile(c.picked);
        // QFileDialog declares accept() protected while QDialog has it public. The cast makes the
        // call compile, and virtual dispatch still runs the file dialog's own version.
        static_cast<QDialog*>(panel)->accept();
        // Two passes of the event loop let work queued by accept(), and work which that queues in
        // turn, run before the source is read.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // A chosen source ends automatic mode. In the second round the folder has to replace the
        // log stored by the first, in path and in kind.
        EXPECT_FALSE(usage.automatic());
        ASSERT_TRUE(usage.source().has_value());
        EXPECT_EQ(usage.source()->url.toLocalFile(), c.picked);
        EXPECT_EQ(usage.source()->kind, c.kind);
        EXPECT_EQ(usage.source()->provider, TokenUsageProvider::claude);
    }
}
