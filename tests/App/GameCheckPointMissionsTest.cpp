// The whole game on a copy of the shipped folder: the delivery "0" is
// created as the Intro's win creates it; the player walks to its start,
// takes the truck, which stays locked until then, drives it through its
// checkpoints (the test places the truck at each), stops it at the depot and
// wins it, its extra granted.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Actors/Car.h"
#include "Actors/GameActor.h"
#include "Game/CheckPointMission.h"
#include "Game/Extras.h"
#include "Game/Mission0.h"
#include "Game/MissionManager.h"
#include "Input/InputManager.h"
#include "Level/Level.h"
#include "platform/novodex/NxActor.h"
#include "support/PlayerHands.h"
#include "support/GameFolderCopy.h"
#include "support/ScriptedGame.h"
#include "support/SdlEvents.h"
#include "support/StagedPlay.h"

namespace {

const uint32_t FRAME_MS = 16;
const int FRAMES_PER_SECOND = 1000 / FRAME_MS;
// The delivery's win ends after 4 s.
const int LAST_FRAME = 30 * FRAMES_PER_SECOND;
const D3DXVECTOR3 DELIVERY_START(-30.0f, 0.5f, -80.0f);
// Where a car's body rests above a checkpoint on the road.
const D3DXVECTOR3 ABOVE_ROAD(0.0f, 0.4f, 0.0f);
// The get-in key is pressed in these frames of its stage, then the stage
// waits until this frame to see the player seated or out.
const int KEY_DOWN_FRAME = 5;
const int KEY_UP_FRAME = 8;
const int SETTLED_FRAME = 20;

struct Seen {
    int lastStage = 0;
    bool truckLockedBeforeStart = false;
    std::string started;
    bool truckUnlockedAtStart = false;
    bool truckTaken = false;
    bool controlsHeldAtDepot = false;
    std::vector<std::string> deliveryUnlocks;
    int deliveryCheckPoints = -1;
    size_t contextDepthAtStart = 0;
    size_t contextDepthAtEnd = 0;
    std::vector<std::string> listedAtEnd;
    std::vector<std::string> extrasAtEnd;
};

Seen s_Seen;
CCar* s_Truck = nullptr;

std::vector<std::string> ListedNames()
{
    std::vector<std::string> names;
    for (size_t i = 0; i < g_MissionManager.GetMissionCount(); ++i)
        names.push_back(g_MissionManager.GetMission(i)->GetName());
    return names;
}

// On foot, unturned, at rest.
void PlacePlayer(const D3DXVECTOR3& position)
{
    CGameActor& player = *g_PlayerActor;
    player.m_Model.SetPosition(&position);
    player.m_Model.UpdateWorldMatrix();
    player.SyncPhysicsPose();
    if (NxActor* body = player.m_PhysicsObject.m_pActor)
        body->setLinearVelocity(NxVec3(0.0f, 0.0f, 0.0f));
}

// As turned as it stands, at rest.
void PlaceCar(CCar& car, const D3DXVECTOR3& position)
{
    NxActor* body = car.m_PhysicsObject.m_pActor;
    if (body == nullptr)
        return;
    body->setGlobalPosition(NxVec3(position.x, position.y, position.z));
    body->setLinearVelocity(NxVec3(0.0f, 0.0f, 0.0f));
    body->setAngularVelocity(NxVec3(0.0f, 0.0f, 0.0f));
}

// The get-in key pressed once; true once the stage has waited for it.
bool PressGetIn(int frame)
{
    if (frame == KEY_DOWN_FRAME)
        PushKey(SDL_SCANCODE_F, true);
    if (frame == KEY_UP_FRAME)
        PushKey(SDL_SCANCODE_F, false);
    return frame >= SETTLED_FRAME;
}

// The car moved onto the checkpoint the running race waits for, if any;
// false once there is none.
bool PlaceCarAtTheNextCheckPoint(CCar& car)
{
    const CCheckPoint* next = RaceCheckPoint(0);
    if (next == nullptr)
        return false;
    PlaceCar(car, next->GetPosition() + ABOVE_ROAD);
    return true;
}

std::string CurrentName()
{
    const CMission* current = g_MissionManager.GetCurrentMission();
    return current != nullptr ? current->GetName() : std::string();
}

const std::vector<PlayStage>& Stages()
{
    static const std::vector<PlayStage> stages = {
        {2 * FRAMES_PER_SECOND,
         [](int frame) {
             if (frame == 0) {
                 const auto* delivery = dynamic_cast<const CMission0*>(g_MissionManager.CreateMission("0"));
                 s_Truck = delivery != nullptr ? delivery->GetMissionCar() : nullptr;
                 s_Seen.truckLockedBeforeStart = s_Truck != nullptr && s_Truck->m_bBurnt;
                 s_Seen.contextDepthAtStart = g_InputManager.GetContextDepth();
                 PlacePlayer(DELIVERY_START);
             }
             s_Seen.started = CurrentName();
             return !s_Seen.started.empty();
         }},
        {2 * FRAMES_PER_SECOND,
         [](int frame) {
             if (frame == 0)
                 s_Seen.truckUnlockedAtStart = s_Truck != nullptr && !s_Truck->m_bBurnt;
             if (!PressGetIn(frame))
                 return false;
             s_Seen.truckTaken = s_Truck != nullptr && g_PlayerActor->m_pCar == s_Truck;
             return true;
         }},
        {10 * FRAMES_PER_SECOND,
         [](int) {
             const auto* delivery = dynamic_cast<const CMission0*>(g_MissionManager.GetCurrentMission());
             if (delivery == nullptr || s_Truck == nullptr)
                 return true;
             if (!delivery->IsWon()) {
                 PlaceCarAtTheNextCheckPoint(*s_Truck);
                 return false;
             }
             s_Seen.controlsHeldAtDepot = g_InputManager.GetCurrentContext() == CInputManager::CONTEXT_HELD;
             s_Seen.deliveryUnlocks = delivery->GetUnlockedMissions();
             s_Seen.deliveryCheckPoints = g_PlayerActor->m_iCheckpoint;
             return true;
         }},
        {10 * FRAMES_PER_SECOND,
         [](int) {
             if (g_MissionManager.GetCurrentMission() != nullptr)
                 return false;
             s_Seen.contextDepthAtEnd = g_InputManager.GetContextDepth();
             s_Seen.listedAtEnd = ListedNames();
             s_Seen.extrasAtEnd = g_UnlockedExtras;
             return true;
         }},
    };
    return stages;
}

bool Has(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(GameCheckPointMissionsTest, TheTruckStaysLockedUntilTheDeliveryStartsAndIsDeliveredToTheDepot)
{
    GameFolderCopy dir;
    s_Seen = Seen();
    s_Truck = nullptr;
    EXPECT_EQ(0, RunGameInPlay(StagedPlay(Stages(), FRAME_MS, LAST_FRAME, s_Seen.lastStage)));

    ASSERT_EQ(static_cast<int>(Stages().size()), s_Seen.lastStage) << "every stage ran to its end";
    EXPECT_TRUE(s_Seen.truckLockedBeforeStart);
    EXPECT_EQ("0", s_Seen.started);
    EXPECT_TRUE(s_Seen.truckUnlockedAtStart);
    EXPECT_TRUE(s_Seen.truckTaken);
    EXPECT_TRUE(s_Seen.controlsHeldAtDepot) << "stopped at the depot, the controls held";
    EXPECT_EQ(7, s_Seen.deliveryCheckPoints);
    EXPECT_EQ(std::vector<std::string>{"1"}, s_Seen.deliveryUnlocks);
    EXPECT_EQ(s_Seen.contextDepthAtStart, s_Seen.contextDepthAtEnd) << "the controls given back";
    EXPECT_FALSE(Has(s_Seen.listedAtEnd, "0"));
    EXPECT_TRUE(Has(s_Seen.listedAtEnd, "1")) << "weapon training waits next";
    EXPECT_TRUE(Has(s_Seen.extrasAtEnd, "RDS_DEL_TRUCK_1"));
    const std::string log = dir.Read("log.txt");
    EXPECT_EQ(std::string::npos, log.find("Error in")) << log;
}

} // namespace
