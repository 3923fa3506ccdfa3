/*
 * Defines a staged projectile that is read from a script and then flown, hit and detonated at run
 * time. Load resets everything through Init, and ReadProperty handles the projectile's own
 * keywords. ReadStage and ParseStage fill each stage record through keyword tables of member
 * pointers. Launch places the shot and enters stage 0. After that, Update, RayCastHit and
 * OnContact turn a stage's end flags into stage changes through ProcessStageFlags and EnterStage,
 * and each newly entered stage applies its switches to the physics body and matrices. m_matFinal
 * is always m_matWorld times the optional parent matrix, and every stage effect draws from it.
 */
#include "Actors/Projectile.h"

#include <algorithm>
#include <cmath>

#include "Actors/GameActor.h"
#include "Core/AssetManager.h"
#include "Core/Clock.h"
#include "Core/DataBuffer.h"
#include "Core/Log.h"
#include "Core/Utility.h"
#include "Physics/Physics.h"
#include "Physics/PhysicsMath.h"
#include "platform/novodex/NxPhysics.h"

// Maps script names to enum values for FindEnumValue; each count below is taken from its array's
// size, so a new row needs no other edit.
const EnumName g_DamageTypeNames[] = {
    {"NORMAL", PROJECTILE_DAMAGE_NORMAL},
    {"COLLISION", PROJECTILE_DAMAGE_COLLISION},
    {"EXPLOSION", PROJECTILE_DAMAGE_EXPLOSION},
};
const size_t g_DamageTypeNameCount = sizeof(g_DamageTypeNames) / sizeof(g_DamageTypeNames[0]);

// These values are also combined as bits: ParseStageFlag ORs them into a stage's flag fields and
// ProcessStageFlags tests them.
const EnumName g_StageEndActionNames[] = {
    {"NONE", STAGE_END_NONE},
    {"DELETE_SELF", STAGE_END_DELETE_SELF},
    {"NEXT_STAGE", STAGE_END_NEXT_STAGE},
    {"NEXT_STAGE_NEXTFRAME", STAGE_END_NEXT_STAGE_NEXTFRAME},
};
const size_t g_StageEndActionNameCount = sizeof(g_StageEndActionNames) / sizeof(g_StageEndActionNames[0]);

const EnumName g_SpreadTypeNames[] = {
    {"NONE", SPREAD_NONE},
    {"SPHERICAL", SPREAD_SPHERICAL},
};
const size_t g_SpreadTypeNameCount = sizeof(g_SpreadTypeNames) / sizeof(g_SpreadTypeNames[0]);

const EnumName g_GuidanceTypeNames[] = {
    {"NORMAL", GUIDANCE_NORMAL},
    {"IR", GUIDANCE_IR},
};
const size_t g_GuidanceTypeNameCount = sizeof(g_GuidanceTypeNames) / sizeof(g_GuidanceTypeNames[0]);

// DIRECTFIRE makes OnContact spend the shot on its first hit on an object.
const EnumName g_ProjectileTypeNames[] = {
    {"NONE", PROJECTILE_TYPE_NONE},
    {"DIRECTFIRE", PROJECTILE_TYPE_DIRECTFIRE},
    {"ROCKET", PROJECTILE_TYPE_ROCKET},
    {"BOMB", PROJECTILE_TYPE_BOMB},
};
const size_t g_ProjectileTypeNameCount = sizeof(g_ProjectileTypeNames) / sizeof(g_ProjectileTypeNames[0]);

