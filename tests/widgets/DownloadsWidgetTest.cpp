// The recent-downloads face: its two lines, the menu for each state of the
// service, where each menu action goes, and that a file which could run is
// revealed rather than opened.
#include "widgets/DownloadsWidget.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "platform/memory/MemoryFileReveal.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/WidgetView.h"
#include "widgets/utility/DownloadsService.h"
#include "support/UtilityServicesSupport.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Each step must succeed before the next one starts, and any failure returns false, so callers can
// wrap the call in ASSERT_TRUE. The modification time is set last, while the file is still open,
// because QFile::setFileTime needs an open file.
bool writeFaceFile(const QString& path, const QByteArray& content, QFileDevice::Permissions permissions,
                   const QDateTime& modified)
{
    QFile file(path);
    // WriteOnly truncates a file that already exists. The flush matters: QFile buffers writes, and
    // data reaching the disk on close, after the time was set, would give the file the current
    // time instead of the requested one.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) < 0 || !file.flush())
        return false;
    if (!file.setPermissions(permissions))
        return false;
    return file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// No execute bit here, so a file made with these permissions is judged by its name and content
// alone.
constexpr QFileDevice::Permissions faceReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A fixed UTC instant keeps the files' order independent of the clock and the time zone. Tests
// place a file by its offset in seconds: 10 gives 09:30:10, and 20 gives 09:30:20, which is newer.
const QDateTime faceBaseTime = QDateTime(QDate(2026, 5, 4), QTime(9, 30), Qt::UTC);

// The menu's entries in order: separators as "--", submenus as their title
// followed by their own entries in brackets, disabled entries marked "(off)".
QStringList describeDownloadsMenu(const QMenu& menu)
{
    QStringList lines;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            // Separators are tested first because they are actions too and would otherwise be
            // listed as entries by their text.
            lines.append(QStringLiteral("--"));
        } else if (QMenu* sub = action->menu()) {
            // The recursion folds a whole submenu into one string, so the size of the result
            // counts top-level entries only. A file's submenu reads "older.pdf [Open|Show in
            // Folder|Copy path]".
            lines.append(action->text() + QStringLiteral(" [") + describeDownloadsMenu(*sub).join(QLatin1Char('|'))
                         + QStringLiteral("]"));
        } else {
            lines.append(action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)")));
        }
    }
    return lines;
}

// With an empty `submenu` this looks among the top-level entries that open no submenu; otherwise
// it goes into the first submenu with that title and searches there. The first match wins. It
// returns null when nothing matches, which callers have to rule out before they trigger the
// result.
QAction* findDownloadsAction(const QMenu& menu, const QString& submenu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (submenu.isEmpty() && !action->menu() && action->text() == text)
            return action;
        if (!submenu.isEmpty() && action->menu() && action->text() == submenu)
            return findDownloadsAction(*action->menu(), QString(), text);
    }
    return nullptr;
}

