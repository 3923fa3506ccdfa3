// The shipped "Scripts\Weapons.txt", loaded as start-up loads it, and its
// pistol fired by an actor into a crate in a real scene.

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Actors/GameActor.h"
#include "Actors/Projectile.h"
#include "Actors/ProjectilePool.h"
#include "Actors/StandInEffects.h"
#include "Actors/Weapon.h"
#include "Core/AssetManager.h"
#include "Core/Utility.h"
#include "Display/Camera.h"
#include "Display/DisplayMesh.h"
#include "Display/RenderStates.h"
#include "Display/Texture.h"
#include "Effects/Effect.h"
#include "Input/InGameMouse.h"
#include "Sound/RecordingFSound.h"
#include "Sound/SFX3D.h"
#include "support/ArmModel.h"
#include "support/GamePhysics.h"
#include "support/MatrixExpect.h"
#include "support/ScriptedController.h"
#include "support/TempDir.h"

namespace {

const float CRATE_MASS = 10.0f;
const float CRATE_HALF_HEIGHT = 0.5f;
// The actions an actor on foot reads.
enum { ACTION_FIRE = 11, ACTION_FORWARD = 14, ACTION_BACKWARD = 15 };
// The chase camera's eye, above and behind the actor.
const D3DXVECTOR3 CHASE_EYE(0, 2.8f, -2.8f);
// Frames for a thrown charge to land.
const int LANDING_FRAMES = 120;
const int SETTLING_FRAMES = 30;
// A thrower walks on this long after letting go.
const int WALK_ON_FRAMES = 60;

template <class T>
void FileStandIn(const std::string& name)
{
    auto* asset = new T();
    asset->m_Name = name;
    g_AssetManager.AddAsset(asset);
}

// What the weapons name that needs a display: stand-ins under the names.
void FileStandIns()
{
    FileStandInEffects({"BulletHit", "Explosion", "MuzzleFlash", "GrenadeFlight", "RocketFlight", "C4Charge"}, "0.2");
    for (const char* name : {"Pistol", "Uzzi", "Grenade", "C4", "Sniper", "RocketLauncher"}) {
        FileStandIn<CDisplayObject3D>(name);
        FileStandIn<CTexture>(std::string(name) + "Icon");
    }
    FileStandIn<CTexture>("arrowtarget");
    FileStandIn<CTexture>("SniperScope");
}

const CWeapon& Find(const char* name)
{
    CWeapon* weapon = nullptr;
    g_AssetManager.GetAsset(name, weapon, true);
    return *weapon;
}

class PhysicsShippedWeapons : public GamePhysics {
protected:
    void SetUp() override
    {
        GamePhysics::SetUp();
        FileStandIns();
        ScopedWorkingDir inGame(KELM_GAME_DIR);
        LoadAssetsFromScript<SFX3D>("Scripts\\SoundEffects.txt");
        LoadAssetsFromScript<CProjectile>("Scripts\\Projectiles.txt");
        LoadAssetsFromScript<CWeapon>("Scripts\\Weapons.txt");
        m_Sound.TakeCalls();
        CProjectilePool::SetCurrent(&m_Pool);
        D3DXMatrixPerspectiveFovLH(&g_matProjection, D3DX_PI / 4.0f, 4.0f / 3.0f, 0.1f, 1000.0f);
    }
    void TearDown() override
    {
        m_Pool.Reset();
        CProjectilePool::SetCurrent(nullptr);
        m_Actor.Shutdown();
        GamePhysics::TearDown();
        g_AssetManager.Clear();
    }

    // An actor at the origin facing +z with the weapon in hand; its camera
    // stands 4 m behind it at the crates' height.
    CWeapon& ArmActor(const char* name = "pistol")
    {
        m_Camera.m_matWorld = Translation(0, CRATE_HALF_HEIGHT, -4.0f);
        m_Controller.m_pCamera = &m_Camera;
        m_Controller.m_pCursor = &m_Cursor;
        m_Actor.m_pController = &m_Controller;
        m_Actor.m_Model.m_matWorld = Identity();
        m_Actor.CreatePhysics();
        m_Actor.PickUpWeapon(std::make_unique<CWeapon>(Find(name)));
        // Aim at the middle of the screen, straight ahead.
        m_Controller.SetCursor(0.5f, 0.5f);
        CWeapon& weapon = *m_Actor.GetCurrentWeapon();
        weapon.Update();
        return weapon;
    }

    // The camera at `eye`, the middle of the screen on `at`.
    void LookAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& at)
    {
        D3DXVECTOR3 forward = at - eye;
        m_Camera.m_matWorld = Translation(eye.x, eye.y, eye.z);
        BuildMatrixFromDirection(&m_Camera.m_matWorld, &forward);
    }

