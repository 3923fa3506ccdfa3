#pragma once
// The geometry of steering a player by hand across the ground: which way to
// turn and how far there is still to go.

#include "platform/d3dx8/D3DX8Math.h"

// The signed turn from `heading` to `way`, both read on the ground, in
// (-pi, pi]: positive is to the right, as seen from above.
float TurnTo(const D3DXVECTOR3& heading, const D3DXVECTOR3& way);
float GroundDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
