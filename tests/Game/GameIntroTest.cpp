// The introduction in the whole game on the shipped content, on a steady
// 16 ms frame with SDL keys: New Game, clicked, puts the player where it waits and its
// cinema plays with the controls held and no HUD; then the guide walks the
// five stops and talks at each, Return paging and answering. At the first
// stop the player walks off mid-talk and comes back to resume it. After the
// job message the introduction is won and mission 0 waits. Between the
// stops the test steps the player beside the guide's next one.
//
// The guide walks through the town as it is, traffic and all: his walks are
// judged by the time he is on his feet, and by his coming nearer his stop.

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "AI/AIControllerSet.h"
#include "Actors/GameActor.h"
#include "Core/Game.h"
#include "Core/Window.h"
#include "Display/Camera.h"
#include "Game/Conversation.h"
#include "Game/Extras.h"
#include "Game/HUD.h"
#include "Game/MissionIntro.h"
#include "Game/MissionManager.h"
#include "Input/InputManager.h"
#include "Input/InGameMouse.h"
#include "platform/novodex/NxActor.h"
#include "platform/win32/Windows.h"
#include "support/FrameTime.h"
#include "support/GameFolderCopy.h"
#include "support/GameProbe.h"
#include "support/MenuSpots.h"
#include "support/ScriptedGame.h"
#include "support/SdlEvents.h"
#include "support/StagedPlay.h"

namespace {

const uint32_t FRAME_MS = 16;
const int FRAMES_PER_SECOND = 1000 / FRAME_MS;
// The guide walks on to each stop in 6 s at the most on his feet. A car of
// the town's traffic coming at him makes him dive, lie a while and get up,
// and one that strikes him knocks him down; a car that stands on his way, or
// waits for him on his stop, holds him until he has gone round it or it
// drives on. That time is the town's, and as often as cars meet him (a car
// that waits for him may drive on as he gets up, and make him dive again)
// it does not count against his walk. Each time a car puts him down adds his
// walk back to where he was.
const int WALK_ON_FRAMES = 10 * FRAMES_PER_SECOND;
const int WALK_BACK_FRAMES = 4 * FRAMES_PER_SECOND;
// A car of the traffic whose middle is this near him on the ground has him
// at its nose or its side.
const float CAR_REACH = 4.0f;
// On his feet, and no car near him, he comes NEARER metres nearer his stop
// within STALLED_FRAMES, or he has stopped short of it.
const float NEARER = 0.25f;
const int STALLED_FRAMES = 10 * FRAMES_PER_SECOND;
// Room for every stage, and for walks on which cars meet him again and again.
const int LAST_FRAME = 15000;
// A key is held this many frames, then up as long.
const int PRESS_FRAMES = 6;
// The front end gives up on New Game after this many frames.
const int FRONT_END_FRAMES = 120;
// Near: within talking range of the guide at a stop; far: past the break-off range.
const float NEAR = 3.0f;
const float FAR = 25.0f;

// One walk of the guide: on to a stop, or back to it when a car moved him
// off it while he stood there.
struct Walk {
    int stop = 0;
    int frames = 0;
    // Frames on his feet with no car of the traffic near him: the walk's own.
    int framesOnHisFeet = 0;
    // The times a car put him down: a dive, or a blow that knocked him down.
    int downs = 0;
    bool down = false;
    // Frames on his feet with a car near him.
    int framesBesideACar = 0;
    // The nearest he came to his stop since he last got up, and the frames
    // on his feet since he last came NEARER metres nearer it.
    float nearest = 0.0f;
    int framesWithoutGain = 0;
    int longestWithoutGain = 0;
    bool arrived = false;

