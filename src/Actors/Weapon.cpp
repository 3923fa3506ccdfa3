/*
 * Loads a weapon from a script block and turns trigger input into projectiles taken from the
 * level's pool. Load runs Init, then reads properties until one is unknown, then needs Validate to
 * pass before the weapon is shown and ready. The owner calls AttachTo once. TryFire is called on
 * each frame fire is held. Update runs once a frame: it counts down the refire and muzzle timers,
 * starts a due muzzle effect, keeps the mesh in the owner's hand and, on the frame a charge is
 * released, throws. SecondaryAction detonates tracked shots and toggles the sniper scope, which
 * changes the owner's camera, cursor and the global projection.
 */
#include "Actors/Weapon.h"

#include "AI/AIControllerSet.h"

#include <algorithm>
#include <cmath>

#include "Actors/GameActor.h"
#include "Actors/Projectile.h"
#include "Actors/ProjectilePool.h"
#include "Core/AssetManager.h"
#include "Core/Clock.h"
#include "Core/DataBuffer.h"
#include "Core/StepTrace.h"
#include "Core/Utility.h"
#include "Display/Camera.h"
#include "Display/Display.h"
#include "Display/RenderQueue.h"
#include "Display/RenderStates.h"
#include "Display/Texture.h"
#include "Input/Controller.h"
#include "Input/InGameMouse.h"
#include "Level/Level.h"

// Load looks up the block's name in this table, so a block named "Pistol" gets WEAPON_PISTOL; a
// WeaponID line is looked up the same way.
const EnumName g_WeaponTypeNames[] = {
    {"Invalid", WEAPON_INVALID}, {"Pistol", WEAPON_PISTOL},   {"Uzzi", WEAPON_UZZI},
    {"Grenade", WEAPON_GRENADE}, {"C4", WEAPON_C4},           {"Sniper", WEAPON_SNIPER},
    {"RocketLauncher", WEAPON_ROCKET_LAUNCHER},
};
// Taken from the array's size, so adding a row updates the count.
const size_t g_WeaponTypeNameCount = sizeof(g_WeaponTypeNames) / sizeof(g_WeaponTypeNames[0]);

