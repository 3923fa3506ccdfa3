#include "Core/ReplaceFile.h"

#include <cstdio>
#include <filesystem>

#include "Core/Log.h"
#include "platform/files/Files.h"

namespace {

const char* const TEMPORARY_SUFFIX = ".new";

// The folder whose entry the rename changes.
std::string FolderOf(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// The text is on the disk before the rename can point the target at it:
// otherwise a power cut could leave the name on an empty file.
bool WriteDurably(const std::string& path, const std::string& text)
{
    // A temporary file left by a write that was killed is written over.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool flushed = written && Files::FlushToDisk(file);
    const bool closed = std::fclose(file) == 0;
    return written && flushed && closed;
}

} // namespace

bool ReplaceFileText(const std::string& gamePath, const std::string& text)
{
    const std::string target = Files::ResolveWritePath(gamePath);
    const std::string temporary = target + TEMPORARY_SUFFIX;
    if (!WriteDurably(temporary, text) || std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    // Until the folder is flushed the rename itself may be lost; but the new
    // text is in place, and some file systems refuse to flush a folder at
    // all: the write is done, the failed flush only logged.
    if (!Files::FlushFolder(FolderOf(target)))
        g_Log.Write("Cannot flush the folder of " + gamePath + " after writing it");
    return true;
}
