/*
 * Keeps each tab's title and symbol in one table, from which the raw values, identifiers and list
 * of cases are all derived.
 */
#include "recorder/editor/kit/RecorderInspectorTab.h"

namespace pierlane {

namespace {

struct TabRow {
    RecorderInspectorTab tab;
    const char* title;
    const char* symbol;
};

// The rows must stand in the enum's declaration order, because row() uses the enum's number as the
// index: cursor is 1 and finds the second row.
constexpr TabRow rows[] = {
    {RecorderInspectorTab::frame, "Background", "sparkles"},
    {RecorderInspectorTab::cursor, "Cursor", "cursorarrow"},
    {RecorderInspectorTab::camera, "Camera", "camera"},
    {RecorderInspectorTab::captions, "Captions", "captions.bubble"},
    {RecorderInspectorTab::layers, "Layers", "square.3.layers.3d"},
    {RecorderInspectorTab::assist, "Intelligence", "wand.and.stars"},
    {RecorderInspectorTab::settings, "Settings", "gearshape"},
};

const TabRow& row(RecorderInspectorTab tab)
{
    return rows[static_cast<int>(tab)];
}

} // namespace

template <> const std::vector<RecorderInspectorTab>& allCases<RecorderInspectorTab>()
{
    // Built from the table on the first call and shared afterwards, so the returned reference
    // stays valid.
    static const std::vector<RecorderInspectorTab> tabs = [] {
        std::vector<RecorderInspectorTab> made;
        for (const TabRow& candidate : rows)
            made.push_back(candidate.tab);
        return made;
    }();
    return tabs;
}

QString rawValue(RecorderInspectorTab tab)
{
    return QString::fromLatin1(row(tab).title);
}

template <> std::optional<RecorderInspectorTab> fromRawValue<RecorderInspectorTab>(const QString& raw)
{
    return caseWithRawValue<RecorderInspectorTab>(raw);
}

QString symbol(RecorderInspectorTab tab)
{
    return QString::fromLatin1(row(tab).symbol);
}

QString accessibilityIdentifier(RecorderInspectorTab tab)
{
    // Built from the title, not the enumerator: assist gives "recorder.tab.intelligence". Renaming
    // a title therefore changes the raw value and this identifier together.
    return QStringLiteral("recorder.tab.") + rawValue(tab).toLower();
}

} // namespace pierlane
