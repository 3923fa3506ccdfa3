// The whole game on a copy of the shipped folder, in the town as the level
// populates it: the delivery "0" is created as the Intro's win creates it
// and the player put at its start, where it begins. The menu key opens the
// pause menu, Retry is clicked: the town is read again and a fresh delivery
// runs at once with a new truck. The player walks to that truck and gets in
// with the get-in key, and the delivery goes on with him at the wheel.

#include <cmath>
#include <string>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "AI/AIController.h"
#include "Actors/Car.h"
#include "Actors/GameActor.h"
#include "Game/Mission0.h"
#include "Game/MissionManager.h"
#include "Menu/MenuManager.h"
#include "Menu/MenuScreens.h"
#include "support/GameFolderCopy.h"
#include "support/MenuSpots.h"
#include "support/ScriptedGame.h"
#include "support/SdlEvents.h"
#include "support/StagedPlay.h"

namespace {

const uint32_t FRAME_MS = 16;
const int FRAMES_PER_SECOND = 1000 / FRAME_MS;
const int LAST_FRAME = 30 * FRAMES_PER_SECOND;
const D3DXVECTOR3 DELIVERY_START(-30.0f, 0.5f, -80.0f);
const char* const PAUSE_MENU = "Main In Game Screen";
// Near enough to the truck's door to stop walking.
const float BESIDE_THE_TRUCK = 4.5f;
// Frames after the get-in key for the player to be seated.
const int SEATED_FRAMES = 20;

struct Seen {
    int lastStage = 0;
    bool firstRunStarted = false;
    std::string screenAfterMenuKey;
    std::string screenAfterRetry;
    bool freshRunStarted = false;
    bool newTruck = false;
    float walkedTo = -1.0f;
    bool seatedInTheTruck = false;
    bool running = false;
    bool entered = false;
    int promptState = -1;
};

Seen s_Seen;
const CMission0* s_FirstRun = nullptr;
const CMission0* s_FreshRun = nullptr;
CCar* s_FirstTruck = nullptr;
CCar* s_Truck = nullptr;

const CMission0* RunningDelivery()
{
    return dynamic_cast<const CMission0*>(g_MissionManager.GetCurrentMission());
}

std::string ScreenName()
{
    const CSingleScreen* screen = g_MenuManager.GetCurrentScreen();
    return screen != nullptr ? screen->m_Name : std::string("(game)");
}

float DistanceToTheTruck()
{
    const D3DXMATRIX& placed = g_PlayerActor->m_Model.m_matScaledObject;
    const D3DXVECTOR3 offset = CarPosition(*s_Truck) - D3DXVECTOR3(placed._41, placed._42, placed._43);
    return std::hypot(offset.x, offset.z);
}

const std::vector<PlayStage>& Stages()
{
    static const std::vector<PlayStage> stages = {
        {2 * FRAMES_PER_SECOND,
         [](int frame) {
             if (frame == 0) {
                 g_MissionManager.CreateMission("0");
                 PlacePlayer(DELIVERY_START, DELIVERY_START + D3DXVECTOR3(0.0f, 0.0f, 1.0f));
             }
             s_FirstRun = RunningDelivery();
             if (s_FirstRun == nullptr)
                 return false;
             s_FirstTruck = s_FirstRun->GetMissionCar();
             s_Seen.firstRunStarted = true;
             return true;
         }},
        {FRAMES_PER_SECOND,
         [](int frame) {
             if (!TypeKeys({SDL_SCANCODE_ESCAPE}, frame))
                 return false;
             s_Seen.screenAfterMenuKey = ScreenName();
             return true;
         }},
        {FRAMES_PER_CLICK,
         [](int frame) {
             if (!ClickAt(PausedMenuSpots::RETRY, frame))
                 return false;
             s_Seen.screenAfterRetry = ScreenName();
             s_FreshRun = RunningDelivery();
             s_Truck = s_FreshRun != nullptr ? s_FreshRun->GetMissionCar() : nullptr;
             s_Seen.freshRunStarted = s_FreshRun != nullptr && s_FreshRun != s_FirstRun;
             s_Seen.newTruck = s_Truck != nullptr && s_Truck != s_FirstTruck;
             return true;
         }},
        // Towards the truck's side, as the player would turn and walk there.
        {3 * FRAMES_PER_SECOND,
         [](int frame) {
             if (s_Truck == nullptr)
                 return true;
             if (frame == 0) {
                 const D3DXMATRIX& placed = g_PlayerActor->m_Model.m_matObject;
                 PlacePlayer(D3DXVECTOR3(placed._41, placed._42, placed._43), CarPosition(*s_Truck));
                 PushKey(SDL_SCANCODE_W, true);
             }
             s_Seen.walkedTo = DistanceToTheTruck();
             if (s_Seen.walkedTo > BESIDE_THE_TRUCK)
                 return false;
             PushKey(SDL_SCANCODE_W, false);
             return true;
         }},
        {2 * FRAMES_PER_SECOND,
         [](int frame) {
             if (frame == 0)
                 PushKey(SDL_SCANCODE_W, false);
             if (!TypeKeys({SDL_SCANCODE_F}, frame) || frame < SEATED_FRAMES)
                 return false;
             s_Seen.seatedInTheTruck = s_Truck != nullptr && g_PlayerActor->m_pCar == s_Truck;
             const CMission0* delivery = RunningDelivery();
             s_Seen.running = delivery != nullptr && delivery == s_FreshRun && !delivery->IsFailed();
             s_Seen.entered = delivery != nullptr && delivery->HasEntered();
             s_Seen.promptState = delivery != nullptr ? delivery->GetPromptState() : -1;
             return true;
         }},
    };
    return stages;
}

TEST(GameMissionRetryTest, RetryingTheDeliveryFromThePauseMenuGivesANewTruckThePlayerGetsInto)
{
    GameFolderCopy dir;
    s_Seen = Seen();
    s_FirstRun = s_FreshRun = nullptr;
    s_FirstTruck = s_Truck = nullptr;
    EXPECT_EQ(0, RunGameInPlay(StagedPlay(Stages(), FRAME_MS, LAST_FRAME, s_Seen.lastStage)));

    ASSERT_EQ(static_cast<int>(Stages().size()), s_Seen.lastStage) << "every stage ran to its end";
    EXPECT_TRUE(s_Seen.firstRunStarted);
    EXPECT_EQ(PAUSE_MENU, s_Seen.screenAfterMenuKey);
    EXPECT_EQ("(game)", s_Seen.screenAfterRetry) << "Retry closes the menu";
    EXPECT_TRUE(s_Seen.freshRunStarted) << "a fresh delivery runs at once";
    EXPECT_TRUE(s_Seen.newTruck);
    EXPECT_LE(s_Seen.walkedTo, BESIDE_THE_TRUCK);
    EXPECT_TRUE(s_Seen.seatedInTheTruck) << "the new truck opens";
    EXPECT_TRUE(s_Seen.running);
    EXPECT_TRUE(s_Seen.entered);
    EXPECT_EQ(CMission0::PROMPT_IN_MISSION_CAR, s_Seen.promptState);
    const std::string log = dir.Read("log.txt");
    EXPECT_EQ(std::string::npos, log.find("Error in")) << log;
}

} // namespace
