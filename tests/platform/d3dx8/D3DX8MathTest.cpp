/*
 * Tests the project's D3DX8 math layer against the results its callers rely on, across vectors,
 * matrices, planes, quaternions and packed colours. Small helpers wrap the library's out-pointer
 * calls so that results can be nested in expressions and compared by value. Matrices act on row
 * vectors, so in a product the left matrix is applied first, and rotations turn clockwise seen
 * from the axis tip. Most tests also pass the same object as input and output, and feed zero,
 * singular or parallel inputs to check the degenerate result each call returns.
 */
#include "platform/d3dx8/D3DX8Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/MatrixExpect.h"

namespace {

// Default tolerance. Tests that chain an inverse, a far-plane divide or an acos near 1 loosen it
// to 1e-4 or 1e-3.
const float kTolerance = 1e-5f;
const float kHalfPi = D3DX_PI / 2.0f;

// q and -q are the same rotation.
void ExpectSameRotation(const D3DXQUATERNION& expected, const D3DXQUATERNION& actual)
{
    // For unit quaternions, |dot| is 1 exactly when both give the same rotation. The fabs accepts
    // either sign.
    EXPECT_NEAR(std::fabs(D3DXQuaternionDot(&expected, &actual)), 1.0f, kTolerance);
}

// TransformCoord divides by the resulting w (see the halve case at 669), so points pushed through
// a projection come back as screen coordinates and depth.
D3DXVECTOR3 TransformPoint(const D3DXVECTOR3& point, const D3DXMATRIX& m)
{
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &point, &m);
    return out;
}

// This wrapper and the next two return by value what the library writes through an out pointer.
D3DXMATRIX RotationAxis(const D3DXVECTOR3& axis, float angle)
{
    D3DXMATRIX m;
    D3DXMatrixRotationAxis(&m, &axis, angle);
    return m;
}

D3DXQUATERNION QuaternionAxis(const D3DXVECTOR3& axis, float angle)
{
    D3DXQUATERNION q;
    D3DXQuaternionRotationAxis(&q, &axis, angle);
    return q;
}

D3DXMATRIX MatrixOf(const D3DXQUATERNION& q)
{
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &q);
    return m;
}

// The angle of the rotation that takes a to b, both unit quaternions.
float AngleBetween(const D3DXQUATERNION& a, const D3DXQUATERNION& b)
{
    // Rounding can push |dot| just above 1, where acos would return NaN, hence the clamp. Example:
    // a quarter turn gives cosHalf = cos(pi/4), about 0.7071, and 2 * acos of that is pi/2.
    const float cosHalf = std::fmin(1.0f, std::fabs(D3DXQuaternionDot(&a, &b)));
    return 2.0f * std::acos(cosHalf);
}

} // namespace

TEST(D3DXVector, NormalizeGivesUnitLengthAndZeroStaysZero)
{
    // The zero checks rely on default-constructed values being all zero, as the m - m check at 688
    // also does. Normalizing a zero vector must leave it zero rather than produce NaN.
    D3DXVECTOR2 v2;
    D3DXVec2Normalize(&v2, &v2);
    EXPECT_EQ(D3DXVECTOR2(0, 0), v2);
    D3DXVECTOR3 v3;
    // Normalize returns its out pointer, which here is also the input.
    EXPECT_EQ(&v3, D3DXVec3Normalize(&v3, &v3));
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), v3);
    D3DXVECTOR4 v4;
    D3DXVec4Normalize(&v4, &v4);
    EXPECT_EQ(D3DXVECTOR4(0, 0, 0, 0), v4);
    D3DXQUATERNION q;
    D3DXQuaternionNormalize(&q, &q);
    EXPECT_EQ(D3DXQUATERNION(0, 0, 0, 0), q);

    // Length 5, so the result is (3/5, 0, -4/5).
    v3 = D3DXVECTOR3(3, 0, -4);
    D3DXVec3Normalize(&v3, &v3);
    ExpectVectorNear(D3DXVECTOR3(0.6f, 0, -0.8f), v3, kTolerance);
    v2 = D3DXVECTOR2(0, -7);
    D3DXVec2Normalize(&v2, &v2);
    EXPECT_NEAR(-1.0f, v2.y, kTolerance);
    // Length 2, so each component becomes 0.5 and the length becomes 1.
    v4 = D3DXVECTOR4(1, 1, 1, 1);
    D3DXVec4Normalize(&v4, &v4);
    EXPECT_NEAR(1.0f, D3DXVec4Length(&v4), kTolerance);
}

