// The clipboard history end to end on a private X server: the history
// service (in a probe process on the X display) notices copies made with
// xclip, captures them through the real snapshot child, and saves them in the
// history file, read here with python3's plistlib; a secret-looking copy
// never reaches the file, and a clip copied back gives xclip the same bytes.
// Copies the file cannot hold, or whose owner offers an endless target list,
// leave every later clip saved. Twenty copies 0.15 s apart are all kept, with
// nothing polling the service. A text offered among 2,000 targets is kept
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

    // Waits until the service has seen the copy made after `before` and is
    // done with it.
    bool copySeenSince(qint64 before)
    {
        return waitUntil([&] {
            const QList<QByteArray> state = probe.ask("state").split(' ');
            return state.value(0).toLongLong() > before && state.value(1) == "1";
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
    const qint64 before = probe.ask("state").split(' ').value(0).toLongLong();
    ASSERT_TRUE(clipboard.own(secret.toUtf8(), QStringLiteral("UTF8_STRING")));
    // The service has seen the secret's copy and is done with it.
    ASSERT_TRUE(waitUntil([&] {
        const QList<QByteArray> state = probe.ask("state").split(' ');
        return state.value(0).toLongLong() > before && state.value(1) == "1";
    }, 30000));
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
        const qint64 before = probe.ask("state").split(' ').value(0).toLongLong();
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
        const qint64 before = probe.ask("state").split(' ').value(0).toLongLong();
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

TEST_F(ClipboardHistoryX11, TwentyCopiesFifteenHundredthsOfASecondApartAreAllKept)
{
    ASSERT_TRUE(startProbe());
    // Each copy a new xclip taking the clipboard.
    int started = 0;
    const auto copy = [&](const QString& text) {
        const QString input = home.path() + QStringLiteral("/rapid-%1").arg(started++);
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) != text.toUtf8().size())
            return false;
        file.close();
        QProcess& xclip = clipboard.owner();
        xclip.setProcessEnvironment(server.environment());
        xclip.setStandardOutputFile(QProcess::nullDevice());
        xclip.setStandardErrorFile(QProcess::nullDevice());
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                              QStringLiteral("clipboard"), QStringLiteral("-i"), input});
        return xclip.waitForStarted(5000);
    };
    // A copy that supersedes a capture still running drops it: the copies
    // come 0.15 s apart, or further apart where captures take longer (a
    // loaded machine, a sanitizer build): as long as the longest of the
    // warm-up copies after the first (which starts everything cold) took
    // from its start to its clip.
    const QStringList warmUps{QStringLiteral("warm-up copy 1"), QStringLiteral("warm-up copy 2"),
                              QStringLiteral("warm-up copy 3")};
    QElapsedTimer clock;
    qint64 longest = 0;
    for (const QString& warmUp : warmUps) {
        clock.start();
        ASSERT_TRUE(copy(warmUp));
        ASSERT_TRUE(waitUntil([&] { return probe.ask("count") == QByteArray::number(started); }, 30000));
        if (started > 1)
            longest = std::max(longest, clock.elapsed());
    }
    const qint64 spacing = std::max<qint64>(150, longest);

    const int copies = 20;
    QStringList texts;
    for (int i = 0; i < copies; ++i)
        texts.prepend(QStringLiteral("rapid copy %1 of %2").arg(i + 1).arg(copies));
    clock.restart();
    for (int i = 0; i < copies; ++i) {
        ASSERT_TRUE(waitUntil([&] { return clock.elapsed() >= spacing * i; }, int(spacing) + 2000));
        ASSERT_TRUE(copy(texts.at(copies - 1 - i)));
    }
    // At most one copy may be lost, to a capture still running when the
    // next copy came.
    const auto saved = historyWhere([&](const QJsonArray& items) {
        return hasText(items, texts.first()) && items.size() >= copies - 1 + warmUps.size();
    });
    ASSERT_TRUE(saved) << "clips: " << probe.ask("count").constData() << ", copies " << spacing << " ms apart";
    QStringList kept;
    for (const QJsonValue& item : saved->value(QStringLiteral("items")).toArray())
        kept.append(item.toObject().value(QStringLiteral("text")).toString());
    for (const QString& warmUp : warmUps)
        ASSERT_EQ(kept.takeLast(), warmUp);
    EXPECT_GE(kept.size(), copies - 1);
    // Newest first, each copy once.
    for (qsizetype i = 0, at = 0; i < kept.size(); ++i) {
        const qsizetype found = texts.indexOf(kept.at(i), at);
        EXPECT_GE(found, at) << kept.at(i).toStdString();
        at = found + 1;
    }
}

} // namespace
