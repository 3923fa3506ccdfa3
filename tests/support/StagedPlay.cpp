/*
 * Runs a whole-game test's stages frame by frame in the front end's or play's place. Install
 * resets the file's shared counters and points them at the caller's stage list and `lastStage`.
 * Each frame, RunFrame sets the frame time, advances the current stage, runs the real state, and
 * pushes PlayFrame over the game once play is entered. The window is closed by posting WM_CLOSE
 * when the last stage ends or the frame count reaches `lastFrame`. Install must run before the
 * returned state does, and the stage vector must outlive the run.
 */
#include "support/StagedPlay.h"

#include "App/Application.h"
#include "Core/Game.h"
#include "Input/InGameMouse.h"
#include "support/FrameTime.h"
#include "support/SdlEvents.h"

namespace {

const std::vector<PlayStage>* s_pStages = nullptr;
uint32_t s_FrameMilliseconds = 16;
int s_LastFrame = 0;
int* s_pLastStage = nullptr;
int s_Frame = 0;
int s_Stage = 0;
int s_StageFrame = 0;

void RunStage()
{
    const int count = static_cast<int>(s_pStages->size());
    if (s_Stage >= count)
        return;
    const PlayStage& stage = (*s_pStages)[static_cast<size_t>(s_Stage)];
    // step runs before the frame limit is checked, so a stage gets maxFrames + 1 calls at most:
    // with maxFrames 2, frames 0, 1 and 2 run, and frame 2 ends it whatever step returns.
    const bool over = stage.step(s_StageFrame) || s_StageFrame >= stage.maxFrames;
    ++s_StageFrame;
    if (!over)
        return;
    ++s_Stage;
    s_StageFrame = 0;
    *s_pLastStage = s_Stage;
    // Posted once, as the last stage ends; after that RunStage returns at once.
    if (s_Stage == count)
        PostMessageA(g_hWnd, WM_CLOSE, 0, 0);
}

uint32_t StageFrameMilliseconds()
{
    if (s_Stage >= static_cast<int>(s_pStages->size()))
        return s_FrameMilliseconds;
    // A stage's own frame time overrides the run's; past the last stage, the run's applies.
    const uint32_t own = (*s_pStages)[static_cast<size_t>(s_Stage)].frameMilliseconds;
    return own != 0 ? own : s_FrameMilliseconds;
}

int PlayFrame();

// Play entered from the front end goes on staged.
void RunFrame(ScreenState state)
{
    ++s_Frame;
    SetFrameTime(StageFrameMilliseconds());
    RunStage();
    state();
    // This is checked after state() runs, so play entered during this frame goes on under
    // PlayFrame from the next frame.
    if (g_Game.GetCurrentState() == InGameState)
        g_Game.PushState(PlayFrame);
    if (s_Frame == s_LastFrame)
        PostMessageA(g_hWnd, WM_CLOSE, 0, 0);
}

int PlayFrame()
{
    RunFrame(InGameState);
    return 1;
}

int FrontEndFrame()
{
    RunFrame(FrontEndState);
    return 1;
}

void Install(const std::vector<PlayStage>& stages, uint32_t frameMilliseconds, int lastFrame, int& lastStage)
{
    s_pStages = &stages;
    s_FrameMilliseconds = frameMilliseconds;
    s_LastFrame = lastFrame;
    s_pLastStage = &lastStage;
    s_Frame = 0;
    s_Stage = 0;
    s_StageFrame = 0;
    lastStage = 0;
}

} // namespace

ScreenState StagedPlay(const std::vector<PlayStage>& stages, uint32_t frameMilliseconds, int lastFrame,
                       int& lastStage)
{
    Install(stages, frameMilliseconds, lastFrame, lastStage);
    return PlayFrame;
}

ScreenState StagedFrontEnd(const std::vector<PlayStage>& stages, uint32_t frameMilliseconds, int lastFrame,
                           int& lastStage)
{
    Install(stages, frameMilliseconds, lastFrame, lastStage);
    return FrontEndFrame;
}

bool TypeKeys(const std::vector<SDL_Scancode>& keys, int frame)
{
    const size_t key = static_cast<size_t>(frame / FRAMES_PER_KEY);
    if (key >= keys.size())
        return true;
    if (frame % FRAMES_PER_KEY == 0)
        PushKey(keys[key], true);
    if (frame % FRAMES_PER_KEY == 1)
        PushKey(keys[key], false);
    return false;
}

bool ClickAt(const ScreenSpot& spot, int frame)
{
    const float cursor[2] = {spot.x, spot.y};
    g_InGameMouse.SetPosition(cursor);
    if (frame == 1)
        PushButton(SDL_BUTTON_LEFT, true);
    if (frame == 2)
        PushButton(SDL_BUTTON_LEFT, false);
    return frame >= FRAMES_PER_CLICK - 1;
}
