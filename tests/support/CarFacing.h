#pragma once
// Turns a car about the vertical to face a flat direction, as placed cars
// in the AI's physics scenes stand.

#include "Actors/Car.h"

// `facing` lies flat and has unit length; the body's position stays, and its
// world matrix is the caller's to update.
inline void FaceAlong(CCar& car, const D3DXVECTOR3& facing)
{
    D3DXMATRIX local = car.m_Body.GetLocalMatrix();
    local._11 = facing.z;
    local._13 = -facing.x;
    local._31 = facing.x;
    local._33 = facing.z;
    car.m_Body.SetLocalMatrix(local);
}
