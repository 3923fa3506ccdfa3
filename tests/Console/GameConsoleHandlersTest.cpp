// The console's handlers on a loaded level: the player with its body on the
// flat test ground, the level's paint table, its cars, objects, weapons and
// agents, and the camera that streams the world.

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AI/AIControllerSet.h"
#include "Actors/Car.h"
#include "Actors/GameActor.h"
#include "Actors/Weapon.h"
#include "Console/Console.h"
#include "Console/ConsoleCommands.h"
#include "Console/ConsoleLines.h"
#include "Console/FullKeyboard.h"
#include "Core/AssetManager.h"
#include "Core/Game.h"
#include "Game/CrimeManager.h"
#include "Game/Extras.h"
#include "Game/Mission.h"
#include "Game/MissionManager.h"
#include "Level/LevelFixture.h"
#include "Level/Node.h"
#include "Level/Sidewalk.h"
#include "Physics/Physics.h"
#include "Sound/Sound.h"
#include "platform/novodex/NxActor.h"

namespace {

typedef ConsoleLines Lines;
// Traffic and Walker name the car and pedestrian controller classes so that their STATE_ constants
// read briefly in the case tables below.
typedef CNormalCarController Traffic;
typedef CNormalPedController Walker;

// The one-line level script that SetUp loads; every spawn and SETPOS check below is measured
// against the flat ground it makes.
const char* const GROUND = "Terrain Ground\n";
const D3DXVECTOR3 PLAYER_AT(10.0f, 1.0f, 20.0f);
// Five ahead of the player, who faces +z, on the flat ground.
const D3DXVECTOR3 AHEAD(10.0f, 0.0f, 25.0f);

// Each test gets a freshly loaded level with the player on it and a console wired to a zeroed key
// array. TearDown puts back the globals that the handlers change.
class GameConsoleHandlersTest : public LevelFixture {
protected:
    void SetUp() override
    {
        // Physics starts before the level fixture sets up, and the player's body is created before
        // LoadLevel. The assert after the load checks that the body exists, because SETPOS, GETPOS
        // and the room search all read or move it.
        StartPhysics();
        LevelFixture::SetUp();
        m_Console.Init(nullptr, m_Keys, &m_Keyboard);
        // Saved so that TearDown can undo SETSPEED, and so that scaleKept can tell whether a
        // refused SETSPEED line left the scale alone.
        m_TimeScale = g_Physics.GetTimeScale();
        // Cleared so the SETCONTROLLER test can see that a refused line leaves the camera on
        // nothing.
        g_GameCamera.m_pTarget = nullptr;
        // The GOTO test sets this to null to reach the "No player" answer, so each SetUp points it
        // at the player again.
        g_PlayerActor = &g_Player;
        g_Player.CreatePhysics();
        LoadLevel(GROUND);
        ASSERT_NE(nullptr, g_Player.m_PhysicsObject.m_pActor);
        g_Player.m_Model.SetPosition(&PLAYER_AT);
        // Dead, so that SETHEALTH shows whom it brings back.
        g_Player.m_bAlive = false;
    }
    void TearDown() override
    {
        // Clears missions and unlocked extras, restores the time scale and the camera target, and
        // drops the player's car pointer, which the paint test points at a car on its own stack.
        // All of this happens before the level itself is torn down.
        g_MissionManager.Clear();
        g_UnlockedExtras.clear();
        g_Physics.SetTimeScale(m_TimeScale);
        g_GameCamera.m_pTarget = nullptr;
        g_Player.m_pCar = nullptr;
        LevelFixture::TearDown();
        // The pedestrian test loads two nodes into this global list, so the list is emptied after
        // every test.
        g_SidewalkNodes.Clear();
    }

    // The lines a run wrote, from its echo to the fresh line.
    Lines Run(const std::string& line) { return RunConsoleLine(m_Console, line); }
    // Builds the expected output of a refused line: the echo, any lines the handler printed,
    // "Function returned false", then the empty fresh line. For example, Failed("SET SPAWN",
    // {"**Invalid SPAWN Command**"}) gives four lines.
    static Lines Failed(const std::string& line, const Lines& printed)
    {
        Lines lines{line};
        lines.insert(lines.end(), printed.begin(), printed.end());
        lines.push_back("Function returned false");
        lines.push_back("");
        return lines;
    }
    // Builds the same shape for a success, with "<name> set successfully" in place of the failure
    // line. For example, Succeeded("SET GETPOS", "GETPOS", {"10.0000 1.0000 20.0000"}) gives the
    // echo, the coordinates, "GETPOS set successfully" and "".
    static Lines Succeeded(const std::string& line, const std::string& name, const Lines& printed = {})
    {
        Lines lines{line};
        lines.insert(lines.end(), printed.begin(), printed.end());
        lines.push_back(name + " set successfully");
        lines.push_back("");
        return lines;
    }

