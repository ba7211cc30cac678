#pragma once

// A fresh folder for the tests that write real files: made with mkdtemp under
// one base (ext4 /tmp or tmpfs /dev/shm), removed with everything in it when
// the test ends. Nothing outside it is ever written or removed.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/stat.h>

#include <cstdlib>

namespace pierlane::test {

class ScratchFolder {
public:
    explicit ScratchFolder(const char* base)
    {
        QByteArray pattern = QByteArray(base) + "/pierlane-project-files-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = QString::fromLocal8Bit(pattern);
    }
    ~ScratchFolder()
    {
        if (!m_path.isEmpty() && m_path.contains(QStringLiteral("/pierlane-project-files-")))
            QDir(m_path).removeRecursively();
    }
    QString path() const { return m_path; }

private:
    QString m_path;
};

// Helpers that lay out one case's folder.
inline void put(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
}

// The content of the regular file at `file` (through links); nothing for
// anything else, so that a FIFO is never opened.
inline std::optional<QByteArray> get(const QString& file)
{
    struct stat info {};
    if (::stat(qPrintable(file), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    return in.readAll();
}

inline QStringList hiddenLeftovers(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".pierlane-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

} // namespace pierlane::test