TEST(D3DXVector, CrossIsLeftHandedFriendlyAndAliasable)
{
    D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
    D3DXVECTOR3 out;
    D3DXVec3Cross(&out, &x, &y);
    EXPECT_EQ(D3DXVECTOR3(0, 0, 1), out);
    // Out aliases the first input, so both inputs must be read before anything is written.
    D3DXVec3Cross(&x, &x, &y);
    EXPECT_EQ(D3DXVECTOR3(0, 0, 1), x);
}

TEST(D3DXVector, MinimizeMaximizeLerp)
{
    const D3DXVECTOR3 a(1, 5, -2), b(3, -1, -2);
    D3DXVECTOR3 out;
    // Minimize and maximize work component by component. Lerp at 0.5 is the midpoint (2, 2, -2).
    EXPECT_EQ(D3DXVECTOR3(1, -1, -2), *D3DXVec3Minimize(&out, &a, &b));
    EXPECT_EQ(D3DXVECTOR3(3, 5, -2), *D3DXVec3Maximize(&out, &a, &b));
    ExpectVectorNear(D3DXVECTOR3(2, 2, -2), *D3DXVec3Lerp(&out, &a, &b, 0.5f), kTolerance);
}

TEST(D3DXVector, TransformsRowVectorThroughTheMatrix)
{
    D3DXMATRIX scale, move;
    D3DXMatrixScaling(&scale, 2, 3, 4);
    D3DXMatrixTranslation(&move, 10, 20, 30);
    // scale * move scales first: (1,1,1) becomes (2,3,4), then moves to (12,23,34).
    const D3DXMATRIX m = scale * move;
    const D3DXVECTOR3 v(1, 1, 1);

    ExpectVectorNear(D3DXVECTOR3(12, 23, 34), TransformPoint(v, m), kTolerance);
    D3DXVECTOR3 normal;
    // TransformNormal ignores the translation row, leaving only the scale.
    ExpectVectorNear(D3DXVECTOR3(2, 3, 4), *D3DXVec3TransformNormal(&normal, &v, &m), kTolerance);
    D3DXVECTOR4 four;
    D3DXVec3Transform(&four, &v, &m);
    // Vec3Transform treats w as 1 and returns the 4D result undivided.
    EXPECT_EQ(D3DXVECTOR4(12, 23, 34, 1), four);

    // TransformCoord divides through by w.
    D3DXMATRIX halve = Identity();
    // With _44 = 2 the point's w becomes 2, so (1,1,1) comes back halved.
    halve._44 = 2.0f;
    ExpectVectorNear(D3DXVECTOR3(0.5f, 0.5f, 0.5f), TransformPoint(v, halve), kTolerance);

    // With w = 0 the translation row drops out: (1,2,3) scaled by (2,3,4) gives (2,6,12,0).
    D3DXVECTOR4 w(1, 2, 3, 0);
    D3DXVec4Transform(&w, &w, &m);
    EXPECT_EQ(D3DXVECTOR4(2, 6, 12, 0), w);
}

TEST(D3DXMatrix, LayoutAndOperators)
{
    // The constructor fills rows in order. _12 is row 1, column 2 (the value 2). m(1,2) is
    // zero-based, so it is the second row's third entry (7). flat[4] starts the second row (5).
    const D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ(2.0f, m._12);
    EXPECT_EQ(7.0f, m(1, 2));
    EXPECT_EQ(m._43, m.m[3][2]);
    const float* flat = m;
    EXPECT_EQ(5.0f, flat[4]);
    EXPECT_EQ(m, D3DXMATRIX(flat));

    EXPECT_EQ(m * 2.0f, m + m);
    EXPECT_EQ(D3DXMATRIX(), m - m);
    // Scaling by 2 and dividing by 2 is exact in floating point, so EXPECT_EQ can be used.
    EXPECT_EQ(m, 2.0f * m / 2.0f);
    EXPECT_NE(m, -m);
    EXPECT_EQ(m, m * Identity());

    const D3DXMATRIX identity = Identity();
    EXPECT_TRUE(D3DXMatrixIsIdentity(&identity));
    EXPECT_FALSE(D3DXMatrixIsIdentity(&m));

    D3DXMATRIX t;
    D3DXMatrixTranspose(&t, &m);
    EXPECT_EQ(m._12, t._21);
    // Transposing in place twice must restore the matrix.
    D3DXMatrixTranspose(&t, &t);
    EXPECT_EQ(m, t);
}