// A service over a fresh temporary folder whose quiet period and read run at
// once, and a face over it whose outside calls are recorded.
class DownloadsFaceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its folder and face.
        ASSERT_TRUE(m_root.isValid());
        m_folder = m_root.filePath(QStringLiteral("Downloads"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        DownloadsEnvironment environment;
        environment.defaults = &m_defaults;
        // The delay and the context object are ignored and the callback runs before `after`
        // returns. Together with `runRead` below, this lets a test check the result right after
        // select() or refresh(), without an event loop.
        environment.after = [](int, QObject*, std::function<void()> fire) { fire(); };
        // The read runs on the calling thread and its result goes straight to `done`. A version
        // that returned first would make the checks after refresh() see the previous state.
        environment.runRead = [](std::function<DownloadsService::ReadResult()> read,
                                 std::function<void(DownloadsService::ReadResult)> done) { done(read()); };
        // The request is counted and its answer callback is dropped, so no dialog opens and the
        // selected folder stays as it was.
        environment.chooseFolder = [this](const QString&, std::function<void(const QString&)>) { ++m_choosers; };
        m_service = std::make_unique<DownloadsService>(false, environment);
        WidgetMetrics metrics;
        metrics.width = 220;
        metrics.height = 60;
        m_face = std::make_unique<DownloadsWidget>(*m_service, metrics);
        m_face->resize(220, 60);
        DownloadsWidget::Actions actions;
        // Returning true reports the URL as opened; nothing is launched on the desktop.
        actions.openUrl = [this](const QUrl& url) {
            m_opened.append(url);
            return true;
        };
        actions.reveal = &m_reveal;
        // With this handler set, copied text lands in the list rather than on the clipboard.
        // CopyPathReplacesTheClipboardWithThePlainPath leaves it empty to reach the real
        // clipboard.
        actions.copyText = [this](const QString& text) { m_copied.append(text); };
        m_face->setActions(actions);
    }

    QString inFolder(const QString& name) const { return m_folder + QLatin1Char('/') + name; }
    // Writes the file without telling the service. A select() or refresh() has to follow before
    // the face and its menu can show it; openFile() and opensDirectly() take a path and need
    // neither.
    bool addFile(const QString& name, int secondsAfterBase, const QByteArray& content = "document",
                 QFileDevice::Permissions permissions = faceReadWrite)
    {
        return writeFaceFile(inFolder(name), content, permissions, faceBaseTime.addSecs(secondsAfterBase));
    }

    QTemporaryDir m_root;
    QString m_folder;
    // Declared before the service, which gets its address through the environment. Members are
    // destroyed in reverse order, so the defaults outlive the service, and the service outlives
    // the face built over it.
    MemoryUserDefaults m_defaults;
    std::unique_ptr<DownloadsService> m_service;
    std::unique_ptr<DownloadsWidget> m_face;
    MemoryFileReveal m_reveal;
    QList<QUrl> m_opened;
    QStringList m_copied;
    int m_choosers = 0;
};

} // namespace

// The states build on one another with the same service, folder and face, so the order of the
// blocks matters: the last one relies on the files read in the one before.
TEST_F(DownloadsFaceFixture, LinesAndMenuFollowTheServiceState)
{
    EXPECT_EQ(m_face->toolTip(), QStringLiteral("Recent downloads"));

    // No folder chosen.
    EXPECT_EQ(m_face->titleText(), QStringLiteral("Downloads"));
    EXPECT_EQ(m_face->statusText(), QStringLiteral("Choose a folder"));
    // Without a folder there is nothing to open or refresh, so the menu holds just the disabled
    // status line and the way to choose one.
    EXPECT_EQ(describeDownloadsMenu(*m_face->makeMenu()),
              (QStringList{"Choose a folder (off)", "--", QStringLiteral("Choose folder\u2026")}));

    // A folder holding no listed file.
    ASSERT_TRUE(addFile(QStringLiteral("half.crdownload"), 5));
    // The folder is not empty here: it holds half.crdownload. The face still reports no recent
    // files, which shows that such a name is left out of the list.
    m_service->select(m_folder);
    EXPECT_EQ(m_face->titleText(), QStringLiteral("Downloads"));
    EXPECT_EQ(m_face->statusText(), QStringLiteral("No recent files"));
    EXPECT_EQ(describeDownloadsMenu(*m_face->makeMenu()),
              (QStringList{"No recent files (off)", "--", "Open folder", "Refresh", "--",
                           QStringLiteral("Choose folder\u2026")}));

    // With files: the newest first, no status line.
    ASSERT_TRUE(addFile(QStringLiteral("older.pdf"), 10));
    ASSERT_TRUE(addFile(QStringLiteral("newest photo.jpg"), 20));
    // The new files are written behind the service's back, so the face shows them once this read
    // has run.
    m_service->refresh();
    EXPECT_EQ(m_face->titleText(), QStringLiteral("newest photo.jpg"));
    EXPECT_EQ(m_face->accessibleName(), QStringLiteral("newest photo.jpg"));
    // The folder now holds three files, but half.crdownload is not counted, so the status says 2.
    EXPECT_EQ(m_face->statusText(), QStringLiteral("2 recent files"));
    const QString fileEntries = QStringLiteral("Open|Show in Folder|Copy path");
    EXPECT_EQ(describeDownloadsMenu(*m_face->makeMenu()),
              (QStringList{"newest photo.jpg [" + fileEntries + "]", "older.pdf [" + fileEntries + "]", "--",
                           "Open folder", "Refresh", "--", QStringLiteral("Choose folder\u2026")}));

    // The folder gone: the failure shows while the last files stay listed.
    ASSERT_TRUE(QDir(m_folder).removeRecursively());
    m_service->refresh();
    EXPECT_EQ(m_face->statusText(), QStringLiteral("Folder unavailable. Choose it again to restore access."));
    EXPECT_EQ(m_face->titleText(), QStringLiteral("newest photo.jpg"));
    EXPECT_EQ(describeDownloadsMenu(*m_face->makeMenu()).size(), 7);
}

