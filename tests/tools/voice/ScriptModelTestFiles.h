#pragma once

// Model files for the voice model tests: a tier of eight small files of
// known bytes in a fresh temporary data folder, and a manifest naming them
// on a test host.

#include "tools/voice/ScriptModelSecurity.h"

#include "platform/DataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace pierlane::voicetest {

inline const QString host = QStringLiteral("models.example.test");

inline QByteArray fileBytes(int index, qsizetype size = 0)
{
    if (size == 0)
        size = 100 + index * 37;
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + index * 7) & 0xff);
    return bytes;
}

inline ScriptModelAsset assetFor(const QString& tier, const QString& name, const QByteArray& bytes)
{
    return ScriptModelAsset{name, QUrl(QStringLiteral("https://%1/speech/%2/%3").arg(host, tier, name)),
                            bytes.size(),
                            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()),
                            {}};
}

// Eight files per tier, named file0 ... file7; `sizes` sets some lengths.
inline QMap<QString, QByteArray> tierFiles(const QMap<int, qsizetype>& sizes = {})
{
    QMap<QString, QByteArray> files;
    for (int i = 0; i < 8; ++i)
        files.insert(QStringLiteral("file%1").arg(i), fileBytes(i, sizes.value(i, 0)));
    return files;
}

inline QByteArray manifestFor(const QMap<QString, QByteArray>& files)
{
    QJsonObject object;
    for (ScriptModelTier tier : ScriptModelTiers::allCases) {
        const QString raw = ScriptModelTiers::rawValue(tier);
        QJsonArray entries;
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            entries.append(assetFor(raw, it.key(), it.value()).toJson());
        object.insert(raw, entries);
    }
    return QJsonDocument(object).toJson();
}

// A fresh data folder for the test's lifetime.
class ModelFolder {
public:
    ModelFolder()
    {
        DataFolder::setOverride(m_temp.path() + QStringLiteral("/PierLane"));
    }
    ~ModelFolder() { DataFolder::clearOverride(); }

    QString root() const { return m_temp.path(); }
    QString tierPath(ScriptModelTier tier) const { return *ScriptModelTiers::directory(tier); }

    // Writes the files into the tier's folder (made with mode 0700).
    void install(ScriptModelTier tier, const QMap<QString, QByteArray>& files) const
    {
        const QString folder = tierPath(tier);
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QFile file(folder + QLatin1Char('/') + it.key());
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write(it.value());
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
    }

private:
    QTemporaryDir m_temp;
};

} // namespace pierlane::voicetest
