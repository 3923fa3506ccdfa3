/*
 * Tests CCamera's modes and helpers by setting its fields directly, calling Update and reading
 * back the world matrix. Rows 0 to 2 of that matrix are the camera's axes, row 3 is its position,
 * and the view matrix is kept as its inverse. TestController feeds hand-set action counters and
 * axes, the probes answer the obstacle ray cast (OpenSkyProbe with no hit, WallProbe with one
 * plane), and SetFrameTime fixes the frame time that following, free-fly and cinema moves scale
 * by. The fixture restores the global frame timer and projection matrix, which these tests change.
 */
#include "Core/Utility.h"
#include "Display/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Core/Clock.h"
#include "Display/CameraObstacleProbe.h"
#include "Display/RenderStates.h"
#include "Input/Controller.h"
#include "support/FrameTime.h"
#include "support/MatrixExpect.h"

namespace {

const float TOLERANCE = 1e-4f;
// The pitch clamp's bound, compared exactly in PitchStaysWithinItsLimits.
const float ANGLE_LIMIT = 1.3744468f;
const D3DXVECTOR3 UP(0.0f, 1.0f, 0.0f);

const int ACTION_FORWARD = 1;
const int ACTION_BACKWARDS = 2;
const int ACTION_STRAFE_LEFT = 3;
const int ACTION_STRAFE_RIGHT = 4;
const int ACTION_RIGHT_CLICK = 13;
const int ACTION_RADIO_PREV = 39;
const int ACTION_RADIO_NEXT = 40;
const int ACTION_FAST = 46;
const int ACTION_SLOW = 49;
// Counter values for m_Actions: the camera reads HELD as a held key and RELEASED as a release, as
// the free-fly and zoom tests show.
const uint8_t HELD = 2;
const uint8_t RELEASED = 1;

// A driver whose action counters and axes the test sets by hand.
class TestController : public CController {
public:
    bool Start() override { return true; }
    void Update() override {}
    const float* GetCursorPosition() const override { return m_Cursor; }
    float GetCursorX() const override { return m_Cursor[0]; }
    float GetCursorY() const override { return m_Cursor[1]; }
    const uint8_t* GetActionCounters() const override { return m_Actions; }
    const float* GetAxisValues() const override { return m_Axes; }
    const D3DXMATRIX* GetCameraMatrix() const override { return nullptr; }
    CCamera* GetCamera() const override { return nullptr; }
    void SetCursorPosition(const float*) override {}
    CInGameMouse* GetCursor() const override { return nullptr; }

    // Indexed by the ACTION_ constants, and all start at 0.
    uint8_t m_Actions[77] = {};
    float m_Axes[4] = {};
    float m_Cursor[2] = {0.5f, 0.5f};
};

// A wall across the world: the plane z = m_fWallZ stops every ray that crosses it.
class WallProbe : public ICameraObstacleProbe {
public:
    explicit WallProbe(float wallZ) : m_fWallZ(wallZ) {}

    bool CastRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float maxDistance,
                 D3DXVECTOR3* pImpact) const override
    {
        m_Rays.push_back({origin, direction, maxDistance});
        // A ray parallel to the wall never meets it.
        if (direction.z == 0.0f)
            return false;
        // The distance along the ray to the plane: from z 10 heading -0.707 in z towards a wall at
        // 9, it is about 1.41.
        const float distance = (m_fWallZ - origin.z) / direction.z;
        // Planes behind the origin or past maxDistance are misses, so a wall beyond the eye or in
        // front of the target reports nothing.
        if (distance < 0.0f || distance > maxDistance)
            return false;
        *pImpact = origin + direction * distance;
        return true;
    }

    struct Ray {
        D3DXVECTOR3 origin;
        D3DXVECTOR3 direction;
        float maxDistance;
    };
    float m_fWallZ;
    // Mutable so that the const CastRay can record every ray for the tests to check.
    mutable std::vector<Ray> m_Rays;
};

// Finds nothing, so the camera tests need no physics scene.
class OpenSkyProbe : public ICameraObstacleProbe {
public:
    bool CastRay(const D3DXVECTOR3&, const D3DXVECTOR3&, float, D3DXVECTOR3*) const override { return false; }
};
// One shared instance; cameras hold only a pointer to it.
const OpenSkyProbe OPEN_SKY;

// The rotation rows look at `at` from `eye`, level with the world's up.
void ExpectLooksAt(const CCamera& camera, const D3DXVECTOR3& eye, const D3DXVECTOR3& at)
{
    D3DXVECTOR3 forward;
    const D3DXVECTOR3 toTarget = at - eye;
    D3DXVec3Normalize(&forward, &toTarget);
    const D3DXMATRIX& world = camera.GetWorldMatrix();
    // Row 2 is the forward axis and row 3 the position; _12 is the y of the x axis, so 0 there
    // means no roll.
    ExpectVectorNear(forward, GetMatrixRow(world, 2), TOLERANCE);
    EXPECT_NEAR(0.0f, world._12, TOLERANCE) << "the x axis stays level";
    EXPECT_GT(world._22, 0.0f) << "the y axis points up";
    ExpectVectorNear(eye, GetMatrixRow(world, 3), TOLERANCE);
}

