/*
 * Finds a module in its folders, loads it on the first resolve() and keeps the outcome. One mutex
 * covers the search and the lookup, so concurrent callers wait for a single load.
 */
#include "platform/BackendModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace pierlane {

BackendModule::BackendModule(QString fileName, QStringList folders)
    : m_fileName(std::move(fileName))
    , m_folders(std::move(folders))
{
}

BackendModule::~BackendModule() = default;

QFunctionPointer BackendModule::resolve(const char* symbol)
{
    const std::lock_guard lock(m_mutex);
    if (!load())
        return nullptr;
    return m_library->resolve(symbol);
}

// Call with `m_mutex` held; it does not lock by itself.
bool BackendModule::load()
{
    if (m_library)
        return true;
    if (m_tried)
        return false;
    // Set before the search, so a failure is final even if the file appears later.
    m_tried = true;
    QStringList folders = m_folders;
    if (folders.isEmpty()) {
        // The report modes run before any application object is made.
        folders.append(QCoreApplication::instance()
                           ? QCoreApplication::applicationDirPath()
                           : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
    }
    for (const QString& folder : std::as_const(folders)) {
        const QString path = QDir(folder).filePath(m_fileName);
        if (!QFileInfo(path).isFile())
            continue;
        // A file that fails to load does not end the search; a later folder may still supply the
        // module.
        auto library = std::make_unique<QLibrary>(path);
        if (library->load()) {
            m_library = std::move(library);
            m_error.clear();
            return true;
        }
        m_error = library->errorString();
    }
    // An error left by a file that was found but did not load is kept over "not found".
    if (m_error.isEmpty())
        m_error = QStringLiteral("%1 was not found.").arg(m_fileName);
    return false;
}

QString BackendModule::errorString() const
{
    const std::lock_guard lock(m_mutex);
    return m_error;
}

} // namespace pierlane