    // A zeroed key-state array of KEY_COUNT entries, handed to the console together with the
    // keyboard in SetUp.
    BYTE m_Keys[CFullKeyboard::KEY_COUNT] = {};
    CFullKeyboard m_Keyboard;
    CConsole m_Console;
    float m_TimeScale = 0.0f;
};

// Compares each component with EXPECT_FLOAT_EQ, which allows a few units in the last place, rather
// than exact vector equality. It is used where a position came back through a matrix row or the
// physics body.
void ExpectNear(const D3DXVECTOR3& expected, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(expected.x, x);
    EXPECT_FLOAT_EQ(expected.y, y);
    EXPECT_FLOAT_EQ(expected.z, z);
}

// The cases run in order on one fixture, so state carries over. SETHEALTH 0 and then 50 leave life
// at 50 with the player alive, and lifeKept expects exactly that after the two refused SETHEALTH
// lines.
TEST_F(GameConsoleHandlersTest, HandlersPrintAndChangeWhatTheyName)
{
    CLevel& level = *m_pLevel;
    struct Case {
        const char* line;
        Lines output;
        std::function<void()> check;
    };
    // Checked after the three refused SETSPEED lines (zero, negative and not a number), all of
    // which come before SETSPEED 2 changes the scale.
    const auto scaleKept = [this] { EXPECT_FLOAT_EQ(m_TimeScale, g_Physics.GetTimeScale()); };
    const auto lifeKept = [] {
        EXPECT_FLOAT_EQ(50.0f, g_Player.m_fCurrentLife);
        EXPECT_TRUE(g_Player.m_bAlive);
    };
    // Exact equality, because a refused SETPOS must leave the model's position untouched.
    const auto placeKept = [] { EXPECT_EQ(PLAYER_AT, g_Player.m_Model.m_vPosition); };
    // Read before any case runs; the SICK case captures it by value and compares the flags after
    // its refused line.
    const uint32_t debugFlags = g_Game.m_DebugFlags;
    const Case cases[] = {
        {"SET SETSPEED 0", Failed("SET SETSPEED 0", {}), scaleKept},
        {"SET SETSPEED -1", Failed("SET SETSPEED -1", {}), scaleKept},
        {"SET SETSPEED FAST", Failed("SET SETSPEED FAST", {}), scaleKept},
        {"SET SETSPEED 2", Succeeded("SET SETSPEED 2", "SETSPEED"),
         [] { EXPECT_FLOAT_EQ(2.0f, g_Physics.GetTimeScale()); }},
        {"SET SETHEALTH 0", Succeeded("SET SETHEALTH 0", "SETHEALTH"),
         [] {
             // SETHEALTH 0 reports success, but the player, who has been dead since SetUp, stays
             // dead.
             EXPECT_FLOAT_EQ(0.0f, g_Player.m_fCurrentLife);
             EXPECT_FALSE(g_Player.m_bAlive) << "no life, not alive";
         }},
        {"SET SETHEALTH 50", Succeeded("SET SETHEALTH 50", "SETHEALTH"), lifeKept},
        {"SET SETHEALTH", Failed("SET SETHEALTH", {}), lifeKept},
        {"SET SETHEALTH ABC", Failed("SET SETHEALTH ABC", {}), lifeKept},
        {"SET GETPOS", Succeeded("SET GETPOS", "GETPOS", {"10.0000 1.0000 20.0000"}), [] {}},
        {"SET CCOLOR 1 0 0", Failed("SET CCOLOR 1 0 0", {"Your not in a car"}), [] {}},
        {"SET CCOLOR R G B", Failed("SET CCOLOR R G B", {"Invalid Color fool"}), [] {}},
        {"SET SICK ABC", Failed("SET SICK ABC", {"Invalid integer"}),
         [=] { EXPECT_EQ(debugFlags, g_Game.m_DebugFlags); }},
        {"SET SETVOLUME LOUD", Failed("SET SETVOLUME LOUD", {}),
         [] { EXPECT_EQ(CSound::MAX_VOLUME, g_Sound.GetSfxVolume()); }},
        {"SET GRAVITY 0 -20 0", Failed("SET GRAVITY 0 -20 0", {"Simulator does not exist"}), [] {}},
        {"SET GRAVITY X", Failed("SET GRAVITY X", {}), [] {}},
        {"SET GETPHYSICINFO", Succeeded("SET GETPHYSICINFO", "GETPHYSICINFO", {"Simulator does not exist"}), [] {}},
        {"SET SPAWN CAR", Failed("SET SPAWN CAR", {"**Invalid AI CREATE CAR type**"}), [] {}},
        {"SET SPAWN CAR TRACTOR", Failed("SET SPAWN CAR TRACTOR", {"**Unknown Car type**"}),
         [&] { EXPECT_TRUE(level.GetActiveCars().empty()); }},
        {"SET SPAWN TRACTOR", Failed("SET SPAWN TRACTOR", {}),
         [&] {
             // TRACTOR names neither a level object nor a weapon, so both lists stay empty and the
             // handler prints nothing of its own.
             EXPECT_TRUE(level.GetActiveObjects().empty());
             EXPECT_TRUE(level.GetWeapons().empty());
         }},
        {"SET SPAWN", Failed("SET SPAWN", {"**Invalid SPAWN Command**"}), [] {}},
        {"SET SPAWN CAR BUGGY 1 NAN 2", Failed("SET SPAWN CAR BUGGY 1 NAN 2", {}),
         [&] { EXPECT_TRUE(level.GetActiveCars().empty()); }},
        {"SET SPAWN CAR BUGGY 1E30 1E30 1E30",
         Failed("SET SPAWN CAR BUGGY 1E30 1E30 1E30", {"**Spawn point outside the town**"}),
         [&] { EXPECT_TRUE(level.GetActiveCars().empty()); }},
        {"SET SPAWN BOX 1500 0 0", Failed("SET SPAWN BOX 1500 0 0", {"**Spawn point outside the town**"}),
         [&] { EXPECT_TRUE(level.GetActiveObjects().empty()); }},
        {"SET SPAWN GUN 0 1E30 0", Failed("SET SPAWN GUN 0 1E30 0", {"**Spawn point outside the town**"}),
         [&] { EXPECT_TRUE(level.GetWeapons().empty()); }},
        // The ground, and the town, end at its walls: here 0 and 128 on x and z.
        {"SET SPAWN CAR BUGGY -20 5 20",
         Failed("SET SPAWN CAR BUGGY -20 5 20", {"**Spawn point outside the town**"}),
         [&] { EXPECT_TRUE(level.GetActiveCars().empty()); }},
        {"SET SPAWN BOX 20 1 140", Failed("SET SPAWN BOX 20 1 140", {"**Spawn point outside the town**"}),
         [&] { EXPECT_TRUE(level.GetActiveObjects().empty()); }},
        {"SET SPAWN GUN 129 0 20", Failed("SET SPAWN GUN 129 0 20", {"**Spawn point outside the town**"}),
         [&] { EXPECT_TRUE(level.GetWeapons().empty()); }},
        {"SET SETPOS INF 0 0", Failed("SET SETPOS INF 0 0", {}), placeKept},
        {"SET SETPOS A B C", Failed("SET SETPOS A B C", {}), placeKept},
        {"SET SETPOS 1 2", Failed("SET SETPOS 1 2", {}), placeKept},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE tags any failure with the console line. Each check runs after its line, so
        // it sees what that handler did or left alone.
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.output, Run(c.line));
        c.check();
    }
}

