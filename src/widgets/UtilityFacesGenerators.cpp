// The utility faces of the generators, capture and sharing.

#include "widgets/UtilityFaces.h"
#include "widgets/utility/UtilityKit.h"

namespace pierlane::UtilityFaces {

std::vector<Spec> generatorRows()
{
    return {};
}

} // namespace pierlane::UtilityFaces
