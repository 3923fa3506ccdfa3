/*
 * Owns the DirectInput object and a fixed array of device slots: the keyboard, the mouse and the
 * joysticks. Each button or axis action is bound by a raw pointer into some device's state. Each
 * Update evaluates the current context against the previous poll, then polls every device, then,
 * in text entry, turns held keys into typed characters, and last measures the Windows cursor over
 * the client area. Contexts form a stack whose entries carry layer ids, so a layer can be removed
 * out of order. Rebinding blocks in a loop that pumps messages until some device reports a press
 * or a move.
 */
#include "Input/InputManager.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "Core/Window.h"
#include "Input/DeviceJoystick.h"
#include "Input/DeviceKeyboard.h"
#include "Input/DeviceMouse.h"

namespace {

const char* const CONTROLS_FILE = "controls.cfg";
// Given to every action past the named list. As several actions share it, FindAction by this name
// returns the lowest such index.
const char* const UNNAMED_ACTION = "NoTextAdded";

// The named button actions, 0 to 40; the rest are addressed by index only.
const char* const BUTTON_ACTION_NAMES[] = {
    "Quit",         "Forward",      "Backwards",    "StrafLeft",    "StrafRight",   "RotLeft",
    "RotRight",     "RotUp",        "RotDown",      "Jump",         "Walk",         "Fire",
    "Left_Click",   "Right_Click",  "Gas",          "Brake",        "Turn_Left",    "Turn_Right",
    "Horn",         "HandBrake",    "Shift_Up",     "Shift_Down",   "Get_In_Car",   "MinMax_Cell",
    "Hide_Cell",    "Cell_Enter_0", "Cell_Enter_1", "Cell_Enter_2", "Cell_Enter_3", "Cell_Enter_4",
    "Cell_Enter_5", "Cell_Enter_6", "Cell_Enter_7", "Cell_Enter_8", "Cell_Enter_9", "Cell_Enter",
    "Cell_Up",      "Cell_Down",    "Radio_Power",  "Radio_Prev",   "Radio_Next",
};
// Counted from the array itself, so adding a name extends the named range with no other change.
const int NAMED_BUTTON_ACTIONS = sizeof(BUTTON_ACTION_NAMES) / sizeof(BUTTON_ACTION_NAMES[0]);

const char* const AXIS_ACTION_NAMES[CInputManager::AXIS_ACTION_COUNT] = {
    "Mouse_X", "Mouse_Y", "Look_LR", "Look_UD",
};

// An inclusive range of action indices; contexts are made of them.
struct ActionRange {
    int first;
    int last;
};

// A key held this long in text entry starts repeating, once per update.
const uint32_t KEY_REPEAT_DELAY_MS = 501;
// A rebinding wait need not spin the processor between polls.
const DWORD REBIND_POLL_SLEEP_MS = 1;

// Appends every index of each inclusive range in order: {12, 13} adds 12 and 13. A range with last
// below first adds nothing, and repeated indices are kept.
void FillContextList(std::vector<int32_t>& list, std::initializer_list<ActionRange> ranges)
{
    for (const ActionRange& range : ranges) {
        for (int action = range.first; action <= range.last; ++action)
            list.push_back(action);
    }
}

struct JoystickEnumeration {
    // Points at the first joystick slot, so count doubles as the offset of the next free slot.
    std::unique_ptr<DeviceObject>* slots;
    HWND window;
    IDirectInput8A* directInput;
    int count;
};

bool IsValidAction(int action)
{
    return action >= 0 && action < CInputManager::BUTTON_ACTION_COUNT;
}

bool IsValidAxis(int axis)
{
    return axis >= 0 && axis < CInputManager::AXIS_ACTION_COUNT;
}

bool IsDownByte(const BYTE* binding)
{
    // A null binding counts as not down.
    return binding != nullptr && (*binding & DeviceObject::DOWN) != 0;
}

} // namespace

CInputManager::CInputManager() = default;

CInputManager::~CInputManager()
{
    ReleaseDevices();
}

