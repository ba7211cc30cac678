// The clipboard history window as a screen reader meets it, over AT-SPI on a
// private session bus and X server: the welcome's button is heard and pressed
// by name, and once three clips are copied every control is heard with its
// role and label: the search field, the focus, pause and options buttons, the
// category row by titles alone, and each card as one element holding its
// copy button, its second copy button and its details button, with the drag
// overlay left out; the details button, pressed by name, opens the detail
// pane, whose close, copy and remove buttons are heard in turn. Qt 6.4's AT-SPI bridge does not publish accessibility
// identifiers, so each identifier is looked up in the window itself and the
// label found there must be the one the screen reader hears.

#include "app/dbus/PrivateSessionBus.h"
#include "app/x11/ScreenReaderSession.h"
#include "clipboard/ClipboardHistoryFiles.h"
#include "clipboard/ClipboardManagerPasteboardPolicy.h"
#include "clipboard/ClipboardTestSupport.h"
#include "clipboard/x11/ProbeDriver.h"
#include "clipboard/x11/XclipClipboard.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

namespace Policy = ClipboardManagerPasteboardPolicy;

// One object as the screen reader hears it.
struct Heard {
    int depth = 0;
    QString role;
    QString name;
    QString description;
};

std::string describe(const QList<Heard>& tree)
{
    std::string text;
    for (const Heard& object : tree)
        text += std::string(size_t(object.depth) * 2, ' ') + object.role.toStdString() + " | "
            + object.name.toStdString() + " | " + object.description.toStdString() + "\n";
    return text;
}

class ClipboardScreenReaderX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_FALSE(bus.address().isEmpty()) << "the session bus did not start";
        ASSERT_TRUE(reader.running()) << "the accessibility bus did not start";
        ASSERT_TRUE(home.isValid());
    }

    bool startWindow()
    {
        QProcessEnvironment accessible;
        accessible.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        accessible.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        accessible.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
        return trial.start("pierlane_clipboard_window_trial", server, home.path(),
                           home.path() + QStringLiteral("/trial-errors.txt"), accessible);
    }

    // Every object of the window that is showing, in tree order with its depth.
    QList<Heard> tree() const
    {
        QList<Heard> heard;
        for (const QString& line : reader.dump()) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.size() >= 4)
                heard.append({fields[0].toInt(), fields[1], fields[2], fields.mid(3).join(QLatin1Char('\t'))});
        }
        return heard;
    }

    static std::optional<Heard> find(const QList<Heard>& tree, const QString& role, const QString& name)
    {
        for (const Heard& object : tree) {
            if (object.role == role && object.name == name)
                return object;
        }
        return std::nullopt;
    }

    bool cardsBecome(int count)
    {
        QByteArray cards;
        if (waitUntil([&] { return (cards = trial.ask("cards")) == QByteArray::number(count); }, 40000))
            return true;
        ADD_FAILURE() << "cards " << cards.constData() << ", clips " << trial.ask("count").constData() << "\n"
                      << readBytes(home.path() + QStringLiteral("/trial-errors.txt")).right(3000).constData();
        return false;
    }

    XServer server;
    PrivateSessionBus bus;
    ScreenReader reader{bus.address()};
    QTemporaryDir home;
    ProbeDriver trial;
    XclipClipboard clipboard{server, home.path()};
};

