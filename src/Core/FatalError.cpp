#include "Core/FatalError.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Core/Window.h"
#include "Core/Log.h"

namespace {

const size_t MESSAGE_SIZE = 512;
const int FATAL_EXIT_CODE = -1;

// The message box blocks until the player has read it; the exit then runs the
// destructors of every global, which closes the log and the files.
[[noreturn]] void DefaultFatalErrorHandler(const char* message)
{
    g_Log.Write(message);
    MessageBoxA(g_hWnd, message, "umm", MB_ICONHAND | MB_SETFOREGROUND | MB_TOPMOST);
    std::exit(FATAL_EXIT_CODE);
}

FatalErrorHandler s_Handler = nullptr;

const size_t NO_PLACE = SIZE_MAX;

struct ScriptPlace {
    std::string m_File;
    uint32_t m_uLine;
    // The block being read there, when a loader names it.
    const char* m_BlockClass;
    const std::string* m_pBlockName;
};
// The script files being read, innermost last.
std::vector<ScriptPlace> s_ScriptPlaces;

// A line of its own, cut like the message, unless the message says it already.
void AppendLine(std::string& text, const std::string& file, const std::string& line)
{
    if (file.empty() || text.find(file) != std::string::npos)
        return;
    text += "\n" + line.substr(0, MESSAGE_SIZE - 1);
}

// The file that led to the innermost one, in the words of the asset loader's
// message when a block of it was being read.
std::string DescribeReferrer(const ScriptPlace& place)
{
    if (place.m_pBlockName == nullptr)
        return "named " + DescribeScriptPlace(place.m_File, place.m_uLine);
    return "named by object " + *place.m_pBlockName + " from: " + place.m_File + " of type " + place.m_BlockClass;
}

// The message, the innermost file being read and the file that named it.
std::string WithScriptPlace(const char* message)
{
    std::string text = message;
    if (s_ScriptPlaces.empty())
        return text;
    const ScriptPlace& place = s_ScriptPlaces.back();
    AppendLine(text, place.m_File, DescribeScriptPlace(place.m_File, place.m_uLine));
    if (s_ScriptPlaces.size() < 2)
        return text;
    const ScriptPlace& referrer = s_ScriptPlaces[s_ScriptPlaces.size() - 2];
    if (referrer.m_File != place.m_File)
        AppendLine(text, referrer.m_File, DescribeReferrer(referrer));
    return text;
}

} // namespace

FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler)
{
    FatalErrorHandler previous = s_Handler;
    s_Handler = handler;
    return previous;
}

void FatalError(const char* format, ...)
{
    char message[MESSAGE_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);

    const std::string text = WithScriptPlace(message);
    if (s_Handler)
        s_Handler(text.c_str());
    // A handler that returns breaks its contract; end the process all the same.
    DefaultFatalErrorHandler(text.c_str());
}

CScriptFileScope::CScriptFileScope(const std::string& file)
{
    s_ScriptPlaces.push_back(ScriptPlace{file, 0, nullptr, nullptr});
}

CScriptFileScope::~CScriptFileScope()
{
    s_ScriptPlaces.pop_back();
}

CScriptBlockScope::CScriptBlockScope(const char* className, const std::string& name)
    : m_uPlace(s_ScriptPlaces.empty() ? NO_PLACE : s_ScriptPlaces.size() - 1)
{
    if (m_uPlace == NO_PLACE)
        return;
    s_ScriptPlaces[m_uPlace].m_BlockClass = className;
    s_ScriptPlaces[m_uPlace].m_pBlockName = &name;
}

CScriptBlockScope::~CScriptBlockScope()
{
    if (m_uPlace >= s_ScriptPlaces.size())
        return;
    s_ScriptPlaces[m_uPlace].m_BlockClass = nullptr;
    s_ScriptPlaces[m_uPlace].m_pBlockName = nullptr;
}

void SetScriptLine(uint32_t line)
{
    if (!s_ScriptPlaces.empty())
        s_ScriptPlaces.back().m_uLine = line;
}

std::string CurrentScriptFile()
{
    return s_ScriptPlaces.empty() ? std::string() : s_ScriptPlaces.back().m_File;
}

std::string DescribeScriptPlace(const std::string& file, uint32_t line)
{
    std::string place = "in " + file;
    if (line != 0)
        place += ", line " + std::to_string(line);
    return place;
}

std::string DescribeScriptFailure(const std::string& file, uint32_t line, const std::string& reason)
{
    return DescribeScriptPlace(file, line) + ": " + reason;
}
