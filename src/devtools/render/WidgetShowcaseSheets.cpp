/*
 * Composes four sample sheets as plain widget trees: each constructor sets the ground, then stacks
 * its content in a column, and the layout alone gives the sheet its size. A small face is either a
 * WidgetView over a widget entry or a bare widget laid on a dark rounded card, and both get an
 * exact size so that no row stretches them. The WidgetShowcase helpers also serve the soul sheet,
 * so a change to them shows there too.
 */
#include "devtools/render/WidgetShowcaseSheets.h"

#include "dock/model/DockStore.h"
#include "dock/view/DockProfilesPopover.h"
#include "dock/view/DockView.h"
#include "widgets/ClockWidget.h"
#include "widgets/GitHubHeatmap.h"
#include "widgets/WidgetView.h"
#include "widgets/kit/DeskToolParts.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/WidgetStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace pierlane {

namespace {

// A face on the widgets' dark surface in a rounded frame of an exact size.
QWidget* surfaceCard(QWidget* face, QSize size, int sideInset, double radius, QWidget* parent)
{
    // The face is moved under the card, which owns it from then on, so callers may pass one
    // without a parent. The insets come out of the card's width: 168 points with insets of 12
    // leave the face 144.
    auto* card = new WidgetShowcase::RoundedSurface(radius, parent);
    card->setFixedSize(size);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(sideInset, 0, sideInset, 0);
    face->setParent(card);
    row->addWidget(face);
    return card;
}

WidgetView* widgetView(DockStore& store, const WidgetServices& services, const DockWidget& widget, double width,
                       double height, QWidget* parent)
{
    auto* view = new WidgetView(store, services, widget, width, height, std::nullopt, parent);
    // Rounded up, since a widget's size is whole points and dropping the fraction would trim the
    // face: a width of 112.5 gives 113. The view itself still receives the exact width.
    view->setFixedSize(int(std::ceil(width)), int(std::ceil(height)));
    return view;
}

ClockWidget* clock(double width, double height, bool live)
{
    // The environment is changed in a copy and reaches the face only through setEnvironment(). A
    // clock built here bypasses WidgetView, so its stillness is set this way and not with
    // setLive().
    auto* face = new ClockWidget(width, height);
    WidgetEnvironment environment = face->environment();
    environment.widgetLive = live;
    environment.widgetSnapshot = true;
    environment.darkAppearance = true;
    face->setEnvironment(environment);
    return face;
}

} // namespace

QLabel* WidgetShowcase::text(const QString& words, double points, QFont::Weight weight, const QColor& colour,
                             QWidget* parent)
{
    auto* label = new QLabel(words, parent);
    label->setFont(NativeTypography::systemFont(points, weight));
    DeskToolParts::setTextColour(label, colour);
    return label;
}

void WidgetShowcase::fillGround(QWidget* sheet, const QColor& ground)
{
    // A plain child widget paints no background by itself; the Window colour shows only because
    // auto fill is switched on as well.
    QPalette palette = sheet->palette();
    palette.setColor(QPalette::Window, ground);
    sheet->setPalette(palette);
    sheet->setAutoFillBackground(true);
}

WidgetShowcase::RoundedSurface::RoundedSurface(double radius, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
{
}

void WidgetShowcase::RoundedSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the rounded shape is filled, so the corners keep whatever lies behind the card.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(path, WidgetStyle::surface());
}

DockWidget WidgetShowcase::entry(WidgetKind kind)
{
    DockWidget widget = DockWidget::create(kind);
    const WidthBounds range = bounds(kind);
    const double preferred = defaultWidth(kind);
    // The finite test comes first because std::clamp would turn an infinite default into the upper
    // bound and hand NaN back unchanged. With bounds of 100 to 200, a default of 240 gives 200 and
    // an infinite one 100. The clamp needs a lower bound no greater than the upper.
    widget.width = std::isfinite(preferred) ? std::clamp(preferred, range.lower, range.upper) : range.lower;
    widget.compact = false;
    widget.heightFraction = 1;
    return widget;
}