namespace {

// Agents on foot this near a shot run from where it was fired.
const float ALARM_RADIUS = 50.0f;
// Nearer the weapon than this, the point aimed at would turn a shot from the
// weapon across the aim.
const float MIN_AIM_AHEAD = 1.0f;
// A throw lifted this close to straight up goes no higher.
const float STEEPEST_THROW = 1.2f;

const char* const KEYWORD_PROJECTILE = "Projectile";
const char* const KEYWORD_FIRE_SFX = "FireSFX";
const char* const KEYWORD_DISPLAY_OBJECT = "DisplayObject";
const char* const KEYWORD_HOLDING_MATRIX = "HoldingMatrix";
const char* const KEYWORD_POS_MATRIX = "PosMatrix";
const char* const KEYWORD_HUD_ICON = "HUDIcon";
const char* const KEYWORD_EFFECT_FIRE = "EffectFire";
const char* const KEYWORD_WEAPON_ID = "WeaponID";
const char* const KEYWORD_AIM_TEXTURE = "AimTexture";
const char* const KEYWORD_AIM_POS = "AimPos";
const char* const KEYWORD_AIM_TEXTURE_SEC = "AimTextureSec";
const char* const KEYWORD_AIM_POS_SEC = "AimPosSec";
// Keeps the display object there is.
const char* const NO_DISPLAY_OBJECT = "NONE";

// One row binds a script keyword to a float member; ReadProperty writes the value through the
// member pointer, so a new float property needs only a new row here.
struct FloatKeyword {
    const char* m_Keyword;
    float CWeapon::*m_pMember;
};
// Note that "AmmoPickup" fills m_fAmmunition, the count TryFire spends.
const FloatKeyword FLOAT_KEYWORDS[] = {
    {"WarmUpTime", &CWeapon::m_fWarmUpTime},
    {"RepeatDelay", &CWeapon::m_fRepeatDelay},
    {"AmmoMax", &CWeapon::m_fAmmoMax},
    {"AmmoPickup", &CWeapon::m_fAmmunition},
    {"SoundFireVol", &CWeapon::m_fSoundFireVol},
    {"EffectFireTotalTimeDelay", &CWeapon::m_fEffectFireTotalTimeDelay},
    {"ChargeTime", &CWeapon::m_fChargeTime},
    {"MinThrowDis", &CWeapon::m_fMinThrowDis},
    {"MaxThrowDis", &CWeapon::m_fMaxThrowDis},
    {"AimingScale", &CWeapon::m_fAimingScale},
};
struct BoolKeyword {
    const char* m_Keyword;
    bool CWeapon::*m_pMember;
};
// The keywords must be written exactly as here in the scripts, "LauchFromWeapon" included, or they
// will not match.
const BoolKeyword BOOL_KEYWORDS[] = {
    {"LauchFromWeapon", &CWeapon::m_bLaunchFromWeapon},
    {"ChargeFire", &CWeapon::m_bChargeFire},
    {"TrackProj", &CWeapon::m_bTrackProj},
    {"AimPosSecFullScreen", &CWeapon::m_bAimPosSecFullScreen},
};

// The defaults Init gives before any script line is read.
const float DEFAULT_EFFECT_FIRE_TOTAL_TIME_DELAY = 1.0f;
const float DEFAULT_EFFECT_START_DELAY = 0.1f;
// A little right of and above the centre of the screen.
const D3DXVECTOR2 DEFAULT_AIM_POS(0.55f, 0.4f);
const float DEFAULT_MIN_THROW_DIS = 3.0f;
const float DEFAULT_MAX_THROW_DIS = 50.0f;
const float DEFAULT_CHARGE_TIME = 2.0f;
const float DEFAULT_AIMING_SCALE = 1.0f;

// The view the scope gives back.
const float DEFAULT_FIELD_OF_VIEW = D3DX_PI / 4.0f;
const float DEFAULT_ASPECT = 4.0f / 3.0f;
const float DEFAULT_NEAR_PLANE = 0.1f;
const float DEFAULT_FAR_PLANE = 1000.0f;
const float NO_ZOOM = 1.0f;

// The fourth row of a launch or world matrix holds the position (rows: right, up, forward,
// position).
enum { ROW_POSITION = 3 };

// Built once on first use and shared by Init and every reset of a matrix member.
const D3DXMATRIX& Identity()
{
    static const D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return identity;
}

// Null when there is no owner or the owner has no controller; ToggleScope and ScopeOff check for
// null before they use it.
CCamera* OwnerCamera(const CGameActor* owner)
{
    if (owner == nullptr || owner->m_pController == nullptr)
        return nullptr;
    return owner->m_pController->GetCamera();
}

CInGameMouse* OwnerCursor(const CGameActor* owner)
{
    if (owner == nullptr || owner->m_pController == nullptr)
        return nullptr;
    return owner->m_pController->GetCursor();
}

// A display without a mode yet gets the shape of the classic screen.
void RestoreDefaultProjection()
{
    const CDisplayMode& mode = g_Display.GetCurrentMode();
    // With 1280x1024 the aspect is 1.25. A height of 0 would divide by zero, so it falls back to
    // 4:3. The matrix always goes into g_matProjection, and into the device only when a device
    // exists.
    const float aspect = mode.Height == 0 ? DEFAULT_ASPECT : static_cast<float>(mode.Width) / mode.Height;
    D3DXMatrixPerspectiveFovLH(&g_matProjection, DEFAULT_FIELD_OF_VIEW, aspect, DEFAULT_NEAR_PLANE,
                               DEFAULT_FAR_PLANE);
    IDirect3DDevice8* pD3DDevice = g_Display.GetD3DDevice();
    if (pD3DDevice != nullptr)
        pD3DDevice->SetTransform(D3DTS_PROJECTION, &g_matProjection);
}

} // namespace

// A handle {p, 5} kept from one shot fails after the slot is relaunched, because Launch raises the
// generation to 6. It also fails once the projectile is no longer alive.
bool CProjectileHandle::IsLive() const
{
    return m_pProjectile != nullptr && m_pProjectile->GetGeneration() == m_u32Generation &&
           m_pProjectile->IsAlive();
}

CWeapon::CWeapon()
{
    // The qualified call always runs this class's Init, which sets every member to its default.
    CWeapon::Init();
}