namespace {

// Projectile-level keywords handled by ReadProperty; the stage-level ones are in the tables below
// and in ParseStage.
const char* const KEYWORD_NUM_STAGES = "NumStages";
const char* const KEYWORD_STAGE = "Stage";
const char* const KEYWORD_PROJECTILE_TYPE = "ProjectileType";
const char* const KEYWORD_MASS = "Mass";
const char* const KEYWORD_EXPLODE_SFX = "ExplodeSFX";
const char* const KEYWORD_DETONATE_STAGE = "DetonateStage";
const char* const KEYWORD_COLLISION_DATA = "CollisionData";
const char* const KEYWORD_CALCULATE_RADIUS = "CalculateRadius";
const char* const KEYWORD_DAMAGE_TYPE = "DamageType";
const char* const KEYWORD_SPREAD_TYPE = "SpreadType";
const char* const KEYWORD_MOVEMENT_TYPE = "MovementType";
const char* const KEYWORD_EFFECT = "Effect";
const char* const KEYWORD_SOUND = "Sound";

// The stage keywords that read one value straight into the stage record.
struct FloatKeyword {
    const char* m_Keyword;
    float CProjectileStage::*m_pMember;
};
// ParseStage writes the value through the member pointer of the first row whose keyword matches.
const FloatKeyword STAGE_FLOATS[] = {
    {"Damage", &CProjectileStage::m_fDamage},     {"Range", &CProjectileStage::m_fRange},
    {"Radius", &CProjectileStage::m_fRadius},     {"TopSpeed", &CProjectileStage::m_fTopSpeed},
    {"TurnSpeed", &CProjectileStage::m_fTurnSpeed}, {"HullMax", &CProjectileStage::m_fHullMax},
};
struct IntKeyword {
    const char* m_Keyword;
    int CProjectileStage::*m_pMember;
};
// After any of these is read, ParseStage clamps a negative Delay to 0.
const IntKeyword STAGE_INTS[] = {
    {"Duration", &CProjectileStage::m_iDuration},
    {"Delay", &CProjectileStage::m_iDelay},
};
struct BoolKeyword {
    const char* m_Keyword;
    bool CProjectileStage::*m_pMember;
};
// Read with GetBool. ApplyStageSwitches acts on them when a stage is entered, except
// KeepInitialVel, which Update applies on every update.
const BoolKeyword STAGE_SWITCHES[] = {
    {"ClearCollisions", &CProjectileStage::m_bClearCollisions},
    {"SpawnPhysics", &CProjectileStage::m_bSpawnPhysics},
    {"KillPhysics", &CProjectileStage::m_bKillPhysics},
    {"FollowLastHitObject", &CProjectileStage::m_bFollowLastHitObject},
    {"KeepInitialVel", &CProjectileStage::m_bKeepInitialVel},
    {"ZNormalOnCollision", &CProjectileStage::m_bZNormalOnCollision},
    {"ResetParentMatrix", &CProjectileStage::m_bResetParentMatrix},
    {"ChangeSphereSize", &CProjectileStage::m_bChangeSphereSize},
};
struct FlagKeyword {
    const char* m_Keyword;
    uint8_t CProjectileStage::*m_pMember;
};
// Each field holds the OR of the stage-end values that ParseStageFlag reads after the keyword.
const FlagKeyword STAGE_FLAGS[] = {
    {"EffectEndFlags", &CProjectileStage::m_u8EffectEndFlags},
    {"DestroyFlags", &CProjectileStage::m_u8DestroyFlags},
    {"HitFlags", &CProjectileStage::m_u8HitFlags},
    {"DelayFlags", &CProjectileStage::m_u8DelayFlags},
    {"RadiusFlags", &CProjectileStage::m_u8RadiusFlags},
    {"RangeFlags", &CProjectileStage::m_u8RangeFlags},
};

// Loaded stages start from this radius.
const float LOADED_STAGE_RADIUS = 1.0f;
// What the collision record calls a projectile in flight.
const int32_t FLIGHT_COLLISION_KIND = 2;
// A NORMAL hit's shove along the shot, and how much harder a car is shoved.
const float HIT_IMPULSE = 30.0f;
// A car hit is shoved with 30 × 3 = 90.
const float CAR_IMPULSE_FACTOR = 3.0f;
// Rays see groups 0 to 14 only.
const NxU32 RAY_GROUP_MASK = 0x7fff;
// Drawn by the physics overlay.
const NxU32 BODY_SHAPE_FLAGS = 8;
// The mass then comes from the total alone.
const float BODY_DENSITY = 0.0f;
// A body the script does not weigh is weighed as the unit box actors are.
const float UNWEIGHED_BODY_DENSITY = 10.0f;

// D3DX matrices are row-major, so row 3 is the translation and row 2 is taken as the forward axis.
enum { ROW_FORWARD = 2, ROW_POSITION = 3 };

// Returns a pointer of the table's row type for the first row that reader.Match accepts, or
// nullptr when none does.
template <class Table>
auto FindKeyword(CDataBuffer& reader, const Table& table) -> decltype(&table[0])
{
    for (const auto& row : table)
        if (reader.Match(row.m_Keyword))
            return &row;
    return nullptr;
}

} // namespace

CProjectile::CProjectile()
{
    // Sets every member to its empty state and points the collision record at this object's own
    // m_matWorld.
    CProjectile::Init();
}

// Bases are copied first; CopyFrom then copies the members and re-points the collision record at
// this object's matrices.
CProjectile::CProjectile(const CProjectile& other) : CCollidableObject(other), CStdInterface(other), CAsset(other)
{
    CopyFrom(other);
}

CProjectile& CProjectile::operator=(const CProjectile& other)
{
    if (this == &other)
        return *this;
    // A slot taken from the pool keeps no body from its last shot.
    ReleasePhysics();
    CCollidableObject::operator=(other);
    CStdInterface::operator=(other);
    CAsset::operator=(other);
    CopyFrom(other);
    return *this;
}

CProjectile::~CProjectile() = default;

// The pointer members (owner, parent and followed matrices, last hit shape, ignore list entries)
// end up referring to the same objects as other's.
void CProjectile::CopyFrom(const CProjectile& other)
{
    m_iDetonateStage = other.m_iDetonateStage;
    m_iPendingStage = other.m_iPendingStage;
    m_vInitialVelocity = other.m_vInitialVelocity;
    m_pOwner = other.m_pOwner;
    m_CollisionDataFile = other.m_CollisionDataFile;
    m_u32NumStages = other.m_u32NumStages;
    // Copies each stage record, effect included.
    std::copy(std::begin(other.m_Stages), std::end(other.m_Stages), std::begin(m_Stages));
    m_u8ProjectileType = other.m_u8ProjectileType;
    m_pFollowedMatrix = other.m_pFollowedMatrix;
    m_vContactNormal = other.m_vContactNormal;
    m_bHasContactNormal = other.m_bHasContactNormal;
    m_pParentMatrix = other.m_pParentMatrix;
    m_matWorld = other.m_matWorld;
    m_matFinal = other.m_matFinal;
    m_vLaunchPosition = other.m_vLaunchPosition;
    m_vLaunchDirection = other.m_vLaunchDirection;
    m_ExplodeSFX = other.m_ExplodeSFX;
    m_iCurrentStage = other.m_iCurrentStage;
    m_fSpeed = other.m_fSpeed;
    m_fHull = other.m_fHull;
    m_fStageDistance = other.m_fStageDistance;
    m_fRadius = other.m_fRadius;
    m_u32DelayCounter = other.m_u32DelayCounter;
    m_bShrinking = other.m_bShrinking;
    m_bAlive = other.m_bAlive;
    m_bFinished = other.m_bFinished;
    m_IgnoreList = other.m_IgnoreList;
    m_SavedGroups = other.m_SavedGroups;
    m_vLastHitPoint = other.m_vLastHitPoint;
    m_vStrikeDirection = other.m_vStrikeDirection;
    m_pLastHitShape = other.m_pLastHitShape;
    // The record's matrices are this projectile's own.
    m_CollisionObject.m_pMatrix = &m_matWorld;
    // A draw matrix that pointed at other's own m_matFinal (as Launch sets it) now points at this
    // m_matFinal; any other target becomes this m_matWorld.
    m_CollisionObject.m_pDrawMatrix = other.m_CollisionObject.m_pDrawMatrix == &other.m_matFinal ? &m_matFinal
                                                                                                 : &m_matWorld;
}

