/*
 * Wraps the physics SDK in one manager. Init creates the SDK, two materials and one fixed-step
 * scene; Update steps the scene by the frame time times a scale; Shutdown releases the scene and
 * then the SDK. Collidables start as unit-box actors whose user data holds a placeholder until
 * SetActorUserData points it at a slot holding their object, and GetLinkedObject reads that slot
 * back. The terrain becomes one static actor: a cooked triangle mesh plus four border boxes, with
 * its link slot left null. The contact report hands each touching pair to both objects' OnContact
 * and gathers points on a car's capsule shapes into that car's tyre-contact list.
 */
#include "Physics/Physics.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Core/Clock.h"
#include "Core/StepTrace.h"
#include "Physics/CollidableObject.h"
#include "Physics/PhysicsMath.h"
#include "platform/novodex/NxPhysics.h"

namespace {

// Each scene step simulates this much time, and Update's elapsed time is cut into steps of this
// length.
const float STEP_SECONDS = 1.0f / 60.0f;
// Scene stepping: at most this many fixed steps per frame, the rest dropped.
const NxU32 MAX_STEPS_PER_FRAME = 4;
const NxU32 SCENE_MAX_ITERATIONS = 8;
// Play runs a quarter faster than the clock: a 16 ms frame asks the scene for 20 ms.
const float DEFAULT_TIME_SCALE = 1.25f;
// The frame timer counts whole milliseconds: no frame that moves is shorter.
const float SHORTEST_FRAME_SECONDS = 0.001f;
// Past this every frame asks for more steps than the scene takes, so a
// larger scale would change nothing but the time dropped.
const float LARGEST_TIME_SCALE = MAX_STEPS_PER_FRAME * STEP_SECONDS / SHORTEST_FRAME_SECONDS;
const float GRAVITY_Y = -9.8f;

// The unit box every collidable actor starts from, and its density when moveable.
const float UNIT_BOX_HALF_EXTENT = 0.5f;
// Mass comes from density times volume, so a moveable unit cube weighs 10.
const float UNIT_BOX_DENSITY = 10.0f;

// Contact records past these counts would be noise, not tyres on a road.
const NxU32 MAX_TIRE_PATCHES = 10;
const NxU32 MAX_TIRE_PATCH_POINTS = 10;

enum { FLOATS_PER_VERTEX = 3, INDICES_PER_TRIANGLE = 3, TRIANGLES_PER_QUAD = 2 };
// The ground is solid from its surface down this far: what sinks in is
// pushed back up rather than falling out of the world.
const float TERRAIN_VERTICAL_EXTENT = -1000.0f;
const float TERRAIN_CONVEX_EDGE_THRESHOLD = 0.001f;
// The town's edge: an unseen wall on each side of the ground, this thick,
// from this far below its lowest sample to this far above its highest, so
// that nothing driven or walked off the edge falls out of the world.
const float BORDER_HALF_THICKNESS = 5.0f;
const float BORDER_DEPTH = 10.0f;
const float BORDER_HEIGHT = 100.0f;
enum { BORDER_SIDES = 4 };

// The one report the scene calls; Init registers it.
ContactReport g_ContactReport;

bool IsWater(const CCollidableObject* pObject)
{
    return pObject != nullptr && pObject->m_u8Kind == CCollidableObject::KIND_WATER;
}

bool IsCar(const CCollidableObject* pObject)
{
    return pObject != nullptr && pObject->m_u8Kind == CCollidableObject::KIND_CAR;
}

// The car's list grows to twice its size plus two when full.
void AppendTireContact(std::vector<CTireContact>& contacts, const CTireContact& contact)
{
    // From empty the capacity runs 2, 6, 14, 30 as points arrive.
    if (contacts.size() == contacts.capacity())
        contacts.reserve(contacts.size() * 2 + 2);
    contacts.push_back(contact);
}

// The lowest and highest finite heights; both 0 when none is finite.
void HeightRange(const float* pHeights, size_t count, float& lowest, float& highest)
{
    lowest = 0.0f;
    highest = 0.0f;
    bool any = false;
    // Example: {NaN, 3, -1} gives lowest -1 and highest 3. The first finite sample seeds both
    // values, so the starting 0 never takes part in a comparison.
    for (size_t i = 0; i < count; ++i) {
        const float height = pHeights[i];
        if (!std::isfinite(height))
            continue;
        lowest = any ? std::min(lowest, height) : height;
        highest = any ? std::max(highest, height) : height;
        any = true;
    }
}

// The four walls just outside the ground's sides, each overlapping its
// neighbours at the corners. Rays pass through them: they stop every body,
// thrown and fired ones too, but not bullets or the camera.
std::array<NxBoxShapeDesc, BORDER_SIDES> BorderWalls(float lowX, float highX, float lowZ, float highZ, float lowY,
                                                     float highY)
{
    // Example: ground x 0..100, z 0..50, heights 2..20 gives bottom -8, top 120 and half height
    // 64. The x-side walls sit at x -5 and 105 with half extents (5, 64, 35), so they span z
    // -10..60. That covers the z-side walls' thickness at z -10..0 and 50..60, while the inner
    // faces stay at x 0 and 100.
    const float bottom = lowY - BORDER_DEPTH;
    const float top = highY + BORDER_HEIGHT;
    const NxVec3 middle((lowX + highX) * 0.5f, (bottom + top) * 0.5f, (lowZ + highZ) * 0.5f);
    const float halfHeight = (top - bottom) * 0.5f;
    const float halfAlongX = (highX - lowX) * 0.5f + 2.0f * BORDER_HALF_THICKNESS;
    const float halfAlongZ = (highZ - lowZ) * 0.5f + 2.0f * BORDER_HALF_THICKNESS;
    const NxVec3 acrossX(BORDER_HALF_THICKNESS, halfHeight, halfAlongZ);
    const NxVec3 acrossZ(halfAlongX, halfHeight, BORDER_HALF_THICKNESS);
    const struct {
        NxVec3 centre;
        NxVec3 halfExtents;
    } sides[BORDER_SIDES] = {
        {NxVec3(lowX - BORDER_HALF_THICKNESS, middle.y, middle.z), acrossX},
        {NxVec3(highX + BORDER_HALF_THICKNESS, middle.y, middle.z), acrossX},
        {NxVec3(middle.x, middle.y, lowZ - BORDER_HALF_THICKNESS), acrossZ},
        {NxVec3(middle.x, middle.y, highZ + BORDER_HALF_THICKNESS), acrossZ},
    };
    std::array<NxBoxShapeDesc, BORDER_SIDES> walls;
    for (int i = 0; i < BORDER_SIDES; ++i) {
        walls[i].dimensions = sides[i].halfExtents;
        walls[i].localPose.t = sides[i].centre;
        // Ray casts skip the ignored group, so the walls stop bodies but not bullets or the
        // camera.
        walls[i].group = COLLISION_GROUP_IGNORED;
    }
    return walls;
}

} // namespace

