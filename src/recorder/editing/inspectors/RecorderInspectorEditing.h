#pragma once

// How the inspectors edit one element of a list the model holds: look it up
// by id in a copy of the whole containing value, change or drop it there,
// and hand the value back once; a lookup that finds nothing writes nothing.
// And the edit group a control holds open while the user drags or types, so
// that the gesture becomes one undo step.

#include <QUuid>

#include <algorithm>
#include <utility>

namespace pierlane {

class VideoEditModel;

template <class List>
auto findLayer(List& list, const QUuid& id)
{
    return std::find_if(list.begin(), list.end(), [&id](const auto& element) { return element.id == id; });
}

// Drops every element with `id`, the others kept in order; true when any went.
template <class List>
bool eraseLayer(List& list, const QUuid& id)
{
    const auto before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(), [&id](const auto& element) { return element.id == id; }),
               list.end());
    return list.size() != before;
}

// One control's edit group of `model`: held(true) opens it, held(false)
// closes it, a repeat does nothing, and the hold closes it when it goes.
// The model outlives the hold.
class RecorderEditGroupHold {
public:
    explicit RecorderEditGroupHold(VideoEditModel& model)
        : m_model(model)
    {
    }
    ~RecorderEditGroupHold() { held(false); }
    RecorderEditGroupHold(const RecorderEditGroupHold&) = delete;
    RecorderEditGroupHold& operator=(const RecorderEditGroupHold&) = delete;

    void held(bool open);
    bool isOpen() const { return m_open; }

private:
    VideoEditModel& m_model;
    bool m_open = false;
};

} // namespace pierlane
