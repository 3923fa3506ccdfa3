#include "Game/CrimeManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Actors/GameActor.h"
#include "Core/Asset.h"
#include "Core/Clock.h"
#include "Core/DataBuffer.h"
#include "Core/FatalError.h"
#include "Core/Log.h"
#include "Core/ScriptFile.h"
#include "Core/StepTrace.h"
#include "Game/Mission.h"

namespace {

// Room for a busy frame's reports without growing during play.
const size_t PENDING_RESERVE = 16;
const char* const CRIME_FILE = "Scripts\\CrimeFile.txt";
// The player's wanted level ebbs by one a minute and never shows more than this.
const float WANTED_EBB_PER_SECOND = 1.0f / 60.0f;
const float PLAYER_WANTED_CAP = 10.0f;
// Past this a float no longer holds every whole level, and the pool could
// not count the levels in its budget: a larger maximum is taken as this.
const float MAX_WANTED_LEVEL_LIMIT = 16777216.0f;
// The least maximum by which someone can be wanted at all.
const float MIN_WANTED_LEVEL = 1.0f;
// The maximum the shipped crime file sets: what a file without a usable
// "MaxWantedLevel" plays by, so that a player can still be wanted and the
// police still come.
const float FALLBACK_MAX_WANTED_LEVEL = 6.0f;
// Room for a maximum written in the log.
const size_t LEVEL_TEXT_SIZE = 32;
// What "WantedAmount" sets after a type name the table lacks: nothing.
const int NO_RECORD = -1;

// The names the crime file gives the types, matched exactly.
const EnumName CRIME_TYPE_NAMES[] = {
    {"StealPoliceCar", CRIME_STEAL_POLICE_CAR},
    {"ShootPoliceCar", CRIME_SHOOT_POLICE_CAR},
    {"CarExplosion", CRIME_CAR_EXPLOSION},
    {"HitAndRun", CRIME_HIT_AND_RUN},
    {"Murder", CRIME_MURDER},
    {"Back", CRIME_BACK},
    {"Save", CRIME_SAVE},
};

// A maximum as the log gives it: whole ones (up to the limit) in full, others
// as a file would write them.
std::string DescribeLevel(float maximum)
{
    if (maximum == std::floor(maximum))
        return std::to_string(static_cast<int32_t>(maximum));
    char text[LEVEL_TEXT_SIZE];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(maximum));
    return text;
}

// The whole token as a number ("3abc" is none, though a plain read gives 3),
// kept as a double so that a value no float holds can still be told apart.
bool ReadWholeNumber(const std::string& token, double& value)
{
    char* end = nullptr;
    value = std::strtod(token.c_str(), &end);
    return *end == '\0';
}

} // namespace

CCrimeManager::CCrimeManager()
{
    for (int type = 0; type < CRIME_TYPE_COUNT; ++type)
        m_Records[type].m_iType = type;
    m_PendingEvents.reserve(PENDING_RESERVE);
}

void CCrimeManager::Init()
{
    m_pWantedValue = &g_PlayerActor->m_fWantedLevel;
    ReadCrimeFile();
}

void CCrimeManager::ReadCrimeFile()
{
    CScriptFile reader(CRIME_FILE);
    int selected = CRIME_STEAL_POLICE_CAR;
    bool maximumRead = false;
    while (!reader.IsEndOfBuffer()) {
        if (reader.Match("MaxWantedLevel")) {
            maximumRead = true;
            ReadMaxWantedLevel(reader);
        } else if (reader.Match("CrimeType")) {
            selected = SelectRecord(reader.GetString());
        } else if (reader.Match("WantedAmount")) {
            const float amount = reader.GetFloat();
            if (selected != NO_RECORD)
                m_Records[selected].m_fWantedAmount = amount;
        } else {
            // Passed over, so the reader never stalls on it.
            g_Log.Write(CRIME_FILE);
            g_Log.Write("Invalid crime keyword in file");
            reader.NextToken();
        }
    }
    LogMaximumUsed(maximumRead);
}

