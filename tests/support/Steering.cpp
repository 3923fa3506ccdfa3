#include "support/Steering.h"

#include <cmath>

// The result wraps into (-pi, pi]: a heading at 170 degrees and a way at -170 degrees give -340,
// which wraps to +20.
float TurnTo(const D3DXVECTOR3& heading, const D3DXVECTOR3& way)
{
    float turn = std::atan2(way.x, way.z) - std::atan2(heading.x, heading.z);
    while (turn > D3DX_PI)
        turn -= 2.0f * D3DX_PI;
    while (turn <= -D3DX_PI)
        turn += 2.0f * D3DX_PI;
    return turn;
}

float GroundDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}
