#pragma once

// A backend built as a loadable module instead of being linked in: its system
// libraries (FFmpeg, Qt Multimedia ...) are mapped only once a feature first
// needs it, so the dock at rest and the helper modes never carry them. The
// module is looked for in the given folders (by default the folder of the
// running executable, where the build puts it), loaded on the first resolve()
// and never unloaded, since objects it made may outlive any owner here.
// Any thread: a backend whose reads run on a worker loads from there.

#include <QFunctionPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class QLibrary;

namespace pierlane {

class BackendModule {
public:
    // `fileName` is the module's file name without folder ("pierlane_x.so").
    // Empty `folders`: the running executable's folder (with or without an
    // application object).
    explicit BackendModule(QString fileName, QStringList folders = {});
    ~BackendModule();

    BackendModule(const BackendModule&) = delete;
    BackendModule& operator=(const BackendModule&) = delete;

    // The module's exported C function `symbol`, loading the module the
    // first time; null when no folder holds a module that loads or the
    // module has no such function. A failed load is not tried again.
    QFunctionPointer resolve(const char* symbol);

    // Why the last load failed; empty while nothing failed.
    QString errorString() const;

private:
    bool load();

    mutable std::mutex m_mutex;
    QString m_fileName;
    QStringList m_folders;
    std::unique_ptr<QLibrary> m_library;
    bool m_tried = false;
    QString m_error;
};

} // namespace pierlane
