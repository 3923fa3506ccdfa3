/*
 * Reads the running game's globals (the level, its AI pool, the player, the console and the
 * physics scene) and never changes them. `Agents` walks the level's agent list and hands each
 * agent to `Probe`, which marks pool membership, fills the person and driver parts, then takes
 * position and speed from the car if there is one, else from the actor. The distance helpers
 * measure only across the ground (x and z) to the nearest link of a node graph.
 * `PoliceWatch::Look` is meant to be called once per frame, and it keeps the first frame on which
 * each police event appeared.
 */
#include "support/GameProbe.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "AI/AIControllerSet.h"
#include "AI/AIPool.h"
#include "AI/NormalPedController.h"
#include "AI/NormalPoliceController.h"
#include "Actors/Car.h"
#include "Actors/GameActor.h"
#include "Console/Console.h"
#include "Level/Level.h"
#include "Level/Node.h"
#include "Level/Sidewalk.h"
#include "Physics/Physics.h"
#include "Physics/PhysicsMath.h"
#include "platform/novodex/NxActor.h"
#include "platform/novodex/NxScene.h"

namespace {

// The input actions a person controller holds, by the input manager's index.
enum { ACTION_WALK = 10, ACTION_FIRE = 11 };
// `Holds` counts an action as held only when its counter equals exactly this value; every other
// counter value reads as not held.
const uint8_t HELD = 2;

bool Holds(const CController& controller, int action)
{
    return controller.GetActionCounters()[action] == HELD;
}

// Compares raw addresses with a linear scan, so an empty list or a null `item` gives false.
template <class Owned>
bool Owns(const std::vector<std::unique_ptr<Owned>>& owned, const Owned* item)
{
    return std::any_of(owned.begin(), owned.end(),
                       [item](const std::unique_ptr<Owned>& each) { return each.get() == item; });
}

void ProbePerson(const CAIControllerSet& agent, AgentProbe& probe)
{
    const CAIPersonController* person = agent.GetPersonController();
    if (person == nullptr)
        return;
    // Only the very object the set returns as its ped controller counts as a pedestrian; any other
    // active person controller is reported as police.
    probe.m_Person = person == agent.GetPedController() ? AgentProbe::PEDESTRIAN : AgentProbe::POLICE;
    probe.m_iPersonState = person->GetState();
    probe.m_bHoldsFire = Holds(*person, ACTION_FIRE);
    probe.m_bHoldsWalk = Holds(*person, ACTION_WALK);
    probe.m_fFleeSeconds = person->GetDelay();
}

void ProbeDriver(const CAIControllerSet& agent, AgentProbe& probe)
{
    const CAICarController* driver = agent.GetActiveCarController();
    if (driver == nullptr)
        return;
    // Any active car controller other than the set's traffic controller is reported as a chase.
    probe.m_Driver = driver == agent.GetCarController() ? AgentProbe::TRAFFIC : AgentProbe::CHASE;
    probe.m_iDriverState = driver->GetState();
}

// The y coordinates are ignored. For example, with `from` (0,0,0), `to` (10,0,0) and `point`
// (5,3,4): lengthSq is 100, along is 50/100 = 0.5, the nearest point is (5,0), and the result is
// 4. A zero-length segment leaves `along` at 0 and measures to `from`.
float DistanceToSegment(const D3DXVECTOR3& point, const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    const float lengthSq = dx * dx + dz * dz;
    float along = 0.0f;
    // The clamp makes points past either end measure to that end: a point at (15,0,0) on the
    // segment above gives 1.5, clamped to 1, so the distance is 5.
    if (lengthSq > 0.0f)
        along = std::clamp(((point.x - from.x) * dx + (point.z - from.z) * dz) / lengthSq, 0.0f, 1.0f);
    return std::hypot(point.x - (from.x + along * dx), point.z - (from.z + along * dz));
}

// Links are stored per node, so a link listed by both of its ends is measured twice, which does
// not change the minimum. FLT_MAX is returned when no node has a link.
template <class NodeList>
float DistanceToLink(const NodeList& nodes, const D3DXVECTOR3& point)
{
    float nearest = FLT_MAX;
    for (size_t index = 0; index < nodes.GetNodeCount(); ++index) {
        const auto* node = nodes.GetNode(index);
        for (size_t link = 0; link < node->GetLinkCount(); ++link)
            nearest = std::min(nearest,
                               DistanceToSegment(point, *node->GetPosition(), *node->GetLinkTarget(link)->GetPosition()));
    }
    return nearest;
}

} // namespace