// The bases are copied first, then every member of the weapon itself.
CWeapon::CWeapon(const CWeapon& other) : CAsset(other), CStdInterface(other)
{
    CopyFrom(other);
}

CWeapon& CWeapon::operator=(const CWeapon& other)
{
    // Without this guard, assigning a weapon to itself would copy each member onto itself.
    if (this == &other)
        return *this;
    CAsset::operator=(other);
    CStdInterface::operator=(other);
    CopyFrom(other);
    return *this;
}

// Textures, the HUD icon, the prototype, the owner and the hand matrix are copied as pointers, so
// the copy shares them. The tracked handles are copied too, so either weapon's Detonate reaches
// the same shots.
void CWeapon::CopyFrom(const CWeapon& other)
{
    m_matWeapon = other.m_matWeapon;
    m_fEffectHold = other.m_fEffectHold;
    m_fEffectStart = other.m_fEffectStart;
    m_fEffectFireTotalTimeDelay = other.m_fEffectFireTotalTimeDelay;
    m_fEffectStartDelay = other.m_fEffectStartDelay;
    m_bEffectPending = other.m_bEffectPending;
    m_bScoped = other.m_bScoped;
    m_pAimTexture = other.m_pAimTexture;
    m_vAimPos = other.m_vAimPos;
    m_pAimTextureSec = other.m_pAimTextureSec;
    m_vAimPosSec = other.m_vAimPosSec;
    m_bAimPosSecFullScreen = other.m_bAimPosSecFullScreen;
    m_bLaunchFromWeapon = other.m_bLaunchFromWeapon;
    m_iWeaponID = other.m_iWeaponID;
    m_fWarmUpTime = other.m_fWarmUpTime;
    m_fRepeatDelay = other.m_fRepeatDelay;
    m_fAmmoMax = other.m_fAmmoMax;
    m_fRefireCounter = other.m_fRefireCounter;
    m_fMinThrowDis = other.m_fMinThrowDis;
    m_fMaxThrowDis = other.m_fMaxThrowDis;
    m_fChargeTime = other.m_fChargeTime;
    m_bTrackProj = other.m_bTrackProj;
    m_TrackedProjectiles = other.m_TrackedProjectiles;
    m_FireEffect = other.m_FireEffect;
    // The muzzle effect follows this weapon's own launch matrix, never the original's.
    if (other.m_bOwned)
        m_FireEffect.SetMatrix(&m_matWeapon);
    m_FireSFX = other.m_FireSFX;
    m_fSoundFireVol = other.m_fSoundFireVol;
    m_pHUDIcon = other.m_pHUDIcon;
    m_bShown = other.m_bShown;
    m_bChargeFire = other.m_bChargeFire;
    m_bCharging = other.m_bCharging;
    m_fCharge = other.m_fCharge;
    m_fAimingScale = other.m_fAimingScale;
    m_pOwner = other.m_pOwner;
    m_pHandMatrix = other.m_pHandMatrix;
    m_pOwnerWorldMatrix = other.m_pOwnerWorldMatrix;
    m_fAmmunition = other.m_fAmmunition;
    m_LastProjectile = other.m_LastProjectile;
    m_matHolding = other.m_matHolding;
    m_matPos = other.m_matPos;
    m_DisplayObject = other.m_DisplayObject;
    m_bOwned = other.m_bOwned;
    m_pProjectilePrototype = other.m_pProjectilePrototype;
}

