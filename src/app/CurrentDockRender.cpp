#include "app/CurrentDockRender.h"
#include "widgets/AreaWidgetServices.h"

#include "clipboard/ClipboardManagerService.h"
#include "dock/model/DockStore.h"
#include "dock/services/DockLiveServices.h"
#include "dock/model/SystemMetricsService.h"
#include "dock/model/WidgetServiceDemand.h"
#include "dock/services/DockUtilityServices.h"
#include "dock/services/DockAgentServices.h"
#include "dock/view/DockView.h"
#include "foundation/AtomicFile.h"
#include "music/NowPlayingService.h"
#include "platform/DataFolder.h"
#include "platform/UserDefaults.h"
#include "platform/linux/SettingsUserDefaults.h"
#include "platform/linux/ProcHostStatistics.h"
#include "platform/linux/SysfsPowerSources.h"
#include "widgets/WidgetView.h"
#include "widgets/personal/QuickNoteStore.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <memory>

namespace pierlane::CurrentDockRender {

namespace {

const QColor renderBackground(36, 36, 38);
const QColor renderCaptionGrey(142, 142, 147);

// Reads the user's settings and keeps every write in memory, so that the
// store and its services run as usual without changing the settings file.
class ReadThroughDefaults : public UserDefaults {
public:
    explicit ReadThroughDefaults(UserDefaults& base)
        : m_base(base)
    {
    }

    QVariant value(const QString& key) const override
    {
        if (m_removed.contains(key))
            return {};
        if (m_written.contains(key))
            return m_written.value(key);
        return m_base.value(key);
    }
    bool contains(const QString& key) const override
    {
        if (m_removed.contains(key))
            return false;
        return m_written.contains(key) || m_base.contains(key);
    }
    void setValue(const QString& key, const QVariant& value) override
    {
        m_removed.remove(key);
        m_written.insert(key, value);
    }
    void remove(const QString& key) override
    {
        m_written.remove(key);
        m_removed.insert(key);
    }

private:
    UserDefaults& m_base;
    QHash<QString, QVariant> m_written;
    QSet<QString> m_removed;
};

// A fixed fill behind the pictures' contents.
class RenderBackdrop : public QWidget {
public:
    explicit RenderBackdrop(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), renderBackground);
    }
};

// The rounded shape the dock panel draws behind the strip.
class RenderDockBacking : public QWidget {
public:
    RenderDockBacking(double radius, bool dark, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_radius(radius)
        , m_dark(dark)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.fillPath(shape, m_dark ? QColor(10, 10, 10) : QColor::fromRgbF(1, 1, 1, 0.03f));
    }

private:
    double m_radius;
    bool m_dark;
};

QLabel* renderCaption(const QString& text, bool medium, double tracking, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = QApplication::font();
    font.setPixelSize(9);
    font.setWeight(medium ? QFont::Medium : QFont::Normal);
    if (tracking > 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, renderCaptionGrey);
    label->setPalette(palette);
    return label;
}

// Every widget face of the picture draws a still image and starts no timer.
void stillFaces(QWidget& root)
{
    for (WidgetView* widget : root.findChildren<WidgetView*>())
        widget->setLive(false);
}

// The metric kinds the dock shows: the only service values it draws that a
// service must sample.
QSet<WidgetKind> shownMetricKinds(const DockConfiguration& configuration)
{
    QSet<WidgetKind> kinds;
    for (const DockWidget& widget : configuration.widgets) {
        if (WidgetServiceDemand::metricKinds().contains(widget.kind))
            kinds.insert(widget.kind);
    }
    return kinds;
}

} // namespace

Output standardOutput()
{
    Output output;
    output.out = [](const QString& line) {
        std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
    };
    output.err = [](const QString& line) {
        std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    };
    return output;
}

double availableWidth()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry().width() - 32;
    return fallbackWidth;
}

QString write(QWidget& root, const QString& path)
{
    root.adjustSize();
    root.resize(root.sizeHint().expandedTo(root.minimumSizeHint()));
    if (QLayout* layout = root.layout())
        layout->activate();
    stillFaces(root);
    const QPixmap picture = root.grab(QRect(QPoint(0, 0), root.size()));
    if (picture.isNull())
        return QStringLiteral("The picture could not be drawn.");
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.toImage().save(&buffer, "PNG") || data.isEmpty())
        return QStringLiteral("The picture could not be encoded as PNG.");
    if (const FileStatus written = AtomicFile::write(path, data); !written)
        return written.error;
    return {};
}

