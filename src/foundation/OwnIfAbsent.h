#pragma once

// Services a caller may hand in or leave out: what was left out is made here
// and kept by the receiver for as long as it lives. The composition root hands
// in every one; tests and previews leave out what they do not look at.

#include <memory>
#include <utility>

namespace pierlane {

// Points `slot` at a new `Made` built from `arguments`, kept in `owner`,
// unless the caller already filled it.
template <typename Made, typename Slot, typename Owned, typename... Arguments>
void ownIfAbsent(Slot*& slot, std::unique_ptr<Owned>& owner, Arguments&&... arguments)
{
    if (slot)
        return;
    owner = std::make_unique<Made>(std::forward<Arguments>(arguments)...);
    slot = owner.get();
}

} // namespace pierlane
