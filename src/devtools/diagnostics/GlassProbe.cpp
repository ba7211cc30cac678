#include "devtools/diagnostics/GlassProbe.h"
#include "widgets/AreaWidgetServices.h"
#include "dock/services/DockUtilityServices.h"

#include "dock/model/DockStore.h"
#include "dock/services/DockLiveServices.h"
#include "dock/view/DockHostingView.h"
#include "dock/view/DockSurfaceView.h"
#include "dock/view/DockView.h"
#include "foundation/FileDescriptor.h"
#include "platform/AppNotifications.h"
#include "platform/TerminationSignals.h"
#include "widgets/kit/LayerOpacity.h"

#include <QApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace pierlane {

ProbeColours::ProbeColours(QWidget* parent)
    : QWidget(parent)
{
    // Every pixel is painted, whatever the dirty area.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ProbeColours::paintBands(QPainter& painter, QSizeF size)
{
    const QColor colours[] = {red, green, blue, white};
    const double width = size.width() * 0.25;
    for (int i = 0; i < 4; ++i)
        painter.fillRect(QRectF(size.width() * i * 0.25, 0, width, size.height()), colours[i]);
}

void ProbeColours::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBands(painter, size());
}

namespace {

// The colour of the bands at window x in a window `width` wide; outside it
// the edge bands go on.
QRgb bandAt(double x, double width)
{
    const QColor colours[] = {ProbeColours::red, ProbeColours::green, ProbeColours::blue, ProbeColours::white};
    const int band = width > 0 ? int(std::floor(x / (width * 0.25))) : 0;
    return colours[std::clamp(band, 0, 3)].rgb();
}

// One row of the bands under `under` (window coordinates) in device pixels,
// blurred across by a Gaussian of standard deviation `radius` points. The
// bands are vertical, so the one row stands for the whole area.
QImage blurredBands(double bandsWidth, QRect under, double radius, qreal ratio)
{
    const int width = std::max(1, int(std::lround(under.width() * ratio)));
    const double sigma = std::max(radius, 0.0) * ratio;
    const int reach = int(std::ceil(3 * sigma));
    std::vector<double> weights(std::size_t(2 * reach + 1), 1.0);
    double total = 0;
    for (int k = -reach; k <= reach; ++k) {
        double& w = weights[std::size_t(k + reach)];
        if (sigma > 0)
            w = std::exp(-(k * k) / (2 * sigma * sigma));
        total += w;
    }
    QImage row(width, 1, QImage::Format_RGB32);
    auto* target = reinterpret_cast<QRgb*>(row.scanLine(0));
    for (int x = 0; x < width; ++x) {
        double r = 0, g = 0, b = 0;
        for (int k = -reach; k <= reach; ++k) {
            const QRgb pixel = bandAt(under.left() + (x + k + 0.5) / ratio, bandsWidth);
            const double w = weights[std::size_t(k + reach)];
            r += qRed(pixel) * w;
            g += qGreen(pixel) * w;
            b += qBlue(pixel) * w;
        }
        target[x] = qRgb(int(std::lround(r / total)), int(std::lround(g / total)), int(std::lround(b / total)));
    }
    return row;
}

// A glass panel of the probe: paints the window's bands beneath it blurred,
// and carries the treatment's surface over that.
class ProbePanel : public QWidget {
public:
    ProbePanel(double radius, QWidget* parent)
        : QWidget(parent)
        , m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QWidget* bands = parentWidget();
        if (!bands)
            return;
        QPainter painter(this);
        if (m_radius <= 0)
            return;
        const qreal ratio = devicePixelRatioF();
        const QImage row = blurredBands(bands->width(), geometry(), m_radius, ratio);
        painter.drawImage(QRectF(rect()), row, QRectF(0, 0, row.width(), 1));
    }

private:
    double m_radius = 0;
};

// The label of a panel: white text, 15 points in, 32 points above the
// panel's bottom, 260 by 20 points.
QWidget* panelContent(const QString& label)
{
    auto* content = new QWidget;
    auto* text = new QLabel(label, content);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    text->setPalette(palette);
    text->setGeometry(15, GlassProbe::panelSize.height() - 32 - 20, 260, 20);
    return content;
}

DockGlassSettings glassOf(const DockConfiguration& configuration)
{
    return configuration.glassSettings ? *configuration.glassSettings : DockGlassSettings{};
}

