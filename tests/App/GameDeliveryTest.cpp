// The delivery as a player plays it, from New Game, on a copy of the shipped
// folder, the town's traffic and pedestrians about as a player meets them:
// the introduction's cinema, then the guide followed on foot
// with W and the mouse to each of his stops and his talks paged with Return,
// then the walk to the delivery truck, F, and the truck driven with the Gas,
// Brake and steering keys through the checkpoints to the depot, where it is
// stopped. Nothing is placed by the test. Every frame of the drive the
// follow camera has the truck in front of it and within its reach; the
// delivery is won.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "AI/AIController.h"
#include "AI/AIControllerSet.h"
#include "Actors/Car.h"
#include "Actors/GameActor.h"
#include "Core/Game.h"
#include "Core/Utility.h"
#include "Display/Camera.h"
#include "Game/CheckPointMission.h"
#include "Game/HUD.h"
#include "Game/Mission0.h"
#include "Game/MissionIntro.h"
#include "Game/MissionManager.h"
#include "Input/InGameMouse.h"
#include "support/PlayerHands.h"
#include "support/GameFolderCopy.h"
#include "support/MatrixExpect.h"
#include "support/MenuSpots.h"
#include "support/ScriptedGame.h"
#include "support/SdlEvents.h"
#include "support/StagedPlay.h"