bool CProjectile::Init()
{
    // Left at NEXT_STAGE when the script sets no DetonateStage, so damage taken then just moves
    // the shot on to the following stage.
    m_iDetonateStage = NEXT_STAGE;
    m_iPendingStage = NEXT_STAGE;
    m_vInitialVelocity = D3DXVECTOR3();
    m_pOwner = nullptr;
    m_u32NumStages = 0;
    std::fill(std::begin(m_Stages), std::end(m_Stages), CProjectileStage());
    m_u8ProjectileType = PROJECTILE_TYPE_NONE;
    m_pFollowedMatrix = nullptr;
    m_vContactNormal = D3DXVECTOR3();
    m_bHasContactNormal = false;
    m_pParentMatrix = nullptr;
    m_matWorld = D3DXMATRIX();
    m_matFinal = D3DXMATRIX();
    m_vLaunchPosition = D3DXVECTOR3();
    m_vLaunchDirection = D3DXVECTOR3();
    m_iCurrentStage = 0;
    m_fSpeed = 0.0f;
    m_fHull = 0.0f;
    m_fStageDistance = 0.0f;
    m_fRadius = 0.0f;
    m_u32DelayCounter = 0;
    m_bShrinking = false;
    m_bAlive = false;
    m_bFinished = false;
    m_IgnoreList.clear();
    m_SavedGroups.clear();
    m_vLastHitPoint = D3DXVECTOR3();
    m_vStrikeDirection = D3DXVECTOR3();
    m_pLastHitShape = nullptr;
    // The default record is taken first and its matrix pointers overwritten, since it cannot know
    // this object's address.
    m_CollisionObject = GetDefaultCollisionRecord();
    m_CollisionObject.m_pMatrix = &m_matWorld;
    m_CollisionObject.m_pDrawMatrix = &m_matWorld;
    CStdInterface::Init();
    return true;
}

bool CProjectile::Shutdown()
{
    ReleasePhysics();
    CStdInterface::Shutdown();
    return true;
}

bool CProjectile::Load(CDataBuffer& reader)
{
    // A second Load is refused. On a failed ReadBlock, m_bInitialised stays false.
    if (m_bInitialised)
        return false;
    Init();
    // Init has just filled the stages with defaults; every loaded stage then starts from radius 1.
    for (CProjectileStage& stage : m_Stages)
        stage.m_fRadius = LOADED_STAGE_RADIUS;
    if (!ReadBlock(reader, BLOCK_KEYWORD))
        return false;
    m_bInitialised = true;
    m_bReady = true;
    return true;
}

// Base asset keywords come first. False means the keyword is not one of these, or a Stage index
// was out of range.
bool CProjectile::ReadProperty(CDataBuffer& reader)
{
    if (CAsset::ReadProperty(reader))
        return true;
    if (reader.Match(KEYWORD_NUM_STAGES)) {
        // NumStages must come before any Stage entry, since ReadStage rejects indices not below
        // it.
        ReadNumStages(reader);
    } else if (reader.Match(KEYWORD_STAGE)) {
        return ReadStage(reader);
    } else if (reader.Match(KEYWORD_PROJECTILE_TYPE)) {
        m_u8ProjectileType = static_cast<uint8_t>(
            FindEnumValue(reader.GetString(), g_ProjectileTypeNames, g_ProjectileTypeNameCount));
    } else if (reader.Match(KEYWORD_MASS)) {
        m_PhysicsObject.SetMass(reader.GetFloat());
    } else if (reader.Match(KEYWORD_EXPLODE_SFX)) {
        SFX3D* sound = nullptr;
        g_AssetManager.GetAsset(reader.GetString(), sound, true);
        m_ExplodeSFX = *sound;
    } else if (reader.Match(KEYWORD_DETONATE_STAGE)) {
        // Compared in EnterStage to play the explosion sound, and requested by TakeDamage.
        m_iDetonateStage = reader.GetInteger();
    } else if (reader.Match(KEYWORD_COLLISION_DATA)) {
        ReadCollisionData(reader);
    } else {
        return false;
    }
    return true;
}

void CProjectile::ReadNumStages(CDataBuffer& reader)
{
    const int32_t count = reader.GetInteger();
    // For example, -3 becomes 0 and anything above MAX_STAGES becomes MAX_STAGES, with a log line
    // either way.
    const int32_t kept = std::clamp(count, 0, MAX_STAGES);
    if (kept != count)
        g_Log.Write("Projectile <" + m_Name + ">: NumStages " + std::to_string(count) + " read as " +
                    std::to_string(kept));
    m_u32NumStages = static_cast<uint32_t>(kept);
}

// The stage keywords that follow fill the stage; a stage that does not exist
// ends the block.
bool CProjectile::ReadStage(CDataBuffer& reader)
{
    const int32_t index = reader.GetInteger();
    // A negative index fails here as well, because GetStage returns nullptr for it.
    CProjectileStage* stage = index < static_cast<int32_t>(m_u32NumStages) ? GetStage(index) : nullptr;
    if (stage == nullptr) {
        g_Log.Write("Projectile <" + m_Name + ">: Stage " + std::to_string(index) + " is not below NumStages " +
                    std::to_string(m_u32NumStages) + ": the block ends here");
        return false;
    }
    // ParseStage returns false without reading the first token that is not a stage keyword, so
    // that token (such as the next "Stage") is left for the next ReadProperty call.
    while (!reader.IsEndOfBuffer() && ParseStage(reader, *stage)) {
    }
    return true;
}

// "CalculateRadius" counts only right after the file name.
void CProjectile::ReadCollisionData(CDataBuffer& reader)
{
    m_CollisionDataFile = reader.GetString();
    m_CollisionObject.Load(m_CollisionDataFile);
    if (!reader.Match(KEYWORD_CALCULATE_RADIUS))
        return;
    // The radius is taken from the loaded box tree, and its square is cached beside it.
    m_CollisionObject.m_fRadius = CCollisionBox::ComputeTreeRadius(m_CollisionObject.m_pRoot.get());
    m_CollisionObject.m_fRadiusSq = m_CollisionObject.m_fRadius * m_CollisionObject.m_fRadius;
}

