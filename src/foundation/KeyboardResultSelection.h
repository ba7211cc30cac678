#pragma once

// The arrow-key selection of a filtered result list: which entry is
// highlighted, how Up (-1) and Down (+1) move it, and what happens when the
// list changes under it. `Ids` is any range of identifiers in display order
// (QList, std::vector, ...).

#include <algorithm>
#include <iterator>
#include <optional>

namespace pierlane {

template <typename Identifier>
struct KeyboardResultSelection {
    std::optional<Identifier> id; // the highlighted result, none when nothing is

    // Moves by `step` from the first occurrence of the highlighted identifier,
    // stopping at both ends (never wrapping). With nothing highlighted, or a
    // highlight no longer listed, a negative step selects the last entry and
    // any other the first. An empty list clears the highlight.
    template <typename Ids>
    void move(long long step, const Ids& ids)
    {
        const auto first = std::begin(ids);
        const auto last = std::end(ids);
        const auto count = static_cast<long long>(std::distance(first, last));
        if (count == 0) {
            id.reset();
            return;
        }
        if (id) {
            const auto found = std::find(first, last, *id);
            if (found != last) {
                const long long index = std::distance(first, found);
                // Clamp without overflowing for steps near the type's limits.
                long long target;
                if (step > 0)
                    target = step >= count - 1 - index ? count - 1 : index + step;
                else
                    target = index + step < 0 ? 0 : index + step;
                id = *std::next(first, target);
                return;
            }
        }
        id = step < 0 ? *std::next(first, count - 1) : *first;
    }

    // Clears a highlight that is no longer listed; never selects anything.
    template <typename Ids>
    void reconcile(const Ids& ids)
    {
        if (id && std::find(std::begin(ids), std::end(ids), *id) == std::end(ids))
            id.reset();
    }

    bool operator==(const KeyboardResultSelection&) const = default;
};

} // namespace pierlane
