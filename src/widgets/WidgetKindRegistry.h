#pragma once

// Where the frame, the details panel, the settings row and the context menu
// learn what a widget kind needs. Each face family registers its kinds once,
// beside its faces: the face that draws a kind and how it is built, what the
// details panel lists, how the frame treats the face and what the menu and
// the settings row add. The catalog of families is a constant table in one
// place (WidgetKindCatalog.cpp); nothing here is built at run time, so the
// registrations have no construction order. A kind's titles, symbols and
// widths stay the kind's own values (WidgetKind.h), and which services a kind
// keeps running is the model's (WidgetServiceDemand.h).

#include "dock/model/DockConfiguration.h"
#include "dock/model/DockContentTarget.h"
#include "dock/model/WidgetMetrics.h"
#include "widgets/WidgetContent.h"
#include "widgets/WidgetDetails.h"
#include "widgets/WidgetServices.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <span>

class QMenu;
class QWidget;

namespace pierlane {

class DockStore;
class UserDefaults;

// What a family builds a face from.
struct WidgetFaceInputs {
    DockStore& store;
    // The other areas' services the faces draw from.
    const WidgetServices& services;
    const DockWidget& widget;
    // The face chosen for the kind and what it is handed (WidgetContent::face).
    const WidgetContent::Face& face;
    double width;  // the frame's width
    double height; // the frame's height, never capped
    // The frame's own metrics, for faces handed none.
    WidgetMetrics frameMetrics;
    // Where the face is laid out inside the frame.
    QRectF faceArea;
    const WidgetEnvironment& environment;
    const std::optional<DockConfiguration>& contentConfiguration;
    const std::optional<DockContentTarget>& contentTarget;
    QWidget* parent;
};

// A built face and how the frame keeps it current. A hook left empty is a
// change the face does not follow.
struct WidgetFaceView {
    WidgetFaceView() = default;
    explicit WidgetFaceView(QWidget* face)
        : view(face)
    {
    }

    QWidget* view = nullptr;
    std::function<void(const WidgetEnvironment&)> setEnvironment;
    // The width the face is laid out at (the music player grows from its slot).
    std::function<void(double width)> setWidth;
    std::function<void(const std::optional<DockContentTarget>&)> setContentTarget;
    std::function<void(const std::optional<DockConfiguration>&)> setContentConfiguration;
};

// A built face that takes each new environment.
template <typename Face>
WidgetFaceView faceFollowingEnvironment(Face* face)
{
    WidgetFaceView view(face);
    view.setEnvironment = [face](const WidgetEnvironment& environment) { face->setEnvironment(environment); };
    return view;
}

// What a face is handed besides the store.
enum class WidgetFaceInput {
    metrics,        // the face metrics
    appsPadding,    // the apps face's inset instead of metrics
    uncappedHeight, // the frame's height instead of metrics (the photo)
};

// The items a context menu adds above the common ones.
struct WidgetMenuContext {
    QMenu& menu;
    DockStore& store;
    const DockWidget& widget;
    const DockContentTarget& target;
    UserDefaults& preferences;
};

// Everything a kind needs, as its family registers it.
struct WidgetKindRegistration {
    // The face type that draws the kind; `faceOf` names it for families whose
    // names live in a table of their own.
    const char* face = nullptr;
    QString (*faceOf)(WidgetKind kind) = nullptr;
    // The still sample face that stands in for the live one in a preview
    // store; null: the live face is drawn there too.
    const char* sampleFace = nullptr;
    WidgetFaceInput input = WidgetFaceInput::metrics;
    // The face is told it is drawn for a preview store.
    bool toldPreview = false;
    // In a preview store the face draws over a throwaway note store.
    bool throwawayNoteStore = false;
    // Builds the face; null or a null view: the frame's stand-in (the kind's
    // symbol over its title).
    WidgetFaceView (*build)(const WidgetFaceInputs& inputs) = nullptr;
    // The details panel's items under the title; null: none.
    WidgetDetailsContent (*details)(const WidgetDetailsContext& context) = nullptr;

    // How the frame treats the face.
    // The face only displays: the whole widget is a tap that opens the details.
    bool displayOnly = false;
    // The album-colour wash may lie over the backing.
    bool ambientWash = true;
    // The glass backing is drawn.
    bool backing = true;
    // The face is inset from the frame's leading and trailing edges.
    bool facePadding = true;
    bool castsShadow = true;
    // The album glow lies beneath the face (made before it).
    bool albumGlow = false;

    // The settings row offers a photo chooser.
    bool choosesPhoto = false;
    // Adds the kind's own items to the top of its context menu.
    void (*menu)(const WidgetMenuContext& context) = nullptr;
};

// One kind's row in a family's table.
struct WidgetKindRow {
    WidgetKind kind;
    WidgetKindRegistration registration;
};

// The registration of `kind` among `rows`, or null.
inline const WidgetKindRegistration* findWidgetKind(std::span<const WidgetKindRow> rows, WidgetKind kind)
{
    for (const WidgetKindRow& row : rows) {
        if (row.kind == kind)
            return &row.registration;
    }
    return nullptr;
}

// A face family: the registration of each kind it draws.
struct WidgetKindFamily {
    const char* name;
    // Null for a kind the family does not draw.
    const WidgetKindRegistration* (*find)(WidgetKind kind);
};

// Every family, in the catalog's order.
std::span<const WidgetKindFamily> widgetKindFamilies();

// The registration of `kind` (one lookup over the catalog). A kind no family
// registers gets a registration with no face and no details.
const WidgetKindRegistration& widgetKindRegistration(WidgetKind kind);

// The name of the face type a registration draws for `kind` (empty: none).
QString registeredFaceName(const WidgetKindRegistration& registration, WidgetKind kind, bool previewStore);

} // namespace pierlane
