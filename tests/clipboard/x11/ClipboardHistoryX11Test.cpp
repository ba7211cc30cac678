// The clipboard history end to end on a private X server: the history
// service (in a probe process on the X display) notices copies made with
// xclip, captures them through the real snapshot child, and saves them in the
// history file, read here with python3's plistlib; a secret-looking copy
// never reaches the file, and a clip copied back gives xclip the same bytes.
// Copies the file cannot hold, or whose owner offers an endless target list,
// leave every later clip saved. Twenty copies 0.05 s apart, and twenty more
// 0.02 s apart, are all kept in order, with nothing polling the service. A text offered among 2,000 targets is kept
// when its target lies within the first 1,024 the history reads, and left
// out when it lies beyond them.

#include "clipboard/ClipboardHistoryFiles.h"
#include "clipboard/ClipboardManagerPasteboardPolicy.h"
#include "clipboard/ClipboardPngFixtures.h"
#include "clipboard/x11/ProbeDriver.h"
#include "clipboard/x11/XclipClipboard.h"
#include "platform/x11/RunningDock.h"
#include "platform/x11/X11SelectionOwner.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

namespace Policy = ClipboardManagerPasteboardPolicy;
using pierlane::testsupport::madeUpTargets;
using pierlane::testsupport::SelectionOwner;

class ClipboardHistoryX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(home.isValid());
        QDir().mkpath(home.path() + QStringLiteral("/config/PierLane"));
        QSettings defaults(home.path() + QStringLiteral("/config/PierLane/defaults.ini"), QSettings::IniFormat);
        defaults.setValue(QStringLiteral("clipboardManager.enabled"), true);
        defaults.sync();
        historyFile = home.path() + QStringLiteral("/data/PierLane/ClipboardHistory/history.plist");
    }

    bool startProbe()
    {
        return probe.start("pierlane_clipboard_history_probe", server, home.path());
    }

    // The history file as plistlib reads it, once `found` holds for it.
    std::optional<QJsonObject> historyWhere(const std::function<bool(const QJsonArray&)>& found)
    {
        std::optional<QJsonObject> summary;
        waitUntil([&] {
            if (!QFile::exists(historyFile))
                return false;
            summary = plistlibSummary(historyFile);
            return summary && found(summary->value(QStringLiteral("items")).toArray());
        }, 40000);
        if (summary && !found(summary->value(QStringLiteral("items")).toArray()))
            return std::nullopt;
        return summary;
    }

    static bool hasText(const QJsonArray& items, const QString& text)
    {
        for (const QJsonValue& item : items) {
            if (item.toObject().value(QStringLiteral("text")).toString() == text)
                return true;
        }
        return false;
    }

    // The probe's state: the clipboard's change count, whether the service
    // has taken account of it, and how often its child has caught up.
    struct ProbeState {
        qint64 count = 0;
        bool settled = false;
        int caughtUp = 0;
    };
    ProbeState state()
    {
        const QList<QByteArray> words = probe.ask("state").split(' ');
        return {words.value(0).toLongLong(), words.value(1) == "1", words.value(2).toInt()};
    }

    // Waits until the service has seen the copy made after `before` and its
    // child has read it.
    bool copySeenSince(const ProbeState& before)
    {
        return waitUntil([&] {
            const ProbeState now = state();
            return now.count > before.count && now.settled && now.caughtUp > before.caughtUp;
        }, 30000);
    }

    XServer server;
    QTemporaryDir home;
    QString historyFile;
    ProbeDriver probe;
    XclipClipboard clipboard{server, home.path()};
};