D3DXMATRIX TargetAt(const D3DXVECTOR3& position, float yaw)
{
    D3DXMATRIX target;
    // D3DX matrices act on row vectors, so the translation goes in the fourth row, _41 to _43.
    D3DXMatrixRotationY(&target, yaw);
    target._41 = position.x;
    target._42 = position.y;
    target._43 = position.z;
    return target;
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Zoom mode writes g_matProjection and SetFrameTime sets g_FrameTimer; TearDown puts both
        // back for the next test.
        m_SavedProjection = g_matProjection;
        // The default probe is the physics one, checked below, which these tests avoid.
        m_Camera.m_pObstacleProbe = &OPEN_SKY;
    }
    void TearDown() override
    {
        g_FrameTimer = CFrameTimer();
        g_matProjection = m_SavedProjection;
    }

    CCamera m_Camera;
    TestController m_Controller;
    D3DXMATRIX m_SavedProjection;
};

TEST_F(CameraTest, StartsStillWithIdentityMatricesAndNoTurnUnderway)
{
    EXPECT_EQ(uint32_t(CCamera::MODE_NONE), m_Camera.m_u32Mode);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(identity, m_Camera.GetWorldMatrix());
    EXPECT_EQ(identity, m_Camera.GetViewMatrix());
    EXPECT_EQ(identity, m_Camera.m_matAimProjection);
    EXPECT_FLOAT_EQ(D3DX_PI / 4.0f, m_Camera.m_fVerticalAngle);
    EXPECT_EQ(1.0f, m_Camera.m_fZoom);
    EXPECT_EQ(1.0f, m_Camera.m_fInverseZoom);
    EXPECT_EQ(D3DXVECTOR2(0.5f, 0.5f), m_Camera.m_vAimPoint);

    // Identity quaternions: no turn is set and none is under way.
    const D3DXQUATERNION none(0.0f, 0.0f, 0.0f, 1.0f);
    const CCameraMotion& motion = m_Camera.m_Motion;
    EXPECT_EQ(0, motion.m_u8Active);
    EXPECT_EQ(none, motion.m_qCurrent);
    EXPECT_EQ(none, motion.m_qStart);
    EXPECT_EQ(none, motion.m_qEnd);
    EXPECT_EQ(0.0f, motion.m_fDuration);
    // Fresh cameras, because m_Camera's probe was replaced in SetUp.
    EXPECT_EQ(nullptr, CCamera().m_pController);
    EXPECT_EQ(GetPhysicsObstacleProbe(), CCamera().m_pObstacleProbe);
}

// The global cameras are built before main, whatever order the files' own
// constants are set in; no test moves their chase, look or aim settings.
TEST_F(CameraTest, TheGlobalCamerasStartWithTheSameSettingsAsAnyOther)
{
    for (const CCamera* camera : {&g_GameCamera, &g_FreeCamera, &g_CinemaCamera}) {
        EXPECT_EQ(D3DXVECTOR3(0.0f, 0.0f, -4.0f), camera->m_vChaseOffset);
        EXPECT_EQ(D3DXVECTOR3(0.0f, 2.0f, 0.0f), camera->m_vLookOffset);
        EXPECT_EQ(D3DXVECTOR2(0.5f, 0.5f), camera->m_vAimPoint);
    }
}

TEST_F(CameraTest, EveryUpdateCopiesThePositionAndInvertsTheWorldMatrix)
{
    // A turned world matrix, so the inverse checked below is not simply the identity.
    D3DXMatrixRotationYawPitchRoll(&m_Camera.m_matWorld, 0.7f, -0.3f, 0.1f);
    m_Camera.SetPosition(D3DXVECTOR3(3.0f, -4.0f, 5.0f));
    EXPECT_EQ(D3DXVECTOR3(3.0f, -4.0f, 5.0f), m_Camera.GetPosition());
    EXPECT_EQ(5.0f, m_Camera.GetWorldMatrix()._43);

    // In modes 0 and 7 alike, Update reads the position back from the matrix, where x was set to 9
    // directly, and recomputes the view as the inverse.
    for (uint32_t mode : {0u, 7u}) {
        m_Camera.m_u32Mode = mode;
        m_Camera.m_matWorld._41 = 9.0f;
        m_Camera.Update();
        EXPECT_EQ(9.0f, m_Camera.GetPosition().x) << "mode " << mode;
        D3DXMATRIX product;
        D3DXMatrixMultiply(&product, &m_Camera.GetWorldMatrix(), &m_Camera.GetViewMatrix());
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        ExpectMatrixNear(identity, product, TOLERANCE);
    }
}

TEST_F(CameraTest, PitchStaysWithinItsLimits)
{
    struct Case {
        float delta;
        float expected;
    };
    // Pitch starts at pi/4, each delta is added, and the sum is clamped to plus or minus
    // ANGLE_LIMIT; the last case lands exactly on the limit.
    const Case cases[] = {
        {0.25f, D3DX_PI / 4.0f + 0.25f},
        {10.0f, ANGLE_LIMIT},
        {-10.0f, -ANGLE_LIMIT},
        {ANGLE_LIMIT - D3DX_PI / 4.0f, ANGLE_LIMIT},
    };
    for (const Case& c : cases) {
        CCamera camera;
        camera.AddPitch(c.delta);
        EXPECT_EQ(c.expected, camera.m_fVerticalAngle) << c.delta;
    }
}

