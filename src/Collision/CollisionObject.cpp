/*
 * Collision shapes are kept as chains of boxes, each CCollisionBox owning the next through
 * m_pNext. Every walk over a chain (copy, destruction, bounds, shape creation, drawing) is a loop,
 * not recursion. A CCollisionObject gets its root box either from a collision file, parsed keyword
 * by keyword with a stack of open boxes, or from a mesh's vertex bounds. AddBoxShapes then turns
 * each box of a chain into a box shape on a physics actor, scaling extents and GeoMat translations
 * by the owner's scale. The drawing functions outline boxes, and an actor's box or capsule shapes,
 * as wire boxes at the device's world transform.
 */
#include "Collision/CollisionObject.h"

#include <cfloat>
#include <vector>

#include "Core/DataBuffer.h"
#include "Core/FatalError.h"
#include "Core/ScriptFile.h"
#include "Display/ComplexObject.h"
#include "Display/Display.h"
#include "Display/RenderStates.h"
#include "Display/VertexXyzDiffuse.h"
#include "Physics/PhysicsMath.h"
#include "platform/d3dx8/D3DX8Mesh.h"
#include "platform/novodex/NxActor.h"
#include "platform/novodex/NxBoxShape.h"
#include "platform/novodex/NxCapsuleShape.h"
#include "platform/novodex/NxSphereShape.h"

namespace {

// The source name and the text of each checked device call go with __LINE__ to CheckD3DResult, so
// a failed call can be named where it is logged.
const char* const SOURCE = ".\\Collision\\CollisionObject";
const char* const CALL_SET_WORLD = "g_Display.GetD3DDevice()->SetTransform(D3DTS_WORLD, &matWorld)";
const char* const CALL_DRAW_TOP =
    "g_Display.GetD3DDevice()->DrawPrimitiveUP(D3DPT_LINESTRIP, 4, (LPVOID)vTop, sizeof(VERTEX_XYZ_DIFFUSE))";
const char* const CALL_DRAW_BOTTOM =
    "g_Display.GetD3DDevice()->DrawPrimitiveUP(D3DPT_LINESTRIP, 4, (LPVOID)vBottom, sizeof(VERTEX_XYZ_DIFFUSE))";
const char* const CALL_DRAW_SIDES =
    "g_Display.GetD3DDevice()->DrawPrimitiveUP(D3DPT_LINELIST, 4, (LPVOID)vSides, sizeof(VERTEX_XYZ_DIFFUSE))";

const D3DCOLOR DEBUG_BOX_COLOUR = 0xFFFFFFFF;
// A face is a closed strip of four segments: five vertices, the first again at the end.
const UINT FACE_SEGMENTS = 4;
const size_t FACE_VERTICES = FACE_SEGMENTS + 1;
const UINT SIDE_EDGES = 4;
// The four upright edges are drawn as a line list: a top and a bottom vertex per edge, eight in
// all.
const size_t SIDE_VERTICES = SIDE_EDGES * 2;

// The face of the box at height `z`, corners in order around it.
void FillFace(const CCollisionBox& box, float z, D3DCOLOR colour, VERTEX_XYZ_DIFFUSE (&face)[FACE_VERTICES])
{
    const float xs[FACE_SEGMENTS] = {box.m_vMin.x, box.m_vMax.x, box.m_vMax.x, box.m_vMin.x};
    const float ys[FACE_SEGMENTS] = {box.m_vMin.y, box.m_vMin.y, box.m_vMax.y, box.m_vMax.y};
    // Corners 0 to 4 take around = 0, 1, 2, 3, 0: (min x, min y), (max x, min y), (max x, max y),
    // (min x, max y) and back to (min x, min y).
    for (size_t corner = 0; corner < FACE_VERTICES; ++corner) {
        const size_t around = corner % FACE_SEGMENTS;
        face[corner] = {xs[around], ys[around], z, colour};
    }
}

// The shared debug sphere, scaled to the shape's radius, at its global pose.
// The mesh brings its own vertex format and texture, so the overlay's line
// state goes back on afterwards.
void DrawDebugSphere(const NxSphereShape& sphere)
{
    g_Sphere.SetLocalMatrix(ToD3DXMatrix(sphere.getGlobalPose()));
    g_Sphere.SetScale(sphere.getRadius());
    g_Sphere.UpdateWorldMatrix();
    g_Sphere.AddToRender(true, false);
    CStateBlocks::ApplyLine();
}

void DrawLines(IDirect3DDevice8* device, D3DPRIMITIVETYPE type, UINT count, const VERTEX_XYZ_DIFFUSE* vertices,
               int line, const char* text)
{
    CheckD3DResult(device->DrawPrimitiveUP(type, count, vertices, sizeof(VERTEX_XYZ_DIFFUSE)), SOURCE, line, text);
}

} // namespace

