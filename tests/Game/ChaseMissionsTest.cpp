// The chase and bomb runs on the AI world's flat ground with physics: the
// chasers their scripts arm, the bomb run's steps and targets, and the win
// that stops every chaser.

#include "Game/ChaseMissions.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AI/AIControllerSet.h"
#include "Actors/Car.h"
#include "Actors/GameActor.h"
#include "Actors/Weapon.h"
#include "Game/MissionAIWorld.h"
#include "support/QueuedTexts.h"

namespace {

// Every step and win text in these runs is compared in this one colour.
const D3DCOLOR WHITE = 0xFFFFFFFF;
// Far from the player at the origin: never reached by standing still.
const char* const FAR_CHECK_POINTS = "CheckPoint Pos 100 0 100 CheckPoint Pos 100 0 100 "
                                     "CheckPoint Pos 100 0 100 CheckPoint Pos 100 0 100\n";

// Each mission here runs on the AI world's level with the global g_Player; the helpers below all
// move or hand over that same shared player.
class PhysicsChaseMissions : public MissionAIWorld {
protected:
    // Loads the script as the mission's main file first, then hands the mission the global player.
    void Start(CCheckPointMission& mission, const std::string& text)
    {
        LoadMain(mission, text);
        mission.SetPlayer(&g_Player);
    }

    // The mission's only chaser, with its car checked.
    static const CAIControllerSet& OnlyChaser(const CMission& mission)
    {
        // Checks for exactly one agent, that its car is the only car the mission spawned, and that
        // the car's burnt flag is set, which is what "locked" means in these tests.
        EXPECT_EQ(1u, mission.GetAgents().size());
        const CAIControllerSet& agent = *mission.GetAgents().front();
        EXPECT_EQ(std::vector<CCar*>{agent.GetCar()}, mission.GetSpawnedCars());
        EXPECT_TRUE(agent.GetCar()->m_bBurnt) << "locked";
        return agent;
    }

