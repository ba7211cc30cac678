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

// The one backend object a module's factory makes (an exported C function
// that returns a new object owned by the caller), made the first time it is
// asked for. Any thread.
template <class Interface>
class BackendModuleObject {
public:
    using Factory = Interface* (*)();

    BackendModuleObject(QString fileName, const char* factorySymbol, QStringList folders = {})
        : m_module(std::move(fileName), std::move(folders))
        , m_factorySymbol(factorySymbol)
    {
    }

    // The object, or null when no module loads or it has no such factory.
    Interface* get()
    {
        std::lock_guard lock(m_mutex);
        if (!m_object) {
            if (auto factory = reinterpret_cast<Factory>(m_module.resolve(m_factorySymbol)))
                m_object.reset(factory());
        }
        return m_object.get();
    }
    // Whether the object has been made (so the module is loaded).
    bool isLoaded() const
    {
        std::lock_guard lock(m_mutex);
        return bool(m_object);
    }
    // Why no object could be made; empty while nothing failed.
    QString errorString() const { return m_module.errorString(); }

private:
    BackendModule m_module;
    const char* m_factorySymbol;
    mutable std::mutex m_mutex;
    std::unique_ptr<Interface> m_object;
};

} // namespace pierlane
