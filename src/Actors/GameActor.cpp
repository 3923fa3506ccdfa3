/*
 * Loads a walking actor's properties, copies prototypes, builds its three-box physics body, draws
 * it and manages the weapons it carries. Load reads one keyword block through ReadProperty and
 * then resolves the named arm frames and the hand frame against the model's mesh. Assignment
 * resolves them again so that the pointers refer to frames reached through this actor's own
 * m_Model. CreatePhysics swaps the physics box it is given for the feet, torso and head boxes, and
 * keeps observers on the feet and head. Weapons live in an owning vector with one selected
 * observer that hangs from the hand matrix; firing casts a ray from the controller's camera
 * through its cursor.
 */
#include "Actors/GameActor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Core/AssetManager.h"
#include "Core/Clock.h"
#include "Core/DataBuffer.h"
#include "Core/Log.h"
#include "Core/Utility.h"
#include "Display/Camera.h"
#include "Display/RenderStates.h"
#include "Game/CrimeManager.h"
#include "Input/Controller.h"
#include "Input/InGameMouse.h"
#include "Physics/Physics.h"
#include "Physics/PhysicsMath.h"
#include "platform/novodex/NxActor.h"
#include "platform/novodex/NxBoxShape.h"

namespace {

// Matched against the text of a data block by ReadProperty; each must equal the keyword as written
// in the file.
const char* const KEYWORD_GAME_ACTOR = "GameActor";
const char* const KEYWORD_SRC = "Src";
const char* const KEYWORD_POS = "Pos";
const char* const KEYWORD_SCALE = "Scale";
const char* const KEYWORD_ROT_MATRIX_CORRECT = "RotMatrixCorrect";
const char* const KEYWORD_WALK_SPEED = "WalkSpeed";
const char* const KEYWORD_RUN_SPEED = "RunSpeed";
const char* const KEYWORD_TURN_SPEED = "TurnSpeed";
const char* const KEYWORD_MAX_LIFE = "MaxLife";
const char* const KEYWORD_CURRENT_LIFE = "CurrentLife";
const char* const KEYWORD_ARM_ROT_OFFSET = "ArmRotOffset";
const char* const KEYWORD_ARM_ROT_FRAME = "ArmRotFrame";
const char* const KEYWORD_COLLISION_DATA = "CollisionData";
const char* const KEYWORD_CALCULATE_RADIUS = "CalculateRadius";
const char* const KEYWORD_COLOR = "Color";
const char* const KEYWORD_ORIENTATION = "Orientation";
const char* const KEYWORD_ANIMATION = "Animation";

// The pose StandUp returns the actor to.
const char* const IDLE_ANIMATION = "Idle";

const float DEFAULT_WALK_SPEED = 12.0f;
const float DEFAULT_RUN_SPEED = 24.0f;
// A twentieth of a half turn.
const float DEFAULT_TURN_SPEED = 0.15707964f;
const float DEFAULT_LIFE = 100.0f;
const float NOT_JUMPING = -1.0f;
// Scaled by frame time in TakeBurnDamage: at a frame time of 1/60 s an actor loses 5/60, about
// 0.083 life, per frame.
const float BURN_DAMAGE_PER_SECOND = 5.0f;
// What the collision record calls an actor.
const int32_t ACTOR_COLLISION_KIND = 2;

// The body: three boxes, weighed together.
struct BodyBox {
    // Half the box's size on each axis, measured from m_Position, which is the box's centre in the
    // actor's own space.
    NxVec3 m_HalfExtents;
    NxVec3 m_Position;
};
// Spans y 0.0 to 0.4; the torso spans 0.2 to 1.8 and the head 1.8 to 2.2, so the three boxes
// overlap or meet.
const BodyBox FEET_BOX = {NxVec3(0.1f, 0.2f, 0.1f), NxVec3(0.0f, 0.2f, 0.0f)};
const BodyBox TORSO_BOX = {NxVec3(0.4f, 0.8f, 0.4f), NxVec3(0.0f, 1.0f, 0.0f)};
const BodyBox HEAD_BOX = {NxVec3(0.1f, 0.2f, 0.1f), NxVec3(-0.025f, 2.0f, 0.0f)};
// Drawn by the physics overlay.
const NxU32 BODY_SHAPE_FLAGS = 8;
const float BODY_MASS = 10.0f;
// Mass comes from the total alone.
const float BODY_DENSITY = 0.0f;

// The default record's one box.
const D3DXVECTOR3 DEFAULT_BOX_MIN(-0.4f, -0.5f, -0.7f);
const D3DXVECTOR3 DEFAULT_BOX_MAX(0.4f, 0.5f, 0.7f);
const float DEFAULT_RECORD_RADIUS = 1.0f;

// Row 3 of a D3DX matrix (_41, _42, _43) holds the translation.
enum { ROW_POSITION = 3 };

// A function-local static, so its address is fixed; HasHandFrame treats that address as meaning
// "no hand frame", so the fallback must point here and not at another identity matrix.
const D3DXMATRIX& IdentityMatrix()
{
    static const D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return identity;
}

// Replaces any root the record had; with a null scale pointer the record is tied to no model's
// scale.
void BuildDefaultCollisionBox(CCollisionObject& record)
{
    record.m_pRoot = std::make_unique<CCollisionBox>();
    record.m_pRoot->m_vMin = DEFAULT_BOX_MIN;
    record.m_pRoot->m_vMax = DEFAULT_BOX_MAX;
    record.m_fRadius = DEFAULT_RECORD_RADIUS;
    record.m_fRadiusSq = DEFAULT_RECORD_RADIUS * DEFAULT_RECORD_RADIUS;
    record.m_pfScale = nullptr;
}

// Returns null when the shape cannot be created, and the caller stores that result as-is, which is
// why the head and feet observers are tested for null before use.
NxShape* AddBodyBox(NxActor& actor, const BodyBox& box)
{
    NxBoxShapeDesc desc;
    desc.dimensions = box.m_HalfExtents;
    desc.shapeFlags = BODY_SHAPE_FLAGS;
    NxShape* shape = actor.createShape(desc);
    if (shape != nullptr)
        shape->setLocalPosition(box.m_Position);
    return shape;
}

// Alpha forced to 1: ambient and emissive are opaque while diffuse keeps the colour's own alpha.
D3DCOLORVALUE Opaque(const D3DXCOLOR& colour)
{
    return D3DCOLORVALUE{colour.r, colour.g, colour.b, 1.0f};
}

} // namespace

