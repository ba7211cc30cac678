// The utility faces of the calculator and unit converter. Both lay out
// controls of their own over the kit's display text, value and mode.

#include "widgets/UtilityFaces.h"
#include "widgets/utility/UtilityKit.h"

namespace pierlane::UtilityFaces {

std::vector<Spec> calculatorRows()
{
    std::vector<Spec> rows;

    Spec calculator;
    calculator.kind = WidgetKind::calculator;
    calculator.view = QStringLiteral("CalculatorWidget");
    calculator.layout = Layout::own;
    calculator.firstLine = [](const UtilityKit& kit) { return kit.calculatorInput(); };
    rows.push_back(std::move(calculator));

    Spec units;
    units.kind = WidgetKind::units;
    units.view = QStringLiteral("UnitsWidget");
    units.layout = Layout::own;
    units.firstLine = [](const UtilityKit& kit) { return kit.unitMode(); };
    units.secondLine = [](const UtilityKit& kit) { return kit.unitResult(); };
    rows.push_back(std::move(units));

    return rows;
}

} // namespace pierlane::UtilityFaces