TEST(D3DXMatrix, MultiplyAppliesTheLeftMatrixFirst)
{
    D3DXMATRIX move, turn;
    D3DXMatrixTranslation(&move, 0, 0, 5);
    D3DXMatrixRotationY(&turn, kHalfPi);
    const D3DXVECTOR3 p(1, 0, 0);

    D3DXMATRIX moveThenTurn;
    D3DXMatrixMultiply(&moveThenTurn, &move, &turn);
    // (1,0,0) -> (1,0,5), then a quarter turn about +y takes +z to +x and +x to -z.
    ExpectVectorNear(D3DXVECTOR3(5, 0, -1), TransformPoint(p, moveThenTurn), kTolerance);
    // The reverse order turns first, taking (1,0,0) to (0,0,-1), then moves it to (0,0,4).
    ExpectVectorNear(D3DXVECTOR3(0, 0, 4), TransformPoint(p, turn * move), kTolerance);

    // Out aliases the left input, then the right input, then both. Every form must match the
    // unaliased product.
    D3DXMATRIX aliased = move;
    D3DXMatrixMultiply(&aliased, &aliased, &turn);
    ExpectMatrixNear(moveThenTurn, aliased, kTolerance);
    aliased = turn;
    D3DXMatrixMultiply(&aliased, &move, &aliased);
    ExpectMatrixNear(moveThenTurn, aliased, kTolerance);
    D3DXMATRIX square = turn;
    D3DXMatrixMultiply(&square, &square, &square);
    ExpectMatrixNear(turn * turn, square, kTolerance);
    // operator*= keeps the same order as D3DXMatrixMultiply.
    move *= turn;
    ExpectMatrixNear(moveThenTurn, move, kTolerance);
}

TEST(D3DXMatrix, RotationAxisMatchesTheAxisRotations)
{
    typedef D3DXMATRIX* (*AxisRotation)(D3DXMATRIX*, FLOAT);
    struct Case {
        D3DXVECTOR3 axis;
        AxisRotation rotate;
    };
    // Each axis is paired with the library's single-axis rotation. The angles include zero, a
    // negative angle and a half turn.
    const Case cases[] = {
        {D3DXVECTOR3(1, 0, 0), D3DXMatrixRotationX},
        {D3DXVECTOR3(0, 1, 0), D3DXMatrixRotationY},
        {D3DXVECTOR3(0, 0, 3), D3DXMatrixRotationZ}, // the axis need not be unit length
    };
    const float angles[] = {0.0f, 0.3f, kHalfPi, -2.0f, D3DX_PI};
    for (const Case& c : cases) {
        for (float angle : angles) {
            // Labels any failure with the angle being tested.
            SCOPED_TRACE("angle " + std::to_string(angle));
            D3DXMATRIX expected;
            c.rotate(&expected, angle);
            ExpectMatrixNear(expected, RotationAxis(c.axis, angle), kTolerance);
        }
    }
}

TEST(D3DXMatrix, QuarterTurnsAreClockwiseSeenFromTheAxisTip)
{
    struct Case {
        D3DXVECTOR3 axis;
        D3DXVECTOR3 point;
        D3DXVECTOR3 expected;
    };
    // Quarter turns: about +y, +x goes to -z and +z to +x. About +x, +y goes to +z. About +z, +x
    // goes to +y.
    const Case cases[] = {
        {D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 0, -1)},
        {D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(1, 0, 0)},
        {D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(0, 0, 1)},
        {D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 1, 0)},
    };
    for (const Case& c : cases) {
        ExpectVectorNear(c.expected, TransformPoint(c.point, RotationAxis(c.axis, kHalfPi)), kTolerance);
    }
    // No axis means no rotation rather than a collapse.
    ExpectMatrixNear(Identity(), RotationAxis(D3DXVECTOR3(0, 0, 0), 1.0f), kTolerance);
}

