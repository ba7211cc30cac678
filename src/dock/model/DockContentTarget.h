#pragma once

#include <QUuid>

namespace pierlane {

// Which configuration an edit aims at: a stored profile, or the live
// configuration while no profile is active.
class DockContentTarget {
public:
    static DockContentTarget preset(const QUuid& id) { return DockContentTarget(id); }
    static DockContentTarget unsaved() { return DockContentTarget(); }

    bool isPreset() const { return !m_id.isNull(); }
    bool isUnsaved() const { return m_id.isNull(); }
    QUuid presetID() const { return m_id; }

    bool operator==(const DockContentTarget&) const = default;

private:
    DockContentTarget() = default;
    explicit DockContentTarget(const QUuid& id) : m_id(id) {}
    QUuid m_id;
};

} // namespace pierlane
