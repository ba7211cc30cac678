#pragma once

// The file handling that the log reader and the log discovery share: whether
// an open file or folder lies on a local volume, which names are session logs,
// and a descriptor that closes itself.
//
// Session logs are read only from local disks: a network or user-space file
// system can stall every read for as long as its server takes.

#include <QString>
#include <QtGlobal>

#include <sys/types.h>

#include <functional>
#include <utility>

namespace pierlane {

// Given an open descriptor, whether its file system is local.
using TokenUsageLocalVolumeCheck = std::function<bool(int fd)>;

namespace tokenUsageVolumes {

// The file system's type from fstatfs(), checked against the network and
// user-space kinds (NFS, SMB/CIFS, 9P, FUSE, AFS, Ceph, Coda, ...). False
// when fstatfs() fails.
bool isLocal(int fd);

// Whether a file system type (statfs f_type) is one of the local kinds.
bool isLocalType(long type);

} // namespace tokenUsageVolumes

namespace tokenUsageFiles {

// A session log's name: a visible name whose extension, in lower case, is
// "jsonl".
bool hasLogExtension(const QString& name);

// Opens a log for reading: never through a symbolic link at the final name,
// never waiting on a FIFO or device, not inherited by child processes. The
// descriptor, or -1 with errno set.
int openLogAt(int folder, const char* name);

// Reads up to `size` bytes at `offset`, going on after short reads; the byte
// count read (less only at the end of the file), or -1 on an error.
qint64 readAt(int fd, char* buffer, qint64 size, quint64 offset);

// The identity of an open file: its device and file numbers in decimal,
// joined by ":".
QString fileIdentity(dev_t device, ino_t inode);

} // namespace tokenUsageFiles

} // namespace pierlane
