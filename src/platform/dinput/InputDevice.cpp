/*
 * Implements DirectInput-style keyboard and mouse devices that are fed by SDL events. Each device
 * joins InputEvents as a listener when built and leaves when destroyed. Every event reaches
 * OnEvent, which first checks for focus loss on the bound window and then hands the event to the
 * subclass's HandleEvent, which latches keys and buttons or adds up mouse movement. A caller must
 * set the data format before Acquire succeeds. GetDeviceState then has the subclass write its
 * snapshot through ReadState. The reference count starts at one, and the Release that brings it to
 * zero deletes the device.
 */
#include "platform/dinput/InputDevice.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/dinput/KeyCodes.h"
#include "platform/win32/Win32Platform.h"

namespace {

// Each wheel notch adds this much to the wheel total, so two notches up read as lZ = 240.
const LONG WHEEL_NOTCH = 120;
const int MOUSE_BUTTONS = 8;

// True when exactly one of the two flags is set: DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE gives false,
// and so does neither.
bool IsOneOf(DWORD flags, DWORD first, DWORD second)
{
    return ((flags & first) != 0) != ((flags & second) != 0);
}

// Movement is summed in 64 bits and saturated here, so a total past INT32_MAX reads as INT32_MAX
// instead of wrapping.
LONG ClampToLong(long long value)
{
    return static_cast<LONG>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// SDL numbers the buttons left, middle, right, X1, X2; DirectInput left,
// right, middle, then the others.
int MouseButtonIndex(Uint8 sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        break;
    }
    // X1 (4) becomes 3 and X2 (5) becomes 4; button numbers from 9 up give -1.
    const int index = sdlButton - 1;
    return index < MOUSE_BUTTONS ? index : -1;
}

} // namespace

// m_Format is kept as a reference, so the format passed in must outlive the device.
InputDevice::InputDevice(const DIDATAFORMAT& format) : m_Format(format)
{
    // Stop and RemoveListener in the destructor undo these two calls in reverse order.
    InputEvents::Start();
    InputEvents::AddListener(this);
}

InputDevice::~InputDevice()
{
    InputEvents::RemoveListener(this);
    InputEvents::Stop();
}

ULONG InputDevice::AddRef()
{
    return ++m_RefCount;
}

// The destructor is protected, so this is the only way a device is destroyed.
ULONG InputDevice::Release()
{
    if (--m_RefCount > 0)
        return m_RefCount;
    delete this;
    return 0;
}

// Only the size and the flags are compared with the device's own format; the device keeps reading
// in its own layout.
HRESULT InputDevice::SetDataFormat(const DIDATAFORMAT* format)
{
    if (m_bAcquired)
        return DIERR_ACQUIRED;
    if (format == nullptr || format->dwDataSize != m_Format.dwDataSize || format->dwFlags != m_Format.dwFlags)
        return DIERR_INVALIDPARAM;
    m_bFormatSet = true;
    return DI_OK;
}

HRESULT InputDevice::SetCooperativeLevel(HWND hWnd, DWORD flags)
{
    if (m_bAcquired)
        return DIERR_ACQUIRED;
    // Exactly one of exclusive or non-exclusive, and one of foreground or background, must be
    // given.
    if (!IsOneOf(flags, DISCL_EXCLUSIVE, DISCL_NONEXCLUSIVE) || !IsOneOf(flags, DISCL_FOREGROUND, DISCL_BACKGROUND))
        return DIERR_INVALIDPARAM;
    SDL_Window* window = Win32Platform::GetSDLWindow(hWnd);
    const bool foreground = (flags & DISCL_FOREGROUND) != 0;
    // A background device may have no known window; it then stores window id 0.
    if (foreground && window == nullptr)
        return DIERR_INVALIDPARAM;
    m_bForeground = foreground;
    m_WindowId = window != nullptr ? SDL_GetWindowID(window) : 0;
    return DI_OK;
}

HRESULT InputDevice::SetProperty(REFGUID /*property*/, const DIPROPHEADER* /*header*/)
{
    return DIERR_UNSUPPORTED;
}

HRESULT InputDevice::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID /*ref*/, DWORD /*flags*/)
{
    return callback != nullptr ? DI_OK : DIERR_INVALIDPARAM;
}