QList<WidgetCraftSheet::Example> WidgetCraftSheet::examples()
{
    // The order decides the place in the grid, which is filled two to a row. The widths apply at a
    // height of 72 and have to fit the 260-point cell; the widest here is 210.
    return {
        {QStringLiteral("Time, at a glance"), WidgetKind::clock, 168},
        {QStringLiteral("Make a little space"), WidgetKind::focus, 194},
        {QStringLiteral("A moment to recharge"), WidgetKind::water, 132},
        {QStringLiteral("Small steps add up"), WidgetKind::habits, 168},
        {QStringLiteral("A precise companion"), WidgetKind::stopwatch, 210},
        {QStringLiteral("A little energy"), WidgetKind::battery, 112},
        {QStringLiteral("The rhythm of your computer"), WidgetKind::cpu, 168},
        {QStringLiteral("Room to think"), WidgetKind::memory, 112},
    };
}

WidgetCraftSheet::WidgetCraftSheet(DockStore& store, QWidget* parent, const WidgetServices& services)
    : QWidget(parent)
{
    WidgetShowcase::fillGround(this, QColor(32, 32, 34));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(24);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(WidgetShowcase::text(QStringLiteral("Little things. Well made."), 28, QFont::Medium,
                                 WidgetStyle::primary(true), this));
    heading->addWidget(WidgetShowcase::text(QStringLiteral("PierLane \u00b7 native widget study \u00b7 sample metrics"), 12,
                                 QFont::Normal, WidgetStyle::secondary(true), this));
    column->addLayout(heading);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(24);
    const QList<Example> all = examples();
    for (int index = 0; index < all.size(); ++index) {
        const Example& example = all[index];
        auto* cell = new QWidget(this);
        cell->setFixedWidth(260);
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(10);
        stack->addWidget(WidgetShowcase::text(example.title, 11, QFont::Medium, WidgetStyle::secondary(true), cell));
        QWidget* face = example.kind == WidgetKind::clock
                            ? surfaceCard(clock(example.width, 72, false), QSize(int(example.width), 72), 12, 16, cell)
                            : widgetView(store, services, WidgetShowcase::entry(example.kind), example.width, 72, cell);
        stack->addWidget(face, 0, Qt::AlignLeft);
        // Index 5, for example, goes to row 2, column 1.
        grid->addWidget(cell, index / 2, index % 2, Qt::AlignLeft | Qt::AlignTop);
    }
    column->addLayout(grid);
    column->addWidget(WidgetShowcase::text(QStringLiteral("The same instruments, at 36 pt."), 11, QFont::Normal,
                                WidgetStyle::secondary(true), this));
    auto* small = new QHBoxLayout;
    small->setSpacing(8);
    small->addWidget(surfaceCard(clock(80, 36, false), QSize(80, 36), 8, 10, this));
    // These views take the kind's narrowest width from the argument, while their entries keep the
    // default width set by entry().
    for (WidgetKind kind : {WidgetKind::focus, WidgetKind::water, WidgetKind::battery, WidgetKind::memory,
                            WidgetKind::cpu})
        small->addWidget(widgetView(store, services, WidgetShowcase::entry(kind), bounds(kind).lower, 36, this));
    small->addStretch(1);
    // By now each view is in the sheet's object tree, which findChildren() searches at every
    // depth, so the ones nested in cells are reached too. A face added after that loop would be
    // missed.
    column->addLayout(small);
    // Every face of the study is still.
    for (WidgetView* view : findChildren<WidgetView*>())
        view->setLive(false);
}

QList<ContributionDay> NewWidgetSheet::sampleDays()
{
    QList<ContributionDay> days;
    // The counts advance by 17 mod 11 = 6, so they run 3, 9, 4, 10, 5, 0, 6, 1, 7, 2, 8 and start
    // over. Every count from 0 to 10 occurs, and the chart is the same on each run.
    for (int i = 0; i <= 90; ++i)
        days.append(ContributionDay{QStringLiteral("Sample %1").arg(i), (3 + 17 * i) % 11});
    return days;
}