// One stage keyword; false, nothing read, for any other token.
bool CProjectile::ParseStage(CDataBuffer& reader, CProjectileStage& stage)
{
    // The tables are tried in order, then the enum and asset keywords. The first match reads its
    // value.
    if (const FloatKeyword* row = FindKeyword(reader, STAGE_FLOATS)) {
        stage.*row->m_pMember = reader.GetFloat();
    } else if (const IntKeyword* row = FindKeyword(reader, STAGE_INTS)) {
        stage.*row->m_pMember = reader.GetInteger();
        // This runs after Duration as well, which is harmless because only Delay is tested.
        if (stage.m_iDelay < 0) {
            g_Log.Write("Projectile <" + m_Name + ">: a negative Delay never fires");
            stage.m_iDelay = 0;
        }
    } else if (const BoolKeyword* row = FindKeyword(reader, STAGE_SWITCHES)) {
        stage.*row->m_pMember = reader.GetBool();
    } else if (const FlagKeyword* row = FindKeyword(reader, STAGE_FLAGS)) {
        stage.*row->m_pMember = ParseStageFlag(reader);
    } else if (reader.Match(KEYWORD_DAMAGE_TYPE)) {
        stage.m_iDamageType = FindEnumValue(reader.GetString(), g_DamageTypeNames, g_DamageTypeNameCount);
    } else if (reader.Match(KEYWORD_SPREAD_TYPE)) {
        stage.m_u8SpreadType =
            static_cast<uint8_t>(FindEnumValue(reader.GetString(), g_SpreadTypeNames, g_SpreadTypeNameCount));
    } else if (reader.Match(KEYWORD_MOVEMENT_TYPE)) {
        stage.m_u8MovementType =
            static_cast<uint8_t>(FindEnumValue(reader.GetString(), g_GuidanceTypeNames, g_GuidanceTypeNameCount));
    } else if (reader.Match(KEYWORD_EFFECT)) {
        CEffect* effect = nullptr;
        g_AssetManager.GetAsset(reader.GetString(), effect, true);
        stage.m_Effect = *effect;
    } else if (reader.Match(KEYWORD_SOUND)) {
        // The sound's value token is skipped so that it does not end the stage.
        reader.NextToken();
    } else {
        return false;
    }
    return true;
}

// Reads stage-end names as long as they follow each other. It peeks first, so the first token that
// is not a name stays unread. "NEXT_STAGE DELETE_SELF" yields both bits, while "DELETE_SELF NONE
// NEXT_STAGE" yields only NEXT_STAGE, because NONE clears what came before it.
uint8_t CProjectile::ParseStageFlag(CDataBuffer& reader)
{
    uint8_t flags = STAGE_END_NONE;
    while (!reader.IsEndOfBuffer()) {
        const EnumName* flag = FindEnumRow(reader.PeekString(), g_StageEndActionNames, g_StageEndActionNameCount);
        if (flag == nullptr)
            break;
        reader.NextToken();
        flags = static_cast<uint8_t>(flag->m_Value == STAGE_END_NONE ? 0 : flags | flag->m_Value);
    }
    return flags;
}

CProjectileStage* CProjectile::GetStage(int stage)
{
    // Shares the bounds check of the const overload.
    return const_cast<CProjectileStage*>(static_cast<const CProjectile*>(this)->GetStage(stage));
}

const CProjectileStage* CProjectile::GetStage(int stage) const
{
    // Callers treat nullptr as "no current stage", for example at index -1 or past the last stage.
    if (stage < 0 || stage >= static_cast<int>(m_u32NumStages))
        return nullptr;
    return &m_Stages[stage];
}

void CProjectile::Launch(const D3DXMATRIX& matrix)
{
    // FindDamageOwner reports m_pOwner, so it must be set after Launch for damage to name an
    // owner.
    m_pOwner = nullptr;
    m_bAlive = true;
    m_matWorld = matrix;
    UpdateFinalMatrix();
    const uint32_t noFlags = 0;
    // From here on the record draws from m_matFinal, which already holds the launch matrix.
    m_CollisionObject.Set(m_CollisionObject.m_fRadius, &m_matWorld, FLIGHT_COLLISION_KIND, nullptr, noFlags,
                          &m_matFinal);
    // Counts launches of this object.
    ++m_u32Generation;

    m_bFinished = false;
    m_bHasContactNormal = false;
    m_pLastHitShape = nullptr;
    // -1 makes EnterStage(0) a real change and leaves no current stage whose effect would be
    // stopped.
    m_iCurrentStage = -1;
    m_iPendingStage = NEXT_STAGE;
    // Bound before the first stage starts, so that it starts where the shot is.
    BindEffects();
    EnterStage(0);

    m_vLaunchPosition = GetMatrixRow(matrix, ROW_POSITION);
    m_vLaunchDirection = GetMatrixRow(matrix, ROW_FORWARD);
    m_pFollowedMatrix = nullptr;
}