// m_bInitialised and m_bReady end false, so a weapon that has only been initialised refuses
// TryFire and SecondaryAction until Load succeeds.
bool CWeapon::Init()
{
    m_matWeapon = Identity();
    m_fEffectHold = 0.0f;
    m_fEffectStart = 0.0f;
    m_fEffectFireTotalTimeDelay = DEFAULT_EFFECT_FIRE_TOTAL_TIME_DELAY;
    m_fEffectStartDelay = DEFAULT_EFFECT_START_DELAY;
    m_bEffectPending = false;
    m_bScoped = false;
    m_pAimTexture = nullptr;
    m_vAimPos = DEFAULT_AIM_POS;
    m_pAimTextureSec = nullptr;
    m_vAimPosSec = DEFAULT_AIM_POS;
    m_bAimPosSecFullScreen = false;
    m_bLaunchFromWeapon = false;
    m_iWeaponID = WEAPON_INVALID;
    m_fWarmUpTime = 0.0f;
    m_fRepeatDelay = 0.0f;
    m_fAmmoMax = 0.0f;
    m_fRefireCounter = 0.0f;
    m_fMinThrowDis = DEFAULT_MIN_THROW_DIS;
    m_fMaxThrowDis = DEFAULT_MAX_THROW_DIS;
    m_fChargeTime = DEFAULT_CHARGE_TIME;
    m_bTrackProj = false;
    m_TrackedProjectiles.clear();
    m_fSoundFireVol = 0.0f;
    m_pHUDIcon = nullptr;
    m_bShown = false;
    m_bChargeFire = false;
    m_bCharging = false;
    m_fCharge = 0.0f;
    m_fAimingScale = DEFAULT_AIMING_SCALE;
    m_pOwner = nullptr;
    m_pHandMatrix = nullptr;
    m_pOwnerWorldMatrix = nullptr;
    m_fAmmunition = 0.0f;
    m_LastProjectile = CProjectileHandle();
    m_matHolding = Identity();
    m_matPos = Identity();
    m_bOwned = false;
    m_pProjectilePrototype = nullptr;
    m_bInitialised = false;
    m_bReady = false;
    return true;
}

// The name picks the weapon type before the keywords, so that a "WeaponID"
// line can still override it.
bool CWeapon::Load(CDataBuffer& reader)
{
    // A weapon that has already loaded refuses a second block. Any other call starts again from
    // the defaults.
    if (m_bInitialised)
        return false;
    Init();
    if (!reader.Match(BLOCK_KEYWORD))
        return false;
    m_Name = reader.GetString();
    m_iWeaponID = FindEnumValue(m_Name, g_WeaponTypeNames, g_WeaponTypeNameCount);
    // The loop stops at the end of the buffer or at the first keyword no reader knows, and leaves
    // that token for the caller.
    while (!reader.IsEndOfBuffer() && ReadProperty(reader)) {
    }
    if (!Validate())
        return false;
    m_bShown = true;
    m_bInitialised = true;
    m_bReady = true;
    return true;
}

bool CWeapon::ReadProperty(CDataBuffer& reader)
{
    // The order is: base asset properties, then the float table, the bool table, the matrix, ID
    // and aim-position keywords, and last the asset references.
    if (CAsset::ReadProperty(reader))
        return true;
    for (const FloatKeyword& row : FLOAT_KEYWORDS) {
        if (reader.Match(row.m_Keyword)) {
            // For example, "RepeatDelay 0.25" sets m_fRepeatDelay to 0.25, the seconds Fire waits
            // before the next shot.
            this->*row.m_pMember = reader.GetFloat();
            return true;
        }
    }
    for (const BoolKeyword& row : BOOL_KEYWORDS) {
        if (reader.Match(row.m_Keyword)) {
            this->*row.m_pMember = reader.GetBool();
            return true;
        }
    }
    if (reader.Match(KEYWORD_HOLDING_MATRIX)) {
        m_matHolding = reader.GetMatrix();
    } else if (reader.Match(KEYWORD_POS_MATRIX)) {
        m_matPos = reader.GetMatrix();
    } else if (reader.Match(KEYWORD_WEAPON_ID)) {
        m_iWeaponID = FindEnumValue(reader.GetString(), g_WeaponTypeNames, g_WeaponTypeNameCount);
    } else if (reader.Match(KEYWORD_AIM_POS_SEC)) {
        m_vAimPosSec = reader.GetVector2();
    } else if (reader.Match(KEYWORD_AIM_POS)) {
        m_vAimPos = reader.GetVector2();
    } else {
        // The false result of ReadAsset is what ends Load's property loop.
        return ReadAsset(reader);
    }
    return true;
}

