#include "permissions/PermissionGuideRecording.h"

namespace pierlane {

PermissionGuideRecordings PermissionGuideRecording::load(const QString&)
{
    return {};
}

PermissionGuideRecordings PermissionGuideRecording::bundled()
{
    return {};
}

} // namespace pierlane