// NEXT_STAGE resolves to current + 1, and re-entering the current stage does nothing. With three
// stages, moving on from stage 2 finds no stage 3 and ends the shot. Only a forward move stops the
// old stage's effect, so jumping back leaves a later effect running. Entering a stage resets
// speed, radius, distance, hull and delay from the stage record, and then applies its switches.
void CProjectile::EnterStage(int stage)
{
    // A spent shot (a detonation that comes too late) starts nothing again.
    if (!m_bAlive)
        return;
    if (stage == NEXT_STAGE)
        stage = m_iCurrentStage + 1;
    if (stage == m_iCurrentStage)
        return;
    CProjectileStage* next = GetStage(stage);
    if (next == nullptr) {
        // Past the last stage (or none at all): the shot is over.
        End();
        return;
    }
    CProjectileStage* current = GetStage(m_iCurrentStage);
    if (current != nullptr && stage > m_iCurrentStage)
        StopStageEffect(*current);

    m_iCurrentStage = stage;
    StartStageEffect(*next);
    m_fSpeed = next->m_fTopSpeed;
    m_fRadius = next->m_fRadius;
    m_fStageDistance = 0.0f;
    m_fHull = next->m_fHullMax;
    // Never negative, even for a record that was not read through ParseStage.
    m_u32DelayCounter = static_cast<uint32_t>(std::max(next->m_iDelay, 0));
    m_bShrinking = false;
    ApplyStageSwitches(*next);

    if (stage == m_iDetonateStage) {
        const D3DXVECTOR3 position = GetMatrixRow(m_matFinal, ROW_POSITION);
        m_ExplodeSFX.Play3D(&position, nullptr);
    }
}

// The order matters. The contact normal rebuilds m_matWorld before following a hit object
// re-expresses it against the parent. A body spawned by the stage can then be resized and even
// released by the same stage. HoldBlast comes last so that whatever body remains sits at the final
// position.
void CProjectile::ApplyStageSwitches(const CProjectileStage& stage)
{
    // A spreading stage counts by its radius alone.
    if (stage.m_u8SpreadType == SPREAD_SPHERICAL)
        m_CollisionObject.m_pRoot.reset();
    if (stage.m_bClearCollisions)
        m_IgnoreList.clear();
    if (stage.m_bZNormalOnCollision && m_bHasContactNormal) {
        D3DXVECTOR3 normal = m_vContactNormal;
        // Uses the normal recorded by the latest ray hit or contact.
        BuildMatrixFromDirection(&m_matWorld, &normal);
    }
    if (stage.m_bFollowLastHitObject) {
        // The final matrix stays where it is and then moves with the hit object.
        m_pParentMatrix = m_pFollowedMatrix;
        D3DXMATRIX inverse;
        // Multiplying by the parent's inverse keeps world × parent unchanged. With a parent
        // translated by (5,0,0) and the shot at (7,0,0), the world matrix becomes (2,0,0) and the
        // final matrix stays at (7,0,0).
        if (m_pParentMatrix != nullptr && D3DXMatrixInverse(&inverse, nullptr, m_pParentMatrix) != nullptr)
            D3DXMatrixMultiply(&m_matWorld, &m_matWorld, &inverse);
    }
    if (stage.m_bResetParentMatrix) {
        m_pParentMatrix = nullptr;
        // The shot stays where it was last drawn, now without a parent.
        m_matWorld = m_matFinal;
    }
    if (stage.m_bSpawnPhysics)
        CreatePhysics();
    if (stage.m_bChangeSphereSize)
        ResizeSphere(stage.m_fRadius);
    if (stage.m_bKillPhysics)
        ReleasePhysics();
    if (stage.m_u8SpreadType == SPREAD_SPHERICAL)
        HoldBlast();
}

// Only marks the shot dead. Update later shuts it down and decides when it is finished.
void CProjectile::End()
{
    CProjectileStage* current = GetStage(m_iCurrentStage);
    if (current != nullptr)
        StopStageEffect(*current);
    m_bAlive = false;
}

// Returns true when the caller's next check may run, and false once the stage has changed, been
// scheduled to change or ended. Only one action is taken, in the order NEXT_STAGE, then
// NEXT_STAGE_NEXTFRAME, then DELETE_SELF.
bool CProjectile::ProcessStageFlags(uint8_t flags)
{
    if (flags == STAGE_END_NONE)
        return true;
    if (flags & STAGE_END_NEXT_STAGE) {
        // A stage requested by SetStageRequest wins; otherwise NEXT_STAGE moves to current + 1.
        // The request is cleared before EnterStage so it is used once.
        const int next = m_iPendingStage;
        m_iPendingStage = NEXT_STAGE;
        EnterStage(next);
        return false;
    }
    if (flags & STAGE_END_NEXT_STAGE_NEXTFRAME) {
        RequestNextFrame();
        return false;
    }
    if (flags & STAGE_END_DELETE_SELF) {
        End();
        return false;
    }
    return true;
}

void CProjectile::SetStageRequest(int stage)
{
    // A request for the stage the shot is already in is dropped.
    if (stage == m_iCurrentStage)
        return;
    m_iPendingStage = stage;
    RequestNextFrame();
}

// The next update's range check changes the stage.
void CProjectile::RequestNextFrame()
{
    // It writes into the current stage record itself rather than per-shot state. A range of 0, a
    // distance of 1 and the added NEXT_STAGE bit make the next RunEndChecks take the range branch.
    CProjectileStage* current = GetStage(m_iCurrentStage);
    if (current == nullptr)
        return;
    m_fStageDistance = 1.0f;
    current->m_fRange = 0.0f;
    current->m_u8RangeFlags |= STAGE_END_NEXT_STAGE;
}

