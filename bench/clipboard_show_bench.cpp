// The first show() of the clipboard history window over a history of 100
// clips, half of them pictures of 640 pixels: the time from show() until the
// window's first complete paint (every card on screen drawn, each picture on
// screen decoded through the application's one bounded thumbnail decoder and
// drawn), and the resident memory after it. Each iteration builds a new
// window, as the application does on its first show(); the history is
// already loaded, as it is once the service has polled. The first benchmark
// is the process's first window (fonts, style and symbols not yet warm), the
// second every later one. The pictures are PNG files made in a temporary
// folder and copied as a picture copy would be.
// There is no peer figure: the comparable program is a clipboard-history
// application, which this project does not install or run.

#include "BenchApplication.h"

#include "clipboard/ClipboardManagerCache.h"
#include "clipboard/ClipboardManagerImage.h"
#include "clipboard/ClipboardManagerPasteboardPolicy.h"
#include "clipboard/ClipboardManagerService.h"
#include "clipboard/ClipboardManagerThumbnailDecoder.h"
#include "clipboard/views/ClipboardManagerThumbnail.h"
#include "clipboard/views/ClipboardManagerWindowController.h"
#include "platform/memory/MemoryPasteboard.h"
#include "platform/memory/MemoryUserDefaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <fstream>
#include <memory>

using namespace pierlane;

namespace {

constexpr int clipCount = 100;
constexpr int pictureSide = 640;

double residentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A picture with some detail in it (a gradient, bands and discs, different
// for each seed), so that it compresses and decodes like a screenshot.
QImage picture(int seed)
{
    QImage image(pictureSide, pictureSide * 3 / 4, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, image.width(), image.height());
    gradient.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 160, 220));
    gradient.setColorAt(1, QColor::fromHsv((seed * 37 + 140) % 360, 200, 90));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 24; ++i) {
        painter.setBrush(QColor::fromHsv((seed * 11 + i * 29) % 360, 180, 240, 160));
        painter.setPen(Qt::NoPen);
        const int x = (seed * 53 + i * 97) % image.width();
        const int y = (seed * 31 + i * 61) % image.height();
        painter.drawEllipse(QPoint(x, y), 20 + (i * 7) % 60, 20 + (i * 13) % 50);
    }
    painter.setPen(QColor(255, 255, 255, 200));
    for (int y = 0; y < image.height(); y += 24)
        painter.drawText(16, y + 18, QStringLiteral("Clip %1, line %2 of the picture").arg(seed).arg(y / 24));
    return image;
}

struct ShowHistory {
    QTemporaryDir folder;
    QList<ClipboardManagerItem> items;
    bool ready = false;
};

// Newest first: a picture, a text, a picture, ... (50 of each).
ShowHistory& history()
{
    static ShowHistory made = [] {
        ShowHistory result;
        if (!result.folder.isValid())
            return result;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < clipCount; ++i) {
            ClipboardManagerSnapshot snapshot;
            if (i % 2 == 0) {
                const QString path = result.folder.filePath(QStringLiteral("picture-%1.png").arg(i));
                if (!picture(i).save(path, "PNG"))
                    return result;
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    return result;
                snapshot.advertisedTypes = {ClipboardManagerPasteboardPolicy::pngType};
                snapshot.representations.insert(ClipboardManagerPasteboardPolicy::pngType, file.readAll());
            } else {
                const QByteArray text = QStringLiteral("Meeting notes %1: the budget draft goes out on Monday, "
                                                       "with the figures from the last report attached.")
                                            .arg(i)
                                            .toUtf8();
                snapshot.advertisedTypes = {ClipboardManagerPasteboardPolicy::plainTextType};
                snapshot.representations.insert(ClipboardManagerPasteboardPolicy::plainTextType, text);
            }
            std::optional<ClipboardManagerItem> item = ClipboardManagerImage::prepare(snapshot);
            if (!item || (i % 2 == 0 && !item->thumbnailPNG))
                return result;
            item->added = now.addSecs(-60 * i);
            result.items.append(*item);
        }
        result.ready = true;
        return result;
    }();
    return made;
}

// The application's one decoder, kept for the process.
ClipboardManagerThumbnailDecoder& decoder()
{
    static ClipboardManagerThumbnailDecoder shared;
    return shared;
}

