// The delivery run on the small test level with physics: the mission car
// from the start script, the checkpoints counted only in that car, the stop
// at the depot and the endings.

#include "Game/Mission0.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Actors/Car.h"
#include "Actors/GameActor.h"
#include "Core/Clock.h"
#include "Display/TextMaster.h"
#include "Game/HUD.h"
#include "Game/MissionManager.h"
#include "Input/InputManager.h"
#include "Level/LevelFixture.h"
#include "Sound/RecordingFSound.h"
#include "Sound/Sound.h"
#include "platform/fsound/FSoundPlatform.h"
#include "support/CountingQueue.h"
#include "support/FatalTrap.h"
#include "support/FrameTime.h"
#include "support/QueuedTexts.h"
#include "support/WavFile.h"

namespace {

const char* const START_SCRIPT = "Scripts/Mission/TestPre.txt";
const char* const MAIN_SCRIPT = "Scripts/Mission/Test.txt";
// Light enough to move: its speed is set by the test.
const char* const CAR_LINE = "Car Buggy Mass 1000 Pos 40 0.5 40\n";
// The same with a body of 2 x 1.5 x 4 to stand in the way of others.
const char* const BOXED_CAR_LINE = "Car Buggy Mass 1000 CollisionData Scripts\\Collision\\Buggy.txt Pos 40 0.5 40\n";
const char* const BOXED_CAR_COLLISION = "Radius 2.5\nStart\nBoxMin -1 -0.5 -2\nBoxMax 1 1 2\nEndBox\n";
// An exact binary fraction; the message shows for 2 s and fades over 2 s,
// and the ending waits for it.
const uint32_t FRAME_MS = 125;
const int ENDING_FRAMES = 33;
const D3DCOLOR WHITE = 0xFFFFFFFF;

class PhysicsMission0 : public LevelFixture {
protected:
    void SetUp() override
    {
        StartPhysics();
        LevelFixture::SetUp();
        g_PlayerActor = &g_Player;
        g_Player.m_pCar = nullptr;
        LoadLevel("Terrain Ground\n");
        // The arrow: one part, for the render queue to count.
        auto arrow = std::make_unique<CComplexObject>();
        arrow->m_Name = "Arrow";
        arrow->GetOpaqueParts().emplace_back();
        g_AssetManager.AddAsset(arrow.release());
        SetFrameTime(FRAME_MS);
        m_ContextDepth = g_InputManager.GetContextDepth();
        g_TextMaster.Enable();
    }
    void TearDown() override
    {
        g_TextMaster.Clear(CTextMaster::CLEAR_PREPARED);
        g_Player.m_pCar = nullptr;
        g_FrameTimer = CFrameTimer();
        LevelFixture::TearDown();
    }

    void LoadStart(CMission0& mission, const std::string& text)
    {
        m_Dir.Write(START_SCRIPT, "MissionStartPos 0 0 0\nStartingRadius 1000\n" + text);
        mission.LoadStartFile(START_SCRIPT);
    }

    // The mission car placed, the arrow and the main script's checkpoints
    // given by `main` (which may name the car's position as "@"), the
    // player given and the start cinema's frame run.
    void Start(CMission0& mission, const std::string& main)
    {
        LoadStart(mission, CAR_LINE);
        std::string text = "Pointer Arrow\n" + main;
        const std::string at = CarPosition(mission);
        for (size_t found = text.find('@'); found != std::string::npos; found = text.find('@'))
            text.replace(found, 1, at);
        m_Dir.Write(MAIN_SCRIPT, text);
        mission.LoadMissionFile(MAIN_SCRIPT);
        mission.SetPlayer(&g_Player);
        ASSERT_TRUE(mission.CanStart());
        ASSERT_EQ(CMission::MISSION_RUNNING, mission.Update());
    }

    static std::string CarPosition(const CMission0& mission)
    {
        const D3DXMATRIX& world = mission.GetMissionCar()->m_Body.GetWorldMatrix();
        return std::to_string(world._41) + " " + std::to_string(world._42) + " " + std::to_string(world._43);
    }

    static void PlacePlayer(float x, float y, float z)
    {
        g_Player.m_Model.m_matScaledObject._41 = x;
        g_Player.m_Model.m_matScaledObject._42 = y;
        g_Player.m_Model.m_matScaledObject._43 = z;
    }

