// A sedan of the shipped town driven into a man standing on its flat ground:
// driven straight through him fast or at a crawl, and as the bomb run's
// chaser, which steers after him. A car that strikes him knocks him off its
// line, never carries him along, and hurts him only when it is fast; struck
// down, he comes to rest within a few metres, as a body on the ground does.

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include "AI/AIController.h"
#include "AI/AIControllerSet.h"
#include "AI/AIWorld.h"
#include "AI/ChaseCarController.h"
#include "Actors/Car.h"
#include "Actors/GameActor.h"
#include "Core/AssetManager.h"
#include "Level/Level.h"

namespace {

const float FRAME_SECONDS = AIWorld::FRAME_MILLISECONDS / 1000.0f;
const float MPH = 0.44704f;
// On the town's flat ground, away from its roads.
const D3DXVECTOR3 TOWN(330.0f, 0.0f, 130.0f);
const float CAR_START_BEHIND = 30.0f;
// The sedan's half width and half length, and the man's half width.
const float CAR_HALF_WIDTH = 0.9f;
const float CAR_HALF_LENGTH = 2.1f;
const float MAN_HALF_WIDTH = 0.4f;
// A little more than touching.
const float NEAR = 0.3f;
const float FULL_LIFE = 100.0f;
// The least a fast car's contact costs: one frame at the least closing
// speed that hurts (5 m/s), three points per metre per second.
const float LEAST_IMPACT = FRAME_SECONDS * 5.0f * 3.0f;
// The farthest a car may push a man on its nose before he is off it: about
// its own length.
const float LONGEST_PUSH = 4.0f;
// Seconds a struck man is given to come to rest once the car has passed
// him, and the speed (metres per second) below which he is at rest.
const float SETTLING_SECONDS = 3.0f;
const float AT_REST = 0.1f;

int Frames(float seconds)
{
    return static_cast<int>(std::lround(seconds / FRAME_SECONDS));
}

// Where a point lies in a car's flat frame: how far ahead of its middle and
// how far to its side.
struct CarFrame {
    float m_fAhead;
    float m_fSide;
};

CarFrame InCarFrame(const CCar& car, const D3DXVECTOR3& point)
{
    const D3DXMATRIX& world = car.m_Body.GetWorldMatrix();
    const float dx = point.x - world._41;
    const float dz = point.z - world._43;
    return {dx * world._31 + dz * world._33, dx * world._11 + dz * world._13};
}

// Pressed against the car's nose: where he would be riding on it.
bool OnTheNose(const CarFrame& at)
{
    return at.m_fAhead > 0.0f && at.m_fAhead < CAR_HALF_LENGTH + MAN_HALF_WIDTH + NEAR &&
           std::fabs(at.m_fSide) < CAR_HALF_WIDTH + MAN_HALF_WIDTH + NEAR;
}

struct Strike {
    const char* name;
    // Driven straight at `speed` until it has passed him; the chaser keeps
    // its own speed and comes back at him.
    bool chaser;
    float speed;
    float seconds;
    bool hurts;
    // How near where he stood he comes to rest (metres).
    float restsWithin;
};

void PrintTo(const Strike& strike, std::ostream* out)
{
    *out << strike.name;
}

class PhysicsCarStrike : public AIWorld, public testing::WithParamInterface<Strike> {
protected:
    void SetUp() override { SetUpShippedScene(TOWN.x, TOWN.z); }
    // The level and its agents go before the man they chase.
    void TearDown() override
    {
        AIWorld::TearDown();
        m_pMan.reset();
    }

    // The lizard-man standing at TOWN with no one to drive him, as the player.
    CGameActor& StandingMan()
    {
        m_pMan = ShippedPlayer(TOWN);
        return *m_pMan;
    }

