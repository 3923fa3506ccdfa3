#include "support/PlayerHands.h"

#include <algorithm>
#include <cmath>

#include "AI/AIController.h"
#include "Actors/Car.h"
#include "Actors/GameActor.h"
#include "Actors/Weapon.h"
#include "Core/Utility.h"
#include "Game/CheckPointMission.h"
#include "Game/MissionManager.h"
#include "support/SdlEvents.h"

namespace {

enum { ROW_FORWARD = 2, ROW_POSITION = 3 };

// Radians the player turns (or the camera pitches) for each count of the
// mouse, and the most counts a hand moves it in a frame.
const float RADIANS_PER_COUNT = 0.002f;
const int MOST_COUNTS = 40;
// Within this of facing the way, the player walks.
const float WALK_ANGLE = 0.5f;
// The mouse moves a frame or two before the game turns: an aim moves this
// share of what is left at a time, so as not to swing past it.
const float AIM_SHARE = 0.25f;
// The driver's hands: steering past this angle to the way, Gas up to the
// cruising speed, slower into a checkpoint where the road turns, and the
// Brake to stop at the last.
const float STEER_ANGLE = 0.06f;
const float CRUISE_SPEED = 20.0f;
const float CORNER_SPEED = 7.0f;
const float CORNER_DISTANCE = 30.0f;
const float CORNER_ANGLE = 0.6f;
// Metres a second shed for each metre the car still has to the last
// checkpoint.
const float STOPPING_RATE = 0.5f;
// A point this near and still well off the nose lies inside the circle the
// car turns at cornering speed: a driver slows to a crawl to come round to
// it, rather than drive round it for good.
const float TIGHT_TURN_DISTANCE = 12.0f;
const float TIGHT_TURN_SPEED = 3.0f;
// Gas held this long without getting anywhere (slower than this), a driver
// backs off what he has run into, steering the other way, for this long.
const int STUCK_FRAMES = 120;
const float STUCK_SPEED = 0.5f;
const int BACKING_FRAMES = 90;
const float SPEED_SLACK = 1.0f;
const float STOPPING_SLACK = 0.1f;
// A waypoint of a route counts as passed this near.
const float WAYPOINT_REACH = 5.0f;
// A walker whom this many frames of W have taken less than this much nearer
// (he runs about 6 m in them) is blocked; he steps this far aside, for at
// most this long: time to turn to it and run there.
const int WALK_CHECK_FRAMES = 60;
const float WALK_LEAST_GAIN = 2.0f;
const float ASIDE_METRES = 4.0f;
const int ASIDE_FRAMES = 75;

int CountsFor(float radians)
{
    return MouseCounts(radians, MOST_COUNTS);
}

float Elevation(const D3DXVECTOR3& way)
{
    return std::atan2(way.y, std::hypot(way.x, way.z));
}

// How fast `car` may go toward `next`, with `after` beyond it (null when
// `next` is the last): slower while it still turns toward it and into a
// turn of the way, to a stop at the last.
float WantedSpeed(const CCar& car, const D3DXVECTOR3& next, const D3DXVECTOR3* after, float stopWithin)
{
    const D3DXMATRIX& body = car.m_Body.GetWorldMatrix();
    const D3DXVECTOR3 carAt = GetMatrixRow(body, ROW_POSITION);
    const float distance = GroundDistance(carAt, next);
    const bool turning = std::fabs(TurnTo(GetMatrixRow(body, ROW_FORWARD), next - carAt)) > CORNER_ANGLE;
    if (turning && distance < TIGHT_TURN_DISTANCE && distance >= stopWithin)
        return TIGHT_TURN_SPEED;
    const float most = turning ? CORNER_SPEED : CRUISE_SPEED;
    if (after == nullptr)
        return distance < stopWithin ? 0.0f : std::min(most, distance * STOPPING_RATE);
    const float turn = TurnTo(next - carAt, *after - next);
    if (distance < CORNER_DISTANCE && std::fabs(turn) > CORNER_ANGLE)
        return CORNER_SPEED;
    return most;
}

} // namespace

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

int MouseCounts(float radians, int most)
{
    return std::clamp(static_cast<int>(radians / RADIANS_PER_COUNT), -most, most);
}