// While alive, it advances the stage distance, radius and delay, and runs the end checks. It then
// moves the body or matrix for whatever stage those checks left current, updates effects, and
// handles a dead shot last.
void CProjectile::Update()
{
    const float seconds = g_FrameTimer.GetFrameTime();
    CProjectileStage* stage = GetStage(m_iCurrentStage);
    // A dead shot only plays its effects out.
    if (stage != nullptr && m_bAlive) {
        m_fStageDistance += seconds * m_fSpeed;
        if (stage->m_u8SpreadType == SPREAD_SPHERICAL) {
            // A spreading stage grows (or shrinks) at m_fSpeed, clamped to [0, Range]. With speed
            // 10, a 0.05 s frame and radius 1, the radius becomes 1.5, and with Range 4 it stops
            // at 4.
            m_fRadius += (m_bShrinking ? -seconds : seconds) * m_fSpeed;
            m_fRadius = std::clamp(m_fRadius, 0.0f, std::max(stage->m_fRange, 0.0f));
        }
        const uint32_t elapsed = g_FrameTimer.GetMeanDelta();
        // Counts down by the mean frame delta and stops at 0 instead of wrapping.
        m_u32DelayCounter = m_u32DelayCounter > elapsed ? m_u32DelayCounter - elapsed : 0;
        RunEndChecks(*stage);
    }

    // Fetched again because RunEndChecks may have changed the stage.
    stage = GetStage(m_iCurrentStage);
    if (stage != nullptr) {
        // A hit-scan stage lasts one update.
        if (stage->m_iDamageType == PROJECTILE_DAMAGE_NORMAL)
            m_bFinished = true;
        if (stage->m_bKeepInitialVel)
            SetVelocity(m_vInitialVelocity);
        if (stage->m_u8SpreadType == SPREAD_NONE)
            FollowBody();
        else
            HoldBlast();
    }
    UpdateEffects(seconds);

    if (m_bAlive)
        return;
    // Runs on every update while dead; the physics body is released and each frame's effects still
    // play.
    Shutdown();
    // Kept live until its effects have played out.
    m_bFinished = !IsAnyEffectRunning();
}

// Each check only while the ones before it let the frame go on.
void CProjectile::RunEndChecks(CProjectileStage& stage)
{
    const bool effectEnded = stage.m_Effect.m_u8Compiled && !stage.m_Effect.m_u8Running;
    if (effectEnded && !ProcessStageFlags(stage.m_u8EffectEndFlags))
        return;
    if (m_fStageDistance >= stage.m_fRange && !ProcessStageFlags(stage.m_u8RangeFlags))
        return;
    if (stage.m_iDelay != 0 && m_u32DelayCounter == 0)
        ProcessStageFlags(stage.m_u8DelayFlags);
}

void CProjectile::FollowBody()
{
    // Without a body, m_matWorld keeps its value and only the final matrix is recomputed.
    const NxActor* body = m_PhysicsObject.m_pActor;
    if (body != nullptr)
        m_matWorld = ToD3DXMatrix(body->getGlobalPose());
    UpdateFinalMatrix();
}

// A spreading stage stays where it started: its body keeps nothing of the
// flight before it, or the blast would go on to reach what the shot never did.
void CProjectile::HoldBlast()
{
    NxActor* body = m_PhysicsObject.m_pActor;
    if (body == nullptr)
        return;
    // Runs on every update of a spreading stage, so the body never drifts from the final position.
    body->setLinearVelocity(NxVec3(0.0f, 0.0f, 0.0f));
    body->setAngularVelocity(NxVec3(0.0f, 0.0f, 0.0f));
    body->setGlobalPosition(ToNxVec3(GetMatrixRow(m_matFinal, ROW_POSITION)));
}

void CProjectile::UpdateFinalMatrix()
{
    // World × parent: the parent's transform is applied after the shot's own.
    m_matFinal = m_matWorld;
    if (m_pParentMatrix != nullptr)
        D3DXMatrixMultiply(&m_matFinal, &m_matWorld, m_pParentMatrix);
}

void CProjectile::SetVelocity(const D3DXVECTOR3& velocity)
{
    // Without a body nothing is set.
    if (m_PhysicsObject.m_pActor != nullptr)
        m_PhysicsObject.m_pActor->setLinearVelocity(ToNxVec3(velocity));
}

void CProjectile::CreatePhysics()
{
    // Any earlier body is released first, so a stage that spawns again replaces the body instead
    // of leaking it.
    ReleasePhysics();
    g_Physics.CreateBoxActor(true, &m_PhysicsObject.m_pActor);
    NxActor* body = m_PhysicsObject.m_pActor;
    if (body == nullptr)
        return;

    // The box actor starts with a unit box as its first shape. It is removed once the collision
    // tree's boxes, or a sphere of the record's radius if no boxes were added, are in place, so
    // the actor is never left without a shape.
    NxShape* unitBox = body->getShapes()[0];
    if (!CCollisionObject::AddBoxShapes(body, m_PhysicsObject.m_iMaterial, m_CollisionObject.m_pRoot.get(),
                                        m_CollisionObject.m_pfScale)) {
        NxSphereShapeDesc sphere;
        sphere.radius = m_CollisionObject.m_fRadius;
        sphere.shapeFlags = BODY_SHAPE_FLAGS;
        body->createShape(sphere);
    }
    unitBox->setGroup(COLLISION_GROUP_IGNORED);
    body->releaseShape(*unitBox);
    // A script that names no mass leaves the static mass, which no body can carry.
    const float mass = m_PhysicsObject.m_fMass;
    // A mass in (0, PHYSICS_STATIC_MASS) is used as the total mass; anything else is weighed from
    // shape volume at density 10.
    if (mass > 0.0f && mass < PHYSICS_STATIC_MASS)
        body->updateMassFromShapes(BODY_DENSITY, mass);
    else
        body->updateMassFromShapes(UNWEIGHED_BODY_DENSITY, 0.0f);
    body->setGlobalOrientation(ToNxOrientation(m_matWorld));
    // Placed from m_matWorld, so with a parent matrix set this is the position relative to the
    // parent.
    body->setGlobalPosition(ToNxVec3(GetPosition()));
    LinkPhysicsActor();
}

void CProjectile::ResizeSphere(float radius)
{
    NxActor* body = m_PhysicsObject.m_pActor;
    if (body == nullptr)
        return;
    // The new sphere is added before the first shape is released. If it cannot be created, the old
    // shape stays and nothing else changes. Only the first shape is replaced.
    NxShape* first = body->getShapes()[0];
    NxSphereShapeDesc sphere;
    sphere.radius = radius;
    sphere.shapeFlags = BODY_SHAPE_FLAGS;
    if (body->createShape(sphere) == nullptr)
        return;
    first->setGroup(COLLISION_GROUP_IGNORED);
    body->releaseShape(*first);
    // It finds what it touches without pushing it.
    body->raiseActorFlag(NX_AF_DISABLE_RESPONSE);
    LinkPhysicsActor();
}

