// Weapon training on the small test level with physics: the weapon its start
// script lays down, the targets of its main script counted down in its
// message, and the win once the last has gone and "You Win!!" has faded.

#include "Game/WeaponTraining.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "Actors/Projectile.h"
#include "Actors/Weapon.h"
#include "Level/LevelFixture.h"
#include "Level/LevelObject.h"
#include "Physics/DamageInfo.h"
#include "support/FatalTrap.h"
#include "support/FrameTime.h"

namespace {

const char* const START_SCRIPT = "Scripts/Mission/1Pre.txt";
const char* const MAIN_SCRIPT = "Scripts/Mission/1.txt";
// An exact binary fraction; "You Win!!" shows for 2 s and fades over 2 s,
// finished on the first frame past them.
const uint32_t FRAME_MS = 125;
const int FADE_FRAMES = 33;

class WeaponTraining : public LevelFixture {
protected:
    void SetUp() override
    {
        StartPhysics();
        LevelFixture::SetUp();
        LoadLevel("Terrain Ground\n");
        SetFrameTime(FRAME_MS);
    }

    // `targets` crates two units on a side in a row from (x, 1, z), and the
    // two texts.
    void Start(CMissionWeaponTraining& training, int targets, float x = 10.0f, float z = 20.0f)
    {
        m_Dir.Write("Scripts/Collision/Crate.txt", "Radius 1.8\nStart\nBoxMin -1 -1 -1\nBoxMax 1 1 1\nEndBox\n");
        std::string main = "MissionStartText \"Shoot the three crates\"\nMissionProgressText \" crates left\"\n";
        for (int n = 0; n < targets; ++n)
            main += "LevelObject Box HullMax 10 CollisionData Scripts\\Collision\\Crate.txt Orientation " +
                    At(x + 3.0f * static_cast<float>(n), 1, z) + "\n";
        m_Dir.Write(MAIN_SCRIPT, main);
        training.LoadMissionFile(MAIN_SCRIPT);
    }

