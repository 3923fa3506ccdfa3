// The population pool: its makers, budgets, spawn candidates, spawning and
// recycling, on the AI test world (a standalone pool and its own lists).

#include <algorithm>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AI/AIControllerSet.h"
#include "AI/AIPool.h"
#include "AI/AIWorld.h"
#include "Actors/Car.h"
#include "Actors/CarColorTable.h"
#include "Actors/GameActor.h"
#include "Core/Clock.h"
#include "Game/CrimeManager.h"
#include "Physics/Physics.h"
#include "platform/novodex/NxPhysics.h"
#include "support/RandomDraws.h"

namespace {

// Sector (16, 16) spans x and z from 0 to 87.5.
const int32_t COLUMN = 16;
const int32_t ROW = 16;
// Sectors are numbered row by row: row times CAIPool::COLUMNS plus column.
const int32_t SECTOR = ROW * CAIPool::COLUMNS + COLUMN;
const D3DXVECTOR3 VIEWER(1.0f, 0.0f, 1.0f);
// Far enough from the viewer (d^2 = 12482) and inside the viewer's sector.
const D3DXVECTOR3 FAR_CORNER(80.0f, 0.0f, 80.0f);
const float RUN_SPEED = 10.0f;

// An exact comparison of all four channels, since the expected colours must match the pool's
// values exactly.
bool SameColour(const D3DCOLORVALUE& a, const D3DCOLORVALUE& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class AIPoolTest : public AIWorld {
protected:
    // The player globals and the maximum wanted level are set before the pool is made and reset in
    // TearDown, so no test leaks them into the next.
    void SetUp() override
    {
        AIWorld::SetUp();
        LoadGround();
        g_Player.m_fRunSpeed = RUN_SPEED;
        g_PlayerActor = &g_Player;
        g_CrimeFile.MaxWantedLevel = 6.0f;
        m_pPool = std::make_unique<CAIPool>();
    }
    void TearDown() override
    {
        // The agent and car lists hold raw pointers into the pool and into m_BareCars, so they are
        // cleared first; the pool then goes before the bare cars.
        m_Agents.clear();
        m_ActiveCars.clear();
        m_pPool.reset();
        m_BareCars.clear();
        g_CrimeFile.MaxWantedLevel = 0.0f;
        AIWorld::TearDown();
    }

    // A road spawn node of sector `sector` at `position`, ready, heading for
    // the road nodes `targets` in turn (each placed at `position`).
    CRoadSpawnNode& AddRoadSpawnNode(int32_t sector, const D3DXVECTOR3& position, std::vector<size_t> targets,
                                     CAIPool* pool = nullptr)
    {
        // Each target gets an identity orientation moved to the node's position, so m_Orientations
        // and m_Targets keep the same length and m_u32Choice indexes both.
        auto node = std::make_unique<CRoadSpawnNode>();
        node->m_vPos = position;
        for (size_t target : targets) {
            D3DXMATRIX placement;
            D3DXMatrixIdentity(&placement);
            placement._41 = position.x;
            placement._42 = position.y;
            placement._43 = position.z;
            node->m_Orientations.push_back(placement);
            node->m_Targets.push_back(RoadNode(target));
        }
        // Ready and not waiting, so the node can be a candidate at the first collect.
        node->m_u8Ready = 1;
        node->m_u8Waiting = 0;
        // Passing `pool` files the node with another pool, such as the level's own.
        CAIPoolSector& owner = (pool != nullptr ? pool : m_pPool.get())->GetSector(static_cast<uint32_t>(sector));
        node->m_pSector = &owner;
        owner.m_RoadSpawnNodes.push_back(std::move(node));
        return *owner.m_RoadSpawnNodes.back();
    }
    // A sidewalk spawn node of the viewer's sector, rested and toward sidewalk node `next`.
    CSidewalkSpawnNode& AddSidewalkSpawnNode(const D3DXVECTOR3& position, size_t next)
    {
        auto node = std::make_unique<CSidewalkSpawnNode>();
        node->m_matPlacement._41 = position.x;
        node->m_matPlacement._42 = position.y;
        node->m_matPlacement._43 = position.z;
        node->m_pNextNode = SidewalkNode(next);
        // Above the 10 a sidewalk node must exceed (a timer of exactly 10 fails in the sidewalk
        // test), so the node is a candidate at once.
        node->m_fTimer = 11.0f;
        m_pPool->GetSector(SECTOR).FileSidewalkSpawnNode(std::move(node));
        // The returned reference is the last node the sector holds, the one just filed.
        return *m_pPool->GetSector(SECTOR).m_SidewalkSpawnNodes.back();
    }
    // A car in the active list at `position`, of nobody's.
    void AddBareCar(const D3DXVECTOR3& position)
    {
        // Owned by the test, not the pool, and only its position is set: it serves as a car the
        // road candidates must keep clear of.
        m_BareCars.push_back(std::make_unique<CCar>());
        D3DXMATRIX& world = m_BareCars.back()->m_Body.GetWorldMatrix();
        world._41 = position.x;
        world._42 = position.y;
        world._43 = position.z;
        m_ActiveCars.push_back(m_BareCars.back().get());
    }
    void Update(const D3DXVECTOR3& viewer = VIEWER) { m_pPool->Update(viewer, m_Agents, m_ActiveCars); }
    void CollectRoad(const D3DXVECTOR3& viewer = VIEWER)
    {
        // Always collects for the fixed sector (COLUMN, ROW), whatever the viewer position.
        m_pPool->CollectRoadCandidates(viewer, COLUMN, ROW, m_ActiveCars);
    }

    std::unique_ptr<CAIPool> m_pPool;
    std::list<CAIControllerSet*> m_Agents;
    std::list<CCar*> m_ActiveCars;
    std::vector<std::unique_ptr<CCar>> m_BareCars;
};

// Ten of each are added; AddCar's ten agents come first in GetAgents, then AddPedestrian's, while
// the police keep separate lists.
TEST_F(AIPoolTest, TheMakersBuildTheFixedPopulationOutOfTheWorld)
{
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(m_pPool->AddCar(ACTOR, CAR, nullptr));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(m_pPool->AddPedestrian(ACTOR, nullptr));
    m_pPool->AddCopCars(ACTOR, CAR, 10);
    // An unknown car kind returns false and changes no count, as the totals below confirm.
    EXPECT_FALSE(m_pPool->AddCar(ACTOR, "NOCAR", nullptr)) << "an unknown car kind adds nothing";
    EXPECT_FALSE(m_pPool->AddCopCar(ACTOR, "NOCAR", nullptr));

    const CAIPool& pool = *m_pPool;
    EXPECT_EQ(10u, pool.GetCarCount());
    EXPECT_EQ(10u, pool.GetPedestrianCount());
    EXPECT_EQ(10u, pool.GetPoliceCount());
    ASSERT_EQ(20u, pool.GetAgents().size());
    ASSERT_EQ(10u, pool.GetCars().size());
    ASSERT_EQ(10u, pool.GetPoliceAgents().size());
    ASSERT_EQ(10u, pool.GetPoliceCars().size());

    const D3DCOLORVALUE green = {0.82f, 0.93f, 0.39f, 1.0f};
    const D3DCOLORVALUE blue = {0.0f, 0.0f, 0.825f, 1.0f};
    const D3DCOLORVALUE blueGlow = {0.0f, 0.0f, 0.9f, 1.0f};
    // Indices 0 to 19 walk the ordinary agents, 20 to 29 the police agents from index 0.
    for (size_t i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        const bool police = i >= 20;
        const CAIControllerSet& agent = police ? *pool.GetPoliceAgents()[i - 20] : *pool.GetAgents()[i];
        EXPECT_EQ(0.0f, agent.m_fOutOfViewTimer);
        EXPECT_EQ(200.0f, agent.m_fViewRange);
        EXPECT_EQ(1, agent.m_u8RecyclingEnabled);
        EXPECT_EQ(0, agent.m_u8InUse);
        EXPECT_EQ(1, agent.m_u8RecycleRequested);
        const CGameActor& actor = *agent.GetActor();
        ASSERT_TRUE(actor.m_bUseMaterial);
        EXPECT_TRUE(SameColour(police ? blue : green, actor.m_Material.Diffuse));
        EXPECT_TRUE(SameColour(police ? blue : green, actor.m_Material.Ambient));
        EXPECT_TRUE(SameColour(police ? blueGlow : green, actor.m_Material.Emissive));
        EXPECT_TRUE(SameColour({0.0f, 0.0f, 0.0f, 1.0f}, actor.m_Material.Specular));
        ASSERT_EQ(police ? 1u : 0u, actor.GetWeapons().size()) << "the police carry a pistol";
        if (police) {
            EXPECT_EQ("PolicePistol", actor.GetWeapons()[0]->GetName()) << "their own, not the player's";
        }
        EXPECT_EQ(police, agent.IsPoliceActive());
        // Run speed is checked only for the police and the first ten ordinary agents, the drivers
        // AddCar made.
        if (police || i < 10) {
            EXPECT_FLOAT_EQ(RUN_SPEED * (police ? 0.9f : 0.8f), actor.m_fRunSpeed);
        }
    }
    for (const auto* cars : {&pool.GetCars(), &pool.GetPoliceCars()}) {
        for (const std::unique_ptr<CCar>& car : *cars) {
            EXPECT_EQ(200.0f, car->m_fRecycleDistance);
            EXPECT_TRUE(car->m_bRecyclable);
            EXPECT_FALSE(car->m_bInWorld);
            EXPECT_FALSE(car->m_bRemoved);
        }
    }
    // Index 3 is a sample of the pairing between police agent and police car.
    EXPECT_EQ(pool.GetPoliceCars()[3].get(), pool.GetPoliceAgents()[3]->GetCar()) << "each officer in his car";
}

// A weapons file written before the police had their own pistol.
class AIPoolWithoutPolicePistol : public AIPoolTest {
protected:
    // Set in the constructor, so the flag is already false when SetUp runs.
    AIPoolWithoutPolicePistol() { m_bPolicePistol = false; }
};

TEST_F(AIPoolWithoutPolicePistol, ThePoliceCarryTheCommonPistolAndTheLogSaysSo)
{
    m_pPool->AddCopCars(ACTOR, CAR, 3);
    ASSERT_EQ(3u, m_pPool->GetPoliceAgents().size());
    for (const auto& agent : m_pPool->GetPoliceAgents()) {
        const CGameActor& officer = *agent->GetActor();
        ASSERT_EQ(1u, officer.GetWeapons().size());
        EXPECT_EQ("Pistol", officer.GetWeapons()[0]->GetName());
    }
    const std::string log = Log();
    const std::string line = "No weapon POLICEPISTOL, the police carry PISTOL\n";
    ASSERT_NE(std::string::npos, log.find(line)) << log;
    // Searching again from one past the first match must fail, so the line appears exactly once,
    // however many officers there are.
    EXPECT_EQ(std::string::npos, log.find(line, log.find(line) + 1)) << "once, not for every officer";
}

TEST_F(AIPoolTest, BudgetsStopAtZeroAndCallPoliceByTheWantedLevel)
{
    // Each row feeds ComputeBudgets 10 walkers and 10 cars, a police count, a census, a wanted
    // level and maximum, and one queued draw. As the rows show, the census's first field counts
    // against walkers and its second and fourth against cars: {0, 7, 0, 0} leaves 3 cars, {0, 0,
    // 0, 2} leaves 8. In "wanted 3 of 6", 3.7 counts as 3, and 3 of 6 of the 10 police is 5.
    const struct {
        const char* note;
        uint32_t police;
        CAIPool::Census census;
        float wanted;
        float maximum;
        int32_t draw;
        uint32_t walkers, cars, wantedPolice, send;
    } cases[] = {
        {"a draw just under 5 % sends a patrol", 10, {}, 0.0f, 6.0f, 1638, 10, 10, 0, 1},
        {"a draw at 5 % does not", 10, {}, 0.0f, 6.0f, 1639, 10, 10, 0, 0},
        {"one police car out: no patrol", 10, {0, 0, 0, 1}, 0.0f, 6.0f, 0, 10, 9, 0, 0},
        {"wanted 3 of 6 calls five", 10, {}, 3.7f, 6.0f, 32767, 10, 10, 5, 5},
        {"two out of five: five more, as many as called", 10, {0, 0, 0, 2}, 3.0f, 6.0f, 32767, 10, 8, 5, 5},
        {"the car budget caps the police", 10, {0, 7, 0, 0}, 6.0f, 6.0f, 32767, 10, 3, 10, 3},
        {"counts that would wrap give 0", 10, {12, 9, 3, 4}, 6.0f, 6.0f, 32767, 0, 0, 10, 0},
        {"a maximum under 1 calls nobody", 10, {}, 5.0f, 0.5f, 32767, 10, 10, 0, 0},
        {"no police, no draw", 0, {}, 0.0f, 6.0f, 0, 10, 10, 0, 0},
        {"levels past any whole count are counted all the same", 10, {}, 4294967295.0f, 4294967295.0f, 32767, 10, 10,
         10, 10},
        {"a maximum of 1e30 calls a share too small to count", 10, {}, 10.0f, 1e30f, 32767, 10, 10, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        // One draw is queued per row; the copy taken next lets DrawsSince count how many
        // ComputeBudgets used.
        g_RandomTable.SetUpcoming({c.draw});
        const CRandomTable before = g_RandomTable;
        const CAIPool::Budgets budgets = CAIPool::ComputeBudgets(10, 10, c.police, c.census, c.wanted, c.maximum);
        EXPECT_EQ(c.walkers, budgets.m_u32Walkers);
        EXPECT_EQ(c.cars, budgets.m_u32Cars);
        EXPECT_EQ(c.wantedPolice, budgets.m_u32WantedPolice);
        EXPECT_EQ(c.send, budgets.m_u32Police);
        // A draw is taken only with police present, none out in cars and nobody called by the
        // wanted level; every other row must leave the table untouched.
        const bool drew = c.police > 0 && c.census.m_u32PoliceInCars == 0 && c.wantedPolice == 0;
        EXPECT_EQ(drew ? 1 : 0, DrawsSince(before));
    }
}

TEST_F(AIPoolTest, RoadCandidatesComeFromTheViewersSectorFarFromViewerAndCars)
{
    CRoadSpawnNode& far = AddRoadSpawnNode(SECTOR, FAR_CORNER, {1});
    // d^2 = 28^2 + 104^2 + 20^2 = 12000 exactly.
    AddRoadSpawnNode(SECTOR, VIEWER + D3DXVECTOR3(28.0f, 104.0f, 20.0f), {1});
    // Placed one cell east, in the next sector, so a collect for the viewer's sector never sees
    // it, however far it is.
    AddRoadSpawnNode(SECTOR + 1, FAR_CORNER + D3DXVECTOR3(CAIPool::CELL_SIZE, 0.0f, 0.0f), {1});
    CollectRoad();
    ASSERT_EQ(1u, m_pPool->GetRoadCandidates().size()) << "d^2 of exactly 12000 is too near; another sector never";
    EXPECT_EQ(&far, m_pPool->GetRoadCandidates()[0]);

    // The car stands 24.9 from the far node along x; the blocked node is also made not ready, not
    // just unavailable.
    AddBareCar(FAR_CORNER + D3DXVECTOR3(24.9f, 0.0f, 0.0f));
    CollectRoad();
    EXPECT_TRUE(m_pPool->GetRoadCandidates().empty());
    EXPECT_EQ(0, far.m_u8Available) << "blocked by the car";
    EXPECT_EQ(0, far.m_u8Ready);
}

TEST_F(AIPoolTest, ASectorWhoseRoadNodesAreAllUsedStartsOverWithTheirNextDirections)
{
    // a heads for targets 1 then 2, b for 2 then 0. When no node of the sector is available, the
    // collect moves each node's choice on and makes it available but waiting: choice 0 becomes 1,
    // and then wraps back to 0.
    CRoadSpawnNode& a = AddRoadSpawnNode(SECTOR, FAR_CORNER, {1, 2});
    CRoadSpawnNode& b = AddRoadSpawnNode(SECTOR, FAR_CORNER + D3DXVECTOR3(0.0f, 0.0f, 5.0f), {2, 0});
    for (uint32_t expected : {1u, 0u}) {
        a.m_u8Available = 0;
        b.m_u8Available = 0;
        CollectRoad();
        for (const CRoadSpawnNode* node : {&a, &b}) {
            EXPECT_EQ(expected, node->m_u32Choice);
            EXPECT_EQ(1, node->m_u8Available);
            EXPECT_EQ(1, node->m_u8Waiting);
            EXPECT_EQ(0, node->m_u8Ready);
        }
    }
    a.m_u8Available = 0;
    CollectRoad();
    EXPECT_EQ(0u, b.m_u32Choice) << "one node still available: no reset";

    // The last free node stands beside the viewer, who stays: it gives no
    // car, so the sector starts over; one still waiting to be ready holds
    // the reset off.
    b.m_vPos = VIEWER + D3DXVECTOR3(10.0f, 0.0f, 0.0f);
    for (const bool ready : {false, true}) {
        SCOPED_TRACE(ready ? "ready" : "waiting");
        a.m_u8Available = 0;
        b.m_u8Available = 1;
        b.m_u8Ready = ready ? 1 : 0;
        b.m_u8Waiting = ready ? 0 : 1;
        // b's timer starts at zero on each pass, so only its ready and waiting flags differ
        // between the passes.
        b.m_fTimer = 0.0f;
        const uint32_t choice = b.m_u32Choice;
        CollectRoad();
        EXPECT_TRUE(m_pPool->GetRoadCandidates().empty());
        EXPECT_EQ(ready ? 1 : 0, a.m_u8Available);
        // A ready b that gives no car sets the sector over: a becomes available again and b's
        // choice moves on by one, modulo its two targets. A waiting b leaves both nodes as they
        // were.
        EXPECT_EQ(ready ? (choice + 1) % 2 : choice, b.m_u32Choice);
    }
}

TEST_F(AIPoolTest, SpawnTimersRunOverTheHalfOpenWindowOnlyInsideTheGrid)
{
    const int32_t row = 3;
    std::vector<CRoadSpawnNode*> nodes;
    // Six nodes in columns 7 to 12 of row 3, collected with column 10: only columns 8 to 11
    // advance, from two columns left of the viewer's to one right of it.
    for (int32_t column = 7; column <= 12; ++column) {
        CRoadSpawnNode& node = AddRoadSpawnNode(row * CAIPool::COLUMNS + column, FAR_CORNER, {1});
        node.m_fTimer = 0.0f;
        node.m_u8Waiting = 1;
        node.m_u8Ready = 0;
        nodes.push_back(&node);
    }
    const float frame = g_FrameTimer.GetFrameTime();
    ASSERT_GT(frame, 0.0f);
    m_pPool->CollectRoadCandidates(VIEWER, 10, row, m_ActiveCars);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const int32_t column = 7 + static_cast<int32_t>(i);
        // Exact equality holds because each timer starts at zero and gains one frame.
        EXPECT_EQ(column >= 8 && column <= 11 ? frame : 0.0f, nodes[i]->m_fTimer) << "column " << column;
    }

    // A viewer beyond the grid moves nothing and places nobody.
    ASSERT_TRUE(m_pPool->AddPedestrian(ACTOR, nullptr));
    AddSidewalkSpawnNode(FAR_CORNER, 1);
    for (CRoadSpawnNode* node : nodes)
        node->m_fTimer = 0.0f;
    // Far outside the grid: neither a node timer nor the rested sidewalk node leads to anything,
    // though a free pedestrian exists.
    Update(D3DXVECTOR3(2000.0f, 0.0f, 2000.0f));
    for (CRoadSpawnNode* node : nodes)
        EXPECT_EQ(0.0f, node->m_fTimer);
    EXPECT_TRUE(m_Agents.empty());
}

TEST_F(AIPoolTest, SidewalkCandidatesHaveRestedAndAFullyUsedSectorIsFreedAgain)
{
    CSidewalkSpawnNode& rested = AddSidewalkSpawnNode(FAR_CORNER, 1);
    CSidewalkSpawnNode& tired = AddSidewalkSpawnNode(FAR_CORNER, 1);
    rested.m_fTimer = 10.0f;
    // After one collect, rested holds 10 plus a frame and tired exactly 10, which fails the strict
    // test.
    tired.m_fTimer = 10.0f - g_FrameTimer.GetFrameTime();
    m_pPool->CollectSidewalkCandidates(VIEWER, COLUMN, ROW);
    ASSERT_EQ(1u, m_pPool->GetSidewalkCandidates().size()) << "a timer of exactly 10 is not enough";
    EXPECT_EQ(&rested, m_pPool->GetSidewalkCandidates()[0]);

    // With every node of the sector used, the collect frees them all at once.
    rested.m_u8Used = 1;
    tired.m_u8Used = 1;
    m_pPool->CollectSidewalkCandidates(VIEWER, COLUMN, ROW);
    EXPECT_EQ(0, rested.m_u8Used);
    EXPECT_EQ(0, tired.m_u8Used);
}

TEST_F(AIPoolTest, APedestrianIsPlacedOnItsNodeAndWalksTowardTheNextAndIsRecycledWhenFar)
{
    ASSERT_TRUE(m_pPool->AddPedestrian(ACTOR, nullptr));
    // A box reaching below the actor's origin lifts it by as much.
    CCollisionBox* box = m_pPool->GetAgents()[0]->GetActor()->m_CollisionObject.m_pRoot.get();
    ASSERT_NE(nullptr, box);
    box->m_vMin.y = -0.25f;
    CSidewalkSpawnNode& node = AddSidewalkSpawnNode(FAR_CORNER + D3DXVECTOR3(0.0f, 2.0f, 0.0f), 1);
    Update();
    ASSERT_EQ(1u, m_Agents.size());
    CAIControllerSet& agent = *m_Agents.front();
    EXPECT_EQ(1, agent.m_u8InUse);
    EXPECT_EQ(0, agent.m_u8RecycleRequested);
    EXPECT_EQ(200.0f, agent.m_fViewRange);
    EXPECT_EQ(CNormalPedController::STATE_WALKING, agent.GetPedController()->GetState());
    EXPECT_EQ(SidewalkNode(1), agent.GetPedController()->GetSidewalkNode());
    const D3DXMATRIX& placed = agent.GetActor()->m_Model.m_matObject;
    EXPECT_FLOAT_EQ(2.0f + 0.25f + 0.5f, placed._42);
    EXPECT_EQ(FAR_CORNER.x, placed._41);
    // Spawning marks the node used and restarts its rest timer at zero.
    EXPECT_EQ(1, node.m_u8Used);
    EXPECT_EQ(0.0f, node.m_fTimer);

    // The level hands it back; the next update cleans it for a new life.
    agent.GetActor()->m_fWantedLevel = 4.0f;
    agent.m_u8InUse = 0;
    m_Agents.clear();
    node.m_u8Used = 0;
    node.m_fTimer = 0.0f;
    Update();
    EXPECT_TRUE(m_Agents.empty()) << "the node has not rested";
    ASSERT_EQ(1u, m_pPool->GetFreeAgents().size());
    EXPECT_EQ(0.0f, agent.GetActor()->m_fWantedLevel);
    // Recycling clears the wanted level and both sidewalk links, so the next life starts fresh.
    EXPECT_EQ(nullptr, agent.GetPedController()->GetSidewalkNode());
    EXPECT_EQ(nullptr, agent.GetPedController()->GetPreviousSidewalkNode());
}

class PhysicsAIPool : public AIPoolTest {
protected:
    void SetUp() override
    {
        // Physics is started before the base SetUp, ahead of the ground and pool it creates.
        StartPhysics();
        AIPoolTest::SetUp();
    }
};

TEST_F(PhysicsAIPool, ACarIsSpawnedOnItsNodeDrivingToItsTargetAndRecycledIntoANewLife)
{
    ASSERT_TRUE(m_pPool->AddCar(ACTOR, CAR, nullptr));
    m_pPool->AddCopCars(ACTOR, CAR, 1);
    CRoadSpawnNode& node = AddRoadSpawnNode(SECTOR, FAR_CORNER, {3});
    CRoadSpawnNode& second = AddRoadSpawnNode(SECTOR, FAR_CORNER + D3DXVECTOR3(0.0f, 0.0f, 5.0f), {3});
    // A body that moves.
    m_pPool->GetCars()[0]->m_PhysicsObject.m_fMass = 1000.0f;
    // The first draw, 32767, is too high for a patrol; the following 0 picks the first road
    // candidate.
    g_RandomTable.SetUpcoming({32767, 0, 0, 0});
    Update();
    ASSERT_EQ(1u, m_Agents.size()) << "no patrol on a high draw: one ordinary car";
    CAIControllerSet& agent = *m_Agents.front();
    CCar& car = *m_pPool->GetCars()[0];
    ASSERT_EQ(1u, m_ActiveCars.size());
    EXPECT_EQ(&car, m_ActiveCars.front());
    EXPECT_EQ(&car, agent.GetCar());
    EXPECT_FLOAT_EQ(FAR_CORNER.y - CAR_BOX_BOTTOM, car.m_matSpawn._42);
    EXPECT_TRUE(car.m_bInWorld);
    EXPECT_FALSE(car.m_bRemoved);
    EXPECT_FALSE(car.m_bBurnt);
    ASSERT_NE(nullptr, car.m_PhysicsObject.m_pActor);
    const NxVec3 velocity = car.m_PhysicsObject.m_pActor->getLinearVelocity();
    EXPECT_NEAR(30.0f * 3.0f * 0.11175682f, velocity.magnitude(), 1e-3f);
    const CNormalCarController& driver = *agent.GetCarController();
    EXPECT_EQ(CNormalCarController::STATE_DRIVING_TO_NODE, driver.GetState());
    EXPECT_EQ(RoadNode(3), driver.GetNavigation().m_pNode);
    ASSERT_NE(nullptr, driver.GetPreviousTarget());
    EXPECT_EQ(FAR_CORNER.x, driver.GetPreviousTarget()->x) << "it came from the spawn point";
    EXPECT_EQ(car.GetDriverSeat(), agent.GetActor()->m_Model.m_pParentMatrix);
    EXPECT_EQ(0, node.m_u8Available) << "the draw of 0 chose the first candidate";
    EXPECT_EQ(1, second.m_u8Available);

    // Out of range for over 2 s: the level lets the agent and its car go.
    agent.m_fOutOfViewTimer = 3.0f;
    g_pActiveCamera = &m_Viewer;
    PlaceViewer(1000.0f, 1000.0f);
    agent.Update();
    ASSERT_EQ(1, agent.m_u8RecycleRequested);
    EXPECT_TRUE(car.m_bRemoved);
    // The level's part of recycling, done by hand: out of use, off both lists, physics released,
    // out of the world.
    agent.m_u8InUse = 0;
    m_Agents.clear();
    car.ReleasePhysics();
    car.m_bInWorld = false;
    m_ActiveCars.clear();

    // Two paints: one draw per free car.
    m_Dir.Write("Scripts/CarColor.txt", "ColorPos 0 Color 1 0.5 0.1 0.1\nColorPos 1 Color 1 0.1 0.5 0.1\n");
    CCarColorTable paints;
    paints.Load();
    const CCarColorTable* saved = CCarColorTable::Current();
    CCarColorTable::SetCurrent(&paints);
    node.m_u8Available = 1;
    node.m_u8Ready = 1;
    second.m_u8Available = 1;
    second.m_u8Ready = 1;
    CAIPool::Census census;
    m_pPool->CollectFreeAgents(census);
    EXPECT_EQ(nullptr, agent.GetCar()) << "a free agent holds no car";
    EXPECT_EQ(nullptr, driver.GetPreviousTarget()) << "no old route";
    std::vector<CCar*> free;
    const CRandomTable before = g_RandomTable;
    CAIPool::CollectFreeCars(m_pPool->GetCars(), free);
    EXPECT_EQ(1, DrawsSince(before));
    EXPECT_EQ(std::vector<CCar*>{&car}, free);
    // With no current table, no draw is taken; the saved table is restored afterwards.
    CCarColorTable::SetCurrent(nullptr);
    const CRandomTable still = g_RandomTable;
    CAIPool::CollectFreeCars(m_pPool->GetCars(), free);
    EXPECT_EQ(0, DrawsSince(still)) << "no table: no draw";
    CCarColorTable::SetCurrent(const_cast<CCarColorTable*>(saved));

    // The same draws as the first spawn give the same agent and car a new life.
    g_RandomTable.SetUpcoming({32767, 0, 0, 0});
    Update();
    ASSERT_EQ(1u, m_Agents.size()) << "spawned again";
    EXPECT_EQ(&agent, m_Agents.front());
    EXPECT_EQ(&car, agent.GetCar());
}

// Two nodes listed at one place in the same update: the car of the first
// takes it, so the second is blocked and its car goes to the next node.
TEST_F(PhysicsAIPool, ANodeWhosePlaceIsTakenIsBlockedAndItsCarGoesToTheNextNode)
{
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(m_pPool->AddCar(ACTOR, CAR, nullptr));
    for (const std::unique_ptr<CCar>& car : m_pPool->GetCars())
        car->m_PhysicsObject.m_fMass = 1000.0f;
    CRoadSpawnNode& first = AddRoadSpawnNode(SECTOR, FAR_CORNER, {3});
    // Half a unit across and one along from the first node, so the first car's place covers it.
    CRoadSpawnNode& taken = AddRoadSpawnNode(SECTOR, FAR_CORNER + D3DXVECTOR3(0.5f, 0.0f, 1.0f), {3});
    const D3DXVECTOR3 clear(86.0f, 0.0f, 78.0f);
    CRoadSpawnNode& next = AddRoadSpawnNode(SECTOR, clear, {3});
    // All draws are 0, so the nodes are tried in the order they were added.
    g_RandomTable.SetUpcoming({0, 0, 0, 0});
    Update();

    ASSERT_EQ(2u, m_ActiveCars.size());
    const CCar& second = *m_pPool->GetCars()[1];
    EXPECT_EQ(0, first.m_u8Available);
    EXPECT_EQ(0, taken.m_u8Available) << "blocked";
    EXPECT_EQ(0, taken.m_u8Ready);
    EXPECT_EQ(0, next.m_u8Available);
    EXPECT_EQ(clear.x, second.m_matSpawn._41) << "on the next node";
    EXPECT_EQ(clear.z, second.m_matSpawn._43);
    EXPECT_EQ(2u, m_Agents.size());
    // The driver whose node was blocked takes the next node rather than waiting for the blocked
    // one.
    EXPECT_EQ(m_pPool->GetAgents()[1].get(), m_Agents.back()) << "the driver that waited takes it";
}

TEST_F(PhysicsAIPool, APoliceCarIsSentOnALowDrawWithItsOfficerPatrolling)
{
    ASSERT_TRUE(m_pPool->AddCar(ACTOR, CAR, nullptr));
    m_pPool->AddCopCars(ACTOR, CAR, 1);
    AddRoadSpawnNode(SECTOR, FAR_CORNER, {3});
    AddRoadSpawnNode(SECTOR, FAR_CORNER + D3DXVECTOR3(0.0f, 0.0f, 5.0f), {3});
    // A draw of 0 is low enough to send a patrol; with a car budget of one, the police car takes
    // it and no ordinary car spawns.
    g_RandomTable.SetUpcoming({0, 0, 0, 0});
    Update();
    ASSERT_EQ(1u, m_Agents.size()) << "the patrol takes the one car of the car budget";
    const CAIControllerSet& officer = *m_Agents.front();
    EXPECT_EQ(m_pPool->GetPoliceAgents()[0].get(), &officer);
    EXPECT_EQ(m_pPool->GetPoliceCars()[0].get(), officer.GetCar());
    EXPECT_EQ(CNormalPoliceController::STATE_PATROLLING, officer.m_pPoliceController->GetState());
}

TEST_F(PhysicsAIPool, ClearingTheLevelWithThePlayerInAPooledCarFreesEverything)
{
    CLevel& level = *m_pLevel;
    CAIPool& pool = level.GetAIPool();
    ASSERT_TRUE(pool.AddCar(ACTOR, CAR, nullptr));
    AddRoadSpawnNode(SECTOR, FAR_CORNER, {3}, &pool);
    g_RandomTable.SetUpcoming({32767, 0, 0, 0});
    pool.Update(VIEWER, level.GetAgents(), level.GetActiveCars());
    ASSERT_EQ(1u, level.GetActiveCars().size());
    CCar* car = level.GetActiveCars().front();
    ASSERT_NE(nullptr, car->GetController());
    CAIControllerSet* agent = car->GetController()->GetAgent();
    ASSERT_NE(nullptr, agent) << "the first free agent drives it";
    // The agent leaves the car before the player enters it, so the player holds a pooled car when
    // the level is cleared.
    agent->SetVehicle(nullptr);
    g_Player.CreatePhysics();
    g_Player.EnterCar(car);
    ASSERT_EQ(car, g_Player.m_pCar);

    // Clearing the level must take the player out of the pooled car and empty the pool and the
    // active list.
    level.Init();
    EXPECT_EQ(nullptr, g_Player.m_pCar);
    EXPECT_EQ(0u, pool.GetPedestrianCount());
    EXPECT_EQ(0u, pool.GetCarCount());
    EXPECT_TRUE(pool.GetAgents().empty());
    EXPECT_TRUE(pool.GetCars().empty());
    EXPECT_TRUE(level.GetActiveCars().empty());
}

} // namespace