// Built once by the lambda on first call; C++ initialises a function-local static only once, even
// with concurrent first calls.
const CCollisionObject& GetDefaultCollisionRecord()
{
    static const CCollisionObject record = [] {
        CCollisionObject built;
        BuildDefaultCollisionBox(built);
        return built;
    }();
    return record;
}

// The hand pointer starts at the identity so GetHandMatrix is valid before Load has resolved any
// frame.
CGameActor::CGameActor()
    : m_fWalkSpeed(DEFAULT_WALK_SPEED),
      m_fRunSpeed(DEFAULT_RUN_SPEED),
      m_fTurnSpeed(DEFAULT_TURN_SPEED),
      m_fCurrentLife(DEFAULT_LIFE),
      m_fMaxLife(DEFAULT_LIFE),
      m_fJumpTimer(NOT_JUMPING),
      m_pHandMatrix(&IdentityMatrix())
{
}

// Delegating to the default constructor first leaves a complete actor with no body and no weapons,
// so the Shutdown inside operator= has nothing stale to release.
CGameActor::CGameActor(const CGameActor& other) : CGameActor()
{
    *this = other;
}

CGameActor& CGameActor::operator=(const CGameActor& other)
{
    // Without this guard Shutdown would release the body and weapons of the very actor being
    // assigned from.
    if (this == &other)
        return *this;
    // The target ends up with no body and no weapons, since CopyFrom takes neither.
    Shutdown();
    CopyFrom(other);
    // The copied entries hold pointers found through the source's model; resolving looks each name
    // up again through this actor's m_Model and resets the hand pointer too.
    ResolveArmRotFrames();
    return *this;
}