// The alpha of the colour a widget fills its background with; none when it
// fills none.
std::optional<double> backgroundAlpha(const QWidget& widget)
{
    if (widget.testAttribute(Qt::WA_TranslucentBackground) && widget.isWindow())
        return 0.0;
    if (!widget.autoFillBackground())
        return std::nullopt;
    return widget.palette().color(widget.backgroundRole()).alpha() / 255.0;
}

} // namespace

QStringList GlassProbe::labels()
{
    return {QStringLiteral("Soft Glass"), QStringLiteral("Lucent + 10pt blur"), QStringLiteral("Diffuse"),
            QStringLiteral("Frost")};
}

DockConfiguration GlassProbe::configuration(int index)
{
    DockConfiguration configuration = DockConfiguration::standard();
    DockGlassSettings glass = glassOf(configuration);
    glass.clarity = GlassClarity::clear;
    glass.tint = 0;
    configuration.glassSettings = glass;
    switch (index) {
    case 1:
        configuration.material = DockMaterial::mooryGlass;
        configuration.glassSettings->blurRadius = 10;
        break;
    case 2:
        configuration.material = DockMaterial::desktopGlass;
        break;
    case 3:
        configuration.material = DockMaterial::frosted;
        break;
    default:
        break;
    }
    return configuration;
}

QRect GlassProbe::windowRect(std::optional<QRect> visibleArea)
{
    const QPoint origin = visibleArea ? visibleArea->topLeft() : QPoint(0, 0);
    return QRect(origin + QPoint(100, 180), windowSize);
}

QRect GlassProbe::panelRect(int index, QSize contentSize)
{
    const int bottom = contentSize.height() - (20 + 98 * index);
    return QRect(30, bottom - panelSize.height(), panelSize.width(), panelSize.height());
}

double GlassProbe::blurRadius(int index)
{
    const DockConfiguration probe = configuration(index);
    if (probe.material == DockMaterial::solid)
        return 0;
    return glassOf(probe).blurRadius.value_or(frostedBlurRadius);
}

std::unique_ptr<QWidget> GlassProbe::makeWindow(AppNotifications& notifications)
{
    auto window = std::make_unique<ProbeColours>();
    window->setWindowTitle(windowTitle);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect frame = windowRect(screen ? std::optional<QRect>(screen->availableGeometry()) : std::nullopt);
    window->setGeometry(frame);
    window->setFixedSize(frame.size());
    const QStringList names = labels();
    for (int i = 0; i < 4; ++i) {
        auto* panel = new ProbePanel(blurRadius(i), window.get());
        panel->setObjectName(names[i]);
        panel->setGeometry(panelRect(i, frame.size()));
        // The child's translucency is the window's own drawing: no
        // compositor is needed for it (the surface's in-memory compositing
        // says as much).
        auto* surface = new DockSurfaceView(notifications, panelContent(names[i]), nullptr, panel);
        surface->update(configuration(i), false, false);
        surface->mount(*panel);
    }
    return window;
}

int GlassProbe::run(AppNotifications& notifications)
{
    std::unique_ptr<QWidget> window = makeWindow(notifications);
    // Ending the process by a signal still ends the run in order, so the
    // mode's private folders go with it.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::requested, qApp, [] { QCoreApplication::exit(0); });
    window->show();
    window->raise();
    window->activateWindow();
    return QApplication::exec();
}

QString GlassProbe::decimalText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(value, 'f', 1);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString GlassProbe::finding(const QWidget& widget)
{
    const QRect frame = widget.geometry();
    const QString opaque = widget.testAttribute(Qt::WA_OpaquePaintEvent) ? QStringLiteral("true")
                                                                          : QStringLiteral("false");
    return QStringLiteral("%1 opaque=%2 bg=%3 frame=(%4, %5, %6, %7)")
        .arg(QString::fromLatin1(widget.metaObject()->className()), opaque,
             decimalText(backgroundAlpha(widget).value_or(0)), decimalText(frame.x()), decimalText(frame.y()),
             decimalText(frame.width()), decimalText(frame.height()));
}

QStringList GlassProbe::layerFindings(const QWidget* widget, int depth)
{
    if (!widget || depth > 6)
        return {};
    QStringList findings;
    if (widget->testAttribute(Qt::WA_OpaquePaintEvent) || backgroundAlpha(*widget).value_or(0) > 0)
        findings.append(finding(*widget));
    for (QObject* child : widget->children()) {
        auto* sub = qobject_cast<const QWidget*>(child);
        // Windows of their own are not drawn in this one.
        if (sub && !sub->isWindow())
            findings += layerFindings(sub, depth + 1);
    }
    return findings;
}

