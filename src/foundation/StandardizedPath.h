#pragma once

#include <QHash>
#include <QString>

namespace pierlane {

// The form in which two file paths are compared: made absolute, "." and ".."
// resolved, and symbolic links resolved for the part of the path that exists;
// the rest is kept as written, so a path of something uninstalled keeps its
// form. The unchanged path is what is stored and shown.
QString standardizedPath(const QString& path);

// While one of these lives on a thread, standardizedPath asks the file
// system about each path once and gives the same answer for it again: one
// pass over many paths (a layout of the dock) sees one consistent state of
// the file system at the cost of one lookup per distinct path. Scopes nest;
// the outermost one's answers are kept until it ends.
class StandardizedPathScope {
public:
    StandardizedPathScope();
    ~StandardizedPathScope();
    StandardizedPathScope(const StandardizedPathScope&) = delete;
    StandardizedPathScope& operator=(const StandardizedPathScope&) = delete;

private:
    QHash<QString, QString> m_answers;
    bool m_outermost = false;
};

} // namespace pierlane