TEST(D3DXMatrix, InverseUndoesTheMatrix)
{
    D3DXMATRIX scale, turn, move, projection;
    D3DXMatrixScaling(&scale, 2, 0.5f, 4);
    D3DXMatrixRotationYawPitchRoll(&turn, 0.4f, -1.1f, 2.0f);
    D3DXMatrixTranslation(&move, -3, 7, 12);
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 3.0f, 4.0f / 3.0f, 1.0f, 1000.0f);
    // Identity, a composed scale, rotation and translation, a perspective projection and a general
    // dense matrix.
    const D3DXMATRIX cases[] = {
        Identity(),
        scale * turn * move,
        projection,
        D3DXMATRIX(2, 1, 0, 3, -1, 4, 2, 0, 0, 5, 1, -2, 1, 0, 3, 6),
    };
    for (const D3DXMATRIX& m : cases) {
        D3DXMATRIX inverse;
        float determinant = 0.0f;
        // A successful inverse returns the out pointer.
        ASSERT_EQ(&inverse, D3DXMatrixInverse(&inverse, &determinant, &m));
        // The tolerance is relative to the determinant's size, since large determinants carry
        // larger absolute error.
        EXPECT_NEAR(D3DXMatrixDeterminant(&m), determinant, std::fabs(determinant) * kTolerance);
        ExpectMatrixNear(Identity(), m * inverse, 1e-4f);
        ExpectMatrixNear(Identity(), inverse * m, 1e-4f);

        D3DXMATRIX aliased = m;
        // In-place inversion with a null determinant pointer must give the same inverse.
        D3DXMatrixInverse(&aliased, nullptr, &aliased);
        ExpectMatrixNear(inverse, aliased, kTolerance);
    }
    float determinant = 0.0f;
    // scale(2, 0.5, 4) has determinant 2 * 0.5 * 4 = 4, and its inverse has _11 = 1/2.
    D3DXMatrixInverse(&scale, &determinant, &scale);
    EXPECT_FLOAT_EQ(4.0f, determinant);
    EXPECT_FLOAT_EQ(0.5f, scale._11);
}

TEST(D3DXMatrix, SingularMatrixHasNoInverse)
{
    D3DXMATRIX flatten;
    D3DXMatrixScaling(&flatten, 1, 0, 1);
    // A zero matrix, a scale that flattens y to zero, and a matrix whose rows are linearly
    // dependent.
    const D3DXMATRIX cases[] = {
        D3DXMATRIX(),
        flatten,
        D3DXMATRIX(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 0, 2, 1), // second row twice the first
    };
    for (const D3DXMATRIX& m : cases) {
        // Out starts as the identity, so any write on failure would show. On failure the call must
        // return nullptr, set the determinant to 0 and leave out untouched.
        D3DXMATRIX out = Identity();
        float determinant = 1.0f;
        EXPECT_EQ(nullptr, D3DXMatrixInverse(&out, &determinant, &m));
        EXPECT_EQ(0.0f, determinant);
        EXPECT_EQ(Identity(), out);
    }
}

TEST(D3DXMatrix, CameraMapsNearAndFarPlanesToDepthZeroAndOne)
{
    struct Case {
        const char* name;
        bool rightHanded;
        D3DXVECTOR3 eye;
        D3DXVECTOR3 at;
        D3DXMATRIX projection;
    };
    const float zNear = 0.5f;
    const float zFar = 200.0f;
    D3DXMATRIX fovLH, fovRH, sizeLH, orthoLH, offCenterLH;
    D3DXMatrixPerspectiveFovLH(&fovLH, D3DX_PI / 4.0f, 1.5f, zNear, zFar);
    D3DXMatrixPerspectiveFovRH(&fovRH, D3DX_PI / 4.0f, 1.5f, zNear, zFar);
    D3DXMatrixPerspectiveLH(&sizeLH, 0.8f, 0.6f, zNear, zFar);
    D3DXMatrixOrthoLH(&orthoLH, 64.0f, 48.0f, zNear, zFar);
    D3DXMatrixOrthoOffCenterLH(&offCenterLH, -10.0f, 30.0f, -5.0f, 15.0f, zNear, zFar);
    // Each view type is paired with a projection of the same handedness. The two ortho cases check
    // the 0 and 1 depth mapping without perspective.
    const Case cases[] = {
        {"fov LH", false, D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(4, 2, 7), fovLH},
        {"fov RH", true, D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(4, 2, 7), fovRH},
        {"size LH", false, D3DXVECTOR3(-5, 10, 0), D3DXVECTOR3(-5, 0, 10), sizeLH},
        {"ortho LH", false, D3DXVECTOR3(0, 0, -50), D3DXVECTOR3(0, 0, 0), orthoLH},
        {"off-centre ortho LH", false, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1), offCenterLH},
    };
    const D3DXVECTOR3 up(0, 1, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DXMATRIX view;
        if (c.rightHanded) {
            D3DXMatrixLookAtRH(&view, &c.eye, &c.at, &up);
        } else {
            D3DXMatrixLookAtLH(&view, &c.eye, &c.at, &up);
        }
        D3DXVECTOR3 forward = c.at - c.eye;
        // Forward is normalized so that eye + forward * zNear lies exactly zNear ahead in view
        // space.
        D3DXVec3Normalize(&forward, &forward);
        const D3DXMATRIX viewProjection = view * c.projection;
        EXPECT_NEAR(0.0f, TransformPoint(c.eye + forward * zNear, viewProjection).z, kTolerance);
        // Dividing by a large w at the far plane magnifies rounding, hence the looser tolerance.
        EXPECT_NEAR(1.0f, TransformPoint(c.eye + forward * zFar, viewProjection).z, 1e-4f);
        // Halfway in view depth is well past halfway in a perspective's depth buffer.
        const float middle = TransformPoint(c.eye + forward * ((zNear + zFar) / 2.0f), viewProjection).z;
        EXPECT_GT(middle, 0.0f);
        EXPECT_LT(middle, 1.0f);
    }
}

