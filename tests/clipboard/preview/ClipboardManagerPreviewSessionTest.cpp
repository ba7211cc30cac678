// The preview session in this process (offscreen): each option's effect on
// the service and the two windows, the library's announcement when it becomes
// the active window, the notch pane's way back to the library, the notch
// stand-in, which names what it stands for and takes no presses, and the real
// history view over the synthetic history.

#include "clipboard/preview/ClipboardManagerPreviewLauncher.h"
#include "clipboard/preview/ClipboardManagerPreviewSession.h"
#include "devtools/fixtures/ClipboardManagerPreviewFixture.h"
#include "platform/SystemAppearance.h"
#include "clipboard/views/ClipboardManagerThumbnail.h"
#include "clipboard/ClipboardManagerThumbnailDecoder.h"
#include "clipboard/views/ClipboardManagerCategories.h"
#include "clipboard/views/ClipboardManagerCard.h"
#include "clipboard/views/ClipboardManagerView.h"
#include "clipboard/notch/NotchClipboardContent.h"
#include "platform/AppNotifications.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace preview_session_test {

QSet<QString> optionSet(std::initializer_list<const char*> options)
{
    QSet<QString> set;
    for (const char* option : options)
        set.insert(QString::fromLatin1(option));
    return set;
}

// Lightness runs from 0 to 255, so a window colour in the lower half counts as dark.
bool darkWindow(const QWidget* window)
{
    return window->palette().color(QPalette::Window).lightness() < 128;
}