bool CInputManager::Init()
{
    // Clears any earlier devices and bindings, so calling Init twice does not keep stale pointers.
    ReleaseDevices();
    Reset();
    // Raw screen pixels until the first update turns them into fractions.
    POINT cursor = {0, 0};
    // If the position cannot be read, the previous cursor values stay.
    if (GetCursorPos(&cursor)) {
        m_WindowCursorX = static_cast<float>(cursor.x);
        m_WindowCursorY = static_cast<float>(cursor.y);
    }

    LPVOID directInput = nullptr;
    // On failure no device exists and every binding stays null.
    if (FAILED(DirectInput8Create(g_hInstance, DIRECTINPUT_VERSION, IID_IDirectInput8A, &directInput, nullptr)))
        return false;
    m_pDirectInput = static_cast<IDirectInput8A*>(directInput);

    std::unique_ptr<DeviceObject> keyboard(new DeviceKeyboard());
    std::unique_ptr<DeviceObject> mouse(new DeviceMouse());
    // The keyboard and the mouse are both required; joysticks are optional.
    if (!keyboard->Init(g_hWnd, m_pDirectInput, nullptr) || !mouse->Init(g_hWnd, m_pDirectInput, nullptr)) {
        ReleaseDevices();
        return false;
    }
    // The devices enter their slots only after both have initialised, so a half-built pair is
    // never reachable.
    m_Devices[KEYBOARD_SLOT] = std::move(keyboard);
    m_Devices[MOUSE_SLOT] = std::move(mouse);

    JoystickEnumeration enumeration = {&m_Devices[FIRST_JOYSTICK_SLOT], g_hWnd, m_pDirectInput, 0};
    // The enumeration's result is not checked: finding no joystick still counts as success.
    m_pDirectInput->EnumDevices(DI8DEVCLASS_GAMECTRL, EnumJoysticksCallback, &enumeration, DIEDFL_ATTACHEDONLY);

    // Bindings point into device states, so they are loaded only once every device sits in its
    // slot.
    LoadBindings(CONTROLS_FILE);
    return true;
}

BOOL CALLBACK CInputManager::EnumJoysticksCallback(const DIDEVICEINSTANCEA* instance, LPVOID context)
{
    JoystickEnumeration* enumeration = static_cast<JoystickEnumeration*>(context);
    // Stops the enumeration, so slots past MAX_JOYSTICKS are never written.
    if (enumeration->count >= MAX_JOYSTICKS)
        return DIENUM_STOP;
    // A joystick that cannot be set up keeps its slot, without a device to poll.
    std::unique_ptr<DeviceJoystick> joystick(new DeviceJoystick());
    joystick->Init(enumeration->window, enumeration->directInput, instance);
    joystick->SetProductName(instance->tszProductName);
    // The slot index counts from the first joystick slot, e.g. the second joystick found goes to
    // FIRST_JOYSTICK_SLOT + 1.
    enumeration->slots[enumeration->count] = std::move(joystick);
    ++enumeration->count;
    return DIENUM_CONTINUE;
}

void CInputManager::Shutdown()
{
    // Without the keyboard and the mouse every binding is null: saving them
    // would wipe the player's file.
    if (HasKeyboardAndMouse())
        SaveBindings();
    ReleaseDevices();
}

void CInputManager::Reset()
{
    InitActionNames();
    std::memset(m_HeldFlags, 0, sizeof(m_HeldFlags));
    // memset writes STATE_IDLE into every byte of the array.
    std::memset(m_ActionStates, STATE_IDLE, sizeof(m_ActionStates));
    std::memset(m_AxisValues, 0, sizeof(m_AxisValues));
    m_ContextStack.clear();
    m_CurrentContext = CONTEXT_PLAY;
    m_ControlType = 0;
    m_TextEntryFlags = 0;
    m_bRepeating = false;
    // Bindings are saved back to this name at Shutdown.
    m_BindingFileName = CONTROLS_FILE;
}

void CInputManager::AttachDevice(int slot, std::unique_ptr<DeviceObject> device)
{
    // A device passed with an out-of-range slot is destroyed when the unique_ptr parameter goes
    // out of scope.
    if (slot < 0 || slot >= DEVICE_SLOT_COUNT)
        return;
    m_Devices[slot] = std::move(device);
}

DeviceObject* CInputManager::GetDevice(int slot) const
{
    if (slot < 0 || slot >= DEVICE_SLOT_COUNT)
        return nullptr;
    return m_Devices[slot].get();
}

void CInputManager::ReleaseDevices()
{
    // Bindings point into the devices' states, so they go with them.
    std::memset(m_ButtonBindings, 0, sizeof(m_ButtonBindings));
    std::memset(m_AxisBindings, 0, sizeof(m_AxisBindings));
    m_pTypedKey = nullptr;
    // Release runs before reset destroys the object, and only on slots that hold a device.
    for (std::unique_ptr<DeviceObject>& device : m_Devices) {
        if (device)
            device->Release();
        device.reset();
    }
    // Devices are released before the DirectInput object that created them.
    if (m_pDirectInput != nullptr)
        m_pDirectInput->Release();
    m_pDirectInput = nullptr;
}

