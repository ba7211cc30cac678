#pragma once

// Helpers of the history store's tests: items the capture path would make,
// archives written as records, and python3's plistlib as a second reader and
// writer of the history file.

#include "clipboard/ClipboardManagerCache.h"
#include "clipboard/ClipboardManagerImage.h"
#include "clipboard/ClipboardTestSupport.h"
#include "platform/PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimeZone>

#include <optional>

namespace pierlane::testsupport {

// The item a copy of `text` becomes, added `secondsAgo` before now.
inline ClipboardManagerItem savedTextItem(const QString& text, int secondsAgo = 0)
{
    std::optional<ClipboardManagerItem> item = ClipboardManagerImage::prepare(textSnapshot(text));
    if (!item)
        return {};
    item->added = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - secondsAgo, Qt::UTC);
    return *item;
}

// A history file's bytes with these records (any values) under "items".
inline QByteArray archiveBytes(const QVariant& version, const QVariantList& records)
{
    QVariantMap archive;
    if (version.isValid())
        archive.insert(QStringLiteral("version"), version);
    archive.insert(QStringLiteral("items"), records);
    return PropertyList::toBinary(archive).value_or(QByteArray());
}

inline QVariantList recordsOf(const QList<ClipboardManagerItem>& items)
{
    QVariantList records;
    for (const ClipboardManagerItem& item : items)
        records.append(item.toPropertyList());
    return records;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a python3 program with arguments; its standard output when it exits
// with 0, nothing otherwise.
inline std::optional<QByteArray> runPython(const QString& program, const QStringList& arguments = {})
{
    QProcess python;
    python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), program} + arguments);
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return std::nullopt;
    return python.readAllStandardOutput();
}

// plistlib's reading of a history file: its version, and per item the id,
// kind, plain text and representation types, as JSON.
inline std::optional<QJsonObject> plistlibSummary(const QString& path)
{
    const QString program = QStringLiteral(R"(
import json, plistlib, sys
with open(sys.argv[1], 'rb') as f:
    head = f.read(8)
    f.seek(0)
    archive = plistlib.load(f)
items = []
for record in archive['items']:
    items.append({'id': record['id'], 'kind': record['kind'],
                  'text': record.get('originalText'),
                  'types': sorted(record['representations'].keys()),
                  'sizes': [len(v) for k, v in sorted(record['representations'].items())],
                  'fileURLs': record.get('originalFileURLs'),
                  'thumbnail': len(record['thumbnailPNG']) if 'thumbnailPNG' in record else None})
print(json.dumps({'binary': head == b'bplist00', 'version': archive['version'], 'items': items}))
)");
    const std::optional<QByteArray> output = runPython(program, {path});
    if (!output)
        return std::nullopt;
    return QJsonDocument::fromJson(*output).object();
}

} // namespace pierlane::testsupport