TEST_F(ClipboardHistoryX11, CopiesLandInTheHistoryFileAndCopyBackGivesTheSameBytes)
{
    ASSERT_TRUE(startProbe());

    const QString text = QStringLiteral("Zoë's shopping list: milk, bread");
    ASSERT_TRUE(clipboard.own(text.toUtf8(), QStringLiteral("UTF8_STRING")));
    ASSERT_TRUE(historyWhere([&](const QJsonArray& items) { return hasText(items, text); }));

    const QByteArray png = encodedImage(60, 40);
    ASSERT_TRUE(clipboard.own(png, Policy::pngType));
    const auto imageSaved = historyWhere([&](const QJsonArray& items) {
        return !items.isEmpty() && items[0].toObject().value(QStringLiteral("kind")).toString() == QStringLiteral("image");
    });
    ASSERT_TRUE(imageSaved);
    const QJsonObject image = imageSaved->value(QStringLiteral("items")).toArray()[0].toObject();
    EXPECT_EQ(image.value(QStringLiteral("types")).toVariant().toStringList(), QStringList{Policy::pngType});
    EXPECT_EQ(image.value(QStringLiteral("sizes")).toArray()[0].toInt(), png.size());
    EXPECT_GT(image.value(QStringLiteral("thumbnail")).toInt(), 0);

    const QStringList urls{QStringLiteral("file:///srv/shared/report.pdf"),
                           QStringLiteral("file:///srv/shared/Notes%20May.txt")};
    ASSERT_TRUE(clipboard.own(urls.join(QStringLiteral("\r\n")).toUtf8() + "\r\n", Policy::fileURLType));
    const auto filesSaved = historyWhere([&](const QJsonArray& items) {
        return !items.isEmpty() && items[0].toObject().value(QStringLiteral("kind")).toString() == QStringLiteral("file");
    });
    ASSERT_TRUE(filesSaved);
    EXPECT_EQ(filesSaved->value(QStringLiteral("items")).toArray()[0].toObject().value(QStringLiteral("fileURLs"))
                  .toVariant()
                  .toStringList(),
              urls);

    // A secret-looking copy is refused; the next ordinary one lands on top of
    // the file list, so the secret was seen and left out.
    const QString secret = QStringLiteral("api_key = 9f8e7d6c5b4a39281706");
    const ProbeState before = state();
    ASSERT_TRUE(clipboard.own(secret.toUtf8(), QStringLiteral("UTF8_STRING")));
    // The service has seen the secret's copy and is done with it.
    ASSERT_TRUE(copySeenSince(before));
    const QString after = QStringLiteral("after the secret");
    ASSERT_TRUE(clipboard.own(after.toUtf8(), QStringLiteral("UTF8_STRING")));
    const auto afterSaved = historyWhere([&](const QJsonArray& items) { return hasText(items, after); });
    ASSERT_TRUE(afterSaved);
    const QJsonArray items = afterSaved->value(QStringLiteral("items")).toArray();
    EXPECT_FALSE(hasText(items, secret));
    EXPECT_EQ(items.size(), 4);
    EXPECT_EQ(items[1].toObject().value(QStringLiteral("kind")).toString(), QStringLiteral("file"));
    QFile raw(historyFile);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains("9f8e7d6c5b4a39281706"));

    // Copy back: the text (item 3, the oldest) and the picture (item 2).
    EXPECT_EQ(probe.ask("copy 3"), QByteArray("copied 1"));
    EXPECT_TRUE(waitUntil([&] { return clipboard.read(QStringLiteral("UTF8_STRING")) == text.toUtf8(); }, 10000));
    EXPECT_EQ(clipboard.read(Policy::markerType), QByteArray(1, '\x01'));
    EXPECT_EQ(probe.ask("copy 2"), QByteArray("copied 1"));
    EXPECT_TRUE(waitUntil([&] { return clipboard.read(Policy::pngType) == png; }, 10000));
    // Neither copy back became a clip of its own.
    EXPECT_EQ(probe.ask("count"), QByteArray("4"));
}

TEST_F(ClipboardHistoryX11, HostileCopiesNeverStopTheLaterClipsFromBeingSaved)
{
    ASSERT_TRUE(startProbe());
    std::vector<std::unique_ptr<SelectionOwner>> listOwners;
    struct Case {
        const char* name;
        std::function<bool()> own;
    };
    const std::vector<Case> cases{
        {"a text holding a NUL",
         [&] { return clipboard.own(QByteArray("has\0nul", 7), QStringLiteral("UTF8_STRING")); }},
        {"a GIF offered as PNG on a screen of 63745 by 4",
         [&] { return clipboard.own(gifOf(63745, 4, 1, 1), Policy::pngType); }},
        {"a GIF offered as PNG on a screen of 505 by 26987",
         [&] { return clipboard.own(gifOf(505, 26987, 1, 1), Policy::pngType); }},
        {"an owner offering 60,000 made-up targets",
         [&] {
             listOwners.push_back(std::make_unique<SelectionOwner>(server.display(), madeUpTargets(60000)));
             return listOwners.back()->owns();
         }},
    };
    QStringList saved;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProbeState before = state();
        ASSERT_TRUE(c.own());
        ASSERT_TRUE(copySeenSince(before));
        const QString after = QStringLiteral("after ") + QLatin1String(c.name);
        ASSERT_TRUE(clipboard.own(after.toUtf8(), QStringLiteral("UTF8_STRING")));
        saved.append(after);
        // Every clip since the first is in the file, and none but those.
        const auto kept = historyWhere([&](const QJsonArray& items) { return hasText(items, after); });
        ASSERT_TRUE(kept);
        const QJsonArray items = kept->value(QStringLiteral("items")).toArray();
        EXPECT_EQ(items.size(), saved.size());
        for (const QString& text : std::as_const(saved))
            EXPECT_TRUE(hasText(items, text)) << text.toStdString();
    }
}