bool CProjectile::TakeDamage(const CDamageInfo& damage, NxContactPair*)
{
    // Any nonzero damage, negative included, requests the detonate stage for the next update.
    // False is always returned.
    if (damage.m_fDamage != 0.0f)
        SetStageRequest(m_iDetonateStage);
    return false;
}

// The closest shape along the ray, past the bodies on the ignore list.
NxShape* CProjectile::CastRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, NxRaycastHit& hit)
{
    NxScene* scene = g_Physics.GetScene();
    if (scene == nullptr)
        return nullptr;
    // Ignore-list bodies are moved to the ignored group for the duration of the cast only. The ray
    // has no length limit.
    HideIgnoredBodies();
    NxShape* shape = scene->raycastClosestShape(NxRay(ToNxVec3(origin), ToNxVec3(direction)), NX_ALL_SHAPES, hit,
                                                RAY_GROUP_MASK, NX_MAX_F32);
    // Before any hit is dealt: the hit object may let its body go.
    RestoreIgnoredBodies();
    return shape;
}

bool CProjectile::FindFirstHit(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, D3DXVECTOR3* pPoint)
{
    NxRaycastHit hit;
    if (CastRay(origin, direction, hit) == nullptr)
        return false;
    *pPoint = ToD3DXVector(hit.worldImpact);
    return true;
}

bool CProjectile::RayCastHit()
{
    // A zero forward axis is not normalized, since that would divide by zero.
    D3DXVECTOR3 forward = GetForward();
    if (D3DXVec3LengthSq(&forward) > 0.0f)
        D3DXVec3Normalize(&forward, &forward);
    NxRaycastHit hit;
    NxShape* shape = CastRay(GetPosition(), forward, hit);
    if (shape == nullptr)
        return true;

    m_vLastHitPoint = ToD3DXVector(hit.worldImpact);
    // Shove pushes along this direction instead of the forward axis.
    m_vStrikeDirection = forward;
    m_pLastHitShape = shape;
    m_vContactNormal = ToD3DXVector(hit.worldNormal);
    m_bHasContactNormal = true;
    // The shot is where it struck: its effects play there.
    SetMatrixRow(&m_matWorld, ROW_POSITION, m_vLastHitPoint);
    UpdateFinalMatrix();
    // The linked object may be nullptr (a shape with no object), which OnContact treats as ground.
    OnContact(GetLinkedObject(&shape->getActor()), nullptr);
    return true;
}

void CProjectile::HideIgnoredBodies()
{
    // Only the first shape's group is saved, while SetActorCollisionGroup sets the whole actor.
    // Null objects and bodies without shapes are skipped.
    m_SavedGroups.clear();
    for (CCollidableObject* object : m_IgnoreList) {
        NxActor* body = object != nullptr ? object->m_PhysicsObject.m_pActor : nullptr;
        if (body == nullptr || body->getNbShapes() == 0)
            continue;
        m_SavedGroups.emplace_back(body, body->getShapes()[0]->getGroup());
        SetActorCollisionGroup(body, COLLISION_GROUP_IGNORED);
    }
}

// Last first, so a body listed twice gets its own group back.
void CProjectile::RestoreIgnoredBodies()
{
    // For a body listed twice, the saved list holds (body, g) then (body, ignored). Going in
    // reverse restores ignored and then g.
    for (auto saved = m_SavedGroups.rbegin(); saved != m_SavedGroups.rend(); ++saved)
        SetActorCollisionGroup(saved->first, saved->second);
    m_SavedGroups.clear();
}

bool CProjectile::IsIgnored(const CCollidableObject* pObject) const
{
    // A linear search; nullptr is never ignored.
    return pObject != nullptr && std::find(m_IgnoreList.begin(), m_IgnoreList.end(), pObject) != m_IgnoreList.end();
}

bool CProjectile::OnContact(CCollidableObject* pOther, NxContactPair* pPair)
{
    // Each object is hit once per shot, because it joins the ignore list below until a
    // ClearCollisions stage empties it.
    if (IsIgnored(pOther))
        return false;
    // Pairs of this step may still be reported after the shot has ended.
    if (!m_bAlive || GetStage(m_iCurrentStage) == nullptr)
        return false;
    if (pPair != nullptr)
        RecordContact(*pPair);
    // The hit flags may move or end the stage before damage is dealt.
    ProcessStageFlags(GetStage(m_iCurrentStage)->m_u8HitFlags);
    if (pOther == nullptr) {
        // A finished hit-scan shot into the ground shows its hit as well.
        if (m_bFinished)
            Spend();
        return true;
    }

    // A later FollowLastHitObject stage parents the shot to this matrix.
    m_pFollowedMatrix = pOther->m_CollisionObject.m_pDrawMatrix;
    m_IgnoreList.push_back(pOther);
    if (m_u8ProjectileType == PROJECTILE_TYPE_DIRECTFIRE)
        Spend();
    // The stage is fetched again, so damage comes from the stage the hit flags may have moved the
    // shot into.
    return DealDamage(*pOther, *GetStage(m_iCurrentStage), pPair);
}

// Finished at once, or dead and kept until the effects of its hit have
// played out.
void CProjectile::Spend()
{
    // With no effect running, the shot is finished at once; otherwise it is marked dead so that
    // Update keeps it until its effects end.
    m_bFinished = !IsAnyEffectRunning();
    if (!m_bFinished)
        m_bAlive = false;
}