TEST(D3DXMatrix, LookAtLHPutsTheTargetOnPositiveZAndUpOnPositiveY)
{
    // The eye-to-target offset is (3,0,4), length 5, so the target lands at view z = 5 (and at -5
    // for the right-handed view).
    const D3DXVECTOR3 eye(1, 2, 3), at(4, 2, 7), up(0, 1, 0);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    ExpectVectorNear(D3DXVECTOR3(0, 0, 0), TransformPoint(eye, view), kTolerance);
    ExpectVectorNear(D3DXVECTOR3(0, 0, 5), TransformPoint(at, view), kTolerance);
    ExpectVectorNear(D3DXVECTOR3(0, 1, 0), TransformPoint(eye + up, view), kTolerance);
    // Looking along (3,0,4) with y up, the right-hand side is (4,0,-3).
    ExpectVectorNear(D3DXVECTOR3(5, 0, 0), TransformPoint(eye + D3DXVECTOR3(4, 0, -3), view), kTolerance);

    D3DXMATRIX viewRH;
    D3DXMatrixLookAtRH(&viewRH, &eye, &at, &up);
    ExpectVectorNear(D3DXVECTOR3(0, 0, -5), TransformPoint(at, viewRH), kTolerance);

    // An on-axis point stays in the middle of the screen.
    D3DXMATRIX projection;
    // With a 90 degree field of view and aspect 1, x and y are scaled by cot(45 degrees) = 1
    // before the divide by depth. The top-edge point is 5 up and 5 ahead, giving y = 5/5.
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2.0f, 1.0f, 1.0f, 100.0f);
    const D3DXVECTOR3 centre = TransformPoint(at, view * projection);
    EXPECT_NEAR(0.0f, centre.x, kTolerance);
    EXPECT_NEAR(0.0f, centre.y, kTolerance);
    // With a 90 degree field of view, a point as far up as it is ahead is on the top edge.
    const D3DXVECTOR3 top = TransformPoint(eye + D3DXVECTOR3(3, 5, 4), view * projection);
    EXPECT_NEAR(1.0f, top.y, kTolerance);
}

TEST(D3DXMatrix, ReflectMirrorsThroughThePlane)
{
    struct Case {
        D3DXPLANE plane;
        D3DXVECTOR3 point;
        D3DXVECTOR3 expected;
    };
    // Mirroring (3,5,1) in y = 2 gives y = 2*2 - 5 = -1. The scaled plane (0,4,0,-8) is the same
    // plane, so the plane must be normalized inside. x = y swaps x and y, and z = 0 flips z.
    const Case cases[] = {
        {D3DXPLANE(0, 1, 0, -2), D3DXVECTOR3(3, 5, 1), D3DXVECTOR3(3, -1, 1)},
        {D3DXPLANE(0, 4, 0, -8), D3DXVECTOR3(3, 5, 1), D3DXVECTOR3(3, -1, 1)}, // not normalised
        {D3DXPLANE(1, -1, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 1, 0)},
        {D3DXPLANE(0, 0, 1, 0), D3DXVECTOR3(2, 3, -4), D3DXVECTOR3(2, 3, 4)},
    };
    for (const Case& c : cases) {
        D3DXMATRIX mirror;
        D3DXMatrixReflect(&mirror, &c.plane);
        ExpectVectorNear(c.expected, TransformPoint(c.point, mirror), kTolerance);
        // A reflection applied twice is the identity.
        ExpectMatrixNear(Identity(), mirror * mirror, kTolerance);
    }
}

