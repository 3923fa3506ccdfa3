// The timed loop as a player plays it, on a copy of the shipped folder, the
// town's traffic and pedestrians about: the player, brought beside the
// sedan parked by the loop's start circle, gets in with F, drives into the
// circle, and once the run starts drives it round with the Gas, Brake and
// steering keys through each checkpoint within its time, to "You Win!!".
// Nothing is placed once he stands by the car.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AI/AIController.h"
#include "Actors/Car.h"
#include "Actors/GameActor.h"
#include "Core/StepTrace.h"
#include "Core/Utility.h"
#include "Display/TextMaster.h"
#include "Game/CheckPointMission.h"
#include "Game/Extras.h"
#include "Game/MissionManager.h"
#include "Level/Level.h"
#include "support/PlayerHands.h"
#include "support/GameFolderCopy.h"
#include "support/ScriptedGame.h"
#include "support/SdlEvents.h"
#include "support/StagedPlay.h"

namespace {

const uint32_t FRAME_MS = 16;
const int FRAMES_PER_SECOND = 1000 / FRAME_MS;
const int LAST_FRAME = 120 * FRAMES_PER_SECOND;
enum { ROW_FORWARD = 2 };

// Where the level parks the loop's car, the run's start circle, and the
// first checkpoint, which the car faces.
const D3DXVECTOR3 PARKED_CAR(484.0f, 0.5f, 100.0f);
const float PARKED_SLACK = 1.0f;
const D3DXVECTOR3 LOOP_START(470.0f, 0.5f, 100.0f);
const float START_RADIUS = 4.0f;
const D3DXVECTOR3 FIRST_CHECKPOINT(380.0f, 0.5f, 100.0f);
// Beside the car, its driver's side, outside the start circle.
const D3DXVECTOR3 BESIDE_THE_CAR(484.0f, 0.5f, 97.5f);
// Into the circle at a walking pace.
const float ENTRY_SPEED = 5.0f;
const float ENTRY_SLACK = 1.0f;
const float STANDING_SLACK = 0.1f;
const char* const WIN_TEXT = "You Win!!";

struct Seen {
    int lastStage = 0;
    bool carParked = false;
    float carHeadingOff = 0.0f;
    bool carOutsideTheCircle = false;
    bool carTaken = false;
    std::string started;
    bool seatedThroughTheLoop = true;
    float leastTimeLeft = 1e9f;
    bool winShown = false;
    int checkPointsPassed = -1;
    std::vector<std::string> listedAtEnd;
    bool uzziGranted = false;
};

Seen s_Seen;
CCar* s_Car = nullptr;
PlayerHands s_Hands;

// "You Win!!" looked for in each frame's text queue as the menus draw last.
void LookForTheWin(const char* step)
{
    if (std::strcmp(step, "CMenuManager::Draw") != 0)
        return;
    for (uint32_t i = 0; i < g_TextMaster.GetQueueCount(); ++i) {
        const CQueuedText& queued = g_TextMaster.GetQueue()[i];
        s_Seen.winShown |= queued.m_pPrepared != nullptr && queued.m_pPrepared->m_Text == WIN_TEXT;
    }
}

CCar* ParkedCar()
{
    for (CCar* car : g_pLevel->GetActiveCars())
        if (GroundDistance(CarPosition(*car), PARKED_CAR) < PARKED_SLACK)
            return car;
    return nullptr;
}

const CTimedCheckPointMission* Loop()
{
    return dynamic_cast<const CTimedCheckPointMission*>(g_MissionManager.GetCurrentMission());
}

bool Has(const std::vector<std::string>& names, const char* name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

const std::vector<PlayStage>& Stages()
{
    static const std::vector<PlayStage> stages = {
        // Travel, not play: beside the car, which the car grid brings into
        // the world around him.
        {FRAMES_PER_SECOND,
         [](int frame) {
             if (frame == 0)
                 PlacePlayer(BESIDE_THE_CAR, PARKED_CAR);
             s_Car = ParkedCar();
             if (s_Car == nullptr)
                 return false;
             s_Seen.carParked = true;
             const D3DXVECTOR3 forward = GetMatrixRow(s_Car->m_Body.GetWorldMatrix(), ROW_FORWARD);
             s_Seen.carHeadingOff = std::fabs(TurnTo(forward, FIRST_CHECKPOINT - CarPosition(*s_Car)));
             s_Seen.carOutsideTheCircle = GroundDistance(CarPosition(*s_Car), LOOP_START) > START_RADIUS;
             return true;
         }},
        {2 * FRAMES_PER_SECOND,
         [](int frame) { return GetInto(s_Car, frame, s_Seen.carTaken); }},
        {10 * FRAMES_PER_SECOND,
         [](int) {
             if (s_Car == nullptr)
                 return true;
             s_Hands.Drive(*s_Car, LOOP_START, ENTRY_SPEED, ENTRY_SLACK);
             const CMission* current = g_MissionManager.GetCurrentMission();
             s_Seen.started = current != nullptr ? current->GetName() : std::string();
             return current != nullptr;
         }},
        // The start's cinema, then the loop, then the win's two seconds.
        {90 * FRAMES_PER_SECOND,
         [](int) {
             const CTimedCheckPointMission* loop = Loop();
             if (loop == nullptr || s_Car == nullptr) {
                 s_Hands.LetGo();
                 s_Seen.checkPointsPassed = g_PlayerActor->m_iCheckpoint;
                 for (size_t i = 0; i < g_MissionManager.GetMissionCount(); ++i)
                     s_Seen.listedAtEnd.push_back(g_MissionManager.GetMission(i)->GetName());
                 s_Seen.uzziGranted = Has(g_UnlockedExtras, "Uzzi");
                 return true;
             }
             s_Seen.seatedThroughTheLoop &= g_PlayerActor->m_pCar == s_Car;
             if (!loop->IsWon())
                 s_Seen.leastTimeLeft = std::min(s_Seen.leastTimeLeft, loop->GetTimeLeft());
             // The start's cinema plays with the car stopped.
             if (!loop->GetStartCinema().IsFinished())
                 s_Hands.Drive(*s_Car, FIRST_CHECKPOINT, 0.0f, STANDING_SLACK);
             else
                 s_Hands.DriveToTheNextCheckPoint(*s_Car);
             return false;
         }},
    };
    return stages;
}

TEST(GameTimedLoopTest, ThePlayerTakesTheParkedSedanAndDrivesTheLoopRoundWithinItsTime)
{
    GameFolderCopy dir;
    s_Seen = Seen();
    s_Car = nullptr;
    s_Hands = PlayerHands();
    g_StepTrace = LookForTheWin;
    EXPECT_EQ(0, RunGameInPlay(StagedPlay(Stages(), FRAME_MS, LAST_FRAME, s_Seen.lastStage)));
    g_StepTrace = nullptr;

    ASSERT_TRUE(s_Seen.carParked) << "a car waits by the loop's start";
    EXPECT_LT(s_Seen.carHeadingOff, 0.2f) << "facing the first checkpoint";
    EXPECT_TRUE(s_Seen.carOutsideTheCircle);
    EXPECT_EQ(static_cast<int>(Stages().size()), s_Seen.lastStage) << "every stage ran to its end";
    EXPECT_TRUE(s_Seen.carTaken);
    EXPECT_EQ("6", s_Seen.started);
    EXPECT_TRUE(s_Seen.seatedThroughTheLoop);
    EXPECT_GT(s_Seen.leastTimeLeft, 0.0f) << "every checkpoint within its time";
    std::printf("least time left: %.1f s\n", static_cast<double>(s_Seen.leastTimeLeft));
    EXPECT_TRUE(s_Seen.winShown);
    EXPECT_EQ(6, s_Seen.checkPointsPassed) << "the loop's six checkpoints, in order";
    EXPECT_FALSE(Has(s_Seen.listedAtEnd, "6")) << "won, it leaves the list";
    EXPECT_TRUE(Has(s_Seen.listedAtEnd, "2")) << "the chase run unlocked";
    EXPECT_TRUE(s_Seen.uzziGranted);
    const std::string log = dir.Read("log.txt");
    EXPECT_EQ(std::string::npos, log.find("Error in")) << log;
}

} // namespace
