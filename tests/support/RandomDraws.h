#pragma once
// The shared random table in tests: how many values it gave out since a
// copy was taken, and the seed a whole-game run plays.

#include <cstdint>

#include "Core/Clock.h"

// The number of draws (up to `most`) that take `before` to where the shared
// table stands now, told by the values both give next; -1 when none does.
inline int DrawsSince(const CRandomTable& before, int most = 8)
{
    const int compared = 4;
    for (int draws = 0; draws <= most; ++draws) {
        CRandomTable probe = before;
        for (int i = 0; i < draws; ++i)
            probe.Next();
        CRandomTable now = g_RandomTable;
        bool same = true;
        for (int i = 0; i < compared && same; ++i)
            same = probe.Next() == now.Next();
        if (same)
            return draws;
    }
    return -1;
}

// The environment variable that replays a whole-game run: set to the seed
// the run printed, the run plays the same town again.
extern const char* const SEED_VARIABLE;

// Fills the game's random table for a run, before the game starts, from the
// seed SEED_VARIABLE names, else from `seed`. The seed played is printed and
// kept as the test's "seed" property. A value that is no seed fails the test
// and the run plays `seed`.
uint32_t PlaySeed(uint32_t seed);
// For the harness that starts the whole game: a test that chose no seed with
// PlaySeed plays one from the clock, so that it meets a new town each time,
// printed as PlaySeed prints it, so that every whole-game run can be
// replayed.
void PlayClockSeedUnlessChosen();

// Put before the text of a check that only the run's own seed passes (the
// police a crime brings may not come on another), this tells its failure
// from a fault: OWN_SEED_TAG while the test plays another seed than the one
// it gave PlaySeed, nothing on its own, where the check fails as any does.
// tools/sweep-seeds.py counts a run whose every failure carries the tag
// apart from those that failed; it holds the same text.
extern const char* const OWN_SEED_TAG;
const char* OwnSeedOnly();
