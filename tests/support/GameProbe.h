#pragma once
// What a whole-game test reads of the running game between frames: the
// level's agents and active cars, each agent's controllers and states, the
// player's life and wanted level, and the lines the console printed. It
// only reads; every call is safe without a level, a player or an agent.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx8/D3DX8Math.h"

class CAIControllerSet;
class CCar;
class CGameActor;
class CNormalPedController;

// One agent of the level's list as it stands this frame.
struct AgentProbe {
    enum Person { NO_PERSON, PEDESTRIAN, POLICE };
    enum Driver { NO_DRIVER, TRAFFIC, CHASE };

    const CAIControllerSet* m_pAgent = nullptr;
    // One of the pool's police agents.
    bool m_bPoliceAgent = false;
    // One of the pool's agents, police or not; a mission's own are not.
    bool m_bPooled = false;
    // The active person controller and its state (-1 without one).
    Person m_Person = NO_PERSON;
    int m_iPersonState = -1;
    // The active car controller and its state (-1 without one).
    Driver m_Driver = NO_DRIVER;
    int m_iDriverState = -1;
    // The car the agent drives, null on foot.
    const CCar* m_pCar = nullptr;
    // Its actor sits in that car's seat.
    bool m_bSeated = false;
    // Where it stands, or where its car is.
    D3DXVECTOR3 m_vPosition{0.0f, 0.0f, 0.0f};
    // Metres a second: the car's along its axis, else the actor's.
    float m_fSpeed = 0.0f;
    // The person controller holds this action this frame.
    bool m_bHoldsFire = false;
    bool m_bHoldsWalk = false;
    // Seconds the person controller has left to flee.
    float m_fFleeSeconds = 0.0f;
    const CGameActor* m_pActor = nullptr;

    bool IsDriving() const { return m_pCar != nullptr && m_Driver != NO_DRIVER; }
    bool IsOnFoot() const { return m_pCar == nullptr; }
    bool IsWalkerOnFoot() const { return IsOnFoot() && m_Person == PEDESTRIAN; }
};

namespace GameProbe {

// The level's agent list in its order.
std::vector<AgentProbe> Agents();
AgentProbe Probe(const CAIControllerSet& agent);
// The level's active cars: every car in the world, parked or driven.
std::vector<const CCar*> ActiveCars();
// The active cars that are the pool's, ordinary or police.
size_t PooledActiveCarCount();

// The player's life and wanted level; 0 without a player.
float PlayerLife();
float PlayerWanted();
D3DXVECTOR3 PlayerPosition();

// The agent's police controller holds Fire aimed at the player.
bool FiresAtPlayer(const CAIControllerSet& agent);
// A police agent of the pool, in use, does so.
bool PoliceFireAtPlayer();
// A police agent of the pool, in use, is after the player: chasing him in
// its car or on foot.
bool PoliceAfterPlayer();

// The console's output ring, oldest line first, empty lines left out.
std::vector<std::string> ConsoleLines();
bool Printed(const std::string& line);

// Horizontal distance from `point` to the nearest link of the road or
// sidewalk graph; a large value when the graph has no link.
float DistanceToRoadLink(const D3DXVECTOR3& point);
float DistanceToSidewalkLink(const D3DXVECTOR3& point);

// A wall of the level (a building, a fence) stands between `from` and `to`.
bool BehindAWall(const D3DXVECTOR3& from, const D3DXVECTOR3& to);

// An actor's body's speed along the ground, metres a second; 0 without a body.
float ActorSpeed(const CGameActor& actor);

// A walker a car put down: turning to dive from it, diving, getting up
// after, or on the ground where its blow threw him.
bool PutDownByACar(const CNormalPedController& walker, const CGameActor& actor);

} // namespace GameProbe

// The police's answer to the player's crimes, looked at once a frame: the
// first frame on which they came for him and the first on which they fired
// at him, counted from the first look; -1 until then.
class PoliceWatch {
public:
    void Look();
    int Frames() const { return m_iFrames; }
    int CameAt() const { return m_iCameAt; }
    int FiredAt() const { return m_iFiredAt; }
    bool Came() const { return m_iCameAt >= 0; }
    bool Fired() const { return m_iFiredAt >= 0; }

private:
    int m_iFrames = 0;
    int m_iCameAt = -1;
    int m_iFiredAt = -1;
};
