#include "Input/LocalController.h"

#include <algorithm>

#include "Display/Camera.h"
#include "Input/InGameMouse.h"
#include "Input/InputManager.h"

namespace {

// "Look_LR" and "Look_UD": the player's turn and the camera's pitch.
enum { AXIS_LOOK_LR = 2, AXIS_LOOK_UD = 3 };

} // namespace

CLocalController::CLocalController()
{
    CLocalController::Init();
    m_Kind = KIND_LOCAL;
}

CLocalController::~CLocalController()
{
    CLocalController::Shutdown();
}

bool CLocalController::Init()
{
    return CController::Init();
}

bool CLocalController::Shutdown()
{
    if (!m_bStarted)
        return false;
    m_bStarted = false;
    m_bRunning = false;
    return true;
}

bool CLocalController::Start()
{
    if (m_bStarted)
        return false;
    Init();
    m_bRunning = true;
    m_bStarted = true;
    return true;
}

void CLocalController::Update() {}

const float* CLocalController::GetCursorPosition() const
{
    return g_InGameMouse.GetPosition();
}

float CLocalController::GetCursorX() const
{
    return g_InputManager.GetWindowCursorX();
}

float CLocalController::GetCursorY() const
{
    return g_InputManager.GetWindowCursorY();
}

const uint8_t* CLocalController::GetActionCounters() const
{
    return g_InputManager.GetActionStates();
}

// A pointer that leaves the window or comes back into it jumps across its
// edge (the Windows cursor has it meanwhile): that jump is no turn of the
// hand, and would swing the camera round, up at the sky or down at the
// feet. The cursor's own axes still take it, so that it leaves and comes in.
const float* CLocalController::GetAxisValues() const
{
    const float* values = g_InputManager.GetAxisValues();
    std::copy(values, values + CInputManager::AXIS_ACTION_COUNT, m_AxisValues);
    if (g_InGameMouse.HasCrossedTheEdge()) {
        m_AxisValues[AXIS_LOOK_LR] = 0.0f;
        m_AxisValues[AXIS_LOOK_UD] = 0.0f;
    }
    return m_AxisValues;
}

// Until the game camera exists there is no follow camera to hand out.
const D3DXMATRIX* CLocalController::GetCameraMatrix() const
{
    return &g_GameCamera.GetViewMatrix();
}

CCamera* CLocalController::GetCamera() const
{
    return &g_GameCamera;
}

void CLocalController::SetCursorPosition(const float* position)
{
    g_InGameMouse.SetPosition(position);
}

CInGameMouse* CLocalController::GetCursor() const
{
    return &g_InGameMouse;
}