    void RunPoolFrames(int frames)
    {
        RunFrames(frames, [this] {
            m_Pool.Update();
            m_Pool.CastHitRays();
        });
    }

    // The C4 in the hand of an actor of the arm model standing at the
    // origin facing +z, the hand 1.5 m up; the camera looks past him at the
    // ground ahead as the chase camera does, and the cursor is where taking
    // the C4 puts it.
    CWeapon& ArmThrower()
    {
        LookAt(CHASE_EYE, CHASE_EYE + D3DXVECTOR3(0, -0.27f, 1.0f));
        m_Controller.m_pCamera = &m_Camera;
        m_Controller.m_pCursor = &m_Cursor;
        m_Actor.m_pController = &m_Controller;
        m_Actor.m_Model = MakeArmModel();
        m_Actor.ResolveArmRotFrames();
        m_Actor.CreatePhysics();
        m_Actor.PickUpWeapon(std::make_unique<CWeapon>(Find("C4")));
        PlaceThrower();
        return *m_Actor.GetCurrentWeapon();
    }

    // Standing at the origin, settled.
    void PlaceThrower()
    {
        const D3DXVECTOR3 origin(0, 0, 0);
        m_Actor.m_Model.SetPosition(&origin);
        m_Actor.m_Model.UpdateWorldMatrix();
        m_Actor.m_vVelocity = origin;
        m_Actor.SyncPhysicsPose();
        PlayFrames(SETTLING_FRAMES, [] {});
    }

    // A frame of the level: the physics step, the actor's steps, the shots'.
    void PlayFrames(int frames, const std::function<void()>& hands)
    {
        RunFrames(frames, [&] {
            m_Controller.ClearActions();
            hands();
            m_Actor.Update();
            m_Actor.UpdateAnimation();
            m_Pool.Update();
            m_Pool.CastHitRays();
        });
    }

    // Fire held for `heldFrames` and let go (the release byte for a frame),
    // `move` (-1 for none) held all the while and for `afterFrames` more,
    // then still until the charge has landed: where it came to rest.
    D3DXVECTOR3 ThrowAndWalkOn(int heldFrames, int move, int afterFrames)
    {
        int frame = 0;
        PlayFrames(heldFrames + 1 + afterFrames, [&] {
            if (move >= 0)
                m_Controller.Hold(move);
            if (frame < heldFrames)
                m_Controller.Hold(ACTION_FIRE);
            else if (frame == heldFrames)
                m_Controller.Release(ACTION_FIRE);
            ++frame;
        });
        PlayFrames(LANDING_FRAMES, [] {});
        const CProjectile* charge = m_Actor.GetCurrentWeapon()->m_LastProjectile.m_pProjectile;
        EXPECT_TRUE(charge != nullptr && charge->GetCurrentStage() == 1) << "landed";
        return charge != nullptr ? GetMatrixRow(charge->m_matFinal, 3) : D3DXVECTOR3(0, 0, 0);
    }

    D3DXVECTOR3 ActorPosition() const { return GetMatrixRow(m_Actor.m_Model.m_matWorld, 3); }

    RecordingFSound m_Sound;
    CProjectilePool m_Pool;
    CCamera m_Camera;
    CInGameMouse m_Cursor;
    ScriptedController m_Controller;
    CGameActor m_Actor;
};