TEST(D3DXPlane, FromPointNormalAndPoints)
{
    // d = -(n . p) = -(2 * 3) = -6, and the normal keeps its length 2.
    const D3DXVECTOR3 point(1, 2, 3), normal(0, 0, 2);
    D3DXPLANE plane;
    EXPECT_EQ(&plane, D3DXPlaneFromPointNormal(&plane, &point, &normal));
    EXPECT_EQ(D3DXPLANE(0, 0, 2, -6), plane);
    EXPECT_EQ(0.0f, D3DXPlaneDotCoord(&plane, &point));
    const D3DXVECTOR3 above(5, 5, 4);
    // DotCoord includes d: 2*4 - 6 = 2. DotNormal ignores it: 2*4 = 8.
    EXPECT_EQ(2.0f, D3DXPlaneDotCoord(&plane, &above));
    EXPECT_EQ(8.0f, D3DXPlaneDotNormal(&plane, &above));
    // Dividing all four values by |n| = 2 gives (0,0,1,-3).
    D3DXPlaneNormalize(&plane, &plane);
    EXPECT_EQ(D3DXPLANE(0, 0, 1, -3), plane);

    // Counter-clockwise seen from +y (in x-z) gives a normal up the y axis.
    const D3DXVECTOR3 a(0, 1, 0), b(0, 1, 1), c(1, 1, 0);
    D3DXPlaneFromPoints(&plane, &a, &b, &c);
    // All three points have y = 1, so the unit normal (0,1,0) gives d = -1.
    EXPECT_NEAR(1.0f, plane.b, kTolerance);
    EXPECT_NEAR(-1.0f, plane.d, kTolerance);

    // With a zero normal there is nothing to divide by, and all four values, d included, must come
    // back zero.
    D3DXPLANE zero(0, 0, 0, 5);
    D3DXPlaneNormalize(&zero, &zero);
    EXPECT_EQ(D3DXPLANE(0, 0, 0, 0), zero);
}

TEST(D3DXPlane, IntersectLine)
{
    const D3DXPLANE ground(0, 1, 0, 0);
    // y falls 2 for every 2 in x, so y reaches 0 two steps along the line from `from`, at x = 1 +
    // 2*2 = 5.
    const D3DXVECTOR3 from(1, 4, 1), to(3, 2, 1);
    D3DXVECTOR3 hit;
    ASSERT_EQ(&hit, D3DXPlaneIntersectLine(&hit, &ground, &from, &to));
    // The whole line counts, not only the segment between the two points.
    ExpectVectorNear(D3DXVECTOR3(5, 0, 1), hit, kTolerance);

    // along has the same y as from, so the line is parallel to the ground and there is no hit.
    const D3DXVECTOR3 along(7, 4, -2);
    EXPECT_EQ(nullptr, D3DXPlaneIntersectLine(&hit, &ground, &from, &along));
}

