// The utility faces of the world clock and countdown: a time readout over the
// city or the countdown's caption, redrawn on a timeline while live.

#include "widgets/UtilityFaces.h"
#include "widgets/utility/UtilityKit.h"

#include <QAction>
#include <QDateTime>
#include <QMenu>
#include <QPointer>

namespace pierlane::UtilityFaces {

std::vector<Spec> clockRows()
{
    std::vector<Spec> rows;

    Spec world;
    world.kind = WidgetKind::worldClock;
    world.view = QStringLiteral("WorldClockWidget");
    world.glyph = QStringLiteral("globe");
    world.accent = Accent::cyan;
    world.layout = Layout::own;
    world.readoutFont = true;
    world.timelineSeconds = 15;
    world.firstLine = [](const UtilityKit& kit) {
        return UtilityKit::worldTime(kit.worldCity(), QDateTime::currentDateTime());
    };
    world.secondLine = [](const UtilityKit& kit) { return kit.worldCity(); };
    // One entry per city; the current one is not marked.
    world.menu = [](UtilityKit& kit, QMenu& menu) {
        QPointer<UtilityKit> target(&kit);
        for (const QString& city : UtilityKit::worldCities()) {
            QAction* entry = menu.addAction(city);
            QObject::connect(entry, &QAction::triggered, &menu, [target, city] {
                if (target)
                    target->setWorldCity(city);
            });
        }
    };
    rows.push_back(std::move(world));

    Spec countdown;
    countdown.kind = WidgetKind::countdown;
    countdown.view = QStringLiteral("CountdownWidget");
    countdown.glyph = QStringLiteral("hourglass");
    countdown.accent = Accent::purple;
    countdown.layout = Layout::own;
    countdown.readoutFont = true;
    countdown.timelineSeconds = 1;
    countdown.firstLine = [](const UtilityKit& kit) {
        return UtilityKit::countdownText(kit.countdownTarget(), QDateTime::currentDateTimeUtc());
    };
    countdown.secondLine = [](const UtilityKit&) { return QStringLiteral("Hour from last tap"); };
    countdown.tap = [](UtilityKit& kit) { kit.resetCountdown(QDateTime::currentDateTimeUtc()); };
    rows.push_back(std::move(countdown));

    return rows;
}

} // namespace pierlane::UtilityFaces
