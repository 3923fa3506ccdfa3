#pragma once
// Matrices built, and matrices and vectors compared, in one expression.

#include <algorithm>
#include <cmath>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/d3dx8/D3DX8Math.h"

inline D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX matrix;
    D3DXMatrixTranslation(&matrix, x, y, z);
    return matrix;
}

inline D3DXMATRIX Identity()
{
    return Translation(0, 0, 0);
}

// Every element within `tolerance`, each failure naming its element.
inline void ExpectMatrixNear(const D3DXMATRIX& expected, const D3DXMATRIX& actual, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual[i], tolerance) << "element " << i;
}

// Each coordinate within `tolerance`; `note` tells apart the failures of
// several comparisons.
inline void ExpectVectorNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float tolerance,
                             const char* note = "")
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << note;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << note;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << note;
}

// How far a matrix's first three rows are from the axes of a rotation: the
// worst of their lengths off 1, their dot products, and the determinant off 1.
inline float RotationError(const D3DXMATRIX& m)
{
    const D3DXVECTOR3 x(m._11, m._12, m._13);
    const D3DXVECTOR3 y(m._21, m._22, m._23);
    const D3DXVECTOR3 z(m._31, m._32, m._33);
    D3DXVECTOR3 xCrossY;
    D3DXVec3Cross(&xCrossY, &x, &y);
    const float errors[] = {
        std::fabs(D3DXVec3Length(&x) - 1.0f), std::fabs(D3DXVec3Length(&y) - 1.0f),
        std::fabs(D3DXVec3Length(&z) - 1.0f), std::fabs(D3DXVec3Dot(&x, &y)),
        std::fabs(D3DXVec3Dot(&y, &z)),       std::fabs(D3DXVec3Dot(&z, &x)),
        std::fabs(D3DXVec3Dot(&xCrossY, &z) - 1.0f),
    };
    return *std::max_element(std::begin(errors), std::end(errors));
}
