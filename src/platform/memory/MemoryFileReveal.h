#pragma once

// A file reveal for tests: records the paths it was asked to show.

#include "platform/FileReveal.h"

#include <QStringList>

namespace pierlane {

class MemoryFileReveal : public FileReveal {
public:
    void reveal(const QString& path) override { m_revealed.append(path); }

    const QStringList& revealed() const { return m_revealed; }

private:
    QStringList m_revealed;
};

} // namespace pierlane