QWidget* currentConfigurationView(DockStore& store, const WidgetServices& services, double width)
{
    auto* root = new RenderBackdrop;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(renderCaption(currentCaption, true, 1, root), 0, Qt::AlignLeft);

    const DockConfiguration& configuration = store.configuration();
    auto* backing = new RenderDockBacking(configuration.radius, configuration.appearance == DockAppearance::dark, root);
    auto* backingLayout = new QVBoxLayout(backing);
    backingLayout->setContentsMargins(0, 0, 0, 0);
    auto* dock = new DockView(store, store.runningApps(), store.theme(), services.nowPlaying, width, true, backing,
                              std::nullopt, std::nullopt, nullptr, services);
    // On the native surface the view takes the size it is given, as the
    // dock panel gives it: the composition's width at the dock's height.
    const DockComposition composition = dock->composition(width);
    dock->setFixedSize(int(std::ceil(composition.width)), int(std::ceil(store.panelConfiguration().height)));
    backingLayout->addWidget(dock);
    column->addWidget(backing, 0, Qt::AlignLeft);

    column->addWidget(renderCaption(currentNote, false, 0, root), 0, Qt::AlignLeft);
    return root;
}

QWidget* githubView(DockStore& store, const WidgetServices& services)
{
    auto* root = new RenderBackdrop;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(10);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(renderCaption(githubCaption, true, 0, root), 0, Qt::AlignLeft);

    DockWidget widget;
    widget.id = QUuid::createUuid();
    widget.kind = WidgetKind::github;
    widget.width = 200;
    widget.compact = false;
    widget.heightFraction = 1;
    auto* view = new WidgetView(store, services, widget, 300, 64, std::nullopt, root);
    view->setFixedSize(300, 64);
    column->addWidget(view, 0, Qt::AlignLeft);
    return root;
}

int run(const QString& directory, const Output& output, int settleMs)
{
    // The store reads a private copy of the configuration: whatever it
    // would save lands in the copy and is thrown away with it.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        const QString line = failurePrefix + QStringLiteral("No private folder for the configuration copy.");
        output.out(line);
        output.err(line);
        return 1;
    }
    const QString configurationFile = scratch.filePath(DockStore::configurationFileName);
    if (const auto folder = DataFolder::applicationSupport()) {
        const QString original = *folder + QLatin1Char('/') + DockStore::configurationFileName;
        if (QFileInfo(original).isFile())
            QFile::copy(original, configurationFile);
    }
    // This mode builds no application root: the user's own defaults are read
    // here, and nothing is written back to them.
    SettingsUserDefaults userDefaults;
    ReadThroughDefaults defaults(userDefaults);
    DockStoreEnvironment environment;
    environment.defaults = &defaults;
    environment.powerSources = std::make_shared<SysfsPowerSources>();
    // A clipboard face draws over a history that is off and saves nothing.
    ClipboardManagerService clipboard;
    // A music face draws over a player that never starts: nothing plays.
    NowPlayingService nowPlaying;
    WidgetServices services;
    services.clipboard = &clipboard;
    services.nowPlaying = &nowPlaying;
    // The note faces show the saved quick note.
    QuickNoteStore quickNotes(&defaults, QuickNoteStore::defaultKey, true);
    services.quickNotes = &quickNotes;
    auto store = std::make_unique<DockStore>(false, configurationFile, environment);
    services = withSessionServices(*store, services);
    // The utility faces and the GitHub picture read the store's defaults.
    DockUtilityServices utilities(*store);
    services = withUtilityServices(utilities, services);
    // The tokens faces draw over the agents' services, which read nothing here.
    DockAgentServices agents(*store);
    services.tokenUsage = agents.tokenUsage();
    services.agentActivity = agents.agentActivity();
    // The metric widgets draw this machine's figures.
    DockLiveServicesEnvironment liveEnvironment;
    liveEnvironment.hostStatistics = std::make_shared<ProcHostStatistics>();
    liveEnvironment.powerSources = environment.powerSources;
    auto live = std::make_unique<DockLiveServices>(*store, std::move(liveEnvironment));
    services = withLiveServices(*live, services);

    // Only what the picture draws runs: the shown metrics.
    live->metrics()->start(shownMetricKinds(store->configuration()));

    auto finish = [&](const QString& failure) {
        live->metrics()->stop();
        nowPlaying.stop(false);
        if (failure.isEmpty()) {
            output.out(successMessage);
            return 0;
        }
        const QString line = failurePrefix + failure;
        output.out(line);
        output.err(line);
        return 1;
    };

    if (settleMs > 0) {
        QEventLoop settle;
        QTimer::singleShot(settleMs, &settle, &QEventLoop::quit);
        settle.exec();
    }

    const QString folder = QDir::current().absoluteFilePath(directory);
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return finish(QStringLiteral("The folder “%1” could not be created.").arg(folder));

    {
        std::unique_ptr<QWidget> current(currentConfigurationView(*store, services, availableWidth()));
        if (const QString failure = write(*current, QDir(folder).filePath(currentFileName)); !failure.isEmpty())
            return finish(failure);
    }
    {
        std::unique_ptr<QWidget> github(githubView(*store, services));
        if (const QString failure = write(*github, QDir(folder).filePath(githubFileName)); !failure.isEmpty())
            return finish(failure);
    }
    return finish({});
}

} // namespace pierlane::CurrentDockRender