    // Mission "0" with the car `carLine`, started by the player walking in.
    void WalkIntoDelivery(CMissionManager& manager, const std::string& carLine)
    {
        m_Dir.Write("Scripts/Mission/0Pre.txt", "MissionStartPos 0 0 0\nStartingRadius 5\n"
                                                "MissionStartFile Scripts\\Mission\\0.txt\n" + carLine);
        m_Dir.Write("Scripts/Mission/0.txt", "Pointer Arrow\nCheckPoint Size 3 Pos 0 0.5 100\n");
        PlacePlayer(0.0f, 0.0f, 0.0f);
        manager.CreateMission("0");
        manager.Update();
    }

    // `car` started clear of a car of the boxed size standing at `taken`, and near it.
    static void ExpectBeside(const D3DXMATRIX& taken, const CCar& car)
    {
        const float across = std::fabs(car.m_matSpawn._41 - taken._41);
        const float along = std::fabs(car.m_matSpawn._43 - taken._43);
        EXPECT_TRUE(across > 2.0f || along > 4.0f) << "not inside the other: " << across << " " << along;
        EXPECT_LE(std::hypot(across, along), 12.0f) << "beside it";
        EXPECT_NE(nullptr, car.m_PhysicsObject.m_pActor);
    }

    // `frames` updates; the last one's result.
    static int RunFrames(CMission0& mission, int frames)
    {
        int result = CMission::MISSION_RUNNING;
        for (int frame = 0; frame < frames; ++frame)
            result = mission.Update();
        return result;
    }