// The body, its shapes, the jump timer and the per-frame flags stay this
// actor's own.
void CGameActor::CopyFrom(const CGameActor& other)
{
    m_Name = other.m_Name;
    m_AssetType = other.m_AssetType;
    m_bInitialised = other.m_bInitialised;
    m_bReady = other.m_bReady;
    m_Model = other.m_Model;
    // Observers: a copy shares the source's controller and car rather than owning new ones.
    m_pController = other.m_pController;
    m_bWalking = other.m_bWalking;
    m_bWalkStrafing = other.m_bWalkStrafing;
    m_bRunning = other.m_bRunning;
    m_bRunStrafing = other.m_bRunStrafing;
    m_bDodging = other.m_bDodging;
    m_bDodgeReady = other.m_bDodgeReady;
    m_pCar = other.m_pCar;
    m_fWalkSpeed = other.m_fWalkSpeed;
    m_fRunSpeed = other.m_fRunSpeed;
    m_fTurnSpeed = other.m_fTurnSpeed;
    m_fMaxLife = other.m_fMaxLife;
    m_fCurrentLife = other.m_fCurrentLife;
    m_vArmRotOffset = other.m_vArmRotOffset;
    m_bGunPose = other.m_bGunPose;
    m_fAimAngle = other.m_fAimAngle;
    m_ArmRotFrames = other.m_ArmRotFrames;
    m_CollisionObject = other.m_CollisionObject;
    m_bAlive = other.m_bAlive;
    m_bRocketLauncher = other.m_bRocketLauncher;
    m_fWantedLevel = other.m_fWantedLevel;
    m_bUseMaterial = other.m_bUseMaterial;
    m_Material = other.m_Material;
}

CGameActor::~CGameActor()
{
    // The qualified name binds the call to this class's Shutdown, which is also what a virtual
    // call reaches inside a destructor.
    CGameActor::Shutdown();
}

// The weapons carried go with the actor.
bool CGameActor::Shutdown()
{
    ReleaseBody();
    ClearWeapons();
    return true;
}

// The shape observers are only valid while the body exists, so they go null together with it.
void CGameActor::ReleaseBody()
{
    ReleasePhysics();
    m_pHeadShape = nullptr;
    m_pFeetShape = nullptr;
}

bool CGameActor::Load(CDataBuffer& reader)
{
    // A second Load is refused without reading anything from the buffer.
    if (m_bInitialised)
        return false;
    // On failure the actor stays neither initialised nor ready.
    if (!ReadBlock(reader, KEYWORD_GAME_ACTOR))
        return false;
    // Resolution waits until the whole block is read, because each ArmRotFrame entry is stored by
    // name only and the model it must be found in may be set later in the block.
    ResolveArmRotFrames();
    // A missing hand frame is only logged; the load still succeeds, and held weapons use the
    // identity.
    if (!HasHandFrame())
        g_Log.Write("Game actor <" + m_Name + "> has no frame <" + HAND_FRAME_NAME +
                    ">: what it holds sits at its model's root");
    m_bInitialised = true;
    m_bReady = true;
    return true;
}