TEST_F(CameraTest, ChaseLooksOverTheTargetFromBehindAndAbove)
{
    // The chase offset (0,0,-4) lifted by a pitch of pi/4 goes 4 sin and 4 cos of pi/4 up and
    // back, both 4 sqrt(0.5), about 2.83.
    const float r = 4.0f * std::sqrt(0.5f);
    struct Case {
        float yaw;
        float pitch;
        D3DXVECTOR3 eyeOffset;
    };
    // The offset turns with the target's yaw, so a target facing +x puts the eye on -x; a negative
    // pitch puts the eye below, 4 sin(pi/6) = 2 down.
    const Case cases[] = {
        {0.0f, D3DX_PI / 4.0f, D3DXVECTOR3(0.0f, r, -r)},
        {D3DX_PI / 2.0f, D3DX_PI / 4.0f, D3DXVECTOR3(-r, r, 0.0f)}, // the target faces +x
        {0.0f, 0.0f, D3DXVECTOR3(0.0f, 0.0f, -4.0f)},
        {0.0f, -D3DX_PI / 6.0f, D3DXVECTOR3(0.0f, -2.0f, -4.0f * std::cos(D3DX_PI / 6.0f))},
    };
    const D3DXVECTOR3 position(10.0f, 1.0f, 20.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        SCOPED_TRACE(c.pitch);
        const D3DXMATRIX target = TargetAt(position, c.yaw);
        CCamera camera;
        camera.m_pObstacleProbe = &OPEN_SKY;
        camera.m_pTarget = &target;
        camera.m_fVerticalAngle = c.pitch;
        camera.m_u32Mode = CCamera::MODE_CHASE;
        camera.Update();
        // The eye looks at the target plus the look offset (0,2,0).
        ExpectLooksAt(camera, position + c.eyeOffset, position + D3DXVECTOR3(0.0f, 2.0f, 0.0f));
        ExpectVectorNear(position + c.eyeOffset, camera.GetPosition(), TOLERANCE);
    }
}

TEST_F(CameraTest, FollowingModesWithoutATargetLeaveTheCameraAlone)
{
    for (uint32_t mode : {CCamera::MODE_CHASE, CCamera::MODE_FOLLOW}) {
        CCamera camera;
        camera.m_u32Mode = mode;
        camera.SetPosition(D3DXVECTOR3(1.0f, 2.0f, 3.0f));
        // Without a target Update leaves the position and the identity rotation alone, and
        // GetFollowPosition does not write its output.
        camera.Update();
        EXPECT_EQ(D3DXVECTOR3(1.0f, 2.0f, 3.0f), camera.GetPosition()) << mode;
        EXPECT_EQ(1.0f, camera.GetWorldMatrix()._11);
    }
    D3DXVECTOR3 untouched(7.0f, 7.0f, 7.0f);
    m_Camera.GetFollowPosition(&untouched);
    EXPECT_EQ(D3DXVECTOR3(7.0f, 7.0f, 7.0f), untouched);
}