    // Unlike a bare SetPosition, this also rebuilds the world matrix, so anything that reads the
    // player's matrix sees the new place before the next frame.
    static void StandAt(const D3DXVECTOR3& at)
    {
        g_Player.m_Model.SetPosition(&at);
        g_Player.m_Model.UpdateWorldMatrix();
    }
};

// One chaser script and what it should yield: the expected trigger range, whether RadiusPos gives
// an own trigger point, the StartVel in mph (0 when absent) and whether a mission-file error must
// be logged.
struct ChaserCase {
    const char* m_Why;
    const char* m_Script;
    float m_fTriggerRange;
    bool m_bTriggerPoint;
    float m_fMaxSpeedMph;
    bool m_bLogged;
};

// The defaults fall back to CHASE_RANGE with no trigger point; "Actor" in the keyword's place logs
// an error but the chaser still loads; LIZARD and lIzArD show that actor names match in any case.
const ChaserCase CHASER_CASES[] = {
    {"the defaults", "AICarChaser BoxCar Pos 20 0.5 20 GameActor LIZARD", CCheckPointMission::CHASE_RANGE, false, 0.0f,
     false},
    {"every option", "AICarChaser BoxCar Pos 20 0.5 20 GameActor Lizard Radius 400 RadiusPos 5 0 6 StartVel 45",
     400.0f, true, 45.0f, false},
    {"a word in the keyword's place", "AICarChaser BoxCar Pos 20 0.5 20 Actor lIzArD Radius 10", 10.0f, false, 0.0f,
     true},
};

// The level's agent count is read before each case and only its growth by one is checked, so
// agents left over from earlier cases do not matter.
TEST_F(PhysicsChaseMissions, AChaserIsALockedCarWhoseDriverWaitsArmedAtItsTriggerPoint)
{
    for (const ChaserCase& test : CHASER_CASES) {
        SCOPED_TRACE(test.m_Why);
        const size_t agentsBefore = m_pLevel->GetAgents().size();
        CMission1 mission;
        Start(mission, test.m_Script);
        const CAIControllerSet& agent = OnlyChaser(mission);
        EXPECT_EQ(agentsBefore + 1, m_pLevel->GetAgents().size());
        EXPECT_EQ(&agent, m_pLevel->GetAgents().back()) << "the level runs it";
        ASSERT_NE(nullptr, agent.GetActor()) << "names in any case";
        EXPECT_EQ(agent.GetCar(), agent.GetActor()->m_pCar);
        // The chaser is held in use with recycling off and no recycle requested.
        EXPECT_EQ(0, agent.m_u8RecyclingEnabled);
        EXPECT_EQ(1, agent.m_u8InUse);
        EXPECT_EQ(0, agent.m_u8RecycleRequested);
        ASSERT_TRUE(agent.m_u8ChaseActive);
        const CChaseCarController& chase = *agent.GetChaseController();
        EXPECT_EQ(CChaseCarController::STATE_ARMED, StateOf(chase));
        EXPECT_FLOAT_EQ(test.m_fTriggerRange, chase.GetChase().m_fTriggerRange);
        // The maximum speed is stored squared and converted: StartVel 45 gives 45 * 45 = 2025
        // times MPH_SQ_TO_MPS_SQ, and no StartVel gives 0.
        EXPECT_FLOAT_EQ(test.m_fMaxSpeedMph * test.m_fMaxSpeedMph * MPH_SQ_TO_MPS_SQ, chase.GetChase().m_fMaxSpeed);
        const CTargetPoint& point = chase.GetChase().m_TriggerPoint;
        if (test.m_bTriggerPoint) {
            EXPECT_EQ(CTargetPoint::OWN, point.GetKind()) << "a copy: the script's numbers are gone";
            EXPECT_EQ(D3DXVECTOR3(5, 0, 6), *point.Get());
        } else {
            EXPECT_FALSE(point.IsSet()) << "the car's own place, once armed";
        }
        // Only the case with a misplaced keyword should leave the mission-file error in the log.
        const bool logged = Log().find("Error in mission file") != std::string::npos;
        EXPECT_EQ(test.m_bLogged, logged);
        mission.End();
    }
}

// Armed at its trigger point, the chaser launches once the player comes
// within its range, as the level runs it.
TEST_F(PhysicsChaseMissions, TheChaserLaunchesWhenThePlayerNearsItsTriggerPoint)
{
    CMission1 mission;
    // Radius 400 with RadiusPos 50 0 20: the player waits at 25 m and launches at 15 m, which fits
    // a squared-distance check, since 625 is above 400 and 225 is below it.
    Start(mission, "AICarChaser BoxCar Pos 20 0.5 20 GameActor Lizard Radius 400 RadiusPos 50 0 20 StartVel 30\n");
    const CChaseCarController& chase = *OnlyChaser(mission).GetChaseController();
    const D3DXVECTOR3 away(50.0f, 0.0f, 45.0f);
    g_Player.m_Model.SetPosition(&away);
    // Two updates at the far spot show that the wait holds over several frames and not only on the
    // first.
    m_pLevel->UpdateAgents();
    m_pLevel->UpdateAgents();
    EXPECT_EQ(CChaseCarController::STATE_ARMED, StateOf(chase)) << "25 m from the point: waiting";
    const D3DXVECTOR3 near(50.0f, 0.0f, 35.0f);
    g_Player.m_Model.SetPosition(&near);
    m_pLevel->UpdateAgents();
    EXPECT_EQ(CChaseCarController::STATE_PURSUIT, StateOf(chase)) << "15 m: launched";
    mission.End();
}

TEST_F(PhysicsChaseMissions, TheBombRunTellsEachStepByThePlayersCheckPointAndKeepsItsTargets)
{
    CMission2 mission;
    // Four far checkpoints, then two targets: the first sets its radius and health, the second
    // keeps the defaults.
    Start(mission, std::string(FAR_CHECK_POINTS) +
                       "BombTarget BoxCar Pos 30 0.5 30 BombTargetRadius 5 BombTargetHealth 50\n"
                       "BombTarget BoxCar Pos 40 0.5 40\n");
    ASSERT_EQ(2u, mission.GetBombTargets().size());
    EXPECT_FLOAT_EQ(5.0f, mission.GetBombTargets()[0].m_fRadius);
    EXPECT_FLOAT_EQ(50.0f, mission.GetBombTargets()[0].m_fHealth);
    EXPECT_FLOAT_EQ(0.0f, mission.GetBombTargets()[1].m_fRadius);
    ASSERT_EQ(2u, mission.GetSpawnedCars().size());
    for (const CCar* car : mission.GetSpawnedCars())
        EXPECT_TRUE(car->m_bBurnt) << "locked";

    // The first update belongs to the cinema and queues nothing.
    mission.Update();
    EXPECT_TRUE(TakeQueuedTexts().empty()) << "the cinema's frame";
    // The text told for each checkpoint index: 0 asks for the C4, 1 for the car, 2 for the
    // checkpoints, and 3 tells nothing.
    const std::vector<std::string> steps[] = {
        {QueuedText("Get the C4", 0.2f, 0.2f, WHITE)},
        {QueuedText("Destroy The Car With the C4", 0.2f, 0.2f, WHITE)},
        {QueuedText("Follow the CheckPoints", 0.2f, 0.2f, WHITE)},
        {},
    };
    for (int index = 0; index < 4; ++index) {
        // The checkpoints are far away, so the index is set directly instead of being reached.
        g_Player.m_iCheckpoint = index;
        mission.Update();
        EXPECT_EQ(steps[index], TakeQueuedTexts()) << "index " << index;
    }
    // Standing on the last index of four checkpoints is not yet a win.
    EXPECT_FALSE(mission.IsWon());
    mission.End();
    // End drops the bomb targets.
    EXPECT_TRUE(mission.GetBombTargets().empty());
}

// The C4's checkpoint reaches further than the pick-up: a player who stops
// between the two has not got the C4, and is told to get it, with the arrow
// on it, until he stands over it.
TEST_F(PhysicsChaseMissions, TheBombRunsFirstStepLastsUntilThePlayerPicksUpTheC4)
{
    const D3DXVECTOR3 c4(10.0f, 0.3f, 10.0f);
    CMission2 mission;
    // The C4 lies at (10, 0.3, 10) inside a first checkpoint of size 4, so standing 2.5 m off is
    // inside the checkpoint but out of the pick-up's reach.
    Start(mission, "Weapon Pistol WeaponID C4 PosMatrix 1 0 0 0  0 1 0 0  0 0 1 0  10 0.3 10 1\n"
                   "CheckPoint Size 4 Pos 10 0.5 10\n"
                   "CheckPoint Pos 100 0 100\n");
    ASSERT_EQ(1u, m_pLevel->GetWeapons().size());
    std::unique_ptr<CWeapon>& lying = m_pLevel->GetWeapons().front();
    ASSERT_EQ(WEAPON_C4, lying->m_iWeaponID);
    mission.Update();
    TakeQueuedTexts();
    const std::vector<std::string> getIt = {QueuedText("Get the C4", 0.2f, 0.2f, WHITE)};
    const std::vector<std::string> destroy = {QueuedText("Destroy The Car With the C4", 0.2f, 0.2f, WHITE)};

    StandAt(c4 + D3DXVECTOR3(0.0f, 0.0f, 2.5f));
    for (int frame = 0; frame < 4; ++frame) {
        lying->Update();
        EXPECT_FALSE(PickUpIfInRange(lying)) << "beyond the pick-up's reach";
        mission.Update();
        EXPECT_EQ(getIt, TakeQueuedTexts()) << "frame " << frame;
        // The checkpoint does not pass while the C4 is not carried, even though the player stands
        // inside it.
        EXPECT_EQ(0, g_Player.m_iCheckpoint) << "within the checkpoint, without the C4";
    }
    // _33 is the z of the arrow's forward row: the player stands at z 12.5 and the C4 at z 10, so
    // the arrow points along -z.
    EXPECT_LT(mission.GetPointer().GetLocalMatrix()._33, -0.9f) << "the arrow still points back at the C4";

    StandAt(c4 + D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(PickUpIfInRange(lying));
    mission.Update();
    // On the pick-up frame the old step is still told, because the step text is queued before the
    // checkpoint advances.
    EXPECT_EQ(getIt, TakeQueuedTexts()) << "the step told before the racers are tested";
    EXPECT_EQ(1, g_Player.m_iCheckpoint) << "passed as the C4 is carried";
    mission.Update();
    EXPECT_EQ(destroy, TakeQueuedTexts());
    mission.End();
    // g_Player is shared, so the C4 it carries is cleared for later tests.
    g_Player.ClearWeapons();
}

// "You Win!!" for 0.75 s of the chase run's 2 s, and all of the bomb run's
// (the win's first frame still shows the step); the chasers stop as the
// mission reports.
TEST_F(PhysicsChaseMissions, AWinStopsEveryChaserWhenTheMissionReports)
{
    struct {
        std::unique_ptr<CChaseRun> mission;
        int framesWithText;
    } runs[] = {{std::make_unique<CMission1>(), 6}, {std::make_unique<CMission2>(), 16}};
    for (auto& run : runs) {
        CChaseRun& mission = *run.mission;
        Start(mission, "AICarChaser BoxCar Pos 20 0.5 20 GameActor Lizard\n"
                       "AICarChaser BoxCar Pos 30 0.5 20 GameActor Lizard\n");
        mission.Update();
        int framesWithText = 0;
        int result = CMission::MISSION_RUNNING;
        // While the mission still reports running, every chaser must stay armed.
        for (int frame = 0; frame < 16; ++frame) {
            result = mission.Update();
            const std::vector<std::string> texts = TakeQueuedTexts();
            // Adds the number of win texts queued in this frame.
            framesWithText += std::count(texts.begin(), texts.end(), QueuedText("You Win!!", 0.2f, 0.2f, WHITE));
            if (result == CMission::MISSION_RUNNING) {
                for (const CAIControllerSet* agent : mission.GetAgents())
                    EXPECT_EQ(CChaseCarController::STATE_ARMED, StateOf(*agent->GetChaseController()));
            }
        }
        EXPECT_EQ(CMission::MISSION_WON, result) << "2.0 s after the win";
        EXPECT_EQ(run.framesWithText, framesWithText);
        // The agents are still listed after the report, so each one's idle state can be checked.
        ASSERT_EQ(2u, mission.GetAgents().size());
        for (const CAIControllerSet* agent : mission.GetAgents())
            EXPECT_EQ(CChaseCarController::STATE_IDLE, StateOf(*agent->GetChaseController()));
        mission.End();
    }
}

} // namespace