bool CGameActor::ReadProperty(CDataBuffer& reader)
{
    // Keywords of the asset base class are tried first; one it accepts is never tried here.
    if (CAsset::ReadProperty(reader))
        return true;
    if (reader.Match(KEYWORD_SRC)) {
        cObject* model = nullptr;
        g_AssetManager.GetAsset(reader.GetString(), model, true);
        m_Model = *model;
    } else if (reader.Match(KEYWORD_POS)) {
        const D3DXVECTOR3 position = reader.GetVector3();
        m_Model.SetPosition(&position);
    } else if (reader.Match(KEYWORD_SCALE)) {
        m_Model.m_fScale = reader.GetFloat();
    } else if (reader.Match(KEYWORD_ROT_MATRIX_CORRECT)) {
        m_Model.m_matCorrection = reader.GetMatrix();
    } else if (reader.Match(KEYWORD_WALK_SPEED)) {
        m_fWalkSpeed = reader.GetFloat();
    } else if (reader.Match(KEYWORD_RUN_SPEED)) {
        m_fRunSpeed = reader.GetFloat();
    } else if (reader.Match(KEYWORD_TURN_SPEED)) {
        m_fTurnSpeed = reader.GetFloat();
    } else if (reader.Match(KEYWORD_MAX_LIFE)) {
        m_fMaxLife = reader.GetFloat();
    } else if (reader.Match(KEYWORD_CURRENT_LIFE)) {
        m_fCurrentLife = reader.GetFloat();
    } else if (reader.Match(KEYWORD_ARM_ROT_OFFSET)) {
        m_vArmRotOffset = reader.GetVector3();
    } else if (reader.Match(KEYWORD_ARM_ROT_FRAME)) {
        // Entries accumulate in file order with a null matrix until ResolveArmRotFrames fills or
        // drops them.
        m_ArmRotFrames.push_back(CArmRotFrame{nullptr, reader.GetString()});
    } else if (reader.Match(KEYWORD_COLLISION_DATA)) {
        ReadCollisionData(reader);
    } else if (reader.Match(KEYWORD_COLOR)) {
        const D3DXCOLOR colour = reader.GetColor();
        m_Material.Diffuse = D3DCOLORVALUE{colour.r, colour.g, colour.b, colour.a};
        m_Material.Ambient = Opaque(colour);
        m_Material.Emissive = Opaque(colour);
        // Any Color line turns material rendering on for Draw.
        m_bUseMaterial = true;
    } else if (reader.Match(KEYWORD_ORIENTATION)) {
        // The whole object matrix is replaced, translation included; SyncPhysicsPose does nothing
        // while no body exists.
        m_Model.m_matObject = reader.GetMatrix();
        SyncPhysicsPose();
    } else if (reader.Match(KEYWORD_ANIMATION)) {
        m_Model.SetAnimation(reader.GetString().c_str());
    } else {
        // An unknown keyword is left unconsumed and reported as false.
        return false;
    }
    return true;
}

// "CalculateRadius" counts only right after the file name.
void CGameActor::ReadCollisionData(CDataBuffer& reader)
{
    m_CollisionObject.Load(reader.GetString());
    // Without the keyword, the radius stays as the collision file gave it.
    if (reader.Match(KEYWORD_CALCULATE_RADIUS))
        m_CollisionObject.ComputeRadius();
}

// The lambda both fills each entry's pointer and tells remove_if which entries to drop; the
// standard applies the predicate exactly once per element. For entries A (found), B (missing) and
// C (found), the vector becomes A, C, and B is logged.
void CGameActor::ResolveArmRotFrames()
{
    cMesh& mesh = m_Model.GetMesh();
    auto unresolved = [this, &mesh](CArmRotFrame& entry) {
        cFrame* frame = mesh.FindFrame(entry.m_FrameName.c_str());
        // The kept pointer is the frame's local transform, which RotateArm rewrites, while the
        // hand uses the frame's model-space matrix.
        entry.m_pMatrix = frame != nullptr ? &frame->m_matTransform : nullptr;
        if (frame == nullptr)
            g_Log.Write("Game actor <" + m_Name + "> has no frame <" + entry.m_FrameName +
                        "> to aim with: ArmRotFrame dropped");
        return frame == nullptr;
    };
    m_ArmRotFrames.erase(std::remove_if(m_ArmRotFrames.begin(), m_ArmRotFrames.end(), unresolved),
                         m_ArmRotFrames.end());

    const cFrame* hand = mesh.FindFrame(HAND_FRAME_NAME);
    m_pHandMatrix = hand != nullptr ? &hand->m_matModel : &IdentityMatrix();
}