    size_t m_ContextDepth = 0;
};

TEST_F(PhysicsMission0, TheStartScriptsCarIsLockedUntilTheStartWhichRepairsAWreck)
{
    CMission0 mission;
    LoadStart(mission, CAR_LINE);
    CCar* car = mission.GetMissionCar();
    ASSERT_NE(nullptr, car);
    EXPECT_EQ(std::vector<CCar*>{car}, mission.GetSpawnedCars());
    EXPECT_TRUE(car->m_bBurnt);

    car->m_fHull = -1.0f;
    car->m_bNotExploded = false;
    mission.SetPlayer(&g_Player);
    PlacePlayer(0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(mission.CanStart());
    EXPECT_FLOAT_EQ(car->m_fHullMax, car->m_fHull);
    EXPECT_TRUE(car->m_bNotExploded);
    EXPECT_FALSE(car->m_bBurnt);
    mission.End();

    CMission0 carless;
    EXPECT_FATAL(LoadStart(carless, ""), std::string("Mission failed to load\nin ") + START_SCRIPT);
}

// An empty "MissionStartFile" does not take the delivery's own "Car" for the
// main script's path, to fail only when the player walks in.
TEST_F(PhysicsMission0, AnEmptyMainScriptBeforeTheCarIsRefusedAsTheStartScriptIsRead)
{
    m_Dir.Write(START_SCRIPT, std::string("MissionStartPos 0 0 0\nMissionStartFile\n") + CAR_LINE);
    CMission0 mission;
    EXPECT_FATAL(mission.LoadWaitingStartFile(START_SCRIPT),
                 std::string("Mission failed to load\nin ") + START_SCRIPT + ": no main script given by \"MissionStartFile\"");
}

// Before the player gets in, the arrow points straight down at the car and
// bobs between 1.9 and 2.2 above it, one frame's step past each bound at most,
// and is queued in both passes. After 10 s the player is hurried each frame.
TEST_F(PhysicsMission0, AWreckRepairedForTheStartStandsBesideACarOnItsSpot)
{
    m_Dir.Write("Scripts/Collision/Buggy.txt", BOXED_CAR_COLLISION);
    CMission0 mission;
    LoadStart(mission, BOXED_CAR_LINE);
    CCar& wreck = *mission.GetMissionCar();
    const D3DXMATRIX spot = wreck.m_matSpawn;
    wreck.m_fHull = -1.0f;
    wreck.ReleasePhysics();
    // Traffic that stopped where the wreck is to come back.
    CCar visitor(wreck);
    visitor.CreatePhysics();
    mission.SetPlayer(&g_Player);
    PlacePlayer(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(mission.CanStart());
    ExpectBeside(spot, wreck);
    visitor.ReleasePhysics();
}

TEST_F(PhysicsMission0, BeforeThePlayerGetsInTheArrowBobsOverTheCarPointingDown)
{
    CMission0 mission;
    Start(mission, "CheckPoint Size 3 Pos 0 0.5 0\n");
    const float carHeight = mission.GetMissionCar()->m_Body.GetWorldMatrix()._42;
    const float step = CMission0::ARROW_SPEED * FRAME_MS / 1000.0f;
    float lowest = 1e9f;
    float highest = -1e9f;
    for (int frame = 0; frame < 40; ++frame) {
        mission.Update();
        const D3DXMATRIX& arrow = mission.GetPointer().GetWorldMatrix();
        EXPECT_GT(0.0f, arrow._32) << "pointing down";
        const float above = arrow._42 - carHeight;
        lowest = std::min(lowest, above);
        highest = std::max(highest, above);
    }
    EXPECT_NEAR(CMission0::ARROW_LOW, lowest, step);
    EXPECT_NEAR(CMission0::ARROW_HIGH, highest, step);
    EXPECT_FALSE(mission.HasEntered());

    CountingQueue queue;
    CComplexObject::SetQueue(&queue);
    for (ERenderPass pass : {RENDER_PASS_MAIN, RENDER_PASS_REFLECTION})
        mission.Draw(pass);
    CComplexObject::SetQueue(nullptr);
    EXPECT_EQ(2, queue.m_Parts) << "the arrow, in each pass";

    // 10 s of waiting in all.
    RunFrames(mission, 39);
    TakeQueuedTexts();
    for (int frame = 0; frame < 2; ++frame) {
        mission.Update();
        std::string key;
        g_InputManager.GetBindingName(key, CMission0::ENTER_EXIT_ACTION);
        std::vector<std::string> texts = TakeQueuedTexts();
        for (std::string& text : texts)
            std::replace(text.begin(), text.end(), '\n', ' ');
        const std::string hurry = "What are you doing hurry up. Use the " + key + " key to get in your car.";
        EXPECT_EQ(1, std::count(texts.begin(), texts.end(), QueuedText(hurry, 0.1f, 0.05f, WHITE)));
    }
    mission.End();
}

// The retry (the menus' and the console's) makes a fresh copy current with
// no start test: its truck must open all the same, and the run go on once
// the player sits in it.
TEST_F(PhysicsMission0, ARetriedDeliveryOpensItsNewTruckAsAWalkedInOneDoes)
{
    CMissionManager manager;
    WalkIntoDelivery(manager, CAR_LINE);
    const auto* walkedIn = dynamic_cast<const CMission0*>(manager.GetCurrentMission());
    ASSERT_NE(nullptr, walkedIn);
    EXPECT_FALSE(walkedIn->GetMissionCar()->m_bBurnt);

    manager.Reset();
    const auto* retried = dynamic_cast<const CMission0*>(manager.GetCurrentMission());
    ASSERT_NE(nullptr, retried);
    ASSERT_NE(walkedIn, retried);
    CCar* truck = retried->GetMissionCar();
    ASSERT_NE(nullptr, truck);
    g_Player.EnterCar(truck);
    EXPECT_EQ(truck, g_Player.m_pCar) << "unlocked";
    manager.Update();
    manager.Update();
    EXPECT_TRUE(retried->HasEntered());
    EXPECT_EQ(CMission0::PROMPT_IN_MISSION_CAR, retried->GetPromptState());
    EXPECT_EQ(retried, manager.GetCurrentMission());
    g_Player.m_pCar = nullptr;
    manager.Clear();
}

// The truck left standing at the start by the failed try is still there
// when the retried delivery places its own.
TEST_F(PhysicsMission0, ARetriedDeliveryStartsItsTruckBesideTheOneStillOnItsSpot)
{
    m_Dir.Write("Scripts/Collision/Buggy.txt", BOXED_CAR_COLLISION);
    CMissionManager manager;
    WalkIntoDelivery(manager, BOXED_CAR_LINE);
    const auto* walkedIn = dynamic_cast<const CMission0*>(manager.GetCurrentMission());
    ASSERT_NE(nullptr, walkedIn);
    const D3DXMATRIX old = walkedIn->GetMissionCar()->m_matSpawn;
    EXPECT_EQ(40.0f, old._41) << "its own spot when nothing stands there";

    manager.Reset();
    const auto* retried = dynamic_cast<const CMission0*>(manager.GetCurrentMission());
    ASSERT_NE(nullptr, retried);
    ExpectBeside(old, *retried->GetMissionCar());
    manager.Clear();
}

struct DeliveryCase {
    float m_fSpeed;
    bool m_bDelivered;
    // Ended by the manager (a new game, the credits) before the fade is over.
    bool m_bEndedEarly;
};

// Only a car slower than 0.4 m/s delivers; the held controls come back at
// the win and at an early End.
const DeliveryCase DELIVERY_CASES[] = {
    {0.5f, false, false}, {-0.5f, false, false}, {0.3f, true, false}, {-0.3f, true, false}, {0.3f, true, true},
};

TEST_F(PhysicsMission0, TheDepotCountsOnlyForAStoppedCarAndHoldsTheControlsUntilTheWin)
{
    RecordingFSound fmod;
    for (const DeliveryCase& test : DELIVERY_CASES) {
        SCOPED_TRACE(::testing::Message() << test.m_fSpeed << (test.m_bEndedEarly ? " ended early" : ""));
        CMission0 mission;
        Start(mission, "CheckPoint Size 3 Pos @\nVictorySound win.wav\n");
        CCar* car = mission.GetMissionCar();
        g_Player.m_pCar = car;
        car->SetSpeed(test.m_fSpeed);
        const size_t markers = g_HUD.GetMapMarkers().size();
        EXPECT_EQ(CMission::MISSION_RUNNING, RunFrames(mission, 3));
        EXPECT_TRUE(mission.HasEntered());
        EXPECT_EQ(test.m_bDelivered, mission.IsWon());
        EXPECT_EQ(markers + (test.m_bDelivered ? 1 : 2), g_HUD.GetMapMarkers().size())
            << "the depot marked each entered frame until it counts";
        EXPECT_EQ(m_ContextDepth + (test.m_bDelivered ? 1 : 0), g_InputManager.GetContextDepth());
        if (test.m_bDelivered && !test.m_bEndedEarly) {
            EXPECT_EQ(CInputManager::CONTEXT_HELD, g_InputManager.GetCurrentContext());
            // Burnt after the delivery: still won.
            car->m_bNotExploded = false;
            EXPECT_EQ(CMission::MISSION_WON, RunFrames(mission, ENDING_FRAMES));
            EXPECT_FALSE(mission.IsFailed());
            EXPECT_EQ(1, fmod.TakeCallCount("Stream_Play")) << "the victory sound, once";
        }
        mission.End();
        EXPECT_EQ(m_ContextDepth, g_InputManager.GetContextDepth());
        g_Player.m_pCar = nullptr;
        fmod.TakeCalls();
    }
}

// Played through the loopback output: the fanfare is longer than the
// closing delay, and the win is reported in the frame the truck stops at the
// depot, its message long gone. The fanfare plays on after the mission has
// ended and been deleted, to its end, where its stream is closed.
TEST_F(PhysicsMission0, TheFanfareOfAWinReportedAtOncePlaysOnToItsEnd)
{
    const int mixRate = 44100;
    const int blockFrames = 1024;
    const double soundingLevel = 0.01;
    const double fanfareSeconds = CMission::CLOSING_DELAY + 1.0;
    WriteWav(m_Dir.Path() + "/fanfare.wav", mixRate, 1, MakeTone(mixRate, fanfareSeconds, 440.0, 0.5));
    FSoundPlatform::UseLoopback(true);
    ASSERT_TRUE(FSOUND_Init(mixRate, 32, 0));
    {
        CMission0 mission;
        Start(mission, "CheckPoint Size 3 Pos @\nVictorySound fanfare.wav\n");
        CCar* car = mission.GetMissionCar();
        g_Player.m_pCar = car;
        mission.Update();
        // On foot nothing is delivered while the message fades.
        g_Player.m_pCar = nullptr;
        RunFrames(mission, ENDING_FRAMES);
        g_Player.m_pCar = car;
        car->SetSpeed(0.0f);
        EXPECT_EQ(CMission::MISSION_WON, mission.Update());
        mission.End();
        g_Player.m_pCar = nullptr;
    }
    FSOUND_STREAM* fanfare = g_Sound.GetStreamPlayingToEnd();
    ASSERT_NE(nullptr, fanfare);

    const int blocksPerSecond = mixRate / blockFrames;
    int soundingBlocks = 0;
    std::vector<float> mixed(blockFrames * 2);
    for (int block = 0; block < blocksPerSecond * (fanfareSeconds + 1.0); ++block) {
        ASSERT_TRUE(FSoundPlatform::WaitForStreams());
        ASSERT_TRUE(FSoundPlatform::RenderLoopback(mixed.data(), blockFrames));
        FSOUND_Update();
        double energy = 0.0;
        for (float sample : mixed)
            energy += sample * sample;
        if (std::sqrt(energy / mixed.size()) > soundingLevel)
            ++soundingBlocks;
    }
    EXPECT_NEAR(blocksPerSecond * fanfareSeconds, soundingBlocks, 3) << "played whole";
    EXPECT_EQ(nullptr, g_Sound.GetStreamPlayingToEnd());
    EXPECT_FALSE(FSOUND_Stream_Close(fanfare)) << "closed once played";
    FSOUND_Close();
    FSoundPlatform::UseLoopback(false);
}

TEST_F(PhysicsMission0, OutOfTheMissionCarThePlayerIsSentBackAndTheCarsLossFails)
{
    CMission0 mission;
    Start(mission, "CheckPoint Size 3 Pos 0 0.5 0\nCheckPoint Size 3 Pos 10 0.5 0\n");
    CCar* car = mission.GetMissionCar();
    PlacePlayer(0.0f, 0.5f, 0.0f);
    mission.Update();
    EXPECT_FALSE(mission.HasEntered());
    EXPECT_NE(std::string::npos, std::string(mission.GetMessage().GetString()).find("key to get in your car."));

    g_Player.m_pCar = car;
    mission.Update();
    EXPECT_TRUE(mission.HasEntered());
    EXPECT_EQ(CMission0::PROMPT_IN_MISSION_CAR, mission.GetPromptState());

    // On foot at the first checkpoint: it does not count, and the arrow
    // points from the player back to the car.
    g_Player.m_pCar = nullptr;
    TakeQueuedTexts();
    mission.Update();
    EXPECT_EQ(CMission0::PROMPT_ON_FOOT, mission.GetPromptState());
    EXPECT_EQ(std::vector<std::string>{QueuedText("What are you doing get back in the car", 0.2f, 0.2f, WHITE)},
              TakeQueuedTexts());
    EXPECT_EQ(0, g_Player.m_iCheckpoint);
    const D3DXMATRIX& arrow = mission.GetPointer().GetWorldMatrix();
    const D3DXMATRIX& body = car->m_Body.GetWorldMatrix();
    D3DXVECTOR3 toCar(body._41, body._42 - 3.5f, body._43);
    D3DXVec3Normalize(&toCar, &toCar);
    D3DXVECTOR3 forward(arrow._31, arrow._32, arrow._33);
    D3DXVec3Normalize(&forward, &forward);
    EXPECT_NEAR(1.0f, D3DXVec3Dot(&forward, &toCar), 1e-4f);

    CCar other;
    g_Player.m_pCar = &other;
    mission.Update();
    EXPECT_EQ(CMission0::PROMPT_IN_OTHER_CAR, mission.GetPromptState());
    EXPECT_EQ(std::vector<std::string>{QueuedText("That is the wrong car", 0.2f, 0.2f, WHITE)}, TakeQueuedTexts());
    EXPECT_EQ(0, g_Player.m_iCheckpoint) << "nor in another car";

    car->m_bNotExploded = false;
    EXPECT_EQ(CMission::MISSION_RUNNING, mission.Update());
    EXPECT_TRUE(mission.IsFailed());
    EXPECT_STREQ("Don't worry about that car we have more.", mission.GetMessage().GetString());
    EXPECT_EQ(CMission::MISSION_FAILED, RunFrames(mission, ENDING_FRAMES));
    EXPECT_EQ(m_ContextDepth, g_InputManager.GetContextDepth());
    g_Player.m_pCar = nullptr;
    mission.End();
}

} // namespace
