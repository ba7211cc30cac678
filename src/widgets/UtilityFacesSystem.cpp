// The utility faces of the toggles, settings and clean-up actions.

#include "widgets/UtilityFaces.h"
#include "widgets/utility/UtilityKit.h"

namespace pierlane::UtilityFaces {

std::vector<Spec> systemRows()
{
    return {};
}

} // namespace pierlane::UtilityFaces
