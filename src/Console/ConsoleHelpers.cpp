/*
 * Writes lines into the console output ring and looks up what a command acts on (the player, the
 * level, an AI agent), printing a message when it is missing. It also picks and checks where a
 * spawn goes. SpawnPoint takes the typed coordinates, or a point ahead of the player dropped onto
 * the terrain, and then checks it with InsideTown. RoomToSpawn then checks the body's bounds
 * against the town and asks the level how far the body must shift to start clear of the other
 * bodies.
 */
#include "Console/ConsoleHelpers.h"

#include <cstdarg>
#include <cstdio>

#include "AI/AIControllerSet.h"
#include "Actors/GameActor.h"
#include "Collision/CollisionObject.h"
#include "Console/ConsoleReaders.h"
#include "Level/Level.h"
#include "Level/Terrain.h"

namespace {

const char* const NO_PLAYER = "No player";
const size_t MESSAGE_SIZE = 128;
// Without a place given, things spawn this far ahead of the player.
const float SPAWN_AHEAD = 5.0f;

} // namespace

namespace ConsoleHelpers {

void PrintLine(CLineRing& output, const char* text)
{
    output.Print();
    output.Current() = text;
}

void PrintFormatted(CLineRing& output, const char* format, ...)
{
    // vsnprintf cuts a longer message to 127 characters plus the terminator, so the buffer can
    // never overflow.
    char text[MESSAGE_SIZE];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    PrintLine(output, text);
}

CGameActor* Player(CLineRing& output)
{
    if (g_PlayerActor == nullptr)
        PrintLine(output, NO_PLAYER);
    return g_PlayerActor;
}

CLevel* Level(CLineRing& output)
{
    if (g_pLevel == nullptr)
        PrintLine(output, NO_LEVEL);
    return g_pLevel;
}

CAIControllerSet* Agent(int32_t index, CLineRing& output)
{
    CAIControllerSet* agent = g_pLevel != nullptr ? g_pLevel->GetAgent(index) : nullptr;
    if (agent == nullptr)
        PrintLine(output, INVALID_AGENT);
    return agent;
}

bool HasMore(std::string& arguments)
{
    SkipBlanks(arguments);
    return !arguments.empty();
}

bool AheadOfPlayer(float distance, CLineRing& output, D3DXVECTOR3& point)
{
    const CGameActor* player = Player(output);
    if (player == nullptr)
        return false;
    D3DXVECTOR3 facing;
    // Normalising first keeps `distance` in world units: a facing of (0,0,2) with distance 5 lands
    // 5 ahead, not 10.
    D3DXVec3Normalize(&facing, &player->m_Model.m_vFacing);
    point = player->m_Model.m_vPosition + facing * distance;
    return true;
}

bool SpawnPoint(std::string& arguments, const CLevel& level, CLineRing& output, D3DXVECTOR3& point)
{
    // Typed coordinates are used as given, with no drop to the ground. A partly typed vector fails
    // here without a message.
    if (HasMore(arguments))
        return ParseVector3(arguments, point) && InsideTown(point, output);
    if (!AheadOfPlayer(SPAWN_AHEAD, output, point))
        return false;
    const CTerrain* terrain = level.GetTerrain();
    if (terrain != nullptr) {
        D3DXVECTOR3 ground;
        terrain->GetHeight(point, ground, nullptr);
        // Only the height is taken from the terrain; x and z stay ahead of the player.
        point.y = ground.y;
    }
    return InsideTown(point, output);
}

bool InsideTown(const D3DXVECTOR3& point, CLineRing& output)
{
    if (CLevel::IsInsideTown(point))
        return true;
    PrintLine(output, OUTSIDE_TOWN);
    return false;
}

bool RoomToSpawn(const CLevel& level, const CCollisionObject* collision, const D3DXMATRIX& start,
                 CLineRing& output, D3DXVECTOR3& shift)
{
    // Zeroed first so that a caller can add the shift even after an early true.
    shift = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 low;
    D3DXVECTOR3 high;
    // A null collision stands for a person, so the person's body bounds are used instead.
    if (collision == nullptr)
        CGameActor::GetBodyBounds(low, high);
    else if (!CCollisionBox::ComputeTreeBounds(collision->m_pRoot.get(), collision->m_pfScale, low, high))
        return true;
    if (!CLevel::IsBodyInsideTown(low, high, start)) {
        PrintLine(output, OUTSIDE_TOWN);
        return false;
    }
    if (level.FindRoomToSpawn(low, high, start, shift))
        return true;
    PrintLine(output, NO_ROOM);
    return false;
}

D3DXMATRIX PlacedAt(const D3DXMATRIX& orientation, const D3DXVECTOR3& point)
{
    // The rotation rows are kept and only the translation row is replaced.
    D3DXMATRIX placed = orientation;
    placed._41 = point.x;
    placed._42 = point.y;
    placed._43 = point.z;
    return placed;
}

} // namespace ConsoleHelpers