HRESULT InputDevice::Acquire()
{
    if (!m_bFormatSet)
        return DIERR_INVALIDPARAM;
    // A second Acquire answers DI_NOEFFECT before focus is checked again.
    if (m_bAcquired)
        return DI_NOEFFECT;
    if (!CanAcquire())
        return DIERR_UNPLUGGED;
    if (m_bForeground && !InputEvents::HasFocus(m_WindowId))
        return DIERR_OTHERAPPHASPRIO;
    m_bAcquired = true;
    // Clearing the lost flag lets reads succeed again; OnAcquired lets the mouse drop movement it
    // gathered earlier.
    m_bLost = false;
    OnAcquired();
    return DI_OK;
}

HRESULT InputDevice::Unacquire()
{
    if (!m_bAcquired)
        return DI_NOEFFECT;
    // m_bLost is left as it was, so reads after a plain Unacquire answer DIERR_NOTACQUIRED.
    m_bAcquired = false;
    return DI_OK;
}

HRESULT InputDevice::Poll()
{
    if (!m_bAcquired)
        return m_bLost ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
    return PollResult();
}

HRESULT InputDevice::GetDeviceState(DWORD size, LPVOID data)
{
    // The size must match exactly: 256 bytes for the keyboard format, for example.
    if (data == nullptr || size != m_Format.dwDataSize)
        return DIERR_INVALIDPARAM;
    if (!m_bAcquired)
        return m_bLost ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
    ReadState(data);
    return DI_OK;
}

void InputDevice::OnEvent(const SDL_Event& event)
{
    // Focus loss is handled before the subclass sees the event, so held keys are already released.
    if (event.type == SDL_WINDOWEVENT)
        OnWindowEvent(event.window);
    HandleEvent(event);
}

void InputDevice::MarkLost()
{
    m_bAcquired = false;
    m_bLost = true;
}

void InputDevice::OnWindowEvent(const SDL_WindowEvent& event)
{
    if (event.event != SDL_WINDOWEVENT_FOCUS_LOST || event.windowID != m_WindowId)
        return;
    // Both foreground and background devices let go of what is held; only a foreground device also
    // loses its acquisition.
    ReleaseHeld();
    if (m_bForeground && m_bAcquired)
        MarkLost();
}

KeyboardDevice::KeyboardDevice() : InputDevice(c_dfDIKeyboard) {}

void KeyboardDevice::ReleaseHeld()
{
    m_Keys.Clear();
}

void KeyboardDevice::HandleEvent(const SDL_Event& event)
{
    // A held key's repeats change nothing.
    if ((event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) || event.key.repeat != 0)
        return;
    const BYTE code = KeyCodes::FromScancode(event.key.keysym.scancode);
    // Scancodes with no DIK code map to 0 and are dropped.
    if (code != 0)
        m_Keys.Set(code, event.type == SDL_KEYDOWN);
}

void KeyboardDevice::ReadState(void* data)
{
    m_Keys.Read(static_cast<BYTE*>(data));
}

MouseDevice::MouseDevice() : InputDevice(c_dfDIMouse2) {}

void MouseDevice::OnAcquired()
{
    ClearMovement();
}

void MouseDevice::ReleaseHeld()
{
    ClearMovement();
    m_Buttons.Clear();
}

void MouseDevice::HandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        // The next motion event is skipped even when the device is not acquired.
        if (event.window.event == SDL_WINDOWEVENT_ENTER && event.window.windowID == GetWindowId())
            m_bPointerEntered = true;
        break;
    case SDL_MOUSEMOTION:
        if (m_bPointerEntered) {
            m_bPointerEntered = false;
            return;
        }
        if (!IsAcquired())
            return;
        m_MoveX += event.motion.xrel;
        m_MoveY += event.motion.yrel;
        break;
    case SDL_MOUSEWHEEL: {
        if (!IsAcquired())
            return;
        // A flipped wheel reports the opposite sign, so y = 1 flipped adds -120.
        const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        m_MoveWheel += static_cast<long long>(notches) * WHEEL_NOTCH;
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Buttons latch regardless of acquisition, as keys do.
        m_Buttons.Set(MouseButtonIndex(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    default:
        break;
    }
}

void MouseDevice::ReadState(void* data)
{
    // Zeroed, so fields not set here read as 0.
    DIMOUSESTATE2 state = {};
    state.lX = ClampToLong(m_MoveX);
    state.lY = ClampToLong(m_MoveY);
    state.lZ = ClampToLong(m_MoveWheel);
    m_Buttons.Read(state.rgbButtons);
    std::memcpy(data, &state, sizeof(state));
    // Each read takes the movement, so the next read reports only what happened since this one.
    ClearMovement();
}

void MouseDevice::ClearMovement()
{
    m_MoveX = 0;
    m_MoveY = 0;
    m_MoveWheel = 0;
}
