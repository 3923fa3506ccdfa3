#include <algorithm>
#include <cfloat>

#include "AI/AIControllerSet.h"
#include "Actors/Car.h"
#include "Actors/GameActor.h"
#include "Collision/CollisionObject.h"
#include "Level/Level.h"
#include "Level/Terrain.h"
#include "Physics/Physics.h"
#include "platform/novodex/NxScene.h"

namespace {

// A spawned body keeps this much air about it, so that it starts beside
// another body and not touching it.
const float SPAWN_CLEARANCE = 0.2f;
// How far from the place asked for a spawn may be moved to find room.
const float SPAWN_ROOM = 12.0f;
// A bound with the clearance on both sides is at least this wide; a
// narrower one is a width that rounded away far from the origin, and the
// search could not step by it.
const float SPAWN_STEP_MIN = 2.0f * SPAWN_CLEARANCE;
// The town reaches as far up and down as its sector grids reach across.
const float TOWN_HEIGHT_REACH = CCarGrid::WIDTH * CCarGrid::CELL_SIZE_X;
// Bodies a spawn must not start inside: every moving body but what rays
// pass over or what is about to go.
const NxU32 SPAWN_BLOCKING_GROUPS = ~(1u << COLLISION_GROUP_IGNORED);

D3DXVECTOR3 ActorPosition(const CGameActor& actor)
{
    const D3DXMATRIX& world = actor.m_Model.m_matWorld;
    return D3DXVECTOR3(world._41, world._42, world._43);
}

float DistanceSq(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 step = a - b;
    return D3DXVec3LengthSq(&step);
}

// Into a list kept nearest first and at most `most` long; a candidate at the
// distance of entries already there goes after them.
template <class T>
void MergeNearest(std::vector<std::pair<float, T*>>& list, int most, float distanceSq, T* candidate)
{
    if (static_cast<int>(list.size()) >= most) {
        if (!(distanceSq < list.back().first))
            return;
        list.pop_back();
    }
    auto place = list.begin();
    while (place != list.end() && !(place->first > distanceSq))
        ++place;
    list.insert(place, std::make_pair(distanceSq, candidate));
}

// The world bound of a body's own bound placed by `placement`, with the
// clearance about it.
NxBounds3 PlacedBounds(const D3DXVECTOR3& low, const D3DXVECTOR3& high, const D3DXMATRIX& placement)
{
    D3DXVECTOR3 worldLow(FLT_MAX, FLT_MAX, FLT_MAX);
    D3DXVECTOR3 worldHigh(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (int corner = 0; corner < 8; ++corner) {
        const D3DXVECTOR3 local((corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y,
                                (corner & 4) ? high.z : low.z);
        D3DXVECTOR3 placed;
        D3DXVec3TransformCoord(&placed, &local, &placement);
        D3DXVec3Minimize(&worldLow, &worldLow, &placed);
        D3DXVec3Maximize(&worldHigh, &worldHigh, &placed);
    }
    const D3DXVECTOR3 clearance(SPAWN_CLEARANCE, SPAWN_CLEARANCE, SPAWN_CLEARANCE);
    worldLow -= clearance;
    worldHigh += clearance;
    NxBounds3 bounds;
    bounds.set(NxVec3(worldLow.x, worldLow.y, worldLow.z), NxVec3(worldHigh.x, worldHigh.y, worldHigh.z));
    return bounds;
}

// The bound of the boxes the car's body is built from, in its own space;
// false for a car without boxes.
bool CarBounds(const CCar& car, D3DXVECTOR3& low, D3DXVECTOR3& high)
{
    const CCollisionObject& collision = car.m_CollisionObject;
    return CCollisionBox::ComputeTreeBounds(collision.m_pRoot.get(), collision.m_pfScale, low, high);
}

float GroundHeight(const CTerrain* terrain, const D3DXVECTOR3& position)
{
    if (terrain == nullptr)
        return 0.0f;
    D3DXVECTOR3 ground;
    terrain->GetHeight(position, ground, nullptr);
    return ground.y;
}

// The places a spawn may move to when the one asked for is taken: a grid of
// the body's own footprint (with its clearance) about that place, ring by
// ring out to SPAWN_ROOM, each place raised or lowered with the ground.
class SpawnRoomSearch {
public:
    SpawnRoomSearch(const NxScene& scene, const CTerrain* terrain, const NxBounds3& wanted,
                    const D3DXVECTOR3& origin)
        : m_Scene(scene),
          m_pTerrain(terrain),
          m_Wanted(wanted),
          m_vOrigin(origin),
          m_fOriginGround(GroundHeight(terrain, origin)),
          m_fStepX(wanted.max.x - wanted.min.x),
          m_fStepZ(wanted.max.z - wanted.min.z)
    {
    }

    // None where the search cannot step.
    int GetRingCount() const
    {
        const float step = std::min(m_fStepX, m_fStepZ);
        return step >= SPAWN_STEP_MIN ? static_cast<int>(SPAWN_ROOM / step) : 0;
    }

    // The nearest clear place of the ring `ring` steps out, as the move to it.
    bool FindInRing(int ring, D3DXVECTOR3& shift) const
    {
        float nearestSq = SPAWN_ROOM * SPAWN_ROOM;
        bool found = false;
        const auto consider = [&](int column, int row) {
            D3DXVECTOR3 step(column * m_fStepX, 0.0f, row * m_fStepZ);
            const float distanceSq = step.x * step.x + step.z * step.z;
            if (distanceSq > nearestSq || !IsClear(step))
                return;
            shift = step;
            nearestSq = distanceSq;
            found = true;
        };
        for (int column = -ring; column <= ring; ++column) {
            consider(column, -ring);
            consider(column, ring);
        }
        for (int row = 1 - ring; row < ring; ++row) {
            consider(-ring, row);
            consider(ring, row);
        }
        return found;
    }

private:
    // Fills in the step's rise with the ground.
    bool IsClear(D3DXVECTOR3& step) const
    {
        step.y = GroundHeight(m_pTerrain, m_vOrigin + step) - m_fOriginGround;
        const NxVec3 move(step.x, step.y, step.z);
        NxBounds3 moved;
        moved.set(m_Wanted.min + move, m_Wanted.max + move);
        // Room beside a body is no room when it lies in the town's wall.
        if (!CLevel::IsInsideTown(D3DXVECTOR3(moved.min.x, moved.min.y, moved.min.z),
                                  D3DXVECTOR3(moved.max.x, moved.max.y, moved.max.z)))
            return false;
        return !m_Scene.checkOverlapAABB(moved, NX_DYNAMIC_SHAPES, SPAWN_BLOCKING_GROUPS);
    }

    const NxScene& m_Scene;
    const CTerrain* m_pTerrain;
    NxBounds3 m_Wanted;
    D3DXVECTOR3 m_vOrigin;
    float m_fOriginGround;
    float m_fStepX;
    float m_fStepZ;
};

} // namespace

CCar* CLevel::FindClosestCar(const D3DXVECTOR3& point, float boundSq) const
{
    CCar* closest = nullptr;
    float closestSq = boundSq;
    for (CCar* car : m_ActiveCars) {
        const float distanceSq = DistanceSq(CarPosition(*car), point);
        if (distanceSq < closestSq) {
            closest = car;
            closestSq = distanceSq;
        }
    }
    return closest;
}

int CLevel::FindNearestCars(CNearCarList& list, int most, const D3DXVECTOR3& point, float boundSq) const
{
    if (most <= 0)
        return static_cast<int>(list.size());
    for (CCar* car : m_ActiveCars) {
        const float distanceSq = DistanceSq(CarPosition(*car), point);
        if (distanceSq < boundSq)
            MergeNearest(list, most, distanceSq, car);
    }
    return static_cast<int>(list.size());
}

int CLevel::FindNearestActors(CNearActorList& list, int most, const D3DXVECTOR3& point, float boundSq,
                              bool includeInCars)
{
    if (most <= 0 || g_pLevel == nullptr)
        return static_cast<int>(list.size());
    for (CAIControllerSet* agent : g_pLevel->m_Agents) {
        CGameActor* actor = agent->GetActor();
        if (actor == nullptr || (actor->m_pCar != nullptr && !includeInCars))
            continue;
        const float distanceSq = DistanceSq(ActorPosition(*actor), point);
        if (distanceSq < boundSq)
            MergeNearest(list, most, distanceSq, actor);
    }
    return static_cast<int>(list.size());
}

void CLevel::GatherAgentsInRadius(const D3DXVECTOR3& point, float radius)
{
    m_GatheredAgents.clear();
    for (CAIControllerSet* agent : m_Agents) {
        const CGameActor* actor = agent->GetActor();
        if (actor == nullptr || actor->m_pCar != nullptr)
            continue;
        if (DistanceSq(ActorPosition(*actor), point) < radius * radius)
            m_GatheredAgents.push_back(agent);
    }
}

CAIControllerSet* CLevel::GetAgent(int n) const
{
    if (n < 0 || n >= static_cast<int>(m_Agents.size()))
        return nullptr;
    auto agent = m_Agents.begin();
    std::advance(agent, n);
    return *agent;
}

CAIControllerSet* CLevel::AddAgent()
{
    m_AddedAgents.push_back(std::make_unique<CAIControllerSet>());
    m_Agents.push_back(m_AddedAgents.back().get());
    return m_AddedAgents.back().get();
}

bool CLevel::RemoveAgent(CAIControllerSet* agent)
{
    m_Agents.remove(agent);
    m_GatheredAgents.erase(std::remove(m_GatheredAgents.begin(), m_GatheredAgents.end(), agent),
                           m_GatheredAgents.end());
    const auto owned = std::find_if(m_AddedAgents.begin(), m_AddedAgents.end(),
                                    [agent](const std::unique_ptr<CAIControllerSet>& added) { return added.get() == agent; });
    if (owned == m_AddedAgents.end())
        return false;
    m_AddedAgents.erase(owned);
    return true;
}

bool CLevel::IsInsideTown(const D3DXVECTOR3& point)
{
    return IsInsideTown(point, point);
}

bool CLevel::IsBodyInsideTown(const D3DXVECTOR3& low, const D3DXVECTOR3& high, const D3DXMATRIX& placement)
{
    const NxBounds3 placed = PlacedBounds(low, high, placement);
    return IsInsideTown(D3DXVECTOR3(placed.min.x, placed.min.y, placed.min.z),
                        D3DXVECTOR3(placed.max.x, placed.max.y, placed.max.z));
}

bool CLevel::IsPersonInsideTown(const D3DXVECTOR3& position)
{
    D3DXVECTOR3 low;
    D3DXVECTOR3 high;
    CGameActor::GetBodyBounds(low, high);
    D3DXMATRIX placement;
    D3DXMatrixTranslation(&placement, position.x, position.y, position.z);
    return IsBodyInsideTown(low, high, placement);
}

bool CLevel::IsInsideTown(const D3DXVECTOR3& low, const D3DXVECTOR3& high)
{
    // Written so that a NaN anywhere is outside.
    if (!(low.y >= -TOWN_HEIGHT_REACH && high.y <= TOWN_HEIGHT_REACH))
        return false;
    D3DXVECTOR3 wallLow;
    D3DXVECTOR3 wallHigh;
    if (g_Physics.GetWalledGround(wallLow, wallHigh))
        return low.x >= wallLow.x && high.x <= wallHigh.x && low.z >= wallLow.z && high.z <= wallHigh.z;
    // Before the ground stands, the frame of the sector grids is all there is.
    int column = 0;
    int row = 0;
    return CCarGrid::CellOf(low, column, row) && CCarGrid::CellOf(high, column, row);
}

bool CLevel::IsRoomToSpawn(const D3DXVECTOR3& low, const D3DXVECTOR3& high, const D3DXMATRIX& placement)
{
    const NxScene* scene = g_Physics.GetScene();
    return scene == nullptr ||
           !scene->checkOverlapAABB(PlacedBounds(low, high, placement), NX_DYNAMIC_SHAPES, SPAWN_BLOCKING_GROUPS);
}

bool CLevel::IsRoomForCar(const CCar& car, const D3DXMATRIX& placement)
{
    D3DXVECTOR3 low;
    D3DXVECTOR3 high;
    return !CarBounds(car, low, high) || IsRoomToSpawn(low, high, placement);
}

bool CLevel::FindRoomToSpawn(const D3DXVECTOR3& low, const D3DXVECTOR3& high, const D3DXMATRIX& placement,
                             D3DXVECTOR3& shift) const
{
    shift = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    if (IsRoomToSpawn(low, high, placement))
        return true;
    const NxScene* scene = g_Physics.GetScene();
    const NxBounds3 wanted = PlacedBounds(low, high, placement);
    const SpawnRoomSearch search(*scene, m_pTerrain, wanted, D3DXVECTOR3(placement._41, placement._42, placement._43));
    for (int ring = 1; ring <= search.GetRingCount(); ++ring)
        if (search.FindInRing(ring, shift))
            return true;
    return false;
}

bool CLevel::FindRoomForCar(const CCar& car, const D3DXMATRIX& placement, D3DXVECTOR3& shift) const
{
    shift = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 low;
    D3DXVECTOR3 high;
    return !CarBounds(car, low, high) || FindRoomToSpawn(low, high, placement, shift);
}

CCar* CLevel::AddCar(CCar* car)
{
    // Where it stands is where the physics build puts it.
    car->m_matSpawn = car->m_Body.GetWorldMatrix();
    m_CarGrid.Insert(car);
    m_ActiveCars.push_back(car);
    car->CreatePhysics();
    car->m_bInWorld = true;
    car->m_bRemoved = false;
    return car;
}

CCar* CLevel::AddCarToGrid(CCar* car)
{
    m_CarGrid.Insert(car);
    m_CarGrid.EnterIfActive(car, m_ActiveCars);
    return car;
}

CProjectile* CLevel::SpawnProjectile(const CProjectile& prototype)
{
    return m_Projectiles.Spawn(prototype);
}

void CLevel::SetState(int state)
{
    m_iPreviousState = m_iState;
    m_iState = state;
}
