// An editor that dies with unsaved work: it loads the synthetic ten-second
// take at the path it is given, splits it at the given second, waits until
// the recovery copy at the given path holds the split, prints "recovery
// written" and goes on running until it is killed.

#include "platform/memory/MemoryMediaAssetReader.h"
#include "platform/memory/MemoryMediaAudioTimeStretch.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/project/RecorderProjectCoding.h"
#include "recorder/project/RecorderProjectFiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

#include <cstdio>
#include <functional>

using namespace pierlane;

namespace {

// Runs on the main thread and pumps events itself, since the application's exec() is never called
// and queued work would otherwise not be delivered. The condition is tested before the deadline,
// so one that already holds returns true at once; after 20 seconds without success the result is
// false.
bool spinUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(20000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Any standard exception from reading or decoding counts as zero scenes, so a copy that can't be
// read yet just keeps the caller polling.
size_t scenesIn(const QUrl& document)
{
    try {
        return RecorderProjectCoding::decode(RecorderProjectFiles::read(document), document).clips.size();
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: %s <take> <recovery copy> <split second>\n", argv[0]);
        return 2;
    }
    const QUrl take = QUrl::fromLocalFile(arguments[1]);
    const QUrl recovery = QUrl::fromLocalFile(arguments[2]);

    MemoryMediaAssetReader reader;
    MemoryMediaAssetReader::File file;
    file.duration = MediaTime::fromRational(10, 1);
    file.video = MemoryMediaAssetReader::Video{};
    reader.addFile(take.toLocalFile(), file);
    MemoryMediaAudioTimeStretch timeStretch;
    // The services hold plain pointers to these locals. The model is declared last, so on an early
    // return it is destroyed before the reader, stretcher and pool.
    QThreadPool pool;
    VideoEditModel::Services services;
    services.reader = &reader;
    services.timeStretch = &timeStretch;
    services.pool = &pool;
    services.recoveryURL = recovery;
    services.recoveryDelay = std::chrono::milliseconds(50);
    VideoEditModel model(services);

    model.load(take);
    if (!spinUntil([&] { return !model.loading() && model.duration() > 0; })) {
        std::fprintf(stderr, "the take did not load\n");
        return 1;
    }
    // The split call takes no position, so the seek has to come first. Text that is no number
    // converts to 0.
    model.seek(arguments[3].toDouble(), false);
    model.splitScene();
    if (!spinUntil([&] { return scenesIn(recovery) == 2; })) {
        std::fprintf(stderr, "no recovery copy of the split: %s\n", qPrintable(model.error().value_or(QString())));
        return 1;
    }
    std::printf("recovery written\n");
    // Piped output is usually block-buffered, and a killed process never flushes it, so the line
    // could be lost without this.
    std::fflush(stdout);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}