// The pair's first point, its shape on the other's side, and the patch
// normal turned towards this projectile.
void CProjectile::RecordContact(NxContactPair& pair)
{
    // Which of the pair's two actors is this projectile; the other shape is read from the opposite
    // index.
    const int mySide = pair.actors[0] == m_PhysicsObject.m_pActor ? 0 : 1;
    NxContactStreamIterator it(pair.stream);
    // Shapes flagged invalid and pairs without a patch or point are skipped. If none qualifies,
    // nothing is recorded.
    while (it.goNextPair()) {
        if (it.getShapeFlags() & NX_SF_IS_INVALID)
            continue;
        if (!it.goNextPatch() || !it.goNextPoint())
            continue;
        const NxVec3 normal = mySide == 0 ? it.getPatchNormal() : -it.getPatchNormal();
        m_vContactNormal = ToD3DXVector(normal);
        m_bHasContactNormal = true;
        m_vLastHitPoint = ToD3DXVector(it.getPoint());
        m_pLastHitShape = it.getShape(1 - mySide);
        return;
    }
}

bool CProjectile::DealDamage(CCollidableObject& other, const CProjectileStage& stage, NxContactPair* pPair)
{
    CDamageInfo damage;
    damage.m_pSource = this;
    damage.m_u8Kind = CDamageInfo::KIND_PROJECTILE;
    // Any other damage type sends the info with only the source and kind set, and applies no push.
    if (stage.m_iDamageType == PROJECTILE_DAMAGE_EXPLOSION) {
        damage.m_bDirectHit = false;
        damage.m_fDamage = stage.m_fDamage;
        PushAway(other, stage);
    } else if (stage.m_iDamageType == PROJECTILE_DAMAGE_NORMAL) {
        damage.m_bDirectHit = true;
        damage.m_pHitShape = m_pLastHitShape;
        damage.m_fDamage = stage.m_fDamage;
        Shove(other);
    }
    // The target's result is what OnContact returns.
    return other.TakeDamage(damage, pPair);
}

// Along the shot, at the point hit. Actors take their hits through their
// damage instead; the small rigid-body layer never has bodies to shove.
void CProjectile::Shove(CCollidableObject& other) const
{
    NxActor* body = other.m_PhysicsObject.m_pActor;
    if (body == nullptr || other.m_u8Kind == KIND_GAME_ACTOR)
        return;
    // Set only by RayCastHit, so contact hits are pushed along the shot's forward axis instead.
    const bool struckByRay = D3DXVec3LengthSq(&m_vStrikeDirection) > 0.0f;
    D3DXVECTOR3 impulse = (struckByRay ? m_vStrikeDirection : GetForward()) * HIT_IMPULSE;
    if (other.m_u8Kind == KIND_CAR)
        impulse *= CAR_IMPULSE_FACTOR;
    body->addForceAtPos(ToNxVec3(impulse), ToNxVec3(m_vLastHitPoint), NX_IMPULSE);
}

// The other's pending push (its bounding box's first corner and flag): away
// from the blast, strongest at its centre, nothing beyond its radius.
void CProjectile::PushAway(CCollidableObject& other, const CProjectileStage& stage) const
{
    const NxActor* body = other.m_PhysicsObject.m_pActor;
    if (body == nullptr || stage.m_fRadius <= 0.0f)
        return;
    const D3DXVECTOR3 away = ToD3DXVector(body->getGlobalPosition()) - GetMatrixRow(m_matFinal, ROW_POSITION);
    const float distance = D3DXVec3Length(&away);
    if (distance <= 0.0f)
        return;
    // With a radius of 10 and a distance of 4, the falloff is 0.6, so with Range 20 the push has
    // length 12. At or beyond the radius, the push is zero but the flag is still set.
    const float falloff = std::max(stage.m_fRadius - distance, 0.0f) / stage.m_fRadius;
    other.m_BoundingBox.m_vMin = away / distance * (falloff * stage.m_fRange);
    other.m_BoundingBox.m_u8Flag = 1;
}

void CProjectile::Draw()
{
    // Effects of all stages up to the current one draw, so earlier stages' effects play out
    // alongside it.
    for (int i = 0; i <= m_iCurrentStage && i < MAX_STAGES; ++i)
        if (m_Stages[i].m_Effect.m_u8Compiled)
            m_Stages[i].m_Effect.Render();
}

void CProjectile::BindEffects()
{
    // Every compiled effect follows m_matFinal, including those of stages not yet entered.
    for (CProjectileStage& stage : m_Stages)
        if (stage.m_Effect.m_u8Compiled)
            stage.m_Effect.SetMatrix(&m_matFinal);
}

void CProjectile::StartStageEffect(CProjectileStage& stage)
{
    if (!stage.m_Effect.m_u8Compiled)
        return;
    // Reset first so that re-entering a stage plays its effect from the start.
    stage.m_Effect.Reset();
    stage.m_Effect.Start();
}

void CProjectile::StopStageEffect(CProjectileStage& stage)
{
    if (stage.m_Effect.m_u8Compiled)
        stage.m_Effect.Stop();
}

void CProjectile::UpdateEffects(float seconds)
{
    // Uses the same stage range as Draw.
    for (int i = 0; i <= m_iCurrentStage && i < MAX_STAGES; ++i)
        if (m_Stages[i].m_Effect.m_u8Compiled)
            m_Stages[i].m_Effect.Update(seconds);
}

bool CProjectile::IsAnyEffectRunning() const
{
    // Checks every stage, not only those up to the current one.
    for (const CProjectileStage& stage : m_Stages)
        if (stage.m_Effect.m_u8Running)
            return true;
    return false;
}

D3DXVECTOR3 CProjectile::GetPosition() const
{
    // Read from m_matWorld, which is relative to the parent matrix while one is set.
    return GetMatrixRow(m_matWorld, ROW_POSITION);
}

D3DXVECTOR3 CProjectile::GetForward() const
{
    return GetMatrixRow(m_matWorld, ROW_FORWARD);
}

CGameActor* FindDamageOwner(const CDamageInfo& damage)
{
    // For a projectile source this is its m_pOwner, which Launch clears. Any other source is
    // returned only if it is a CGameActor, and nullptr otherwise.
    if (const CProjectile* projectile = dynamic_cast<const CProjectile*>(damage.m_pSource))
        return projectile->m_pOwner;
    return dynamic_cast<CGameActor*>(damage.m_pSource);
}