TEST_F(CameraTest, FollowStandsFifteenAwayOnItsOwnSideAndFiveUp)
{
    struct Case {
        const char* name;
        D3DXVECTOR3 cameraAt;
        float targetYaw;
        D3DXVECTOR3 expectedEye;
    };
    // The eye goes 15 out from the target horizontally towards the camera, and 5 up, whatever the
    // camera's height. From (-3, 3) the direction is diagonal, so 15 sqrt(0.5) on each axis.
    // Straight above there is no horizontal direction, and the eye goes behind the target by the
    // target's facing.
    const Case cases[] = {
        {"east of the target", D3DXVECTOR3(40.0f, 9.0f, 0.0f), 0.0f, D3DXVECTOR3(15.0f, 5.0f, 0.0f)},
        {"north-west, high up", D3DXVECTOR3(-3.0f, 50.0f, 3.0f), 0.0f,
         D3DXVECTOR3(-15.0f * std::sqrt(0.5f), 5.0f, 15.0f * std::sqrt(0.5f))},
        {"exactly above, target facing +z", D3DXVECTOR3(0.0f, 30.0f, 0.0f), 0.0f, D3DXVECTOR3(0.0f, 5.0f, -15.0f)},
        {"exactly above, target facing +x", D3DXVECTOR3(0.0f, 30.0f, 0.0f), D3DX_PI / 2.0f,
         D3DXVECTOR3(-15.0f, 5.0f, 0.0f)},
    };
    // A full second, so a single Update completes the turn, as the next test measures.
    SetFrameTime(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const D3DXMATRIX target = TargetAt(D3DXVECTOR3(0.0f, 0.0f, 0.0f), c.targetYaw);
        CCamera camera;
        camera.m_pObstacleProbe = &OPEN_SKY;
        camera.m_pTarget = &target;
        camera.SetPosition(c.cameraAt);

        D3DXVECTOR3 follow;
        camera.GetFollowPosition(&follow);
        ExpectVectorNear(c.expectedEye, follow, TOLERANCE);

        camera.m_u32Mode = CCamera::MODE_FOLLOW;
        camera.Update();
        ExpectLooksAt(camera, c.expectedEye, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        // A second Update leaves the eye where it is.
        camera.Update();
        ExpectVectorNear(c.expectedEye, camera.GetPosition(), TOLERANCE, "it stays where it is");
    }
}

// Turned from straight ahead by the frame time's share of the whole turn.
TEST_F(CameraTest, FollowTurnsByTheFrameTimeTowardsTheTarget)
{
    const D3DXMATRIX target = TargetAt(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0.0f);
    m_Camera.m_pTarget = &target;
    m_Camera.m_u32Mode = CCamera::MODE_FOLLOW;
    const D3DXVECTOR3 goal(15.0f, 5.0f, 0.0f);

    struct Case {
        uint32_t frameMilliseconds;
        float share;
    };
    // The share is the frame time over 1000 ms, held at 1: 250 ms turns a quarter of the way, and
    // 3000 ms turns no further than 1000 ms.
    const Case cases[] = {{1000, 1.0f}, {0, 0.0f}, {250, 0.25f}, {3000, 1.0f}};
    float wholeTurn = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameMilliseconds);
        // Each case starts from identity at the goal, so the angle is the turn of this one Update
        // alone.
        D3DXMatrixIdentity(&m_Camera.m_matWorld);
        m_Camera.SetPosition(goal);
        SetFrameTime(c.frameMilliseconds);
        m_Camera.Update();
        D3DXQUATERNION turned;
        D3DXQuaternionRotationMatrix(&turned, &m_Camera.GetWorldMatrix());
        // The rotation angle from the quaternion is 2 acos|w|, with |w| held at 1 against
        // rounding.
        const float angle = 2.0f * std::acos(std::min(1.0f, std::fabs(turned.w)));
        // The first full case measures the whole turn and checks that it ends on the target.
        if (c.share == 1.0f && wholeTurn == 0.0f) {
            ExpectLooksAt(m_Camera, goal, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
            wholeTurn = angle;
        }
        EXPECT_NEAR(c.share * wholeTurn, angle, 1e-3f);
    }
    // The whole turn exceeds a radian, so the shares are measured over a sizeable angle.
    EXPECT_GT(wholeTurn, 1.0f);
}

// The largest RotationError allowed over a run.
const float BASIS_TOLERANCE = 1e-4f;
// The game's own steady frame.
const uint32_t GAME_FRAME_MS = 16;

// Whatever way the camera faced when the follow took over, its axes stay a
// rotation every frame and it comes round onto the target: each turn is read
// back from the last one's axes, so an error in one would feed the next.
TEST_F(CameraTest, FollowStaysARotationAndComesRoundFromAnyHeading)
{
    const D3DXMATRIX target = TargetAt(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0.0f);
    const D3DXVECTOR3 eye(15.0f, 5.0f, 0.0f);
    struct Case {
        float yaw;
        float pitch;
    };
    const Case cases[] = {
        {0.0f, 0.0f},
        {D3DX_PI / 4.0f, 0.0f},
        {D3DX_PI / 2.0f, 0.0f},
        {3.0f * D3DX_PI / 4.0f, 0.0f},
        {D3DX_PI, 0.0f},
        {-3.0f * D3DX_PI / 4.0f, 0.0f},
        {-D3DX_PI / 2.0f, 0.0f},
        {-D3DX_PI / 4.0f, 0.0f},
        // Looking up at the sky, and down at the ground behind it.
        {D3DX_PI, -0.6f},
        {D3DX_PI / 3.0f, 1.2f},
    };
    SetFrameTime(GAME_FRAME_MS);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << ", pitch " << c.pitch);
        CCamera camera;
        camera.m_pObstacleProbe = &OPEN_SKY;
        D3DXMatrixRotationYawPitchRoll(&camera.m_matWorld, c.yaw, c.pitch, 0.0f);
        camera.SetPosition(eye);
        camera.m_pTarget = &target;
        camera.m_u32Mode = CCamera::MODE_FOLLOW;
        float worst = 0.0f;
        // 1000 frames of 16 ms, 16 seconds in all.
        for (int frame = 0; frame < 1000; ++frame) {
            camera.Update();
            worst = std::max(worst, RotationError(camera.GetWorldMatrix()));
        }
        EXPECT_LT(worst, BASIS_TOLERANCE);
        ExpectLooksAt(camera, eye, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    }
}

