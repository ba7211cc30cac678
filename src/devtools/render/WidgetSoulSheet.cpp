/*
 * Builds a tall sheet in two parts: a grid with one row per example and one column per height,
 * then two rows of faces put into chosen states by hand. The faces are made without a parent and
 * pass through captioned(), which adopts them into a column of fixed width, so that headings, grid
 * and state rows share the same left edges. The widget views are stilled in one pass at the end,
 * while the weather faces get a still environment when they are made.
 */
#include "devtools/render/WidgetSoulSheet.h"

#include "devtools/render/WidgetShowcaseSheets.h"
#include "dock/model/WidgetMetrics.h"
#include "widgets/CalendarEventFace.h"
#include "widgets/LiveCalendarWidget.h"
#include "widgets/WeatherWidgetFace.h"
#include "widgets/WidgetSampleData.h"
#include "widgets/WidgetView.h"
#include "widgets/kit/DeskToolParts.h"
#include "widgets/kit/MusicArtworkFace.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/WidgetStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace pierlane {

namespace {

QLabel* soulText(const QString& words, double points, QFont::Weight weight, const QColor& colour, QWidget* parent)
{
    return WidgetShowcase::text(words, points, weight, colour, parent);
}

// A 310-point column: a caption over one face, leading-aligned.
QWidget* captioned(const QString& caption, QWidget* face, QWidget* parent)
{
    auto* column = new QWidget(parent);
    // The fixed width keeps the columns of separate rows in line, whatever the face measures. A
    // face has to fit into it: the widest example, 300 points, leaves 10 free.
    column->setFixedWidth(WidgetSoulSheet::columnWidth);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(soulText(caption, 10, QFont::Normal, WidgetStyle::secondary(true), column));
    // Gives the face to the column, which deletes it along with itself; callers therefore hand
    // over a new face and keep no ownership.
    face->setParent(column);
    stack->addWidget(face, 0, Qt::AlignLeft);
    return column;
}

using Card = WidgetShowcase::RoundedSurface;

// The sleeve of a track without artwork, 48 points, not playing.
class MissingSleeve final : public QWidget {
public:
    // Fills the music card's inner height exactly: 72 points less two margins of 12.
    MissingSleeve() { setFixedSize(48, 48); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // MusicArtworkFace chooses the square and calls back to have it filled, so the placeholder
        // is drawn where real artwork would go.
        MusicArtworkFace::paint(painter, QRectF(rect()), false, [](QPainter& into, const QRectF& square) {
            MissingMusicArtwork::paint(into, square, true);
        });
    }
};

QWidget* weather(const QString& caption, std::optional<double> temperature, const QString& condition,
                 const QString& symbol, QWidget* parent)
{
    // The metrics take the height first and the width second, the reverse of setFixedSize() below;
    // both have to describe the same 190 by 88 face. An empty temperature stands for no reading.
    auto* face = new WeatherWidgetFace(temperature, condition, symbol, WidgetMetrics{88, 190}, true);
    face->setFixedSize(190, 88);
    // Still and dark, as every face of the sheet.
    WidgetEnvironment environment;
    // Starts from a default environment, not from the face's own as the showcase clock does, so
    // the fields not named here go back to their defaults.
    environment.widgetLive = false;
    environment.widgetSnapshot = true;
    environment.darkAppearance = true;
    face->setEnvironment(environment);
    return captioned(caption, face, parent);
}

QWidget* eventCard(const QString& caption, bool allDay, QWidget* parent)
{
    const QDateTime& sample = WidgetSampleData::date();
    CalendarEventSnapshot snapshot;
    snapshot.identifier = caption;
    snapshot.title = allDay ? QStringLiteral("Studio day") : QStringLiteral("Design review");
    // The event began 15 minutes before the sample time and ends 30 minutes after it, so at that
    // moment it is under way, a third of its 45 minutes gone. The all-day event keeps the same
    // times and differs by its flag and title.
    snapshot.startDate = sample.addSecs(-900);
    snapshot.endDate = sample.addSecs(1800);
    snapshot.isAllDay = allDay;
    auto* card = new Card(16);
    card->setFixedSize(250, 88);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(10);
    row->addWidget(new CalendarDateTile(sample.date(), false, card));
    // The tile and the event face share one sample time, so the card doesn't depend on the day of
    // the export. The stretch of 1 gives the event the width the tile leaves.
    row->addWidget(new CalendarEventFace(snapshot, sample, WidgetMetrics{88, 250}, false, card), 1);
    return captioned(caption, card, parent);
}

QWidget* musicCard(QWidget* parent)
{
    auto* card = new Card(14);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(new MissingSleeve);
    auto* words = new QVBoxLayout;
    words->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("Play music"), card);
    title->setFont(NativeTypography::title());
    DeskToolParts::setTextColour(title, WidgetStyle::primary(true));
    auto* note = new QLabel(QStringLiteral("Waiting for a source"), card);
    note->setFont(NativeTypography::caption());
    DeskToolParts::setTextColour(note, WidgetStyle::secondary(true));
    words->addWidget(title);
    words->addWidget(note);
    row->addLayout(words);
    // Only the height is fixed; the width follows from the sleeve and the two lines of text.
    card->setFixedHeight(72);
    return captioned(QStringLiteral("Missing artwork"), card, parent);
}