bool CGameActor::HasHandFrame() const
{
    // Compares addresses, so a hand frame whose matrix happens to equal the identity still counts
    // as found.
    return m_pHandMatrix != &IdentityMatrix();
}

void CGameActor::GetBodyBounds(D3DXVECTOR3& low, D3DXVECTOR3& high)
{
    // The bounds start inverted so that the first box sets them. With the three boxes this gives
    // low (-0.4, 0.0, -0.4) and high (0.4, 2.2, 0.4): the torso sets x and z, and the feet and
    // head set y.
    low = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
    high = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const BodyBox* box : {&FEET_BOX, &TORSO_BOX, &HEAD_BOX}) {
        const NxVec3 boxLow = box->m_Position - box->m_HalfExtents;
        const NxVec3 boxHigh = box->m_Position + box->m_HalfExtents;
        low = D3DXVECTOR3(std::min(low.x, boxLow.x), std::min(low.y, boxLow.y), std::min(low.z, boxLow.z));
        high = D3DXVECTOR3(std::max(high.x, boxHigh.x), std::max(high.y, boxHigh.y), std::max(high.z, boxHigh.z));
    }
}

void CGameActor::CreatePhysics()
{
    // A second body would leave the first behind in the scene.
    ReleaseBody();
    m_u8Kind = KIND_GAME_ACTOR;
    // On failure the pointer stays null and the function returns with no body, though the kind and
    // wanted level are already set.
    g_Physics.CreateBoxActor(true, &m_PhysicsObject.m_pActor);
    m_fWantedLevel = 0.0f;
    NxActor* actor = m_PhysicsObject.m_pActor;
    if (actor == nullptr)
        return;

    // The body arrives with one box shape; it is released only after the three boxes exist, so the
    // actor keeps at least one shape throughout.
    NxShape* unitBox = actor->getShapes()[0];
    m_pFeetShape = AddBodyBox(*actor, FEET_BOX);
    AddBodyBox(*actor, TORSO_BOX);
    m_pHeadShape = AddBodyBox(*actor, HEAD_BOX);
    unitBox->setGroup(COLLISION_GROUP_IGNORED);
    actor->releaseShape(*unitBox);
    // Mass is recomputed after the unit box is gone, so only the three boxes share the total of
    // 10.
    actor->updateMassFromShapes(BODY_DENSITY, BODY_MASS);
    LinkPhysicsActor();
}

void CGameActor::EnablePhysics()
{
    NxActor* actor = m_PhysicsObject.m_pActor;
    if (actor == nullptr)
        return;
    // Each flag is read before it is changed, so repeated calls change nothing; DisablePhysics
    // below raises the same two flags.
    if (actor->readActorFlag(NX_AF_DISABLE_COLLISION))
        actor->clearActorFlag(NX_AF_DISABLE_COLLISION);
    if (actor->readBodyFlag(NX_BF_FROZEN))
        actor->clearBodyFlag(NX_BF_FROZEN);
}

void CGameActor::DisablePhysics()
{
    NxActor* actor = m_PhysicsObject.m_pActor;
    if (actor == nullptr)
        return;
    if (!actor->readActorFlag(NX_AF_DISABLE_COLLISION))
        actor->raiseActorFlag(NX_AF_DISABLE_COLLISION);
    if (!actor->readBodyFlag(NX_BF_FROZEN))
        actor->raiseBodyFlag(NX_BF_FROZEN);
}

void CGameActor::SyncPhysicsPose()
{
    NxActor* actor = m_PhysicsObject.m_pActor;
    if (actor == nullptr)
        return;
    const D3DXMATRIX& object = m_Model.m_matObject;
    actor->setGlobalOrientation(ToNxOrientation(object));
    // The position comes from the translation row of the unscaled object matrix.
    actor->setGlobalPosition(NxVec3(object._41, object._42, object._43));
}

