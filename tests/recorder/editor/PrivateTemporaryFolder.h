#pragma once

// A fresh folder that stands in for the system's temporary folder (TMPDIR)
// while the object lives, so that what code puts there is the test's alone
// and goes with the folder.

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

namespace pierlane::test {

class PrivateTemporaryFolder {
public:
    PrivateTemporaryFolder()
        : m_previous(qgetenv("TMPDIR"))
        , m_hadPrevious(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", m_folder.path().toUtf8());
    }
    ~PrivateTemporaryFolder()
    {
        if (m_hadPrevious)
            qputenv("TMPDIR", m_previous);
        else
            qunsetenv("TMPDIR");
    }
    PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;
    PrivateTemporaryFolder& operator=(const PrivateTemporaryFolder&) = delete;

    bool isValid() const { return m_folder.isValid(); }
    QString path() const { return m_folder.path(); }
    // The names in it.
    QStringList entries() const
    {
        return QDir(m_folder.path()).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    }

private:
    // Made under the temporary folder as it was.
    QTemporaryDir m_folder;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

} // namespace pierlane::test