// The history service as the application has it once the saved history is
// loaded: switched on, the 100-clip cap, over in-memory defaults and
// pasteboard, never polled.
class LoadedService {
public:
    explicit LoadedService(const QList<ClipboardManagerItem>& items)
    {
        ClipboardManagerCache(folder.path()).save(items, 1);
        defaults.setValue(ClipboardManagerService::enabledKey, true);
        defaults.setValue(ClipboardManagerService::capKey, 100);
        ClipboardManagerServiceEnvironment environment;
        environment.defaults = &defaults;
        environment.cache = std::make_shared<ClipboardManagerCache>(folder.path());
        environment.pasteboard = &pasteboard;
        environment.executable = QStringLiteral("/nonexistent/pierlane");
        service = std::make_unique<ClipboardManagerService>(std::move(environment));
        service->open();
        QElapsedTimer waited;
        waited.start();
        while ((!service->loaded() || service->loading()) && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    bool loaded() const { return service->loaded() && service->items().size() == clipCount; }

    QTemporaryDir folder;
    MemoryUserDefaults defaults;
    MemoryPasteboard pasteboard;
    std::unique_ptr<ClipboardManagerService> service;
};

// Watches the paints of one window: complete once the window has painted and
// every picture on screen has painted with its decoded bitmap.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* window, const QElapsedTimer& clock)
        : m_window(window)
        , m_clock(clock)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~FirstPaint() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool complete() const
    {
        if (!m_windowPainted || !m_window)
            return false;
        for (ClipboardManagerThumbnail* thumbnail : m_window->findChildren<ClipboardManagerThumbnail*>()) {
            if (thumbnail->isVisible() && !thumbnail->visibleRegion().isEmpty()
                && !m_paintedPictures.contains(thumbnail))
                return false;
        }
        return true;
    }

    int picturesOnScreen() const { return int(m_paintedPictures.size()); }
    // Seconds from show() to the window's first paint of any kind.
    double firstPaintSeconds() const { return m_firstPaint; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType() || !m_window)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() != m_window)
            return false;
        if (!m_windowPainted)
            m_firstPaint = double(m_clock.nsecsElapsed()) / 1e9;
        m_windowPainted = true;
        if (auto* thumbnail = qobject_cast<ClipboardManagerThumbnail*>(widget); thumbnail && thumbnail->image())
            m_paintedPictures.insert(thumbnail);
        return false;
    }

private:
    QPointer<QWidget> m_window;
    const QElapsedTimer& m_clock;
    bool m_windowPainted = false;
    double m_firstPaint = 0;
    QSet<QObject*> m_paintedPictures;
};

struct ShowTimes {
    double complete = -1; // negative: the complete paint never came
    double firstPaint = 0;
    int pictures = 0;
};

// One first show() of a new window.
ShowTimes showOnce(ClipboardManagerService& service)
{
    ClipboardManagerWindowEnvironment environment;
    environment.view.decoder = &decoder();
    ClipboardManagerWindowController controller(service, environment);
    // The event loop wakes at least every 2 ms while the decoder works.
    QTimer wake;
    wake.start(2);
    QElapsedTimer clock;
    clock.start();
    controller.show();
    FirstPaint paint(controller.window(), clock);
    while (!paint.complete() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    ShowTimes times;
    if (paint.complete())
        times.complete = double(clock.nsecsElapsed()) / 1e9;
    times.firstPaint = paint.firstPaintSeconds();
    times.pictures = paint.picturesOnScreen();
    return times;
}

void firstShow(benchmark::State& state)
{
    ensureBenchApplication("bench_clipboard_show");
    ShowHistory& clips = history();
    if (!clips.ready) {
        state.SkipWithError("could not make the clips");
        return;
    }
    LoadedService loaded(clips.items);
    if (!loaded.loaded()) {
        state.SkipWithError("the history did not load");
        return;
    }
    const double before = residentMegabytes();
    double after = before;
    int pictures = 0;
    double firstPaints = 0;
    for (auto _ : state) {
        const ShowTimes times = showOnce(*loaded.service);
        if (times.complete < 0) {
            state.SkipWithError("the window never finished its first paint");
            return;
        }
        state.SetIterationTime(times.complete);
        firstPaints += times.firstPaint;
        pictures = times.pictures;
        after = std::max(after, residentMegabytes());
    }
    // The window's first paint of any kind, before its pictures have come.
    state.counters["first_paint_ms"] = benchmark::Counter(firstPaints * 1000, benchmark::Counter::kAvgIterations);
    state.counters["rss_MB"] = after;
    state.counters["rss_growth_MB"] = after - before;
    state.counters["pictures_on_screen"] = pictures;
}

// The process's very first window.
void BM_FirstShowColdProcess(benchmark::State& state)
{
    firstShow(state);
}
BENCHMARK(BM_FirstShowColdProcess)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FirstShow(benchmark::State& state)
{
    firstShow(state);
}
BENCHMARK(BM_FirstShow)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