    int Allowance() const { return WALK_ON_FRAMES + downs * WALK_BACK_FRAMES; }
    bool Stalled() const { return framesWithoutGain > STALLED_FRAMES; }
    bool OverTime() const { return framesOnHisFeet > Allowance() || Stalled(); }
};

struct Seen {
    bool cinemaHeld = false;
    bool cinemaHidHUD = false;
    bool playAfterCinema = false;
    std::vector<std::string> talks;
    bool brokenOff = false;
    bool resumed = false;
    std::vector<Walk> walks;
    int stopsTalkedAt = 0;
    std::string jobMessage;
    // Frames the mission ran after giving the job.
    int leaveFrames = 0;
    bool won = false;
    std::vector<std::string> listedAtEnd;
};

Seen s_Seen;

CMissionIntro* Intro()
{
    return dynamic_cast<CMissionIntro*>(g_MissionManager.GetCurrentMission());
}

CConversationWindow& Window()
{
    return g_HUD.m_ConversationWindow;
}

std::string Branch()
{
    const CConversation* talk = Window().m_pConversation;
    return talk != nullptr && talk->GetCurrentBranch() != nullptr ? talk->GetCurrentBranch()->m_Name : "";
}

// The player standing `distance` east of the guide's next stop.
void StepBesideTheStop(float distance)
{
    const CMissionIntro* intro = Intro();
    if (intro == nullptr || intro->GetWaypointIndex() >= static_cast<int>(intro->GetWaypoints().size()))
        return;
    const D3DXVECTOR3 at =
        intro->GetWaypoints()[static_cast<size_t>(intro->GetWaypointIndex())] + D3DXVECTOR3(distance, 0.0f, 0.0f);
    CGameActor& player = *g_PlayerActor;
    player.m_Model.SetPosition(&at);
    player.m_Model.UpdateWorldMatrix();
    player.SyncPhysicsPose();
    // Put there every frame, the body must not gather speed meanwhile.
    if (NxActor* body = player.m_PhysicsObject.m_pActor)
        body->setLinearVelocity(NxVec3(0.0f, 0.0f, 0.0f));
}

// Presses Return at the start of each round of 2 x PRESS_FRAMES frames.
void TapReturn(int frame)
{
    if (frame % (2 * PRESS_FRAMES) == 0)
        PushKey(SDL_SCANCODE_RETURN, true);
    if (frame % (2 * PRESS_FRAMES) == PRESS_FRAMES)
        PushKey(SDL_SCANCODE_RETURN, false);
}

// The job message as it is given, and the frames from then on.
void WatchTheJob()
{
    const CMissionIntro* intro = Intro();
    if (intro == nullptr || intro->GetStep() != CMissionIntro::STEP_LEAVE)
        return;
    if (s_Seen.leaveFrames++ == 0)
        s_Seen.jobMessage = intro->GetMessage().GetString();
}

// Return until the window has let the talk go, with the key up again.
bool TalkToTheEnd(int frame)
{
    WatchTheJob();
    if (Window().m_pConversation != nullptr || frame % (2 * PRESS_FRAMES) < PRESS_FRAMES) {
        TapReturn(frame);
        return false;
    }
    return true;
}

bool StartTalk(int frame)
{
    (void)frame;
    StepBesideTheStop(NEAR);
    if (Window().m_pConversation == nullptr)
        return false;
    s_Seen.talks.push_back(Branch());
    return true;
}

// A car of the traffic, with someone at its wheel, near him: a parked car
// stands where it stands, and he walks round it in his own time.
bool BesideACar(const D3DXVECTOR3& at)
{
    for (const AgentProbe& agent : GameProbe::Agents()) {
        const D3DXVECTOR2 apart(agent.m_vPosition.x - at.x, agent.m_vPosition.z - at.z);
        if (agent.IsDriving() && D3DXVec2Length(&apart) < CAR_REACH)
            return true;
    }
    return false;
}

// One frame of a walk that has not arrived.
void StepTheWalk(Walk& walk, const CNormalPedController& walker, const CGameActor& actor, const D3DXVECTOR3& stop)
{
    ++walk.frames;
    if (GameProbe::PutDownByACar(walker, actor)) {
        walk.downs += walk.down ? 0 : 1;
        walk.down = true;
        return;
    }
    const D3DXVECTOR3& at = actor.m_Model.m_vPosition;
    const D3DXVECTOR2 apart(stop.x - at.x, stop.z - at.z);
    const float distance = D3DXVec2Length(&apart);
    // Up again, he walks on from wherever the car left him.
    if (walk.down || walk.frames == 1) {
        walk.down = false;
        walk.nearest = distance;
        walk.framesWithoutGain = 0;
    }
    const bool nearer = distance <= walk.nearest - NEARER;
    if (nearer) {
        walk.nearest = distance;
        walk.framesWithoutGain = 0;
    }
    if (BesideACar(at)) {
        ++walk.framesBesideACar;
        return;
    }
    ++walk.framesOnHisFeet;
    walk.framesWithoutGain += nearer ? 0 : 1;
    walk.longestWithoutGain = std::max(walk.longestWithoutGain, walk.framesWithoutGain);
}

// The walk under way; null when the last one has arrived.
Walk* OpenWalk()
{
    return s_Seen.walks.empty() || s_Seen.walks.back().arrived ? nullptr : &s_Seen.walks.back();
}

// The guide's walks, frame by frame: a walk begins when he is away from his
// stop, and has arrived once he is within the reach where the mission takes
// him as there. The mission sends him on, or gives the job, only from there.
void FollowTheGuide()
{
    const CMissionIntro* intro = Intro();
    Walk* walk = OpenWalk();
    if (intro == nullptr || intro->GetStep() != CMissionIntro::STEP_WALK_AND_TALK) {
        if (walk != nullptr)
            walk->arrived = true;
        return;
    }
    const CAIControllerSet* guide = intro->GetGuide();
    const int stop = intro->GetWaypointIndex();
    if (guide == nullptr || guide->GetPedController() == nullptr || guide->GetActor() == nullptr ||
        stop >= static_cast<int>(intro->GetWaypoints().size()))
        return;
    const CNormalPedController& walker = *guide->GetPedController();
    const CGameActor& actor = *guide->GetActor();
    const D3DXVECTOR3& target = intro->GetWaypoints()[static_cast<size_t>(stop)];
    const D3DXVECTOR3 offset = target - actor.m_Model.m_vPosition;
    const bool there = D3DXVec3LengthSq(&offset) <= walker.GetArrivalRadiusSq();
    if (walk != nullptr && (there || walk->stop != stop)) {
        walk->arrived = true;
        walk = nullptr;
    }
    if (there)
        return;
    if (walk == nullptr) {
        s_Seen.walks.emplace_back();
        walk = &s_Seen.walks.back();
        walk->stop = stop;
    }
    StepTheWalk(*walk, walker, actor, target);
    if (walk->OverTime())
        PostMessageA(g_hWnd, WM_CLOSE, 0, 0);
}

// From the end of the cinema on, every stage follows the guide's walks.
PlayStage FollowingTheGuide(int maxFrames, std::function<bool(int)> step)
{
    return {maxFrames, [step](int frame) {
                FollowTheGuide();
                return step(frame);
            }};
}

const std::vector<PlayStage>& Stages()
{
    static const std::vector<PlayStage> stages = {
        {60,
         [](int) {
             if (Intro() == nullptr || !Intro()->GetStartCinema().IsRunning())
                 return false;
             s_Seen.cinemaHeld = g_InputManager.GetCurrentContext() == CInputManager::CONTEXT_HELD;
             s_Seen.cinemaHidHUD = g_HUD.m_bVisible == 0 && g_pActiveCamera == &g_CinemaCamera;
             return true;
         }},
        {700,
         [](int) {
             if (Intro() == nullptr || Intro()->GetStartCinema().IsRunning() || g_HUD.m_bVisible == 0)
                 return false;
             s_Seen.playAfterCinema = g_InputManager.GetCurrentContext() == CInputManager::CONTEXT_PLAY &&
                                      g_pActiveCamera == &g_GameCamera;
             return true;
         }},
        // The guide greets the player where he arrives.
        FollowingTheGuide(120, StartTalk),
        // The player walks off mid-talk, and comes back.
        FollowingTheGuide(60,
                          [](int) {
                              StepBesideTheStop(FAR);
                              s_Seen.brokenOff = Window().m_pConversation == nullptr && Intro() != nullptr &&
                                                 Intro()->IsInterrupted();
                              return s_Seen.brokenOff;
                          }),
        FollowingTheGuide(60,
                          [](int frame) {
                              if (!StartTalk(frame))
                                  return false;
                              s_Seen.resumed = Intro()->IsResumed();
                              return true;
                          }),
        FollowingTheGuide(1200, TalkToTheEnd),
        // A resumed talk waits until the player has been away: the next talk then starts at the same stop.
        FollowingTheGuide(60,
                          [](int) {
                              StepBesideTheStop(FAR);
                              return Intro() != nullptr && !Intro()->IsTalking();
                          }),
        FollowingTheGuide(120, StartTalk),
        FollowingTheGuide(1200, TalkToTheEnd),
        // The guide walks each stop on; the player meets him there. His
        // walks are judged as he goes, and the run's last frame ends them.
        FollowingTheGuide(LAST_FRAME, StartTalk),
        FollowingTheGuide(1200, TalkToTheEnd),
        FollowingTheGuide(LAST_FRAME, StartTalk),
        FollowingTheGuide(1200, TalkToTheEnd),
        FollowingTheGuide(LAST_FRAME, StartTalk),
        FollowingTheGuide(1200, TalkToTheEnd),
        FollowingTheGuide(LAST_FRAME, StartTalk),
        FollowingTheGuide(1200, TalkToTheEnd),
        // A car may have moved him off the last stop meanwhile: he walks back
        // to it before he gives the job.
        FollowingTheGuide(LAST_FRAME,
                          [](int) {
                              const CMissionIntro* intro = Intro();
                              if (intro != nullptr) {
                                  s_Seen.stopsTalkedAt = intro->GetWaypointIndex();
                                  WatchTheJob();
                                  return false;
                              }
                              s_Seen.won = true;
                              for (size_t i = 0; i < g_MissionManager.GetMissionCount(); ++i)
                                  s_Seen.listedAtEnd.push_back(g_MissionManager.GetMission(i)->GetName());
                              return true;
                          }),
    };
    return stages;
}

ScreenState s_Play = nullptr;
int s_FrontEndFrame = 0;

// The main menu's New Game clicked, as a player clicks it; play then runs the stages.
int ClickNewGame()
{
    SetFrameTime(FRAME_MS);
    ++s_FrontEndFrame;
    const float newGame[2] = {MainMenuSpots::NEW_GAME.x, MainMenuSpots::NEW_GAME.y};
    g_InGameMouse.SetPosition(newGame);
    if (s_FrontEndFrame == 2 || s_FrontEndFrame == 3)
        PushButton(SDL_BUTTON_LEFT, s_FrontEndFrame == 2);
    FrontEndState();
    if (g_Game.GetCurrentState() == InGameState)
        g_Game.PushState(s_Play);
    else if (s_FrontEndFrame == FRONT_END_FRAMES)
        PostMessageA(g_hWnd, WM_CLOSE, 0, 0);
    return 1;
}

TEST(GameIntroTest, TheGuideWalksTheFiveStopsTalksResumesAndGivesTheJob)
{
    GameFolderCopy dir;
    s_Seen = Seen();
    int stagesEnded = 0;
    s_Play = StagedPlay(Stages(), FRAME_MS, LAST_FRAME, stagesEnded);
    s_FrontEndFrame = 0;
    EXPECT_EQ(0, RunGameScripted(ClickNewGame));
    EXPECT_EQ(static_cast<int>(Stages().size()), stagesEnded) << "every stage ran to its end";

    EXPECT_TRUE(s_Seen.cinemaHeld) << "no control while the cinema plays";
    EXPECT_TRUE(s_Seen.cinemaHidHUD);
    EXPECT_TRUE(s_Seen.playAfterCinema);
    EXPECT_EQ((std::vector<std::string>{"Greeting", "Greeting", "StartArea", "Weapons", "Truck", "Goodbye",
                                        "Goodbye"}),
              s_Seen.talks);
    for (const Walk& walk : s_Seen.walks) {
        std::cout << "The guide's walk to stop " << walk.stop + 1 << ": " << walk.frames << " frames, "
                  << walk.framesOnHisFeet << " on his feet with no car near, " << walk.framesBesideACar
                  << " beside a car, put down by a car " << walk.downs << " times, at the most "
                  << walk.longestWithoutGain << " frames without coming nearer\n";
        SCOPED_TRACE("the guide's walk to stop " + std::to_string(walk.stop + 1) + " after " +
                     std::to_string(walk.frames) + " frames");
        EXPECT_TRUE(walk.arrived) << "he reached it";
        EXPECT_LE(walk.framesOnHisFeet, walk.Allowance())
            << "on his feet with no car near within " << WALK_ON_FRAMES / FRAMES_PER_SECOND << " s, and "
            << WALK_BACK_FRAMES / FRAMES_PER_SECOND << " s more for each of the " << walk.downs
            << " times a car put him down";
        EXPECT_FALSE(walk.Stalled()) << "he came " << NEARER << " m nearer it within every "
                                     << STALLED_FRAMES / FRAMES_PER_SECOND << " s on his feet with no car near; he stood "
                                     << walk.nearest << " m from it";
    }
    EXPECT_TRUE(s_Seen.brokenOff);
    EXPECT_TRUE(s_Seen.resumed);
    EXPECT_EQ(CMissionIntro::WAYPOINT_COUNT, s_Seen.stopsTalkedAt);
    EXPECT_EQ("          You got a job!\nYou should deliver the package\n    already in the truck.",
              s_Seen.jobMessage);
    EXPECT_TRUE(s_Seen.won);
    EXPECT_NEAR(CMissionIntro::LEAVE_TIME * 1000.0f / FRAME_MS, static_cast<float>(s_Seen.leaveFrames), 2.0f);
    const std::vector<std::string>& listed = s_Seen.listedAtEnd;
    EXPECT_EQ(1, std::count(listed.begin(), listed.end(), "0")) << "mission 0 waits";
    EXPECT_EQ(0, std::count(listed.begin(), listed.end(), "Intro"));
    EXPECT_EQ(1, std::count(g_UnlockedExtras.begin(), g_UnlockedExtras.end(), "pistol"));
    const std::string log = dir.Read("log.txt");
    EXPECT_EQ(std::string::npos, log.find("Error in")) << log;
}

} // namespace
