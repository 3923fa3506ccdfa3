// The lizard-man's sets as the actor's pose step plays them, on the shipped
// town's ground and the steady 20 ms frame: a walker's and a runner's legs
// come round at the speed their strides were recorded at, and a man who
// dies falls into the death pose as fast as it was recorded.

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "AI/AIWorld.h"
#include "Actors/GameActor.h"
#include "Level/Level.h"
#include "Physics/DamageInfo.h"
#include "support/ScriptedController.h"

namespace {

const float FRAME_SECONDS = AIWorld::FRAME_MILLISECONDS / 1000.0f;
// On the town's flat ground, away from its roads.
const D3DXVECTOR3 TOWN(330.0f, 0.0f, 130.0f);
// The actions an actor on foot reads.
enum { WALK = 10, GAS = 14 };
const char* const LEFT_THIGH = "Bip01_L_Thigh";
const char* const DEATH_POSE = "JumpOutWay";
// How long the man moves before his stride is timed: the first frames start
// the set afresh.
const float SETTLING_SECONDS = 0.2f;
const float TIMED_SECONDS = 4.0f;
// A crossing found a frame late at one end and early at the other.
const int STRIDE_TOLERANCE_FRAMES = 2;
const float POSE_TOLERANCE = 1e-4f;

int Frames(float seconds)
{
    return static_cast<int>(std::lround(seconds / FRAME_SECONDS));
}

// How far forward the left thigh swings: its transform turns a bone hanging
// straight down this far toward the front (+z).
float LeftThighSwing(cObject& model)
{
    const cFrame* thigh = model.GetMesh().FindFrame(LEFT_THIGH);
    if (thigh == nullptr)
        return 0.0f;
    const D3DXVECTOR3 down(0.0f, -1.0f, 0.0f);
    D3DXVECTOR3 swung;
    D3DXVec3TransformNormal(&swung, &down, &thigh->m_matTransform);
    return swung.z;
}

// Whether every frame of the two models has the same transform.
bool SamePose(cObject& a, cObject& b)
{
    std::vector<cFrame>& framesA = a.GetMesh().GetFrames();
    const std::vector<cFrame>& framesB = b.GetMesh().GetFrames();
    if (framesA.size() != framesB.size())
        return false;
    for (size_t f = 0; f < framesA.size(); ++f)
        for (int i = 0; i < 16; ++i)
            if (std::fabs(framesA[f].m_matTransform[i] - framesB[f].m_matTransform[i]) > POSE_TOLERANCE)
                return false;
    return true;
}

class ShippedPose : public AIWorld {
protected:
    void SetUp() override { SetUpShippedScene(TOWN.x, TOWN.z); }
    void TearDown() override
    {
        AIWorld::TearDown();
        m_pMan.reset();
    }

    // The lizard-man standing at TOWN, as the player, on the scripted controller.
    CGameActor& Man()
    {
        m_pMan = ShippedPlayer(TOWN);
        m_pMan->m_pController = &m_Controller;
        return *m_pMan;
    }

    // The recorded length of one of his sets, in seconds.
    float RecordedSeconds(const char* set)
    {
        const cAnimationSet* found = m_pMan->m_Model.GetAnimation().FindSet(set);
        EXPECT_NE(nullptr, found) << set;
        return found != nullptr ? static_cast<float>(found->m_Length) / 1000.0f : 0.0f;
    }

    ScriptedController m_Controller;
    std::unique_ptr<CGameActor> m_pMan;
};

// The left thigh starts forward once a stride: the frames between one start
// and the next are the stride's length.
TEST_F(ShippedPose, AWalkersAndARunnersStridesComeRoundAtTheirRecordedLengths)
{
    const struct {
        const char* name;
        std::vector<int> held;
        const char* set;
    } gaits[] = {
        {"walking", {WALK, GAS}, "Walk"},
        {"running", {GAS}, "Run"},
    };
    for (const auto& gait : gaits) {
        SCOPED_TRACE(gait.name);
        CGameActor& man = Man();
        for (int action : gait.held)
            m_Controller.Hold(action);
        for (int frame = 0; frame < Frames(SETTLING_SECONDS); ++frame)
            m_pLevel->Update();
        ASSERT_STREQ(gait.set, man.m_Model.GetAnimationName());

        std::vector<int> strideStarts;
        float swing = LeftThighSwing(man.m_Model);
        for (int frame = 0; frame < Frames(TIMED_SECONDS); ++frame) {
            m_pLevel->Update();
            const float now = LeftThighSwing(man.m_Model);
            if (swing <= 0.0f && now > 0.0f)
                strideStarts.push_back(frame);
            swing = now;
        }
        ASSERT_GE(strideStarts.size(), 3u) << "strides in " << TIMED_SECONDS << " s";
        const int stride = Frames(RecordedSeconds(gait.set));
        for (size_t i = 1; i < strideStarts.size(); ++i)
            EXPECT_NEAR(stride, strideStarts[i] - strideStarts[i - 1], STRIDE_TOLERANCE_FRAMES) << "stride " << i;
        m_Controller.ClearActions();
    }
}

// Killed where he stands, he falls through the dive's poses and lies in its
// last keys within the time it was recorded in (it ends on a held pose, so
// he lies still a little before its end).
TEST_F(ShippedPose, ADeadManFallsThroughTheDeathPoseAndLiesInItsLastKeysWithinItsRecordedLength)
{
    CGameActor& man = Man();
    for (int frame = 0; frame < Frames(SETTLING_SECONDS); ++frame)
        m_pLevel->Update();

    cObject lying = man.m_Model;
    lying.SetAnimation(DEATH_POSE);
    // Far past its end: an open set holds its last keys.
    lying.Update(1000.0f, true);

    CDamageInfo killing;
    killing.m_fDamage = 2.0f * man.m_fMaxLife;
    man.TakeDamage(killing, nullptr);
    ASSERT_FALSE(man.m_bAlive);
    int lyingFrom = -1;
    for (int frame = 0; frame < Frames(2.0f) && lyingFrom < 0; ++frame) {
        m_pLevel->Update();
        if (SamePose(man.m_Model, lying))
            lyingFrom = frame;
    }
    EXPECT_STREQ(DEATH_POSE, man.m_Model.GetAnimationName());
    ASSERT_GE(lyingFrom, 0) << "in the death pose's last keys within 2 s";
    const int recorded = Frames(RecordedSeconds(DEATH_POSE));
    EXPECT_LE(lyingFrom, recorded + STRIDE_TOLERANCE_FRAMES);
    EXPECT_GT(lyingFrom, recorded / 2) << "falling through its poses first";
}

} // namespace
