// Traffic in the shipped town: cars of the pool's kinds driven by their
// traffic drivers over the town's road graph, on the town's ground, with
// its traffic light, through the whole level's frame.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AI/AIControllerSet.h"
#include "AI/ShippedTown.h"
#include "Actors/Car.h"
#include "Actors/GameActor.h"
#include "Core/Clock.h"
#include "Core/Utility.h"
#include "Display/Camera.h"
#include "Display/DisplayFixture.h"
#include "Display/RenderQueue.h"
#include "Level/Level.h"
#include "Level/Node.h"
#include "Level/TrafficLights.h"
#include "Physics/Physics.h"
#include "support/CarFacing.h"
#include "support/ShippedScripts.h"
#include "support/SteadyFrames.h"

namespace {

const float FRAME_SECONDS = ShippedTown::FRAME_MILLISECONDS / 1000.0f;
const char* const DRIVER = "LIZARD";

int NodeIndex(const cRoadnode* node)
{
    for (size_t n = 0; n < g_RoadNodes.GetNodeCount(); ++n)
        if (g_RoadNodes.GetNode(n) == node)
            return static_cast<int>(n);
    return -1;
}

class PhysicsTraffic : public ShippedTown {
protected:

    // A car of `kind` with its driver standing on road node `node`, facing
    // along the node's first link and driving to its end.
    CAIControllerSet& Spawn(const char* kind, size_t node)
    {
        const cRoadnode* from = g_RoadNodes.GetNode(node);
        cRoadnode* to = from->GetLinkTarget(0);
        return SpawnAt(kind, *from->GetPosition(), *to->GetPosition() - *from->GetPosition(), to);
    }
    // The same standing at `at`, facing along `d`, driving to `to`.
    CAIControllerSet& SpawnAt(const char* kind, const D3DXVECTOR3& at, const D3DXVECTOR3& d, cRoadnode* to)
    {
        CAIControllerSet* agent = g_pLevel->AddAgent();
        EXPECT_TRUE(agent->CreateCar(DRIVER, kind, &at, nullptr));
        CCar* car = agent->GetCar();
        const float length = std::hypot(d.x, d.z);
        FaceAlong(*car, D3DXVECTOR3(d.x / length, 0.0f, d.z / length));
        car->m_Body.UpdateWorldMatrix();
        g_pLevel->AddCar(car);
        CNormalCarController& driver = *agent->GetCarController();
        driver.SetRoadNode(to, 0);
        driver.SetState(CNormalCarController::STATE_DRIVING_TO_NODE);
        return *agent;
    }
    void RunFrame() { g_pLevel->Update(); }
};

// How far the car strays from the line between the node it comes from
// and the node it drives to, on the ground.
float OffSegment(const D3DXVECTOR3& at, const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    const D3DXVECTOR3 along(to.x - from.x, 0.0f, to.z - from.z);
    const D3DXVECTOR3 off(at.x - from.x, 0.0f, at.z - from.z);
    const float lengthSq = D3DXVec3LengthSq(&along);
    const float share = lengthSq > 0.0f ? std::clamp(D3DXVec3Dot(&off, &along) / lengthSq, 0.0f, 1.0f) : 0.0f;
    const D3DXVECTOR3 gap = off - along * share;
    return D3DXVec3Length(&gap);
}

// How far the car is from the nearest lane of the road graph, on the ground.
float OffTheRoads(const D3DXVECTOR3& at)
{
    float nearest = INFINITY;
    for (size_t n = 0; n < g_RoadNodes.GetNodeCount(); ++n) {
        const cRoadnode& node = *g_RoadNodes.GetNode(n);
        for (const cRoadLink& link : node.GetLinks())
            nearest = std::min(nearest, OffSegment(at, *node.GetPosition(), *link.m_pNode->GetPosition()));
    }
    return nearest;
}

// What one car did: the nodes it drove to in turn, from where it started,
// and how far it strayed from its route at worst.
struct Drive {
    Drive(const char* carKind, size_t startNode) : kind(carKind), start(startNode) {}

    const char* kind;
    size_t start;
    CAIControllerSet* agent = nullptr;
    std::vector<const cRoadnode*> nodes;
    float worst = 0.0f;