// The truck taken from the chase view the player walked up with, then
// driven off east along the road. The introduction leaves the chase view
// lowered to its script's angle, and its walk brings the player to the
// truck from the north; a save puts him elsewhere with the view as built.
// The truck stays in front of the camera and no further than the follow's
// reach from it, frame after frame.
TEST_F(CameraTest, FollowKeepsTheTruckInFrontFromTheChaseViewItTakesOver)
{
    const D3DXVECTOR3 truckAt(-34.0f, 1.2f, -86.0f);
    // The follow's eye sits 15 out and 5 up, about 15.81 from the target.
    const float followReach = std::sqrt(15.0f * 15.0f + 5.0f * 5.0f);
    struct Case {
        const char* name;
        float walkedYaw;
        float chaseAngle;
    };
    const Case cases[] = {
        {"the introduction's walk south, the view at 0.35", D3DX_PI, 0.35f},
        {"from the north-east, the view at 0.35", -3.0f * D3DX_PI / 4.0f, 0.35f},
        {"from behind the truck, the view at 0.35", D3DX_PI / 2.0f, 0.35f},
        {"from behind the truck, the view as built", D3DX_PI / 2.0f, D3DX_PI / 4.0f},
        {"from ahead of it, the view as built", -D3DX_PI / 2.0f, D3DX_PI / 4.0f},
        {"from the south, the view as built", 0.0f, D3DX_PI / 4.0f},
    };
    SetFrameTime(GAME_FRAME_MS);
    const float frameTime = GAME_FRAME_MS / 1000.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const D3DXVECTOR3 walkedFrom(std::sin(c.walkedYaw), 0.0f, std::cos(c.walkedYaw));
        // The player stands 3 units short of the truck, back along his walking direction, facing
        // it.
        const D3DXMATRIX player = TargetAt(truckAt - walkedFrom * 3.0f, c.walkedYaw);
        CCamera camera;
        camera.m_pObstacleProbe = &OPEN_SKY;
        camera.m_fVerticalAngle = c.chaseAngle;
        // The camera starts in the chase view behind the player, and Update runs once before the
        // follow takes over.
        camera.ChaseFrom(player);
        camera.Update();

        // The truck faces +x and drives east along x.
        D3DXMATRIX truck = TargetAt(truckAt, D3DX_PI / 2.0f);
        camera.m_pTarget = &truck;
        camera.m_u32Mode = CCamera::MODE_FOLLOW;
        float worstBasis = 0.0f;
        // nearestInFront starts at the reach, so any nearer frame lowers it; furthest starts at 0.
        float nearestInFront = followReach;
        float furthest = 0.0f;
        // The ramp reaches full speed after 125 frames of 16 ms, two seconds; the 750 frames make
        // 12 s.
        for (int frame = 0; frame < 750; ++frame) {
            // Up to 12 units a second over the first two seconds.
            truck._41 += 12.0f * std::min(1.0f, frame / 125.0f) * frameTime;
            camera.Update();
            const D3DXMATRIX& world = camera.GetWorldMatrix();
            worstBasis = std::max(worstBasis, RotationError(world));
            const D3DXVECTOR3 toTruck = GetMatrixRow(truck, 3) - camera.GetPosition();
            const D3DXVECTOR3 forward = GetMatrixRow(world, 2);
            nearestInFront = std::min(nearestInFront, D3DXVec3Dot(&toTruck, &forward));
            furthest = std::max(furthest, D3DXVec3Length(&toTruck));
        }
        EXPECT_LT(worstBasis, BASIS_TOLERANCE);
        EXPECT_GT(nearestInFront, 0.0f) << "the truck never fell behind the camera";
        EXPECT_LE(furthest, followReach + TOLERANCE);
        D3DXVECTOR3 toTruck = GetMatrixRow(truck, 3) - camera.GetPosition();
        D3DXVec3Normalize(&toTruck, &toTruck);
        const D3DXVECTOR3 forward = GetMatrixRow(camera.GetWorldMatrix(), 2);
        // The cosine of one degree: the final forward is within a degree of the direction to the
        // truck.
        EXPECT_GT(D3DXVec3Dot(&toTruck, &forward), std::cos(D3DX_PI / 180.0f)) << "behind it, within a degree";
    }
}

TEST_F(CameraTest, ZoomStepsOnReleasesWithinItsLimits)
{
    const D3DXMATRIX target = TargetAt(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0.0f);
    struct Case {
        int action;
        int releases;
        float expected;
    };
    // Each PREV release adds 1 to the zoom of 1, so ten give 11 and sixty stop at 50; NEXT cannot
    // go below 1. One step per pair shows that HELD frames do not step.
    const Case cases[] = {
        {ACTION_RADIO_PREV, 10, 11.0f},
        {ACTION_RADIO_PREV, 60, 50.0f},
        {ACTION_RADIO_NEXT, 3, 1.0f},
    };
    for (const Case& c : cases) {
        CCamera camera;
        camera.m_pObstacleProbe = &OPEN_SKY;
        camera.m_pTarget = &target;
        camera.m_pController = &m_Controller;
        camera.m_u32Mode = CCamera::MODE_ZOOM;
        // Each pair is one frame with the release and one with the key held.
        for (int i = 0; i < c.releases; ++i) {
            m_Controller.m_Actions[c.action] = RELEASED;
            camera.Update();
            m_Controller.m_Actions[c.action] = HELD;
            camera.Update();
        }
        m_Controller.m_Actions[c.action] = 0;
        EXPECT_EQ(c.expected, camera.m_fZoom) << c.action << " x" << c.releases;
        EXPECT_EQ(1.0f / c.expected, camera.m_fInverseZoom);
    }
}