CCollisionBox::CCollisionBox()
{
    // An identity GeoMat leaves a box that no file or copy has placed in the object's own axes.
    D3DXMatrixIdentity(&m_matGeo);
}

CCollisionBox::CCollisionBox(const CCollisionBox& other)
    : m_vMin(other.m_vMin), m_vMax(other.m_vMax), m_matGeo(other.m_matGeo)
{
    // The new box starts with no next box, so AssignChain builds one box for each box that follows
    // `other`.
    AssignChain(m_pNext, other.m_pNext.get());
}

CCollisionBox& CCollisionBox::operator=(const CCollisionBox& other)
{
    if (this != &other) {
        m_vMin = other.m_vMin;
        m_vMax = other.m_vMax;
        m_matGeo = other.m_matGeo;
        AssignChain(m_pNext, other.m_pNext.get());
    }
    return *this;
}

// Box by box along both chains, never recursing (a chain read from a file
// may be long): `from` runs ahead of what is written, so a chain may take
// the copy of its own tail.
void CCollisionBox::AssignChain(std::unique_ptr<CCollisionBox>& to, const CCollisionBox* from)
{
    // `slot` is the owning pointer the next copied box goes into. Boxes already in the target
    // chain are reused, and a box is made only where the target runs out.
    std::unique_ptr<CCollisionBox>* slot = &to;
    for (; from != nullptr; from = from->m_pNext.get()) {
        if (*slot == nullptr)
            *slot = std::make_unique<CCollisionBox>();
        CCollisionBox& box = **slot;
        box.m_vMin = from->m_vMin;
        box.m_vMax = from->m_vMax;
        box.m_matGeo = from->m_matGeo;
        slot = &box.m_pNext;
    }
    // Whatever the target had beyond the source's length is dropped here, and a null `from`
    // empties `to` outright. Example: a three-box target given a two-box source keeps and
    // overwrites two boxes and releases the third.
    slot->reset();
}

CCollisionBox::~CCollisionBox()
{
    // Unlinked one by one, so that a long chain does not recurse.
    std::unique_ptr<CCollisionBox> next = std::move(m_pNext);
    // Each step moves the next box's own m_pNext out before that box is destroyed. Every
    // destructor run here therefore finds an empty m_pNext, and the depth stays one.
    while (next)
        next = std::move(next->m_pNext);
}

float CCollisionBox::ComputeTreeRadius(const CCollisionBox* pRoot)
{
    if (pRoot == nullptr)
        return 0.0f;
    // Starting at the float extremes lets the first placed corner set both bounds.
    D3DXVECTOR3 low(FLT_MAX, FLT_MAX, FLT_MAX);
    D3DXVECTOR3 high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const CCollisionBox* box = pRoot; box != nullptr; box = box->m_pNext.get()) {
        // Only m_vMin and m_vMax of each box are placed, two corners per box. Example: one box
        // from (-1,-1,-1) to (1,1,1) with an identity GeoMat gives a diagonal of (2,2,2), length
        // about 3.464, so a radius of about 1.732.
        for (const D3DXVECTOR3* corner : {&box->m_vMin, &box->m_vMax}) {
            D3DXVECTOR3 placed;
            D3DXVec3TransformCoord(&placed, corner, &box->m_matGeo);
            D3DXVec3Minimize(&low, &low, &placed);
            D3DXVec3Maximize(&high, &high, &placed);
        }
    }
    const D3DXVECTOR3 diagonal = high - low;
    return 0.5f * D3DXVec3Length(&diagonal);
}

bool CCollisionBox::ComputeTreeBounds(const CCollisionBox* pRoot, const float* pfScale, D3DXVECTOR3& low,
                                      D3DXVECTOR3& high)
{
    if (pRoot == nullptr)
        return false;
    low = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
    high = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const CCollisionBox* box = pRoot; box != nullptr; box = box->m_pNext.get()) {
        // The three low bits of `corner` pick max or min on x, y and z: corner 5 (binary 101) is
        // (max.x, min.y, max.z).
        for (int corner = 0; corner < 8; ++corner) {
            const D3DXVECTOR3 local((corner & 1) ? box->m_vMax.x : box->m_vMin.x,
                                    (corner & 2) ? box->m_vMax.y : box->m_vMin.y,
                                    (corner & 4) ? box->m_vMax.z : box->m_vMin.z);
            D3DXVECTOR3 placed;
            D3DXVec3TransformCoord(&placed, &local, &box->m_matGeo);
            D3DXVec3Minimize(&low, &low, &placed);
            D3DXVec3Maximize(&high, &high, &placed);
        }
    }
    const float scale = pfScale != nullptr ? *pfScale : 1.0f;
    const D3DXVECTOR3 scaledLow = low * scale;
    const D3DXVECTOR3 scaledHigh = high * scale;
    // Minimize and maximize again because a negative scale swaps the ends. Example: low -1 and
    // high 3 with scale -2 become 2 and -6, giving low -6 and high 2.
    D3DXVec3Minimize(&low, &scaledLow, &scaledHigh);
    D3DXVec3Maximize(&high, &scaledLow, &scaledHigh);
    return true;
}

