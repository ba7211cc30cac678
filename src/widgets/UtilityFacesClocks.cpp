// The utility faces of the world clock and countdown.

#include "widgets/UtilityFaces.h"
#include "widgets/utility/UtilityKit.h"

namespace pierlane::UtilityFaces {

std::vector<Spec> clockRows()
{
    return {};
}

} // namespace pierlane::UtilityFaces