void ContactReport::OnContactNotify(NxContactPair& pair, NxU32)
{
    // Either actor may carry no object (the terrain, a placeholder box or a missing actor). Each
    // side still hears of the other, possibly as null.
    CCollidableObject* first = GetLinkedObject(pair.actors[0]);
    CCollidableObject* second = GetLinkedObject(pair.actors[1]);
    if (first != nullptr)
        first->OnContact(second, &pair);
    if (second != nullptr)
        second->OnContact(first, &pair);

    // A pair with water yields no tyre points, even when a car is in it.
    if (IsWater(first) || IsWater(second))
        return;
    // This is the car's index in the pair; when both actors are cars, the first one collects the
    // points.
    const int carSide = IsCar(first) ? 0 : (IsCar(second) ? 1 : -1);
    if (carSide < 0)
        return;
    // A car without a list gets no points.
    std::vector<CTireContact>* contacts = (carSide == 0 ? first : second)->GetTireContacts();
    if (contacts != nullptr)
        AddTireContacts(pair, carSide, *contacts);
}

void ContactReport::AddTireContacts(NxContactPair& pair, int carSide, std::vector<CTireContact>& contacts)
{
    NxContactStreamIterator it(pair.stream);
    while (it.goNextPair()) {
        NxShape* shape = it.getShape(carSide);
        // Invalid shapes are skipped, and a shape pair with 10 or more patches is left out whole.
        if ((it.getShapeFlags() & NX_SF_IS_INVALID) || it.getNbPatches() >= MAX_TIRE_PATCHES)
            continue;
        while (it.goNextPatch()) {
            // A patch of 10 or more points is skipped, but the pair's other patches still count.
            if (it.getNbPatchPoints() >= MAX_TIRE_PATCH_POINTS)
                continue;
            // Only capsule shapes on the car's side add points, so the car's other shapes touching
            // something add none.
            while (it.goNextPoint())
                if (shape->isCapsule() != nullptr)
                    AppendTireContact(contacts, {pair.actors[carSide], shape, ToD3DXVector(it.getPoint())});
        }
    }
}

