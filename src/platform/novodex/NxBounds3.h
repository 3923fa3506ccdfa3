#pragma once

#include "platform/novodex/NxVec3.h"

// An axis-aligned box in world space.
class NxBounds3 {
public:
    NxVec3 min;
    NxVec3 max;

    void set(const NxVec3& minimum, const NxVec3& maximum)
    {
        min = minimum;
        max = maximum;
    }
    bool isFinite() const { return min.isFinite() && max.isFinite(); }
};
