// The shape kinds over Bullet's shapes. Each shape has its own Bullet shape,
// a child of its actor's compound, whose user pointer leads back to it.

#include "platform/novodex/NxShape.h"

#include <cmath>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>

#include "platform/novodex/BulletBridge.h"
#include "platform/novodex/NxActor.h"
#include "platform/novodex/NxBoxShape.h"
#include "platform/novodex/NxCapsuleShape.h"
#include "platform/novodex/NxSphereShape.h"
#include "platform/novodex/NxTriangleMesh.h"
#include "platform/novodex/NxHeightFieldGround.h"
#include "platform/novodex/NxTriangleMeshShape.h"

namespace {

// True for a finite value of zero or more, so a size of zero passes while a negative, NaN or
// infinite size fails; every kind's size test below goes through here.
bool IsSize(NxReal value)
{
    return std::isfinite(value) && value >= 0.0f;
}

// The second argument asks Bullet for quantized bounds and the third stops it building its own
// tree, so the cooked tree set below is the only one; the shape reads the mesh's vertex array in
// place, so the mesh must outlive it.
std::unique_ptr<btCollisionShape> MakeMeshShape(NxTriangleMesh& mesh)
{
    // Every shape of a mesh shares the bounding tree cooked with the mesh.
    auto shape = std::make_unique<btBvhTriangleMeshShape>(&mesh.getVertexArray(), true, false);
    shape->setOptimizedBvh(mesh.getCookedShape().getOptimizedBvh());
    return shape;
}

} // namespace

// Each kind's isValid calls this first, so a non-finite pose or an out-of-range group fails every
// kind before its own sizes are looked at.
bool NxShapeDesc::isValid() const
{
    return IsFinite(localPose) && group < NX_NUM_COLLISION_GROUPS;
}

bool NxBoxShapeDesc::isValid() const
{
    // Each extent is tested on its own; a box that is flat along one or more axes (extent 0) still
    // counts as valid.
    return NxShapeDesc::isValid() && IsSize(dimensions.x) && IsSize(dimensions.y) && IsSize(dimensions.z);
}

bool NxSphereShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && IsSize(radius);
}

bool NxCapsuleShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && IsSize(radius) && IsSize(height);
}

bool NxTriangleMeshShapeDesc::isValid() const
{
    // Only the mesh pointer is checked, not the mesh's contents.
    return NxShapeDesc::isValid() && meshData != nullptr;
}

// The descriptor's fields are copied, so the descriptor may go away afterwards; collisionShape
// must not be null, since the body dereferences it at once.
NxShape::NxShape(NxActor& actor, const NxShapeDesc& desc, std::unique_ptr<btCollisionShape> collisionShape)
    : userData(desc.userData),
      m_Actor(actor),
      m_Type(desc.getType()),
      m_LocalPose(desc.localPose),
      m_Group(desc.group),
      m_Material(desc.materialIndex),
      m_Flags(desc.shapeFlags),
      m_pCollisionShape(std::move(collisionShape))
{
    // Through this pointer, code holding only the Bullet shape finds the NxShape again.
    m_pCollisionShape->setUserPointer(this);
}

NxShape::~NxShape() = default;

void NxShape::replaceCollisionShape(std::unique_ptr<btCollisionShape> collisionShape)
{
    // The assignment destroys the previous Bullet shape, so nothing may still point at it; the new
    // shape gets the same user pointer as the first.
    m_pCollisionShape = std::move(collisionShape);
    m_pCollisionShape->setUserPointer(this);
}

NxBoxShape* NxShape::isBox()
{
    // The cast relies on m_Type having come from the descriptor of the kind whose constructor ran;
    // the other three tests work the same way.
    return m_Type == NX_SHAPE_BOX ? static_cast<NxBoxShape*>(this) : nullptr;
}

NxSphereShape* NxShape::isSphere()
{
    return m_Type == NX_SHAPE_SPHERE ? static_cast<NxSphereShape*>(this) : nullptr;
}

NxCapsuleShape* NxShape::isCapsule()
{
    return m_Type == NX_SHAPE_CAPSULE ? static_cast<NxCapsuleShape*>(this) : nullptr;
}

