#pragma once
// A whole-game test's hands on the keys and the mouse: they turn the player
// toward a point by mouse motion and walk him there with W, steer and pace a
// car with W, S, A and D, and aim the weapon by mouse motion. They read the
// game to decide, and act on it only through SDL events, as a player does.

#include <vector>

#include <SDL2/SDL.h>

#include "platform/d3dx8/D3DX8Math.h"

class CCar;
struct CCheckPoint;

// The signed turn from `heading` to `way`, both on the ground, in
// (-pi, pi]: positive is to the right, as seen from above.
float TurnTo(const D3DXVECTOR3& heading, const D3DXVECTOR3& way);
float GroundDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
// Mouse counts that turn the player (or pitch his camera) by `radians`, at
// most `most` either way: how far a hand moves the mouse in a frame.
int MouseCounts(float radians, int most);

// How far the player's aim is off `target`: the turn to the right and the
// pitch up, in radians, and the target's distance from where the aim ray
// starts.
struct AimOffset {
    float turn = 0.0f;
    float pitch = 0.0f;
    float distance = 0.0f;
};
// False while the aim ray points nowhere, or starts at the target.
bool ReadAimOffset(const D3DXVECTOR3& target, AimOffset& offset);

// A key held down while `down` says so, pressed and let go only on a change.
class HeldKey {
public:
    explicit HeldKey(SDL_Scancode key) : m_Key(key) {}
    void Hold(bool down);
    bool IsDown() const { return m_bDown; }

private:
    SDL_Scancode m_Key;
    bool m_bDown = false;
};

// Metres from the last point of a car's way within which it rolls to a stop.
constexpr float STOP_WITHIN = 2.5f;

class PlayerHands {
public:
    // Every key and button up.
    void LetGo();
    // The walking and driving keys up; the buttons stay as they are.
    void StandStill();
    // On foot: the mouse turns the player toward `goal`, and W runs while he
    // faces it and is further than `stopAt` from it. True once he is there.
    bool WalkTowards(const D3DXVECTOR3& goal, float stopAt);
    // The same, but a walker whom W has not taken much nearer in a second
    // (a car that stopped for him across his way, a wreck, a wall's corner)
    // steps a few metres aside off his way before he goes on: to the right
    // the first time, to the left the next, and so on, as a player would.
    bool WalkRoundTowards(const D3DXVECTOR3& goal, float stopAt);
    // On foot, through `route` from waypoint `next` on (moved on as he
    // reaches each within `stopAt`); true once at the last.
    bool WalkAlong(const std::vector<D3DXVECTOR3>& route, size_t& next, float stopAt);
    // The same, walking round whatever stops him on the way.
    bool WalkRoundAlong(const std::vector<D3DXVECTOR3>& route, size_t& next, float stopAt);
    // On foot, onto the weapon lying at `at`; true, every key let go, once
    // he holds a weapon of type `weaponId`.
    bool PickUp(const D3DXVECTOR3& at, int weaponId, float stopAt);
    // At the wheel of `car`: steered toward `goal` (not while it is to stop,
    // `wantedSpeed` 0), Gas below `wantedSpeed` and the Brake above it by
    // more than `brakeSlack`. A car that the Gas has not moved for two
    // seconds (nose on a wall, a car locked against its side) is backed off
    // for a second and a half, steered the other way, as a driver would.
    void Drive(const CCar& car, const D3DXVECTOR3& goal, float wantedSpeed, float brakeSlack);
    // At the wheel of `car` in the running checkpoint run: toward the
    // checkpoint it waits for, at the speed the road allows there (slower
    // while the car still turns toward it and into a turn of the road, a
    // crawl for one near and well off its nose), to a stop at the last. False, every key let go, once none is left.
    bool DriveToTheNextCheckPoint(const CCar& car);
    // At the wheel of `car`, along `route` from waypoint `next` on (moved on
    // as the car passes each), at the same speeds, to a stop within
    // `stopWithin` metres of its last.
    void DriveAlong(const CCar& car, const std::vector<D3DXVECTOR3>& route, size_t& next,
                    float stopWithin = STOP_WITHIN);
    // On foot: the mouse turns the player and pitches the camera so that
    // the aim ray points at `target`; true once it is within `within`
    // metres of it at the target's distance.
    bool AimAt(const D3DXVECTOR3& target, float within);
    // The left or right mouse button held while `down` says so.
    void HoldButton(Uint8 button, bool down);

private:
    using Walk = bool (PlayerHands::*)(const D3DXVECTOR3& goal, float stopAt);
    bool Along(const std::vector<D3DXVECTOR3>& route, size_t& next, float stopAt, Walk walk);
    // Toward `next`, `after` beyond it (null when it is the last).
    void DriveToward(const CCar& car, const D3DXVECTOR3& next, const D3DXVECTOR3* after, float stopWithin);

    HeldKey m_Forward{SDL_SCANCODE_W};
    HeldKey m_Brake{SDL_SCANCODE_S};
    HeldKey m_Left{SDL_SCANCODE_A};
    HeldKey m_Right{SDL_SCANCODE_D};
    bool m_bLeftButton = false;
    bool m_bRightButton = false;
    // At the wheel: frames of Gas without getting anywhere, and frames left
    // of backing off what the car ran into.
    int m_StuckFrames = 0;
    int m_BackingFrames = 0;
    // On foot, round a blocker: the goal walked to, frames of W toward it
    // and how far it was when they began; the step aside, its frames left
    // and the side the next one takes (1 right, -1 left).
    D3DXVECTOR3 m_WalkGoal{0.0f, 0.0f, 0.0f};
    int m_WalkFrames = 0;
    float m_WalkFrom = 0.0f;
    D3DXVECTOR3 m_AsideTo{0.0f, 0.0f, 0.0f};
    int m_AsideFrames = 0;
    float m_AsideSide = 1.0f;
};

// A key or button a hand presses is held this many frames, then up as long.
enum { PRESS_FRAMES = 6 };
// `key` pressed at a stage's frame 0 and let go PRESS_FRAMES later; true
// once the game has had `settle` frames more to act on it.
bool PressKey(SDL_Scancode key, int frame, int settle);
// `key` held down from a stage's frame 0 for `frames` frames, then let go;
// true from then on.
bool HoldKeyFor(SDL_Scancode key, int frame, int frames);
// F pressed at a stage's frame 0 and let go PRESS_FRAMES later; `seated`
// says whether the player sits in `car`. True once he does and F is up.
bool GetInto(const CCar* car, int frame, bool& seated);

// The checkpoint the running checkpoint run waits for (offset 0) or one
// after it; null past the last, or with no such run.
const CCheckPoint* RaceCheckPoint(int offset);