// Searches the whole tree below the widget, so labels nested in inner panes are found too.
QStringList labelTexts(const QWidget* widget)
{
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

// A surface that counts the presses that reach it.
class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    // The event is accepted so that it stops here. Qt hands a press to the parent when the child
    // ignores it or is transparent to the mouse, so the count rises when the child on top lets the
    // press through.
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

// Presses the middle of `child` through its window, as the window system
// would deliver a click there.
void pressOn(QWidget* child)
{
    // The click goes to the native window and Qt finds the widget under the point itself. Sent
    // straight to the child, it would skip that search and prove nothing about presses passing
    // through. The window must have been shown, or it has no handle.
    QWidget* window = child->window();
    const QPoint at = child->mapTo(window, child->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace preview_session_test

using namespace preview_session_test;

TEST(ClipboardManagerPreviewSession, EachOptionSetsTheWindowsAndTheHistory)
{
    AppNotifications notifications;
    // Taken from the fixture, so the rows stay right when its clips change.
    const qsizetype full = ClipboardManagerPreviewFixture::items().size();
    struct Case {
        const char* name;
        QSet<QString> options;
        int libraryWidth;
        std::optional<bool> dark; // none: the session's own setting (light here)
        qsizetype items;
        bool enabled;
    };
    // Options act on separate things: "--narrow" on the library's width, "--dark" and "--light" on
    // the colours, "--empty" and "--welcome" on the history. An empty history is still switched
    // on; the welcome case is switched off.
    const Case cases[] = {
        {"no options", {}, 1080, std::nullopt, full, true},
        {"dark and narrow", optionSet({"--dark", "--narrow"}), 520, true, full, true},
        {"light", optionSet({"--light"}), 1080, false, full, true},
        {"dark wins over light", optionSet({"--light", "--dark"}), 1080, true, full, true},
        {"empty", optionSet({"--empty"}), 1080, std::nullopt, 0, true},
        // Switching the history off clears it, as it does for the user.
        {"welcome", optionSet({"--welcome"}), 1080, std::nullopt, 0, false},
        {"empty and welcome", optionSet({"--empty", "--welcome"}), 1080, std::nullopt, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created before the session, which is given a reference to it, and new for each row so
        // that no appearance carries over.
        MemorySystemAppearance appearance;
        ClipboardManagerPreviewSession session(appearance, notifications, c.options,
                                               ClipboardManagerPreviewFixture::items());
        EXPECT_TRUE(session.service().isPreview());
        EXPECT_EQ(session.service().items().size(), c.items);
        EXPECT_EQ(session.service().enabled(), c.enabled);
        // The service is ready once the session is constructed, but the windows do not exist until
        // launching has finished.
        EXPECT_TRUE(session.windows().isEmpty());

        session.applicationDidFinishLaunching();
        ASSERT_EQ(session.windows().size(), 2);
        // The library comes first and the notch window second; the other tests rely on this order
        // too.
        QWidget* library = session.windows().at(0);
        QWidget* notch = session.windows().at(1);
        EXPECT_EQ(library->objectName(), QStringLiteral("PierLane.ClipboardPreview.Library"));
        EXPECT_EQ(library->windowTitle(), QStringLiteral("Clipboard · Synthetic QA · No system clipboard access"));
        EXPECT_EQ(library->size(), QSize(c.libraryWidth, 580));
        // The minimum width is also the width that "--narrow" gives, so the narrow window opens at
        // its smallest.
        EXPECT_EQ(library->minimumSize(), QSize(520, 460));
        EXPECT_TRUE(library->isVisible());
        EXPECT_EQ(notch->objectName(), QStringLiteral("PierLane.ClipboardPreview.Notch"));
        EXPECT_EQ(notch->windowTitle(), QStringLiteral("Clipboard notch pane · Synthetic QA"));
        EXPECT_EQ(notch->size(), QSize(480, 274));
        // Equal limits mean that the window cannot be resized.
        EXPECT_EQ(notch->minimumSize(), notch->maximumSize());
        EXPECT_TRUE(notch->isVisible());
        // With no choice among the options, the expected look is that of the in-memory appearance,
        // which is light.
        const bool dark = c.dark.value_or(false);
        EXPECT_EQ(darkWindow(library), dark);
        EXPECT_EQ(darkWindow(notch), dark);

        auto* view = library->findChild<ClipboardManagerView*>();
        ASSERT_NE(view, nullptr);
        // Addresses are compared because both windows must show the very same service; a copy with
        // equal clips would drift apart at the first change.
        EXPECT_EQ(&view->service(), &session.service());
        EXPECT_EQ(view->selectedID(), std::nullopt);
        auto* pane = notch->findChild<NotchClipboardContent*>();
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(&pane->service(), &session.service());
        EXPECT_EQ(pane->size(), QSize(384, 164));
        // The history view counts the whole history beside "History".
        EXPECT_EQ(view->categories()->button(ClipboardManagerCategory::all)->labelText(),
                  QStringLiteral("History %1").arg(c.items));
        // The pane is the real tab: with the history on it lists the clips
        // and counts them in its header; switched off it welcomes.
        if (c.enabled) {
            EXPECT_EQ(pane->body(), NotchClipboardContent::Body::list);
            EXPECT_TRUE(labelTexts(pane).contains(QStringLiteral("%1 clips").arg(c.items)));
        } else {
            // The welcome replaces the list, so the clip count is not looked for here.
            EXPECT_EQ(pane->body(), NotchClipboardContent::Body::welcome);
        }
        EXPECT_TRUE(labelTexts(notch).contains(QStringLiteral("SYNTHETIC FIXTURES · NO CLIPBOARD / HISTORY / NETWORK")));
        // The caption is the system font at 9 points, medium: 9 pixels on
        // any screen, so that it stays on one line inside the 20-point padding.
        auto* caption = notch->findChild<QLabel*>(QStringLiteral("PierLane.ClipboardPreview.Caption"));
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->font().pixelSize(), 9);
        EXPECT_EQ(caption->font().weight(), QFont::Medium);
        // The window is 480 wide with a padding of 20 on both sides, so the text may take up to
        // 440 pixels.
        EXPECT_LE(QFontMetrics(caption->font()).horizontalAdvance(caption->text()), 480 - 2 * 20);
    }
}

TEST(ClipboardManagerPreviewSession, TheNotchWindowSitsBelowTheTopLeftOfTheScreensMiddle)
{
    AppNotifications notifications;
    MemorySystemAppearance appearance;
    ClipboardManagerPreviewSession session(appearance, notifications, {}, ClipboardManagerPreviewFixture::items());
    session.applicationDidFinishLaunching();
    const QRect available = session.windows().at(0)->screen()->availableGeometry();
    const QWidget* notch = session.windows().at(1);
    // 240 is half the window's width of 480, so the window is centred across the screen with its
    // top 24 below the available area's top. On an area 1920 wide that starts at 0, x is 960 - 240
    // = 720.
    EXPECT_EQ(notch->pos(), QPoint(available.x() + available.width() / 2 - 240, available.y() + 24));
    // The library is centred on its screen.
    EXPECT_NEAR(session.windows().at(0)->geometry().center().x(), available.center().x(), 1);
}

TEST(ClipboardManagerPreviewSession, OnlyTheLibraryAnnouncesThatItBecameKey)
{
    AppNotifications notifications;
    MemorySystemAppearance appearance;
    ClipboardManagerPreviewSession session(appearance, notifications, {}, ClipboardManagerPreviewFixture::items());
    session.applicationDidFinishLaunching();
    QWidget* library = session.windows().at(0);
    QWidget* notch = session.windows().at(1);
    QList<QVariant> objects;
    // Collects the sender of every such post; other notifications are passed over by name.
    const QMetaObject::Connection listening = QObject::connect(
        &notifications, &AppNotifications::posted,
        [&](const QString& name, const QVariant& object, const QVariantMap&) {
            if (name == QStringLiteral("PierLane.ClipboardManager.becameKey"))
                objects.append(object);
        });
    // Neither the notch window nor a null window may be announced.
    session.windowDidBecomeKey(notch);
    session.windowDidBecomeKey(nullptr);
    EXPECT_TRUE(objects.isEmpty());
    session.windowDidBecomeKey(library);
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(objects.first().value<QWidget*>(), library);

    // The library's history view answers by handing its selection back.
    auto* view = library->findChild<ClipboardManagerView*>();
    ASSERT_NE(view, nullptr);
    // The second clip, so that the choice cannot be mistaken for a default to the first.
    const QUuid chosen = session.service().items().value(1).id;
    view->select(chosen);
    // The service loses its selection while the view keeps its own. When the library becomes key,
    // the view must put it back, which the check after the call looks for.
    session.service().select(std::nullopt);
    objects.clear();
    session.windowDidBecomeKey(library);
    EXPECT_EQ(session.service().selectedID(), chosen);
    view->select(std::nullopt);
    objects.clear();

    // Through the window system: activating the library posts it too.
    objects.clear();
    // Sending the event directly stands in for a real activation, which the offscreen platform
    // need not deliver. The notch window gets the same event below, and the number of posts must
    // stay at 1.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(library, &activate);
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(objects.first().value<QWidget*>(), library);
    QApplication::sendEvent(notch, &activate);
    EXPECT_EQ(objects.size(), 1);
    // The list is destroyed before the session and the notifications, so the listener that refers
    // to it is taken off first.
    QObject::disconnect(listening);
}

TEST(ClipboardManagerPreviewSession, TheNotchPaneBringsBackAClosedLibrary)
{
    AppNotifications notifications;
    MemorySystemAppearance appearance;
    // Held by pointer so that the test can end the session early and look at what becomes of its
    // windows.
    auto session = std::make_unique<ClipboardManagerPreviewSession>(appearance, notifications, QSet<QString>{},
                                                                   ClipboardManagerPreviewFixture::items());
    session->applicationDidFinishLaunching();
    // The guarded pointer turns null when the widget is deleted, which tells a closed window from
    // a destroyed one.
    QPointer<QWidget> library = session->windows().at(0);
    auto* pane = session->windows().at(1)->findChild<NotchClipboardContent*>();
    ASSERT_NE(pane, nullptr);
    // Taken from the pane itself, so this is the action its library button would run. It is used
    // while the session is alive, since the window it shows goes with the session.
    const std::function<void()> openLibrary = pane->openLibrary();
    ASSERT_TRUE(openLibrary);

    // Closed windows are kept.
    library->close();
    ASSERT_FALSE(library.isNull());
    EXPECT_FALSE(library->isVisible());
    // The same widget is shown again; no second library window is needed.
    openLibrary();
    EXPECT_TRUE(library->isVisible());

    // The windows belong to the session.
    session.reset();
    EXPECT_TRUE(library.isNull());
}

TEST(ClipboardManagerPreviewSession, StandInsLetPressesThroughAndTheHistoryViewShowsEveryClip)
{
    // The service and the decoder come before the cases, whose lambdas capture them by reference,
    // and outlive the widgets made from them.
    ClipboardManagerService service(ClipboardManagerPreviewFixture::items());
    ClipboardManagerThumbnailDecoder decoder;
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget*)> make;
    };
    const Case cases[] = {
        {"notch tab",
         [&](QWidget* parent) { return new NotchClipboardContent(service, true, {}, [] {}, [] {}, parent); }},
        {"thumbnail",
         [&](QWidget* parent) {
             return new ClipboardManagerThumbnail(QByteArray(), 112, ClipboardManagerThumbnail::ContentMode::fit,
                                                  decoder, parent);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PressCounter surface;
        surface.resize(400, 200);
        QWidget* standIn = c.make(&surface);
        standIn->setGeometry(20, 20, 360, 160);
        surface.show();
        // A click goes through the window handle, so the window has to be there and exposed before
        // the first press.
        ASSERT_TRUE(waitUntil([&] { return surface.windowHandle() && surface.windowHandle()->isExposed(); }));
        pressOn(standIn);
        EXPECT_EQ(surface.presses, 1);
        for (QLabel* label : standIn->findChildren<QLabel*>()) {
            pressOn(label);
        }
        // Labels could catch a press on their own, so each is pressed as well. With three labels
        // the surface must have counted 1 + 3 = 4.
        EXPECT_EQ(surface.presses, 1 + standIn->findChildren<QLabel*>().size());
    }

    // The history view is the real one: every synthetic clip is a card.
    ClipboardManagerView view(service, std::nullopt);
    // The fixture holds six clips. This number is written out and has to follow when the fixture
    // gains or loses one.
    EXPECT_EQ(view.cards().size(), 6);
}

TEST(ClipboardManagerPreviewSession, CountsItemsInWords)
{
    struct Case {
        qsizetype count;
        const char* text;
    };
    // Zero is put in words and one takes the singular; from two on the number is followed by the
    // plural.
    const Case cases[] = {{0, "No items"}, {1, "1 item"}, {2, "2 items"}, {100, "100 items"}};
    for (const Case& c : cases)
        EXPECT_EQ(ClipboardManagerView::itemCountText(c.count), QString::fromLatin1(c.text));
}

TEST(ClipboardManagerPreviewLauncher, LeavesEveryOtherCommandLineToTheOtherModes)
{
    // The mode is asked for by the exact option right after the program name. Behind another
    // option, in the program's own place, with a value attached or in other letter case it does
    // not count, and an empty list must be handled too.
    const QStringList notRequested[] = {
        {},
        {QStringLiteral("pierlane")},
        {QStringLiteral("pierlane"), QStringLiteral("--dark"), QStringLiteral("--preview-clipboard")},
        {QStringLiteral("--preview-clipboard")},
        {QStringLiteral("pierlane"), QStringLiteral("--preview-clipboard=1")},
        {QStringLiteral("pierlane"), QStringLiteral("--Preview-Clipboard")},
    };
    for (const QStringList& arguments : notRequested) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        ClipboardManagerPreviewLauncher launcher;
        // False hands the command line on to the other modes. The launcher must then have made no
        // session, and its status of 0 reports no failure.
        EXPECT_FALSE(launcher.runIfRequested(arguments, {}, {}));
        EXPECT_EQ(launcher.session(), nullptr);
        EXPECT_EQ(launcher.status(), 0);
    }
}