namespace {

const uint32_t FRAME_MS = 16;
const int FRAMES_PER_SECOND = 1000 / FRAME_MS;
const int LAST_FRAME = 240 * FRAMES_PER_SECOND;
enum { ROW_FORWARD = 2, ROW_POSITION = 3 };

// The follow camera stands 15 units from the truck and 5 above it.
const float FOLLOW_REACH = std::sqrt(15.0f * 15.0f + 5.0f * 5.0f);
// Slack for the float sums of a frame.
const float REACH_SLACK = 0.01f;
const float ROTATION_SLACK = 1e-4f;

// On foot: the player keeps this far behind the guide, walking on when he is
// further off than the second distance.
const float TRAIL_DISTANCE = 4.0f;
const float TRAIL_SLACK = 2.0f;
// Beside the truck, its driver's side, within the delivery's starting circle.
const D3DXVECTOR3 BESIDE_THE_TRUCK(-32.0f, 0.5f, -83.0f);
const float BESIDE_RADIUS = 1.0f;

struct Seen {
    int lastStage = 0;
    bool introWon = false;
    int stopsTalkedAt = 0;
    bool deliveryStarted = false;
    bool truckTaken = false;
    int driveFrames = 0;
    // Frames of the drive the camera was not following the truck, had axes
    // that were no rotation, or had the truck behind it or out of its reach;
    // and the first of them.
    int framesNotFollowing = 0;
    int framesSkewed = 0;
    int framesBehind = 0;
    int framesBeyondReach = 0;
    float worstSkew = 0.0f;
    int firstBadFrame = -1;
    float worstDepth = 1e9f;
    float worstDistance = 0.0f;
    int checkPointsPassed = -1;
    bool won = false;
};

Seen s_Seen;
CCar* s_Truck = nullptr;
bool s_bTrailing = false;
PlayerHands s_Hands;

CMissionIntro* Intro()
{
    return dynamic_cast<CMissionIntro*>(g_MissionManager.GetCurrentMission());
}

bool Listed(const std::string& name)
{
    for (size_t i = 0; i < g_MissionManager.GetMissionCount(); ++i)
        if (g_MissionManager.GetMission(i)->GetName() == name)
            return true;
    return false;
}

CMission0* Delivery()
{
    return dynamic_cast<CMission0*>(g_MissionManager.GetCurrentMission());
}

// Return tapped at the start of each round of 2 x PRESS_FRAMES frames.
void TapReturn(int frame)
{
    if (frame % (2 * PRESS_FRAMES) == 0)
        PushKey(SDL_SCANCODE_RETURN, true);
    if (frame % (2 * PRESS_FRAMES) == PRESS_FRAMES)
        PushKey(SDL_SCANCODE_RETURN, false);
}

// The player trails the guide and pages his talks, stop after stop, until
// the introduction is won.
bool FollowTheGuide(int frame)
{
    CMissionIntro* intro = Intro();
    if (intro == nullptr) {
        s_Hands.LetGo();
        s_Seen.introWon = Listed("0");
        return true;
    }
    s_Seen.stopsTalkedAt = std::max(s_Seen.stopsTalkedAt, intro->GetWaypointIndex());
    if (g_HUD.m_ConversationWindow.m_pConversation != nullptr) {
        s_Hands.LetGo();
        TapReturn(frame);
        return false;
    }
    const CAIControllerSet* guide = intro->GetGuide();
    if (guide == nullptr || guide->GetActor() == nullptr)
        return false;
    const D3DXVECTOR3 guideAt = guide->GetActor()->m_Model.m_vPosition;
    const D3DXVECTOR3 player = GetMatrixRow(g_PlayerActor->m_Model.m_matObject, ROW_POSITION);
    // A hand stops near him and walks on once he has gone a few steps.
    if (!s_bTrailing && GroundDistance(guideAt, player) < TRAIL_DISTANCE + TRAIL_SLACK)
        return false;
    s_bTrailing = !s_Hands.WalkTowards(guideAt, TRAIL_DISTANCE);
    return false;
}

// The follow camera sees the truck this frame: its axes a rotation, the
// truck in front of it and no further than its reach.
void WatchTheCamera()
{
    const D3DXMATRIX& world = g_GameCamera.GetWorldMatrix();
    const D3DXVECTOR3 toTruck = CarPosition(*s_Truck) - g_GameCamera.GetPosition();
    const D3DXVECTOR3 forward = GetMatrixRow(world, ROW_FORWARD);
    const float depth = D3DXVec3Dot(&toTruck, &forward);
    const float distance = D3DXVec3Length(&toTruck);
    const float skew = RotationError(world);
    s_Seen.worstDepth = std::min(s_Seen.worstDepth, depth);
    s_Seen.worstDistance = std::max(s_Seen.worstDistance, distance);
    s_Seen.worstSkew = std::max(s_Seen.worstSkew, skew);
    const bool following =
        g_GameCamera.m_u32Mode == CCamera::MODE_FOLLOW && g_GameCamera.m_pTarget == &s_Truck->m_Body.GetWorldMatrix();
    const bool skewed = !(skew < ROTATION_SLACK);
    const bool behind = !(depth > 0.0f);
    const bool beyond = !(distance <= FOLLOW_REACH + REACH_SLACK);
    s_Seen.framesNotFollowing += following ? 0 : 1;
    s_Seen.framesSkewed += skewed ? 1 : 0;
    s_Seen.framesBehind += behind ? 1 : 0;
    s_Seen.framesBeyondReach += beyond ? 1 : 0;
    if ((!following || skewed || behind || beyond) && s_Seen.firstBadFrame < 0)
        s_Seen.firstBadFrame = s_Seen.driveFrames;
}

// The hands on the keys: toward the checkpoint waited for, at the speed the
// road allows there; true once the delivery is over.
bool DriveToTheDepot(int)
{
    // Won, the delivery leaves at once: weapon training waits next.
    CMission0* delivery = Delivery();
    if (delivery == nullptr) {
        s_Hands.LetGo();
        s_Seen.checkPointsPassed = g_PlayerActor->m_iCheckpoint;
        s_Seen.won = !Listed("0") && Listed("1");
        return true;
    }
    if (s_Truck == nullptr || g_PlayerActor->m_pCar != s_Truck) {
        s_Hands.LetGo();
        return true;
    }
    ++s_Seen.driveFrames;
    WatchTheCamera();
    // Stopped at the depot, the truck is let be.
    s_Hands.DriveToTheNextCheckPoint(*s_Truck);
    return false;
}

const std::vector<PlayStage>& Stages()
{
    static const std::vector<PlayStage> stages = {
        // New Game clicked where the cursor is put on the main menu.
        {2 * FRAMES_PER_SECOND,
         [](int frame) {
             const float newGame[2] = {MainMenuSpots::NEW_GAME.x, MainMenuSpots::NEW_GAME.y};
             g_InGameMouse.SetPosition(newGame);
             if (frame == 2 || frame == 3)
                 PushButton(SDL_BUTTON_LEFT, frame == 2);
             return Intro() != nullptr;
         }},
        // The cinema plays with the controls held.
        {30 * FRAMES_PER_SECOND,
         [](int) {
             return Intro() != nullptr && !Intro()->GetStartCinema().IsRunning() && g_HUD.m_bVisible != 0;
         }},
        {150 * FRAMES_PER_SECOND, FollowTheGuide},
        // To the truck, where the delivery waits, and in.
        {30 * FRAMES_PER_SECOND,
         [](int) {
             const bool there = s_Hands.WalkTowards(BESIDE_THE_TRUCK, BESIDE_RADIUS);
             CMission0* delivery = Delivery();
             if (!there || delivery == nullptr)
                 return false;
             s_Seen.deliveryStarted = true;
             s_Truck = delivery->GetMissionCar();
             return true;
         }},
        {2 * FRAMES_PER_SECOND,
         [](int frame) { return GetInto(s_Truck, frame, s_Seen.truckTaken); }},
        {120 * FRAMES_PER_SECOND, DriveToTheDepot},
    };
    return stages;
}

TEST(GameDeliveryTest, ThePlayerFollowsTheGuideTakesTheTruckAndDrivesItToTheDepotInView)
{
    GameFolderCopy dir;
    s_Seen = Seen();
    s_Truck = nullptr;
    s_bTrailing = false;
    s_Hands = PlayerHands();
    EXPECT_EQ(0, RunGameScripted(StagedFrontEnd(Stages(), FRAME_MS, LAST_FRAME, s_Seen.lastStage)));

    EXPECT_EQ(static_cast<int>(Stages().size()), s_Seen.lastStage) << "every stage ran to its end";
    EXPECT_TRUE(s_Seen.introWon);
    EXPECT_EQ(CMissionIntro::WAYPOINT_COUNT, s_Seen.stopsTalkedAt);
    EXPECT_TRUE(s_Seen.deliveryStarted);
    EXPECT_TRUE(s_Seen.truckTaken);
    EXPECT_GT(s_Seen.driveFrames, 0);
    const std::string firstLost = "first lost in drive frame " + std::to_string(s_Seen.firstBadFrame);
    EXPECT_EQ(0, s_Seen.framesNotFollowing) << firstLost;
    EXPECT_EQ(0, s_Seen.framesSkewed) << firstLost << ", worst " << s_Seen.worstSkew;
    EXPECT_EQ(0, s_Seen.framesBehind) << firstLost << ", nearest depth " << s_Seen.worstDepth;
    EXPECT_EQ(0, s_Seen.framesBeyondReach) << firstLost << ", furthest " << s_Seen.worstDistance;
    EXPECT_EQ(7, s_Seen.checkPointsPassed);
    EXPECT_TRUE(s_Seen.won);
    const std::string log = dir.Read("log.txt");
    EXPECT_EQ(std::string::npos, log.find("Error in")) << log;
}

} // namespace