TEST(D3DXQuaternion, MatchesTheMatrixRotations)
{
    struct Case {
        D3DXVECTOR3 axis;
        float angle;
    };
    // Half turns exercise each branch of the matrix-to-quaternion conversion.
    const Case cases[] = {
        {D3DXVECTOR3(0, 1, 0), 0.0f},      {D3DXVECTOR3(0, 1, 0), 0.7f},
        {D3DXVECTOR3(1, 2, 3), -1.9f},     {D3DXVECTOR3(1, 0, 0), D3DX_PI},
        {D3DXVECTOR3(0, 1, 0), D3DX_PI},   {D3DXVECTOR3(0, 0, 1), D3DX_PI},
        {D3DXVECTOR3(1, 1, 0), 3.0f},      {D3DXVECTOR3(-2, 0.5f, 4), 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("angle " + std::to_string(c.angle));
        const D3DXQUATERNION q = QuaternionAxis(c.axis, c.angle);
        // Built from an axis and angle, the quaternion must be unit length even for a non-unit
        // axis.
        EXPECT_NEAR(1.0f, D3DXQuaternionLength(&q), kTolerance);
        const D3DXMATRIX m = MatrixOf(q);
        ExpectMatrixNear(RotationAxis(c.axis, c.angle), m, kTolerance);

        D3DXQUATERNION back;
        // Converting back may flip the sign, so only the rotation is compared.
        D3DXQuaternionRotationMatrix(&back, &m);
        ExpectSameRotation(q, back);
    }
    // A zero axis gives the identity rotation.
    ExpectMatrixNear(Identity(), MatrixOf(QuaternionAxis(D3DXVECTOR3(0, 0, 0), 1.0f)), kTolerance);
}

TEST(D3DXQuaternion, MultiplyComposesInMatrixOrder)
{
    const D3DXQUATERNION first = QuaternionAxis(D3DXVECTOR3(0, 1, 0), kHalfPi);
    const D3DXQUATERNION second = QuaternionAxis(D3DXVECTOR3(1, 0, 0), kHalfPi);
    D3DXQUATERNION both;
    D3DXQuaternionMultiply(&both, &first, &second);
    // The quaternion product must apply first then second, in the same order as the matrix
    // product.
    ExpectMatrixNear(MatrixOf(first) * MatrixOf(second), MatrixOf(both), kTolerance);
    ExpectMatrixNear(MatrixOf(both), MatrixOf(first * second), kTolerance);

    D3DXQUATERNION aliased = first;
    D3DXQuaternionMultiply(&aliased, &aliased, &second);
    ExpectSameRotation(both, aliased);

    D3DXQUATERNION inverse;
    D3DXQuaternionInverse(&inverse, &both);
    ExpectMatrixNear(Identity(), MatrixOf(both * inverse), kTolerance);
    D3DXQUATERNION conjugate;
    D3DXQuaternionConjugate(&conjugate, &both);
    // For a unit quaternion the inverse and the conjugate give the same rotation.
    ExpectSameRotation(inverse, conjugate);

    const float yaw = 0.8f, pitch = -0.3f, roll = 1.2f;
    D3DXQUATERNION ypr;
    // Yaw, pitch and roll must be applied in the same order as the matrix version.
    D3DXQuaternionRotationYawPitchRoll(&ypr, yaw, pitch, roll);
    D3DXMATRIX expected;
    D3DXMatrixRotationYawPitchRoll(&expected, yaw, pitch, roll);
    ExpectMatrixNear(expected, MatrixOf(ypr), kTolerance);
}

TEST(D3DXQuaternion, SlerpFollowsTheShorterArc)
{
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXQUATERNION identity;
    D3DXQuaternionIdentity(&identity);
    struct Case {
        D3DXQUATERNION from;
        D3DXQUATERNION to;
        float angle; // of the rotation from `from` to `to`
    };
    // An angle of 0 means the expected angle is measured with AngleBetween (the second case). The
    // -q case checks that slerp takes the shorter arc, and the 1e-4 case takes the path for nearly
    // equal rotations.
    const Case cases[] = {
        {identity, QuaternionAxis(up, kHalfPi), kHalfPi},
        {QuaternionAxis(D3DXVECTOR3(1, 0, 1), 0.5f), QuaternionAxis(D3DXVECTOR3(0, 1, 1), 2.0f), 0.0f},
        // The same quarter turn written as -q: still a quarter turn away, not three.
        {identity, -QuaternionAxis(up, kHalfPi), kHalfPi},
        // Nearly equal: the linear fallback.
        {identity, QuaternionAxis(up, 1e-4f), 1e-4f},
    };
    for (const Case& c : cases) {
        const float total = c.angle > 0.0f ? c.angle : AngleBetween(c.from, c.to);
        D3DXQUATERNION out;
        ExpectSameRotation(c.from, *D3DXQuaternionSlerp(&out, &c.from, &c.to, 0.0f));
        ExpectSameRotation(c.to, *D3DXQuaternionSlerp(&out, &c.from, &c.to, 1.0f));
        D3DXQuaternionSlerp(&out, &c.from, &c.to, 0.5f);
        EXPECT_NEAR(1.0f, D3DXQuaternionLength(&out), kTolerance);
        // The midpoint must be half the total angle from each end. acos is steep near 1, hence the
        // 1e-3 tolerance.
        EXPECT_NEAR(total / 2.0f, AngleBetween(c.from, out), 1e-3f);
        EXPECT_NEAR(total / 2.0f, AngleBetween(out, c.to), 1e-3f);
    }

    // A quarter turn expressed either way passes through the eighth turn.
    const D3DXQUATERNION negated = -QuaternionAxis(up, kHalfPi);
    // Out aliases from here. Half a quarter turn is an eighth turn, pi/4.
    D3DXQUATERNION middle = identity;
    D3DXQuaternionSlerp(&middle, &middle, &negated, 0.5f);
    ExpectSameRotation(QuaternionAxis(up, kHalfPi / 2.0f), middle);
}

// Turned by every frame, a slerp result must stay a rotation: a length off 1
// scales and skews the matrix made from it. Pairs a hair apart take the
// blend path, the others the sines; -q takes the shorter arc.
TEST(D3DXQuaternion, SlerpOfUnitRotationsIsAUnitRotation)
{
    const D3DXVECTOR3 tilted(1, 2, -1);
    const D3DXQUATERNION start = QuaternionAxis(tilted, 2.5f);
    struct Case {
        const char* name;
        D3DXQUATERNION to;
    };
    const Case cases[] = {
        {"just inside the blend", start * QuaternionAxis(D3DXVECTOR3(0, 1, 0), 0.0089f)},
        {"just inside the blend, negated", -(start * QuaternionAxis(D3DXVECTOR3(1, 0, 0), 0.0089f))},
        {"just outside the blend", start * QuaternionAxis(D3DXVECTOR3(0, 0, 1), 0.0095f)},
        {"a quarter turn", start * QuaternionAxis(D3DXVECTOR3(0, 1, 0), kHalfPi)},
        {"nearly a half turn, negated", -(start * QuaternionAxis(tilted, 3.1f))},
    };
    for (const Case& c : cases) {
        // 0.016 is a per-frame step. The 1e-6 tolerance is ten times tighter than kTolerance.
        for (float t : {0.016f, 0.25f, 0.5f, 0.75f}) {
            D3DXQUATERNION out;
            D3DXQuaternionSlerp(&out, &start, &c.to, t);
            EXPECT_NEAR(1.0f, D3DXQuaternionLength(&out), 1e-6f) << c.name << ", t " << t;
        }
    }
}

TEST(D3DXColor, ConvertsToAndFromPackedArgb)
{
    // ARGB bytes 0x80, 0xff, 0x40, 0x00 unpack to r = 1, g = 64/255, b = 0 and a = 128/255.
    // Casting back must give the same packed value.
    const D3DXCOLOR c(D3DCOLOR_ARGB(0x80, 0xff, 0x40, 0x00));
    EXPECT_FLOAT_EQ(1.0f, c.r);
    EXPECT_FLOAT_EQ(0x40 / 255.0f, c.g);
    EXPECT_FLOAT_EQ(0.0f, c.b);
    EXPECT_FLOAT_EQ(0x80 / 255.0f, c.a);
    EXPECT_EQ(0x80ff4000u, static_cast<DWORD>(c));

    EXPECT_EQ(0xff102030u, D3DCOLOR_XRGB(0x10, 0x20, 0x30));
    // RGBA takes alpha last but still packs as ARGB, giving 0x40 in the top byte.
    EXPECT_EQ(0x40102030u, D3DCOLOR_RGBA(0x10, 0x20, 0x30, 0x40));

    // Out-of-range and NaN components clamp instead of wrapping.
    const D3DXCOLOR bright(2.0f, -1.0f, std::nanf(""), 0.5f);
    // r clamps to 0xff, and g (-1) and b (NaN) to 0. a = 0.5 * 255 = 127.5 becomes 0x80, so the
    // conversion rounds rather than truncates.
    EXPECT_EQ(0x80ff0000u, static_cast<DWORD>(bright));

    const D3DCOLORVALUE value = {0.25f, 0.5f, 0.75f, 1.0f};
    const D3DXCOLOR fromValue(value);
    EXPECT_EQ(D3DXCOLOR(0.25f, 0.5f, 0.75f, 1.0f), fromValue);
    // Scaling by a number does not clamp, so components may exceed 1.
    EXPECT_EQ(D3DXCOLOR(0.5f, 1.0f, 1.5f, 2.0f), fromValue * 2.0f);
    // A D3DXCOLOR binds to a D3DCOLORVALUE reference, with the same r, g, b, a fields.
    const D3DCOLORVALUE& asValue = fromValue;
    EXPECT_EQ(0.75f, asValue.b);
}