QJsonObject GlassProbe::report(const Readings& readings)
{
    QJsonObject object;
    object.insert(QStringLiteral("variant11Applied"), readings.variantApplied);
    object.insert(QStringLiteral("windowBlurAccepted"), readings.windowBlurApplied);
    object.insert(QStringLiteral("blurRadius"), 0);
    object.insert(QStringLiteral("systemScrimRemoved"), readings.washOverrideApplied);
    object.insert(QStringLiteral("privateBlurAvailable"), false);
    const QWidget* hosting = readings.hosting;
    object.insert(QStringLiteral("contentAlpha"), hosting ? shownOpacity(*hosting) : 0.0);
    object.insert(QStringLiteral("hostingOpaque"), hosting && hosting->testAttribute(Qt::WA_OpaquePaintEvent));
    const std::optional<double> hostingBackground = hosting ? backgroundAlpha(*hosting) : std::nullopt;
    object.insert(QStringLiteral("hostingLayerOpaque"), hostingBackground.value_or(0) >= 1);
    object.insert(QStringLiteral("hostingBackgroundAlpha"), hostingBackground.value_or(0));
    const QWidget* panel = readings.panel;
    const std::optional<double> windowBackground = panel ? backgroundAlpha(*panel) : std::nullopt;
    object.insert(QStringLiteral("windowOpaque"), panel && !panel->testAttribute(Qt::WA_TranslucentBackground));
    if (windowBackground)
        object.insert(QStringLiteral("windowBackgroundAlpha"), *windowBackground);
    else
        object.insert(QStringLiteral("windowBackgroundAlpha"), -1);
    object.insert(QStringLiteral("opaqueLayers"), QJsonArray::fromStringList(layerFindings(panel, 0)));
    return object;
}

GlassProbe::Output GlassProbe::standardOutput()
{
    Output output;
    output.write = [](const QByteArray& line) { return FileDescriptor::writeAll(STDOUT_FILENO, line); };
    output.complain = [](const QString& line) {
        std::fputs(line.toLocal8Bit().append('\n').constData(), stderr);
    };
    return output;
}

int GlassProbe::diagnostics(AppNotifications& notifications, WindowCompositing* compositing, const Output& output)
{
    // A preview store: it reads and saves no configuration and starts no
    // service. It outlives the panel, whose dock view draws from it.
    DockStore store(true, std::nullopt);
    // The faces' live and personal-timer services over it, and the utility
    // services the dock's trash reads, which outlive the panel too.
    DockLiveServices live(store);
    const DockUtilityServices utilities(store);
    WidgetServices faces = withUtilityServices(utilities, withSessionServices(store));
    faces = withLiveServices(live, faces);
    // The panel: never shown, never made key.
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    panel.setAttribute(Qt::WA_ShowWithoutActivating);
    panel.resize(diagnosticsPanelSize);

    DockConfiguration changed = store.configuration();
    changed.material = DockMaterial::mooryGlass;
    store.setConfiguration(changed);
    changed = store.configuration();
    changed.segmented = false;
    store.setConfiguration(changed);
    changed = store.configuration();
    DockGlassSettings storeGlass = glassOf(changed);
    storeGlass.tint = 0;
    changed.glassSettings = storeGlass;
    store.setConfiguration(changed);

    auto* dock = new DockView(store, store.runningApps(), store.theme(), nullptr, 900, true, nullptr,
                              std::nullopt, std::nullopt, nullptr, faces);
    auto* hosting = new DockHostingView(dock);
    auto* surface = new DockSurfaceView(notifications, hosting, compositing, &panel);

    // The surface's own configuration, not the store's.
    DockConfiguration surfaceConfiguration = DockConfiguration::standard();
    surfaceConfiguration.material = DockMaterial::mooryGlass;
    DockGlassSettings glass = glassOf(surfaceConfiguration);
    glass.blurRadius = 0;
    glass.tint = 0;
    glass.removeSystemWash = true;
    surfaceConfiguration.glassSettings = glass;
    surface->update(surfaceConfiguration, false, false);
    surface->mount(panel);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    panel.ensurePolished();

    Readings readings;
    readings.variantApplied = surface->dockVariantApplied();
    readings.windowBlurApplied = surface->windowBlurApplied();
    readings.washOverrideApplied = surface->washOverrideApplied();
    readings.hosting = hosting;
    readings.panel = &panel;
    const QByteArray line = QJsonDocument(report(readings)).toJson(QJsonDocument::Compact) + '\n';
    panel.close();
    if (!output.write(line)) {
        output.complain(QStringLiteral("PierLane: the glass diagnostics could not be written to standard output."));
        return 1;
    }
    return 0;
}

} // namespace pierlane