TEST_F(GameConsoleHandlersTest, SetPosMovesTheModelAndThePhysicsActor)
{
    // SETPOS must move both the model, compared exactly, and the physics body, compared by
    // component because it comes back as NxVec3 floats. GETPOS then reads the new place back.
    const D3DXVECTOR3 to(40.0f, 3.5f, 60.0f);
    EXPECT_EQ(Succeeded("SET SETPOS 40 3.5 60", "SETPOS"), Run("SET SETPOS 40 3.5 60"));
    EXPECT_EQ(to, g_Player.m_Model.m_vPosition);
    const NxVec3 body = g_Player.m_PhysicsObject.m_pActor->getGlobalPosition();
    ExpectNear(to, body.x, body.y, body.z);
    EXPECT_EQ(Succeeded("SET GETPOS", "GETPOS", {"40.0000 3.5000 60.0000"}), Run("SET GETPOS"));
}

// Beyond the ground's walls (0 to 128 here), or so near one that the body
// would stand in it, the player would fall out of the world: refused as a
// spawn there is, the player and his body left where they were.
TEST_F(GameConsoleHandlersTest, SetPosRefusesAPlaceOutsideTheTown)
{
    // The body is placed at PLAYER_AT first, so that after each refused line both the model and
    // the body can be compared with the old place. The four lines try far out on x, far out on -z,
    // 0.1 from the wall at x = 0, and a huge y.
    g_Player.m_PhysicsObject.m_pActor->setGlobalPosition(NxVec3(PLAYER_AT.x, PLAYER_AT.y, PLAYER_AT.z));
    for (const char* line : {"SET SETPOS 1500 0 0", "SET SETPOS 40 0 -1600", "SET SETPOS 0.1 1 40",
                             "SET SETPOS 40 1E30 60"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Failed(line, {"**Spawn point outside the town**"}), Run(line));
        EXPECT_EQ(PLAYER_AT, g_Player.m_Model.m_vPosition);
        const NxVec3 body = g_Player.m_PhysicsObject.m_pActor->getGlobalPosition();
        ExpectNear(PLAYER_AT, body.x, body.y, body.z);
    }
}

TEST_F(GameConsoleHandlersTest, GetPosInACarPrintsTheSeatsPlace)
{
    // ASSERT, because the rest of the test needs this car. The first car spawned on a fresh level
    // is index 0.
    ASSERT_EQ(Succeeded("SET SPAWN CAR BUGGY 30 2 40", "SPAWN", {"Car Index: 0"}), Run("SET SPAWN CAR BUGGY 30 2 40"));
    g_Player.EnterCar(m_pLevel->GetActiveCars().back());
    // The level update runs before the driver seat is read. The last check makes sure the seat is
    // not at the origin, so a match with GETPOS against a zero matrix would not count.
    m_pLevel->Update();
    const D3DXMATRIX& seat = *g_Player.m_pCar->GetDriverSeat();
    char expected[64];
    // Formatted the way GETPOS prints, with %.4f, from the seat's translation row _41 to _43.
    std::snprintf(expected, sizeof expected, "%.4f %.4f %.4f", seat._41, seat._42, seat._43);
    EXPECT_EQ(Succeeded("SET GETPOS", "GETPOS", {expected}), Run("SET GETPOS"));
    EXPECT_NE("0.0000 0.0000 0.0000", std::string(expected));
}

TEST_F(GameConsoleHandlersTest, SpawnCarAddsACarAheadOrWhereTold)
{
    CLevel& level = *m_pLevel;
    // With no coordinates the car goes to AHEAD, (10, 0, 25), five units in front of the player,
    // who faces +z. The spawn matrix's translation row holds that point.
    EXPECT_EQ(Succeeded("SET SPAWN CAR BUGGY", "SPAWN", {"Car Index: 0"}), Run("SET SPAWN CAR BUGGY"));
    ASSERT_EQ(1u, level.GetActiveCars().size());
    const CCar* ahead = level.GetActiveCars().back();
    ExpectNear(AHEAD, ahead->m_matSpawn._41, ahead->m_matSpawn._42, ahead->m_matSpawn._43);
    EXPECT_NE(nullptr, ahead->m_PhysicsObject.m_pActor);
    EXPECT_TRUE(ahead->m_bInWorld);

    // The second car gets index 1, and given coordinates are used as they are.
    EXPECT_EQ(Succeeded("SET SPAWN CAR BUGGY 30 2 40", "SPAWN", {"Car Index: 1"}), Run("SET SPAWN CAR BUGGY 30 2 40"));
    ASSERT_EQ(2u, level.GetActiveCars().size());
    const CCar* told = level.GetActiveCars().back();
    ExpectNear(D3DXVECTOR3(30.0f, 2.0f, 40.0f), told->m_matSpawn._41, told->m_matSpawn._42, told->m_matSpawn._43);
    // A level update after the spawns shows that the level keeps both console cars in its list.
    level.Update();
    EXPECT_EQ(2u, level.GetActiveCars().size()) << "the level keeps what the console spawned";
}

