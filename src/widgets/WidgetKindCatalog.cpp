// The one place that knows every face family. A family's registration is
// defined beside its faces; adding a family is one line in the list below.
// The table is constant: it is complete before any code runs.
#include "widgets/WidgetKindRegistry.h"

#include <array>

// Each family's lookup, by the name its own file defines; one line each.
#define PIERLANE_WIDGET_FAMILIES(family) \
    family(dockWidgetKinds)              \
    family(liveWidgetKinds)              \
    family(metricWidgetKinds)            \
    family(personalWidgetKinds)          \
    family(agentWidgetKinds)             \
    family(utilityWidgetKinds)           \
    family(deskToolWidgetKinds)          \
    /* end of the families */

namespace pierlane {

#define PIERLANE_DECLARE_FAMILY(name) const WidgetKindRegistration* name(WidgetKind kind);
PIERLANE_WIDGET_FAMILIES(PIERLANE_DECLARE_FAMILY)
#undef PIERLANE_DECLARE_FAMILY

namespace {

#define PIERLANE_LIST_FAMILY(name) WidgetKindFamily{#name, &name},
constexpr std::array families{PIERLANE_WIDGET_FAMILIES(PIERLANE_LIST_FAMILY)};
#undef PIERLANE_LIST_FAMILY

constexpr WidgetKindRegistration unregistered{};

} // namespace

std::span<const WidgetKindFamily> widgetKindFamilies() { return families; }

const WidgetKindRegistration& widgetKindRegistration(WidgetKind kind)
{
    for (const WidgetKindFamily& family : families) {
        if (const WidgetKindRegistration* registration = family.find(kind))
            return *registration;
    }
    return unregistered;
}

QString registeredFaceName(const WidgetKindRegistration& registration, WidgetKind kind, bool previewStore)
{
    if (previewStore && registration.sampleFace)
        return QString::fromLatin1(registration.sampleFace);
    if (registration.face)
        return QString::fromLatin1(registration.face);
    return registration.faceOf ? registration.faceOf(kind) : QString();
}

} // namespace pierlane
