// What the utility kit's system files share: the bounded runner call, small
// file reads, host-name rules and the fixed status texts.
#pragma once

#include "platform/UtilityProcess.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace pierlane::utilitysystem {

inline const QString kNotAvailable = QStringLiteral("Not available on this system");
inline const QString kClipboardEmptyText = QStringLiteral("Clipboard empty");
inline constexpr int kMaximumPorts = 8;

// Milliseconds on a clock that only moves forward.
qint64 monotonicMs();
UtilityProcessResult runCommand(const QString& program, const QStringList& arguments, double timeout,
                                UtilityProcessCancellation& token);
// The first 64 KiB of a small system file, trimmed; empty when unreadable.
QString readSmallFile(const QString& path);
bool isIPv4(const QString& host);
// An IPv6 literal in its canonical text, or nothing.
std::optional<QString> ipv6(const QString& host);
// A host name in its ASCII (IDNA) form when every label is letters, digits
// and inner hyphens; nothing otherwise.
std::optional<QString> asciiHostName(const QString& host);
QString executable(const QString& name);

} // namespace pierlane::utilitysystem
