#pragma once

// The notch component study: the notch's building blocks side by side on a
// dark sheet of 820 by 590 points (the open notch surface at its real size,
// the two audio-accessory illustrations, two brief audio feedback pills, a
// caption row and a motto), drawn from the production views over the
// harness's synthetic state and written as "notch-component-study.png".
// The notch preferences it needs live in a domain of its own that goes
// with the call.

#include "devtools/render/NativeToolsPreviewError.h"
#include "dock/model/DockStore.h"

#include <QSizeF>
#include <QString>
#include <QUrl>

#include <memory>

class QWidget;

namespace pierlane::NativeNotchComponentPreview {

inline const QString fileName = QStringLiteral("notch-component-study.png");
inline constexpr QSizeF sheetSize{820, 590};

// Writes the study into the folder at `directory`, which must exist, over
// a preview store made with `environment`. Throws NativeToolsPreviewError
// as the view bitmap writer does: code 1 when no bitmap can be made, code 2
// when it gives no PNG data, or the file system's failure.
void render(const QUrl& directory, const DockStore::Environment& environment = {});

} // namespace pierlane::NativeNotchComponentPreview
