#pragma once

// How the inspectors edit one element of a list the model holds: look it up
// by id in a copy of the whole containing value, change or drop it there,
// and hand the value back once; a lookup that finds nothing writes nothing.

#include <QUuid>

#include <algorithm>

namespace pierlane {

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

} // namespace pierlane