NewWidgetSheet::NewWidgetSheet(DockStore& store, QWidget* parent, const WidgetServices& services)
    : QWidget(parent)
{
    WidgetShowcase::fillGround(this, QColor(32, 32, 36));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addWidget(WidgetShowcase::text(QStringLiteral("PierLane \u00b7 compact native widgets"), 14, QFont::Medium,
                                WidgetStyle::primary(true), this));
    column->addWidget(WidgetShowcase::text(
        QStringLiteral("Preview \u2014 GitHub chart uses sample data; connect your account for live activity."), 10,
        QFont::Normal, WidgetStyle::secondary(true), this));
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    // Made directly and not through entry(), so compact and heightFraction keep what create()
    // gives them.
    DockWidget photo = DockWidget::create(WidgetKind::photo);
    photo.width = 150;
    row->addWidget(widgetView(store, services, photo, 150, 52, this));
    DockWidget downloads = DockWidget::create(WidgetKind::downloads);
    downloads.width = 156;
    row->addWidget(widgetView(store, services, downloads, 190, 52, this));

    // Has no parent yet; surfaceCard() adopts it once its width is known.
    auto* github = new QWidget;
    auto* card = new QHBoxLayout(github);
    card->setContentsMargins(0, 0, 0, 0);
    card->setSpacing(10);
    auto* words = new QVBoxLayout;
    words->setSpacing(4);
    words->addWidget(WidgetShowcase::text(QStringLiteral("GitHub"), 11, QFont::Medium, WidgetStyle::primary(true), github));
    words->addWidget(WidgetShowcase::text(QStringLiteral("Activity"), 9, QFont::Normal, WidgetStyle::secondary(true), github));
    card->addLayout(words);
    auto* heatmap = new GitHubHeatmap(sampleDays(), github);
    heatmap->setFixedSize(92, 40);
    card->addWidget(heatmap);
    // Measured after the words and the chart are in the layout, since their widths make up the
    // hint. The 24 are the two side insets of 12: words 40 points wide give 40 + 10 + 92 = 142,
    // and a card of 166.
    const int cardWidth = github->sizeHint().width() + 24;
    row->addWidget(surfaceCard(github, QSize(cardWidth, 52), 12, 12, this));
    row->addStretch(1);
    column->addLayout(row);
    column->addWidget(new DockProfilesPopover(&store, nullptr, [] {}, this), 0, Qt::AlignLeft);
}

DockPreviewStrip::DockPreviewStrip(DockStore& store, QWidget* parent, const WidgetServices& services)
    : QWidget(parent)
{
    WidgetShowcase::fillGround(this, QColor(232, 232, 232));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    // The running apps and the theme are read from the store once, as the strip is built, so the
    // store has to be filled before this constructor runs for them to be passed on.
    column->addWidget(new DockView(store, store.runningApps(), store.theme(), nullptr, stripWidth, false,
                                   this, std::nullopt, std::nullopt, nullptr, services));
}

WidgetDensitySheet::WidgetDensitySheet(DockStore& store, QWidget* parent, const WidgetServices& services)
    : QWidget(parent)
{
    WidgetShowcase::fillGround(this, QColor(232, 232, 232));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    const QColor labelColour = QColor::fromRgbF(0.2f, 0.2f, 0.2f);
    for (WidgetKind kind : availableWidgetKinds()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        QLabel* name = WidgetShowcase::text(title(kind), 11, QFont::Normal, labelColour, this);
        // Each row is a layout of its own, so only fixed widths line the columns up: names start
        // at 24, wide faces at 24 + 110 + 16 = 150 and small ones at 150 + 310 + 16 = 476.
        name->setFixedWidth(110);
        row->addWidget(name);
        auto* wide = new QWidget(this);
        wide->setFixedWidth(310);
        auto* wideRow = new QHBoxLayout(wide);
        wideRow->setContentsMargins(0, 0, 0, 0);
        // A default that is not finite falls back to the lower bound, as in entry(). A finite one
        // is used unclamped here, so it can differ from the width stored in the entry.
        const double preferred = std::isfinite(defaultWidth(kind)) ? defaultWidth(kind) : bounds(kind).lower;
        wideRow->addWidget(widgetView(store, services, WidgetShowcase::entry(kind), preferred, 88, wide), 0,
                           Qt::AlignLeft);
        row->addWidget(wide);
        row->addWidget(widgetView(store, services, WidgetShowcase::entry(kind), bounds(kind).lower, 36, this));
        row->addStretch(1);
        column->addLayout(row);
    }
}

} // namespace pierlane