// The keywords that name other assets; a missing one is fatal.
bool CWeapon::ReadAsset(CDataBuffer& reader)
{
    // The sound, mesh and muzzle effect are copied into the weapon by value. The prototype and the
    // aim textures are kept as pointers.
    if (reader.Match(KEYWORD_PROJECTILE)) {
        CProjectile* prototype = nullptr;
        g_AssetManager.GetAsset(reader.GetString(), prototype, true);
        m_pProjectilePrototype = prototype;
    } else if (reader.Match(KEYWORD_FIRE_SFX)) {
        SFX3D* sound = nullptr;
        g_AssetManager.GetAsset(reader.GetString(), sound, true);
        m_FireSFX = *sound;
    } else if (reader.Match(KEYWORD_DISPLAY_OBJECT)) {
        const std::string name = reader.GetString();
        // "NONE" consumes the name and leaves m_DisplayObject as it is.
        if (name == NO_DISPLAY_OBJECT)
            return true;
        CDisplayObject3D* object = nullptr;
        g_AssetManager.GetAsset(name, object, true);
        m_DisplayObject = *object;
    } else if (reader.Match(KEYWORD_HUD_ICON)) {
        CTexture* icon = nullptr;
        g_AssetManager.GetAsset(reader.GetString(), icon, true);
        // Only the texture the CTexture wraps is kept.
        m_pHUDIcon = icon->GetTexture();
    } else if (reader.Match(KEYWORD_EFFECT_FIRE)) {
        CEffect* effect = nullptr;
        g_AssetManager.GetAsset(reader.GetString(), effect, true);
        m_FireEffect = *effect;
    } else if (reader.Match(KEYWORD_AIM_TEXTURE_SEC)) {
        g_AssetManager.GetAsset(reader.GetString(), m_pAimTextureSec, true);
    } else if (reader.Match(KEYWORD_AIM_TEXTURE)) {
        g_AssetManager.GetAsset(reader.GetString(), m_pAimTexture, true);
    } else {
        return false;
    }
    return true;
}

// FollowOwner reads the hand matrix and the owner's model matrix every Update, so both must stay
// valid while the weapon is attached. With a null owner, FollowOwner does nothing.
void CWeapon::AttachTo(CGameActor* owner, const D3DXMATRIX* handMatrix)
{
    m_pOwner = owner;
    m_pHandMatrix = handMatrix;
    m_pOwnerWorldMatrix = owner != nullptr ? &owner->m_Model.m_matWorld : nullptr;
    m_bOwned = true;
    m_FireEffect.SetMatrix(&m_matWeapon);
}

void CWeapon::ApplyPosMatrix()
{
    m_DisplayObject.SetLocalMatrix(m_matPos);
}

void CWeapon::Draw()
{
    // A hidden weapon draws neither its mesh nor its muzzle effect.
    if (!m_bShown)
        return;
    g_RenderQueue.AddOpaque(&m_DisplayObject);
    m_FireEffect.Render();
}

bool CWeapon::CheckPickUp() const
{
    // Only a weapon lying unowned, with a player present, can be picked up.
    if (m_bOwned || g_PlayerActor == nullptr)
        return false;
    return g_PlayerActor->IsWithinRange(GetPosition(), PICK_UP_RANGE);
}

bool CWeapon::TryFire(const D3DXVECTOR3& direction, const D3DXVECTOR3& origin)
{
    // m_fRefireCounter is reset to RepeatDelay by each shot and counted down by Update; firing
    // waits until it is 0 or below.
    if (!m_bReady || m_fRefireCounter > 0.0f)
        return false;
    // An empty weapon still fires (uncharged) and stays at its count.
    if (m_fAmmunition > 0.0f) {
        // A charge weapon with ammunition only builds charge here, adding each held frame's time
        // up to MAX_CHARGE. The throw happens in Update, on the first frame fire is no longer
        // held.
        if (m_bChargeFire) {
            m_bCharging = true;
            m_fCharge = std::clamp(m_fCharge + g_FrameTimer.GetFrameTime(), 0.0f, MAX_CHARGE);
            return false;
        }
        m_fAmmunition -= 1.0f;
    }
    return Fire(direction, origin);
}

CProjectile* CWeapon::SpawnProjectile() const
{
    CProjectilePool* pool = CProjectilePool::Current();
    // Null when the level has no pool or the weapon read no Projectile line. The pool spawns the
    // shot from the prototype.
    if (pool == nullptr || m_pProjectilePrototype == nullptr)
        return nullptr;
    return pool->Spawn(*m_pProjectilePrototype);
}