TEST_F(DownloadsFaceFixture, MenuActionsReachTheirHandlers)
{
    // The name mixes a combining accent (e followed by U+0301) with a precomposed one (U+00E9) and
    // adds a space and a '#'. It has to come through the menu title, the URL and the copied text
    // unchanged: any normalising would break the comparisons, and a '#' taken as a fragment would
    // cut the path short.
    const QString name = QStringLiteral("Re\u0301sum\u00e9 final #2.pdf");
    ASSERT_TRUE(addFile(name, 10));
    m_service->select(m_folder);
    const auto menu = m_face->makeMenu();
    const QString path = inFolder(name);

    // Each row states what all three recorders must hold after the action, so an action that also
    // reached a second handler would fail on a list expected to be empty.
    const struct {
        const char* what;
        QString submenu;
        QString action;
        QList<QUrl> opened;
        QStringList revealed;
        QStringList copied;
    } cases[] = {
        {"open", name, "Open", {QUrl::fromLocalFile(path)}, {}, {}},
        {"reveal", name, "Show in Folder", {}, {path}, {}},
        {"copy path: the plain path, unescaped", name, "Copy path", {}, {}, {path}},
        {"open folder", QString(), "Open folder", {QUrl::fromLocalFile(m_folder)}, {}, {}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        m_opened.clear();
        m_copied.clear();
        // The reveal record is not cleared between rows, unlike the two lists above, so each row
        // compares just what was added. The "reveal" row starts at 0 and sees one path; the row
        // after it starts at 1 and must see none.
        const qsizetype revealedBefore = m_reveal.revealed().size();
        QAction* action = findDownloadsAction(*menu, entry.submenu, entry.action);
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_EQ(m_opened, entry.opened);
        EXPECT_EQ(m_reveal.revealed().mid(revealedBefore), entry.revealed);
        EXPECT_EQ(m_copied, entry.copied);
    }

    // The folder actions call the service.
    findDownloadsAction(*menu, QString(), QStringLiteral("Choose folder\u2026"))->trigger();
    EXPECT_EQ(m_choosers, 1);
    // No file changes between this reading and the refresh, yet the revision must grow: a refresh
    // that was asked for counts as a new read. The fixture runs that read at once, so the
    // comparison needs no wait.
    const qint64 revision = m_service->revision();
    findDownloadsAction(*menu, QString(), QStringLiteral("Refresh"))->trigger();
    EXPECT_GT(m_service->revision(), revision);
}

TEST_F(DownloadsFaceFixture, AFileThatCouldRunIsRevealedNeverOpened)
{
    const QFileDevice::Permissions executable = faceReadWrite | QFileDevice::ExeOwner;
    // The length is given because the bytes contain zeros; without it the array would end at the
    // first zero, after 7 of the 20 bytes. The literal is split after \x7f because the E that
    // follows is a hexadecimal digit and would be read as part of the escape.
    const QByteArray elf("\x7f" "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x3e\x00", 20);
    const QByteArray desktopEntry("[Desktop Entry]\nType=Application\nExec=sh -c true\nName=Free\n");
    // The rows isolate one reason at a time. notes2.txt has the content of notes.txt and differs
    // in a single execute bit, the one for others. The desktop entries, the script and the
    // programs have no execute permission at all, so name or content must be enough to hold them
    // back.
    const struct {
        const char* name;
        QByteArray content;
        QFileDevice::Permissions permissions;
        bool opens;
    } cases[] = {
        {"report.pdf", "%PDF-1.4\n", faceReadWrite, true},
        {"notes.txt", "hello\n", faceReadWrite, true},
        {"installer.run", "echo hi\n", executable, false},           // execute permission
        {"notes2.txt", "hello\n", faceReadWrite | QFileDevice::ExeOther, false},
        {"launcher.desktop", desktopEntry, faceReadWrite, false},     // desktop entry by name
        {"LAUNCHER.DESKTOP", desktopEntry, faceReadWrite, false},
        {"program", elf, faceReadWrite, false},                       // a program by content
        {"setup.sh", "#!/bin/sh\necho hi\n", faceReadWrite, false},  // a script by name
        {"setup.exe", "MZ\x90\x00", faceReadWrite, false},           // a Windows program
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const QString name = QString::fromUtf8(entry.name);
        ASSERT_TRUE(addFile(name, 1, entry.content, entry.permissions));
        // The decision is checked on its own first, then through openFile(), which has to act on
        // it.
        EXPECT_EQ(DownloadsWidget::opensDirectly(inFolder(name)), entry.opens);
        m_opened.clear();
        const qsizetype revealedBefore = m_reveal.revealed().size();
        m_face->openFile(inFolder(name));
        if (entry.opens) {
            EXPECT_EQ(m_opened, QList<QUrl>{QUrl::fromLocalFile(inFolder(name))});
            EXPECT_EQ(m_reveal.revealed().size(), revealedBefore);
        } else {
            EXPECT_TRUE(m_opened.isEmpty());
            // Exactly one new reveal, of this very file: the click still leads somewhere, to the
            // file in its folder.
            EXPECT_EQ(m_reveal.revealed().mid(revealedBefore), QStringList{inFolder(name)});
        }
    }

    // What is no plain file by the time it is clicked is not opened either.
    ASSERT_TRUE(QFile::link(inFolder(QStringLiteral("report.pdf")), inFolder(QStringLiteral("link.pdf"))));
    ASSERT_TRUE(QDir(m_folder).mkdir(QStringLiteral("folder.pdf")));
    // The link points to report.pdf, which opens directly in the table above, so it is refused for
    // being a link and not for its target. The directory shows in the same way that a document's
    // suffix is not enough.
    for (const char* name : {"link.pdf", "folder.pdf", "missing.pdf"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(DownloadsWidget::opensDirectly(inFolder(QString::fromUtf8(name))));
    }

    // Through the menu as well.
    m_service->select(m_folder);
    const auto menu = m_face->makeMenu();
    m_opened.clear();
    // The menu offers "Open" for a program too; the decision falls when the action is triggered,
    // not when the menu is built.
    QAction* open = findDownloadsAction(*menu, QStringLiteral("program"), QStringLiteral("Open"));
    ASSERT_NE(open, nullptr);
    open->trigger();
    EXPECT_TRUE(m_opened.isEmpty());
    // Before the trigger the last reveal was setup.exe, from the end of the table, so finding
    // "program" here proves that the menu action added a new one.
    EXPECT_EQ(m_reveal.revealed().last(), inFolder(QStringLiteral("program")));
}

TEST_F(DownloadsFaceFixture, CopyPathReplacesTheClipboardWithThePlainPath)
{
    // The third action, copyText, is left empty, so copyPath() has to write to the system
    // clipboard itself.
    m_face->setActions({[](const QUrl&) { return true; }, &m_reveal, {}});
    auto* before = new QMimeData;
    before->setHtml(QStringLiteral("<b>old</b>"));
    before->setText(QStringLiteral("old"));
    // The clipboard takes ownership of `before`, so the test must not delete it, nor use it once
    // the copy has replaced it. The content is therefore fetched again below.
    QGuiApplication::clipboard()->setMimeData(before);
    const QString path = inFolder(QStringLiteral("my file \u00fcber.zip"));
    m_face->copyPath(path);
    const QMimeData* now = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->text(), path);
    // Leftover HTML would make a rich text editor paste "old" instead of the path, so the whole
    // content must be replaced, not just its text.
    EXPECT_FALSE(now->hasHtml());
}

TEST_F(DownloadsFaceFixture, DrawsTheGlyphAndALongNameElidedInTheMiddle)
{
    const QString longName = QStringLiteral("a-very-long-download-name-that-will-not-fit-anywhere-on-the-face.tar.gz");
    ASSERT_TRUE(addFile(longName, 3));
    m_service->select(m_folder);
    // The title keeps the full name; shortening it is left to the drawing.
    EXPECT_EQ(m_face->titleText(), longName);
    const QImage picture = m_face->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    bool ink = false;
    for (int y = 0; y < picture.height() && !ink; ++y) {
        // Searches the leftmost 24 pixel columns and stops at the first pixel that is not fully
        // transparent.
        for (int x = 0; x < 24 && !ink; ++x)
            ink = qAlpha(picture.pixel(x, y)) > 0;
    }
    EXPECT_TRUE(ink); // the glyph at the leading edge

    const QFontMetricsF metrics(m_face->titleFont());
    // Measured with the title's own font at a width of 120, apart from the picture. Eliding in the
    // middle keeps both ends, so the start of the name and its suffix stay readable around the
    // ellipsis.
    const QString shown = metrics.elidedText(longName, Qt::ElideMiddle, 120);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("a-")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".gz")));
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
}

