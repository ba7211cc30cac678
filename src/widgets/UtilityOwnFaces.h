#pragma once

// The utility widgets that lay out faces of their own (the calculator, the
// converter, the clocks, the colour sampler and the clipboard of preview
// docks), built from their rows of the face table.

#include "dock/model/WidgetMetrics.h"
#include "widgets/UtilityFaces.h"
#include "widgets/kit/WidgetEnvironment.h"

class QWidget;

namespace pierlane {

class UtilityKit;

// The face of a row whose layout is its own, or null for a row that has none
// here (the clipboard of a live kit: the clipboard history stands there).
QWidget* makeOwnUtilityFace(const UtilityFaces::Spec& spec, UtilityKit* kit, WidgetMetrics metrics,
                            QWidget* parent = nullptr);

// Hands the environment to a face made above or to the downloads face;
// nothing for other widgets.
void passOwnUtilityEnvironment(QWidget* face, const WidgetEnvironment& environment);

} // namespace pierlane