CPhysics::CPhysics()
    : m_bEnabled(true),
      m_fTimeScale(DEFAULT_TIME_SCALE),
      m_pTerrainActor(nullptr),
      m_vWalledLow(0.0f, 0.0f, 0.0f),
      m_vWalledHigh(0.0f, 0.0f, 0.0f),
      m_pTerrainLink(nullptr),
      m_pSimulator(nullptr),
      m_pSDK(nullptr),
      m_pScene(nullptr),
      m_vGravity(0.0f, GRAVITY_Y, 0.0f)
{
}

CPhysics::~CPhysics()
{
    Shutdown();
}

bool CPhysics::Init()
{
    // A second Init keeps the first SDK and reports whether its scene exists.
    if (m_pSDK != nullptr)
        return m_pScene != nullptr;
    m_pSDK = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr);
    if (m_pSDK == nullptr)
        return false;

    m_pSDK->setParameter(NX_SKIN_WIDTH, -0.01f);
    m_pSDK->setParameter(NX_VISUALIZATION_SCALE, 1.0f);
    m_pSDK->setParameter(NX_VISUALIZE_JOINT_LIMITS, 1.0f);
    m_pSDK->setParameter(NX_VISUALIZE_COLLISION_SHAPES, 1.0f);
    CreateMaterials();

    NxSceneDesc desc;
    desc.gravity = ToNxVec3(m_vGravity);
    desc.maxTimestep = STEP_SECONDS;
    desc.maxIter = SCENE_MAX_ITERATIONS;
    desc.timeStepMethod = NX_TIMESTEP_FIXED;
    m_pScene = m_pSDK->createScene(desc);
    if (m_pScene == nullptr)
        return false;

    // Start-touch and touch are reported between actors of group 0, the default group, so
    // OnContactNotify runs every frame a pair keeps touching.
    m_pScene->setActorGroupPairFlags(0, 0, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH);
    m_pScene->setUserContactReport(&g_ContactReport);
    // Fixed steps of 1/60 s, at most 4 per simulate call.
    m_pScene->setTiming(STEP_SECONDS, MAX_STEPS_PER_FRAME, NX_TIMESTEP_FIXED);
    return true;
}

void CPhysics::CreateMaterials()
{
    // Index 0 is the SDK's default material, so this friction and bounce apply to every shape that
    // names no other material.
    NxMaterial standard;
    standard.dynamicFriction = 0.5f;
    standard.staticFriction = 0.5f;
    standard.restitution = 0.5f;
    m_pSDK->setMaterialAtIndex(0, &standard);

    // Index 1 has high sliding friction, low sticking friction and no bounce; a shape uses it only
    // by naming that index.
    NxMaterial rough;
    rough.dynamicFriction = 0.7f;
    rough.staticFriction = 0.1f;
    rough.restitution = 0.0f;
    m_pSDK->setMaterialAtIndex(1, &rough);
}

bool CPhysics::SetTimeScale(float fTimeScale)
{
    // With 4 steps of 1/60 s and a 1 ms shortest frame, the bound is about 66.7. The negated test
    // also refuses NaN, which fails both comparisons.
    if (!(fTimeScale > 0.0f && fTimeScale <= LARGEST_TIME_SCALE))
        return false;
    m_fTimeScale = fTimeScale;
    return true;
}

void CPhysics::Update()
{
    TraceStep("CPhysics::Update");
    // While disabled, the scene keeps its state and no time passes for it.
    if (!m_bEnabled || m_pScene == nullptr)
        return;
    // Example: a 50 ms frame at scale 1.25 asks for 62.5 ms, which is within the 66.7 ms that 4
    // steps of 1/60 s cover.
    m_pScene->simulate(g_FrameTimer.GetFrameTime() * m_fTimeScale);
    m_pScene->flushStream();
    // Blocks until the rigid bodies finish, so actor poses read later in the frame come from this
    // step.
    m_pScene->fetchResults(NX_RIGID_BODY_FINISHED, true);
}

void CPhysics::Shutdown()
{
    // The rigid-body layer never has a simulator or bodies to free.
    m_pSimulator = nullptr;
    m_ParkedBodies.clear();
    // The scene goes before the SDK that made it. Each pointer is nulled, so the destructor's call
    // after an explicit Shutdown releases nothing.
    if (m_pSDK != nullptr && m_pScene != nullptr)
        m_pSDK->releaseScene(*m_pScene);
    m_pScene = nullptr;
    m_pTerrainActor = nullptr;
    m_TerrainVertices.clear();
    m_TerrainIndices.clear();
    if (m_pSDK != nullptr)
        m_pSDK->release();
    m_pSDK = nullptr;
}

