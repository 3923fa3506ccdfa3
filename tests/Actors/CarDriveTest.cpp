// The shipped sedan (and, where said, every shipped kind) driven by a
// scripted driver on flat ground: the driving table without stepping, then
// whole frames of the physics step, the driving and the update as the level
// runs them.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AI/AIControllerSet.h"
#include "Actors/Car.h"
#include "Actors/GameActor.h"
#include "Actors/Projectile.h"
#include "Actors/ProjectilePool.h"
#include "Core/AssetManager.h"
#include "Core/Clock.h"
#include "Display/Camera.h"
#include "Display/DisplayFixture.h"
#include "Display/Texture.h"
#include "Game/CrimeManager.h"
#include "Physics/PhysicsMath.h"
#include "Sound/RecordingFSound.h"
#include "platform/novodex/NxPhysics.h"
#include "support/FrameTime.h"
#include "support/GamePhysics.h"
#include "support/MatrixExpect.h"
#include "support/ScriptedController.h"
#include "support/ShippedScripts.h"
#include "support/TempDir.h"

namespace {

// Action ids the scripted driver holds and releases; during each UpdateDriving the car reads the
// held ones through its controller.
enum { GAS = 14, BRAKE = 15, TURN_LEFT = 16, TURN_RIGHT = 17, HORN = 18, HAND_BRAKE = 19 };
// Each frame lasts 16 ms, so DT is 0.016 s, and every expectation that scales with time is written
// in DT.
const uint32_t FRAME_MILLISECONDS = 16;
const float DT = FRAME_MILLISECONDS / 1000.0f;
// The seed handed to StartCarGround in SetUp, so every test starts from the same ground.
const uint32_t SEED = 7;
// The sedan's rest height on its springs: spawned there, it starts settled.
const float REST_HEIGHT = 0.85f;
// The colour group that marks brake-light parts of the body; BrakeLightsLit looks only at parts in
// this group, and the roof test skips them.
const int BRAKE_LIGHT_GROUP = 4;
// The tolerance for table values and orientations; the physics tests use their own, wider bounds.
const float TOLERANCE = 1e-4f;
// The game's world pulls down at this many metres per second squared.
const float GRAVITY = 9.8f;

// Rounds a span of seconds to whole frames of DT. For example, 2 s / 0.016 = 125 frames, and 0.5 s
// = 31.25 rounds down to 31, so short spans come out up to half a frame off.
int Frames(float seconds)
{
    return static_cast<int>(std::lround(seconds / DT));
}

// The rotation by `angle` about the vertical axis, in the SDK's columns.
NxMat33 RotationY(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Written row by row; setRowMajor loads them so m(r, c) is rows[3r + c].
    const NxReal rows[9] = {c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c};
    NxMat33 m;
    m.setRowMajor(rows);
    return m;
}

// A half turn about z: x and y are negated and z is kept. The hand-brake test expects this as the
// rear capsules' orientation whenever they are not counter-steered.
NxMat33 Flip()
{
    const NxReal rows[9] = {-1.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    NxMat33 m;
    m.setRowMajor(rows);
    return m;
}

// Checks all nine entries, not just the first mismatch, and tags each failure with its row and
// column.
void ExpectMat(const NxMat33& expected, const NxMat33& actual)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(expected(r, c), actual(r, c), TOLERANCE) << "(" << r << ", " << c << ")";
}

// Each test gets a display, the flat ground started with SEED and the 16 ms frame, the "Sedan"
// prototype from the asset manager, and one copy of it. That copy is spawned at the origin at rest
// height and driven by m_Driver. m_pCar points into m_Cars, so it stays valid until that entry is
// erased or the list is cleared.
class CarDriving : public DisplayFixture {
protected:
    void SetUp() override
    {
        CreateDisplay();
        // Stops the test here if the ground cannot start; every later step needs its scene.
        ASSERT_TRUE(StartCarGround(SEED, FRAME_MILLISECONDS));
        g_AssetManager.GetAsset("Sedan", m_pSedan, true);
        // The lookup leaves the pointer null when no asset has this name, and everything after
        // copies from it.
        ASSERT_NE(nullptr, m_pSedan);
        m_pCar = &Spawn(D3DXVECTOR3(0.0f, REST_HEIGHT, 0.0f));
        m_pCar->m_pController = &m_Driver;
    }
    // The globals that tests point at their own objects are cleared first. The cars are destroyed
    // while the ground they were built on is still running, and the crime manager is replaced so
    // one test's pending reports never count in the next.
    void TearDown() override
    {
        g_pActiveCamera = nullptr;
        g_PlayerActor = nullptr;
        m_Cars.clear();
        EndCarGround();
        g_CrimeFile = CCrimeManager();
        DisplayFixture::TearDown();
    }

    // A copy of the sedan built at `position`, turned by `matrix` when given.
    CCar& Spawn(const D3DXVECTOR3& position, const D3DXMATRIX* turn = nullptr, size_t tires = 4)
    {
        // Spawns a copy of the fixture's sedan prototype.
        return Spawn(*m_pSedan, position, turn, tires);
    }
    // Each copy lives behind a unique_ptr in m_Cars, so the returned reference survives later
    // pushes that reallocate the vector. The tyre list is cut or grown to `tires` before the
    // physics is built, so the body gets that many tyres. The spawn matrix is the identity or
    // `turn`, and its fourth row then takes the position in the D3DX row-vector layout.
    // CreatePhysics reads m_matSpawn, so the matrix must be complete before that call.
    CCar& Spawn(const CCar& prototype, const D3DXVECTOR3& position, const D3DXMATRIX* turn = nullptr,
                size_t tires = 4)
    {
        m_Cars.push_back(std::make_unique<CCar>(prototype));
        CCar& car = *m_Cars.back();
        car.m_Tires.resize(tires);
        D3DXMatrixIdentity(&car.m_matSpawn);
        if (turn != nullptr)
            car.m_matSpawn = *turn;
        // The position overwrites the translation row of `turn`, so only the rotation of a given
        // matrix is used.
        car.m_matSpawn._41 = position.x;
        car.m_matSpawn._42 = position.y;
        car.m_matSpawn._43 = position.z;
        car.CreatePhysics();
        return car;
    }
    // Driving only: the speed set, no step.
    void Drive(float speed)
    {
        m_pCar->SetSpeed(speed);
        m_pCar->UpdateDriving();
    }
    // The level's frame for every car.
    void Run(int frames, const std::function<void(int)>& perFrame = nullptr)
    {
        for (int frame = 0; frame < frames; ++frame) {
            g_Physics.Update();
            for (auto& car : m_Cars) {
                car->UpdateDriving();
                car->Update();
            }
            if (perFrame)
                perFrame(frame);
        }
    }
    // A copy of the shipped kind `name`, dropped onto its tyres well away
    // from the sedan at the origin, with the ground all round.
    CCar& SpawnKind(const char* name)
    {
        // Each call spawns at the same spot, so a test that spawns kinds one after another
        // releases each car's physics before spawning the next.
        CCar* prototype = nullptr;
        g_AssetManager.GetAsset(name, prototype, true);
        return Spawn(*prototype, D3DXVECTOR3(-40.0f, REST_HEIGHT + 0.2f, -40.0f));
    }
    // The main car's physics actor; it exists only between CreatePhysics and ReleasePhysics.
    NxActor& Actor() const { return *m_pCar->m_PhysicsObject.m_pActor; }
    float Speed() const { return m_pCar->GetForwardSpeed(); }
    // Counts pending crime events of one type, which is everything reported since the last
    // ClearPending or since the fixture replaced the crime manager.
    int CountCrimes(int type) const
    {
        const auto& events = g_CrimeFile.GetPendingEvents();
        return static_cast<int>(std::count_if(events.begin(), events.end(),
                                              [type](const CCrimeRecord& r) { return r.m_iType == type; }));
    }
    bool BrakeLightsLit() const { return BrakeLightsLit(*m_pCar); }
    // The answer comes from the last brake-light part visited, not any of them. That part is lit
    // only while it uses an override material with diffuse red 1, green 0 and power 1. A car with
    // no brake-light parts reads as unlit.
    static bool BrakeLightsLit(const CCar& car)
    {
        bool lit = false;
        for (const CDisplayObject3D& part : car.m_Body.GetOpaqueParts()) {
            if (part.GetColourGroup() != BRAKE_LIGHT_GROUP)
                continue;
            lit = part.UsesOverrideMaterial() && part.GetOverrideMaterial().Diffuse.r == 1.0f &&
                  part.GetOverrideMaterial().Diffuse.g == 0.0f && part.GetOverrideMaterial().Power == 1.0f;
        }
        return lit;
    }