void CCollisionBox::GetShapeDesc(const float* pfScale, NxBoxShapeDesc& desc) const
{
    const float scale = pfScale != nullptr ? *pfScale : 1.0f;
    const D3DXVECTOR3 low = m_vMin * scale;
    const D3DXVECTOR3 high = m_vMax * scale;
    // Example: min (0,0,0) and max (2,4,6) at scale 1 give half extents (1,2,3) and a centre of
    // (1,2,3).
    const D3DXVECTOR3 halfExtents = (high - low) * 0.5f;
    const D3DXVECTOR3 centre = low + halfExtents;

    D3DXMATRIX geo = m_matGeo;
    // Only the translation row is scaled, and the rotation part of GeoMat stays as it is: the
    // scale reaches the shape through its dimensions and this translation only.
    geo._41 *= scale;
    geo._42 *= scale;
    geo._43 *= scale;
    D3DXMATRIX placement;
    D3DXMatrixTranslation(&placement, centre.x, centre.y, centre.z);
    // With row vectors the centre is offset in the box's own axes first, then GeoMat places it in
    // the object, so the fourth row ends up as the shape's position.
    D3DXMatrixMultiply(&placement, &placement, &geo);

    desc.dimensions = ToNxVec3(halfExtents);
    desc.localPose.M = ToNxOrientation(placement);
    desc.localPose.t = NxVec3(placement._41, placement._42, placement._43);
}

// The box chain is copied box by box. The scale, world and draw matrices are copied as pointers
// and still point at what `other`'s owner pointed at.
CCollisionObject::CCollisionObject(const CCollisionObject& other)
    : m_iKind(other.m_iKind),
      m_pfScale(other.m_pfScale),
      m_dwFlags(other.m_dwFlags),
      m_fRadius(other.m_fRadius),
      m_fRadiusSq(other.m_fRadiusSq),
      m_pRoot(other.m_pRoot ? std::make_unique<CCollisionBox>(*other.m_pRoot) : nullptr),
      m_pMatrix(other.m_pMatrix),
      m_pDrawMatrix(other.m_pDrawMatrix)
{
}

CCollisionObject& CCollisionObject::operator=(const CCollisionObject& other)
{
    if (this != &other) {
        m_iKind = other.m_iKind;
        m_pfScale = other.m_pfScale;
        m_dwFlags = other.m_dwFlags;
        m_fRadius = other.m_fRadius;
        m_fRadiusSq = other.m_fRadiusSq;
        // AssignChain reuses this object's boxes instead of replacing the chain.
        CCollisionBox::AssignChain(m_pRoot, other.m_pRoot.get());
        m_pMatrix = other.m_pMatrix;
        m_pDrawMatrix = other.m_pDrawMatrix;
    }
    return *this;
}

void CCollisionObject::Set(float fRadius, D3DXMATRIX* pMatrix, int32_t iKind, float* pfScale, uint32_t dwFlags,
                           const D3DXMATRIX* pDrawMatrix)
{
    m_fRadius = fRadius;
    m_pMatrix = pMatrix;
    m_iKind = iKind;
    m_pfScale = pfScale;
    m_dwFlags = dwFlags;
    m_pDrawMatrix = pDrawMatrix != nullptr ? pDrawMatrix : pMatrix;
}

void CCollisionObject::Load(const std::string& fileName)
{
    CScriptFile reader(fileName);
    // A file without the leading Radius keyword leaves the object unchanged.
    if (!reader.Match("Radius"))
        return;
    m_fRadius = reader.GetFloat();
    // Without "Start" there is no box to read into.
    if (!reader.Match("Start"))
        return;
    // A fresh root replaces any chain the object already had, and the old root's destructor frees
    // that chain box by box.
    m_pRoot = std::make_unique<CCollisionBox>();
    // Start followed at once by EndBox leaves a single default box with an identity GeoMat.
    if (reader.Match("EndBox"))
        return;
    ReadBoxList(reader, fileName);
}