void CPhysics::CreateBoxActor(bool bMoveable, NxActor** ppActor)
{
    // A null out-pointer gets nothing; otherwise it reads null until an actor is made.
    if (ppActor == nullptr)
        return;
    *ppActor = nullptr;
    if (m_pScene == nullptr)
        return;

    NxBoxShapeDesc box;
    box.dimensions = NxVec3(UNIT_BOX_HALF_EXTENT, UNIT_BOX_HALF_EXTENT, UNIT_BOX_HALF_EXTENT);
    NxBodyDesc body;
    NxActorDesc desc;
    desc.shapes.push_back(&box);
    // Without a body the actor is static; giving it a body and a density makes it dynamic.
    if (bMoveable) {
        desc.body = &body;
        desc.density = UNIT_BOX_DENSITY;
    }
    NxActor* actor = m_pScene->createActor(desc);
    if (actor == nullptr)
        return;
    actor->setLinearVelocity(NxVec3(0.0f, 0.0f, 0.0f));
    // The placeholder makes GetLinkedObject answer none until the owner links the actor.
    actor->userData = reinterpret_cast<void*>(PLACEHOLDER_USER_DATA);
    *ppActor = actor;
}

bool CPhysics::CreateTerrainActor(uint32_t samplesPerRow, uint32_t rows, float spacing, const D3DXVECTOR3& origin,
                                  const float* pHeights, size_t heightCount)
{
    // Only one terrain exists at a time: a second call fails until ReleaseActor clears the first.
    if (m_pScene == nullptr || m_pTerrainActor != nullptr)
        return false;
    const uint64_t vertexCount = uint64_t(samplesPerRow) * rows;
    // At least a 2 by 2 grid is needed for one quad. Samples beyond the grid's count are ignored.
    if (samplesPerRow < 2 || rows < 2 || pHeights == nullptr || heightCount < vertexCount)
        return false;
    // The count is checked before indices are built, so every uint32 index fits.
    if (!std::isfinite(spacing) || spacing <= 0.0f || vertexCount > UINT32_MAX)
        return false;

    std::vector<float> vertices;
    vertices.reserve(vertexCount * FLOATS_PER_VERTEX);
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < samplesPerRow; ++c) {
            // Samples are row-major: column c lies along x, row r along z, and the sample is the
            // height on y.
            vertices.push_back(origin.x + c * spacing);
            vertices.push_back(pHeights[size_t(r) * samplesPerRow + c]);
            vertices.push_back(origin.z + r * spacing);
        }
    }
    std::vector<uint32_t> indices;
    indices.reserve(size_t(samplesPerRow - 1) * (rows - 1) * TRIANGLES_PER_QUAD * INDICES_PER_TRIANGLE);
    for (uint32_t r = 0; r + 1 < rows; ++r) {
        for (uint32_t c = 0; c + 1 < samplesPerRow; ++c) {
            // Example: with 3 samples per row and 2 rows, the quads at a = 0 and 1 give triangles
            // {0,3,4}, {0,4,1}, {1,4,5} and {1,5,2}, which is 12 indices.
            const uint32_t a = r * samplesPerRow + c;
            indices.insert(indices.end(), {a, a + samplesPerRow, a + samplesPerRow + 1});
            indices.insert(indices.end(), {a, a + samplesPerRow + 1, a + 1});
        }
    }

    NxTriangleMeshDesc mesh;
    mesh.numVertices = static_cast<NxU32>(vertexCount);
    mesh.numTriangles = static_cast<NxU32>(indices.size() / INDICES_PER_TRIANGLE);
    mesh.pointStrideBytes = FLOATS_PER_VERTEX * sizeof(float);
    mesh.triangleStrideBytes = INDICES_PER_TRIANGLE * sizeof(uint32_t);
    mesh.points = vertices.data();
    mesh.triangles = indices.data();
    mesh.heightFieldVerticalAxis = NX_Y;
    mesh.heightFieldVerticalExtent = TERRAIN_VERTICAL_EXTENT;
    mesh.convexEdgeThreshold = TERRAIN_CONVEX_EDGE_THRESHOLD;
    NxTriangleMesh* cooked = m_pSDK->createTriangleMesh(mesh);
    if (cooked == nullptr)
        return false;

    NxTriangleMeshShapeDesc shape;
    shape.meshData = cooked;
    NxActorDesc desc;
    desc.shapes.push_back(&shape);
    float lowY = 0.0f;
    float highY = 0.0f;
    // Non-finite heights do not stretch the walls.
    HeightRange(pHeights, vertexCount, lowY, highY);
    const D3DXVECTOR3 walledLow(origin.x, 0.0f, origin.z);
    // The inner faces lie at the grid's first and last sample positions: 3 samples at spacing 2
    // from x 0 end at x 4.
    const D3DXVECTOR3 walledHigh(origin.x + (samplesPerRow - 1) * spacing, 0.0f, origin.z + (rows - 1) * spacing);
    std::array<NxBoxShapeDesc, BORDER_SIDES> walls =
        BorderWalls(walledLow.x, walledHigh.x, walledLow.z, walledHigh.z, lowY, highY);
    for (NxBoxShapeDesc& wall : walls)
        desc.shapes.push_back(&wall);
    m_pTerrainActor = m_pScene->createActor(desc);
    if (m_pTerrainActor == nullptr) {
        // On failure the cooked mesh is freed and no member changes.
        m_pSDK->releaseTriangleMesh(*cooked);
        return false;
    }
    // The link slot stays null, so contacts with the ground or its walls report no object.
    SetActorUserData(m_pTerrainActor, &m_pTerrainLink);
    m_vWalledLow = walledLow;
    m_vWalledHigh = walledHigh;
    // The vertex and index arrays are kept with the terrain until Shutdown clears them.
    m_TerrainVertices = std::move(vertices);
    m_TerrainIndices = std::move(indices);
    return true;
}

