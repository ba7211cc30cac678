/*
 * Gathers the rows of every face family into one table, finds a row by kind, and works out the
 * lines a face draws. The table is built on first use and never changed, so the pointers spec()
 * hands out stay valid.
 */
#include "widgets/UtilityFaces.h"

#include <QHash>

namespace pierlane::UtilityFaces {

const std::vector<Spec>& all()
{
    static const std::vector<Spec> rows = [] {
        std::vector<Spec> result;
        for (auto group : {textRows, systemRows, readoutRows, generatorRows, calculatorRows, clockRows, clipRows}) {
            std::vector<Spec> part = group();
            result.insert(result.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
        }
        return result;
    }();
    return rows;
}

const Spec* spec(WidgetKind kind)
{
    static const QHash<WidgetKind, const Spec*> byKind = [] {
        // If two rows share a kind, the later one wins, as insert() replaces.
        QHash<WidgetKind, const Spec*> result;
        for (const Spec& row : all())
            result.insert(row.kind, &row);
        return result;
    }();
    return byKind.value(kind, nullptr);
}

// Live values take precedence over fixed ones, and a store title over the kit's first line;
// without a store the kit's line stands.
Lines lines(const Spec& spec, const UtilityKit& kit, const DockStore* store)
{
    Lines result;
    result.glyph = spec.liveGlyph ? spec.liveGlyph(kit) : spec.glyph;
    result.accent = spec.liveAccent ? spec.liveAccent(kit) : spec.accent;
    if (spec.firstLine)
        result.first = spec.firstLine(kit);
    if (spec.storeTitle && store)
        result.first = spec.storeTitle(*store);
    if (spec.secondLine)
        result.second = spec.secondLine(kit);
    return result;
}

} // namespace pierlane::UtilityFaces
