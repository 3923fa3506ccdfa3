/*
 * Drives the game's DirectInput 8 layer with synthetic SDL events and checks what a read gives
 * back. The fixture registers a window class once, opens a window, looks up the SDL window id
 * behind it and creates an IDirectInput8A. Each test then creates and acquires keyboard, mouse or
 * joystick devices, pushes key, motion, wheel, button, window or joystick events through the
 * support helpers, and reads device state. Devices are released in TearDown before the interface
 * that made them, and the window is destroyed last. The two tests without a fixture call
 * JoystickDevice's hat and axis conversions directly.
 */
#include <cstring>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/dinput/DInput.h"
#include "platform/dinput/JoystickDevice.h"
#include "platform/win32/Win32Platform.h"
#include "support/SdlEvents.h"

namespace {

// No thick frame and no maximise box, so the window can't be resized by the user.
const DWORD CAPTION_STYLE = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// DirectInput marks a pressed key or button with the high bit of its state byte. The tests compare
// against this exact value, so any other non-zero byte fails.
const BYTE DOWN = 0x80;

// Sends every message to the default procedure, because the tests handle no window messages
// themselves.
LRESULT CALLBACK TestWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

// DirectInput over the game's one window, the way the input manager sets it up.
class GlDirectInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda runs only once per process because it initialises a function-local static.
        // Later tests reuse the class instead of failing on a second RegisterClassA with the same
        // name.
        static const bool registered = [] {
            WNDCLASSA windowClass = {};
            windowClass.lpfnWndProc = TestWndProc;
            windowClass.lpszClassName = "KelmDirectInputTest";
            return RegisterClassA(&windowClass) != 0;
        }();
        ASSERT_TRUE(registered);
        // Must name the class registered above. For an unknown class CreateWindowExA returns null,
        // which the next line turns into a setup failure.
        m_hWnd = CreateWindowExA(0, "KelmDirectInputTest", "Project Kelm", CAPTION_STYLE, CW_USEDEFAULT,
                                 CW_USEDEFAULT, 646, 505, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, m_hWnd);
        ShowWindow(m_hWnd, SW_SHOWNORMAL);
        // Win32Platform maps the HWND to its SDL window. The focus and enter/leave tests must put
        // this id on the window events they push, or the events won't reach this window.
        m_WindowId = SDL_GetWindowID(Win32Platform::GetSDLWindow(m_hWnd));
        LPVOID directInput = nullptr;
        // No module handle and no outer unknown are passed. The object comes back as a void
        // pointer and is cast to the ANSI interface that IID_IDirectInput8A asks for.
        ASSERT_EQ(DI_OK, DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &directInput, nullptr));
        m_pDirectInput = static_cast<IDirectInput8A*>(directInput);
    }

    void TearDown() override
    {
        // Devices are released before the interface that created them. Only non-null devices are
        // ever pushed, so each entry holds a live reference.
        for (IDirectInputDevice8A* device : m_Devices)
            device->Release();
        if (m_pDirectInput != nullptr)
            m_pDirectInput->Release();
        DestroyWindow(m_hWnd);
        MSG msg;
        // Drains messages still queued after the window is destroyed, so they don't reach the next
        // test.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // Creates a device and records it for release, then sets the data format and cooperative level
    // before Acquire, which is the order DirectInput requires. EXPECT is used instead of ASSERT so
    // the function can still return, and the caller's null check decides whether the test goes on.
    // It returns null only when CreateDevice gave no device.
    IDirectInputDevice8A* CreateAcquired(REFGUID instance, const DIDATAFORMAT& format, DWORD level)
    {
        IDirectInputDevice8A* device = nullptr;
        EXPECT_EQ(DI_OK, m_pDirectInput->CreateDevice(instance, &device, nullptr));
        if (device == nullptr)
            return nullptr;
        m_Devices.push_back(device);
        EXPECT_EQ(DI_OK, device->SetDataFormat(&format));
        EXPECT_EQ(DI_OK, device->SetCooperativeLevel(m_hWnd, level));
        EXPECT_EQ(DI_OK, device->Acquire());
        return device;
    }

    HWND m_hWnd = nullptr;
    Uint32 m_WindowId = 0;
    IDirectInput8A* m_pDirectInput = nullptr;
    std::vector<IDirectInputDevice8A*> m_Devices;
};

