#pragma once
// Every file the game opens or writes goes through here. Game paths are
// written the Windows way ("Scripts\Menu\MenuManager.txt") and relative to
// the game directory; on this file system they are resolved by turning
// backslashes into slashes and, for each path component whose exact name does
// not exist, taking the first directory entry that matches it ignoring case.

#include <cstdio>
#include <string>

namespace Files {

// The path to open for reading. When nothing matches, the result is the
// normalised path itself, so the open fails the ordinary way.
std::string ResolvePath(const std::string& gamePath);

// The path to open for writing: existing components are matched as for
// reading, and the missing parent folders are created.
std::string ResolveWritePath(const std::string& gamePath);

// fopen through the resolver; a mode with 'w' or 'a' creates the parent folders.
FILE* Open(const std::string& gamePath, const char* mode);

// Hands what was written to `file` down to the disk: the stream's buffer to
// the system, and the system's to the device, so that it survives a power
// cut. False when either step fails.
bool FlushToDisk(FILE* file);
// The same for the entries of the folder at `path` (a real path), so that a
// file just created or renamed there is found after a power cut.
bool FlushFolder(const std::string& path);

// The two flushes above go through these. Tests put in their own, to see
// when a write reaches the disk or to refuse a flush as some file systems do.
struct DiskFlush {
    bool (*m_pFile)(FILE* file);
    bool (*m_pFolder)(const std::string& path);
};
// From now on the flushes go through `flush`; the ones before are returned.
DiskFlush SetDiskFlush(const DiskFlush& flush);

} // namespace Files