namespace {

// The aim ray starts at the camera, above and behind the weapon: a shot
// along it from the weapon would fall into the ground short of a target
// standing on it. So the shot flies at what the ray strikes first, and keeps
// the ray's way when that is nothing, or something not ahead of the weapon.
D3DXVECTOR3 AimFromWeapon(CProjectile& shot, const D3DXVECTOR3& from, const D3DXVECTOR3& direction,
                          const D3DXVECTOR3& origin)
{
    // No ray to cast before the display has a projection.
    const float lengthSq = D3DXVec3LengthSq(&direction);
    if (!std::isfinite(lengthSq) || lengthSq <= 0.0f)
        return direction;
    D3DXVECTOR3 ray;
    D3DXVec3Normalize(&ray, &direction);
    D3DXVECTOR3 target;
    if (!shot.FindFirstHit(origin, ray, &target))
        return direction;
    // Weapon at (0,1,0), ray along +z, hit at (0,0,10): toTarget is (0,-1,10) and its dot with the
    // ray is 10, so the shot flies at the hit. A hit behind the weapon gives a dot below 1 and
    // keeps the ray. The vector returned is not normalised.
    const D3DXVECTOR3 toTarget = target - from;
    if (D3DXVec3Dot(&toTarget, &ray) < MIN_AIM_AHEAD)
        return direction;
    return toTarget;
}

// The unit aim `direction` raised by the throw's lift toward the sky, on the
// aim's own heading; an aim straight up or down (or none) has no heading and
// stays, and one steeper than STEEPEST_THROW is not lifted further.
D3DXVECTOR3 LiftThrow(const D3DXVECTOR3& direction)
{
    // Horizontal length of the aim. Writing the test as !(across > 0) also turns back a NaN.
    const float across = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    if (!(across > 0.0f))
        return direction;
    const float aimed = std::atan2(direction.y, across);
    // With a lift of at least 0.1, an aim at 1.1 rad is capped at 1.2. An aim already at 1.3 keeps
    // 1.3 through the max, so a throw is never lowered.
    const float elevation = std::max(aimed, std::min(aimed + CWeapon::THROW_LIFT, STEEPEST_THROW));
    // The horizontal part is scaled to cos(elevation) and y becomes sin(elevation), so the result
    // has length 1 whatever the input's length.
    const float level = std::cos(elevation) / across;
    return D3DXVECTOR3(direction.x * level, std::sin(elevation), direction.z * level);
}

} // namespace

bool CWeapon::Fire(const D3DXVECTOR3& direction, const D3DXVECTOR3& origin)
{
    CProjectile* projectile = SpawnProjectile();
    if (projectile == nullptr)
        return false;
    // The owner is put on the ignore list before the aim ray is cast and before Launch, so neither
    // the ray nor the shot strikes the shooter.
    if (m_pOwner != nullptr)
        projectile->m_IgnoreList.push_back(m_pOwner);
    D3DXMATRIX launch = m_DisplayObject.GetWorldMatrix();
    D3DXVECTOR3 aim = direction;
    // LaunchFromWeapon keeps the muzzle position and bends the aim towards what the camera ray
    // hits. Otherwise the shot starts at the ray's origin and keeps the ray's direction.
    if (m_bLaunchFromWeapon)
        aim = AimFromWeapon(*projectile, GetMatrixRow(launch, ROW_POSITION), direction, origin);
    else
        SetMatrixRow(&launch, ROW_POSITION, origin);
    BuildMatrixFromDirection(&launch, &aim);

    projectile->m_vInitialVelocity = aim * m_fMaxThrowDis;
    projectile->Launch(launch);
    // The handle is taken after Launch, because Launch raises the generation; a handle taken
    // earlier would never be live.
    m_LastProjectile = CProjectileHandle{projectile, projectile->GetGeneration()};
    projectile->m_pOwner = m_pOwner;

    // Update counts this down, and TryFire refuses until it reaches 0 or below.
    m_fRefireCounter = m_fRepeatDelay;
    PlayFireSound();
    ScheduleMuzzleEffect(launch);
    AlarmAgents(GetPosition());
    return true;
}