class DownloadsFaceInFrameTest : public DockStoreFixture {};

TEST_F(DownloadsFaceInFrameTest, TheFrameDrawsTheStoreServiceFace)
{
    auto store = makeStore();
    const UtilityServicesOver utility(*store);
    WidgetView frame(*store, utility.services(), DockWidget::create(WidgetKind::downloads), 200, 88.0);
    // The frame is not shown in this test, so it is given its preferred size explicitly before the
    // face's geometry is checked.
    frame.resize(frame.sizeHint());
    auto* face = qobject_cast<DownloadsWidget*>(frame.faceView());
    ASSERT_NE(face, nullptr);
    // Compared by address: the face must use the store's one service, not a second one that would
    // follow the folder separately.
    EXPECT_EQ(&face->service(), utility.downloads());
    EXPECT_TRUE(frame.rect().contains(face->geometry()));
    EXPECT_EQ(face->titleText(), QStringLiteral("Downloads"));
}

TEST_F(DownloadsFaceInFrameTest, TheTitleFollowsTheColourScheme)
{
    auto store = makeStore();
    const UtilityServicesOver utility(*store);
    WidgetView frame(*store, utility.services(), DockWidget::create(WidgetKind::downloads), 200, 88.0);
    frame.resize(frame.sizeHint());
    auto* face = qobject_cast<DownloadsWidget*>(frame.faceView());
    ASSERT_NE(face, nullptr);
    // The light dock whose surface falls back to the dark solid plate is
    // drawn in the dark scheme: its text is light.
    struct Case {
        const char* name;
        bool darkSurface;
        bool dark;
    };
    // One frame goes through all the rows, and the last repeats the first, so a colour kept from
    // an earlier scheme shows up. The third row tells the two flags apart: the surface is light,
    // but the text must follow the dark scheme.
    for (const Case& c : {Case{"dark", true, true}, Case{"light", false, false},
                          Case{"light surface, dark scheme", false, true}, Case{"dark again", true, true}}) {
        SCOPED_TRACE(c.name);
        const bool dark = c.dark;
        WidgetEnvironment environment;
        environment.darkDockSurface = c.darkSurface;
        environment.darkAppearance = c.dark;
        frame.setEnvironment(environment);
        EXPECT_EQ(face->environment().darkDockSurface, c.darkSurface);

        // The title's most solid ink is the primary text colour of that
        // colour scheme.
        const QImage picture = face->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The scanned area starts past the glyph and its spacing and ends before the chevron, and
        // the loop covers the upper half only. Ink from the other parts of the face could
        // otherwise be taken for the title's.
        const int left = int(DownloadsWidget::glyphSize + DownloadsWidget::spacing) + 1;
        const int right = picture.width() - int(DownloadsWidget::chevronSize) - 2;
        QRgb ink = 0;
        for (int y = 0; y < picture.height() / 2; ++y) {
            for (int x = left; x < right; ++x) {
                // Glyph edges are blended and partly transparent, so the most opaque pixel comes
                // closest to the real text colour. `ink` starts fully transparent; if it stays so,
                // no title was drawn, and the assertion below stops the test.
                if (qAlpha(picture.pixel(x, y)) > qAlpha(ink))
                    ink = picture.pixel(x, y);
            }
        }
        ASSERT_GT(qAlpha(ink), 0) << "no title drawn";
        const QColor expected = WidgetStyle::primary(dark);
        const QColor seen = QColor::fromRgba(ink);
        // The differences of the three channels are added up and must stay below 90, about 30 for
        // each. That leaves room for blended edges while still telling light text from dark.
        EXPECT_LT(std::abs(seen.red() - expected.red()) + std::abs(seen.green() - expected.green())
                      + std::abs(seen.blue() - expected.blue()),
                  90)
            << seen.name().toStdString() << " vs " << expected.name().toStdString();
    }
}