// "Next" opens a box after the current one; "EndBox" closes the current box
// and reading goes on into the box before it; the end of the file closes all.
void CCollisionObject::ReadBoxList(CDataBuffer& reader, const std::string& fileName)
{
    // `open` holds the boxes still open, innermost last, and keywords apply to the last one.
    // Example: BoxMin, Next, BoxMin, EndBox, BoxMax, EndBox sets the root's min, then the second
    // box's min, then the root's max; the last EndBox empties the stack and ends reading.
    std::vector<CCollisionBox*> open{m_pRoot.get()};
    while (!open.empty() && !reader.IsEndOfBuffer()) {
        CCollisionBox* box = open.back();
        if (reader.Match("BoxMin")) {
            box->m_vMin = reader.GetVector3();
        } else if (reader.Match("BoxMax")) {
            box->m_vMax = reader.GetVector3();
        } else if (reader.Match("GeoMat")) {
            box->m_matGeo = reader.GetMatrix();
        } else if (reader.Match("Next")) {
            // A second Next on the same box replaces the box made by the first one, along with
            // everything that followed it.
            box->m_pNext = std::make_unique<CCollisionBox>();
            open.push_back(box->m_pNext.get());
        } else if (reader.Match("EndBox")) {
            open.pop_back();
        } else {
            // PeekString shows the word that matched none of the keywords.
            FatalError("Unknown keyword <%s> in collision file: %s", reader.PeekString().c_str(), fileName.c_str());
        }
    }
}

void CCollisionObject::ComputeRadius()
{
    if (!m_pRoot)
        return;
    // Only the root box counts, and its GeoMat is ignored. Example: min (0,0,0) and max (3,4,0)
    // give a diagonal of 5, a radius of 2.5 and a square of 6.25.
    const D3DXVECTOR3 diagonal = m_pRoot->m_vMax - m_pRoot->m_vMin;
    m_fRadius = 0.5f * D3DXVec3Length(&diagonal);
    m_fRadiusSq = m_fRadius * m_fRadius;
}

bool CCollisionObject::BuildFromMesh(ID3DXMesh* pMesh)
{
    if (!pMesh)
        return false;
    // The root is made before the lock, so it exists even when reading the mesh fails.
    if (!m_pRoot)
        m_pRoot = std::make_unique<CCollisionBox>();

    BYTE* pVertices = nullptr;
    if (FAILED(pMesh->LockVertexBuffer(D3DLOCK_READONLY, &pVertices)))
        return false;
    // The mesh's FVF gives the vertex layout, so only the positions are bounded.
    const HRESULT hr = D3DXComputeBoundingBox(pVertices, pMesh->GetNumVertices(), pMesh->GetFVF(),
                                              &m_pRoot->m_vMin, &m_pRoot->m_vMax);
    // The buffer is unlocked before the result is checked, so a failed bound still releases the
    // vertex buffer.
    pMesh->UnlockVertexBuffer();
    if (FAILED(hr))
        return false;
    // The rest of the chain is left untouched; only the root's bound and the radius change.
    ComputeRadius();
    return true;
}

float CCollisionObject::GetScaledRadius() const
{
    return m_pfScale != nullptr ? m_fRadius * *m_pfScale : m_fRadius;
}

bool CCollisionObject::AddBoxShapes(NxActor* pActor, int32_t iMaterial, const CCollisionBox* pRoot,
                                    const float* pfScale)
{
    if (pRoot == nullptr)
        return false;
    // With no actor there is nothing to add to, but the chain exists, so this still reports true.
    if (pActor == nullptr)
        return true;
    for (const CCollisionBox* box = pRoot; box != nullptr; box = box->m_pNext.get()) {
        NxBoxShapeDesc desc;
        // Every box of the chain takes the same material index.
        desc.materialIndex = static_cast<NxMaterialIndex>(iMaterial);
        box->GetShapeDesc(pfScale, desc);
        pActor->createShape(desc);
    }
    return true;
}

void CCollisionObject::DebugDraw() const
{
    // When Set was never called m_pDrawMatrix is null, and DrawBox then draws with GeoMat alone.
    for (const CCollisionBox* box = m_pRoot.get(); box != nullptr; box = box->m_pNext.get())
        DrawBox(*box, DEBUG_BOX_COLOUR, m_pDrawMatrix);
}