void CGameActor::StopMoving()
{
    m_vVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // Clearing the knocked-down timer as well keeps the next update from sliding the body.
    m_fKnockedDownTimer = 0.0f;
    NxActor* actor = m_PhysicsObject.m_pActor;
    if (actor != nullptr)
        actor->setLinearVelocity(NxVec3(0.0f, 0.0f, 0.0f));
}

void CGameActor::UpdateCollision()
{
    const uint32_t noFlags = 0;
    // The addresses of the model's matrices and scale are passed, not their values, and the radius
    // already held is reused.
    m_CollisionObject.Set(m_CollisionObject.m_fRadius, &m_Model.m_matObject, ACTOR_COLLISION_KIND, &m_Model.m_fScale,
                          noFlags,
                          &m_Model.m_matScaledObject);
}

void CGameActor::SetMaterial(const D3DMATERIAL8* pMaterial, bool bUse)
{
    m_bUseMaterial = bUse;
    if (pMaterial != nullptr)
        m_Material = *pMaterial;
}

void CGameActor::Draw()
{
    if (m_bUseMaterial)
        m_Model.RenderWithColours(m_Material);
    else
        m_Model.Render();
    // The held weapon is drawn after the actor's model.
    if (m_pCurrentWeapon != nullptr)
        m_pCurrentWeapon->Draw();
}

bool CGameActor::IsWithinRange(const D3DXVECTOR3& point, float radius) const
{
    const D3DXMATRIX& placement = m_Model.m_matScaledObject;
    const D3DXVECTOR3 offset = point - D3DXVECTOR3(placement._41, placement._42, placement._43);
    // Squared distances, with the boundary included: a point 3 and 4 units off in x and y, radius
    // 5, gives 25 <= 25, which is true.
    return D3DXVec3LengthSq(&offset) <= radius * radius;
}

void CGameActor::RestoreLife()
{
    m_fCurrentLife = m_fMaxLife;
    // With a maximum of 0 or less, life is set to it but the actor is not stood up.
    if (m_fCurrentLife <= 0.0f)
        return;
    StandUp();
}

// Nothing of the stride or the leap the actor died in may outlive it: a run
// flag left on would keep the next run from setting its animation.
void CGameActor::StandUp()
{
    m_bAlive = true;
    m_bWalking = false;
    m_bRunning = false;
    m_bWalkStrafing = false;
    m_bRunStrafing = false;
    m_bDodging = false;
    m_bDodgeReady = true;
    m_Model.SetAnimation(IDLE_ANIMATION);
}

void CGameActor::SetWantedLevel(unsigned int level)
{
    // Whole levels only; a negative maximum allows none.
    const float cap = std::floor(std::max(g_CrimeFile.MaxWantedLevel, 0.0f));
    // For a maximum of 5.7 the cap is 5, so level 9 becomes 5; a maximum of -2 gives a cap of 0.
    m_fWantedLevel = std::min(static_cast<float>(level), cap);
}

void CGameActor::TakeBurnDamage()
{
    m_bHurt = true;
    m_fCurrentLife -= BURN_DAMAGE_PER_SECOND * g_FrameTimer.GetFrameTime();
}

void CGameActor::PickUpWeapon(std::unique_ptr<CWeapon> weapon)
{
    if (!weapon)
        return;
    // The first weapon is taken in hand at once; the aim cursor appears only for the player on
    // foot.
    if (m_Weapons.empty()) {
        m_Weapons.push_back(std::move(weapon));
        SelectWeapon(0);
        if (this == g_PlayerActor && m_pCar == nullptr && m_pCurrentWeapon != nullptr)
            ShowAimCursor(*m_pCurrentWeapon);
        return;
    }
    for (const std::unique_ptr<CWeapon>& carried : m_Weapons) {
        if (carried->m_iWeaponID == weapon->m_iWeaponID) {
            // Only the ammunition is kept; the incoming weapon is destroyed when its pointer
            // leaves scope.
            carried->m_fAmmunition += weapon->m_fAmmunition;
            return;
        }
    }
    weapon->m_bShown = false;
    m_Weapons.push_back(std::move(weapon));
}