bool CWeapon::FireDelayed()
{
    // Nobody to aim or to carry the throw's momentum.
    if (m_pOwner == nullptr) {
        m_fCharge = 0.0f;
        return false;
    }
    CProjectile* projectile = SpawnProjectile();
    if (projectile == nullptr)
        return false;
    D3DXVECTOR3 direction(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    m_pOwner->GetAimRay(&direction, &origin);
    D3DXVec3Normalize(&direction, &direction);
    direction = LiftThrow(direction);
    projectile->Launch(m_DisplayObject.GetWorldMatrix());

    // A ChargeTime of 0 or less throws at full strength at once.
    const float strength =
        m_fChargeTime > 0.0f ? std::clamp(m_fCharge, 0.0f, m_fChargeTime) / m_fChargeTime : 1.0f;
    const D3DXVECTOR3 velocity =
        direction * (m_fMinThrowDis + m_fMaxThrowDis * strength) + m_pOwner->m_vVelocity;
    projectile->SetVelocity(velocity);

    projectile->m_IgnoreList.push_back(m_pOwner);
    projectile->m_vInitialVelocity = velocity;
    m_LastProjectile = CProjectileHandle{projectile, projectile->GetGeneration()};
    projectile->m_pOwner = m_pOwner;
    // Only tracked throws can be set off later by Detonate through SecondaryAction.
    if (m_bTrackProj)
        m_TrackedProjectiles.push_back(m_LastProjectile);

    // Clearing the charge means the next frame's Update does not throw again.
    m_fCharge = 0.0f;
    m_fRefireCounter = m_fRepeatDelay;
    PlayFireSound();
    return true;
}

void CWeapon::PlayFireSound()
{
    const D3DXVECTOR3 position = GetPosition();
    m_FireSFX.Play3D(&position, nullptr);
}

// One muzzle effect for a burst: later shots inside the hold time start none.
void CWeapon::ScheduleMuzzleEffect(const D3DXMATRIX& launch)
{
    // With a 1 s hold and shots every 0.1 s, only the first shot of the burst schedules the
    // effect. It starts once the start delay has run out.
    if (m_fEffectHold > 0.0f || m_bEffectPending)
        return;
    m_fEffectHold = m_fEffectFireTotalTimeDelay;
    m_fEffectStart = m_fEffectStartDelay;
    m_matWeapon = launch;
    m_bEffectPending = true;
}

void CWeapon::AlarmAgents(const D3DXVECTOR3& position)
{
    if (g_pLevel == nullptr)
        return;
    // The level fills its gathered list, and the loop reads it straight away. Agents without a
    // pedestrian controller are skipped.
    g_pLevel->GatherAgentsInRadius(position, ALARM_RADIUS);
    for (CAIControllerSet* agent : g_pLevel->GetGatheredAgents()) {
        if (CNormalPedController* walker = agent->GetPedController())
            walker->Alarm(position);
    }
}

void CWeapon::Update()
{
    TraceStep("CWeapon::Update");
    const float seconds = g_FrameTimer.GetFrameTime();
    // The refire counter has no floor; each shot sets it again. The two effect timers stop at 0.
    m_fRefireCounter -= seconds;
    m_fEffectHold = std::max(m_fEffectHold - seconds, 0.0f);
    m_fEffectStart = std::max(m_fEffectStart - seconds, 0.0f);
    // The effect is started before it is updated, so it advances on the frame it starts.
    StartDueMuzzleEffect();
    if (m_FireEffect.m_u8Running)
        m_FireEffect.Update(seconds);

    // FollowOwner multiplies whatever world matrix the display object holds, so it runs after that
    // matrix is rebuilt.
    m_DisplayObject.UpdateWorldMatrix();
    if (m_bOwned)
        FollowOwner();

    // Charging is set again by every frame fire is held; a frame without it
    // is the release.
    if (m_bCharging)
        m_bCharging = false;
    else if (m_bChargeFire && m_fCharge > 0.0f)
        FireDelayed();
}

void CWeapon::StartDueMuzzleEffect()
{
    if (!m_bEffectPending || m_fEffectStart > 0.0f)
        return;
    // The effect keeps the launch's orientation but moves to where the weapon is now, because it
    // may start up to the start delay after the shot.
    SetMatrixRow(&m_matWeapon, ROW_POSITION, GetPosition());
    m_FireEffect.Reset();
    m_FireEffect.Start();
    m_bEffectPending = false;
}

// The held mesh keeps its AimingScale whatever the owner's size; an owner
// of scale 0 is taken as unscaled.
void CWeapon::FollowOwner()
{
    if (m_pOwner == nullptr || m_pHandMatrix == nullptr || m_pOwnerWorldMatrix == nullptr)
        return;
    const float ownerScale = m_pOwner->m_Model.m_fScale;
    // With AimingScale 1 and an owner of scale 2, the mesh is scaled by 0.5 before the owner's
    // matrix is applied.
    const float scale = ownerScale != 0.0f ? m_fAimingScale / ownerScale : m_fAimingScale;
    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, scale, scale, scale);
    // Row-vector order: the mesh's own matrix, then the scale, then the hand in owner space, then
    // the owner's world matrix.
    D3DXMATRIX world = m_DisplayObject.GetWorldMatrix() * scaling * (*m_pHandMatrix * *m_pOwnerWorldMatrix);
    m_DisplayObject.SetWorldMatrix(world);
}

