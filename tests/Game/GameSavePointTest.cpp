// The shipped save point in the shipped town, with the shipped lizard-man as
// the player and the real input manager (a keyboard of the default
// bindings) on steady frames: from the edge of its circle, with the sedan
// parked beside it within the player's reach, F opens "Save Options" and
// never seats the player in the car. The shipped screens are listed in
// g_MenuManager, which keeps them: the case has a process of its own.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "AI/ShippedTown.h"
#include "Actors/GameActor.h"
#include "Core/AssetManager.h"
#include "Core/DataBuffer.h"
#include "Game/Mission.h"
#include "Game/MissionManager.h"
#include "Input/DeviceKeyboard.h"
#include "Input/InputManager.h"
#include "Input/LocalController.h"
#include "Level/Level.h"
#include "Menu/MenuManager.h"
#include "Menu/MenuScreens.h"
#include "support/TempDir.h"

namespace {

const char* const SAVE_POINT = "SaveMission";
// The sedan parked in the start area, 11 m from the save point's middle.
const D3DXVECTOR3 PARKED_SEDAN(-50.0f, 0.5f, -40.0f);
// The player's reach for a car, squared.
const float CAR_REACH_SQ = 441.0f;
// As far out as the marker shows: its sparks fly 4 m/s out for up to 0.9 s.
const float MARKER_REACH = 3.6f;
const int SETTLE_FRAMES = 10;
// A press as a hand makes it.
const int PRESS_FRAMES = 5;
const int AFTER_FRAMES = 10;

class GameSavePoint : public ShippedTown {
protected:
    void SetUp() override
    {
        ShippedTown::SetUp();
        g_InputManager.Reset();
        m_pKeyboard = new DeviceKeyboard();
        g_InputManager.AttachDevice(CInputManager::KEYBOARD_SLOT, std::unique_ptr<DeviceObject>(m_pKeyboard));
        g_InputManager.SetDefaultBindings(CInputManager::ALL_DEFAULTS);

        const ScopedWorkingDir inGame(KELM_GAME_DIR);
        CDataBuffer menus;
        ASSERT_TRUE(menus.Init("Scripts\\Menu\\MenuManager.txt", SCRIPT_SEPARATORS));
        g_MenuManager.Load(menus);
        m_pSavePoint = g_MissionManager.CreateMission(SAVE_POINT);
        ASSERT_NE(nullptr, m_pSavePoint);

        CGameActor* lizard = nullptr;
        g_AssetManager.GetAsset("Lizard", lizard, true);
        m_pPlayer = std::make_unique<CGameActor>(*lizard);
        m_pPlayer->m_pController = &g_LocalController;
        g_PlayerActor = m_pPlayer.get();
    }

    // The level and the missions go before the player they know.
    void TearDown() override
    {
        g_MissionManager.Clear();
        g_PlayerActor = nullptr;
        ShippedTown::TearDown();
        m_pPlayer.reset();
        g_InputManager.Shutdown();
        g_InputManager.Reset();
    }

    void StandAt(const D3DXVECTOR3& position)
    {
        m_pPlayer->m_Model.SetPosition(&position);
        m_pPlayer->m_Model.UpdateWorldMatrix();
        m_pPlayer->UpdateCollision();
        m_pPlayer->CreatePhysics();
        m_pPlayer->SyncPhysicsPose();
    }

    // One frame of play with F down or up; missions read their scripts
    // from the game's folder.
    void Frame(bool fDown)
    {
        m_pKeyboard->GetStateBuffer()[DIK_F] = fDown ? DeviceObject::DOWN : 0;
        g_InputManager.Update();
        const ScopedWorkingDir inGame(KELM_GAME_DIR);
        g_pLevel->Update();
    }

    static D3DXVECTOR3 Placement(const CGameActor& actor)
    {
        const D3DXMATRIX& placed = actor.m_Model.m_matScaledObject;
        return D3DXVECTOR3(placed._41, placed._42, placed._43);
    }

    DeviceKeyboard* m_pKeyboard = nullptr;
    CMission* m_pSavePoint = nullptr;
    std::unique_ptr<CGameActor> m_pPlayer;
};

TEST_F(GameSavePoint, FFromTheEdgeOfItsCircleOpensTheSaveScreenAndNeverACar)
{
    // Among the marker's outer sparks, on the side that faces the parked sedan.
    const D3DXVECTOR3 middle = m_pSavePoint->GetStartPosition();
    D3DXVECTOR3 toSedan = PARKED_SEDAN - middle;
    toSedan.y = 0.0f;
    D3DXVec3Normalize(&toSedan, &toSedan);
    StandAt(middle + toSedan * MARKER_REACH);
    for (int frame = 0; frame < SETTLE_FRAMES; ++frame)
        Frame(false);
    ASSERT_NE(nullptr, g_pLevel->FindClosestCar(Placement(*m_pPlayer), CAR_REACH_SQ)) << "a car within reach";
    ASSERT_EQ(nullptr, g_MissionManager.GetCurrentMission());

    for (int frame = 0; frame < PRESS_FRAMES; ++frame)
        Frame(true);
    for (int frame = 0; frame < AFTER_FRAMES; ++frame)
        Frame(false);

    EXPECT_EQ(nullptr, m_pPlayer->m_pCar);
    EXPECT_EQ(m_pSavePoint, g_MissionManager.GetCurrentMission());
    const CSingleScreen* screen = g_MenuManager.GetCurrentScreen();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ("Save Options", screen->m_Name);
}

} // namespace