QHBoxLayout* headedRow(int alignment = Qt::AlignVCenter)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    // Left alignment keeps the row at its natural width and leaves spare room on the right.
    // Without it the columns could be spread apart; with it they start 310 + 20 = 330 points from
    // each other.
    row->setAlignment(Qt::Alignment(alignment) | Qt::AlignLeft);
    return row;
}

} // namespace

QList<WidgetSoulSheet::Example> WidgetSoulSheet::examples()
{
    // One grid row each, in this order. The width serves the 88 and 52 point columns only; at 36
    // points the kind's lower bound replaces it.
    return {
        {QStringLiteral("A record sleeve"), WidgetKind::music, 300},
        {QStringLiteral("A little space"), WidgetKind::focus, 194},
        {QStringLiteral("Outside, now"), WidgetKind::weather, 190},
        {QStringLiteral("The day ahead"), WidgetKind::calendar, 250},
        {QStringLiteral("Time, kept"), WidgetKind::clock, 168},
        {QStringLiteral("A precise companion"), WidgetKind::stopwatch, 210},
        {QStringLiteral("A moment to recharge"), WidgetKind::water, 132},
        {QStringLiteral("Small steps"), WidgetKind::habits, 210},
        {QStringLiteral("The rhythm of your computer"), WidgetKind::cpu, 168},
    };
}

WidgetSoulSheet::WidgetSoulSheet(DockStore& store, QWidget* parent, const WidgetServices& services)
    : QWidget(parent)
{
    WidgetShowcase::fillGround(this, QColor(32, 32, 34));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(20);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(7);
    titles->addWidget(soulText(QStringLiteral("A little life on your desk."), 28, QFont::Medium,
                               WidgetStyle::primary(true), this));
    titles->addWidget(soulText(
        QStringLiteral("PierLane \u00b7 native widget study \u00b7 fixed sample data \u00b7 26 September 2026"), 11,
        QFont::Normal, WidgetStyle::secondary(true), this));
    column->addLayout(titles);

    QHBoxLayout* headings = headedRow();
    // The headings stand in the order of `heights`, which fills the columns below; a change to one
    // list needs the same change in the other.
    for (const char* heading : {"88 pt / room to breathe", "52 pt / everyday", "36 pt / compact"}) {
        QLabel* label = soulText(QString::fromUtf8(heading), 11, QFont::DemiBold, WidgetStyle::secondary(true), this);
        label->setFixedWidth(columnWidth);
        headings->addWidget(label);
    }
    column->addLayout(headings);

    for (const Example& example : examples()) {
        QHBoxLayout* row = headedRow(Qt::AlignTop);
        for (double height : heights) {
            // Focus, for example, is 194 points wide at heights 88 and 52 and takes its narrowest
            // width at 36. The exact comparison holds because the heights are whole numbers from a
            // constant list.
            const double width = height == 36 ? bounds(example.kind).lower : example.width;
            auto* view = new WidgetView(store, services, WidgetShowcase::entry(example.kind), width, height);
            view->setFixedSize(int(std::ceil(width)), int(std::ceil(height)));
            // This puts the view under the sheet, which the closing loop relies on: it finds the
            // 27 views, nine kinds at three heights, through the object tree.
            QWidget* cell = captioned(example.title, view, this);
            row->addWidget(cell, 0, Qt::AlignTop);
        }
        column->addLayout(row);
    }

    auto* hairline = new QWidget(this);
    hairline->setFixedHeight(1);
    QPalette line = hairline->palette();
    line.setColor(QPalette::Window, WidgetStyle::border());
    hairline->setPalette(line);
    // Needed for the line to show at all, since a plain child widget doesn't paint its palette's
    // Window colour by itself.
    hairline->setAutoFillBackground(true);
    column->addWidget(hairline);
    column->addWidget(soulText(QStringLiteral("The state is part of the design."), 14, QFont::Medium,
                               WidgetStyle::primary(true), this));

    QHBoxLayout* weathers = headedRow();
    weathers->addWidget(weather(QStringLiteral("Clear skies"), 28, QStringLiteral("Clear"),
                                QStringLiteral("sun.max.fill"), this));
    weathers->addWidget(weather(QStringLiteral("Rain"), 16, QStringLiteral("Rain"), QStringLiteral("cloud.rain.fill"),
                                this));
    weathers->addWidget(weather(QStringLiteral("No reading yet"), std::nullopt, QStringLiteral("Connect Weather"),
                                QStringLiteral("cloud"), this));
    column->addLayout(weathers);

    QHBoxLayout* cards = headedRow();
    // The caption also becomes the event's identifier, so the two cards carry different ones.
    cards->addWidget(eventCard(QStringLiteral("Happening now"), false, this));
    cards->addWidget(eventCard(QStringLiteral("An all-day event"), true, this));
    cards->addWidget(musicCard(this));
    column->addLayout(cards);

    column->addWidget(soulText(QStringLiteral("These are the real widget views with sample content; motion is frozen "
                                              "for the export, while playback, timers and permissions use their "
                                              "existing services."),
                               10, QFont::Normal, WidgetStyle::secondary(true), this));
    // The whole sheet is still.
    for (WidgetView* view : findChildren<WidgetView*>())
        view->setLive(false);
}

} // namespace pierlane
