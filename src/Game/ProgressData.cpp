/*
 * Reads and writes the save file as keyword lines: each name list follows its keyword as "#:"
 * entries, then come the start position and a stamp of two-digit fields. Saving gathers the
 * manager's missions, the unlocked extras, the save point's start position and the local time into
 * a CProgressData, then hands its text to ReplaceFileText. Loading parses into a copy and assigns
 * it to the caller only after all four keywords have read. ApplySavedProgress then reloads the
 * level, moves the player, and recreates the missions and extras from the loaded lists.
 */
#include "Game/ProgressData.h"

#include <cstdlib>
#include <sstream>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "Actors/GameActor.h"
#include "Core/DataBuffer.h"
#include "Core/Log.h"
#include "Core/ReplaceFile.h"
#include "Display/Camera.h"
#include "Game/CellPhone.h"
#include "Game/Extras.h"
#include "Game/Mission.h"
#include "Game/MissionManager.h"
#include "Level/Level.h"
#include "Sound/Radio.h"
#include "platform/win32/Windows.h"

namespace {

const char* const KEYWORD_MISSIONS = "MissionsOpen";
const char* const KEYWORD_EXTRAS = "ExtrasOpen";
const char* const KEYWORD_POSITION = "StartingPos";
const char* const KEYWORD_STAMP = "TimeStamp";
const char* const ENTRY_MARK = "#";
const char* const SAVES_FOLDER = "Saves\\";
const char* const SAVE_EXTENSION = ".txt";
const char* const INVALID_MISSION = "Error found in file: Invalid Mission Name";
const char* const INVALID_EXTRA = "Error found in file: Invalid Extra Object";
// Only the last two digits of the year are kept, so 2005 is stored as 5.
const int YEARS_WRITTEN = 100;

struct FieldRange {
    int32_t low;
    int32_t high;
};
const FieldRange MONTHS = {1, 12};
const FieldRange DAYS = {1, 31};
const FieldRange HOURS = {0, 23};
const FieldRange MINUTES = {0, 59};
const FieldRange SECONDS = {0, 59};
const FieldRange ANY_YEAR = {0, 9999};

// A whole token of decimal digits within `range`; anything else is refused.
bool ParseField(const std::string& text, FieldRange range, int32_t& value)
{
    // Capping the token at four digits keeps strtol far from overflow: "9999" is the largest value
    // that can reach the range check.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long number = std::strtol(text.c_str(), nullptr, 10);
    if (number < range.low || number > range.high)
        return false;
    value = static_cast<int32_t>(number);
    return true;
}

std::string TwoDigits(int value)
{
    // Only the last two digits are written. For example, 5 gives "05", 24 gives "24" and 123 gives
    // "23".
    const int tens = value / 10 % 10;
    return std::string(1, static_cast<char>('0' + tens)) + static_cast<char>('0' + value % 10);
}

void WriteNames(std::ostringstream& out, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        out << ENTRY_MARK << ':' << name << ' ';
    out << '\n';
}

// The "#" name pairs that follow a list keyword.
void ReadNames(CDataBuffer& reader, std::vector<std::string>& names)
{
    while (reader.Match(ENTRY_MARK))
        names.push_back(reader.GetString());
}

// A mission is open once: a name listed again would wait in the town again
// (a save listing one thousands of times slows every frame). The first keeps
// its place.
void ReadMissionNames(CDataBuffer& reader, std::vector<std::string>& names)
{
    // The set is seeded with the names already read, so a second MissionsOpen block is also
    // stripped of names the first one listed.
    std::unordered_set<std::string> listed(names.begin(), names.end());
    while (reader.Match(ENTRY_MARK)) {
        std::string name = reader.GetString();
        if (listed.insert(name).second)
            names.push_back(std::move(name));
    }
}

// Play resumes where the numbers say: one that is not a finite number (a
// typo, "nan", "1e309") would strand the player, so the save is refused.
bool ReadPosition(CDataBuffer& reader, D3DXVECTOR3& position)
{
    // The values are read into a temporary so `position` is left untouched when any component
    // fails.
    D3DXVECTOR3 read;
    if (!reader.GetFiniteFloat(read.x) || !reader.GetFiniteFloat(read.y) || !reader.GetFiniteFloat(read.z))
        return false;
    position = read;
    return true;
}

void LogUnknownWord(const std::string& path, const std::string& word)
{
    g_Log.Write(path);
    g_Log.Write("Error found in file: Invalid keyword or corrupt file");
    g_Log.Write(word);
    g_Log.Write("file not loaded");
}

CTimeStamp LocalTimeStamp()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    CTimeStamp stamp;
    stamp.m_Year = now.wYear % YEARS_WRITTEN;
    stamp.m_Month = now.wMonth;
    stamp.m_Day = now.wDay;
    stamp.m_Hour = now.wHour;
    stamp.m_Minute = now.wMinute;
    stamp.m_Second = now.wSecond;
    return stamp;
}

