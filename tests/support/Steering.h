#pragma once
// The angles a whole-game test's hand steers by: it reads where the player
// or his view points, and turns toward a point through the input alone.

#include <cmath>

#include "platform/d3dx8/D3DX8Math.h"

// The signed turn from `heading` to `way` about the vertical, in (-pi, pi]:
// positive is to the right, as seen from above.
inline float TurnTo(const D3DXVECTOR3& heading, const D3DXVECTOR3& way)
{
    float turn = std::atan2(way.x, way.z) - std::atan2(heading.x, heading.z);
    while (turn > D3DX_PI)
        turn -= 2.0f * D3DX_PI;
    while (turn <= -D3DX_PI)
        turn += 2.0f * D3DX_PI;
    return turn;
}