DeviceKeyboard* CInputManager::GetKeyboard() const
{
    // Null when the slot is empty or holds another device type.
    return dynamic_cast<DeviceKeyboard*>(m_Devices[KEYBOARD_SLOT].get());
}

DeviceJoystick* CInputManager::GetJoystick(int slot) const
{
    if (slot < FIRST_JOYSTICK_SLOT || slot >= DEVICE_SLOT_COUNT)
        return nullptr;
    return dynamic_cast<DeviceJoystick*>(m_Devices[slot].get());
}

int CInputManager::CountJoysticks() const
{
    int count = 0;
    // Counts occupied joystick slots, including joysticks whose Init failed, since those keep
    // their slot.
    for (int slot = FIRST_JOYSTICK_SLOT; slot < DEVICE_SLOT_COUNT; ++slot) {
        if (GetJoystick(slot) != nullptr)
            ++count;
    }
    return count;
}

bool CInputManager::Update()
{
    // Evaluation comes before the poll, so actions see the previous poll while WasReleased
    // compares the held flags against the fresh one.
    EvaluateContext();
    PollDevices();
    if (m_CurrentContext == CONTEXT_TEXT)
        FollowTypedKeys();
    UpdateWindowCursor();
    return true;
}

// Runs on the states of the previous poll, so a press and release between
// two updates is never seen.
void CInputManager::EvaluateContext()
{
    // Only actions listed in the current context change here. A held action gets STATE_HELD; after
    // release its state drops by one per update until STATE_IDLE. Actions with a null binding keep
    // their flag and state untouched.
    const InputContext& context = m_Contexts[m_CurrentContext];
    for (int32_t action : context.m_ButtonActions) {
        const BYTE* binding = m_ButtonBindings[action];
        if (binding == nullptr)
            continue;
        if (IsDownByte(binding)) {
            m_HeldFlags[action] = 1;
            m_ActionStates[action] = STATE_HELD;
            continue;
        }
        m_HeldFlags[action] = 0;
        if (m_ActionStates[action] > STATE_IDLE)
            --m_ActionStates[action];
    }
    for (int32_t axis : context.m_AxisActions) {
        const LONG* binding = m_AxisBindings[axis];
        // An unbound axis reads 0, so callers need no null check.
        m_AxisValues[axis] = binding != nullptr ? static_cast<float>(*binding) : 0.0f;
    }
}

void CInputManager::PollDevices()
{
    for (std::unique_ptr<DeviceObject>& device : m_Devices) {
        // Skips empty slots and joysticks without a device to poll.
        if (device && device->HasDevice())
            device->Poll();
    }
}

void CInputManager::FollowTypedKeys()
{
    DeviceKeyboard* keyboard = GetKeyboard();
    if (keyboard == nullptr)
        return;
    bool shift = false;
    // Reports whether shift is held along with the key.
    const BYTE* key = keyboard->FindTypedKey(shift);
    m_bShift = shift;
    if (key == nullptr) {
        // The next key found, even the same one, is a new key.
        m_pTypedKey = nullptr;
        return;
    }
    const uint32_t now = timeGetTime();
    // A new key is typed at once. If the same key is still held 501 ms later, it is typed again
    // and starts repeating. From then on it is typed on every update. Because the subtraction is
    // unsigned, a wrap of timeGetTime still gives the elapsed time.
    if (key != m_pTypedKey) {
        TranslateTypedKey(keyboard->GetKeyNameOf(key));
        m_TypedKeyTime = now;
        m_bRepeating = false;
    } else if (m_bRepeating) {
        TranslateTypedKey(keyboard->GetKeyNameOf(key));
        m_TypedKeyTime = now;
    } else if (now - m_TypedKeyTime >= KEY_REPEAT_DELAY_MS) {
        TranslateTypedKey(keyboard->GetKeyNameOf(key));
        m_bRepeating = true;
        m_TypedKeyTime = now;
    }
    // Remembered, so the next update can tell a held key from a new one.
    m_pTypedKey = key;
}