// The level's reload has set a seated player down already.
void ResumePlayerAt(const D3DXVECTOR3& position)
{
    // The radio goes off even when there is no player.
    g_Radio.SetOn(false);
    CGameActor* player = g_PlayerActor;
    if (player == nullptr)
        return;
    player->RestoreLife();
    player->EnablePhysics();
    g_GameCamera.ChaseFrom(player->m_Model.m_matWorld);
    g_pActiveCamera = &g_GameCamera;
    // The world matrix is rebuilt after the move and the physics pose is synced from it, so the
    // body starts where the model stands.
    player->m_Model.SetPosition(&position);
    player->m_Model.UpdateWorldMatrix();
    player->SyncPhysicsPose();
}

void RecreateMissions(const std::vector<std::string>& names)
{
    g_MissionManager.Clear();
    // Names are walked from last to first. Because each created mission waits at the end of the
    // list, the first saved name is created last.
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (g_MissionManager.CreateMission(*name) == nullptr)
            g_Log.Write(INVALID_MISSION);
    }
}

void RegrantExtras(const std::vector<std::string>& names)
{
    g_UnlockedExtras.clear();
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (SpawnItem(*name) == nullptr)
            g_Log.Write(INVALID_EXTRA);
    }
}

} // namespace

void CTimeStamp::Clear()
{
    *this = CTimeStamp();
}

bool CTimeStamp::ParseDate(const std::string& date)
{
    const size_t first = date.find('/');
    // The second slash is searched for only after the first one. A date with no slash, or with
    // only one, is refused.
    const size_t second = first == std::string::npos ? first : date.find('/', first + 1);
    if (second == std::string::npos)
        return false;
    // The date is parsed into a copy, so a failure in any field leaves the stamp as it was. For
    // "4/22/5": first=1 and second=4, which gives month "4", day "22" and year "5". An extra slash
    // stays in the year token, and its non-digit character refuses it.
    CTimeStamp parsed = *this;
    if (!ParseField(date.substr(0, first), MONTHS, parsed.m_Month)
        || !ParseField(date.substr(first + 1, second - first - 1), DAYS, parsed.m_Day)
        || !ParseField(date.substr(second + 1), ANY_YEAR, parsed.m_Year))
        return false;
    *this = parsed;
    return true;
}

bool CTimeStamp::Read(CDataBuffer& reader)
{
    CTimeStamp parsed = *this;
    if (!parsed.ParseDate(reader.GetString()))
        return false;
    // All three time tokens are consumed before any is checked, so a bad hour still advances the
    // reader past the minute and the second.
    const std::string hour = reader.GetString();
    const std::string minute = reader.GetString();
    const std::string second = reader.GetString();
    if (!ParseField(hour, HOURS, parsed.m_Hour) || !ParseField(minute, MINUTES, parsed.m_Minute)
        || !ParseField(second, SECONDS, parsed.m_Second))
        return false;
    *this = parsed;
    return true;
}

std::string CTimeStamp::ToString() const
{
    std::ostringstream out;
    // Fields are written without padding, for example "13:5:9 \n4/22/5".
    out << m_Hour << ':' << m_Minute << ':' << m_Second << " \n" << m_Month << '/' << m_Day << '/' << m_Year;
    return out.str();
}

bool CTimeStamp::IsLaterThan(const CTimeStamp& other) const
{
    // The tuples compare lexicographically, so equal stamps give false.
    return std::tie(m_Year, m_Month, m_Day, m_Hour, m_Minute, m_Second)
        > std::tie(other.m_Year, other.m_Month, other.m_Day, other.m_Hour, other.m_Minute, other.m_Second);
}

void CProgressData::Clear()
{
    // Only the lists are emptied; the position and the stamp keep their values.
    m_MissionsOpen.clear();
    m_ExtrasOpen.clear();
}

std::string SaveSlotPath(int slot)
{
    // For example, slot 3 gives "Saves\3.txt".
    return SAVES_FOLDER + std::to_string(slot) + SAVE_EXTENSION;
}

