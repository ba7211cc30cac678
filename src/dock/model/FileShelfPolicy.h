#pragma once

#include <QList>
#include <QUrl>
#include <optional>

namespace pierlane {

// Where a file drop came from: the dock (and the File shelf window) or the notch.
enum class FileShelfOrigin { dock, notch };

// Which file URLs the file shelf accepts and how a drop merges into it.
namespace FileShelfPolicy {

inline constexpr int maximumItems = 12;
inline constexpr int maximumURLBytes = 16384;

bool valid(const QUrl& url);
// The new shelf, newest first, or nothing when the drop is refused whole.
std::optional<QList<QUrl>> merged(const QList<QUrl>& dropped, const QList<QUrl>& existing);

} // namespace FileShelfPolicy
} // namespace pierlane