    // Records the sound calls the cars make; the tests drain them as strings with TakeCalls or
    // count them by name.
    RecordingFSound m_Fmod;
    CCar* m_pSedan = nullptr;
    // Owns every spawned car. Erasing an entry destroys that car, so any pointer such as m_pCar
    // into it must be reset.
    std::vector<std::unique_ptr<CCar>> m_Cars;
    CCar* m_pCar = nullptr;
    // The controller each test's cars read actions from; its held actions persist until released
    // or cleared.
    ScriptedController m_Driver;
};

// One row of the driving table. `driver` says whether the car gets a controller, `held` lists the
// actions held, and `speed` is forced before UpdateDriving. `acceleration` and `alongVelocity` are
// the values expected in m_fDriveAcceleration and m_bAlongVelocity.
struct DrivingCase {
    const char* name;
    bool driver;
    std::vector<int> held;
    float speed;
    float acceleration;
    bool alongVelocity;
};

// Each case is a single UpdateDriving at a forced speed on the same car; no physics is stepped, so
// only what the table sets is compared. The expected values mix constants with the sedan's own
// engine curve, top speed, deceleration and reverse limit, read from the prototype.
TEST_F(CarDriving, TheDriversActionsGiveTheDrive)
{
    const CCarEngine& engine = m_pSedan->m_Engine;
    const float top = engine.GetTopSpeed();
    const float deceleration = m_pSedan->m_fDeceleration;
    const float reverse = m_pSedan->m_fMaxSpeedReverse;
    const DrivingCase cases[] = {
        {"no driver forward", false, {}, 10.0f, -1.0f, true},
        {"no driver backward", false, {}, -10.0f, 1.0f, false},
        {"gas at the top speed", true, {GAS}, top, 0.0f, false},
        {"gas on the curve", true, {GAS}, 5.0f, engine.GetAcceleration(5.0f), false},
        {"gas rolling backward", true, {GAS}, -5.0f, engine.GetAcceleration(-5.0f), false},
        {"brake standing", true, {BRAKE}, 0.0f, -deceleration, true},
        {"brake backward", true, {BRAKE}, -3.0f, -deceleration, false},
        {"brake beyond reverse", true, {BRAKE}, -reverse - 1.0f, 0.0f, false},
        {"coasting", true, {}, 4.0f, -0.4f, true},
        {"coasting backward", true, {}, -4.0f, 0.4f, false},
        {"hand brake slow", true, {HAND_BRAKE}, 0.4f, -0.04f, true},
        {"hand brake forward", true, {HAND_BRAKE}, 5.0f, -2.0f * deceleration, true},
        {"hand brake backward", true, {HAND_BRAKE}, -5.0f, 2.0f * deceleration, false},
        {"hand brake over gas", true, {GAS, HAND_BRAKE}, 5.0f, -2.0f * deceleration, true},
    };
    // All cases reuse one car. The controller and held actions are set afresh each time, so no
    // earlier case's buttons leak into the next.
    for (const DrivingCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_pCar->m_pController = c.driver ? &m_Driver : nullptr;
        m_Driver.ClearActions();
        for (int action : c.held)
            m_Driver.Hold(action);
        Drive(c.speed);
        EXPECT_NEAR(c.acceleration, m_pCar->m_fDriveAcceleration, TOLERANCE);
        EXPECT_EQ(c.alongVelocity, m_pCar->m_bAlongVelocity);
        // The brake lights are expected on only when Brake alone is held at a speed not below 0.
        // "brake standing" at 0 lights them, while "brake backward" at -3 and every gas, coasting
        // or hand-brake case leaves them off.
        const bool braking = c.held.size() == 1 && c.held[0] == BRAKE && c.speed >= 0.0f;
        EXPECT_EQ(braking, BrakeLightsLit());
    }
}

TEST_F(CarDriving, HandBrakeCounterSteersTheRearCapsulesByHalf)
{
    // With the hand brake held, the rear pair turns by half this angle against it: -0.5 × 0.4 =
    // -0.2 rad about the vertical, on top of the flipped rest pose.
    const float steer = 0.4f;
    m_pCar->m_fSteerAngle = steer;
    m_Driver.Hold(HAND_BRAKE);
    m_Driver.Hold(TURN_RIGHT);
    Drive(5.0f);
    // Tyres 2 and 3 are the rear pair; the turning test also takes the wheelbase from tyre 0 to
    // tyre 2.
    for (size_t rear : {2u, 3u})
        ExpectMat(RotationY(-0.5f * steer) * Flip(), m_pCar->m_Tires[rear].m_pShape->getLocalOrientation());

    // With the hand brake let go, the next UpdateDriving puts the rear capsules back to the bare
    // flipped pose.
    m_Driver.Release(HAND_BRAKE);
    Drive(5.0f);
    for (size_t rear : {2u, 3u})
        ExpectMat(Flip(), m_pCar->m_Tires[rear].m_pShape->getLocalOrientation());

    // A two-tyre car has no rear pair to turn.
    CCar& twoTires = Spawn(D3DXVECTOR3(10.0f, REST_HEIGHT, 0.0f), nullptr, 2);
    twoTires.m_pController = &m_Driver;
    twoTires.m_fSteerAngle = steer;
    m_Driver.Hold(HAND_BRAKE);
    twoTires.UpdateDriving();
    EXPECT_EQ(2u, twoTires.m_uActiveTires);
}

TEST_F(CarDriving, SteeringAccumulatesRestartsSnapsAndClamps)
{
    // The steering rate is in radians per second and each UpdateDriving applies one DT of it; max
    // is the clamp.
    const float delta = m_pSedan->m_fSteerAngleDelta;
    const float max = m_pSedan->m_fSteerAngleMax;
    m_Driver.Hold(TURN_RIGHT);
    Drive(0.0f);
    EXPECT_NEAR(DT * delta, m_pCar->m_fSteerAngle, TOLERANCE);
    // Runs twice as many frames as needed to sweep from 0 to max, so the angle must stop exactly
    // at the clamp rather than pass it.
    for (int i = 0; i < Frames(2.0f * max / delta); ++i)
        Drive(0.0f);
    EXPECT_FLOAT_EQ(max, m_pCar->m_fSteerAngle);

    // The steering capsules: first and third columns turned, the middle kept.
    const float a = m_pCar->m_fSteerAngle;
    for (const CTire& tire : m_pCar->m_Tires) {
        // Only steering tyres are checked; the others keep their own orientation.
        if (tire.m_iDriveType != CTire::DRIVE_STEERS && tire.m_iDriveType != CTire::DRIVE_STEERS_DRIVEN)
            continue;
        // The rotation by the steer angle about the vertical, with the middle column negated (-1).
        // That is the orientation the steering capsules are expected to carry.
        const NxReal rows[9] = {std::cos(a), 0.0f, std::sin(a), 0.0f, -1.0f, 0.0f, -std::sin(a), 0.0f, std::cos(a)};
        NxMat33 expected;
        expected.setRowMajor(rows);
        ExpectMat(expected, tire.m_pShape->getLocalOrientation());
        D3DXMATRIX steer;
        D3DXMatrixRotationY(&steer, a);
        // The render matrix must match D3DX's own rotation by the same angle; the first row's x
        // and z entries cover both the cosine and sine.
        EXPECT_NEAR(steer._13, tire.m_matSteer._13, TOLERANCE);
        EXPECT_NEAR(steer._11, tire.m_matSteer._11, TOLERANCE);
    }

    m_Driver.ClearActions();
    m_Driver.Hold(TURN_LEFT);
    Drive(0.0f);
    // Turning back from the clamp takes one step off it rather than snapping to 0: max − DT ×
    // delta.
    EXPECT_NEAR(max - DT * delta, m_pCar->m_fSteerAngle, TOLERANCE);
    // Set off to the left so the next step shows that holding both directions ignores the current
    // angle.
    m_pCar->m_fSteerAngle = -0.3f;
    m_Driver.Hold(TURN_RIGHT);
    Drive(0.0f);
    EXPECT_NEAR(DT * delta, m_pCar->m_fSteerAngle, TOLERANCE) << "both held: from straight, to the right";
    m_Driver.ClearActions();
    // With nothing held, the angle snaps exactly to 0 in one update instead of easing back.
    Drive(0.0f);
    EXPECT_EQ(0.0f, m_pCar->m_fSteerAngle);

    // Physics off: nothing changes.
    g_Physics.SetEnabled(false);
    m_Driver.Hold(TURN_RIGHT);
    m_Driver.Hold(GAS);
    m_pCar->m_fDriveAcceleration = 42.0f;
    Drive(3.0f);
    EXPECT_EQ(0.0f, m_pCar->m_fSteerAngle);
    EXPECT_EQ(42.0f, m_pCar->m_fDriveAcceleration);
    g_Physics.SetEnabled(true);
}

TEST_F(CarDriving, ACarWithoutPhysicsDrivesNothingAndUpdatesNothing)
{
    // A copy whose CreatePhysics was never called, so it has no actor. Gas, horn and a hull below
    // 0 must not set off driving, burning or an explosion.
    CCar unbuilt(*m_pSedan);
    unbuilt.m_pController = &m_Driver;
    m_Driver.Hold(GAS);
    m_Driver.Hold(HORN);
    unbuilt.m_fHull = -1.0f;
    unbuilt.UpdateDriving();
    unbuilt.Update();
    EXPECT_TRUE(unbuilt.m_bNotExploded);
    // The drive acceleration is expected to stay at the engine's value at speed 0.
    EXPECT_FLOAT_EQ(m_pSedan->m_Engine.GetAcceleration(0.0f), unbuilt.m_fDriveAcceleration);
}

// A driver whose agent has its police controller active, or not.
class AgentController : public ScriptedController {
public:
    CAIControllerSet* GetAgent() const override { return m_pAgent; }
    CAIControllerSet* m_pAgent = nullptr;
};

// Something that keeps the damage it takes; without an actor it stands still.
class DamageRecorder : public CCollidableObject {
public:
    bool TakeDamage(const CDamageInfo& damage, NxContactPair*) override
    {
        m_Damage.push_back(damage);
        return true;
    }
    std::vector<CDamageInfo> m_Damage;
};

TEST_F(CarDriving, ContactsDamageWhatTheCarHitsFast)
{
    NxContactPair pair;
    DamageRecorder wall;
    // A contact with no other object does nothing and reports false.
    EXPECT_FALSE(m_pCar->OnContact(nullptr, &pair));
    m_pCar->SetSpeed(10.0f);
    ASSERT_TRUE(m_pCar->OnContact(&wall, &pair));
    ASSERT_EQ(1u, wall.m_Damage.size());
    // At 10 m/s the wall takes DT × speed × 3 = 0.016 × 10 × 3 = 0.48 impact damage, with the car
    // as its source.
    EXPECT_NEAR(DT * 10.0f * 3.0f, wall.m_Damage[0].m_fImpactDamage, TOLERANCE);
    EXPECT_EQ(m_pCar, wall.m_Damage[0].m_pSource);

    // Level objects take no impact damage from cars.
    wall.m_u8Kind = CCollidableObject::KIND_LEVEL_OBJECT;
    m_pCar->OnContact(&wall, &pair);
    // A level object still gets a damage record from the contact, but with zero impact damage.
    EXPECT_EQ(0.0f, wall.m_Damage.back().m_fImpactDamage);

    // Two slow cars touching.
    CCar& other = Spawn(D3DXVECTOR3(10.0f, REST_HEIGHT, 0.0f));
    m_pCar->SetSpeed(4.0f);
    other.SetSpeed(-0.5f);
    EXPECT_TRUE(m_pCar->OnContact(&other, &pair));
    EXPECT_TRUE(other.OnContact(m_pCar, &pair));
    EXPECT_EQ(CCar::DEFAULT_HULL, m_pCar->m_fHull);
    EXPECT_EQ(CCar::DEFAULT_HULL, other.m_fHull);
}

// One hit of a run on a car: a shot's (or a blast's) damage, or a crash's.
struct CarHit {
    // Whether the hit is a projectile's damage (m_fDamage) or a crash's impact damage
    // (m_fImpactDamage).
    bool shot;
    // The amount of that hit; the test expects the hull to drop by exactly this.
    float damage;
};

struct BurningCase {
    const char* name;
    // The hull the car starts the case with after its repair.
    float hull;
    // The hits, applied in order, with the hull and the report count checked after each one.
    std::vector<CarHit> hits;
    // The hit after which the car burns and is reported; -1 for none.
    int reportedAfter;
    // The report names the shooter.
    bool offender;
};

// Whatever hit first takes a shot car below 0 sets it burning and reports
// its explosion, once; a hull left at exactly 0 does not burn yet; a crash
// alone is no crime.
TEST_F(CarDriving, TheHitThatSetsAShotCarBurningReportsItsExplosionOnce)
{
    const float full = 100.0f;
    const BurningCase cases[] = {
        {"a shot from 5 to -1, then another", 5.0f, {{true, 6.0f}, {true, 6.0f}}, 0, true},
        {"a full hit leaves 0", full, {{true, full}}, -1, false},
        {"a crash after a shot left it at 0", full, {{true, full}, {false, 1.0f}}, 1, false},
        {"a shot at 0", full, {{true, full}, {true, 1.0f}}, 1, true},
        {"a blast after a crash lowered it", full, {{false, 30.0f}, {true, 80.0f}}, 1, true},
        {"a crash after a shot lowered it", full, {{true, 50.0f}, {false, 60.0f}, {true, 10.0f}}, 1, false},
        {"a crash alone", full, {{false, full + 1.0f}, {false, 5.0f}}, -1, false},
        {"a crash after a shell's harmless touch", full, {{true, 0.0f}, {false, full + 1.0f}}, -1, false},
    };
    CGameActor shooter;
    // The projectile is owned by the shooter, so a report caused by it can name the shooter as
    // offender.
    CProjectile rocket;
    rocket.m_pOwner = &shooter;
    // The second car is the source of every crash hit.
    CCar& other = Spawn(D3DXVECTOR3(10.0f, REST_HEIGHT, 0.0f));
    for (const BurningCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_CrimeFile.ClearPending();
        // Each case starts from a repaired car and an empty crime list, so an earlier case's
        // burning or report never counts.
        m_pCar->Repair();
        m_pCar->m_fHull = c.hull;
        // Tracked by subtracting each hit's damage, shot or crash alike. For example, "a shot from
        // 5 to -1" goes 5 → -1 → -7.
        float hull = c.hull;
        for (size_t i = 0; i < c.hits.size(); ++i) {
            const CarHit& hit = c.hits[i];
            CDamageInfo damage;
            if (hit.shot) {
                damage.m_u8Kind = CDamageInfo::KIND_PROJECTILE;
                damage.m_pSource = &rocket;
                damage.m_fDamage = hit.damage;
            } else {
                damage.m_pSource = &other;
                damage.m_fImpactDamage = hit.damage;
            }
            EXPECT_TRUE(m_pCar->TakeDamage(damage, nullptr));
            hull -= hit.damage;
            EXPECT_FLOAT_EQ(hull, m_pCar->m_fHull) << "hit " << i;
            // The expected count is 0 before the reporting hit and exactly 1 at it and after it,
            // which checks both that the report comes at that hit and that it is never repeated.
            const int reported = c.reportedAfter >= 0 && static_cast<int>(i) >= c.reportedAfter ? 1 : 0;
            ASSERT_EQ(reported, CountCrimes(CRIME_CAR_EXPLOSION)) << "hit " << i;
        }
        if (c.reportedAfter < 0)
            continue;
        const CCrimeRecord& report = g_CrimeFile.GetPendingEvents().back();
        // Only a case whose crossing hit was a shot names the shooter; a crash that crossed leaves
        // the offender null.
        EXPECT_EQ(c.offender ? &shooter : nullptr, report.m_pOffender);
        EXPECT_EQ("Sedan", report.m_VictimName);
    }
}

// The shipped rocket fired at the shipped sedan from 10 m: its blast alone
// sets the whole car burning, and the car is reported once, as its
// shooter's, the count a destruction run keeps.
TEST_F(CarDriving, OneShippedRocketSetsAWholeSedanBurningAndReportsItOnce)
{
    {
        // Loads the shipped projectile scripts from the game directory; the inner block ends that
        // working directory before the test goes on.
        ScopedWorkingDir inGame(KELM_GAME_DIR);
        LoadAssetsFromScript<CProjectile>("Scripts\\Projectiles.txt");
    }
    CProjectile* prototype = nullptr;
    g_AssetManager.GetAsset("Rocket", prototype, true);
    ASSERT_NE(nullptr, prototype);
    CProjectilePool pool;
    CGameActor shooter;
    // Launched 10 m behind the car's centre, heading +z at 40 m/s, so it reaches the car within
    // about 0.25 s.
    const float speed = 40.0f;
    const D3DXVECTOR3 from(0.0f, REST_HEIGHT, -10.0f);
    CProjectile* rocket = pool.Spawn(*prototype);
    rocket->m_vInitialVelocity = D3DXVECTOR3(0.0f, 0.0f, speed);
    rocket->Launch(Translation(from.x, from.y, from.z));
    rocket->m_pOwner = &shooter;
    // The owner is set before the rocket can hit anything, so the report can name the shooter.
    rocket->SetVelocity(rocket->m_vInitialVelocity);
    ASSERT_EQ(m_pSedan->m_fHullMax, m_pCar->m_fHull) << "whole";

    // Runs long enough for the burning car's explosion delay plus a second. After each level
    // frame, the pool moves its rockets and casts their hit rays.
    Run(Frames(CCar::EXPLOSION_DELAY + 1.0f), [&](int) {
        pool.Update();
        pool.CastHitRays();
    });
    pool.Reset();
    EXPECT_LT(m_pCar->m_fHull, 0.0f);
    EXPECT_TRUE(m_pCar->m_bBurnt);
    ASSERT_EQ(1, CountCrimes(CRIME_CAR_EXPLOSION));
    EXPECT_EQ(&shooter, g_CrimeFile.GetPendingEvents().back().m_pOffender);
    EXPECT_EQ("Sedan", g_CrimeFile.GetPendingEvents().back().m_VictimName);
}

TEST_F(CarDriving, DirectHitsAlarmTheDriverOrReportTheShotPoliceCar)
{
    CGameActor attacker;
    // The attacker's position is the translation row of its model's matrix, and the alarm is
    // expected to point there.
    attacker.m_Model.m_matScaledObject._41 = 3.0f;
    attacker.m_Model.m_matScaledObject._42 = 1.0f;
    attacker.m_Model.m_matScaledObject._43 = -4.0f;
    CProjectile bullet;
    bullet.m_pOwner = &attacker;
    CDamageInfo hit;
    hit.m_bDirectHit = true;
    hit.m_u8Kind = CDamageInfo::KIND_PROJECTILE;
    hit.m_pSource = &bullet;

    m_pCar->TakeDamage(hit, nullptr);
    // A plain driver is alarmed at the attacker's position and waits between 5 and 8 s; no police
    // report is made.
    EXPECT_EQ(D3DXVECTOR3(3.0f, 1.0f, -4.0f), m_Driver.m_AlarmPoint);
    EXPECT_GE(m_Driver.GetDelay(), 5.0f);
    EXPECT_LE(m_Driver.GetDelay(), 8.0f);
    EXPECT_EQ(0, CountCrimes(CRIME_SHOOT_POLICE_CAR));

    // A police driver reports it while the attacker is wanted below 2.
    CAIControllerSet police;
    // A police driver: its agent runs the police controller.
    police.UsePoliceController();
    AgentController officer;
    officer.m_pAgent = &police;
    m_pCar->m_pController = &officer;
    // Wanted 1.9 is below 2, so this hit reports the shot at the police car with the attacker as
    // offender, and the officer's delay stays 0.
    attacker.m_fWantedLevel = 1.9f;
    m_pCar->TakeDamage(hit, nullptr);
    EXPECT_EQ(1, CountCrimes(CRIME_SHOOT_POLICE_CAR));
    EXPECT_EQ(&attacker, g_CrimeFile.GetPendingEvents().back().m_pOffender);
    EXPECT_EQ(0.0f, officer.GetDelay());
    // At wanted 2.0 the same hit reports nothing more; the count stays 1.
    attacker.m_fWantedLevel = 2.0f;
    m_pCar->TakeDamage(hit, nullptr);
    EXPECT_EQ(1, CountCrimes(CRIME_SHOOT_POLICE_CAR));

    // Police shooting is no alarm; nor is a hit that no actor owns.
    attacker.m_fWantedLevel = 0.0f;
    // The attacker now has a police controller, and the car goes back to the plain driver with its
    // alarm cleared.
    attacker.m_pController = &officer;
    m_pCar->m_pController = &m_Driver;
    m_Driver.m_AlarmPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_Driver.SetDelay(0.0f);
    m_pCar->TakeDamage(hit, nullptr);
    // The second hit has no owning actor at all. Neither hit may move the alarm point, set a delay
    // or report anything.
    bullet.m_pOwner = nullptr;
    m_pCar->TakeDamage(hit, nullptr);
    EXPECT_EQ(D3DXVECTOR3(0.0f, 0.0f, 0.0f), m_Driver.m_AlarmPoint);
    EXPECT_EQ(0.0f, m_Driver.GetDelay());
    EXPECT_EQ(1, CountCrimes(CRIME_SHOOT_POLICE_CAR));
}

TEST_F(CarDriving, AGasTankHitExplodesTheCarOnTheNextUpdate)
{
    CDamageInfo hit;
    hit.m_bDirectHit = true;
    hit.m_fDamage = 1.0f;
    // A direct hit on the first gas tank's shape with just 1 damage. It sets the car burning with
    // its hull below 0 and reports the explosion with no offender, since the hit has no source.
    // The car still counts as not exploded.
    hit.m_pHitShape = m_pCar->m_GasTanks[0].m_pShape;
    m_pCar->TakeDamage(hit, nullptr);
    ASSERT_EQ(1, CountCrimes(CRIME_CAR_EXPLOSION));
    EXPECT_EQ(nullptr, g_CrimeFile.GetPendingEvents().back().m_pOffender);
    EXPECT_LT(m_pCar->m_fHull, 0.0f);
    EXPECT_TRUE(m_pCar->m_bNotExploded);

    // This frame's tyre records name the capsules the explosion frees.
    for (const CTire& tire : m_pCar->m_Tires)
        m_pCar->m_TireContacts.push_back({&Actor(), tire.m_pShape, D3DXVECTOR3(0.0f, 0.0f, 0.0f)});
    // The explosion happens here. It clears the contacts, leaves no active tyres and nulls every
    // tyre shape.
    m_pCar->Update();
    EXPECT_FALSE(m_pCar->m_bNotExploded);
    EXPECT_TRUE(m_pCar->m_bBurnt);
    EXPECT_TRUE(m_pCar->m_TireContacts.empty());
    EXPECT_EQ(0u, m_pCar->m_uActiveTires);
    for (const CTire& tire : m_pCar->m_Tires)
        EXPECT_EQ(nullptr, tire.m_pShape);
    EXPECT_EQ(CCar::DEFAULT_RECYCLE_DISTANCE, m_pCar->m_fRecycleDistance) << "a driver's agent's, not the car's";

    // Every later update: the driver's agent is recycled soon, or the car.
    CAIControllerSet agent;
    AgentController driver;
    driver.m_pAgent = &agent;
    m_pCar->m_pController = &driver;
    // With a driver whose agent is set, each later update gives that agent the exploded view
    // range.
    m_pCar->Update();
    EXPECT_EQ(CAIControllerSet::EXPLODED_VIEW_RANGE, agent.m_fViewRange);
    m_pCar->m_pController = nullptr;
    // With no driver, the car's own recycle distance drops to 10.
    m_pCar->Update();
    EXPECT_EQ(10.0f, m_pCar->m_fRecycleDistance);
}

// One wreck is one CarExplosion however often its gas tank is shot, before
// or after it blows up; a repaired car counts again. A car burning from a
// crash is counted when its gas tank is shot.
TEST_F(CarDriving, ACarIsCountedOnceForItsExplosionUntilItIsRepaired)
{
    CDamageInfo shot;
    shot.m_u8Kind = CDamageInfo::KIND_PROJECTILE;
    // One more than the default hull, so this shot alone takes a fresh car below 0 and sets it
    // burning.
    shot.m_fDamage = CCar::DEFAULT_HULL + 1.0f;
    CDamageInfo tankHit;
    tankHit.m_u8Kind = CDamageInfo::KIND_PROJECTILE;
    tankHit.m_bDirectHit = true;
    tankHit.m_fDamage = 25.0f;
    tankHit.m_pHitShape = m_pCar->m_GasTanks[0].m_pShape;

    m_pCar->TakeDamage(shot, nullptr);
    // The tank hit on a car already burning adds no second report.
    m_pCar->TakeDamage(tankHit, nullptr);
    EXPECT_EQ(1, CountCrimes(CRIME_CAR_EXPLOSION)) << "burning";
    m_pCar->Update();
    ASSERT_FALSE(m_pCar->m_bNotExploded);
    // Three more tank hits on the wreck add nothing.
    for (int hit = 0; hit < 3; ++hit)
        m_pCar->TakeDamage(tankHit, nullptr);
    EXPECT_EQ(1, CountCrimes(CRIME_CAR_EXPLOSION)) << "the wreck";

    // Repair makes the car countable again, so one tank hit reports a second explosion.
    m_pCar->Repair();
    m_pCar->TakeDamage(tankHit, nullptr);
    EXPECT_EQ(2, CountCrimes(CRIME_CAR_EXPLOSION)) << "repaired";

    CCar& crashed = Spawn(D3DXVECTOR3(10.0f, REST_HEIGHT, 0.0f));
    CDamageInfo crash;
    // Impact damage above the hull sets the second car burning from a crash alone, which reports
    // nothing.
    crash.m_fImpactDamage = CCar::DEFAULT_HULL + 1.0f;
    crashed.TakeDamage(crash, nullptr);
    EXPECT_EQ(2, CountCrimes(CRIME_CAR_EXPLOSION)) << "a crash is no crime";
    tankHit.m_pHitShape = crashed.m_GasTanks[0].m_pShape;
    // The first tank hit on the crash-burnt car reports it; the second adds nothing, so the total
    // is 3.
    crashed.TakeDamage(tankHit, nullptr);
    crashed.TakeDamage(tankHit, nullptr);
    EXPECT_EQ(3, CountCrimes(CRIME_CAR_EXPLOSION)) << "the crashed car's tank";
}

TEST_F(CarDriving, ThePlayerBurnsInACarDeepUnderWater)
{
    CGameActor player;
    g_PlayerActor = &player;
    CDamageInfo water;
    water.m_bWater = true;
    const struct {
        const char* name;
        bool inCar;
        float waterLevel;
        bool hurt;
    } cases[] = {
        {"deep", true, REST_HEIGHT + 3.5f, true},
        {"shallow", true, REST_HEIGHT + 2.5f, false},
        {"not in this car", false, REST_HEIGHT + 3.5f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player.m_pCar = c.inCar ? m_pCar : nullptr;
        // Reset every case, so only this case's water can set it.
        player.m_bHurt = false;
        water.m_fWaterLevel = c.waterLevel;
        EXPECT_TRUE(m_pCar->TakeDamage(water, nullptr));
        EXPECT_EQ(c.hurt, player.m_bHurt);
    }
}

TEST_F(CarDriving, UpsideDownTimeCountsOnlyNearlyUpsideDown)
{
    const struct {
        float degrees;
        bool counts;
    } cases[] = {{0.0f, false}, {50.0f, false}, {140.0f, true}, {180.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        D3DXMATRIX tilt;
        // The tilt is about z, the car's roll. 0° and 50° must add nothing, while 140° and 180°
        // each add one DT per update.
        D3DXMatrixRotationZ(&tilt, D3DXToRadian(c.degrees));
        // The orientation is set straight on the actor with no physics step, so both updates read
        // exactly this tilt.
        Actor().setGlobalOrientation(ToNxOrientation(tilt));
        // Reset each case, so the expected total is two updates' worth: 2 × DT.
        m_pCar->m_fUpsideDownTime = 0.0f;
        m_pCar->Update();
        m_pCar->Update();
        EXPECT_NEAR(c.counts ? 2.0f * DT : 0.0f, m_pCar->m_fUpsideDownTime, TOLERANCE);
    }
}

TEST_F(CarDriving, AirborneTheCentreOfMassFollowsTheKineticEnergy)
{
    const D3DXVECTOR3 script = m_pCar->m_vScriptCenterOfMass;
    const struct {
        float energy;
        NxVec3 target;
    } cases[] = {{300.0f, NxVec3(0.0f, 0.0f, 0.0f)}, {100.0f, NxVec3(script.x, 1.1f * script.y, script.z)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.energy);
        // Each update sees the same vertical speed, v = sqrt(2E/m), for 30 s worth of frames (1875
        // updates). The centre of mass then has as long as it needs to reach where that energy
        // drives it. For 300 that is the actor's origin; for 100 it is the script's centre with
        // its height raised by 10%.
        for (int frame = 0; frame < Frames(30.0f); ++frame) {
            Actor().setLinearVelocity(NxVec3(0.0f, std::sqrt(2.0f * c.energy / Actor().getMass()), 0.0f));
            m_pCar->Update();
        }
        // Within 1 of the wanted energy, which checks that the update ran with the energy this
        // case set.
        EXPECT_NEAR(c.energy, Actor().computeKineticEnergy(), 1.0f);
        const NxVec3 offset = Actor().getCMassLocalPosition();
        EXPECT_NEAR(c.target.x, offset.x, 1e-3f);
        EXPECT_NEAR(c.target.y, offset.y, 1e-3f);
        EXPECT_NEAR(c.target.z, offset.z, 1e-3f);
    }
}

TEST_F(CarDriving, FarUnseenOldRecyclableCarsAreRemoved)
{
    CCamera camera;
    const struct {
        const char* name;
        bool camera;
        bool recyclable;
        float distance;
        float offScreen;
        float inWorld;
        bool removed;
    } cases[] = {
        {"all", true, true, 900.0f, 2.5f, 11.0f, true},
        {"no camera", false, true, 900.0f, 2.5f, 11.0f, false},
        {"kept", true, false, 900.0f, 2.5f, 11.0f, false},
        {"near", true, true, 800.0f, 2.5f, 11.0f, false},
        {"seen lately", true, true, 900.0f, 1.5f, 11.0f, false},
        {"new", true, true, 900.0f, 2.5f, 9.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The camera stands straight ahead along +z at the case's distance from the car.
        camera.SetPosition(D3DXVECTOR3(0.0f, REST_HEIGHT, c.distance));
        g_pActiveCamera = c.camera ? &camera : nullptr;
        m_pCar->m_bRecyclable = c.recyclable;
        m_pCar->m_fOffScreenTime = c.offScreen;
        m_pCar->m_fTimeInWorld = c.inWorld;
        // Put back in the world and unmarked every case, so an earlier removal never carries over.
        m_pCar->m_bInWorld = true;
        m_pCar->m_bRemoved = false;
        m_pCar->Update();
        EXPECT_EQ(c.removed, m_pCar->m_bRemoved);
    }
}

TEST_F(CarDriving, EngineFrequencyFollowsTheSpeedAndTheHornTheButton)
{
    const float speed = 15.0f;
    m_pCar->SetSpeed(speed);
    // Drains calls made before, so only this update's calls are searched.
    m_Fmod.TakeCalls();
    m_pCar->Update();
    const int channel = m_pCar->m_Engine.m_Sound.GetChannel();
    // The frequency is expected to follow the engine speed the sedan's engine gives at 15 m/s, on
    // the engine sound's own channel.
    const int frequency = SFX3D::EngineFrequency(m_pSedan->m_Engine.GetEngineSpeed(speed));
    const std::vector<std::string> calls = m_Fmod.TakeCalls();
    const std::string expected = "SetFrequency(" + std::to_string(channel) + "," + std::to_string(frequency) + ")";
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), expected));
    EXPECT_FLOAT_EQ(m_pSedan->m_Engine.GetEngineSpeed(speed), m_pCar->m_Engine.m_fEngineSpeed);

    m_Driver.Hold(HORN);
    m_pCar->UpdateDriving();
    // A second update with the horn still held must not start it again; exactly one PlaySoundEx is
    // expected.
    m_pCar->UpdateDriving();
    EXPECT_TRUE(m_pCar->m_bHornPlaying);
    EXPECT_EQ(1, m_Fmod.TakeCallCount("PlaySoundEx"));
    m_Driver.Release(HORN);
    // Letting go stops the horn with exactly one StopSound.
    m_pCar->UpdateDriving();
    EXPECT_FALSE(m_pCar->m_bHornPlaying);
    EXPECT_EQ(1, m_Fmod.TakeCallCount("StopSound"));
}

TEST_F(CarDriving, HornAndBrakeLightsStopWhenTheDriverLeavesOrThePhysicsGoes)
{
    struct Case {
        const char* what;
        std::function<void(CCar&)> lose;
    };
    const Case cases[] = {
        {"the driver gets out", [](CCar& car) {
             car.m_pController = nullptr;
             car.UpdateDriving();
         }},
        {"the physics is released", [](CCar& car) { car.ReleasePhysics(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh car each case, so the horn and lights start off before Horn and Brake are held.
        CCar& car = Spawn(D3DXVECTOR3(10.0f, REST_HEIGHT, 0.0f));
        car.m_pController = &m_Driver;
        m_Driver.Hold(HORN);
        m_Driver.Hold(BRAKE);
        m_Fmod.TakeCalls();
        car.UpdateDriving();
        ASSERT_TRUE(car.m_bHornPlaying);
        ASSERT_TRUE(BrakeLightsLit(car));
        // Matched on the horn's channel as it stood while playing, captured before the car is
        // stripped.
        const std::string stopHorn = "StopSound(" + std::to_string(car.m_Horn.GetChannel()) + ")";
        c.lose(car);
        EXPECT_FALSE(car.m_bHornPlaying);
        const std::vector<std::string> calls = m_Fmod.TakeCalls();
        EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), stopHorn));
        EXPECT_FALSE(BrakeLightsLit(car));
        // Released so the shared driver leaves the case with nothing held.
        m_Driver.Release(HORN);
        m_Driver.Release(BRAKE);
    }
}

// The same car through whole frames of the physics step.
class PhysicsCarDrive : public CarDriving {
protected:
    // The heading about the vertical axis, growing as the car turns right.
    float Heading() const
    {
        // Column 2 of the orientation is the car's forward axis in the world. atan2(x, z) is 0
        // facing +z and π/2 facing +x, the way the D3DX rotation by π/2 about y turns a spawned
        // car.
        const NxVec3 forward = Actor().getGlobalOrientation().getColumn(2);
        return std::atan2(forward.x, forward.z);
    }
};

TEST_F(PhysicsCarDrive, SettlesAtItsRideHeightWithTheWheelsOnTheGround)
{
    // Two seconds leave the car at rest on its springs.
    Run(Frames(2.0f));
    const CTire& tire = m_pCar->m_Tires[0];
    const NxSpringDesc& spring = m_pCar->GetSuspensionTable()->m_Springs.at(0);
    // The weight is shared evenly by the tyres.
    const float weightPerTire = Actor().getMass() * GRAVITY / m_pCar->m_Tires.size();
    // How far below the mount the suspension reaches at no load: half its length plus its radius,
    // taken from the mount's height. The body sits lower than that by the spring's compression
    // under its share of the weight.
    const float reach = tire.m_fSuspensionLength * 0.5f + tire.m_fSuspensionRadius - tire.m_vMountPosition.y;
    EXPECT_NEAR(reach - weightPerTire / spring.spring, Actor().getGlobalPosition().y, 0.01f);
    for (const CTire& wheel : m_pCar->m_Tires)
        EXPECT_NEAR(wheel.m_fRadius, wheel.m_Wheel.GetWorldMatrix()._42, 0.02f);
}

TEST_F(PhysicsCarDrive, GasAcceleratesAlongTheCurveUpToTheTopSpeed)
{
    const CCarEngine& engine = m_pSedan->m_Engine;
    const int drivenTires = 2;
    // Settle first, so the drive starts from a car at rest on its wheels.
    Run(Frames(0.5f));
    m_Driver.Hold(GAS);
    float expected = 0.0f;
    // The physics runs faster than the frames by its time scale.
    const float simulated = DT * g_Physics.GetTimeScale();
    Run(Frames(1.0f / g_Physics.GetTimeScale()),
        [&](int) { expected += drivenTires * engine.GetAcceleration(expected) * simulated; });
    EXPECT_NEAR(expected, Speed(), 0.1f * expected);

    // Near the top speed, from the ground's far edge.
    const float top = engine.GetTopSpeed();
    // Spawned at the ground's far end along -z, with the whole length of the ground ahead.
    CCar& fast = Spawn(D3DXVECTOR3(20.0f, REST_HEIGHT, -90.0f));
    fast.m_pController = &m_Driver;
    Run(Frames(0.5f));
    fast.SetSpeed(top - 1.0f);
    float fastest = 0.0f;
    Run(Frames(4.0f), [&](int) { fastest = std::max(fastest, fast.GetForwardSpeed()); });
    // Started 1 m/s under the top speed, the car must never pass it by more than 2% in 4 s, nor
    // fall below where it began.
    EXPECT_LE(fastest, 1.02f * top);
    EXPECT_GE(fast.GetForwardSpeed(), top - 1.0f);
}

TEST_F(PhysicsCarDrive, TurningRightFollowsTheSteeringGeometry)
{
    // A gentle turn, within the tyres' grip at this speed.
    m_pCar->m_fSteerAngleMax = 0.2f;
    Run(Frames(0.5f));
    m_pCar->SetSpeed(8.0f);
    m_Driver.Hold(TURN_RIGHT);
    // Holding right for 0.6 s brings the steering to its clamp and the car into a steady turn
    // before anything is measured.
    Run(Frames(0.6f));
    const float before = Heading();
    const NxVec3 start = Actor().getGlobalPosition();
    float travelled = 0.0f;
    NxVec3 last = start;
    Run(Frames(0.5f), [&](int) {
        // The path length is summed frame by frame rather than taken as the straight chord, so
        // turned / travelled is the path's curvature.
        travelled += (Actor().getGlobalPosition() - last).magnitude();
        last = Actor().getGlobalPosition();
    });
    const float turned = Heading() - before;
    EXPECT_GT(turned, 0.0f) << "to the right";
    const float wheelbase = m_pCar->m_Tires[0].m_vMountPosition.z - m_pCar->m_Tires[2].m_vMountPosition.z;
    // The curvature a car of this wheelbase should follow at this steer angle, tan(angle) /
    // wheelbase; the measured one must be within 20%.
    const float curvature = std::tan(m_pCar->m_fSteerAngleMax) / wheelbase;
    EXPECT_NEAR(curvature, turned / travelled, 0.2f * curvature);
}

TEST_F(PhysicsCarDrive, BrakeStopsThenReversesNoFasterThanItsLimit)
{
    Run(Frames(0.5f));
    m_pCar->SetSpeed(15.0f);
    m_Driver.Hold(BRAKE);
    bool stopped = false;
    float slowest = 0.0f;
    Run(Frames(7.0f), [&](int) {
        // Latches on the first frame at or below 0.
        stopped = stopped || Speed() <= 0.0f;
        slowest = std::min(slowest, Speed());
    });
    const float reverse = m_pSedan->m_fMaxSpeedReverse;
    // The brake lets go in the frame after the limit is passed.
    const int drivenTires = 2;
    // One frame of braking from two driven tyres in simulated time. The slowest speed may pass the
    // reverse limit by at most this much before the brake lets go.
    const float lastFrame = drivenTires * m_pSedan->m_fDeceleration * DT * g_Physics.GetTimeScale();
    EXPECT_TRUE(stopped);
    EXPECT_GE(slowest, -reverse - lastFrame);
    // After 7 s the car must settle within 5% of the reverse limit.
    EXPECT_NEAR(-reverse, Speed(), 0.05f * reverse);
}

// The brake takes the car a little past its reverse limit; Gas from there
// must still pull it, or it rolls backward at that speed for as long as the
// driver holds Gas.
TEST_F(PhysicsCarDrive, GasAfterReversingAtTheLimitBringsTheCarForward)
{
    Run(Frames(0.5f));
    m_Driver.Hold(BRAKE);
    // Three seconds of brake from rest take the car to its reverse limit.
    Run(Frames(3.0f));
    ASSERT_NEAR(-m_pSedan->m_fMaxSpeedReverse, Speed(), 0.05f * m_pSedan->m_fMaxSpeedReverse);
    m_Driver.Release(BRAKE);
    m_Driver.Hold(GAS);
    Run(Frames(2.0f));
    // Two seconds of gas from there must leave the car moving forward.
    EXPECT_GT(Speed(), 0.0f);
}

TEST_F(PhysicsCarDrive, OnItsRoofItLosesItsHullThenExplodesOnce)
{
    D3DXMATRIX roof;
    // A half turn about z puts the car on its roof.
    D3DXMatrixRotationZ(&roof, D3DX_PI);
    CCar& car = Spawn(D3DXVECTOR3(0.0f, 0.7f, 0.0f), &roof);
    // The fixture's sedan at the origin is the first entry. It is destroyed so the overturned car
    // stands alone there, and m_pCar is moved to the new car because its old target is gone.
    m_Cars.erase(m_Cars.begin());
    m_pCar = &car;
    car.m_pController = &m_Driver;
    m_Driver.Hold(HORN);
    // Nothing is lost for the first 5 s on the roof, then the hull drains at 200 per second. The
    // run covers the drain, the explosion delay and a second more.
    const float grace = 5.0f;
    const float rate = 200.0f;
    float burningSince = -1.0f;
    float explodedAt = -1.0f;
    int explosions = 0;
    int jumps = 0;
    float lastVertical = 0.0f;
    Run(Frames(grace + car.m_fHull / rate + CCar::EXPLOSION_DELAY + 1.0f), [&](int frame) {
        // The time at the end of this frame.
        const float t = (frame + 1) * DT;
        // Allows one frame of slack at the grace's edge.
        if (t <= grace - DT) {
            EXPECT_EQ(CCar::DEFAULT_HULL, car.m_fHull) << t;
        }
        if (burningSince < 0.0f && car.m_fHull < 0.0f)
            burningSince = t;
        // The first frame that finds the car exploded. The horn must already be off even though
        // the driver still holds it, and it is then let go.
        if (!car.m_bNotExploded && explodedAt < 0.0f) {
            explodedAt = t;
            ++explosions;
            EXPECT_FALSE(car.m_bHornPlaying);
            m_Driver.Release(HORN);
        }
        const float vertical = Actor().getLinearVelocity().y;
        // One jump is a rise of more than 10 m/s in vertical speed within one frame. Exactly one
        // is expected, from the explosion.
        jumps += vertical - lastVertical > 10.0f ? 1 : 0;
        lastVertical = vertical;
        if (explodedAt >= 0.0f) {
            EXPECT_TRUE(car.m_TireContacts.empty());
            EXPECT_EQ(0u, car.m_uActiveTires);
        }
    });
    ASSERT_GT(burningSince, 0.0f);
    // The burning must start within 3 frames of the grace plus the default hull's drain time.
    EXPECT_NEAR(grace + CCar::DEFAULT_HULL / rate, burningSince, 3.0f * DT);
    ASSERT_GT(explodedAt, 0.0f);
    // The explosion must come within 2 frames of the burning's start plus the delay.
    EXPECT_NEAR(burningSince + CCar::EXPLOSION_DELAY, explodedAt, 2.0f * DT);
    EXPECT_EQ(1, explosions);
    EXPECT_EQ(1, jumps);
    EXPECT_TRUE(car.m_bBurnt);
    for (const CTire& tire : car.m_Tires)
        EXPECT_EQ(nullptr, tire.m_pShape);
    // The brake lights keep their own material while a driver sits in it.
    for (const CDisplayObject3D& part : car.m_Body.GetOpaqueParts()) {
        if (part.GetColourGroup() == BRAKE_LIGHT_GROUP)
            continue;
        EXPECT_TRUE(part.UsesOverrideMaterial());
        // Every other part of the burnt body glows with this red emissive.
        EXPECT_FLOAT_EQ(0.095f, part.GetOverrideMaterial().Emissive.r);
    }
    for (const CDoor& door : car.m_Doors)
        for (NxJoint* joint : door.m_pJoints) {
            if (joint == nullptr)
                continue;
            NxReal force = 0.0f;
            NxReal torque = 0.0f;
            joint->getBreakable(force, torque);
            EXPECT_EQ(CDoor::EXPLOSION_BREAKING_FORCE, force);
            EXPECT_EQ(CDoor::EXPLOSION_BREAKING_TORQUE, torque);
        }
    EXPECT_FALSE(car.m_bHornPlaying);
    EXPECT_EQ(CCar::DEFAULT_RECYCLE_DISTANCE, car.m_fRecycleDistance);
}

// The doors' hinges, every one of them, still holding.
int HoldingHinges(const CCar& car)
{
    int holding = 0;
    for (const CDoor& door : car.m_Doors)
        for (const NxJoint* joint : door.m_pJoints)
            holding += joint != nullptr && joint->getState() == NX_JS_SIMULATING ? 1 : 0;
    return holding;
}

// Moving as though driven up to `velocity`: its doors move with it, where
// SetSpeed would leave them for the hinges to drag along.
void Launch(CCar& car, const NxVec3& velocity)
{
    car.m_PhysicsObject.m_pActor->setLinearVelocity(velocity);
    for (CDoor& door : car.m_Doors)
        door.m_PhysicsObject.m_pActor->setLinearVelocity(velocity);
}

TEST_F(PhysicsCarDrive, ADropOntoItsTyresKeepsTheDoorsOnTheirHinges)
{
    struct Case {
        const char* what;
        float height;
        float speed;
    };
    // The first drop starts at 1.5 m, 0.65 m above rest. The second drops 1.5 m onto the tyres,
    // and the third also moves at 15 m/s along +z as it falls.
    const Case cases[] = {{"spawned at 1.5 m", 1.5f, 0.0f},
                          {"1.5 m above its rest", REST_HEIGHT + 1.5f, 0.0f},
                          {"off a 1.5 m ledge at 15 m/s", REST_HEIGHT + 1.5f, 15.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCar& dropped = Spawn(D3DXVECTOR3(10.0f, c.height, -40.0f));
        Launch(dropped, NxVec3(0.0f, 0.0f, c.speed));
        // Each case starts with all four hinges holding.
        const int hinges = HoldingHinges(dropped);
        ASSERT_EQ(4, hinges);
        Run(Frames(2.0f));
        // Within 5 cm of rest height after 2 s, so it has landed and settled.
        EXPECT_NEAR(REST_HEIGHT, dropped.m_PhysicsObject.m_pActor->getGlobalPosition().y, 0.05f) << "landed";
        EXPECT_EQ(hinges, HoldingHinges(dropped));
        // Each case spawns at the same spot, so this car's physics is released before the next one
        // drops there.
        dropped.ReleasePhysics();
    }
}

// A second sedan drives square into a parked one's left door.
TEST_F(PhysicsCarDrive, RammedSideOnAtSpeedTheStruckDoorTearsOffANudgeTearsNothing)
{
    struct Case {
        const char* what;
        float speed;
        bool tears;
    };
    const Case cases[] = {{"a nudge at 5 m/s", 5.0f, false}, {"a crash at 20 m/s", 20.0f, true}};
    D3DXMATRIX east;
    // A quarter turn about y faces the rammer along +x, toward the parked car's left side.
    D3DXMatrixRotationY(&east, D3DX_PI * 0.5f);
    float z = 20.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCar& parked = Spawn(D3DXVECTOR3(0.0f, REST_HEIGHT, z));
        const CDoor& struck = parked.m_Doors[0];
        // The middle of the door box along the car's length. Added to the parked car's z, it lines
        // the rammer up with the door.
        const float doorMiddle = (struck.m_vBoxMin.z + struck.m_vBoxMax.z) * 0.5f;
        CCar& rammer = Spawn(D3DXVECTOR3(-6.0f, REST_HEIGHT, z + doorMiddle), &east);
        Run(Frames(0.5f));
        // The rammer is set moving only after half a second, once both cars have settled.
        Launch(rammer, NxVec3(c.speed, 0.0f, 0.0f));
        Run(Frames(1.0f));
        // A crash breaks both hinges of door 0; a nudge leaves all four hinges on both cars.
        if (c.tears) {
            EXPECT_EQ(NX_JS_BROKEN, struck.m_pJoints[0]->getState());
            EXPECT_EQ(NX_JS_BROKEN, struck.m_pJoints[1]->getState());
        } else {
            EXPECT_EQ(4, HoldingHinges(parked));
            EXPECT_EQ(4, HoldingHinges(rammer));
        }
        // Each case's pair is placed 20 m further along z, clear of the last pair, which keeps its
        // physics.
        z += 20.0f;
    }
}

// Rolled onto its left side in the air, it lands on the left door. Shut in
// its frame, the door takes the blow on its hinges: the weaker one tears.
TEST_F(PhysicsCarDrive, LandingOnItsSideTearsTheDoorUnderneathLoose)
{
    D3DXMATRIX leftSideDown;
    // A quarter turn about z puts the left side down, dropped from 6 m.
    D3DXMatrixRotationZ(&leftSideDown, -D3DX_PI * 0.5f);
    CCar& rolled = Spawn(D3DXVECTOR3(10.0f, 6.0f, 0.0f), &leftSideDown);
    Run(Frames(3.0f));
    const CDoor& under = rolled.m_Doors[0];
    const CDoor& over = rolled.m_Doors[1];
    // Door 0 lands underneath: its hinge 1 breaks. Both hinges of door 1, on top, hold.
    EXPECT_EQ(NX_JS_BROKEN, under.m_pJoints[1]->getState());
    EXPECT_EQ(NX_JS_SIMULATING, over.m_pJoints[0]->getState());
    EXPECT_EQ(NX_JS_SIMULATING, over.m_pJoints[1]->getState());
}

// How far the door's box lies outside the frame it was made in, in car
// space: 0 for a door that is shut.
float DoorOutOfFrame(const CCar& car, const CDoor& door)
{
    // The door's pose in car space, from the inverse of the car's pose times the door's.
    const NxMat34 inCar = car.m_PhysicsObject.m_pActor->getGlobalPose().getInverseRT() *
                          door.m_PhysicsObject.m_pActor->getGlobalPose();
    float worst = 0.0f;
    // Bits 0, 1 and 2 of the corner index pick the max or min on x, y and z. For example, corner 5
    // (binary 101) is max x, min y, max z.
    for (int corner = 0; corner < 8; ++corner) {
        const NxVec3 local((corner & 1) != 0 ? door.m_vBoxMax.x : door.m_vBoxMin.x,
                           (corner & 2) != 0 ? door.m_vBoxMax.y : door.m_vBoxMin.y,
                           (corner & 4) != 0 ? door.m_vBoxMax.z : door.m_vBoxMin.z);
        // How far that corner moves under the door's pose in car space. The worst is 0 only when
        // every corner stays where it was.
        worst = std::max(worst, (inCar * local - local).magnitude());
    }
    return worst;
}

// Every kind flung round a bend and braked to a halt, one after another: the
// doors rattle in their frames but never swing out of them.
TEST_F(PhysicsCarDrive, EveryKindsDoorsStayShutThroughABendAndAtRest)
{
    // A door may rattle this far at its free edge.
    const float rattle = 0.05f;
    // Each kind drives 3 s on gas with the wheel turned left, brakes for 3 s, and then stands 1 s
    // with no driver. Every frame of that is watched.
    for (const char* name : SHIPPED_CARS) {
        SCOPED_TRACE(name);
        CCar& car = SpawnKind(name);
        car.m_pController = &m_Driver;
        float worst = 0.0f;
        const auto watch = [&](int) {
            for (const CDoor& door : car.m_Doors)
                worst = std::max(worst, DoorOutOfFrame(car, door));
        };
        m_Driver.Hold(GAS);
        m_Driver.Hold(TURN_LEFT);
        Run(Frames(3.0f), watch);
        m_Driver.Release(GAS);
        m_Driver.Release(TURN_LEFT);
        m_Driver.Hold(BRAKE);
        Run(Frames(3.0f), watch);
        m_Driver.Release(BRAKE);
        car.m_pController = nullptr;
        Run(Frames(1.0f), watch);
        EXPECT_LT(worst, rattle);
        // All four hinges must still hold, and the physics is released before the next kind takes
        // the same spot.
        EXPECT_EQ(4, HoldingHinges(car));
        car.ReleasePhysics();
    }
}

// Driven flat out at the ground's edge, straight at a side and into a corner,
// the sedan is stopped there: it neither leaves the ground nor falls.
TEST_F(PhysicsCarDrive, DrivenAtTheGroundsEdgeTheSedanStaysOnIt)
{
    // The flat ground's sides stand this far from the origin.
    const float edge = 100.0f;
    // Near enough to the edge that the drive is there within a few seconds.
    const float start = 60.0f;
    const struct {
        const char* what;
        D3DXVECTOR3 from;
        float heading;
    } drives[] = {
        {"at the east side", D3DXVECTOR3(start, REST_HEIGHT, 0.0f), D3DX_PI * 0.5f},
        {"into the north-east corner", D3DXVECTOR3(start, REST_HEIGHT, start), D3DX_PI * 0.25f},
    };
    for (const auto& drive : drives) {
        SCOPED_TRACE(drive.what);
        D3DXMATRIX turn;
        D3DXMatrixRotationY(&turn, drive.heading);
        CCar& car = Spawn(drive.from, &turn);
        car.m_pController = &m_Driver;
        // Cleared so only Gas is held on this drive.
        m_Driver.ClearActions();
        m_Driver.Hold(GAS);
        float lowest = drive.from.y;
        float furthest = 0.0f;
        Run(Frames(8.0f), [&](int) {
            const NxVec3 at = car.m_PhysicsObject.m_pActor->getGlobalPosition();
            lowest = std::min(lowest, at.y);
            // The larger of |x| and |z| is how far the car stands toward whichever side of the
            // square ground it is nearest.
            furthest = std::max({furthest, std::fabs(at.x), std::fabs(at.z)});
        });
        // It must come within 5 m of the edge, never cross it, and never drop below the ground's
        // surface.
        EXPECT_GT(furthest, edge - 5.0f) << "driven up to the edge";
        EXPECT_LT(furthest, edge) << "and no further";
        EXPECT_GT(lowest, 0.0f) << "never below the ground";
        car.m_pController = nullptr;
        // Released so the next drive's car is alone on the ground.
        car.ReleasePhysics();
    }
}

// A shot from behind and one from the side, low at the tail, strike the gas
// tank first: nothing of the car stands in the way.
TEST_F(PhysicsCarDrive, EveryKindsGasTankIsWithinAShotsReach)
{
    for (const char* name : SHIPPED_CARS) {
        SCOPED_TRACE(name);
        CCar& car = SpawnKind(name);
        // One second on the ground first, so the ray is cast at the car at rest.
        Run(Frames(1.0f));
        // Every kind is expected to carry exactly one gas tank, with a shape.
        ASSERT_EQ(1u, car.m_GasTanks.size());
        const CGasTankShape& tank = car.m_GasTanks[0];
        ASSERT_NE(nullptr, tank.m_pShape);
        const NxMat34 pose = car.m_PhysicsObject.m_pActor->getGlobalPose();
        // Aimed at the tank's middle height, at its rear end.
        const NxVec3 aim = pose * NxVec3(0.0f, (tank.m_vMin.y + tank.m_vMax.y) * 0.5f, tank.m_vMin.z + 0.02f);
        // The car's backward and leftward directions in the world, turned by the pose's rotation
        // only.
        const NxVec3 behind = pose.M * NxVec3(0.0f, 0.0f, -1.0f);
        const NxVec3 left = pose.M * NxVec3(-1.0f, 0.0f, 0.0f);
        // Each ray starts 5 m out along its direction and points back at the aim. The closest
        // shape it meets, over all shapes and groups with no length limit, must be the tank.
        for (const NxVec3& from : {behind, left}) {
            NxRaycastHit hit;
            const NxShape* struck = g_Physics.GetScene()->raycastClosestShape(
                NxRay(aim + from * 5.0f, -from), NX_ALL_SHAPES, hit, 0xFFFFFFFF, NX_MAX_F32);
            EXPECT_EQ(tank.m_pShape, struck) << (from == behind ? "from behind" : "from the side");
        }
        car.ReleasePhysics();
    }
}

} // namespace