std::string ProgressText(const CProgressData& progress)
{
    std::ostringstream out;
    out << KEYWORD_MISSIONS << '\n';
    WriteNames(out, progress.m_MissionsOpen);
    out << KEYWORD_EXTRAS << '\n';
    WriteNames(out, progress.m_ExtrasOpen);
    const D3DXVECTOR3& at = progress.m_StartingPos;
    // The coordinates use the stream's default precision of six significant digits.
    out << KEYWORD_POSITION << ": " << at.x << ' ' << at.y << ' ' << at.z << '\n';
    const CTimeStamp& stamp = progress.m_TimeStamp;
    out << KEYWORD_STAMP << ": " << TwoDigits(stamp.m_Month) << '/' << TwoDigits(stamp.m_Day) << '/'
        << TwoDigits(stamp.m_Year) << ' ' << TwoDigits(stamp.m_Hour) << ':' << TwoDigits(stamp.m_Minute) << ':'
        << TwoDigits(stamp.m_Second);
    return out.str();
}

bool SaveProgress(const std::string& path, const CMission* savePoint)
{
    CProgressData progress;
    for (size_t i = 0; i < g_MissionManager.GetMissionCount(); ++i)
        progress.m_MissionsOpen.push_back(g_MissionManager.GetMission(i)->GetName());
    progress.m_ExtrasOpen = g_UnlockedExtras;
    // With no save point, the position stays at the origin.
    if (savePoint != nullptr)
        progress.m_StartingPos = savePoint->GetStartPosition();
    progress.m_TimeStamp = LocalTimeStamp();
    if (ReplaceFileText(path, ProgressText(progress)))
        return true;
    g_Log.Write("Cannot write the save " + path);
    return false;
}

bool LoadProgress(const std::string& path, CProgressData& out)
{
    CDataBuffer reader;
    // A file that cannot be opened fails here without any log entry from this function.
    if (!reader.Init(path, SCRIPT_SEPARATORS))
        return false;
    // The copy is cleared so the read lists do not append to the caller's lists. The position and
    // the stamp are overwritten because all four keywords are required.
    CProgressData read = out;
    read.Clear();
    bool missions = false, extras = false, position = false, stamp = false;
    // Keywords may come in any order. A repeated MissionsOpen or ExtrasOpen block appends to its
    // list, and a repeated position or stamp replaces the earlier one.
    while (!reader.IsEndOfBuffer()) {
        if (reader.Match(KEYWORD_MISSIONS)) {
            ReadMissionNames(reader, read.m_MissionsOpen);
            missions = true;
        } else if (reader.Match(KEYWORD_EXTRAS)) {
            ReadNames(reader, read.m_ExtrasOpen);
            extras = true;
        } else if (reader.Match(KEYWORD_POSITION)) {
            if (!ReadPosition(reader, read.m_StartingPos)) {
                g_Log.Write(path + ": the starting position does not read, file not loaded");
                return false;
            }
            // Beyond the town's walls the player would fall out of the world.
            if (!CLevel::IsPersonInsideTown(read.m_StartingPos)) {
                g_Log.Write(path + ": the starting position lies outside the town, file not loaded");
                return false;
            }
            position = true;
        } else if (reader.Match(KEYWORD_STAMP)) {
            if (!read.m_TimeStamp.Read(reader)) {
                g_Log.Write(path + ": the time stamp does not read, file not loaded");
                return false;
            }
            stamp = true;
        } else {
            // Any unrecognised word stops the load, and that word is logged.
            LogUnknownWord(path, reader.GetString());
            return false;
        }
    }
    if (!missions || !extras || !position || !stamp) {
        g_Log.Write(path + ": a part of the save is missing, file not loaded");
        return false;
    }
    out = read;
    return true;
}

bool LoadProgressFile(const std::string& path)
{
    // g_Progress changes only when the whole file reads.
    return LoadProgress(path, g_Progress);
}

bool ApplySavedProgress(const CProgressData& progress)
{
    // The level is reloaded first, because ResumePlayerAt relies on the reload having already set
    // a seated player down.
    if (g_pLevel != nullptr)
        g_pLevel->LoadScript();
    ResumePlayerAt(progress.m_StartingPos);
    RecreateMissions(progress.m_MissionsOpen);
    RegrantExtras(progress.m_ExtrasOpen);
    // A call of the old town would go on holding the keys in the loaded one.
    g_CellPhone.PutAway();
    return true;
}
