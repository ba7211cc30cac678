#pragma once

// Default applications set by a test: each role answers the path it was
// given, or nothing.

#include "platform/DefaultApplications.h"

#include <QHash>

namespace pierlane {

class MemoryDefaultApplications : public DefaultApplications {
public:
    MemoryDefaultApplications() = default;
    explicit MemoryDefaultApplications(QHash<DefaultApplicationRole, QString> paths)
        : m_paths(std::move(paths))
    {
    }

    void setEntryPath(DefaultApplicationRole role, const QString& path) { m_paths.insert(role, path); }
    QString entryPath(DefaultApplicationRole role) const override
    {
        ++m_questions;
        return m_paths.value(role);
    }
    // How many answers were asked for.
    int questions() const { return m_questions; }

private:
    QHash<DefaultApplicationRole, QString> m_paths;
    mutable int m_questions = 0;
};

} // namespace pierlane