// A car whose box reaches below its origin starts with the box's bottom on
// the ground, or on the place given: sunk in the ground, Gas could not move it.
TEST_F(GameConsoleHandlersTest, ASpawnedCarRestsOnItsBox)
{
    // Matches the y of BoxMin in the collision script below. The expected spawn height is the
    // ground y minus boxBottom: 0 + 0.5 for AHEAD, and 2 + 0.5 for "30 2 40".
    const float boxBottom = -0.5f;
    // The car asset is named BoxCar in its script, but the console line types BOXCAR and the spawn
    // still finds it.
    m_Dir.Write("Scripts/Collision/BoxCar.txt", "Radius 2.5\nStart\nBoxMin -1 -0.5 -2\nBoxMax 1 1 2\nEndBox\n");
    m_Dir.Write("Scripts/BoxCars.txt",
                "Car BoxCar Asset_Type Game Body Empty CollisionData Scripts\\Collision\\BoxCar.txt\n");
    LoadAssetsFromScript<CCar>("Scripts\\BoxCars.txt");
    const struct {
        const char* line;
        D3DXVECTOR3 ground;
    } cases[] = {{"SET SPAWN CAR BOXCAR", AHEAD}, {"SET SPAWN CAR BOXCAR 30 2 40", D3DXVECTOR3(30.0f, 2.0f, 40.0f)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ("SPAWN set successfully", Run(c.line).at(2));
        const CCar* car = m_pLevel->GetActiveCars().back();
        ExpectNear(c.ground - D3DXVECTOR3(0.0f, boxBottom, 0.0f), car->m_matSpawn._41, car->m_matSpawn._42,
                   car->m_matSpawn._43);
    }
}

// Far from the origin a body's bound rounds to a point: beside a body there
// the search for room cannot step, and finds none. The console no longer
// puts the player out there, so the test does.
TEST_F(GameConsoleHandlersTest, NoRoomIsFoundBesideABodyWhereTheSearchCannotStep)
{
    // Both the model and the body are moved to 1e30 on every axis, a place SETPOS now refuses, so
    // the room search can be called next to a body out there.
    const D3DXVECTOR3 faraway(1e30f, 1e30f, 1e30f);
    g_Player.m_Model.SetPosition(&faraway);
    g_Player.m_PhysicsObject.m_pActor->setGlobalPosition(NxVec3(faraway.x, faraway.y, faraway.z));
    D3DXVECTOR3 low;
    D3DXVECTOR3 high;
    // Fills low and high with the corners of a body's box, which is the size that FindRoomToSpawn
    // is asked to make room for at the same far point.
    CGameActor::GetBodyBounds(low, high);
    D3DXMATRIX placement;
    D3DXMatrixTranslation(&placement, 1e30f, 1e30f, 1e30f);
    D3DXVECTOR3 shift;
    EXPECT_FALSE(m_pLevel->FindRoomToSpawn(low, high, placement, shift));
}

TEST_F(GameConsoleHandlersTest, SpawnPlacesALevelObjectOrAWeaponByName)
{
    CLevel& level = *m_pLevel;
    // A BOX at explicit coordinates is placed exactly there, in the world, not hidden and with a
    // physics body. The handler prints no line of its own.
    EXPECT_EQ(Succeeded("SET SPAWN BOX 30 0 40", "SPAWN"), Run("SET SPAWN BOX 30 0 40"));
    ASSERT_EQ(1u, level.GetActiveObjects().size());
    const CLevelObject* box = level.GetActiveObjects().back();
    EXPECT_EQ(D3DXVECTOR3(30.0f, 0.0f, 40.0f), box->GetPosition());
    EXPECT_TRUE(box->m_u8InWorld);
    EXPECT_FALSE(box->m_u8Hidden);
    EXPECT_NE(nullptr, box->m_PhysicsObject.m_pActor);

    // A GUN with no coordinates lies at AHEAD raised by 0.5, at (10, 0.5, 25).
    EXPECT_EQ(Succeeded("SET SPAWN GUN", "SPAWN"), Run("SET SPAWN GUN"));
    ASSERT_EQ(1u, level.GetWeapons().size());
    const D3DXMATRIX& lying = level.GetWeapons().back()->m_matPos;
    ExpectNear(AHEAD + D3DXVECTOR3(0.0f, 0.5f, 0.0f), lying._41, lying._42, lying._43);
}

TEST_F(GameConsoleHandlersTest, CarIndexPaintsOnlyFromTheLevelsTable)
{
    // A car on the stack becomes the player's car so that the paint handlers have something to
    // paint; TearDown clears the pointer before the car goes out of scope.
    CCar car;
    g_Player.m_pCar = &car;
    // The test table holds one paint.
    EXPECT_EQ(Succeeded("SET CINDEX 0", "CINDEX"), Run("SET CINDEX 0"));
    // Index 1 is one past the test table's single paint, so it is refused with the same message as
    // an unreadable CCOLOR.
    EXPECT_EQ(Failed("SET CINDEX 1", {"Invalid Color fool"}), Run("SET CINDEX 1"));
    // The same CCOLOR line that the first test saw refused with no car now succeeds.
    EXPECT_EQ(Succeeded("SET CCOLOR 1 0 0", "CCOLOR"), Run("SET CCOLOR 1 0 0"));
}

// A failed command leaves the camera on what it followed.
TEST_F(GameConsoleHandlersTest, SetControllerFollowsAnAgentsActorAndThePlayerAgain)
{
    CLevel& level = *m_pLevel;
    // AddAgent gives agent 0 no actor, so SETCONTROLLER 0 is refused and the camera stays on
    // nothing.
    CAIControllerSet* agent = level.AddAgent();
    EXPECT_EQ(Failed("SET SETCONTROLLER 0", {"**Invalid AI ENTITY Index**"}), Run("SET SETCONTROLLER 0"))
        << "an agent without a person to follow";
    EXPECT_EQ(nullptr, g_GameCamera.m_pTarget);
    // Registers an actor named Walker; release hands ownership to the asset manager, and
    // CreatePedestrian finds it as WALKER.
    auto walker = std::make_unique<CGameActor>();
    walker->m_Name = "Walker";
    g_AssetManager.AddAsset(walker.release());
    ASSERT_TRUE(agent->CreatePedestrian("WALKER", &PLAYER_AT));
    const CGameActor& driver = *agent->GetActor();
    EXPECT_EQ(Succeeded("SET SETCONTROLLER 0", "SETCONTROLLER"), Run("SET SETCONTROLLER 0"));
    // For a pedestrian, the camera follows the actor's object matrix.
    EXPECT_EQ(&driver.m_Model.m_matObject, g_GameCamera.m_pTarget);
    // Index 1 is past the only agent and X is not a number; both get the same refusal and the
    // camera keeps its target.
    for (const char* line : {"SET SETCONTROLLER 1", "SET SETCONTROLLER X"}) {
        EXPECT_EQ(Failed(line, {"**Invalid AI ENTITY Index**"}), Run(line));
        EXPECT_EQ(&driver.m_Model.m_matObject, g_GameCamera.m_pTarget);
    }
    // With no index, the camera goes back to the player.
    EXPECT_EQ(Succeeded("SET SETCONTROLLER", "SETCONTROLLER"), Run("SET SETCONTROLLER"));
    EXPECT_EQ(&g_Player.m_Model.m_matObject, g_GameCamera.m_pTarget);

    // The camera follows the agent again, so the RESTART check shows that deleting the agents
    // moves the camera back to the player.
    EXPECT_EQ(Succeeded("SET SETCONTROLLER 0", "SETCONTROLLER"), Run("SET SETCONTROLLER 0"));
    EXPECT_EQ(Succeeded("SET RESTART", "RESTART"), Run("SET RESTART"));
    EXPECT_TRUE(level.GetAgents().empty());
    EXPECT_EQ(&g_Player.m_Model.m_matObject, g_GameCamera.m_pTarget) << "not the deleted agent's";
}

// Looks at what its main script placed on every update, as the town's
// missions look at their objects and cars.
class WatchingMission : public CMission {
public:
    // Called on each update of the mission. It adds one per spawned object that is in the world,
    // so with one box in the world for 60 updates the count reaches 60.
    int Update() override
    {
        for (const CLevelObject* object : GetSpawnedObjects())
            m_iSeenInWorld += object->m_u8InWorld;
        return MISSION_RUNNING;
    }

    int m_iSeenInWorld = 0;
};

// The factory registered with the mission manager; RESTART builds its fresh mission through it.
std::unique_ptr<CMission> MakeWatching()
{
    return std::make_unique<WatchingMission>();
}

// The reload deletes what the running mission placed: the mission starts
// over as a fresh copy that placed its own in the new level. The extras
// come back too.
TEST_F(GameConsoleHandlersTest, RestartStartsTheRunningMissionOverOnTheReloadedLevel)
{
    // Registers a pistol weapon and grants it with SpawnItem. After RESTART the level must hold
    // exactly this one weapon, and the extras list must name it once.
    m_Dir.Write("Scripts/ExtraWeapons.txt", "Weapon pistol Asset_Type Game\n");
    LoadAssetsFromScript<CWeapon>("Scripts\\ExtraWeapons.txt");
    g_UnlockedExtras.clear();
    ASSERT_NE(nullptr, SpawnItem("pistol"));
    // The mission starts at the player's own place, 10 1 20, within radius 3, and its start file
    // places one box at 12 1 20. The asserts below check that one manager update leaves a current
    // mission with that box spawned.
    m_Dir.Write("Scripts/Mission/WatchPre.txt",
                "MissionStartPos 10 1 20\nStartingRadius 3\nMissionStartFile Scripts\\Mission\\Watch.txt\n");
    m_Dir.Write("Scripts/Mission/Watch.txt", "LevelObject Box Orientation " + At(12, 1, 20) + "\n");
    g_MissionManager.AddMissionClass({"Watch", &MakeWatching, false});
    g_MissionManager.CreateMission("Watch");
    g_Player.m_Model.UpdateWorldMatrix();
    PlaceViewer(10, 20);
    g_MissionManager.Update();
    const CMission* old = g_MissionManager.GetCurrentMission();
    ASSERT_NE(nullptr, old);
    ASSERT_EQ(1u, old->GetSpawnedObjects().size());

    EXPECT_EQ(Succeeded("SET RESTART", "RESTART"), Run("SET RESTART"));
    // The cast checks that the new mission came from the same factory; the pointer differs from
    // the old one and the manager lists only one mission.
    auto* fresh = dynamic_cast<WatchingMission*>(g_MissionManager.GetCurrentMission());
    ASSERT_NE(nullptr, fresh);
    EXPECT_NE(old, fresh);
    EXPECT_EQ(1u, g_MissionManager.GetMissionCount()) << "the fresh copy alone is listed";
    ASSERT_EQ(1u, fresh->GetSpawnedObjects().size());
    EXPECT_EQ(fresh->GetSpawnedObjects()[0], m_pLevel->GetActiveObjects().back()) << "in the reloaded level";
    // Each level update drives the current mission once. A count equal to frames means the fresh
    // mission's box was in the world on every one of the 60 updates.
    const int frames = 60;
    for (int frame = 0; frame < frames; ++frame)
        m_pLevel->Update();
    EXPECT_EQ(fresh, g_MissionManager.GetCurrentMission());
    EXPECT_EQ(frames, fresh->m_iSeenInWorld);
    ASSERT_EQ(1u, m_pLevel->GetWeapons().size()) << "the pistol granted again";
    EXPECT_EQ("pistol", m_pLevel->GetWeapons().front()->GetName());
    EXPECT_EQ(std::vector<std::string>{"pistol"}, g_UnlockedExtras);
}

TEST_F(GameConsoleHandlersTest, SetWarningSetsTheWantedLevelUpToTheMaximum)
{
    // Saved and restored at the end. The maximum is set to 6 so that SETWARNING 9 is held to 6,
    // while 2 is kept as given. The test expects the third line to leave the level at 0.
    const float saved = g_CrimeFile.MaxWantedLevel;
    g_CrimeFile.MaxWantedLevel = 6.0f;
    const struct {
        const char* line;
        float level;
    } cases[] = {{"SET SETWARNING 2", 2.0f}, {"SET SETWARNING 9", 6.0f}, {"SET SETWARNING 0XFFFFFFFF", 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Succeeded(c.line, "SETWARNING"), Run(c.line));
        EXPECT_FLOAT_EQ(c.level, g_Player.m_fWantedLevel);
    }
    // Set to 3 first, so the check can show that the refused line changed nothing.
    g_Player.m_fWantedLevel = 3.0f;
    EXPECT_EQ(Failed("SET SETWARNING X", {}), Run("SET SETWARNING X"));
    EXPECT_FLOAT_EQ(3.0f, g_Player.m_fWantedLevel);
    g_CrimeFile.MaxWantedLevel = saved;
}

// The AI command on a level whose road list is empty; its cars are driven
// by the actor "LIZARD".
void PrepareAgents()
{
    g_RoadNodes.Clear();
    // The AI spawn lines name LIZARD, and they find this actor named Lizard.
    auto driver = std::make_unique<CGameActor>();
    driver->m_Name = "Lizard";
    g_AssetManager.AddAsset(driver.release());
}

// Dereferences the agent's car controller without a check, so it is only called for agents that
// drive a car.
CNormalCarController& Driver(const CLevel& level, int agent)
{
    return *level.GetAgent(agent)->GetCarController();
}

TEST_F(GameConsoleHandlersTest, AIMalformedLinesPrintTheirMessagesAndSpawnNothing)
{
    // Agent 0 drives a car and agent 1 has nothing. After every malformed line, the test expects
    // two agents, one car and agent 0 still idle: no case spawns anything or moves the car.
    PrepareAgents();
    ASSERT_EQ(Succeeded("SET AI SPAWN CAR BUGGY 30 0 40", "AI", {"AI Entity Index: 0 Car Index: 0"}),
              Run("SET AI SPAWN CAR BUGGY 30 0 40"));
    m_pLevel->AddAgent(); // agent 1: nothing to drive with
    const struct {
        const char* line;
        bool succeeds;
        const char* message;
    } cases[] = {
        {"SET AI", false, "**Invalid AI Command**"},
        {"SET AI SPAWN", false, "**Invalid AI SPAWN Command**"},
        {"SET AI ADD BUS", true, "**Unknown AI SPAWN Command**"},
        {"SET AI SPAWN CAR", false, "**Invalid AI SPAWN CAR type**"},
        {"SET AI CREATE PED", false, "**Invalid AI SPAWN PED type**"},
        {"SET AI SPAWN CAR TRACTOR 1 0 1", false, "**Invalid AI ENTITY**"},
        {"SET AI SPAWN PED NOBODY 1 0 1", false, "**Invalid AI ENTITY**"},
        {"SET AI SPAWN CAR BUGGY 1 NAN 2", false, nullptr},
        {"SET AI SPAWN CAR BUGGY 1E30 1E30 1E30", false, "**Spawn point outside the town**"},
        {"SET AI SPAWN PED LIZARD 0 0 -1600", false, "**Spawn point outside the town**"},
        {"SET AI SPAWN CAR BUGGY 150 0.5 40", false, "**Spawn point outside the town**"},
        // On the ground, but with half the body in the wall along x = 0.
        {"SET AI SPAWN PED LIZARD 0.1 0 40", false, "**Spawn point outside the town**"},
        {"SET AI CAR 2 STATE 0", false, "**Invalid AI ENTITY Index**"},
        {"SET AI CAR 1 STATE 0", false, "**Invalid AI CAR CONTROLLER**"},
        {"SET AI CAR 0", false, "**Invalid AI CAR CONTROLLER Command**"},
        {"SET AI CAR 0 GOTO NODE", false, "**Invalid AI CAR CONTROLLER GOTO NODE Index**"},
        {"SET AI CAR 0 GOTO NODE 0", false, "**Invalid AI CAR CONTROLLER GOTO NODE Index**"},
        {"SET AI CAR 0 GOTO 1 2", false, nullptr},
        {"SET AI CAR 0 STATE", false, "**Invalid AI CAR CONTROLLER STATE String**"},
        {"SET AI CAR 0 STATE 7", false, "**Invalid AI CAR CONTROLLER STATE Index**"},
        {"SET AI CAR 0 STATE PARKED", false, "**Invalid AI CAR CONTROLLER STATE Index**"},
        {"SET AI CAR 0 FLY", true, "****Unknown AI CAR CONTROLLER Command**"},
        {"SET AI FLY", true, "**Unknown AI Command**"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A null message means the handler prints no line of its own before the result line.
        const Lines printed = c.message != nullptr ? Lines{c.message} : Lines{};
        EXPECT_EQ(c.succeeds ? Succeeded(c.line, "AI", printed) : Failed(c.line, printed), Run(c.line));
        EXPECT_EQ(2u, m_pLevel->GetAgents().size());
        EXPECT_EQ(1u, m_pLevel->GetActiveCars().size());
        EXPECT_EQ(Traffic::STATE_IDLE, Driver(*m_pLevel, 0).GetState());
    }
    // The console types in upper case; a state's name is matched exactly.
    CLineRing output;
    // Calls ConAI directly with the text after "AI" in lower case, skipping the console's upper
    // case. The handler's message is then the current line of output.
    std::string lowerCase = "CAR 0 STATE idle";
    EXPECT_FALSE(ConAI(lowerCase, output));
    EXPECT_EQ("**Invalid AI CAR CONTROLLER STATE Index**", output.Current());
}

// Every line the AI command answers for a pedestrian, in order on one
// pedestrian (agent 0, the last spawned) beside an agent with no one to
// command, on two sidewalk nodes.
TEST_F(GameConsoleHandlersTest, AIPedLinesPrintTheirMessagesAndSendThePedestrian)
{
    PrepareAgents();
    // Two sidewalk nodes, at (5, 0, 5) and (5, 0, 30), each linked to the other. Node 1 is the
    // node1 target that GOTO NODE 1 sends the pedestrian to.
    m_Dir.Write("Scripts/Levels/ModernSidewalkNodes.txt", "NumberOfNodes 2\n"
                                                          "SidewalkNode 0\nPosition 5 0 5\nNumberOfConnections 1\n"
                                                          "ConnectedNodes 1\n"
                                                          "SidewalkNode 1\nPosition 5 0 30\nNumberOfConnections 1\n"
                                                          "ConnectedNodes 0\n");
    g_SidewalkNodes.Load();
    g_SidewalkNodes.LinkNodes();
    ASSERT_EQ(2u, g_SidewalkNodes.GetNodeCount());
    ASSERT_EQ(Succeeded("SET AI SPAWN PED LIZARD 30 0 40", "AI", {"AI Entity Index: 0"}),
              Run("SET AI SPAWN PED LIZARD 30 0 40"));
    m_pLevel->AddAgent(); // agent 1: no pedestrian
    // The reference is held across all cases, and its state is read after each line.
    const Walker& walker = *m_pLevel->GetAgent(0)->GetPedController();
    ASSERT_EQ(Walker::STATE_IDLE, walker.GetState());

    const D3DXVECTOR3 node1(5.0f, 0.0f, 30.0f);
    const D3DXVECTOR3 point(50.0f, 0.0f, 60.0f);
    // (10, 1, 21): PED GOTO with no point targets one unit in front of the player, where CAR GOTO
    // uses five.
    const D3DXVECTOR3 aheadOfPlayer = PLAYER_AT + D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    const struct {
        const char* line;
        bool succeeds;
        const char* message;
        // The state expected after the line. The cases share one pedestrian, so each starts from
        // whatever the line before it left.
        int state;
        // The target it walks to after the line; null: none checked.
        const D3DXVECTOR3* target;
    } cases[] = {
        {"SET AI PED 2 STATE 0", false, "**Invalid AI ENTITY Index**", Walker::STATE_IDLE, nullptr},
        {"SET AI PED 1 STATE 0", false, "**Invalid AI CAR CONTROLLER**", Walker::STATE_IDLE, nullptr},
        {"SET AI PED 0", false, "**Invalid AI PED CONTROLLER Command**", Walker::STATE_IDLE, nullptr},
        {"SET AI PED 0 GOTO NODE", false, "**Invalid AI PED CONTROLLER GOTO NODE Index**", Walker::STATE_IDLE, nullptr},
        {"SET AI PED 0 GOTO NODE 2", false, "**Invalid AI PED CONTROLLER GOTO NODE Index**", Walker::STATE_IDLE,
         nullptr},
        {"SET AI PED 0 GOTO NODE -1", false, "**Invalid AI PED CONTROLLER GOTO NODE Index**", Walker::STATE_IDLE,
         nullptr},
        {"SET AI PED 0 GOTO 1 2", false, nullptr, Walker::STATE_IDLE, nullptr},
        {"SET AI PED 0 STATE", false, "**Invalid AI PED CONTROLLER STATE String**", Walker::STATE_IDLE, nullptr},
        {"SET AI PED 0 STATE 13", false, "**Invalid AI PED CONTROLLER STATE Index**", Walker::STATE_IDLE, nullptr},
        {"SET AI PED 0 STATE SWIMMING", false, "**Invalid AI PED CONTROLLER STATE Index**", Walker::STATE_IDLE,
         nullptr},
        {"SET AI PED 0 FLY", true, "****Unknown AI PED CONTROLLER Command**", Walker::STATE_IDLE, nullptr},
        {"SET AI PED 0 GOTO NODE 1", true, nullptr, Walker::STATE_WALKING, &node1},
        {"SET AI PED 0 STATE IDLE", true, "****State Set to IDLE**", Walker::STATE_IDLE, &node1},
        {"SET AI PED 0 GOTO 50 0 60", true, nullptr, Walker::STATE_WALKING, &point},
        {"SET AI PED STATE 0", true, "****State Set to IDLE**", Walker::STATE_IDLE, &point},
        {"SET AI PED GOTO", true, nullptr, Walker::STATE_WALKING, &aheadOfPlayer},
        {"SET AI PED 0 STATE TURNING_180", true, "****State Set to TURNING_180**", Walker::STATE_TURNING_180,
         nullptr},
        {"SET AI PED 0 STATE 12", true, "****State Set to TURNING_360**", Walker::STATE_TURNING_360, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Lines printed = c.message != nullptr ? Lines{c.message} : Lines{};
        EXPECT_EQ(c.succeeds ? Succeeded(c.line, "AI", printed) : Failed(c.line, printed), Run(c.line));
        EXPECT_EQ(c.state, walker.GetState());
        // The state must already be set when the handler returns, with nothing waiting to be
        // applied on a later update.
        EXPECT_FALSE(walker.IsChangePending()) << "in the state before the pedestrian's next update";
        if (c.target != nullptr) {
            ASSERT_NE(nullptr, walker.GetTarget());
            EXPECT_EQ(*c.target, *walker.GetTarget());
        }
    }
    EXPECT_EQ(2u, m_pLevel->GetAgents().size());
    // STATE lines changed the state, but the sidewalk node chosen by GOTO NODE 1 stays set.
    EXPECT_EQ(g_SidewalkNodes.GetNode(1), walker.GetSidewalkNode()) << "GOTO NODE set the node";
}

TEST_F(GameConsoleHandlersTest, AISpawnedCarJoinsTheLevelAndTakesItsCommands)
{
    PrepareAgents();
    // The first car has coordinates and the second goes to AHEAD; the entity and car indexes count
    // up together, 0 and then 1.
    ASSERT_EQ(Succeeded("SET AI SPAWN CAR BUGGY 30 0 40", "AI", {"AI Entity Index: 0 Car Index: 0"}),
              Run("SET AI SPAWN CAR BUGGY 30 0 40"));
    ASSERT_EQ(Succeeded("SET AI SPAWN CAR BUGGY", "AI", {"AI Entity Index: 1 Car Index: 1"}),
              Run("SET AI SPAWN CAR BUGGY"));
    const CCar* car = m_pLevel->GetActiveCars().back();
    ASSERT_EQ(m_pLevel->GetAgent(1)->GetCar(), car);
    EXPECT_EQ(&Driver(*m_pLevel, 1), car->GetController());
    EXPECT_TRUE(car->m_bInWorld);
    ExpectNear(AHEAD, car->m_matSpawn._41, car->m_matSpawn._42, car->m_matSpawn._43);
    EXPECT_EQ(Succeeded("SET SETCONTROLLER 1", "SETCONTROLLER"), Run("SET SETCONTROLLER 1"));
    EXPECT_EQ(&m_pLevel->GetAgent(1)->GetActor()->m_Model.m_matWorld, g_GameCamera.m_pTarget)
        << "the driver in the world, not on its seat";

    // STATE by number and by name alike; without an index, the last spawn.
    // The driver is in the state at once: its next update cannot ask for
    // another over it.
    for (const char* line : {"SET AI CAR 0 STATE 5", "SET AI CAR STATE DRIVING_TO_NODE"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Succeeded(line, "AI", {"****State Set to DRIVING_TO_NODE**"}), Run(line));
    }
    EXPECT_EQ(Traffic::STATE_DRIVING_TO_NODE, Driver(*m_pLevel, 0).GetState());
    EXPECT_EQ(Traffic::STATE_DRIVING_TO_NODE, Driver(*m_pLevel, 1).GetState());
    EXPECT_EQ(Run("SET AI CAR 0 STATE IDLE").at(1), Run("SET AI CAR 0 STATE 0").at(1));
    EXPECT_EQ(Traffic::STATE_IDLE, Driver(*m_pLevel, 0).GetState());
    EXPECT_FALSE(Driver(*m_pLevel, 0).IsChangePending()) << "in the state before the driver's next update";

    // A GOTO to a point sets the target, a speed limit of 35 and the DRIVING_TO_POS state.
    EXPECT_EQ(Succeeded("SET AI CAR 0 GOTO 50 0 60", "AI"), Run("SET AI CAR 0 GOTO 50 0 60"));
    EXPECT_EQ(D3DXVECTOR3(50.0f, 0.0f, 60.0f), *Driver(*m_pLevel, 0).GetTarget());
    EXPECT_EQ(35.0f, *Driver(*m_pLevel, 0).GetSpeedLimit()) << "already squared";
    EXPECT_EQ(Traffic::STATE_DRIVING_TO_POS, Driver(*m_pLevel, 0).GetState());
    EXPECT_EQ(Succeeded("SET AI CAR 0 GOTO", "AI"), Run("SET AI CAR 0 GOTO"));
    // (10, 1, 25) is PLAYER_AT moved five along +z, which equals AHEAD raised by 1.
    EXPECT_EQ(AHEAD + D3DXVECTOR3(0.0f, 1.0f, 0.0f), *Driver(*m_pLevel, 0).GetTarget()) << "5 ahead of the player";
    // With no player the GOTO with no point is refused; SetUp restores the pointer for the next
    // test.
    g_PlayerActor = nullptr;
    EXPECT_EQ(Failed("SET AI CAR 0 GOTO", {"No player"}), Run("SET AI CAR 0 GOTO"));
    m_pLevel->Update();
    EXPECT_EQ(2u, m_pLevel->GetActiveCars().size()) << "the level keeps and drives what the console spawned";

    // An agent before it leaves the list, as pooled agents do: without an
    // index the line still reaches the last spawn, now agent 0.
    ASSERT_TRUE(m_pLevel->RemoveAgent(m_pLevel->GetAgent(0)));
    EXPECT_EQ(Succeeded("SET AI CAR STATE 5", "AI", {"****State Set to DRIVING_TO_NODE**"}), Run("SET AI CAR STATE 5"));
    EXPECT_EQ(Traffic::STATE_DRIVING_TO_NODE, Driver(*m_pLevel, 0).GetState());
}

} // namespace