    static void Destroy(const CMissionWeaponTraining& training, size_t target)
    {
        training.GetSpawnedObjects().at(target)->m_fHull = 0.0f;
    }
};

TEST_F(WeaponTraining, TheStartScriptLaysTheWeaponDownAndTakesTheBaseKeywords)
{
    m_Dir.Write(START_SCRIPT, "MissionStartPos -70 0.5 -90\nStartingRadius 3\nMissionStartFile Scripts\\Mission\\1.txt\n"
                              "Weapon Gun PosMatrix " + At(5, 0.3f, 5) + "\n");
    CMissionWeaponTraining training;
    training.LoadStartFile(START_SCRIPT);
    EXPECT_EQ(D3DXVECTOR3(-70, 0.5f, -90), training.GetStartPosition());
    EXPECT_FLOAT_EQ(3.0f, training.GetStartingRadius());
    EXPECT_EQ("Scripts\\Mission\\1.txt", training.GetMainScript());
    ASSERT_EQ(1u, m_pLevel->GetWeapons().size());
    EXPECT_FLOAT_EQ(5.0f, m_pLevel->GetWeapons().front()->m_DisplayObject.GetLocalMatrix()._41);

    CMissionWeaponTraining broken;
    m_Dir.Write(START_SCRIPT, "Weapon Nothing\n");
    EXPECT_FATAL(broken.LoadStartFile(START_SCRIPT),
                 std::string("Unable to find asset \"Nothing\" of type <CWeapon>\nin ") + START_SCRIPT);
}

TEST_F(WeaponTraining, TheMessageCountsTheTargetsDownAndTheLastOneWinsAfterTheFade)
{
    CMissionWeaponTraining training;
    Start(training, 3);
    EXPECT_EQ(" crates left", training.GetProgressText());
    EXPECT_EQ(3, training.CountIntactTargets());

    EXPECT_EQ(CMission::MISSION_RUNNING, training.Update()) << "the cinema's frame";
    EXPECT_EQ(CMission::MISSION_RUNNING, training.Update());
    EXPECT_STREQ("Shoot the three crates", training.GetMessage().GetString());
    EXPECT_TRUE(training.GetMessage().IsVisible());
    EXPECT_FLOAT_EQ(CMissionWeaponTraining::MESSAGE_X, training.GetMessage().GetX());

    Destroy(training, 1);
    training.Update();
    EXPECT_STREQ("2 crates left", training.GetMessage().GetString());
    Destroy(training, 0);
    training.Update();
    EXPECT_STREQ("1 crates left", training.GetMessage().GetString());

    Destroy(training, 2);
    EXPECT_EQ(CMission::MISSION_RUNNING, training.Update());
    EXPECT_TRUE(training.IsWon());
    EXPECT_STREQ("You Win!!", training.GetMessage().GetString());
    int frames = 1;
    int result = CMission::MISSION_RUNNING;
    while (result == CMission::MISSION_RUNNING && frames < 2 * FADE_FRAMES) {
        result = training.Update();
        ++frames;
    }
    EXPECT_EQ(CMission::MISSION_WON, result);
    EXPECT_EQ(FADE_FRAMES, frames) << "once the fade has finished";
    EXPECT_TRUE(training.IsFinished());
    EXPECT_FALSE(training.IsFailed());
    training.End();
}

TEST_F(WeaponTraining, WithoutTargetsItIsWonAtOnce)
{
    CMissionWeaponTraining training;
    Start(training, 0);
    training.Update();
    EXPECT_EQ(CMission::MISSION_RUNNING, training.Update());
    EXPECT_TRUE(training.IsWon());
    EXPECT_STREQ("You Win!!", training.GetMessage().GetString());
    training.End();
}

// A round fired south along x from z = 30, as the weapons cast theirs: true
// when it strikes something, with the point.
bool RoundStrikes(float x, D3DXVECTOR3& point)
{
    CProjectile round;
    return round.FindFirstHit(D3DXVECTOR3(x, 1.0f, 30.0f), D3DXVECTOR3(0.0f, 0.0f, -1.0f), &point);
}

// A crate that has counted is no longer drawn, and rounds pass where it
// stood; the one beside it still stands and takes them.
TEST_F(WeaponTraining, ACrateThatHasCountedIsTakenDownAndTakesNoMoreRounds)
{
    CMissionWeaponTraining training;
    Start(training, 2);
    CLevelObject* counted = training.GetSpawnedObjects().at(0);
    CLevelObject* standing = training.GetSpawnedObjects().at(1);
    training.Update();
    training.Update();
    m_pLevel->Update();
    D3DXVECTOR3 point;
    ASSERT_TRUE(RoundStrikes(10.0f, point));
    EXPECT_FLOAT_EQ(21.0f, point.z) << "on the crate's face";

    CDamageInfo shot;
    shot.m_fDamage = 10.0f;
    counted->TakeDamage(shot, nullptr);
    training.Update();
    m_pLevel->Update();
    EXPECT_STREQ("1 crates left", training.GetMessage().GetString());
    EXPECT_EQ(1, counted->m_u8Hidden) << "no longer drawn";
    EXPECT_FALSE(RoundStrikes(10.0f, point)) << "struck at " << point.z;
    EXPECT_EQ(0, standing->m_u8Hidden);
    EXPECT_TRUE(RoundStrikes(13.0f, point));

    for (int frame = 0; frame < 3; ++frame) {
        training.Update();
        m_pLevel->Update();
    }
    EXPECT_FALSE(RoundStrikes(10.0f, point)) << "for good";
    EXPECT_FALSE(training.IsWon());
    training.End();
}

// The level streams objects around its viewer; the targets stay wherever it is.
TEST_F(WeaponTraining, ATargetFarFromTheCameraIsNotRecycled)
{
    CMissionWeaponTraining training;
    Start(training, 1, 100.0f, 100.0f);
    CLevelObject* target = training.GetSpawnedObjects().front();
    PlaceViewer(5000.0f, 5000.0f);
    m_pLevel->SetObjectGridTimer(CLevel::OBJECT_GRID_TIMER_AT_LOAD);
    for (int frame = 0; frame < 10; ++frame)
        m_pLevel->Update();
    EXPECT_EQ(1u, std::count(m_pLevel->GetActiveObjects().begin(), m_pLevel->GetActiveObjects().end(), target));
    EXPECT_EQ(0, target->m_u8Removed);
    training.Update();
    EXPECT_EQ(CMission::MISSION_RUNNING, training.Update());
    EXPECT_FALSE(training.IsWon());
    training.End();
}

} // namespace