void CCollisionObject::DrawBox(const CCollisionBox& box, D3DCOLOR colour, const D3DXMATRIX* pMatrix)
{
    IDirect3DDevice8* device = g_Display.GetD3DDevice();
    if (device == nullptr)
        return;
    // With row vectors GeoMat places the box in the object and `pMatrix` then places the object,
    // so the product is GeoMat times pMatrix.
    D3DXMATRIX matWorld = box.m_matGeo;
    if (pMatrix != nullptr)
        D3DXMatrixMultiply(&matWorld, &matWorld, pMatrix);
    CheckD3DResult(device->SetTransform(D3DTS_WORLD, &matWorld), SOURCE, __LINE__, CALL_SET_WORLD);

    VERTEX_XYZ_DIFFUSE vTop[FACE_VERTICES];
    VERTEX_XYZ_DIFFUSE vBottom[FACE_VERTICES];
    // The top face is at max z and the bottom face at min z.
    FillFace(box, box.m_vMax.z, colour, vTop);
    FillFace(box, box.m_vMin.z, colour, vBottom);
    VERTEX_XYZ_DIFFUSE vSides[SIDE_VERTICES];
    // Edge k joins the top's corner k to the bottom's corner k, giving the four upright edges.
    // With the two faces' four segments each, that makes twelve edges.
    for (size_t edge = 0; edge < SIDE_EDGES; ++edge) {
        vSides[edge * 2] = vTop[edge];
        vSides[edge * 2 + 1] = vBottom[edge];
    }
    // Each face is closed with four segments from five vertices.
    DrawLines(device, D3DPT_LINESTRIP, FACE_SEGMENTS, vTop, __LINE__, CALL_DRAW_TOP);
    DrawLines(device, D3DPT_LINESTRIP, FACE_SEGMENTS, vBottom, __LINE__, CALL_DRAW_BOTTOM);
    DrawLines(device, D3DPT_LINELIST, SIDE_EDGES, vSides, __LINE__, CALL_DRAW_SIDES);
}

bool GetShapeWireBox(const NxShape& shape, CShapeWireBox& wireBox)
{
    NxVec3 halfExtents;
    if (shape.getType() == NX_SHAPE_BOX) {
        halfExtents = static_cast<const NxBoxShape&>(shape).getDimensions();
    } else if (shape.getType() == NX_SHAPE_CAPSULE) {
        // The capsule's bound: its height runs between the centres of the end spheres, along y.
        const NxCapsuleShape& capsule = static_cast<const NxCapsuleShape&>(shape);
        const NxReal radius = capsule.getRadius();
        // Example: radius 0.5 and height 2 give half extents (0.5, 1.5, 0.5).
        halfExtents = NxVec3(radius, capsule.getHeight() * 0.5f + radius, radius);
    } else {
        return false;
    }
    wireBox.m_Box.m_vMax = ToD3DXVector(halfExtents);
    // The box is centred on the shape, so the minimum mirrors the maximum and the shape's global
    // pose alone places it.
    wireBox.m_Box.m_vMin = -wireBox.m_Box.m_vMax;
    wireBox.m_matWorld = ToD3DXMatrix(shape.getGlobalPose());
    return true;
}

std::vector<CShapeWireBox> GetActorWireBoxes(const NxActor* pActor, bool bBoxShapesOnly)
{
    std::vector<CShapeWireBox> wireBoxes;
    if (pActor == nullptr)
        return wireBoxes;
    NxShape* const* shapes = pActor->getShapes();
    for (NxU32 index = 0; index < pActor->getNbShapes(); ++index) {
        // With bBoxShapesOnly, capsules are skipped here; spheres and other kinds are skipped
        // because GetShapeWireBox returns false for them.
        if (bBoxShapesOnly && shapes[index]->getType() != NX_SHAPE_BOX)
            continue;
        CShapeWireBox wireBox;
        if (GetShapeWireBox(*shapes[index], wireBox))
            wireBoxes.push_back(wireBox);
    }
    return wireBoxes;
}

void DebugDrawActorShapes(const NxActor* pActor)
{
    if (pActor == nullptr)
        return;
    NxShape* const* shapes = pActor->getShapes();
    for (NxU32 index = 0; index < pActor->getNbShapes(); ++index) {
        CShapeWireBox wireBox;
        // Spheres are checked first. A shape that is neither a sphere, a box nor a capsule draws
        // nothing.
        if (const NxSphereShape* sphere = shapes[index]->isSphere())
            DrawDebugSphere(*sphere);
        else if (GetShapeWireBox(*shapes[index], wireBox))
            CCollisionObject::DrawBox(wireBox.m_Box, DEBUG_BOX_COLOUR, &wireBox.m_matWorld);
    }
}