    void Follow()
    {
        const CNormalCarController& driver = *agent->GetCarController();
        const cRoadnode* node = driver.GetNavigation().m_pNode;
        if (node != nullptr && node != nodes.back())
            nodes.push_back(node);
        // Near a node the car may still be on the segment it arrives by.
        const D3DXVECTOR3 at = CarPosition(*agent->GetCar());
        const size_t last = nodes.size() - 1;
        float off = OffSegment(at, *nodes[last - 1]->GetPosition(), *nodes[last]->GetPosition());
        if (last >= 2)
            off = std::min(off, OffSegment(at, *nodes[last - 2]->GetPosition(), *nodes[last - 1]->GetPosition()));
        worst = std::max(worst, off);
    }
};

// Seven lanes of their own, none through the light, far enough apart that
// no car meets another ahead of it.
TEST_F(PhysicsTraffic, EveryPoolKindDrivesItsLaneFromNodeToNode)
{
    Drive drives[] = {{"Sedan", 0},   {"Porch", 16},     {"Truck", 32},   {"Hatch", 48},
                      {"Ghetto", 20}, {"Lowrider", 108}, {"CopCar", 121}};
    for (Drive& drive : drives) {
        drive.agent = &Spawn(drive.kind, drive.start);
        drive.nodes = {g_RoadNodes.GetNode(drive.start), drive.agent->GetCarController()->GetNavigation().m_pNode};
    }
    for (int frame = 0; frame < static_cast<int>(15.0f / FRAME_SECONDS); ++frame) {
        RunFrame();
        for (Drive& drive : drives)
            drive.Follow();
    }
    for (const Drive& drive : drives) {
        SCOPED_TRACE(drive.kind);
        // The first node driven to and the next are passed: a third is the target.
        ASSERT_GE(drive.nodes.size(), 4u);
        for (size_t n = 1; n < drive.nodes.size(); ++n) {
            const std::vector<cRoadLink>& links = drive.nodes[n - 1]->GetLinks();
            EXPECT_TRUE(std::any_of(links.begin(), links.end(),
                                    [&](const cRoadLink& link) { return link.m_pNode == drive.nodes[n]; }))
                << NodeIndex(drive.nodes[n]) << " is no link of " << NodeIndex(drive.nodes[n - 1]);
        }
        EXPECT_LE(drive.worst, 4.0f);
    }
}

// The road out of town ends in a turning loop in the start area: the
// westbound lane (nodes 108 to 117) bears into it, round it and out on the
// eastbound lane (nodes 118 to 127). A car of every kind, set off one behind
// another, comes round and back out to node 120 without leaving the paving:
// the loop is paved 6 m either side of its lane, and a car swings out up to
// 3.5 m at its far end.
TEST_F(PhysicsTraffic, EveryPoolKindComesRoundTheStartAreasTurningLoopOnItsRoad)
{
    const cRoadnode* out = g_RoadNodes.GetNode(120);
    const float mostOffTheLane = 4.0f;
    Drive drives[] = {{"Sedan", 109},  {"Porch", 110},    {"Truck", 111}, {"Hatch", 112},
                      {"Ghetto", 113}, {"Lowrider", 114}, {"CopCar", 115}};
    for (Drive& drive : drives) {
        drive.agent = &Spawn(drive.kind, drive.start);
        drive.nodes = {g_RoadNodes.GetNode(drive.start), drive.agent->GetCarController()->GetNavigation().m_pNode};
    }
    const auto isOut = [out](const Drive& drive) {
        return std::find(drive.nodes.begin(), drive.nodes.end(), out) != drive.nodes.end();
    };
    float offRoad[std::size(drives)] = {};
    for (int frame = 0; frame < static_cast<int>(40.0f / FRAME_SECONDS); ++frame) {
        RunFrame();
        for (size_t i = 0; i < std::size(drives); ++i) {
            if (isOut(drives[i]))
                continue;
            drives[i].Follow();
            offRoad[i] = std::max(offRoad[i], OffTheRoads(CarPosition(*drives[i].agent->GetCar())));
        }
    }
    for (size_t i = 0; i < std::size(drives); ++i) {
        SCOPED_TRACE(drives[i].kind);
        EXPECT_TRUE(isOut(drives[i])) << "came round and out on the eastbound lane";
        EXPECT_LE(offRoad[i], mostOffTheLane);
    }
}

// The player on foot by the turning loop: on a car's lane short of the loop
// or round it, where the car stops short of him and waits on its road, and
// once he has walked off comes round and out; or on the grass beyond the
// loop's far end, off the lane, where a car comes round without waiting for
// him (one that waited used to roll off the bend toward him and herd him
// over the grass). He may walk off only a few metres: on the loop's far
// side, 7 m off the lane out over the sidewalk, he still stands straight
// ahead of the waiting car, but no longer in its way.
struct PlayerInTheWay {
    const char* where;
    D3DXVECTOR3 at;
    D3DXVECTOR3 steppedOff;
    bool inTheWay;
};
const D3DXVECTOR3 FAR_OFF(-60.0f, 0.0f, -90.0f);

// The player on foot, where a test puts him.
class PhysicsTrafficWithThePlayer : public PhysicsTraffic {
protected:
    void SetUp() override
    {
        PhysicsTraffic::SetUp();
        m_pPreviousPlayer = g_PlayerActor;
        g_PlayerActor = &m_Player;
    }
    void TearDown() override
    {
        g_PlayerActor = m_pPreviousPlayer;
        PhysicsTraffic::TearDown();
    }
    void PlacePlayer(const D3DXVECTOR3& at)
    {
        m_Player.m_Model.SetPosition(&at);
        m_Player.m_Model.UpdateWorldMatrix();
    }