bool CWeapon::SecondaryAction(int /*unused*/)
{
    // A weapon that has not loaded ignores the action. A tracking sniper would both detonate and
    // toggle its scope.
    if (!m_bReady)
        return false;
    if (m_bTrackProj)
        Detonate();
    if (m_iWeaponID == WEAPON_SNIPER)
        ToggleScope();
    return true;
}

// The prototype's stage: the last projectile's slot may already serve
// another shot. Shots already spent, or slots reused, are left alone.
void CWeapon::Detonate()
{
    // With no prototype, each tracked shot simply moves to its next stage.
    const int stage = m_pProjectilePrototype != nullptr ? m_pProjectilePrototype->m_iDetonateStage
                                                        : CProjectile::NEXT_STAGE;
    for (const CProjectileHandle& handle : m_TrackedProjectiles)
        if (handle.IsLive())
            handle.m_pProjectile->EnterStage(stage);
    // The list is cleared, so one action sets each shot off only once.
    m_TrackedProjectiles.clear();
}

void CWeapon::ToggleScope()
{
    CCamera* camera = OwnerCamera(m_pOwner);
    // Zoom is entered only from chase mode. Any other mode, zoom included, or no camera turns the
    // scope off, which is what makes this a toggle.
    if (camera == nullptr || camera->m_u32Mode != CCamera::MODE_CHASE) {
        ScopeOff();
        return;
    }
    m_bScoped = true;
    camera->m_u32Mode = CCamera::MODE_ZOOM;
    camera->m_vAimPoint = m_vAimPos;
    // The projection in use when the scope opens is kept as the camera's aim projection.
    camera->m_matAimProjection = g_matProjection;
    if (CInGameMouse* cursor = OwnerCursor(m_pOwner))
        cursor->SetTexture(m_pAimTextureSec, m_bAimPosSecFullScreen);
}

void CWeapon::ScopeOff()
{
    m_bScoped = false;
    // The default projection is restored even without a camera, so a scope closed after the owner
    // lost its controller still leaves a normal view.
    RestoreDefaultProjection();
    if (CInGameMouse* cursor = OwnerCursor(m_pOwner))
        cursor->SetTexture(m_pAimTexture, false);
    CCamera* camera = OwnerCamera(m_pOwner);
    if (camera == nullptr)
        return;
    camera->m_u32Mode = CCamera::MODE_CHASE;
    camera->m_fZoom = NO_ZOOM;
    camera->m_fInverseZoom = NO_ZOOM;
}

void CWeapon::Holster()
{
    // Only a scoped sniper changes anything when put away.
    if (m_iWeaponID == WEAPON_SNIPER && m_bScoped)
        ScopeOff();
}

D3DXVECTOR3 CWeapon::GetPosition() const
{
    // The position row of the mesh's world matrix, which FollowOwner keeps in the owner's hand.
    return GetMatrixRow(m_DisplayObject.GetWorldMatrix(), ROW_POSITION);
}

bool PickUpIfInRange(std::unique_ptr<CWeapon>& lying)
{
    // A true from CheckPickUp also means g_PlayerActor is not null for the call below.
    if (!lying || !lying->CheckPickUp())
        return false;
    g_PlayerActor->PickUpWeapon(std::move(lying));
    return true;
}
