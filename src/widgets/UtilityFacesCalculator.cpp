// The utility faces of the calculator and unit converter.

#include "widgets/UtilityFaces.h"
#include "widgets/utility/UtilityKit.h"

namespace pierlane::UtilityFaces {

std::vector<Spec> calculatorRows()
{
    return {};
}

} // namespace pierlane::UtilityFaces