TEST_F(GlDirectInputTest, KeyboardCodesFollowThePhysicalKey)
{
    IDirectInputDevice8A* keyboard =
        CreateAcquired(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    ASSERT_NE(nullptr, keyboard);

    // Each SDL scancode is paired with the DIK code of the same physical key. The list covers
    // keypad, right-hand modifier and navigation keys, whose DIK codes differ from their
    // main-block or left-hand twins.
    const struct {
        SDL_Scancode scancode;
        BYTE code;
    } keys[] = {
        {SDL_SCANCODE_ESCAPE, DIK_ESCAPE}, {SDL_SCANCODE_A, DIK_A},         {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
        {SDL_SCANCODE_RCTRL, DIK_RCONTROL}, {SDL_SCANCODE_INSERT, DIK_INSERT}, {SDL_SCANCODE_KP_7, DIK_NUMPAD7},
        {SDL_SCANCODE_LEFT, DIK_LEFT},     {SDL_SCANCODE_RALT, DIK_RMENU},
    };
    for (const auto& key : keys) {
        BYTE state[256];
        PushKey(key.scancode, true);
        ASSERT_EQ(DI_OK, keyboard->GetDeviceState(sizeof(state), state));
        EXPECT_EQ(DOWN, state[key.code]) << SDL_GetScancodeName(key.scancode);
        // Counts the non-zero bytes to check that the press lit exactly one slot. A key that also
        // sets a second code fails here, even when its own slot is right.
        int down = 0;
        for (BYTE byte : state)
            down += byte != 0 ? 1 : 0;
        EXPECT_EQ(1, down) << SDL_GetScancodeName(key.scancode);

        // The key is let go before the next entry, so each count starts from an empty keyboard.
        PushKey(key.scancode, false);
        ASSERT_EQ(DI_OK, keyboard->GetDeviceState(sizeof(state), state));
        EXPECT_EQ(0, state[key.code]);
    }
    // c_dfDIKeyboard states are 256 bytes, so a 16-byte buffer is refused.
    BYTE tooSmall[16];
    EXPECT_EQ(DIERR_INVALIDPARAM, keyboard->GetDeviceState(sizeof(tooSmall), tooSmall));
}

TEST_F(GlDirectInputTest, MouseGathersMovementUntilReadWithWheelNotchesOf120)
{
    IDirectInputDevice8A* mouse = CreateAcquired(GUID_SysMouse, c_dfDIMouse2, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    ASSERT_NE(nullptr, mouse);

    // Relative motion adds up until the read: x is 3 + 4 = 7 and y is -2 + -5 = -7.
    PushMotion(3, -2);
    PushMotion(4, -5);
    // With 120 per notch, one plain notch and two flipped ones add up to 120 - 240 = -120.
    PushWheel(1, false);
    PushWheel(2, true);
    PushButton(SDL_BUTTON_LEFT, true);

    DIMOUSESTATE2 state = {};
    ASSERT_EQ(DI_OK, mouse->GetDeviceState(sizeof(state), &state));
    EXPECT_EQ(7, state.lX);
    EXPECT_EQ(-7, state.lY);
    EXPECT_EQ(-120, state.lZ) << "one notch up, two flipped notches down";
    EXPECT_EQ(DOWN, state.rgbButtons[0]);

    // The second read takes the new X1 press, while the motion and wheel already returned read 0.
    PushButton(SDL_BUTTON_X1, true);
    ASSERT_EQ(DI_OK, mouse->GetDeviceState(sizeof(state), &state));
    EXPECT_EQ(0, state.lX) << "movement is taken by the read";
    EXPECT_EQ(0, state.lY);
    EXPECT_EQ(0, state.lZ);
    // SDL's left button lands in slot 0 and X1 in slot 3. Left is still down from before the first
    // read.
    const BYTE buttons[8] = {DOWN, 0, 0, DOWN, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(buttons, state.rgbButtons, sizeof(buttons))) << "buttons stay down until let go";

    // Letting go of left clears slot 0 only, and X1 stays held.
    PushButton(SDL_BUTTON_LEFT, false);
    ASSERT_EQ(DI_OK, mouse->GetDeviceState(sizeof(state), &state));
    EXPECT_EQ(0, state.rgbButtons[0]);
    EXPECT_EQ(DOWN, state.rgbButtons[3]);
}

// Taps and clicks that start and end between two frames' reads, faster
// than the frames come.
TEST_F(GlDirectInputTest, PressesLetGoBeforeTheReadShowOneAReadInTheirOrder)
{
    IDirectInputDevice8A* keyboard =
        CreateAcquired(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    IDirectInputDevice8A* mouse = CreateAcquired(GUID_SysMouse, c_dfDIMouse2, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    ASSERT_NE(nullptr, keyboard);
    ASSERT_NE(nullptr, mouse);
    // What each read shows down: F, A, A again, S (held), the right button, then the left.
    auto read = [&] {
        BYTE keys[256];
        DIMOUSESTATE2 state = {};
        EXPECT_EQ(DI_OK, keyboard->GetDeviceState(sizeof(keys), keys));
        EXPECT_EQ(DI_OK, mouse->GetDeviceState(sizeof(state), &state));
        const struct {
            BYTE code;
            char name;
        } watched[] = {{DIK_A, 'A'}, {DIK_F, 'F'}, {DIK_S, 'S'}};
        // Lists what is down: the keys A, F, S in that order, then M plus the DirectInput button
        // slot, so left is M0 and right is M1.
        std::string down;
        for (const auto& key : watched)
            down += keys[key.code] == DOWN ? std::string(1, key.name) : "";
        for (int button = 0; button < 8; ++button)
            down += state.rgbButtons[button] == DOWN ? "M" + std::to_string(button) : "";
        return down;
    };

    // Each tap is pressed and let go before any read, yet it must still show once in a read.
    // Repeating A checks that a second tap of the same key isn't merged into the first.
    for (SDL_Scancode key : {SDL_SCANCODE_F, SDL_SCANCODE_A, SDL_SCANCODE_A}) {
        PushKey(key, true);
        PushKey(key, false);
    }
    // S is pressed and never let go. After the last quick press it must read as held on every
    // read.
    PushKey(SDL_SCANCODE_S, true);
    PushButton(SDL_BUTTON_RIGHT, true);
    PushButton(SDL_BUTTON_RIGHT, false);
    PushButton(SDL_BUTTON_LEFT, true);
    PushButton(SDL_BUTTON_LEFT, false);
    std::vector<std::string> reads;
    // Six reads with no events between them play the queue back one frame at a time.
    for (int frame = 0; frame < 6; ++frame)
        reads.push_back(read());
    // F and the right click share the first read, and A and the left click the second. The third
    // read is empty, which keeps the two A taps apart. The fourth shows the second A, and from
    // then on only the held S.
    EXPECT_EQ((std::vector<std::string>{"FM1", "AM0", "", "A", "S", "S"}), reads);
}

TEST_F(GlDirectInputTest, WithoutFocusReadsFailAndLeaveTheBufferUntilReacquired)
{
    IDirectInputDevice8A* keyboard =
        CreateAcquired(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    ASSERT_NE(nullptr, keyboard);
    // W is down before the focus goes.
    PushKey(SDL_SCANCODE_W, true);

    PushWindowEvent(m_WindowId, SDL_WINDOWEVENT_FOCUS_LOST);
    BYTE state[256];
    // Fills the buffer with a marker so that any write by a failing call shows up.
    std::memset(state, 0x5A, sizeof(state));
    EXPECT_TRUE(FAILED(keyboard->GetDeviceState(sizeof(state), state)));
    EXPECT_TRUE(FAILED(keyboard->Poll()));
    // While the window lacks focus, a foreground device can't be reacquired either.
    EXPECT_TRUE(FAILED(keyboard->Acquire()));
    for (BYTE byte : state)
        ASSERT_EQ(0x5A, byte) << "a failed read leaves the buffer as it was";

    // Once the focus is back, Acquire succeeds. Poll then answers DI_NOEFFECT, which DirectInput
    // uses for a device that needs no polling.
    PushWindowEvent(m_WindowId, SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(DI_OK, keyboard->Acquire());
    EXPECT_EQ(DI_NOEFFECT, keyboard->Poll());
    ASSERT_EQ(DI_OK, keyboard->GetDeviceState(sizeof(state), state));
    EXPECT_EQ(0, state[DIK_W]) << "a key held when the focus went counts as let go";
}

TEST_F(GlDirectInputTest, MovingTheSystemCursorIsNoMouseMovement)
{
    IDirectInputDevice8A* mouse = CreateAcquired(GUID_SysMouse, c_dfDIMouse2, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    ASSERT_NE(nullptr, mouse);

    // These are client coordinates, turned into screen ones below. The system pointer is moved
    // three times, but the read must show only the pushed 5, 6.
    const POINT targets[] = {{100, 80}, {400, 300}, {5, 470}};
    for (POINT target : targets) {
        ClientToScreen(m_hWnd, &target);
        EXPECT_TRUE(SetCursorPos(target.x, target.y));
        POINT now = {0, 0};
        ASSERT_TRUE(GetCursorPos(&now));
        EXPECT_EQ(target.x, now.x);
        EXPECT_EQ(target.y, now.y);
    }
    PushMotion(5, 6);
    DIMOUSESTATE2 state = {};
    ASSERT_EQ(DI_OK, mouse->GetDeviceState(sizeof(state), &state));
    EXPECT_EQ(5, state.lX) << "only the player's own movement counts";
    EXPECT_EQ(6, state.lY);
}

// A pointer that leaves the window and comes back in elsewhere: the motion
// SDL reports as it comes in is the jump across, which the player never
// made; his movement before and after counts.
TEST_F(GlDirectInputTest, ThePointersJumpBackIntoTheWindowIsNoMouseMovement)
{
    IDirectInputDevice8A* mouse = CreateAcquired(GUID_SysMouse, c_dfDIMouse2, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    ASSERT_NE(nullptr, mouse);

    PushMotion(2, 3);
    PushWindowEvent(m_WindowId, SDL_WINDOWEVENT_LEAVE);
    PushWindowEvent(m_WindowId, SDL_WINDOWEVENT_ENTER);
    // This first motion after ENTER is the jump and is dropped. If it counted, lX would be 2 - 300
    // + 4 = -294 instead of 6.
    PushMotion(-300, 450);
    PushMotion(4, -1);
    DIMOUSESTATE2 state = {};
    ASSERT_EQ(DI_OK, mouse->GetDeviceState(sizeof(state), &state));
    EXPECT_EQ(6, state.lX);
    EXPECT_EQ(2, state.lY);
}

// Collects the game controllers EnumDevices reports.
BOOL CALLBACK CollectInstance(const DIDEVICEINSTANCEA* instance, LPVOID ref)
{
    // Copies each instance by value into the vector passed as ref and keeps the enumeration going.
    static_cast<std::vector<DIDEVICEINSTANCEA>*>(ref)->push_back(*instance);
    return DIENUM_CONTINUE;
}

// Callback for EnumObjects. It sets the range of each object it is given to -1000..1000,
// addressing the object by its type id with DIPH_BYID. Because of the DIDFT_AXIS filter below,
// only axes arrive here.
BOOL CALLBACK SetRange(const DIDEVICEOBJECTINSTANCEA* object, LPVOID ref)
{
    IDirectInputDevice8A* device = static_cast<IDirectInputDevice8A*>(ref);
    DIPROPRANGE range = {};
    range.diph.dwSize = sizeof(range);
    range.diph.dwHeaderSize = sizeof(range.diph);
    range.diph.dwHow = DIPH_BYID;
    range.diph.dwObj = object->dwType;
    range.lMin = -1000;
    range.lMax = 1000;
    EXPECT_EQ(DI_OK, device->SetProperty(DIPROP_RANGE, &range.diph));
    return DIENUM_CONTINUE;
}

TEST_F(GlDirectInputTest, JoystickScalesAxesAndReportsButtonsAndHats)
{
    // Creates a virtual controller with 6 axes, 16 buttons and 1 hat. DIJOYSTATE2 has more axes,
    // sliders and hats than that, so the extras show how missing ones read.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 16, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    const SDL_JoystickID instanceId = SDL_JoystickGetDeviceInstanceID(index);

    std::vector<DIDEVICEINSTANCEA> instances;
    ASSERT_EQ(DI_OK, m_pDirectInput->EnumDevices(DI8DEVCLASS_GAMECTRL, CollectInstance, &instances,
                                                 DIEDFL_ATTACHEDONLY));
    // EnumDevices must list every SDL joystick in SDL's order, because the instance is picked by
    // SDL device index.
    ASSERT_EQ(static_cast<size_t>(SDL_NumJoysticks()), instances.size());
    const DIDEVICEINSTANCEA& instance = instances[index];
    EXPECT_STREQ(SDL_JoystickNameForIndex(index), instance.tszProductName);

    IDirectInputDevice8A* joystick = nullptr;
    ASSERT_EQ(DI_OK, m_pDirectInput->CreateDevice(instance.guidInstance, &joystick, nullptr));
    m_Devices.push_back(joystick);
    ASSERT_EQ(DI_OK, joystick->SetDataFormat(&c_dfDIJoystick2));
    ASSERT_EQ(DI_OK, joystick->SetCooperativeLevel(m_hWnd, DISCL_EXCLUSIVE | DISCL_FOREGROUND));
    // Ranges are set before Acquire, and every axis value expected below is on this -1000..1000
    // scale.
    ASSERT_EQ(DI_OK, joystick->EnumObjects(SetRange, joystick, DIDFT_AXIS));
    ASSERT_EQ(DI_OK, joystick->Acquire());
    EXPECT_EQ(DI_OK, joystick->Poll());

    // 32767 scales to 1000 and -32768 to -1000. Axis 3 is lRx: (16384 + 32768) / 65535 * 2000 -
    // 1000 is about 500. Axis 2 isn't pushed and stays at SDL's 0.
    PushJoystickAxis(instanceId, 0, 32767);
    PushJoystickAxis(instanceId, 1, -32768);
    PushJoystickAxis(instanceId, 3, 16384);
    PushJoystickButton(instanceId, 3, true);
    PushJoystickHat(instanceId, SDL_HAT_RIGHTUP);

    DIJOYSTATE2 state = {};
    ASSERT_EQ(DI_OK, joystick->GetDeviceState(sizeof(state), &state));
    EXPECT_EQ(1000, state.lX);
    EXPECT_EQ(-1000, state.lY);
    EXPECT_EQ(0, state.lZ) << "SDL's centre is the range's centre";
    EXPECT_EQ(500, state.lRx);
    EXPECT_EQ(0, state.rglSlider[0]) << "an axis the controller lacks reads 0";
    EXPECT_EQ(DOWN, state.rgbButtons[3]);
    // RIGHTUP is 45 degrees, or 4500 in hundredths.
    EXPECT_EQ(4500u, state.rgdwPOV[0]);
    EXPECT_EQ(0xFFFFFFFFu, state.rgdwPOV[1]) << "a hat the controller lacks is centred";

    // Once the controller is detached, the open device reports its input as lost and a fresh
    // Acquire reports it unplugged.
    SDL_JoystickDetachVirtual(index);
    EXPECT_EQ(DIERR_INPUTLOST, joystick->GetDeviceState(sizeof(state), &state)) << "unplugged";
    EXPECT_EQ(DIERR_UNPLUGGED, joystick->Acquire());
}

// Each of SDL's nine hat positions is checked: every 45-degree step clockwise from up adds 4500,
// and centred reads 0xFFFFFFFF.
TEST(DirectInputJoystickTest, HatsAreHundredthsOfADegreeClockwiseFromUp)
{
    const struct {
        Uint8 hat;
        DWORD angle;
    } hats[] = {
        {SDL_HAT_CENTERED, 0xFFFFFFFF}, {SDL_HAT_UP, 0},         {SDL_HAT_RIGHTUP, 4500},
        {SDL_HAT_RIGHT, 9000},         {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000},
        {SDL_HAT_LEFTDOWN, 22500},     {SDL_HAT_LEFT, 27000},    {SDL_HAT_LEFTUP, 31500},
    };
    for (const auto& entry : hats)
        EXPECT_EQ(entry.angle, JoystickDevice::PovFromHat(entry.hat)) << int(entry.hat);
}

TEST(DirectInputJoystickTest, AxesScaleOntoTheSetRange)
{
    // Cases at both ends and the middle of two ranges. SDL's -32768..32767 has no exact middle, so
    // 0 and -1 both land on 0 in -1000..1000. In 0..65535, 0 maps to 32768/65535 * 65535 = 32768.
    const struct {
        Sint16 value;
        LONG min;
        LONG max;
        LONG expected;
    } cases[] = {
        {-32768, -1000, 1000, -1000}, {32767, -1000, 1000, 1000}, {0, -1000, 1000, 0}, {-1, -1000, 1000, 0},
        {-32768, 0, 65535, 0},        {32767, 0, 65535, 65535},   {0, 0, 65535, 32768},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(entry.expected, JoystickDevice::ScaleAxis(entry.value, entry.min, entry.max))
            << entry.value << " in " << entry.min << ".." << entry.max;
}

} // namespace
