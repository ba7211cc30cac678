/*
 * Keeps undo and redo as two stacks of whole project snapshots around the current one. A new edit
 * pushes the old state to the past and drops the future, while undo and redo move snapshots
 * across. Edits between nested begin and end calls collapse into one step, settled when the
 * outermost group ends or an undo or redo interrupts it.
 */
#include "recorder/project/RecorderProjectHistory.h"

namespace pierlane {

RecorderProjectHistory::RecorderProjectHistory(RecorderProject current, int capacity)
    : current(std::move(current))
    , capacity(capacity)
{
}

bool RecorderProjectHistory::record(const RecorderProject& project)
{
    if (project == current)
        return false;
    // Inside a group both stacks stay untouched; finishCoalescing() settles them against the
    // origin.
    if (coalescingDepth == 0) {
        appendPast(current);
        future.clear();
    }
    current = project;
    return true;
}

std::optional<RecorderProject> RecorderProjectHistory::undo()
{
    finishCoalescing();
    if (past.empty())
        return std::nullopt;
    future.push_back(std::move(current));
    current = std::move(past.back());
    past.pop_back();
    return current;
}

std::optional<RecorderProject> RecorderProjectHistory::redo()
{
    finishCoalescing();
    if (future.empty())
        return std::nullopt;
    RecorderProject next = std::move(future.back());
    future.pop_back();
    appendPast(current);
    current = std::move(next);
    return current;
}

void RecorderProjectHistory::beginCoalescing()
{
    if (coalescingDepth++ == 0)
        coalescingOrigin = current;
}

void RecorderProjectHistory::endCoalescing()
{
    if (coalescingDepth > 1)
        --coalescingDepth;
    else
        finishCoalescing();
}

bool RecorderProjectHistory::canUndo() const
{
    return !past.empty() || (coalescingDepth > 0 && coalescingOrigin && !(*coalescingOrigin == current));
}

bool RecorderProjectHistory::canRedo() const
{
    // An open group that has changed the project will clear the future when it finishes, so redo
    // is already unavailable.
    return !future.empty() && (!coalescingOrigin || *coalescingOrigin == current);
}

void RecorderProjectHistory::appendPast(const RecorderProject& project)
{
    past.push_back(project);
    // Drops the oldest snapshots; a capacity of zero or less keeps none.
    if (qsizetype(past.size()) > capacity)
        past.erase(past.begin(), past.begin() + (qsizetype(past.size()) - qMax(capacity, 0)));
}

void RecorderProjectHistory::finishCoalescing()
{
    coalescingDepth = 0;
    // A group that ends where it began adds no step and keeps the redo states.
    if (coalescingOrigin && !(*coalescingOrigin == current)) {
        appendPast(*coalescingOrigin);
        future.clear();
    }
    coalescingOrigin.reset();
}

} // namespace pierlane