TEST_F(CameraTest, ZoomLooksAlongTheAimFromAheadOfTheChaseEyeWithANarrowerView)
{
    const D3DXVECTOR3 position(5.0f, 0.0f, 5.0f);
    const D3DXMATRIX target = TargetAt(position, 0.0f);
    m_Camera.m_pTarget = &target;
    m_Camera.m_u32Mode = CCamera::MODE_CHASE;
    m_Camera.Update();
    // The chase pose that the zoom is measured from.
    const D3DXMATRIX chase = m_Camera.GetWorldMatrix();

    m_Camera.m_u32Mode = CCamera::MODE_ZOOM;
    m_Camera.m_fZoom = 2.0f;
    m_Camera.Update();
    const D3DXVECTOR3 forward = GetMatrixRow(chase, 2);
    ExpectVectorNear(forward, GetMatrixRow(m_Camera.GetWorldMatrix(), 2), TOLERANCE);
    // The zoom eye is 5 ahead of the chase eye along the same forward.
    ExpectVectorNear(GetMatrixRow(chase, 3) + forward * 5.0f, m_Camera.GetPosition(), TOLERANCE);
    EXPECT_EQ(0.5f, m_Camera.m_fInverseZoom) << "no controller: the zoom stays";
    // A vertical field of view of pi/8.
    EXPECT_NEAR(1.0f / std::tan(D3DX_PI / 16.0f), g_matProjection._22, TOLERANCE);
    // _33 of a left-handed perspective is far/(far - near), with far 1000 and near 0.1.
    EXPECT_NEAR(1000.0f / (1000.0f - 0.1f), g_matProjection._33, TOLERANCE);

    // Aiming at the right edge through the square aim projection turns the view by 45 degrees.
    m_Camera.m_vAimPoint = D3DXVECTOR2(1.0f, 0.5f);
    m_Camera.Update();
    // The aim projection is identity, so the right edge maps to view x 1 at z 1: forward plus
    // right, 45 degrees off.
    D3DXVECTOR3 expected = forward + GetMatrixRow(chase, 0);
    D3DXVec3Normalize(&expected, &expected);
    ExpectVectorNear(expected, GetMatrixRow(m_Camera.GetWorldMatrix(), 2), TOLERANCE);
}

TEST_F(CameraTest, FreeFlyMovesAlongItsOwnAxesAtTheChosenSpeed)
{
    // 50 ms frames: a step of one unit at the normal speed.
    SetFrameTime(50);
    // 20 units a second times 0.05 s.
    const float step = 20.0f * g_FrameTimer.GetFrameTime();
    D3DXMATRIX facingEast;
    D3DXMatrixRotationY(&facingEast, D3DX_PI / 2.0f); // x axis -z, z axis +x
    struct Case {
        std::vector<int> held;
        D3DXVECTOR3 move;
    };
    // Forward is +x, and left, being minus the x axis, is +z. Fast moves 4 times as far and slow
    // half as far, and fast wins when both are held.
    const std::vector<Case> cases = {
        {{}, D3DXVECTOR3(0.0f, 0.0f, 0.0f)},
        {{ACTION_FORWARD}, D3DXVECTOR3(1.0f, 0.0f, 0.0f)},
        {{ACTION_BACKWARDS}, D3DXVECTOR3(-1.0f, 0.0f, 0.0f)},
        {{ACTION_STRAFE_LEFT}, D3DXVECTOR3(0.0f, 0.0f, 1.0f)},
        {{ACTION_STRAFE_RIGHT}, D3DXVECTOR3(0.0f, 0.0f, -1.0f)},
        {{ACTION_FORWARD, ACTION_STRAFE_RIGHT}, D3DXVECTOR3(1.0f, 0.0f, -1.0f)},
        {{ACTION_FORWARD, ACTION_FAST}, D3DXVECTOR3(4.0f, 0.0f, 0.0f)},
        {{ACTION_FORWARD, ACTION_SLOW}, D3DXVECTOR3(0.5f, 0.0f, 0.0f)},
        {{ACTION_FORWARD, ACTION_FAST, ACTION_SLOW}, D3DXVECTOR3(4.0f, 0.0f, 0.0f)},
    };
    const D3DXVECTOR3 start(100.0f, 10.0f, -50.0f);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        TestController controller;
        for (int action : cases[i].held)
            controller.m_Actions[action] = HELD;
        CCamera camera;
        camera.m_u32Mode = CCamera::MODE_FREE_FLY;
        camera.m_pController = &controller;
        camera.m_matWorld = facingEast;
        camera.SetPosition(start);
        camera.Update();
        ExpectVectorNear(start + cases[i].move * step, camera.GetPosition(), TOLERANCE);
    }

    // A released key is not a held one, and without a controller nothing moves.
    TestController justReleased;
    justReleased.m_Actions[ACTION_FORWARD] = RELEASED;
    for (CController* controller : {static_cast<CController*>(&justReleased), static_cast<CController*>(nullptr)}) {
        CCamera camera;
        camera.m_u32Mode = CCamera::MODE_FREE_FLY;
        camera.m_pController = controller;
        camera.SetPosition(start);
        camera.Update();
        EXPECT_EQ(start, camera.GetPosition());
    }
}

