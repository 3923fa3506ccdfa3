/*
 * Builds and tears down the AI test world. SetUp writes a road graph and a sidewalk graph as
 * script files and loads them into the global graphs. It then either writes and loads a box-car
 * prototype or loads the shipped car, character and actor scripts. Helpers add cars to the level's
 * active list while m_MovingCars keeps ownership, and swap the global player, keeping the first
 * one for TearDown to restore. SetUpShippedScene shows the order a scene needs: physics, shipped
 * mode, SetUp, terrain, viewer, then the playing state.
 */
#include "AI/AIWorld.h"

#include <string>

#include "Actors/Car.h"
#include "Actors/GameActor.h"
#include "Core/AssetManager.h"
#include "Level/Terrain.h"
#include "Physics/Physics.h"
#include "Physics/PhysicsMath.h"
#include "platform/novodex/NxActor.h"
#include "support/ShippedScripts.h"
#include "support/SteadyFrames.h"
#include "support/TempDir.h"

namespace {

std::string NodeRecord(const char* keyword, int n, const std::string& position, const std::string& links,
                       const std::string& extra = "")
{
    // Counts one link per single-digit index separated by single spaces, e.g. "0 2" (size 3) gives
    // (3+1)/2 = 2, "1" gives 1 and "" gives 0.
    const size_t count = links.empty() ? 0 : (links.size() + 1) / 2;
    return std::string(keyword) + " " + std::to_string(n) + "\nPosition " + position + "\n" + extra +
           "NumberOfConnections " + std::to_string(count) + "\nConnectedNodes " + links + "\n";
}

} // namespace

void AIWorld::SetUp()
{
    LevelFixture::SetUp();
    SetSteadyFrameTime(FRAME_MILLISECONDS);
    WriteGraphs();
    // m_bShipped is only set by UseShippedContent, which must run before this SetUp.
    if (m_bShipped)
        LoadShippedContent();
    else
        WritePrototypes();
}

void AIWorld::TearDown()
{
    // Box cars let go of their actors while the scene is still there.
    if (m_pLevel != nullptr)
        m_pLevel->GetActiveCars().clear();
    // Destroyed only after the active list is emptied, so the level never holds pointers to freed
    // cars.
    m_MovingCars.clear();
    // Restores only if a test swapped the player, so the global is otherwise left as found.
    if (m_bPlayerSaved)
        g_PlayerActor = m_pSavedPlayer;
    g_RoadNodes.Clear();
    g_SidewalkNodes.Clear();
    LevelFixture::TearDown();
    // Resets the timer so the steady frame time set in SetUp does not carry into later tests.
    g_FrameTimer = CFrameTimer();
}

CLevel& AIWorld::LoadGround()
{
    return LoadLevel("Terrain Ground\n");
}

CLevel& AIWorld::LoadShippedGround()
{
    {
        // Scoped so the working directory is restored before LoadLevel runs.
        ScopedWorkingDir inGame(KELM_GAME_DIR);
        LoadAssetsFromScript<CTerrain>("Scripts\\Terrains.txt");
    }
    return LoadLevel("Terrain Modern\n");
}

void AIWorld::SetUpShippedScene(float x, float z)
{
    StartPhysics();
    UseShippedContent();
    // Qualified so the base SetUp runs; a virtual call would reach a derived SetUp that may itself
    // call this method and recurse.
    AIWorld::SetUp();
    LoadShippedGround();
    PlaceViewer(x, z);
    m_pLevel->SetState(CLevel::STATE_PLAYING);
}

void AIWorld::LoadSidewalkPath(const std::vector<D3DXVECTOR3>& points)
{
    std::string script = "NumberOfNodes " + std::to_string(points.size()) + "\n";
    for (size_t n = 0; n < points.size(); ++n) {
        const D3DXVECTOR3& p = points[n];
        const std::string position = std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
        // The last point gets no link, e.g. three points give 0->1, 1->2 and a dead end at 2.
        const std::string next = n + 1 < points.size() ? std::to_string(n + 1) : "";
        script += NodeRecord(cSidewalknode::RECORD_KEYWORD, static_cast<int>(n), position, next);
    }
    // Overwrites the graph WriteGraphs wrote, then reloads and relinks it.
    m_Dir.Write("Scripts/Levels/ModernSidewalkNodes.txt", script);
    g_SidewalkNodes.Load();
    g_SidewalkNodes.LinkNodes();
}

cRoadnode* AIWorld::RoadNode(size_t n) const
{
    return g_RoadNodes.GetNode(n);
}

cSidewalknode* AIWorld::SidewalkNode(size_t n) const
{
    return g_SidewalkNodes.GetNode(n);
}

CCar& AIWorld::AddMovingCar(const D3DXVECTOR3& position, const D3DXVECTOR3& velocity)
{
    // Held by unique_ptr so each car's address survives vector growth while the active list points
    // at it.
    m_MovingCars.push_back(std::make_unique<CCar>());
    CCar& car = *m_MovingCars.back();
    D3DXMATRIX& world = car.m_Body.GetWorldMatrix();
    world._41 = position.x;
    world._42 = position.y;
    world._43 = position.z;
    car.m_PhysicsObject.m_vVelocity = velocity;
    m_pLevel->GetActiveCars().push_back(&car);
    return car;
}