    // A sedan resting on the ground 30 m south of him, facing him.
    CCar& Sedan()
    {
        CCar* prototype = nullptr;
        g_AssetManager.GetAsset("Sedan", prototype, true);
        auto made = std::make_unique<CCar>(*prototype);
        const float bottom = made->m_CollisionObject.m_pRoot->m_vMin.y;
        const D3DXVECTOR3 start = TOWN + D3DXVECTOR3(0.0f, -bottom, -CAR_START_BEHIND);
        made->m_Body.SetPosition(&start);
        made->m_Body.UpdateWorldMatrix();
        made->Reset();
        return *m_pLevel->AddCar(made.release());
    }

    // The bomb run's chaser in that car, armed, with the man in range.
    void MakeChaser(CCar& car)
    {
        CAIControllerSet& agent = *m_pLevel->AddAgent();
        ASSERT_TRUE(agent.CreateDriver("Lizard", &car));
        agent.m_u8RecyclingEnabled = 0;
        agent.UseChaseController();
        CChaseCarController& chase = *agent.GetChaseController();
        chase.SetTriggerRange(CAR_START_BEHIND * CAR_START_BEHIND * 2.0f);
        chase.SetState(CChaseCarController::STATE_ARMED);
        chase.SetMaxSpeed(45.0f);
    }

    std::unique_ptr<CGameActor> m_pMan;
};

TEST_P(PhysicsCarStrike, TheCarKnocksHimOffItsLineAndNeverCarriesHim)
{
    const Strike& strike = GetParam();
    CGameActor& man = StandingMan();
    CCar& car = Sedan();
    if (strike.chaser)
        MakeChaser(car);

    // How far the car has driven with him on its nose, this time and at most.
    float pushed = 0.0f;
    float longestPush = 0.0f;
    CarFrame at = InCarFrame(car, man.m_Model.m_vPosition);
    const auto passedHim = [&at] { return at.m_fAhead < -CAR_HALF_LENGTH - MAN_HALF_WIDTH; };
    for (int frame = 0; frame < Frames(strike.seconds) && (strike.chaser || !passedHim()); ++frame) {
        if (!strike.chaser)
            car.SetSpeed(strike.speed);
        const D3DXVECTOR3 before = CarPosition(car);
        m_pLevel->Update();
        const D3DXVECTOR3 driven = CarPosition(car) - before;
        at = InCarFrame(car, man.m_Model.m_vPosition);
        pushed = OnTheNose(at) ? pushed + D3DXVec3Length(&driven) : 0.0f;
        longestPush = std::max(longestPush, pushed);
    }
    EXPECT_LE(longestPush, LONGEST_PUSH) << "never carried along";
    EXPECT_TRUE(man.m_bAlive);
    if (strike.hurts)
        EXPECT_LE(man.m_fCurrentLife, FULL_LIFE - LEAST_IMPACT) << "hurt as a contact hurts";
    else
        EXPECT_EQ(FULL_LIFE, man.m_fCurrentLife) << "a nudge does not hurt";
    if (strike.chaser)
        return;
    ASSERT_TRUE(passedHim());
    EXPECT_GE(std::fabs(at.m_fSide), CAR_HALF_WIDTH + MAN_HALF_WIDTH) << "off its path";
    for (int frame = 0; frame < Frames(SETTLING_SECONDS); ++frame)
        m_pLevel->Update();
    const D3DXVECTOR3 velocity = man.m_vVelocity;
    EXPECT_LT(std::hypot(velocity.x, velocity.z), AT_REST) << "come to rest";
    const D3DXVECTOR3 moved = man.m_Model.m_vPosition - TOWN;
    EXPECT_LE(std::hypot(moved.x, moved.z), strike.restsWithin) << "not thrown far";
}

INSTANTIATE_TEST_SUITE_P(PhysicsOnFlatGround, PhysicsCarStrike,
                         testing::Values(Strike{"DrivenStraightAt35Mph", false, 35.0f * MPH, 10.0f, true, 6.0f},
                                         Strike{"NudgingAtWalkingPace", false, 2.0f, 30.0f, false, 4.0f},
                                         Strike{"TheBombRunsChaser", true, 0.0f, 20.0f, true, 0.0f}),
                         [](const testing::TestParamInfo<Strike>& info) { return info.param.name; });

} // namespace
