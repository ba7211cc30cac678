// Filtering the clipboard history as the user types: 100 text clips at the
// 262,144-byte text limit, each keystroke one pass over all of them.
// Side by side in one run: the history view's search (each clip folded once,
// then byte search), the clip's own match that folds the clip's text on every
// call, and `grep -Fic` over the same texts in files, the figure to stay under.
// A keystroke must also fit a 60 Hz frame (16.7 ms).

#include "clipboard/ClipboardManagerCategory.h"
#include "clipboard/ClipboardManagerItem.h"
#include "clipboard/ClipboardManagerSearch.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

constexpr int clipCount = 100;
constexpr int textLimit = 262144;

// Prose-like text of exactly `bytes` UTF-8 bytes from a fixed vocabulary with
// a few accented words, different for each seed. None of the words below
// contains "zebra" or "quartz".
QString prose(quint32 seed, int bytes)
{
    static const QStringList words{
        QStringLiteral("the"),     QStringLiteral("clipboard"), QStringLiteral("history"), QStringLiteral("keeps"),
        QStringLiteral("what"),    QStringLiteral("you"),       QStringLiteral("copy"),    QStringLiteral("café"),
        QStringLiteral("naïve"),   QStringLiteral("résumé"),    QStringLiteral("strand"),  QStringLiteral("straße"),
        QStringLiteral("window"),  QStringLiteral("notes"),     QStringLiteral("meeting"), QStringLiteral("Monday"),
        QStringLiteral("Report"),  QStringLiteral("budget"),    QStringLiteral("2026"),    QStringLiteral("draft"),
        QStringLiteral("and"),     QStringLiteral("of"),        QStringLiteral("links"),   QStringLiteral("photo")};
    QRandomGenerator random(seed);
    QString text;
    int used = 0;
    while (true) {
        const QString word = words.at(int(random.bounded(quint32(words.size()))));
        const QString piece = (random.bounded(12u) == 0 ? QStringLiteral(".\n") : QStringLiteral(" ")) + word;
        const int size = int(piece.toUtf8().size());
        if (used + size > bytes)
            break;
        text += piece;
        used += size;
    }
    text += QString(bytes - used, QLatin1Char(' '));
    return text;
}

const QList<ClipboardManagerItem>& clips()
{
    static const QList<ClipboardManagerItem> list = [] {
        QList<ClipboardManagerItem> made;
        for (int i = 0; i < clipCount; ++i) {
            ClipboardManagerItem item;
            item.id = QUuid::createUuid();
            item.kind = ClipboardManagerKind::text;
            item.originalText = prose(quint32(1000 + i), textLimit);
            item.fingerprint =
                QString::fromLatin1(QCryptographicHash::hash(item.originalText->toUtf8(), QCryptographicHash::Sha256).toHex());
            made.append(item);
        }
        return made;
    }();
    return list;
}

// The keystrokes of typing "quartz" (found nowhere, so every clip is read to
// its end) and of "strasse résumé" (found in every clip).
const QStringList& keystrokes()
{
    static const QStringList list{QStringLiteral("q"),       QStringLiteral("qu"),      QStringLiteral("qua"),
                                  QStringLiteral("quar"),    QStringLiteral("quart"),   QStringLiteral("quartz"),
                                  QStringLiteral("strasse"), QStringLiteral("strasse résumé")};
    return list;
}

int filterWithIndex(ClipboardManagerSearchIndex& index, const QString& query)
{
    const auto folded = ClipboardManagerSearchIndex::query(query);
    int shown = 0;
    for (const ClipboardManagerItem& item : clips()) {
        if (categoryAdmits(ClipboardManagerCategory::all, item.kind) && index.matches(item, folded))
            ++shown;
    }
    return shown;
}

void BM_KeystrokeFoldedOnce(benchmark::State& state)
{
    ClipboardManagerSearchIndex index;
    filterWithIndex(index, QStringLiteral("warm")); // the first keystroke folds every clip once
    const QString query = keystrokes().at(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(filterWithIndex(index, query));
    state.SetLabel(query.toStdString());
}
BENCHMARK(BM_KeystrokeFoldedOnce)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

void BM_KeystrokeFoldingEveryClip(benchmark::State& state)
{
    const QString query = keystrokes().at(int(state.range(0)));
    for (auto _ : state) {
        int shown = 0;
        for (const ClipboardManagerItem& item : clips())
            shown += item.matches(query) ? 1 : 0;
        benchmark::DoNotOptimize(shown);
    }
    state.SetLabel(query.toStdString());
}
BENCHMARK(BM_KeystrokeFoldingEveryClip)->Arg(5)->Arg(7)->Unit(benchmark::kMillisecond);

void BM_FirstKeystrokeFoldsEveryClip(benchmark::State& state)
{
    for (auto _ : state) {
        ClipboardManagerSearchIndex index;
        benchmark::DoNotOptimize(filterWithIndex(index, QStringLiteral("quartz")));
    }
}
BENCHMARK(BM_FirstKeystrokeFoldsEveryClip)->Unit(benchmark::kMillisecond);

// grep over the same texts, one file per clip, counting matching lines
// without regard to case.
void BM_GrepFic(benchmark::State& state)
{
    QTemporaryDir folder;
    QStringList arguments{QStringLiteral("-Fic"), QStringLiteral("--"), keystrokes().at(int(state.range(0)))};
    for (int i = 0; i < clips().size(); ++i) {
        const QString path = folder.filePath(QStringLiteral("clip-%1.txt").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(clips().at(i).originalText->toUtf8()) < 0) {
            state.SkipWithError("could not write the texts");
            return;
        }
        arguments.append(path);
    }
    const QString grep = QStandardPaths::findExecutable(QStringLiteral("grep"));
    for (auto _ : state) {
        QProcess process;
        process.start(grep, arguments);
        process.waitForFinished(-1);
        benchmark::DoNotOptimize(process.readAllStandardOutput());
    }
    state.SetLabel(arguments.at(2).toStdString());
}
BENCHMARK(BM_GrepFic)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