// Said once the whole file is read, since a later line may still set the
// maximum that a refused one left open; said every time, so that a modder
// finds the maximum the game plays by in the log whatever the file holds.
void CCrimeManager::LogMaximumUsed(bool read)
{
    if (MaxWantedLevel >= MIN_WANTED_LEVEL) {
        g_Log.Write("MaxWantedLevel " + DescribeLevel(MaxWantedLevel) + " used from " + CRIME_FILE);
        return;
    }
    MaxWantedLevel = FALLBACK_MAX_WANTED_LEVEL;
    const std::string none = read ? "No valid MaxWantedLevel in " : "No MaxWantedLevel in ";
    g_Log.Write(none + CRIME_FILE + ", " + DescribeLevel(MaxWantedLevel) + " used");
}

// A maximum below 1 (or a token that is not wholly a number) would let nobody
// be wanted, and the pool counts its police by it: such a line is refused,
// and the maximum of an earlier or a later line holds, or without one the
// fallback. The value is judged as written, before the float the game keeps
// it in rounds it: so 16777217 is too large rather than quietly 16777216, and
// 0.99999999 below 1 rather than 1. A line refused, cut down or rounded to
// another whole level is logged with its text.
void CCrimeManager::ReadMaxWantedLevel(CDataBuffer& reader)
{
    const std::string written = reader.PeekString();
    double level = 0.0;
    const bool number = reader.PeekNumber() && ReadWholeNumber(written, level);
    reader.NextToken();
    const std::string line = "MaxWantedLevel " + written + " in " + CRIME_FILE;
    if (!number) {
        g_Log.Write(line + " is not a number, refused");
        return;
    }
    if (level < MIN_WANTED_LEVEL) {
        g_Log.Write(line + " is below 1, refused");
        return;
    }
    if (level > MAX_WANTED_LEVEL_LIMIT) {
        MaxWantedLevel = MAX_WANTED_LEVEL_LIMIT;
        g_Log.Write(line + " is too large, taken as " + DescribeLevel(MaxWantedLevel));
        return;
    }
    MaxWantedLevel = static_cast<float>(level);
    // The whole level is what the police are counted by: a fraction the float
    // rounds across one (6.99999999 to 7) changes it.
    if (std::floor(MaxWantedLevel) != std::floor(level))
        g_Log.Write(line + " cannot be held exactly, taken as " + DescribeLevel(MaxWantedLevel));
}

// A name the table lacks selects no record: the amount after it would
// otherwise rewrite the first type's.
int CCrimeManager::SelectRecord(const std::string& name)
{
    const EnumName* row = FindEnumRow(name, CRIME_TYPE_NAMES, CRIME_TYPE_COUNT);
    if (row != nullptr)
        return row->m_Value;
    g_Log.Write("Unknown crime type " + name + " in " + CRIME_FILE);
    return NO_RECORD;
}

void CCrimeManager::ReportCrime(int type, intptr_t value, CGameActor* pOffender, const D3DXVECTOR3* pPosition)
{
    if (type < 0 || type >= CRIME_TYPE_COUNT) {
        g_Log.Write("Unknown crime type " + std::to_string(type) + " reported");
        return;
    }
    CCrimeRecord event = m_Records[type];
    event.m_pOffender = pOffender;
    event.m_Value = value;
    if (pPosition != nullptr)
        event.m_vPosition = *pPosition;
    if (type == CRIME_CAR_EXPLOSION && value != 0)
        event.m_VictimName = reinterpret_cast<const CAsset*>(value)->m_Name;
    m_PendingEvents.push_back(std::move(event));
    if (m_pListener != nullptr)
        m_pListener->OnEvent(m_PendingEvents.back());
}

void CCrimeManager::Update()
{
    TraceStep("CCrimeManager::Update");
    for (const CCrimeRecord& event : m_PendingEvents) {
        if (event.m_pOffender == nullptr)
            continue;
        float& wanted = event.m_pOffender->m_fWantedLevel;
        wanted += event.m_fWantedAmount;
        if (wanted > MaxWantedLevel)
            wanted = MaxWantedLevel;
    }
    m_PendingEvents.clear();
    EbbPlayerWantedLevel();
}

// The cap of 10 holds whatever the crime file's maximum.
void CCrimeManager::EbbPlayerWantedLevel()
{
    if (m_pWantedValue == nullptr)
        return;
    float& wanted = *m_pWantedValue;
    wanted -= g_FrameTimer.GetFrameTime() * WANTED_EBB_PER_SECOND;
    if (wanted < 0.0f)
        wanted = 0.0f;
    else if (wanted > PLAYER_WANTED_CAP)
        wanted = PLAYER_WANTED_CAP;
}
