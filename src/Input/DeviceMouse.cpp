/*
 * Reads the system mouse through DirectInput and turns its state into addresses that can be bound.
 * Each poll copies the DIMOUSESTATE2 into m_State and derives six direction bytes from the signed
 * X, Y and wheel counts. The input manager can then hold raw pointers to a button byte, a
 * direction byte or an axis LONG and read them after every poll. Buttons (indices 0 to 7) and
 * directions (8 to 13) form one index list, shared by ButtonByte, ButtonByteIndex,
 * FindPressedButton and GetButtonBindingName. The name methods work both ways: they turn a pointer
 * into text, and text back into a pointer into this object.
 */
#include "Input/DeviceMouse.h"

#include <cstdio>
#include <cstring>

namespace {

// Buttons 0 to 2 have names of their own; the others are "M" and their number.
const char* const BUTTON_NAMES[] = {"L-MOUSE", "R-MOUSE", "M-WHEEL"};
// Only the first three buttons take their name from BUTTON_NAMES; GetButtonBindingName and
// NameToButtonBinding both stop the table lookup at this count.
const int NAMED_BUTTONS = 3;
const char BUTTON_PREFIX = 'M';

// Ordered as the Direction enum, so m_Directions[d] and DIRECTION_NAMES[d] describe the same byte,
// e.g. X_LEFT is "M-X AXIS LEFT".
const char* const DIRECTION_NAMES[DeviceMouse::DIRECTION_COUNT] = {
    "M-X AXIS RIGHT", "M-X AXIS LEFT", "M-Y AXIS DOWN", "M-Y AXIS UP", "M-WHEEL UP", "M-WHEEL DOWN",
};

const char* const AXIS_NAMES[DeviceMouse::AXIS_COUNT] = {"M-X AXIS", "M-Y AXIS", "M-WHEEL AXIS"};

// The input manager's actions that default to a mouse button or direction.
enum {
    ACTION_FIRE = 11,
    ACTION_LEFT_CLICK = 12,
    ACTION_RIGHT_CLICK = 13,
    ACTION_HANDBRAKE = 19,
    ACTION_RADIO_PREV = 39,
    ACTION_RADIO_NEXT = 40,
};
enum { BUTTON_LEFT = 0, BUTTON_RIGHT = 1 };
enum { AXIS_X = 0, AXIS_Y = 1, AXIS_WHEEL = 2 };

// Sets only the DOWN flag that the input manager and FindPressedButton test; an inactive direction
// is 0.
BYTE DirectionByte(bool on)
{
    return on ? DeviceObject::DOWN : 0;
}

} // namespace

DeviceMouse::DeviceMouse()
{
    std::memset(&m_State, 0, sizeof(m_State));
    std::memset(m_Directions, 0, sizeof(m_Directions));
}

bool DeviceMouse::Init(HWND hWnd, IDirectInput8A* directInput, const DIDEVICEINSTANCEA* /*instance*/)
{
    if (!CreateDevice(hWnd, directInput, GUID_SysMouse, c_dfDIMouse2, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND))
        return false;
    // A freshly created device starts with no button down and no motion, so bindings taken before
    // the first poll read nothing.
    std::memset(&m_State, 0, sizeof(m_State));
    std::memset(m_Directions, 0, sizeof(m_Directions));
    return true;
}

HRESULT DeviceMouse::Poll()
{
    // The base class poll runs before the state is read.
    DeviceObject::Poll();
    DIMOUSESTATE2 state;
    const HRESULT result = ReadDeviceState(sizeof(state), &state);
    if (FAILED(result)) {
        // The motion is stopped first, and the failing result is still handed back to the caller.
        StopMoving();
        return result;
    }
    ApplyState(state);
    return result;
}

// The movement counts since the last poll, so a mouse that cannot be read
// (the window lost its focus as the pointer left it) has not moved for the
// game: its last motion must not turn the camera again every frame until
// the focus comes back. The buttons stay as they were last read.
void DeviceMouse::StopMoving()
{
    DIMOUSESTATE2 still = m_State;
    still.lX = 0;
    still.lY = 0;
    still.lZ = 0;
    ApplyState(still);
}

void DeviceMouse::ApplyState(const DIMOUSESTATE2& state)
{
    m_State = state;
    // An lX of 3 sets X_RIGHT and clears X_LEFT, -2 does the reverse, and 0 clears both. Every
    // apply rewrites all six bytes, so a direction is down only for polls that moved that way.
    m_Directions[X_RIGHT] = DirectionByte(state.lX >= 1);
    m_Directions[X_LEFT] = DirectionByte(state.lX < 0);
    m_Directions[Y_DOWN] = DirectionByte(state.lY >= 1);
    m_Directions[Y_UP] = DirectionByte(state.lY < 0);
    m_Directions[WHEEL_UP] = DirectionByte(state.lZ >= 1);
    m_Directions[WHEEL_DOWN] = DirectionByte(state.lZ < 0);
}

BYTE* DeviceMouse::GetDefaultButtonBinding(int action)
{
    switch (action) {
    case ACTION_FIRE:
    case ACTION_LEFT_CLICK:
        // Fire and Left_Click share the left button byte, so both follow the same press.
        return &m_State.rgbButtons[BUTTON_LEFT];
    case ACTION_RIGHT_CLICK:
    case ACTION_HANDBRAKE:
        return &m_State.rgbButtons[BUTTON_RIGHT];
    case ACTION_RADIO_PREV:
        // Wheel actions point at direction bytes, which are down only on a poll whose wheel count
        // moved that way.
        return &m_Directions[WHEEL_UP];
    case ACTION_RADIO_NEXT:
        return &m_Directions[WHEEL_DOWN];
    default:
        return nullptr;
    }
}