TEST_F(PhysicsShippedWeapons, EveryWeaponLoadsWithItsTypeAndShot)
{
    const struct {
        const char* name;
        int weaponID;
        const char* projectile;
        bool chargeFire;
        bool trackProj;
    } weapons[] = {
        {"pistol", WEAPON_PISTOL, "Bullet", false, false},
        {"PolicePistol", WEAPON_PISTOL, "PatrolBullet", false, false},
        {"PatrolPistol", WEAPON_PISTOL, "PatrolBullet", false, false},
        {"Uzzi", WEAPON_UZZI, "Bullet", false, false},
        {"Grenade", WEAPON_GRENADE, "Grenade", true, false},
        {"C4", WEAPON_C4, "C4Charge", true, true},
        {"Sniper", WEAPON_SNIPER, "Bullet", false, false},
        {"RocketLauncher", WEAPON_ROCKET_LAUNCHER, "Rocket", false, false},
    };
    for (const auto& expected : weapons) {
        SCOPED_TRACE(expected.name);
        const CWeapon& weapon = Find(expected.name);
        EXPECT_EQ(expected.weaponID, weapon.m_iWeaponID);
        ASSERT_NE(nullptr, weapon.m_pProjectilePrototype);
        EXPECT_EQ(expected.projectile, weapon.m_pProjectilePrototype->GetName());
        EXPECT_EQ(expected.chargeFire, weapon.m_bChargeFire);
        EXPECT_EQ(expected.trackProj, weapon.m_bTrackProj);
        EXPECT_TRUE(weapon.m_FireEffect.m_u8Compiled) << "fires with the muzzle flash";
        EXPECT_EQ("arrowtarget", weapon.m_pAimTexture->GetName());
        EXPECT_GT(weapon.m_fAmmunition, 0.0f);
    }
    const CWeapon& pistol = Find("pistol");
    EXPECT_EQ(24.0f, pistol.m_fAmmunition);
    EXPECT_EQ(0.3f, pistol.m_fRepeatDelay);
    EXPECT_EQ(D3DXVECTOR2(0.55f, 0.4f), pistol.m_vAimPos);
    EXPECT_FALSE(pistol.m_FireSFX.GetSoundFile().empty());
    // The warehouse is won from cover, and a getaway run with the police
    // after the player, because the patrols and the police fire slower and
    // hit softer than he does: a shot a second, for 10 against his 25.
    const auto hitDamage = [](const CWeapon& weapon) {
        const CProjectileStage* hit = weapon.m_pProjectilePrototype->GetStage(1);
        return hit != nullptr ? hit->m_fDamage : 0.0f;
    };
    for (const char* name : {"PatrolPistol", "PolicePistol"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(1.0f, Find(name).m_fRepeatDelay);
        EXPECT_EQ(10.0f, hitDamage(Find(name)));
    }
    EXPECT_EQ(25.0f, hitDamage(pistol));
    const CWeapon& grenade = Find("Grenade");
    EXPECT_EQ(2.0f, grenade.m_fChargeTime);
    EXPECT_EQ(4.0f, grenade.m_fMinThrowDis);
    EXPECT_EQ(16.0f, grenade.m_fMaxThrowDis);
    EXPECT_EQ("SniperScope", Find("Sniper").m_pAimTextureSec->GetName());
    EXPECT_TRUE(Find("Sniper").m_bAimPosSecFullScreen);
    EXPECT_TRUE(Find("RocketLauncher").m_bLaunchFromWeapon);
}

TEST_F(PhysicsShippedWeapons, ThePistolHitsTheCrateAhead)
{
    TestCrate& crate = AddCrate(D3DXVECTOR3(0, CRATE_HALF_HEIGHT, 10.0f), CRATE_MASS);
    CWeapon& pistol = ArmActor();
    RunFrames(20);
    const D3DXVECTOR3 before = crate.GetPosition();

    ASSERT_TRUE(m_Actor.FireWeapon());
    EXPECT_EQ(1, m_Sound.TakeCallCount("PlaySoundEx"));
    const D3DXVECTOR3 weaponAt = GetMatrixRow(pistol.m_DisplayObject.GetWorldMatrix(), 3);
    EXPECT_EQ(weaponAt, pistol.m_FireSFX.GetPosition()) << "the shot sounds at the weapon";
    EXPECT_EQ(23.0f, pistol.m_fAmmunition);
    RunPoolFrames(30);

    EXPECT_EQ(1, crate.CountDamage(25.0f));
    const D3DXVECTOR3 moved = crate.GetPosition() - before;
    EXPECT_GT(moved.z, 0.01f) << "shoved away from the shooter, along the shot";
    EXPECT_EQ(0, m_Sound.TakeCallCount("PlaySoundEx"));
}

// The camera looks from above and behind the actor, as the chase camera
// does; the launcher is held at shoulder height. A rocket flies from the tube
// at what the cursor is on, whatever the camera's height; where the cursor is
// on nothing, or on something behind the tube, it flies along the aim ray.
TEST_F(PhysicsShippedWeapons, ARocketFliesFromTheTubeAtWhatTheCursorIsOn)
{
    const D3DXVECTOR3 chaseEye(0, 2.8f, -2.8f);
    const struct {
        const char* what;
        D3DXVECTOR3 eye;
        D3DXVECTOR3 at;
        D3DXVECTOR3 crate;
        bool reached;
    } cases[] = {
        {"a crate 30 m ahead", chaseEye, D3DXVECTOR3(0, CRATE_HALF_HEIGHT, 30.0f),
         D3DXVECTOR3(0, CRATE_HALF_HEIGHT, 30.0f), true},
        {"the sky", chaseEye, D3DXVECTOR3(0, 8.0f, 30.0f), D3DXVECTOR3(6.0f, CRATE_HALF_HEIGHT, 30.0f), false},
        {"a crate behind the actor", D3DXVECTOR3(0, CRATE_HALF_HEIGHT, -4.0f), D3DXVECTOR3(0, CRATE_HALF_HEIGHT, 30.0f),
         D3DXVECTOR3(0, CRATE_HALF_HEIGHT, -2.0f), false},
    };
    const D3DXMATRIX shoulder = Translation(0.4f, 1.5f, 0.5f);
    CWeapon& launcher = ArmActor("RocketLauncher");
    launcher.AttachTo(&m_Actor, &shoulder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestCrate& crate = AddCrate(c.crate, CRATE_MASS);
        LookAt(c.eye, c.at);
        // Each frame as the holder's pose step runs it: the refire counts down.
        const auto frame = [&] {
            launcher.Update();
            m_Pool.Update();
            m_Pool.CastHitRays();
        };
        RunFrames(100, frame);

        ASSERT_TRUE(m_Actor.FireWeapon());
        const CProjectile& rocket = *launcher.m_LastProjectile.m_pProjectile;
        EXPECT_EQ(D3DXVECTOR3(0.4f, 1.5f, 0.5f), rocket.m_vLaunchPosition) << "from the tube";
        const D3DXVECTOR3 along = rocket.m_vLaunchDirection;
        RunFrames(60, frame);

        EXPECT_EQ(c.reached ? 1 : 0, crate.CountDamage(120.0f));
        if (!c.reached) {
            D3DXVECTOR3 ray = c.at - c.eye;
            D3DXVec3Normalize(&ray, &ray);
            EXPECT_NEAR(1.0f, D3DXVec3Dot(&along, &ray), 1e-5f) << "along the aim ray";
        }
        m_Crates.clear();
    }
}

float GroundDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

TEST_F(PhysicsShippedWeapons, TheC4FliesFartherTheLongerTheButtonIsHeld)
{
    // A tap, about 1 s and about 2 s, beyond the C4's 1.5 s of charge.
    const struct {
        int heldFrames;
        float nearest;
        float farthest;
    } holds[] = {{6, 1.0f, 4.0f}, {62, 6.0f, 11.0f}, {125, 11.0f, 18.0f}};
    CWeapon& c4 = ArmThrower();
    EXPECT_EQ(1.5f, c4.m_fChargeTime);
    EXPECT_EQ(3.0f, c4.m_fMinThrowDis);
    EXPECT_EQ(10.0f, c4.m_fMaxThrowDis);
    float before = 0.0f;
    for (const auto& hold : holds) {
        SCOPED_TRACE(hold.heldFrames);
        PlaceThrower();
        const D3DXVECTOR3 from = ActorPosition();
        const D3DXVECTOR3 landed = ThrowAndWalkOn(hold.heldFrames, -1, 0);
        const float distance = GroundDistance(landed, from);
        EXPECT_GT(distance, before);
        EXPECT_GE(distance, hold.nearest);
        EXPECT_LE(distance, hold.farthest);
        EXPECT_LT(landed.y, 0.3f) << "on the ground";
        before = distance;
    }
}

TEST_F(PhysicsShippedWeapons, AThrownC4NeverStaysWithItsThrower)
{
    const struct {
        const char* what;
        int move;
        int heldFrames;
    } throws[] = {
        {"standing, a tap", -1, 6},
        {"walking on, a tap", ACTION_FORWARD, 6},
        {"backing away, a tap", ACTION_BACKWARD, 6},
    };
    ArmThrower();
    for (const auto& t : throws) {
        SCOPED_TRACE(t.what);
        PlaceThrower();
        const D3DXVECTOR3 landed = ThrowAndWalkOn(t.heldFrames, t.move, WALK_ON_FRAMES);
        const CProjectile& charge = *m_Actor.GetCurrentWeapon()->m_LastProjectile.m_pProjectile;
        EXPECT_EQ(landed, GetMatrixRow(charge.m_matFinal, 3)) << "it stays where it landed";
        EXPECT_GT(GroundDistance(landed, ActorPosition()), 1.0f);
    }
}

TEST_F(PhysicsShippedWeapons, WithoutAPoolThereIsNoShotAndNoSound)
{
    TestCrate& crate = AddCrate(D3DXVECTOR3(0, CRATE_HALF_HEIGHT, 10.0f), CRATE_MASS);
    ArmActor();
    CProjectilePool::SetCurrent(nullptr);
    EXPECT_FALSE(m_Actor.FireWeapon());
    RunPoolFrames(10);
    EXPECT_EQ(0, m_Sound.TakeCallCount("PlaySoundEx"));
    EXPECT_TRUE(crate.m_Damage.empty());
}

} // namespace
