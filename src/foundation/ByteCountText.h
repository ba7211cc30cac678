#pragma once

// Byte counts as people read them in file sizes: decimal units (1 KB is
// 1,000 bytes), whole bytes and kilobytes, one decimal for megabytes and two
// from gigabytes up, trailing zeros dropped ("1.5 GB", "12.3 MB", "512
// bytes", "Zero KB").

#include <QString>

namespace pierlane {

QString fileStyleByteCount(qint64 bytes);

} // namespace pierlane
