#include <memory>

#include <gtest/gtest.h>

#include "Input/DeviceKeyboard.h"
#include "Input/DeviceMouse.h"
#include "Input/InGameMouse.h"
#include "Input/InputManager.h"
#include "Input/LocalController.h"
#include "support/TempDir.h"

namespace {

TEST(CLocalControllerTest, StartsOnceAndAgainOnlyAfterShutdown)
{
    CLocalController controller;
    EXPECT_EQ(CController::KIND_LOCAL, controller.GetKind());
    EXPECT_FALSE(controller.IsStarted());
    controller.SetDelay(2.0f);
    controller.AddDelay(0.5f);
    EXPECT_EQ(2.5f, controller.GetDelay());

    EXPECT_TRUE(controller.Start());
    EXPECT_TRUE(controller.IsRunning());
    EXPECT_EQ(0.0f, controller.GetDelay()) << "starting begins afresh";
    EXPECT_FALSE(controller.Start());

    EXPECT_TRUE(controller.Shutdown());
    EXPECT_FALSE(controller.IsStarted());
    EXPECT_FALSE(controller.IsRunning());
    EXPECT_TRUE(controller.Start());
    EXPECT_FALSE(controller.QueryFlag(0));
    EXPECT_EQ(nullptr, controller.GetAgent());
}

// The input manager afresh with `device` alone in `slot`, at its default
// bindings; the manager owns it.
template <class Device>
Device* AttachAlone(int slot)
{
    g_InputManager.Reset();
    Device* device = new Device();
    g_InputManager.AttachDevice(slot, std::unique_ptr<DeviceObject>(device));
    g_InputManager.SetDefaultBindings(CInputManager::ALL_DEFAULTS);
    return device;
}

TEST(CLocalControllerTest, HandsOutTheInputManagersArraysAndTheCursor)
{
    TempDir folder;
    ScopedWorkingDir inFolder(folder.Path());
    DeviceKeyboard* keyboard = AttachAlone<DeviceKeyboard>(CInputManager::KEYBOARD_SLOT);

    CLocalController controller;
    EXPECT_EQ(g_InputManager.GetActionStates(), controller.GetActionCounters());
    EXPECT_EQ(&g_InGameMouse, controller.GetCursor());

    keyboard->GetStateBuffer()[DIK_W] = DeviceObject::DOWN;
    g_InputManager.Update();
    EXPECT_EQ(CInputManager::STATE_HELD, controller.GetActionCounters()[1]);
    g_InputManager.PushContext(CInputManager::CONTEXT_PLAY);
    EXPECT_EQ(0, controller.GetActionCounters()[1]) << "nothing reads down until the next update";
    g_InputManager.Update();
    EXPECT_EQ(CInputManager::STATE_HELD, controller.GetActionCounters()[1]);

    const float aim[2] = {0.25f, 0.75f};
    controller.SetCursorPosition(aim);
    EXPECT_EQ(0.25f, controller.GetCursorPosition()[0]);
    EXPECT_EQ(0.75f, g_InGameMouse.GetPosition()[1]);
    g_InputManager.Shutdown();
}

// The mouse's counts as the play context reads them, through the cursor
// that the controller drives: a jump of the pointer out of the window and
// back moves the cursor out and in, and neither turns the player nor
// pitches his camera; the hand's motion in the window does both.
TEST(CLocalControllerTest, APointerCrossingTheWindowsEdgeNeitherTurnsNorPitches)
{
    TempDir folder;
    ScopedWorkingDir inFolder(folder.Path());
    DeviceMouse* mouse = AttachAlone<DeviceMouse>(CInputManager::MOUSE_SLOT);
    g_InputManager.PushContext(CInputManager::CONTEXT_PLAY);
    CLocalController controller;
    g_InGameMouse.Init();
    g_InGameMouse.SetDriver(&controller);
    g_InGameMouse.Update();

    const float aim[2] = {0.55f, 0.4f};
    const struct {
        const char* what;
        LONG countsY;
        bool looks;
    } frames[] = {
        {"the hand's motion", 20, true},
        {"a jump out of the window", 400, false},
        {"the pointer back under the aim", -10, false},
        {"the hand's motion again", -20, true},
    };
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.what);
        DIMOUSESTATE2 state = {};
        state.lX = frame.countsY / 2;
        state.lY = frame.countsY;
        mouse->ApplyState(state);
        g_InputManager.Update();
        g_InGameMouse.SetPosition(aim);
        g_InGameMouse.Update();
        const float* axes = controller.GetAxisValues();
        EXPECT_EQ(static_cast<float>(frame.countsY), axes[1]) << "the cursor's own axis";
        EXPECT_EQ(frame.looks ? static_cast<float>(frame.countsY / 2) : 0.0f, axes[2]) << "the turn";
        EXPECT_EQ(frame.looks ? static_cast<float>(frame.countsY) : 0.0f, axes[3]) << "the pitch";
    }
    g_InGameMouse.Init();
    g_InputManager.Shutdown();
}

} // namespace
