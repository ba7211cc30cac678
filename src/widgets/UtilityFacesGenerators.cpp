// The utility faces that make something and hand it over: identifiers, time
// stamps, pass phrases, colours, QR codes, screenshots and sharing.

#include "widgets/UtilityFaces.h"
#include "widgets/utility/UtilityKit.h"

#include <QUuid>

namespace pierlane::UtilityFaces {

namespace {

using Read = QString (UtilityKit::*)() const;
using Run = void (UtilityKit::*)();

Spec generatorFace(WidgetKind kind, const char* view, const char* glyph, Accent accent, Layout layout, Run tap)
{
    Spec row;
    row.kind = kind;
    row.view = QString::fromLatin1(view);
    row.glyph = QString::fromLatin1(glyph);
    row.accent = accent;
    row.layout = layout;
    row.tap = [tap](UtilityKit& kit) { (kit.*tap)(); };
    return row;
}

// A fixed title over a value of the kit.
Spec titledValue(WidgetKind kind, const char* view, const char* glyph, Accent accent, Layout layout, const char* title,
                 Read value, Run tap)
{
    Spec row = generatorFace(kind, view, glyph, accent, layout, tap);
    const QString fixed = QString::fromUtf8(title);
    row.firstLine = [fixed](const UtilityKit&) { return fixed; };
    row.secondLine = [value](const UtilityKit& kit) { return (kit.*value)(); };
    return row;
}

// A value of the kit over a fixed title.
Spec valueTitled(WidgetKind kind, const char* view, const char* glyph, Accent accent, Layout layout, Read value,
                 const char* title, Run tap)
{
    Spec row = generatorFace(kind, view, glyph, accent, layout, tap);
    row.firstLine = [value](const UtilityKit& kit) { return (kit.*value)(); };
    const QString fixed = QString::fromUtf8(title);
    row.secondLine = [fixed](const UtilityKit&) { return fixed; };
    return row;
}

} // namespace

std::vector<Spec> generatorRows()
{
    std::vector<Spec> rows;

    Spec uuid = titledValue(WidgetKind::uuidMake, "UUIDWidget", "barcode", Accent::cyan, Layout::statusClipped,
                            "New UUID", &UtilityKit::lastUUID, nullptr);
    uuid.tap = [](UtilityKit& kit) {
        const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        kit.setLastUUID(made);
        kit.copyToClipboard(made);
    };
    rows.push_back(std::move(uuid));

    rows.push_back(titledValue(WidgetKind::stamp, "StampWidget", "calendar.badge.clock", Accent::orange,
                               Layout::statusClipped, "Timestamp", &UtilityKit::lastStamp, &UtilityKit::copyTimestamp));
    rows.push_back(valueTitled(WidgetKind::passMake, "PassMakeWidget", "key.fill", Accent::purple, Layout::valueClipped,
                               &UtilityKit::lastPass, "Word passphrase", &UtilityKit::makePassphrase));

    Spec hex = valueTitled(WidgetKind::randomHex, "RandomHexWidget", "paintpalette.fill", Accent::cyan,
                           Layout::standard, &UtilityKit::randomHex, "Tap for a color", &UtilityKit::makeRandomHex);
    hex.monospacedValue = true;
    rows.push_back(std::move(hex));

    rows.push_back(titledValue(WidgetKind::qrCode, "QRClipWidget", "qrcode", Accent::primary, Layout::standard,
                               "QR from clip", &UtilityKit::qrStatus, &UtilityKit::makeQR));
    rows.push_back(titledValue(WidgetKind::shareClip, "ShareClipWidget", "square.and.arrow.up", Accent::blue,
                               Layout::standard, "Share clip", &UtilityKit::shareStatus, &UtilityKit::offerAirDrop));
    rows.push_back(titledValue(WidgetKind::shot, "ShotWidget", "camera.viewfinder", Accent::green,
                               Layout::statusClipped, "Screenshot", &UtilityKit::lastShot, &UtilityKit::captureScreen));
    rows.push_back(titledValue(WidgetKind::shotsFolder, "ShotsFolderWidget", "photo.on.rectangle", Accent::orange,
                               Layout::standard, "Screenshots", &UtilityKit::shotsStatus,
                               &UtilityKit::openShotsFolder));

    // The colour sampler: a swatch of the picked colour in place of a glyph,
    // its hex text over the caption.
    Spec color = valueTitled(WidgetKind::colorDrop, "ColorDropWidget", "", Accent::primary, Layout::own,
                             &UtilityKit::sampledHex, "Click to sample", &UtilityKit::captureColor);
    color.monospacedValue = true;
    rows.push_back(std::move(color));
    return rows;
}

} // namespace pierlane::UtilityFaces