bool ReadAimOffset(const D3DXVECTOR3& target, AimOffset& offset)
{
    D3DXVECTOR3 direction(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    g_PlayerActor->GetAimRay(&direction, &origin);
    const D3DXVECTOR3 way = target - origin;
    offset.distance = D3DXVec3Length(&way);
    if (!std::isfinite(direction.x) || D3DXVec3LengthSq(&direction) == 0.0f || offset.distance == 0.0f)
        return false;
    offset.turn = TurnTo(direction, way);
    offset.pitch = Elevation(way) - Elevation(direction);
    return true;
}

void HeldKey::Hold(bool down)
{
    if (down != m_bDown)
        PushKey(m_Key, down);
    m_bDown = down;
}

void PlayerHands::LetGo()
{
    StandStill();
    HoldButton(SDL_BUTTON_LEFT, false);
    HoldButton(SDL_BUTTON_RIGHT, false);
}

void PlayerHands::StandStill()
{
    for (HeldKey* key : {&m_Forward, &m_Brake, &m_Left, &m_Right})
        key->Hold(false);
    m_StuckFrames = 0;
    m_BackingFrames = 0;
    m_WalkFrames = 0;
    m_AsideFrames = 0;
}

bool PlayerHands::WalkTowards(const D3DXVECTOR3& goal, float stopAt)
{
    const D3DXMATRIX& pose = g_PlayerActor->m_Model.m_matObject;
    const D3DXVECTOR3 position = GetMatrixRow(pose, ROW_POSITION);
    if (GroundDistance(goal, position) <= stopAt) {
        m_Forward.Hold(false);
        return true;
    }
    const float turn = TurnTo(GetMatrixRow(pose, ROW_FORWARD), goal - position);
    const int counts = CountsFor(turn);
    if (counts != 0)
        PushMotion(counts, 0);
    m_Forward.Hold(std::fabs(turn) < WALK_ANGLE);
    return false;
}

bool PlayerHands::WalkRoundTowards(const D3DXVECTOR3& goal, float stopAt)
{
    if (m_AsideFrames > 0) {
        --m_AsideFrames;
        WalkTowards(m_AsideTo, 0.0f);
        return false;
    }
    const D3DXVECTOR3 position = GetMatrixRow(g_PlayerActor->m_Model.m_matObject, ROW_POSITION);
    const float distance = GroundDistance(goal, position);
    if (goal != m_WalkGoal || !m_Forward.IsDown())
        m_WalkFrames = 0;
    m_WalkGoal = goal;
    if (m_WalkFrames++ == 0)
        m_WalkFrom = distance;
    if (WalkTowards(goal, stopAt))
        return true;
    if (m_WalkFrames < WALK_CHECK_FRAMES)
        return false;
    m_WalkFrames = 0;
    if (m_WalkFrom - distance >= WALK_LEAST_GAIN)
        return false;
    // Square to the way, on the side due: (z, -x) is the way's right.
    const D3DXVECTOR3 way = goal - position;
    const float length = std::hypot(way.x, way.z);
    if (length == 0.0f)
        return false;
    const float scale = m_AsideSide * ASIDE_METRES / length;
    m_AsideTo = position + D3DXVECTOR3(way.z * scale, 0.0f, -way.x * scale);
    m_AsideFrames = ASIDE_FRAMES;
    m_AsideSide = -m_AsideSide;
    return false;
}

bool PlayerHands::WalkAlong(const std::vector<D3DXVECTOR3>& route, size_t& next, float stopAt)
{
    return Along(route, next, stopAt, &PlayerHands::WalkTowards);
}

bool PlayerHands::WalkRoundAlong(const std::vector<D3DXVECTOR3>& route, size_t& next, float stopAt)
{
    return Along(route, next, stopAt, &PlayerHands::WalkRoundTowards);
}

bool PlayerHands::Along(const std::vector<D3DXVECTOR3>& route, size_t& next, float stopAt, Walk walk)
{
    while (next < route.size() && (this->*walk)(route[next], stopAt))
        ++next;
    return next == route.size();
}

bool PlayerHands::PickUp(const D3DXVECTOR3& at, int weaponId, float stopAt)
{
    const CWeapon* held = g_PlayerActor->GetCurrentWeapon();
    if (held != nullptr && held->m_iWeaponID == weaponId) {
        LetGo();
        return true;
    }
    WalkTowards(at, stopAt);
    return false;
}

void PlayerHands::Drive(const CCar& car, const D3DXVECTOR3& goal, float wantedSpeed, float brakeSlack)
{
    const D3DXMATRIX& body = car.m_Body.GetWorldMatrix();
    const float speed = car.GetForwardSpeed();
    const float turn = wantedSpeed == 0.0f ? 0.0f : TurnTo(GetMatrixRow(body, ROW_FORWARD), goal - CarPosition(car));
    if (m_BackingFrames > 0) {
        --m_BackingFrames;
        m_Left.Hold(turn > STEER_ANGLE);
        m_Right.Hold(turn < -STEER_ANGLE);
        m_Forward.Hold(false);
        m_Brake.Hold(true);
        return;
    }
    m_StuckFrames = wantedSpeed > 0.0f && std::fabs(speed) < STUCK_SPEED ? m_StuckFrames + 1 : 0;
    if (m_StuckFrames > STUCK_FRAMES) {
        m_StuckFrames = 0;
        m_BackingFrames = BACKING_FRAMES;
    }
    m_Left.Hold(turn < -STEER_ANGLE);
    m_Right.Hold(turn > STEER_ANGLE);
    m_Forward.Hold(speed < wantedSpeed);
    m_Brake.Hold(speed > wantedSpeed + brakeSlack);
}

bool PlayerHands::DriveToTheNextCheckPoint(const CCar& car)
{
    const CCheckPoint* next = RaceCheckPoint(0);
    if (next == nullptr) {
        LetGo();
        return false;
    }
    const CCheckPoint* after = RaceCheckPoint(1);
    const D3DXVECTOR3 afterAt = after != nullptr ? after->GetPosition() : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    DriveToward(car, next->GetPosition(), after != nullptr ? &afterAt : nullptr, STOP_WITHIN);
    return true;
}

void PlayerHands::DriveAlong(const CCar& car, const std::vector<D3DXVECTOR3>& route, size_t& next, float stopWithin)
{
    if (next >= route.size()) {
        LetGo();
        return;
    }
    while (next + 1 < route.size() && GroundDistance(CarPosition(car), route[next]) < WAYPOINT_REACH)
        ++next;
    DriveToward(car, route[next], next + 1 < route.size() ? &route[next + 1] : nullptr, stopWithin);
}

void PlayerHands::DriveToward(const CCar& car, const D3DXVECTOR3& next, const D3DXVECTOR3* after,
                              float stopWithin)
{
    const float wanted = WantedSpeed(car, next, after, stopWithin);
    Drive(car, next, wanted, wanted == 0.0f ? STOPPING_SLACK : SPEED_SLACK);
}

bool PlayerHands::AimAt(const D3DXVECTOR3& target, float within)
{
    AimOffset offset;
    if (!ReadAimOffset(target, offset))
        return false;
    const int turnCounts = CountsFor(AIM_SHARE * offset.turn);
    const int pitchCounts = CountsFor(-AIM_SHARE * offset.pitch);
    if (turnCounts != 0 || pitchCounts != 0)
        PushMotion(turnCounts, pitchCounts);
    return std::hypot(offset.turn, offset.pitch) * offset.distance <= within;
}

void PlayerHands::HoldButton(Uint8 button, bool down)
{
    bool& held = button == SDL_BUTTON_LEFT ? m_bLeftButton : m_bRightButton;
    if (down != held)
        PushButton(button, down);
    held = down;
}

bool HoldKeyFor(SDL_Scancode key, int frame, int frames)
{
    if (frame == 0 || frame == frames)
        PushKey(key, frame == 0);
    return frame >= frames;
}

bool PressKey(SDL_Scancode key, int frame, int settle)
{
    return HoldKeyFor(key, frame, PRESS_FRAMES) && frame >= PRESS_FRAMES + settle;
}

bool GetInto(const CCar* car, int frame, bool& seated)
{
    if (frame == 0 || frame == PRESS_FRAMES)
        PushKey(SDL_SCANCODE_F, frame == 0);
    seated = car != nullptr && g_PlayerActor->m_pCar == car;
    return seated && frame > 2 * PRESS_FRAMES;
}

const CCheckPoint* RaceCheckPoint(int offset)
{
    const auto* race = dynamic_cast<const CCheckPointMission*>(g_MissionManager.GetCurrentMission());
    if (race == nullptr || g_PlayerActor->m_iCheckpoint < 0)
        return nullptr;
    const size_t index = static_cast<size_t>(g_PlayerActor->m_iCheckpoint + offset);
    return index < race->GetCheckPointCount() ? &race->GetCheckPoint(index) : nullptr;
}