TEST_F(CameraTest, FreeFlyLooksAroundOnlyWhileTheRightButtonIsHeld)
{
    // The mouse axes turn 1/150 radian per unit, so this many units make a quarter turn.
    const float quarterTurn = 150.0f * D3DX_PI / 2.0f;
    struct Case {
        uint8_t rightButton;
        float mouseX;
        float mouseY;
        D3DXVECTOR3 forward;
    };
    // Positive y pitches down: a third of a quarter turn is pi/6 and gives forward (0, -sin, cos).
    // Both axes together turn to +x and then tip down. With the button released nothing turns.
    const Case cases[] = {
        {HELD, quarterTurn, 0.0f, D3DXVECTOR3(1.0f, 0.0f, 0.0f)}, // yaw right
        {HELD, 0.0f, quarterTurn / 3.0f, D3DXVECTOR3(0.0f, -std::sin(D3DX_PI / 6.0f), std::cos(D3DX_PI / 6.0f))},
        {HELD, quarterTurn, quarterTurn / 3.0f, D3DXVECTOR3(std::cos(D3DX_PI / 6.0f), -std::sin(D3DX_PI / 6.0f), 0.0f)},
        {RELEASED, quarterTurn, quarterTurn, D3DXVECTOR3(0.0f, 0.0f, 1.0f)},
    };
    const D3DXVECTOR3 start(1.0f, 2.0f, 3.0f);
    for (const Case& c : cases) {
        TestController controller;
        controller.m_Actions[ACTION_RIGHT_CLICK] = c.rightButton;
        controller.m_Axes[0] = c.mouseX;
        controller.m_Axes[1] = c.mouseY;
        CCamera camera;
        camera.m_u32Mode = CCamera::MODE_FREE_FLY;
        camera.m_pController = &controller;
        camera.SetPosition(start);
        camera.Update();
        ExpectVectorNear(c.forward, GetMatrixRow(camera.GetWorldMatrix(), 2), TOLERANCE);
        EXPECT_NEAR(0.0f, camera.GetWorldMatrix()._12, TOLERANCE) << "the x axis stays level";
        // Looking around never moves the camera.
        ExpectVectorNear(start, camera.GetPosition(), TOLERANCE);
    }
}

TEST_F(CameraTest, CinemaDriftsAndTurnsOnlyWhileItsMotionIsActive)
{
    // Half-second frames.
    SetFrameTime(500);
    D3DXQUATERNION east;
    D3DXQuaternionRotationAxis(&east, &UP, D3DX_PI / 2.0f);
    m_Camera.m_u32Mode = CCamera::MODE_CINEMA;
    m_Camera.m_Motion.m_vVelocity = D3DXVECTOR3(2.0f, 0.0f, 0.0f);
    // SetOrientation with no duration; the turn lands on the first active Update.
    m_Camera.m_Motion.SetOrientation(east);

    // While the motion is inactive the camera neither moves nor turns.
    m_Camera.Update();
    EXPECT_EQ(D3DXVECTOR3(0.0f, 0.0f, 0.0f), m_Camera.GetPosition()) << "inactive";
    EXPECT_EQ(1.0f, m_Camera.GetWorldMatrix()._33);

    m_Camera.m_Motion.m_u8Active = 1;
    m_Camera.Update();
    // Velocity 2 times 0.5 s moves it 1 along x.
    ExpectVectorNear(D3DXVECTOR3(1.0f, 0.0f, 0.0f), m_Camera.GetPosition(), TOLERANCE);
    ExpectVectorNear(D3DXVECTOR3(1.0f, 0.0f, 0.0f), GetMatrixRow(m_Camera.GetWorldMatrix(), 2), TOLERANCE,
                     "a zero duration turns at once");

    // Two turns of a second each: half way, at the end, then on from there.
    m_Camera.m_Motion.m_vVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXQUATERNION north;
    D3DXQuaternionIdentity(&north);
    // A one-second turn back to north: each 0.5 s Update covers half of it, 45 degrees.
    m_Camera.m_Motion.TurnTo(north, 1.0f);
    m_Camera.Update();
    ExpectVectorNear(D3DXVECTOR3(std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)), GetMatrixRow(m_Camera.GetWorldMatrix(), 2),
                     TOLERANCE);
    m_Camera.Update();
    // Two more frames would pass 1 s; the elapsed time stops there, facing +z.
    m_Camera.Update();
    EXPECT_EQ(1.0f, m_Camera.m_Motion.m_fElapsed) << "time stops at the duration";
    ExpectVectorNear(D3DXVECTOR3(0.0f, 0.0f, 1.0f), GetMatrixRow(m_Camera.GetWorldMatrix(), 2), TOLERANCE);

    D3DXQUATERNION west;
    D3DXQuaternionRotationAxis(&west, &UP, -D3DX_PI / 2.0f);
    // West starts from the north where the last turn ended, so half way is 45 degrees to the left
    // of north.
    m_Camera.m_Motion.TurnTo(west, 1.0f);
    m_Camera.Update();
    ExpectVectorNear(D3DXVECTOR3(-std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)), GetMatrixRow(m_Camera.GetWorldMatrix(), 2),
                     TOLERANCE, "the second turn begins where the first ended");
    ExpectVectorNear(D3DXVECTOR3(1.0f, 0.0f, 0.0f), m_Camera.GetPosition(), TOLERANCE);
}