TEST_F(ClipboardScreenReaderX11, EveryControlOfTheHistoryWindowIsHeardWithItsRoleAndLabel)
{
    ASSERT_TRUE(startWindow());
    // A new user's window: the welcome's button, found and pressed by name.
    ASSERT_TRUE(waitUntil([&] { return find(tree(), QStringLiteral("push button"), QStringLiteral("Enable history")).has_value(); },
                          30000))
        << describe(tree());
    EXPECT_EQ(trial.ask("label clipboard.enable"), "Enable history");
    ASSERT_TRUE(reader.press(QStringLiteral("Enable history")));
    ASSERT_TRUE(waitUntil([&] { return trial.ask("where clipboard.search") != "none"; }, 10000));

    ASSERT_TRUE(clipboard.own("heard in the history", QStringLiteral("UTF8_STRING")));
    ASSERT_TRUE(cardsBecome(1));
    ASSERT_TRUE(clipboard.own(encodedImage(40, 30), Policy::pngType));
    ASSERT_TRUE(cardsBecome(2));
    ASSERT_TRUE(clipboard.own("file:///srv/shared/budget.ods\r\nfile:///srv/shared/notes.txt\r\n", Policy::fileURLType));
    ASSERT_TRUE(cardsBecome(3));

    struct Control {
        const char* identifier; // empty: the control has none
        const char* role;
        const char* name;
        const char* description; // null: not checked
    };
    const Control controls[] = {
        {"clipboard.search", "text", "Search clipboard history", nullptr},
        {"", "push button", "Focus clipboard search", "Search clipboard history (Ctrl+F)"},
        {"clipboard.pause", "push button", "Pause", nullptr},
        {"clipboard.options", "push button", "Clipboard options", "Clipboard options"},
        // The titles alone, without the counts drawn beside them.
        {"clipboard.category.history", "check box", "History", nullptr},
        {"clipboard.category.text", "check box", "Text", nullptr},
        {"clipboard.category.images", "check box", "Images", nullptr},
        {"clipboard.category.links", "check box", "Links", nullptr},
        {"clipboard.category.files", "check box", "Files", nullptr},
    };
    const QList<Heard> heard = tree();
    for (const Control& control : controls) {
        const QString name = QString::fromUtf8(control.name);
        const std::optional<Heard> object = find(heard, QString::fromUtf8(control.role), name);
        EXPECT_TRUE(object) << control.role << " \"" << control.name << "\" is not heard; heard:\n" << describe(heard);
        if (object && control.description) {
            EXPECT_EQ(object->description, QString::fromUtf8(control.description)) << control.name;
        }
        if (*control.identifier) {
            EXPECT_EQ(trial.ask(QByteArray("label ") + control.identifier), name.toUtf8()) << control.identifier;
        }
    }

    // The status line is heard as the text it shows, whichever it is.
    const QByteArray status = trial.ask("label clipboard.status");
    EXPECT_FALSE(status.isEmpty() || status == "none") << status.constData();
    EXPECT_TRUE(find(heard, QStringLiteral("label"), QString::fromUtf8(status))) << status.constData() << "\n"
                                                                                 << describe(heard);

    // Newest first. Each card is one list element holding the content
    // button, the copy button and the details button; the overlay that takes
    // the drag is not heard.
    const char* const titles[] = {"budget.ods + 1 more", "Copied image", "heard in the history"};
    for (int card = 0; card < 3; ++card) {
        const QString title = QString::fromUtf8(titles[card]);
        const QByteArray identifier = trial.ask("card " + QByteArray::number(card));
        EXPECT_TRUE(identifier.startsWith("clipboard.card.copy.")) << identifier.constData();
        // The identifier ends in the clip's identifier, upper case.
        EXPECT_EQ(identifier.mid(20), identifier.mid(20).toUpper()) << identifier.constData();
        EXPECT_EQ(identifier.size(), 20 + 36) << identifier.constData();
        EXPECT_EQ(trial.ask("label " + identifier), ("Copy " + title).toUtf8());

        qsizetype at = -1;
        for (qsizetype i = 0; i < heard.size(); ++i) {
            if (heard[i].role == QLatin1String("list item") && i + 1 < heard.size()
                && heard[i + 1].name == QStringLiteral("Copy ") + title) {
                at = i;
                break;
            }
        }
        ASSERT_GE(at, 0) << "no card of \"" << titles[card] << "\"; heard:\n" << describe(heard);
        QList<Heard> children;
        for (qsizetype i = at + 1; i < heard.size() && heard[i].depth > heard[at].depth; ++i) {
            if (heard[i].depth == heard[at].depth + 1)
                children.append(heard[i]);
        }
        ASSERT_EQ(children.size(), 3) << describe(children);
        const struct {
            QString name;
            QString description;
        } buttons[] = {
            {QStringLiteral("Copy ") + title, QStringLiteral("Click to copy · Drag to another app")},
            {QStringLiteral("Copy ") + title, QStringLiteral("Copy original")},
            {QStringLiteral("View details for ") + title, QStringLiteral("View details")},
        };
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(children[i].role, QStringLiteral("push button")) << describe(children);
            EXPECT_EQ(children[i].name, buttons[i].name) << describe(children);
            EXPECT_EQ(children[i].description, buttons[i].description) << describe(children);
        }
    }

    // The detail pane of the text clip, opened as a screen reader user would.
    ASSERT_TRUE(reader.press(QStringLiteral("View details for heard in the history")));
    QList<Heard> detail;
    ASSERT_TRUE(waitUntil([&] {
        detail = tree();
        return find(detail, QStringLiteral("push button"), QStringLiteral("Close details")).has_value();
    }, 10000)) << describe(detail);
    const Control detailControls[] = {
        {"", "push button", "Close details", "Close details"},
        {"clipboard.detail.copy", "push button", "Copy original", "Copy saved item (Ctrl+Shift+C)"},
        {"", "push button", "Remove from history", nullptr},
    };
    for (const Control& control : detailControls) {
        const QString name = QString::fromUtf8(control.name);
        const std::optional<Heard> object = find(detail, QString::fromUtf8(control.role), name);
        EXPECT_TRUE(object) << control.role << " \"" << control.name << "\" is not heard; heard:\n" << describe(detail);
        if (object && control.description) {
            EXPECT_EQ(object->description, QString::fromUtf8(control.description)) << control.name;
        }
        if (*control.identifier) {
            EXPECT_EQ(trial.ask(QByteArray("label ") + control.identifier), name.toUtf8()) << control.identifier;
        }
    }
}

} // namespace