namespace GameProbe {

AgentProbe Probe(const CAIControllerSet& agent)
{
    AgentProbe probe;
    probe.m_pAgent = &agent;
    // Without a level, both pool flags stay false.
    if (g_pLevel != nullptr) {
        probe.m_bPoliceAgent = Owns(g_pLevel->GetAIPool().GetPoliceAgents(), &agent);
        // A police agent counts as pooled without scanning the ordinary agent list.
        probe.m_bPooled = probe.m_bPoliceAgent || Owns(g_pLevel->GetAIPool().GetAgents(), &agent);
    }
    ProbePerson(agent, probe);
    ProbeDriver(agent, probe);
    probe.m_pActor = agent.GetActor();
    probe.m_pCar = agent.GetCar();
    // A car takes precedence over the actor for position and speed. fabs makes reversing report a
    // positive speed.
    if (probe.m_pCar != nullptr) {
        probe.m_vPosition = CarPosition(*probe.m_pCar);
        probe.m_fSpeed = std::fabs(probe.m_pCar->GetForwardSpeed());
        // Counts as seated only when the actor points at this car and its model hangs from this
        // car's driver seat.
        probe.m_bSeated = probe.m_pActor != nullptr && probe.m_pActor->m_pCar == probe.m_pCar &&
                          probe.m_pActor->m_Model.m_pParentMatrix == probe.m_pCar->GetDriverSeat();
    } else if (probe.m_pActor != nullptr) {
        probe.m_vPosition = StandingPosition(*probe.m_pActor);
        probe.m_fSpeed = ActorSpeed(*probe.m_pActor);
    }
    return probe;
}

std::vector<AgentProbe> Agents()
{
    std::vector<AgentProbe> agents;
    if (g_pLevel == nullptr)
        return agents;
    for (const CAIControllerSet* agent : g_pLevel->GetAgents())
        agents.push_back(Probe(*agent));
    return agents;
}

std::vector<const CCar*> ActiveCars()
{
    if (g_pLevel == nullptr)
        return {};
    // Copies the list into a vector, but the pointers still refer to the level's live cars.
    const std::list<CCar*>& cars = g_pLevel->GetActiveCars();
    return std::vector<const CCar*>(cars.begin(), cars.end());
}

size_t PooledActiveCarCount()
{
    if (g_pLevel == nullptr)
        return 0;
    const CAIPool& pool = g_pLevel->GetAIPool();
    // Each active car is checked against both pool lists by linear scan.
    return static_cast<size_t>(std::count_if(
        g_pLevel->GetActiveCars().begin(), g_pLevel->GetActiveCars().end(),
        [&pool](const CCar* car) { return Owns(pool.GetCars(), car) || Owns(pool.GetPoliceCars(), car); }));
}

float PlayerLife()
{
    return g_PlayerActor != nullptr ? g_PlayerActor->m_fCurrentLife : 0.0f;
}

float PlayerWanted()
{
    return g_PlayerActor != nullptr ? g_PlayerActor->m_fWantedLevel : 0.0f;
}

D3DXVECTOR3 PlayerPosition()
{
    return g_PlayerActor != nullptr ? StandingPosition(*g_PlayerActor) : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

bool FiresAtPlayer(const CAIControllerSet& agent)
{
    // Reads the agent's police controller directly, not whichever person controller is active.
    const CNormalPoliceController* police = agent.m_pPoliceController.get();
    return police != nullptr && g_PlayerActor != nullptr && police->GetTarget() == g_PlayerActor &&
           Holds(*police, ACTION_FIRE);
}

bool PoliceFireAtPlayer()
{
    if (g_pLevel == nullptr)
        return false;
    const std::vector<std::unique_ptr<CAIControllerSet>>& police = g_pLevel->GetAIPool().GetPoliceAgents();
    return std::any_of(police.begin(), police.end(), [](const std::unique_ptr<CAIControllerSet>& agent) {
        // Agents that are not in use are skipped.
        return agent->m_u8InUse && FiresAtPlayer(*agent);
    });
}

bool PoliceAfterPlayer()
{
    // A missing player returns false early, so a null target can never match.
    if (g_pLevel == nullptr || g_PlayerActor == nullptr)
        return false;
    const std::vector<std::unique_ptr<CAIControllerSet>>& police = g_pLevel->GetAIPool().GetPoliceAgents();
    return std::any_of(police.begin(), police.end(), [](const std::unique_ptr<CAIControllerSet>& agent) {
        const CNormalPoliceController* officer = agent->m_pPoliceController.get();
        if (!agent->m_u8InUse || officer == nullptr || officer->GetTarget() != g_PlayerActor)
            return false;
        const int state = officer->GetState();
        return state == CNormalPoliceController::STATE_CHASING ||
               state == CNormalPoliceController::STATE_PURSUING_ON_FOOT;
    });
}

std::vector<std::string> ConsoleLines()
{
    const CLineRing& output = g_Console.GetOutput();
    std::vector<std::string> lines;
    // The line after the current one is the oldest the ring still holds.
    int32_t index = CLineRing::Next(output.GetCurrentIndex());
    // Visits exactly LINE_COUNT slots, wrapping through Next, and ends on the current slot, so the
    // newest line comes last.
    for (int32_t count = 0; count < CLineRing::LINE_COUNT; ++count, index = CLineRing::Next(index))
        if (!output.Line(index).empty())
            lines.push_back(output.Line(index));
    return lines;
}

bool Printed(const std::string& line)
{
    const std::vector<std::string> lines = ConsoleLines();
    // Needs an exact match with a whole line; a substring does not count.
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

float DistanceToRoadLink(const D3DXVECTOR3& point)
{
    return DistanceToLink(g_RoadNodes, point);
}

float DistanceToSidewalkLink(const D3DXVECTOR3& point)
{
    return DistanceToLink(g_SidewalkNodes, point);
}

bool BehindAWall(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    const NxScene* scene = g_Physics.GetScene();
    const D3DXVECTOR3 line = to - from;
    const float length = D3DXVec3Length(&line);
    // A zero length returns before the direction is divided by it.
    if (scene == nullptr || length <= 0.0f)
        return false;
    // Only shapes in collision group 1 can block. The ray stops at `length`, so anything past `to`
    // is not counted.
    const NxU32 wallGroups = 1 << 1;
    NxRaycastHit hit;
    return scene->raycastClosestShape(NxRay(ToNxVec3(from), ToNxVec3(line / length)), NX_ALL_SHAPES, hit, wallGroups,
                                      length) != nullptr;
}

float ActorSpeed(const CGameActor& actor)
{
    const NxActor* body = actor.m_PhysicsObject.m_pActor;
    if (body == nullptr)
        return 0.0f;
    const NxVec3 velocity = body->getLinearVelocity();
    // Vertical velocity is dropped, so falling alone reads as 0.
    return std::hypot(velocity.x, velocity.z);
}

bool PutDownByACar(const CNormalPedController& walker, const CGameActor& actor)
{
    const int state = walker.GetState();
    // The knocked-down timer covers an actor lying on the ground even when the controller is in
    // none of these states.
    return state == CNormalPedController::STATE_TURNING_THEN_DIVING || state == CNormalPedController::STATE_DIVING ||
           state == CNormalPedController::STATE_GETTING_UP || actor.m_fKnockedDownTimer > 0.0f;
}

} // namespace GameProbe

void PoliceWatch::Look()
{
    // The counter is incremented before the checks, so the first look is frame 1; police who come
    // on the third call give CameAt 3. The `< 0` tests keep only the first frame of each event.
    ++m_iFrames;
    if (m_iCameAt < 0 && GameProbe::PoliceAfterPlayer())
        m_iCameAt = m_iFrames;
    if (m_iFiredAt < 0 && GameProbe::PoliceFireAtPlayer())
        m_iFiredAt = m_iFrames;
}