TEST_F(CameraTest, AvoidObstaclesPutsTheEyeOnTheFirstWallFromThePointLookedAt)
{
    const D3DXVECTOR3 position(0.0f, 0.0f, 10.0f);
    const D3DXMATRIX target = TargetAt(position, 0.0f);
    const D3DXVECTOR3 lookAt = position + D3DXVECTOR3(0.0f, 2.0f, 0.0f);
    // At the default pitch of pi/4 the chase eye sits 4 sqrt(0.5) up and back from the target.
    const float r = 4.0f * std::sqrt(0.5f);
    const D3DXVECTOR3 chaseEye = position + D3DXVECTOR3(0.0f, r, -r);

    struct Case {
        const char* name;
        float wallZ;
        D3DXVECTOR3 expectedEye;
    };
    // The ray climbs (r - 2) for every r it goes back.
    const Case cases[] = {
        {"wall between", 9.0f, D3DXVECTOR3(0.0f, 2.0f + (r - 2.0f) / r, 9.0f)},
        {"wall beyond the eye", 5.0f, chaseEye},
        {"wall in front of the target", 12.0f, chaseEye},
    };
    // Wall at 9: the ray from the look point (0,2,10) to the eye at z 10 - r meets it 1 back of
    // the r in z, having climbed (r - 2)/r. The wall at 5 lies past the eye, at about z 7.17, and
    // the wall at 12 lies behind the look point, so both leave the chase eye.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WallProbe wall(c.wallZ);
        CCamera camera;
        camera.m_pObstacleProbe = &wall;
        camera.m_pTarget = &target;
        camera.m_u32Mode = CCamera::MODE_CHASE;
        camera.Update();
        ExpectVectorNear(c.expectedEye, camera.GetPosition(), TOLERANCE);
        D3DXVECTOR3 eyeInView;
        D3DXVec3TransformCoord(&eyeInView, &c.expectedEye, &camera.GetViewMatrix());
        ExpectVectorNear(D3DXVECTOR3(0.0f, 0.0f, 0.0f), eyeInView, TOLERANCE, "the view sees from the moved eye");

        // One ray per Update, from the look point towards the chase eye, of unit length and as
        // long as the distance to that eye.
        ASSERT_EQ(1u, wall.m_Rays.size());
        const WallProbe::Ray& ray = wall.m_Rays[0];
        ExpectVectorNear(lookAt, ray.origin, TOLERANCE);
        const D3DXVECTOR3 toEye = chaseEye - lookAt;
        EXPECT_NEAR(D3DXVec3Length(&toEye), ray.maxDistance, TOLERANCE);
        EXPECT_NEAR(1.0f, D3DXVec3Length(&ray.direction), TOLERANCE);
    }

    // An eye on the point looked at, or no target, asks nothing.
    WallProbe wall(9.0f);
    CCamera camera;
    camera.m_pObstacleProbe = &wall;
    camera.AvoidObstacles(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    camera.m_pTarget = &target;
    camera.AvoidObstacles(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    // Neither call casts a ray, and the camera stays at the origin.
    EXPECT_TRUE(wall.m_Rays.empty());
    EXPECT_EQ(D3DXVECTOR3(0.0f, 0.0f, 0.0f), camera.GetPosition());
}

TEST_F(CameraTest, ScreenPointToRayReadsTheCamerasAxes)
{
    D3DXMatrixRotationYawPitchRoll(&m_Camera.m_matWorld, 0.4f, 0.2f, 0.0f);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 3.0f, 1.5f, 0.1f, 100.0f);
    D3DXVECTOR3 ray;
    ScreenPointToRay(&ray, D3DXVECTOR2(0.5f, 0.5f), projection, m_Camera);
    // The screen centre gives exactly the forward axis.
    EXPECT_EQ(GetMatrixRow(m_Camera.GetWorldMatrix(), 2), ray);
    ScreenPointToRay(&ray, D3DXVECTOR2(0.0f, 1.0f), projection, m_Camera);
    // The corner (0, 1) is view x -1 and y -1; divided by the projection's scales and added to
    // forward, it gives a direction that is not normalized.
    const D3DXVECTOR3 expected = GetMatrixRow(m_Camera.GetWorldMatrix(), 0) * (-1.0f / projection._11) +
                                 GetMatrixRow(m_Camera.GetWorldMatrix(), 1) * (-1.0f / projection._22) +
                                 GetMatrixRow(m_Camera.GetWorldMatrix(), 2);
    ExpectVectorNear(expected, ray, TOLERANCE);
}

} // namespace
