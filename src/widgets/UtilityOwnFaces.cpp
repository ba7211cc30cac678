/*
 * Chooses the widget class for a utility row by the row's kind, and later hands the environment to
 * such a widget without the caller knowing its class. The two functions are a pair: a class newly
 * returned by the first also needs to be reached by a cast in the second, or its face keeps its
 * initial environment.
 */
#include "widgets/UtilityOwnFaces.h"

#include "widgets/ColorDropFace.h"
#include "widgets/DownloadsWidget.h"
#include "widgets/UtilityCalculatorFace.h"
#include "widgets/UtilityClockFace.h"
#include "widgets/UtilityUnitsFace.h"
#include "widgets/UtilityVolumeFace.h"
#include "widgets/UtilityWidgetFace.h"
#include "widgets/utility/UtilityKit.h"

namespace pierlane {

QWidget* makeOwnUtilityFace(const UtilityFaces::Spec& spec, UtilityKit* kit, WidgetMetrics metrics, QWidget* parent)
{
    switch (spec.kind) {
    case WidgetKind::calculator:
        return new UtilityCalculatorFace(kit, metrics, UtilityCalculatorFace::standardKeys(), parent);
    case WidgetKind::units:
        return new UtilityUnitsFace(kit, metrics, parent);
    case WidgetKind::worldClock:
    case WidgetKind::countdown:
        return new UtilityClockFace(spec, kit, metrics, parent);
    case WidgetKind::volume:
        return new UtilityVolumeFace(kit, metrics, parent);
    case WidgetKind::colorDrop:
        return new ColorDropFace(spec, kit, metrics, parent);
    case WidgetKind::clipboard: {
        // Only a preview kit's small list is drawn here.
        if (!kit || !kit->isPreview())
            return nullptr;
        // The caller's row is const and stays as it is; the copy carries the one-line limit for
        // the first line.
        UtilityFaces::Spec clipboard = spec;
        clipboard.layout = UtilityFaces::Layout::valueClipped;
        return new UtilityWidgetFace(clipboard, kit, metrics, parent);
    }
    default:
        return nullptr;
    }
}

void passOwnUtilityEnvironment(QWidget* face, const WidgetEnvironment& environment)
{
    // The first cast that fits wins and the rest are skipped. A null face fits none of them, as
    // qobject_cast gives null for null, so nothing happens.
    if (auto* calculator = qobject_cast<UtilityCalculatorFace*>(face))
        calculator->setEnvironment(environment);
    else if (auto* units = qobject_cast<UtilityUnitsFace*>(face))
        units->setEnvironment(environment);
    else if (auto* clock = qobject_cast<UtilityClockFace*>(face))
        clock->setEnvironment(environment);
    else if (auto* volume = qobject_cast<UtilityVolumeFace*>(face))
        volume->setEnvironment(environment);
    else if (auto* utility = qobject_cast<UtilityWidgetFace*>(face))
        utility->setEnvironment(environment);
    else if (auto* downloads = qobject_cast<DownloadsWidget*>(face))
        downloads->setEnvironment(environment);
}

} // namespace pierlane