void CInputManager::UpdateWindowCursor()
{
    POINT cursor = {0, 0};
    RECT client = {0, 0, 0, 0};
    // On failure the previous fractions stay.
    if (!GetCursorPos(&cursor) || !GetClientRect(g_hWnd, &client))
        return;
    POINT topLeft = {client.left, client.top};
    POINT bottomRight = {client.right, client.bottom};
    // The client corners become screen coordinates so they can be compared with the cursor's
    // screen position.
    ClientToScreen(g_hWnd, &topLeft);
    ClientToScreen(g_hWnd, &bottomRight);

    const float width = static_cast<float>(bottomRight.x - topLeft.x);
    const float height = static_cast<float>(bottomRight.y - topLeft.y);
    m_WindowCursorX = static_cast<float>(cursor.x - topLeft.x);
    m_WindowCursorY = static_cast<float>(cursor.y - topLeft.y);
    // The client width 800 and a cursor 200 pixels right of its left edge give 0.25. A zero-size
    // client area leaves the raw pixel offset.
    if (width != 0.0f)
        m_WindowCursorX /= width;
    if (height != 0.0f)
        m_WindowCursorY /= height;
}

bool CInputManager::IsDown(int action) const
{
    return IsValidAction(action) && IsDownByte(m_ButtonBindings[action]);
}

bool CInputManager::WasReleased(int action) const
{
    if (!IsValidAction(action) || m_ButtonBindings[action] == nullptr)
        return false;
    // True for one update after release: the flag still holds the earlier evaluation, while the
    // byte reflects the newer poll.
    return m_HeldFlags[action] == 1 && !IsDownByte(m_ButtonBindings[action]);
}

void CInputManager::GetMouseDelta(float delta[2]) const
{
    // Reads axis actions 0 and 1 (Mouse_X and Mouse_Y) straight from their bindings, so the result
    // does not depend on the current context.
    for (int axis = 0; axis < 2; ++axis) {
        const LONG* binding = m_AxisBindings[axis];
        delta[axis] = binding != nullptr ? static_cast<float>(*binding) : 0.0f;
    }
}

CInputManager::ContextLayer CInputManager::PushContext(int context)
{
    if (context < 0 || context >= CONTEXT_COUNT)
        return NO_CONTEXT_LAYER;
    // Clears action states and axis values, so a press from the old context does not carry into
    // the new one.
    std::memset(m_ActionStates, STATE_IDLE, sizeof(m_ActionStates));
    std::memset(m_AxisValues, 0, sizeof(m_AxisValues));
    // Wrapping past the largest skips the value that names no layer.
    if (++m_LastLayer == NO_CONTEXT_LAYER)
        ++m_LastLayer;
    // Each entry saves the context that was current beneath it; the top entry's layer is that of
    // the context now current.
    m_ContextStack.push_back({m_CurrentContext, m_LastLayer});
    m_CurrentContext = context;
    return m_LastLayer;
}

void CInputManager::PopContext()
{
    if (m_ContextStack.empty())
        return;
    // Restores the context saved by the top entry.
    m_CurrentContext = m_ContextStack.back().m_Context;
    m_ContextStack.pop_back();
}

void CInputManager::RemoveContext(ContextLayer layer)
{
    if (layer == NO_CONTEXT_LAYER)
        return;
    for (size_t index = 0; index < m_ContextStack.size(); ++index) {
        if (m_ContextStack[index].m_Layer != layer)
            continue;
        // The top layer is simply popped.
        if (index + 1 == m_ContextStack.size()) {
            PopContext();
            return;
        }
        // The layer over it saved this layer's context: it gets back the one
        // this layer saved instead.
        m_ContextStack[index + 1].m_Context = m_ContextStack[index].m_Context;
        // Erasing shifts the upper layers down one, keeping their order and layer ids.
        m_ContextStack.erase(m_ContextStack.begin() + static_cast<std::ptrdiff_t>(index));
        return;
    }
}

const char* CInputManager::RebindButton(int action)
{
    // The returned buffer holds the name of the new binding, or is empty when nothing was bound.
    m_TypedText[0] = '\0';
    if (!IsValidAction(action) || !HasAnyDevice())
        return m_TypedText;
    BYTE* previous = m_ButtonBindings[action];
    // Cleared during the wait, so the action cannot fire from the press that is being captured.
    m_ButtonBindings[action] = nullptr;

    BYTE* found = nullptr;
    const bool pressed = WaitForInput([this, &found] {
        // Devices are asked in slot order; the first one with a pressed button wins, and it writes
        // its name into m_TypedText.
        for (int slot = 0; slot < DEVICE_SLOT_COUNT && found == nullptr; ++slot) {
            if (m_Devices[slot])
                found = m_Devices[slot]->FindPressedButton(m_TypedText);
        }
        return found != nullptr;
    });
    // If the wait ends through a quit, the old binding is put back.
    m_ButtonBindings[action] = pressed ? found : previous;
    return m_TypedText;
}