NxTriangleMeshShape* NxShape::isTriangleMesh()
{
    return m_Type == NX_SHAPE_MESH ? static_cast<NxTriangleMeshShape*>(this) : nullptr;
}

void NxShape::setLocalPose(const NxMat34& pose)
{
    // A non-finite pose is dropped entirely, leaving both stored poses and the Bullet child as
    // they were.
    if (!IsFinite(pose))
        return;
    // A steered tyre's matrix is a reflection the game reads back and edits
    // column by column: what was written is what is read.
    m_LocalPose = pose;
    NxMat34 rigid;
    // When no rigid pose can be derived, the written pose is still kept, but the rigid pose and
    // the collision geometry stay where they were.
    if (!ToRigidTransform(pose, rigid))
        return;
    m_RigidLocalPose = rigid;
    // The actor is told last, once the rigid pose has been stored.
    m_Actor.updateChildTransform(*this);
}

void NxShape::setLocalPosition(const NxVec3& position)
{
    // Keeps the stored orientation as written, even a reflection, and goes through setLocalPose's
    // checks.
    setLocalPose(NxMat34(m_LocalPose.M, position));
}

void NxShape::setLocalOrientation(const NxMat33& orientation)
{
    setLocalPose(NxMat34(orientation, m_LocalPose.t));
}

NxMat34 NxShape::getGlobalPose() const
{
    // Built from the pose as written, so a reflected local pose gives a reflected global
    // orientation.
    return m_Actor.getGlobalPose() * m_LocalPose;
}

void NxShape::getWorldBounds(NxBounds3& dest) const
{
    btVector3 low;
    btVector3 high;
    // Uses the rigid pose, not m_LocalPose, so the box matches where the Bullet geometry sits.
    m_pCollisionShape->getAabb(ToBullet(m_Actor.getGlobalPose() * m_RigidLocalPose), low, high);
    dest.set(ToNx(low), ToNx(high));
}

NxBoxShape::NxBoxShape(NxActor& actor, const NxBoxShapeDesc& desc)
    : NxShape(actor, desc, std::make_unique<btBoxShape>(ToBullet(desc.dimensions))),
      m_Dimensions(desc.dimensions)
{
}

NxSphereShape::NxSphereShape(NxActor& actor, const NxSphereShapeDesc& desc)
    : NxShape(actor, desc, std::make_unique<btSphereShape>(desc.radius)), m_Radius(desc.radius)
{
}

NxCapsuleShape::NxCapsuleShape(NxActor& actor, const NxCapsuleShapeDesc& desc)
    : NxShape(actor, desc, std::make_unique<btCapsuleShape>(desc.radius, desc.height)),
      m_Radius(desc.radius),
      m_Height(desc.height),
      m_CapsuleFlags(desc.flags)
{
}

void NxCapsuleShape::setRadius(NxReal radius)
{
    resize(radius, m_Height);
}

void NxCapsuleShape::setHeight(NxReal height)
{
    resize(m_Radius, height);
}

void NxCapsuleShape::resize(NxReal radius, NxReal height)
{
    // A bad value leaves both sizes and the Bullet shape unchanged; setRadius and setHeight pass
    // the dimension they keep.
    if (!IsSize(radius) || !IsSize(height))
        return;
    m_Radius = radius;
    m_Height = height;
    getActor().replaceGeometry(*this, std::make_unique<btCapsuleShape>(radius, height));
}

NxTriangleMeshShape::NxTriangleMeshShape(NxActor& actor, const NxTriangleMeshShapeDesc& desc)
    : NxShape(actor, desc, MakeMeshShape(*desc.meshData)), m_Mesh(*desc.meshData)
{
    // The reference taken here is dropped in the destructor, so the mesh is counted as in use for
    // exactly this shape's lifetime.
    m_Mesh.addReference();
    if (m_Mesh.isHeightField())
        m_pGround = std::make_unique<NxHeightFieldGround>(*this);
}

NxTriangleMeshShape::~NxTriangleMeshShape()
{
    m_Mesh.removeReference();
}