    CGameActor m_Player;
    CGameActor* m_pPreviousPlayer = nullptr;
};

class PhysicsTrafficMeetsThePlayer : public PhysicsTrafficWithThePlayer,
                                     public testing::WithParamInterface<PlayerInTheWay> {};

TEST_P(PhysicsTrafficMeetsThePlayer, TheCarStopsShortOfHimOnItsRoadAndGoesOnWhenHeHasGone)
{
    const cRoadnode* out = g_RoadNodes.GetNode(120);
    const float mostOffTheLane = 4.0f;
    // The sedan's nose is 2.3 m ahead of its centre; a metre more to spare.
    const float nearest = 3.3f;
    const int walksOff = static_cast<int>(20.0f / FRAME_SECONDS);
    PlacePlayer(GetParam().at);
    Drive drive("Sedan", 112);
    drive.agent = &Spawn(drive.kind, drive.start);
    drive.nodes = {g_RoadNodes.GetNode(drive.start), drive.agent->GetCarController()->GetNavigation().m_pNode};
    const CCar& car = *drive.agent->GetCar();
    float offRoad = 0.0f;
    float closest = INFINITY;
    bool waited = false;
    bool cameOut = false;
    for (int frame = 0; frame < 2 * walksOff && !cameOut; ++frame) {
        if (frame == walksOff)
            PlacePlayer(GetParam().steppedOff);
        RunFrame();
        drive.Follow();
        const D3DXVECTOR3 at = CarPosition(car);
        offRoad = std::max(offRoad, OffTheRoads(at));
        if (frame < walksOff)
            closest = std::min(closest, std::hypot(at.x - GetParam().at.x, at.z - GetParam().at.z));
        waited = waited ||
                 drive.agent->GetCarController()->GetState() == CNormalCarController::STATE_STOPPING_N_WAITING;
        cameOut = std::find(drive.nodes.begin(), drive.nodes.end(), out) != drive.nodes.end();
    }
    EXPECT_EQ(GetParam().inTheWay, waited);
    EXPECT_GE(closest, nearest) << "stopped short of him";
    EXPECT_LE(offRoad, mostOffTheLane);
    EXPECT_TRUE(cameOut) << "came round and out once he had gone";
}

INSTANTIATE_TEST_SUITE_P(AtTheTurningLoop, PhysicsTrafficMeetsThePlayer,
                         testing::Values(PlayerInTheWay{"OnTheLane", D3DXVECTOR3(40.0f, 0.0f, -57.0f), FAR_OFF, true},
                                         PlayerInTheWay{"OnTheGrassBeyond", D3DXVECTOR3(-28.0f, 0.0f, -64.0f),
                                                        FAR_OFF, false},
                                         PlayerInTheWay{"OnTheBendsWayIn", D3DXVECTOR3(-16.0f, 0.0f, -60.0f),
                                                        FAR_OFF, true},
                                         PlayerInTheWay{"OnTheBendsFarEnd", D3DXVECTOR3(-2.0f, 0.0f, -74.0f),
                                                        FAR_OFF, true},
                                         PlayerInTheWay{"OnTheLoopsFarSide", D3DXVECTOR3(-4.9f, 0.0f, -46.3f),
                                                        D3DXVECTOR3(-6.4f, 0.0f, -39.4f), true}),
                         [](const testing::TestParamInfo<PlayerInTheWay>& info) { return info.param.where; });

// A sedan coming west from node 4 to the south-west junction's stop line
// (node 7) turns left there, going on south (node 96), or right, north
// (node 60). The right turn's link passes 0.71 m off the junction's
// north-east sidewalk corner: a car that took it as its way waited for the
// player standing there, and one that cut inside it drove over him. It
// waits for him only where he stands on the way it drives round the turn,
// inside the junction; from the corner he sees it pass him with its body
// clear. The draws that choose its links are all odd, or all even, and
// high: no police car comes by at random.
struct CornerTurn {
    const char* name;
    int32_t drawn;
    size_t next;
    D3DXVECTOR3 player;
    bool waits;
};
const D3DXVECTOR3 SIDEWALK_CORNER(297.0f, 0.0f, 107.0f);

class PhysicsTrafficPassesACorner : public PhysicsTrafficWithThePlayer,
                                    public testing::WithParamInterface<CornerTurn> {};

TEST_P(PhysicsTrafficPassesACorner, ACarWaitsForAPersonOnlyOnTheWayItDrivesRoundTheTurn)
{
    // Half the sedan's 1.8 m width, half a person's, and room for its nose
    // swinging round.
    const float nearest = 2.0f;
    const int walksOff = static_cast<int>(20.0f / FRAME_SECONDS);
    const D3DXVECTOR3 player = GetParam().player;
    PlacePlayer(player);
    Drive drive("Sedan", 4);
    drive.agent = &Spawn(drive.kind, drive.start);
    drive.nodes = {g_RoadNodes.GetNode(drive.start), drive.agent->GetCarController()->GetNavigation().m_pNode};
    g_RandomTable.SetUpcoming(std::vector<int32_t>(CRandomTable::TABLE_SIZE, GetParam().drawn));
    const cRoadnode* next = g_RoadNodes.GetNode(GetParam().next);
    const CCar& car = *drive.agent->GetCar();
    float closest = INFINITY;
    bool waited = false;
    bool turned = false;
    for (int frame = 0; frame < walksOff + walksOff / 2 && !turned; ++frame) {
        if (frame == walksOff)
            PlacePlayer(FAR_OFF);
        RunFrame();
        drive.Follow();
        const D3DXVECTOR3 at = CarPosition(car);
        if (frame < walksOff)
            closest = std::min(closest, std::hypot(at.x - player.x, at.z - player.z));
        waited = waited ||
                 drive.agent->GetCarController()->GetState() == CNormalCarController::STATE_STOPPING_N_WAITING;
        turned = drive.nodes.back() == next;
    }
    EXPECT_EQ(GetParam().waits, waited);
    EXPECT_GE(closest, nearest) << "passed him or stopped short of him";
    EXPECT_TRUE(turned) << "on to node " << GetParam().next;
}

INSTANTIATE_TEST_SUITE_P(
    AtTheSouthWestJunction, PhysicsTrafficPassesACorner,
    testing::Values(CornerTurn{"GoingOnSouth", 32767, 96, SIDEWALK_CORNER, false},
                    CornerTurn{"TurningRight", 32766, 60, SIDEWALK_CORNER, false},
                    CornerTurn{"TurningRightWhereHeStands", 32766, 60, D3DXVECTOR3(295.5f, 0.0f, 105.2f), true}),
    [](const testing::TestParamInfo<CornerTurn>& info) { return info.param.name; });

// Node 67 is the crossing's stop line for the lane coming north on x = 383
// (nodes 64, 65, 66); its light is held red, then green.
TEST_F(PhysicsTraffic, ASedanStopsBeforeARedLightAndMovesOffOnGreen)
{
    const size_t stopLine = 67;
    cRoadnode* light = g_RoadNodes.GetNode(stopLine);
    CAIControllerSet& agent = Spawn("Sedan", 64);
    const CCar& car = *agent.GetCar();
    const auto runHeld = [&](float seconds, int state) {
        for (int frame = 0; frame < static_cast<int>(seconds / FRAME_SECONDS); ++frame) {
            RunFrame();
            light->SetLightState(state);
        }
    };
    light->SetLightState(cRoadnode::LIGHT_STOP);
    runHeld(20.0f, cRoadnode::LIGHT_STOP);
    const D3DXVECTOR3 stopped = CarPosition(car);
    EXPECT_LT(stopped.z, light->GetPosition()->z) << "before the stop line";
    EXPECT_GT(stopped.z, light->GetPosition()->z - 5.0f) << "come up to it";
    EXPECT_NEAR(0.0f, car.GetForwardSpeed(), 0.5f);
    runHeld(3.0f, cRoadnode::LIGHT_GO);
    const D3DXVECTOR3 moved = CarPosition(car);
    const D3DXVECTOR3 gone = moved - stopped;
    EXPECT_GT(D3DXVec3Length(&gone), 2.0f) << "off within 3 s of green";
}

// The town's traffic as the pool keeps it, for five minutes, while the
// viewer stands in a block off every road. At the junctions without lights
// nobody gives way but by waiting for what is ahead: cars that wait for each
// other there, or for a way that never clears, stand for good with a queue
// behind them. No car waits on one spot near one of them for over a minute,
// and traffic passes through each junction the table marks as watched.
// Cars that meet there may also collide, and one struck in the side can roll
// over: on its roof it burns out, on its side it lies in the lane until the
// pool takes it away out of sight, and the car behind waits for it as for
// anything in its way (traffic never steers round). That stand is the
// wreck's, not the junction's.
struct UnlitJunction {
    const char* name;
    float x;
    float z;
    bool watched;
};
const UnlitJunction UNLIT_JUNCTIONS[] = {
    {"south-west", 290.0f, 100.0f, false}, {"south", 380.0f, 100.0f, false}, {"south-east", 470.0f, 100.0f, false},
    {"east", 470.0f, 190.0f, true},        {"north-east", 470.0f, 280.0f, false}, {"north", 380.0f, 280.0f, false},
    {"north-west", 290.0f, 280.0f, true},  {"west", 290.0f, 190.0f, false},
};

class PhysicsTrafficFlow : public PhysicsTraffic {
protected:
    void SetUp() override
    {
        PhysicsTraffic::SetUp();
        m_pSavedCamera = g_pActiveCamera;
        g_pActiveCamera = &m_Viewer;
        m_Viewer.m_vPosition = D3DXVECTOR3(425.0f, 2.0f, 150.0f);
    }
    void TearDown() override
    {
        g_pActiveCamera = m_pSavedCamera;
        PhysicsTraffic::TearDown();
    }
    // The frame as the game runs it: the draws time how long each agent is
    // out of sight, which lets the pool recycle it.
    void RunGameFrame()
    {
        RunFrame();
        for (CAIControllerSet* agent : g_pLevel->GetAgents())
            agent->Draw(true);
        g_RenderQueue.Clear();
    }