const char* CInputManager::RebindAxis(int axis)
{
    m_TypedText[0] = '\0';
    if (!IsValidAxis(axis) || !HasAnyDevice())
        return m_TypedText;
    LONG* previous = m_AxisBindings[axis];
    m_AxisBindings[axis] = nullptr;

    LONG* found = nullptr;
    const bool moved = WaitForInput([this, &found] {
        for (int slot = 0; slot < DEVICE_SLOT_COUNT && found == nullptr; ++slot) {
            if (m_Devices[slot])
                found = m_Devices[slot]->FindMovedAxis(m_TypedText);
        }
        return found != nullptr;
    });
    // As with buttons, a quit during the wait puts the old axis binding back.
    m_AxisBindings[axis] = moved ? found : previous;
    return m_TypedText;
}

bool CInputManager::HasKeyboardAndMouse() const
{
    // Only occupied slots count; whether a device's Init succeeded is not checked here.
    return m_Devices[KEYBOARD_SLOT] != nullptr && m_Devices[MOUSE_SLOT] != nullptr;
}

bool CInputManager::HasAnyDevice() const
{
    for (const std::unique_ptr<DeviceObject>& device : m_Devices) {
        if (device)
            return true;
    }
    return false;
}

bool CInputManager::WaitForInput(const std::function<bool()>& found)
{
    for (;;) {
        // Returns false only when the message loop is ending; otherwise it blocks the caller until
        // found reports success.
        if (!PumpMessages()) {
            m_TypedText[0] = '\0';
            return false;
        }
        // A full Update runs each pass, so the devices are polled before found checks them.
        Update();
        if (found())
            return true;
        Sleep(REBIND_POLL_SLEEP_MS);
    }
}

bool CInputManager::PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Removed from the queue here, so it is posted again.
        if (msg.message == WM_QUIT) {
            // The main loop must still see it to end the game.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        // The window is already being torn down, so the wait ends after dispatching the message.
        if (msg.message == WM_DESTROY)
            return false;
    }
    return true;
}

int CInputManager::FindAction(const char* name, int kind) const
{
    if (name == nullptr)
        return -1;
    if (kind == BUTTON_ACTION) {
        for (int action = 0; action < BUTTON_ACTION_COUNT; ++action) {
            // Compares a std::string with a C string, so the match is exact and case-sensitive.
            if (m_ActionNames[action] == name)
                return action;
        }
    } else if (kind == AXIS_ACTION) {
        for (int axis = 0; axis < AXIS_ACTION_COUNT; ++axis) {
            if (m_AxisNames[axis] == name)
                return axis;
        }
    }
    return -1;
}

template <typename Binding>
std::string CInputManager::DeviceBindingName(const Binding* binding, BindingNamer<Binding> namer, int& slot) const
{
    // On return, slot holds the device that named the binding, or DEVICE_SLOT_COUNT when none did.
    for (slot = 0; slot < DEVICE_SLOT_COUNT; ++slot) {
        if (!m_Devices[slot])
            continue;
        char name[DeviceObject::NAME_SIZE] = {};
        (m_Devices[slot].get()->*namer)(binding, name);
        if (name[0] != '\0')
            return name;
    }
    return std::string();
}

// The key-binding file's writer names bindings through these as well.
template std::string CInputManager::DeviceBindingName(const BYTE*, BindingNamer<BYTE>, int&) const;
template std::string CInputManager::DeviceBindingName(const LONG*, BindingNamer<LONG>, int&) const;

void CInputManager::GetBindingName(std::string& name, int action) const
{
    if (!IsValidAction(action))
        return;
    int slot = 0;
    const std::string found = DeviceBindingName(m_ButtonBindings[action], &DeviceObject::GetButtonBindingName, slot);
    // Without a device that names the binding, the caller's string keeps its value.
    if (!found.empty())
        name = found;
}

