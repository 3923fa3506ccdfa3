#pragma once
// A whole-game test's hands on the keys and the mouse: they turn the player
// toward a point by mouse motion and walk him there with W, steer and pace a
// car with W, S, A and D, and aim the weapon by mouse motion. They read the
// game to decide, and act on it only through SDL events, as a player does.

#include <SDL2/SDL.h>

#include "platform/d3dx8/D3DX8Math.h"

class CCar;
struct CCheckPoint;

// The signed turn from `heading` to `way`, both on the ground, in
// (-pi, pi]: positive is to the right, as seen from above.
float TurnTo(const D3DXVECTOR3& heading, const D3DXVECTOR3& way);
float GroundDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b);

// A key held down while `down` says so, pressed and let go only on a change.
class HeldKey {
public:
    explicit HeldKey(SDL_Scancode key) : m_Key(key) {}
    void Hold(bool down);

private:
    SDL_Scancode m_Key;
    bool m_bDown = false;
};

class PlayerHands {
public:
    // Every key up.
    void LetGo();
    // On foot: the mouse turns the player toward `goal`, and W runs while he
    // faces it and is further than `stopAt` from it. True once he is there.
    bool WalkTowards(const D3DXVECTOR3& goal, float stopAt);
    // At the wheel of `car`: steered toward `goal` (not while it is to stop,
    // `wantedSpeed` 0), Gas below `wantedSpeed` and the Brake above it by
    // more than `brakeSlack`.
    void Drive(const CCar& car, const D3DXVECTOR3& goal, float wantedSpeed, float brakeSlack);
    // At the wheel of `car` in the running checkpoint run: toward the
    // checkpoint it waits for, at the speed the road allows there (slower
    // while the car still turns toward it and into a turn of the road), to a
    // stop at the last. False, every key let go, once none is left.
    bool DriveToTheNextCheckPoint(const CCar& car);
    // On foot: the mouse turns the player and pitches the camera so that
    // the aim ray points at `target`; true once it is within `within`
    // metres of it at the target's distance.
    bool AimAt(const D3DXVECTOR3& target, float within);
    // The left or right mouse button held while `down` says so.
    void HoldButton(Uint8 button, bool down);

private:
    HeldKey m_Forward{SDL_SCANCODE_W};
    HeldKey m_Brake{SDL_SCANCODE_S};
    HeldKey m_Left{SDL_SCANCODE_A};
    HeldKey m_Right{SDL_SCANCODE_D};
    bool m_bLeftButton = false;
    bool m_bRightButton = false;
};

// A key or button a hand presses is held this many frames, then up as long.
enum { PRESS_FRAMES = 6 };
// F pressed at a stage's frame 0 and let go PRESS_FRAMES later; `seated`
// says whether the player sits in `car`. True once he does and F is up.
bool GetInto(const CCar* car, int frame, bool& seated);

// The checkpoint the running checkpoint run waits for (offset 0) or one
// after it; null past the last, or with no such run.
const CCheckPoint* RaceCheckPoint(int offset);