void AIWorld::SetPlayerActor(CGameActor* player)
{
    // Only the first call saves, so repeated calls still restore the original player.
    if (!m_bPlayerSaved)
        m_pSavedPlayer = g_PlayerActor;
    m_bPlayerSaved = true;
    g_PlayerActor = player;
}

std::unique_ptr<CGameActor> AIWorld::ShippedPlayer(const D3DXVECTOR3& at)
{
    CGameActor* prototype = nullptr;
    g_AssetManager.GetAsset("Lizard", prototype, true);
    auto man = std::make_unique<CGameActor>(*prototype);
    man->m_Model.SetPosition(&at);
    man->m_Model.UpdateWorldMatrix();
    man->UpdateCollision();
    man->CreatePhysics();
    man->SyncPhysicsPose();
    SetPlayerActor(man.get());
    return man;
}

CCar& AIWorld::AddBoxCar(const D3DXVECTOR3& at, const D3DXVECTOR3& heading, const D3DXVECTOR3& velocity)
{
    CCar* prototype = nullptr;
    g_AssetManager.GetAsset(CAR, prototype, true);
    m_MovingCars.push_back(std::make_unique<CCar>(*prototype));
    CCar& car = *m_MovingCars.back();
    g_Physics.CreateBoxActor(true, &car.m_PhysicsObject.m_pActor);
    PlaceCar(car, at, heading, velocity);
    m_pLevel->GetActiveCars().push_back(&car);
    return car;
}

void AIWorld::PlaceCar(CCar& car, const D3DXVECTOR3& at, const D3DXVECTOR3& heading, const D3DXVECTOR3& velocity)
{
    D3DXMATRIX& world = car.m_Body.GetWorldMatrix();
    D3DXMatrixIdentity(&world);
    // Yaw-only rotation: row 3 (forward) is (x, 0, z) and row 1 is (z, 0, -x); heading (0,0,1)
    // leaves identity, heading (1,0,0) gives forward (1,0,0) and row 1 (0,0,-1).
    world._11 = heading.z;
    world._13 = -heading.x;
    world._31 = heading.x;
    world._33 = heading.z;
    world._41 = at.x;
    world._42 = at.y;
    world._43 = at.z;
    car.m_PhysicsObject.m_vVelocity = velocity;
    NxActor* actor = car.m_PhysicsObject.m_pActor;
    // Cars from AddMovingCar have no actor and get only the matrix and velocity.
    if (actor == nullptr)
        return;
    actor->setGlobalOrientation(ToNxOrientation(world));
    actor->setGlobalPosition(ToNxVec3(at));
    actor->setLinearVelocity(ToNxVec3(velocity));
}

void AIWorld::WriteGraphs()
{
    const char* const road = cRoadnode::RECORD_KEYWORD;
    // Truncates to an int, e.g. 30.0 becomes "Speed 30".
    const auto speed = [](int n) { return "Speed " + std::to_string(static_cast<int>(ROAD_SPEEDS[n])) + "\n"; };
    // Road nodes form the loop 0->1->2->0 on a 50 m square; node 3 has no connections.
    m_Dir.Write("Scripts/Levels/ModernRoadNodes.txt", "NumberOfNodes 4\n" +
                                                          NodeRecord(road, 0, "10 0 10", "1", speed(0)) +
                                                          NodeRecord(road, 1, "60 0 10", "2", speed(1)) +
                                                          NodeRecord(road, 2, "60 0 60", "0", speed(2)) +
                                                          NodeRecord(road, 3, "10 0 60", "", speed(3)));
    const char* const walk = cSidewalknode::RECORD_KEYWORD;
    // Sidewalk node 1 links both back to 0 and on to 2; node 2 has none.
    m_Dir.Write("Scripts/Levels/ModernSidewalkNodes.txt", "NumberOfNodes 3\n" + NodeRecord(walk, 0, "5 0 5", "1") +
                                                              NodeRecord(walk, 1, "5 0 30", "0 2") +
                                                              NodeRecord(walk, 2, "30 0 30", ""));
    // Load reads the files just written, so it must follow the writes.
    g_RoadNodes.Load();
    g_RoadNodes.LinkNodes();
    g_SidewalkNodes.Load();
    g_SidewalkNodes.LinkNodes();
}

void AIWorld::WritePrototypes()
{
    // BoxMin's y of -0.5 is the depth that CAR_BOX_BOTTOM states.
    m_Dir.Write("Scripts/Collision/BoxCar.txt", "Radius 2.5\nStart\nBoxMin -1 -0.5 -2\nBoxMax 1 1 2\nEndBox\n");
    m_Dir.Write("Scripts/BoxCars.txt", std::string("Car ") + CAR + " Asset_Type Game Body Empty NumSeats 1 Seat " +
                                           At(0.5f, 0.5f, 0) +
                                           " Deceleration 4 CollisionData Scripts\\Collision\\BoxCar.txt\n");
    LoadAssetsFromScript<CCar>("Scripts\\BoxCars.txt");
}

void AIWorld::LoadShippedContent()
{
    LoadCarScripts();
    LoadCharacterScripts();
    // Entered after the car and character scripts load, so only the actor script reads from the
    // game directory.
    ScopedWorkingDir inGame(KELM_GAME_DIR);
    LoadAssetsFromScript<CGameActor>("Scripts\\GameActors.txt");
}