    CCamera m_Viewer;
    CCamera* m_pSavedCamera = nullptr;
};

const UnlitJunction* JunctionNear(const D3DXVECTOR3& at, float reach)
{
    for (const UnlitJunction& junction : UNLIT_JUNCTIONS)
        if (std::hypot(at.x - junction.x, at.z - junction.z) < reach)
            return &junction;
    return nullptr;
}

// Past this tilt from upright a car is off its wheels: the car's own
// centre-of-mass step counts it upright within 60 degrees.
const float OFF_ITS_WHEELS_UP = 0.5f;
// A waiting car waits for what stands within 10 m and about 10 degrees of
// straight ahead of it (more when it is fast, and a waiting car is not).
const float WAITS_FOR_REACH = 10.0f;
const float WAITS_FOR_COSINE = 0.985f;

// A car lying off its wheels stands in the way of `car`.
bool WaitsBehindAWreck(const CCar& car)
{
    const D3DXVECTOR3 at = CarPosition(car);
    const D3DXVECTOR3 ahead = HorizontalDirection(GetMatrixRow(car.m_Body.GetWorldMatrix(), 2));
    for (const CCar* other : g_pLevel->GetActiveCars()) {
        if (other == &car || GetMatrixRow(other->m_Body.GetWorldMatrix(), 1).y > OFF_ITS_WHEELS_UP)
            continue;
        const D3DXVECTOR3 gap = Horizontal(CarPosition(*other) - at);
        const float distance = D3DXVec3Length(&gap);
        if (distance < WAITS_FOR_REACH && D3DXVec3Dot(&ahead, &gap) > WAITS_FOR_COSINE * distance)
            return true;
    }
    return false;
}

// Left standing nose to the south-west block's east wall (x = 366), 9 m off
// the southbound lane on x = 377 with its road node (69) to the north-east,
// a sedan turning for the node pushed along the wall, 2.3 m in 8 minutes,
// and the pool, with the viewer this near, never took it back. It backs off
// the wall and drives on along its lane.
TEST_F(PhysicsTrafficFlow, ACarThatHasRunIntoAWallBacksOffAndGetsBackToItsLane)
{
    const cRoadnode* next = g_RoadNodes.GetNode(70);
    const float onTheLane = 2.0f;
    CAIControllerSet& agent =
        SpawnAt("Sedan", D3DXVECTOR3(368.6f, 0.0f, 149.2f), D3DXVECTOR3(-1.0f, 0.0f, 0.0f), g_RoadNodes.GetNode(69));
    bool drivesOn = false;
    for (int frame = 0; frame < static_cast<int>(30.0f / FRAME_SECONDS) && !drivesOn; ++frame) {
        RunGameFrame();
        drivesOn = agent.GetCarController()->GetNavigation().m_pNode == next &&
                   OffTheRoads(CarPosition(*agent.GetCar())) < onTheLane;
    }
    EXPECT_TRUE(drivesOn) << "stands at (" << CarPosition(*agent.GetCar()).x << ", "
                          << CarPosition(*agent.GetCar()).z << ")";
}

TEST_F(PhysicsTrafficFlow, NoCarStandsForGoodAtAJunctionWithoutLights)
{
    const float minutes = 5.0f;
    const float longestStand = 60.0f;
    // A waiting car that keeps within this many metres of a spot stands there.
    const float standRadius = 2.0f;
    // A stop line is 10 m short of its junction's middle; a queue reaches back.
    const float junctionReach = 30.0f;
    const float throughReach = 8.0f;
    struct Stand {
        D3DXVECTOR3 at;
        float seconds = 0.0f;
    };
    std::map<const CAIControllerSet*, Stand> stands;
    std::map<const UnlitJunction*, std::set<const CAIControllerSet*>> through;
    std::set<std::string> stuck;
    for (int frame = 0; frame < static_cast<int>(minutes * 60.0f / FRAME_SECONDS); ++frame) {
        RunGameFrame();
        std::map<const CAIControllerSet*, Stand> seen;
        for (const CAIControllerSet* agent : g_pLevel->GetAgents()) {
            const CCar* car = agent->GetCar();
            if (car == nullptr || !agent->m_u8CarActive || agent->GetActiveCarController() != agent->GetCarController())
                continue;
            const D3DXVECTOR3 at = CarPosition(*car);
            if (const UnlitJunction* junction = JunctionNear(at, throughReach))
                through[junction].insert(agent);
            const auto before = stands.find(agent);
            Stand stand = before != stands.end() ? before->second : Stand{at, 0.0f};
            const int state = agent->GetCarController()->GetState();
            const bool waiting = state == CNormalCarController::STATE_STOPPING_N_WAITING ||
                                 state == CNormalCarController::STATE_COASTING_N_WAITING;
            if (!waiting || std::hypot(at.x - stand.at.x, at.z - stand.at.z) > standRadius || WaitsBehindAWreck(*car))
                stand = Stand{at, 0.0f};
            stand.seconds += FRAME_SECONDS;
            const UnlitJunction* junction = JunctionNear(stand.at, junctionReach);
            if (stand.seconds > longestStand && junction != nullptr)
                stuck.insert(std::string(junction->name) + " junction, car at (" + std::to_string(stand.at.x) + ", " +
                             std::to_string(stand.at.z) + ")");
            seen[agent] = stand;
        }
        // A recycled agent starts afresh when it comes back.
        stands.swap(seen);
    }
    for (const std::string& where : stuck)
        ADD_FAILURE() << "stood over a minute at the " << where;
    for (const UnlitJunction& junction : UNLIT_JUNCTIONS) {
        if (junction.watched)
            EXPECT_GE(through[&junction].size(), 3u) << "cars through the " << junction.name << " junction";
    }
}


} // namespace
