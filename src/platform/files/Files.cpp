/*
 * Maps game paths to real paths by walking their components against the directory tree, opens
 * files through the mapped path, and sends disk flushes through a pair of replaceable function
 * pointers. Resolve takes the components from SplitComponents and asks FindEntry for each one in
 * turn. After the first component that is missing, it stops matching. ResolveWritePath also
 * creates the parent folders, and Open picks between the two by mode. FlushToDisk and FlushFolder
 * call through s_DiskFlush, which SetDiskFlush replaces.
 */
#include "platform/files/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace Files {

namespace {

// The casts to unsigned char keep bytes above 127 valid for tolower.
bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Empty components are dropped: "a\\\\b/" gives {"a", "b"}. The leading separator is lost here,
// and Resolve checks for it separately.
std::vector<std::string> SplitComponents(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
            continue;
        }
        part += c;
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

// The entry of `folder` named `name`: the exact name when it exists, else the
// first entry equal to it ignoring case, else empty.
std::string FindEntry(const fs::path& folder, const std::string& name)
{
    std::error_code ec;
    // An existing exact name wins even when a case variant exists too; an error from exists counts
    // as missing.
    if (name == "." || name == ".." || fs::exists(folder / name, ec))
        return name;

    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    if (ec)
        return std::string();
    // The iteration order belongs to the file system, so which of several case variants is picked
    // is not fixed.
    for (const fs::directory_entry& entry : it) {
        std::string candidate = entry.path().filename().string();
        if (EqualNoCase(candidate, name))
            return candidate;
    }
    return std::string();
}

fs::path Resolve(const std::string& gamePath)
{
    // A leading slash or backslash roots the result at "/"; otherwise it is relative to the
    // working directory.
    const bool absolute = !gamePath.empty() && (gamePath[0] == '/' || gamePath[0] == '\\');
    fs::path result = absolute ? fs::path("/") : fs::path();
    bool matching = true;
    for (const std::string& part : SplitComponents(gamePath)) {
        std::string found = matching ? FindEntry(result, part) : std::string();
        if (found.empty()) {
            // Nothing below a missing folder can exist; keep the names as given.
            matching = false;
            found = part;
        }
        result /= found;
    }
    return result;
}

} // namespace

std::string ResolvePath(const std::string& gamePath)
{
    return Resolve(gamePath).string();
}

std::string ResolveWritePath(const std::string& gamePath)
{
    fs::path path = Resolve(gamePath);
    // For "Saves\\slot1.sav", a missing Saves folder is created. A failure is ignored and surfaces
    // when fopen fails.
    if (path.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
    }
    return path.string();
}

FILE* Open(const std::string& gamePath, const char* mode)
{
    // A null mode reads; "r+" counts as reading, so no folders are created for it.
    const std::string m = mode ? mode : "r";
    const bool writing = m.find('w') != std::string::npos || m.find('a') != std::string::npos;
    const std::string path = writing ? ResolveWritePath(gamePath) : ResolvePath(gamePath);
    return std::fopen(path.c_str(), m.c_str());
}

namespace {

bool FlushFileToDevice(FILE* file)
{
    if (file == nullptr || std::fflush(file) != 0)
        return false;
    // fflush moves the stream's buffer to the system, then fsync moves the system's copy to the
    // device.
    return fsync(fileno(file)) == 0;
}

bool FlushFolderToDevice(const std::string& path)
{
    const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool flushed = fsync(folder) == 0;
    // False when either fsync or close fails.
    return close(folder) == 0 && flushed;
}

DiskFlush s_DiskFlush = {FlushFileToDevice, FlushFolderToDevice};

} // namespace

bool FlushToDisk(FILE* file)
{
    return s_DiskFlush.m_pFile(file);
}

bool FlushFolder(const std::string& path)
{
    return s_DiskFlush.m_pFolder(path);
}

DiskFlush SetDiskFlush(const DiskFlush& flush)
{
    // The old pair is returned so that a test can put it back.
    const DiskFlush before = s_DiskFlush;
    s_DiskFlush = flush;
    return before;
}

} // namespace Files