bool CPhysics::GetWalledGround(D3DXVECTOR3& low, D3DXVECTOR3& high) const
{
    if (m_pTerrainActor == nullptr)
        return false;
    low.x = m_vWalledLow.x;
    low.z = m_vWalledLow.z;
    high.x = m_vWalledHigh.x;
    high.z = m_vWalledHigh.z;
    return true;
}

void CPhysics::ReleaseActor(bool, NxActor** ppActor)
{
    if (ppActor == nullptr || *ppActor == nullptr)
        return;
    // Releasing the terrain clears its pointer. A new terrain can then be made, and
    // GetWalledGround fails until it is.
    if (*ppActor == m_pTerrainActor)
        m_pTerrainActor = nullptr;
    if (m_pScene != nullptr)
        m_pScene->releaseActor(**ppActor);
    *ppActor = nullptr;
}

void CPhysics::ReleaseBody(bool, neRigidBody** ppRigidBody, neAnimatedBody** ppAnimatedBody)
{
    if (ppRigidBody != nullptr && *ppRigidBody != nullptr) {
        // A rigid body stays on the parked list until FreeParkedBodies.
        m_ParkedBodies.push_back(*ppRigidBody);
        *ppRigidBody = nullptr;
        return;
    }
    // An animated body would be freed on the simulator, which never exists.
    if (ppAnimatedBody != nullptr)
        *ppAnimatedBody = nullptr;
}

void CPhysics::FreeParkedBodies()
{
    m_ParkedBodies.clear();
}

CCollidableObject* GetLinkedObject(const NxActor* pActor)
{
    if (pActor == nullptr || pActor->userData == nullptr)
        return nullptr;
    // The placeholder is tested before the dereference below, since it is not a slot address.
    if (reinterpret_cast<uintptr_t>(pActor->userData) == CPhysics::PLACEHOLDER_USER_DATA)
        return nullptr;
    // The user data is the address of a link slot, and the object is whatever the slot holds now.
    // Changing the slot relinks the actor without touching its user data.
    return *static_cast<CCollidableObject* const*>(pActor->userData);
}

void SetActorUserData(NxActor* pActor, void* pLink)
{
    if (pActor == nullptr)
        return;
    pActor->userData = pLink;
    // Each shape gets the same link, replacing any it held.
    for (NxU32 i = 0; i < pActor->getNbShapes(); ++i)
        pActor->getShapes()[i]->userData = pLink;
}

void SetActorCollisionGroup(NxActor* pActor, NxCollisionGroup group)
{
    if (pActor == nullptr)
        return;
    for (NxU32 i = 0; i < pActor->getNbShapes(); ++i)
        pActor->getShapes()[i]->setGroup(group);
}
