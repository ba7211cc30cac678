/*
 * Passes a hold state to the model as begin and end calls, skipping repeats of the same state.
 */
#include "recorder/editing/inspectors/RecorderInspectorEditing.h"

#include "recorder/editing/VideoEditModel.h"

namespace pierlane {

void RecorderEditGroupHold::held(bool open)
{
    if (std::exchange(m_open, open) == open)
        return;
    if (open)
        m_model.beginEditGroup();
    else
        m_model.endEditGroup();
}

} // namespace pierlane