void CGameActor::ShowAimCursor(const CWeapon& weapon)
{
    CInGameMouse* cursor = m_pController != nullptr ? m_pController->GetCursor() : nullptr;
    if (cursor == nullptr)
        return;
    cursor->SetVisible(true);
    cursor->SetTexture(weapon.m_pAimTexture, false);
}

void CGameActor::SelectWeapon(int index)
{
    // This also rejects any index while nothing is carried.
    if (index < 0 || static_cast<size_t>(index) >= m_Weapons.size())
        return;
    if (m_pCurrentWeapon != nullptr && m_pCurrentWeapon->m_bScoped)
        return;
    if (m_pCurrentWeapon != nullptr)
        m_pCurrentWeapon->m_bShown = false;
    m_iCurrentWeapon = index;
    CWeapon& weapon = *m_Weapons[static_cast<size_t>(index)];
    m_pCurrentWeapon = &weapon;
    weapon.m_bShown = true;
    // The weapon is given the address of the matrix m_pHandMatrix refers to, either the hand
    // frame's matrix or the shared identity.
    weapon.AttachTo(this, &GetHandMatrix());
    weapon.m_DisplayObject.SetLocalMatrix(weapon.m_matHolding);
    m_bRocketLauncher = weapon.m_iWeaponID == WEAPON_ROCKET_LAUNCHER;
    // Actors without a controller, AI included, skip the cursor update.
    if (m_pController == nullptr)
        return;
    if (CInGameMouse* cursor = m_pController->GetCursor())
        cursor->SetTexture(weapon.m_pAimTexture, false);
    const float aimPos[2] = {weapon.m_vAimPos.x, weapon.m_vAimPos.y};
    m_pController->SetCursorPosition(aimPos);
}

void CGameActor::NextWeapon()
{
    const int next = m_iCurrentWeapon + 1;
    // Wraps to the first weapon: with 3 weapons, index 2 goes to 0. With none, 0 is chosen and
    // SelectWeapon rejects it.
    SelectWeapon(static_cast<size_t>(next) < m_Weapons.size() ? next : 0);
}

void CGameActor::PrevWeapon()
{
    const int last = static_cast<int>(m_Weapons.size()) - 1;
    // Wraps to the last weapon: with 3 weapons, index 0 goes to 2. With none, -1 is chosen and
    // rejected.
    SelectWeapon(m_iCurrentWeapon > 0 ? m_iCurrentWeapon - 1 : last);
}

void CGameActor::ClearWeapons()
{
    // The observer is cleared before the vector frees what it points into.
    m_pCurrentWeapon = nullptr;
    m_iCurrentWeapon = 0;
    m_Weapons.clear();
}

void CGameActor::GetAimRay(D3DXVECTOR3* pDirection, D3DXVECTOR3* pOrigin) const
{
    // The outputs are not touched here, so callers set them first.
    if (m_pController == nullptr)
        return;
    const CCamera* camera = m_pController->GetCamera();
    const float* cursor = m_pController->GetCursorPosition();
    if (camera == nullptr || cursor == nullptr)
        return;
    const D3DXMATRIX& view = camera->GetWorldMatrix();
    // The direction comes from the projection and the camera's world matrix; the origin is that
    // matrix's translation row, the camera's position.
    ScreenPointToRay(pDirection, D3DXVECTOR2(cursor[0], cursor[1]), g_matProjection, view);
    *pOrigin = GetMatrixRow(view, ROW_POSITION);
}

bool CGameActor::FireWeapon()
{
    if (m_pCurrentWeapon == nullptr)
        return false;
    // Zeroed so that a missing controller, camera or cursor hands TryFire a zero ray.
    D3DXVECTOR3 direction(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    GetAimRay(&direction, &origin);
    return m_pCurrentWeapon->TryFire(direction, origin);
}

void CGameActor::UseWeaponSecondary()
{
    if (m_pCurrentWeapon != nullptr)
        m_pCurrentWeapon->SecondaryAction(0);
}
