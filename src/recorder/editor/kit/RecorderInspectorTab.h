#pragma once

// The editor's inspector tabs, in the order the tab rail shows them. The
// raw value is the tab's title; the context inspector decides what each one
// shows.

#include "foundation/RawValue.h"

#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

enum class RecorderInspectorTab {
    frame,
    cursor,
    camera,
    captions,
    layers,
    assist,
    settings,
};

// "Background", "Cursor", "Camera", "Captions", "Layers", "Intelligence",
// "Settings".
QString rawValue(RecorderInspectorTab tab);
// Exactly those titles, case-sensitive; none for any other text.
template <> std::optional<RecorderInspectorTab> fromRawValue<RecorderInspectorTab>(const QString& raw);
// Every tab, in declaration order.
template <> const std::vector<RecorderInspectorTab>& allCases<RecorderInspectorTab>();
// The symbol the tab rail draws for the tab.
QString symbol(RecorderInspectorTab tab);
// The rail button's identifier: "recorder.tab." and the title in lower case.
QString accessibilityIdentifier(RecorderInspectorTab tab);

} // namespace pierlane
