// The utility faces of the readouts of this computer and the front folder.

#include "widgets/UtilityFaces.h"
#include "widgets/utility/UtilityKit.h"

namespace pierlane::UtilityFaces {

std::vector<Spec> readoutRows()
{
    return {};
}

} // namespace pierlane::UtilityFaces