LONG* DeviceMouse::GetDefaultAxisBinding(int axis)
{
    // Mouse_X and Look_LR follow X; Mouse_Y and Look_UD follow Y.
    switch (axis) {
    case 0:
    case 2:
        return Axis(AXIS_X);
    case 1:
    case 3:
        return Axis(AXIS_Y);
    // Any other axis action has no mouse default, so the wheel axis is never given as a default
    // here.
    default:
        return nullptr;
    }
}

BYTE* DeviceMouse::FindPressedButton(char* name)
{
    // Walks the joint list in index order. With the left button held and the wheel turned down,
    // index 0 (L-MOUSE) wins. The name is written only when something is found.
    for (int index = 0; index < BUTTON_COUNT + DIRECTION_COUNT; ++index) {
        BYTE* byte = ButtonByte(index);
        if ((*byte & DOWN) != 0) {
            GetButtonBindingName(byte, name);
            return byte;
        }
    }
    return nullptr;
}

LONG* DeviceMouse::FindMovedAxis(char* name)
{
    for (int axis = 0; axis < AXIS_COUNT; ++axis) {
        LONG* value = Axis(axis);
        // Both signs count: -11 and 11 qualify, while 10 and -10 do not. X is checked before Y,
        // and Y before the wheel.
        if (*value >= MOVED_THRESHOLD || *value <= -MOVED_THRESHOLD) {
            WriteName(name, AXIS_NAMES[axis]);
            return value;
        }
    }
    return nullptr;
}

void DeviceMouse::PollAndClear()
{
    Poll();
    // The fresh read is discarded, so every button, direction and axis reads zero until the next
    // Poll. Bindings still point into these fields.
    std::memset(&m_State, 0, sizeof(m_State));
    std::memset(m_Directions, 0, sizeof(m_Directions));
}

void DeviceMouse::GetButtonBindingName(const BYTE* binding, char* name) const
{
    // A pointer into another device gives -1 and leaves name untouched, which lets a caller try
    // each device in turn.
    const int index = ButtonByteIndex(binding);
    if (index < 0)
        return;
    // Index 5 gives "M5" through snprintf; index 9 gives DIRECTION_NAMES[1].
    if (index < NAMED_BUTTONS)
        WriteName(name, BUTTON_NAMES[index]);
    else if (index < BUTTON_COUNT)
        std::snprintf(name, NAME_SIZE, "%c%d", BUTTON_PREFIX, index);
    else
        WriteName(name, DIRECTION_NAMES[index - BUTTON_COUNT]);
}

void DeviceMouse::GetAxisBindingName(const LONG* binding, char* name) const
{
    for (int axis = 0; axis < AXIS_COUNT; ++axis) {
        if (binding == Axis(axis)) {
            WriteName(name, AXIS_NAMES[axis]);
            return;
        }
    }
}

BYTE* DeviceMouse::NameToButtonBinding(const char* name)
{
    // Named buttons are tried first, then directions, and only then the prefixed number form,
    // checked against the full button count.
    const int named = FindName(name, BUTTON_NAMES, NAMED_BUTTONS);
    if (named >= 0)
        return &m_State.rgbButtons[named];
    const int direction = FindName(name, DIRECTION_NAMES, DIRECTION_COUNT);
    if (direction >= 0)
        return &m_Directions[direction];
    const int button = ParseNumberedButton(name, BUTTON_PREFIX, BUTTON_COUNT);
    return button >= 0 ? &m_State.rgbButtons[button] : nullptr;
}

LONG* DeviceMouse::NameToAxisBinding(const char* name)
{
    const int axis = FindName(name, AXIS_NAMES, AXIS_COUNT);
    return axis >= 0 ? Axis(axis) : nullptr;
}

LONG* DeviceMouse::Axis(int axis)
{
    // Forwards to the const overload so the index mapping exists once; the cast only removes the
    // const that was added on the line itself.
    return const_cast<LONG*>(static_cast<const DeviceMouse*>(this)->Axis(axis));
}

const LONG* DeviceMouse::Axis(int axis) const
{
    switch (axis) {
    case AXIS_X:
        return &m_State.lX;
    case AXIS_Y:
        return &m_State.lY;
    default:
        // Any index other than X and Y gives the wheel.
        return &m_State.lZ;
    }
}

// Buttons first, then directions, as one list of bindable bytes.
BYTE* DeviceMouse::ButtonByte(int index)
{
    // Index 8 is m_Directions[0] (X_RIGHT); callers keep the index below BUTTON_COUNT +
    // DIRECTION_COUNT.
    if (index < BUTTON_COUNT)
        return &m_State.rgbButtons[index];
    return &m_Directions[index - BUTTON_COUNT];
}

int DeviceMouse::ButtonByteIndex(const BYTE* binding) const
{
    // Matching is by address only, so for pointers into this object this inverts ButtonByte.
    if (binding == nullptr)
        return -1;
    for (int button = 0; button < BUTTON_COUNT; ++button) {
        if (binding == &m_State.rgbButtons[button])
            return button;
    }
    for (int direction = 0; direction < DIRECTION_COUNT; ++direction) {
        if (binding == &m_Directions[direction])
            return BUTTON_COUNT + direction;
    }
    return -1;
}
