#pragma once

// The editor's undo and redo: whole projects rather than edit commands, so
// every step is a complete, valid project and undoing is restoring one.

#include "recorder/project/RecorderProject.h"

#include <optional>
#include <vector>

namespace pierlane {

struct RecorderProjectHistory {
    static constexpr int editorCapacity = 50;

    explicit RecorderProjectHistory(RecorderProject current, int capacity = editorCapacity);

    RecorderProject current;
    int capacity;
    std::vector<RecorderProject> past;   // oldest first; the next undo last
    std::vector<RecorderProject> future; // the next redo last
    int coalescingDepth = 0;
    std::optional<RecorderProject> coalescingOrigin;

    // Makes `project` current; false (nothing changes) when it equals the
    // current one. Outside a group the previous one becomes an undo step and
    // the redo steps are dropped; inside one the group's edits replace each
    // other.
    bool record(const RecorderProject& project);
    // The project to restore, or nothing when there is nothing to undo.
    std::optional<RecorderProject> undo();
    std::optional<RecorderProject> redo();

    // A group of edits (a slider drag) that becomes one undo step from the
    // state before its first edit to its last; groups nest.
    void beginCoalescing();
    void endCoalescing();

    bool canUndo() const;
    bool canRedo() const;

private:
    void appendPast(const RecorderProject& project);
    void finishCoalescing();
};

} // namespace pierlane