TEST_F(ClipboardHistoryX11, ATextAmongTwoThousandTargetsIsKeptWhenItsTargetLiesWithinTheFirst1024)
{
    ASSERT_TRUE(startProbe());
    struct Case {
        const char* name;
        int textAt;
        QByteArray target;
        bool kept;
    };
    const Case cases[] = {
        {"the text target second", 1, "UTF8_STRING", true},
        {"the text target the 1,024th", 1023, "UTF8_STRING", true},
        {"the text target the 1,500th", 1499, "UTF8_STRING", false},
        {"a Latin-1 text target second", 1, "STRING", true},
    };
    std::vector<std::unique_ptr<SelectionOwner>> owners;
    QStringList expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QStringLiteral("Zoë's text among 2,000 targets, the %1 at %2")
                                 .arg(QString::fromLatin1(c.target))
                                 .arg(c.textAt);
        const QByteArray offered = c.target == "STRING" ? text.toLatin1() : text.toUtf8();
        const ProbeState before = state();
        owners.push_back(std::make_unique<SelectionOwner>(server.display(), madeUpTargets(2000, c.textAt, c.target),
                                                          true, offered));
        ASSERT_TRUE(owners.back()->owns());
        ASSERT_TRUE(copySeenSince(before));
        if (c.kept)
            expected.prepend(text);
        // An ordinary copy after it settles what the history holds.
        const QString after = QStringLiteral("after ") + QLatin1String(c.name);
        ASSERT_TRUE(clipboard.own(after.toUtf8(), QStringLiteral("UTF8_STRING")));
        expected.prepend(after);
        const auto saved = historyWhere([&](const QJsonArray& items) { return hasText(items, after); });
        ASSERT_TRUE(saved);
        QStringList texts;
        for (const QJsonValue& item : saved->value(QStringLiteral("items")).toArray())
            texts.append(item.toObject().value(QStringLiteral("text")).toString());
        EXPECT_EQ(texts, expected);
    }
}

TEST_F(ClipboardHistoryX11, TwentyCopiesAFewHundredthsOfASecondApartAreAllKeptInOrder)
{
    ASSERT_TRUE(startProbe());
    // Each copy a new owner taking the clipboard with its own text, on the
    // clock: the copies follow each other faster than a program starts, and
    // each stays on the clipboard until the next one comes.
    struct Case {
        const char* name;
        int spacingMs;
    };
    const Case cases[] = {
        {"0.05 s apart", 50},
        {"0.02 s apart", 20},
    };
    const int copies = 20;
    const QList<QByteArray> textTargets{"TARGETS", "UTF8_STRING"};
    std::vector<std::unique_ptr<SelectionOwner>> owners;
    QStringList expected; // newest first, over every case so far
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < copies; ++i) {
            const QString text = QStringLiteral("copy %1 of %2, %3").arg(i + 1).arg(copies).arg(QLatin1String(c.name));
            ASSERT_TRUE(waitUntil([&] { return clock.elapsed() >= qint64(c.spacingMs) * i; }, c.spacingMs + 2000));
            owners.push_back(std::make_unique<SelectionOwner>(server.display(), textTargets, true, text.toUtf8()));
            ASSERT_TRUE(owners.back()->owns());
            expected.prepend(text);
        }
        // Every copy once, newest first, and nothing else.
        const auto saved = historyWhere([&](const QJsonArray& items) {
            return items.size() >= expected.size() && hasText(items, expected.first());
        });
        // What the file holds, also when it never came to hold them all.
        const std::optional<QJsonObject> found = saved ? saved : plistlibSummary(historyFile);
        QStringList kept;
        if (found) {
            for (const QJsonValue& item : found->value(QStringLiteral("items")).toArray())
                kept.append(item.toObject().value(QStringLiteral("text")).toString());
        }
        EXPECT_EQ(kept.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    }
}

} // namespace