void CInputManager::GetAxisBindingName(std::string& name, int axis) const
{
    if (!IsValidAxis(axis))
        return;
    int slot = 0;
    const std::string found = DeviceBindingName(m_AxisBindings[axis], &DeviceObject::GetAxisBindingName, slot);
    if (!found.empty())
        name = found;
}

const std::string& CInputManager::GetActionName(int action) const
{
    // A static empty string keeps the returned reference valid for an invalid action.
    static const std::string none;
    return IsValidAction(action) ? m_ActionNames[action] : none;
}

const std::string& CInputManager::GetAxisName(int axis) const
{
    static const std::string none;
    return IsValidAxis(axis) ? m_AxisNames[axis] : none;
}

BYTE* CInputManager::GetButtonBinding(int action) const
{
    return IsValidAction(action) ? m_ButtonBindings[action] : nullptr;
}

LONG* CInputManager::GetAxisBinding(int axis) const
{
    return IsValidAxis(axis) ? m_AxisBindings[axis] : nullptr;
}

void CInputManager::SetButtonBinding(int action, BYTE* binding)
{
    if (IsValidAction(action))
        m_ButtonBindings[action] = binding;
}

void CInputManager::SetAxisBinding(int axis, LONG* binding)
{
    if (IsValidAxis(axis))
        m_AxisBindings[axis] = binding;
}

BYTE* CInputManager::DefaultButtonBinding(int action) const
{
    // The first device in slot order that offers a default wins.
    for (const std::unique_ptr<DeviceObject>& device : m_Devices) {
        BYTE* binding = device ? device->GetDefaultButtonBinding(action) : nullptr;
        if (binding != nullptr)
            return binding;
    }
    return nullptr;
}

LONG* CInputManager::DefaultAxisBinding(int axis) const
{
    for (const std::unique_ptr<DeviceObject>& device : m_Devices) {
        LONG* binding = device ? device->GetDefaultAxisBinding(axis) : nullptr;
        if (binding != nullptr)
            return binding;
    }
    return nullptr;
}

void CInputManager::SetDefaultBindings(int code)
{
    // Every action and axis is reset, and those without a default become null.
    if (code == ALL_DEFAULTS) {
        for (int action = 0; action < BUTTON_ACTION_COUNT; ++action)
            m_ButtonBindings[action] = DefaultButtonBinding(action);
        for (int axis = 0; axis < AXIS_ACTION_COUNT; ++axis)
            m_AxisBindings[axis] = DefaultAxisBinding(axis);
    } else if (IsValidAction(code)) {
        // A valid action index is reset unconditionally, so codes in the action range never reach
        // the axis branch.
        m_ButtonBindings[code] = DefaultButtonBinding(code);
    } else if (IsValidAxis(code - AXIS_CODE_BASE)) {
        LONG*& binding = m_AxisBindings[code - AXIS_CODE_BASE];
        if (binding == nullptr)
            binding = DefaultAxisBinding(code - AXIS_CODE_BASE);
    }
    // Rebuilt after every change of defaults, whatever code was given.
    BuildContexts();
}

void CInputManager::BuildContexts()
{
    // Cleared first, so repeated calls do not duplicate entries.
    for (InputContext& context : m_Contexts) {
        context.m_ButtonActions.clear();
        context.m_AxisActions.clear();
    }
    // The other contexts evaluate nothing.
    FillContextList(m_Contexts[CONTEXT_MENU].m_ButtonActions, {{0, 0}, {12, 13}});
    FillContextList(m_Contexts[CONTEXT_MENU].m_AxisActions, {{0, 1}});
    FillContextList(m_Contexts[CONTEXT_PLAY].m_ButtonActions, {{0, 24}, {35, 41}, {46, 50}, {57, 76}});
    FillContextList(m_Contexts[CONTEXT_PLAY].m_AxisActions, {{0, 3}});
    // By the name table, text entry covers MinMax_Cell through Cell_Down and evaluates no axes.
    FillContextList(m_Contexts[CONTEXT_TEXT].m_ButtonActions, {{23, 37}});
}

void CInputManager::InitActionNames()
{
    // Actions past the named list all receive UNNAMED_ACTION.
    for (int action = 0; action < BUTTON_ACTION_COUNT; ++action)
        m_ActionNames[action] = action < NAMED_BUTTON_ACTIONS ? BUTTON_ACTION_NAMES[action] : UNNAMED_ACTION;
    for (int axis = 0; axis < AXIS_ACTION_COUNT; ++axis)
        m_AxisNames[axis] = AXIS_ACTION_NAMES[axis];
}
