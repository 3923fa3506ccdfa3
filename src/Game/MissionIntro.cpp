/*
 * The introduction mission: it holds the player's controls through its opening cinema, then leads
 * a guide agent through a fixed walk of stops, runs a conversation at each, shows the job message
 * and sends the guide off until a timer wins the mission. Update is the per-frame entry. It begins
 * the cinema once, waits while RunStartCinema reports it unfinished, ends the cinema once, then
 * dispatches on m_Step, which only moves forward: walk-and-talk, job message, leave. The talk
 * flags m_u8Talking, m_u8Interrupted and m_u8Resumed are shared by WalkAndTalk, BreakOff and
 * ClearTalk. Agents created by ReadGuide are added to the level, and End removes them.
 */
#include "Game/MissionIntro.h"

#include <string>

#include "AI/AIControllerSet.h"
#include "Actors/GameActor.h"
#include "Core/Clock.h"
#include "Display/Camera.h"
#include "Display/Font2D.h"
#include "Game/Conversation.h"
#include "Game/ConversationManager.h"
#include "Game/HUD.h"
#include "Input/Controller.h"
#include "Input/InputManager.h"
#include "Level/GameTimer.h"
#include "Level/Level.h"

namespace {

// Accepted in the start script only to be skipped: ParsePre consumes it when present and does
// nothing else with it.
const char* const KEYWORD_NORMAL_PED = "AINormalPed";
const char* const KEYWORD_PEDESTRIAN = "AIPedestrian";
const char* const KEYWORD_SPAWN_ORIENTATION = "SpawnOrientation";
const char* const KEYWORD_PLAYER_ORIENTATION = "PlayerStartOrientation";
const char* const KEYWORD_PLAYER_ANIMATION = "PlayerStartAnimation";
const char* const KEYWORD_CAMERA_ANGLE = "CameraStartAngle";
const char* const INTERRUPT_STATE = "interrupt_state";

const char* const JOB_MESSAGE = "          You got a job!\n"
                                "You should deliver the package\n"
                                "    already in the truck.";

// The stops of the walk, x and z; the guide's height is added when it starts.
const float WAYPOINTS[CMissionIntro::WAYPOINT_COUNT][2] = {
    {-56.1f, -56.2f}, {-41.55f, -54.6f}, {-35.55f, -54.6f}, {-32.3f, -58.2f}, {-25.0f, -67.4f},
};
// Where the guide walks off to once the job is given: the truck.
const float LEAVE_X = -30.2f;
const float LEAVE_Z = -83.6f;

// The model's position, not the physics body's.
D3DXVECTOR3 PositionOf(const CGameActor& actor)
{
    return actor.m_Model.m_vPosition;
}

// Drops the height and normalises. A vertical or zero vector stays zero, so in FacePlayer its dot
// product is 0, below FACING_COSINE, and a turn is started.
D3DXVECTOR3 HorizontalUnit(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 flat(v.x, 0.0f, v.z);
    if (D3DXVec3LengthSq(&flat) > 0.0f)
        D3DXVec3Normalize(&flat, &flat);
    return flat;
}

// The first three rows of a spawn matrix are its axes: each made of unit length.
D3DXMATRIX NormaliseAxes(D3DXMATRIX matrix)
{
    // Only the three axis rows are touched, so the translation row is kept. A scaled axis such as
    // (2,0,0) becomes (1,0,0). A zero row is left as it is rather than divided by zero.
    for (int row = 0; row < 3; ++row) {
        D3DXVECTOR3 axis(matrix.m[row][0], matrix.m[row][1], matrix.m[row][2]);
        if (D3DXVec3LengthSq(&axis) == 0.0f)
            continue;
        D3DXVec3Normalize(&axis, &axis);
        matrix.m[row][0] = axis.x;
        matrix.m[row][1] = axis.y;
        matrix.m[row][2] = axis.z;
    }
    return matrix;
}

void ReadSpawnOrientation(CDataBuffer& reader, CAIControllerSet& agent)
{
    // Optional: Match consumes the keyword only when it is there.
    if (reader.Match(KEYWORD_SPAWN_ORIENTATION))
        agent.m_matWorld = NormaliseAxes(reader.GetMatrix());
}

// The player in a car is where the car's seat puts it.
D3DXVECTOR3 PlayerPosition()
{
    // Row 4 of the row-major D3DX matrix holds its translation.
    const D3DXMATRIX& placement = g_PlayerActor->m_Model.m_matScaledObject;
    return D3DXVECTOR3(placement._41, placement._42, placement._43);
}

// The guide is sent walking to `target` (copied).
void Send(CNormalPedController& walker, const D3DXVECTOR3& target)
{
    walker.SetState(CNormalPedController::STATE_WALKING);
    walker.SetTarget(&target, true);
}

bool IsIdle(const CNormalPedController& walker)
{
    // A guide that has just been sent still has its change pending, so it does not read as idle
    // and is not sent again every frame.
    return walker.GetState() == CNormalPedController::STATE_IDLE && !walker.IsChangePending();
}

} // namespace

CMissionIntro::CMissionIntro()
{
    m_Message.SetFont(&g_FontVerdana13);
}

bool CMissionIntro::IsStartKeyword(const std::string& word) const
{
    return IsEqualNoCase(word.c_str(), KEYWORD_NORMAL_PED) || CMission::IsStartKeyword(word);
}

bool CMissionIntro::ParsePre(CDataBuffer& reader)
{
    reader.Match(KEYWORD_NORMAL_PED);
    return CMission::ParsePre(reader);
}

bool CMissionIntro::Parse(CDataBuffer& reader)
{
    // The base mission's keywords are tried first, and only unmatched words fall through to the
    // introduction's own.
    if (CMission::Parse(reader))
        return true;
    // Agents live in a level: without one the guide is an unknown word.
    if (g_pLevel != nullptr && reader.Match(KEYWORD_PEDESTRIAN)) {
        ReadGuide(reader);
    } else if (reader.Match(KEYWORD_PLAYER_ORIENTATION)) {
        PlacePlayer(reader.GetMatrix());
    } else if (reader.Match(KEYWORD_PLAYER_ANIMATION)) {
        SetPlayerAnimation(reader.GetString());
    } else if (reader.Match(KEYWORD_CAMERA_ANGLE)) {
        SetCameraAngle(reader.GetFloat());
    } else {
        // Any word not taken above is offered to the message text; if the text cannot load it, the
        // parse fails.
        if (!m_Message.Load(reader))
            return false;
        m_Message.SetFont(&g_FontVerdana13);
    }
    return true;
}

// The level owns the agent; a missing actor is fatal in the asset manager.
void CMissionIntro::ReadGuide(CDataBuffer& reader)
{
    // Pushed before anything is read, so the first AIPedestrian read is always GetGuide's front
    // entry.
    CAIControllerSet* agent = g_pLevel->AddAgent();
    m_Agents.push_back(agent);
    const std::string actorName = reader.GetString();
    agent->CreatePedestrian(actorName.c_str(), nullptr);
    agent->m_u8RecyclingEnabled = 0;
    agent->m_u8InUse = 1;
    agent->m_u8RecycleRequested = 0;
    agent->UsePedController();
    ReadSpawnOrientation(reader, *agent);
    CGameActor* actor = agent->GetActor();
    // Properties are read until the buffer ends or the actor rejects a word. The world matrix is
    // rebuilt before a trailing SpawnOrientation is read, so SpawnOrientation may come before or
    // after the properties.
    while (!reader.IsEndOfBuffer() && actor->ReadProperty(reader)) {
    }
    actor->m_Model.UpdateWorldMatrix();
    ReadSpawnOrientation(reader, *agent);
}

void CMissionIntro::PlacePlayer(const D3DXMATRIX& orientation) const
{
    if (g_PlayerActor == nullptr)
        return;
    // The world matrix is rebuilt from the new object matrix, and the physics pose is synced only
    // when a physics actor exists.
    g_PlayerActor->m_Model.m_matObject = orientation;
    g_PlayerActor->m_Model.UpdateWorldMatrix();
    if (g_PlayerActor->m_PhysicsObject.m_pActor != nullptr)
        g_PlayerActor->SyncPhysicsPose();
}

void CMissionIntro::SetPlayerAnimation(const std::string& name)
{
    if (g_PlayerActor != nullptr)
        g_PlayerActor->m_Model.SetAnimation(name.c_str());
}

// The follow camera is the one the player's controller hands out.
void CMissionIntro::SetCameraAngle(float angle)
{
    if (g_PlayerActor == nullptr || g_PlayerActor->m_pController == nullptr)
        return;
    if (CCamera* camera = g_PlayerActor->m_pController->GetCamera())
        camera->SetStartPitch(angle);
}

int CMissionIntro::Update()
{
    // The cinema starts on the first Update, not at parse time; the two flags make its begin and
    // end run exactly once.
    if (!m_bCinemaBegun) {
        m_bCinemaBegun = true;
        BeginCinema();
    }
    // While the cinema runs, no time is counted, no win is tested and the guide does not move.
    if (!RunStartCinema())
        return MISSION_RUNNING;
    if (!m_bCinemaEnded) {
        m_bCinemaEnded = true;
        EndCinema();
    }
    m_fElapsedTime += g_FrameTimer.GetFrameTime();
    // Tested before the step runs. When Leave sets the win in one frame, the next frame's Update
    // reports MISSION_WON.
    if (IsWon()) {
        m_u8Finished = 1;
        return MISSION_WON;
    }
    m_Message.UpdateEffects();
    m_Message.Draw();
    CAIControllerSet* guide = GetGuide();
    // Without a usable guide the mission keeps running and can never be won.
    if (guide == nullptr || guide->GetPedController() == nullptr || guide->GetActor() == nullptr)
        return MISSION_RUNNING;
    switch (m_Step) {
    case STEP_WALK_AND_TALK:
        WalkAndTalk(*guide);
        break;
    case STEP_JOB_MESSAGE:
        ShowJobMessage(*guide);
        break;
    case STEP_LEAVE:
        Leave(*guide);
        break;
    }
    return MISSION_RUNNING;
}

CMissionIntro::~CMissionIntro()
{
    ReleaseControls();
}

// The player watches: no control, no HUD, until the cinema ends.
void CMissionIntro::BeginCinema()
{
    // The layer is kept so that exactly this context is removed later.
    m_HeldContextLayer = g_InputManager.PushContext(CInputManager::CONTEXT_HELD);
    m_bControlsHeld = true;
    g_HUD.m_bVisible = 0;
    StartTalkAnew();
    m_iWaypoint = 0;
    m_Step = STEP_WALK_AND_TALK;
    CAIControllerSet* guide = GetGuide();
    if (guide == nullptr || guide->GetActor() == nullptr)
        return;
    // With ARRIVAL_RADIUS 1 the squared radius is 1; it is set only when the agent is in use.
    if (guide->m_u8InUse != 0)
        guide->GetPedController()->SetArrivalRadiusSq(ARRIVAL_RADIUS * ARRIVAL_RADIUS);
    // Every stop gets the guide's spawn height: a guide at y = 3 gives a first stop of (-56.1, 3,
    // -56.2).
    const float height = PositionOf(*guide->GetActor()).y;
    m_Waypoints.clear();
    for (const float(&stop)[2] : WAYPOINTS)
        m_Waypoints.emplace_back(stop[0], height, stop[1]);
}

// A retried introduction talks as a new one does: from the greeting, not
// from where an earlier run left the guide's conversation.
void CMissionIntro::StartTalkAnew()
{
    ClearTalk();
    // The conversation is looked up for the current time of day.
    CConversation* talk = g_ConversationManager.GetConversation(CONVERSATION, g_GameTimer.GetTimeOfDay());
    if (talk == nullptr)
        return;
    CConversationWindow& window = g_HUD.m_ConversationWindow;
    // Detached from the window first, so the window does not keep showing it in the state an
    // earlier run left.
    if (window.m_pConversation == talk)
        window.SetConversation(nullptr, false);
    talk->SetState(CConversationManager::DEFAULT_STATE);
}

// The hold comes off, and play's context under it is current again.
void CMissionIntro::EndCinema()
{
    ReleaseControls();
    g_HUD.m_bVisible = 1;
    g_pActiveCamera = &g_GameCamera;
}

// Only the hold of its own: a menu opened over it keeps its context.
void CMissionIntro::ReleaseControls()
{
    if (!m_bControlsHeld)
        return;
    m_bControlsHeld = false;
    g_InputManager.RemoveContext(m_HeldContextLayer);
    m_HeldContextLayer = CInputManager::NO_CONTEXT_LAYER;
}

void CMissionIntro::WalkAndTalk(CAIControllerSet& guide)
{
    // Also guards an index past the end of the stop list.
    if (m_iWaypoint >= static_cast<int>(m_Waypoints.size())) {
        m_Step = STEP_JOB_MESSAGE;
        return;
    }
    // Nothing else happens at a stop until the guide is within its arrival radius.
    if (!WalkTo(guide, m_Waypoints[m_iWaypoint]))
        return;
    FacePlayer(guide);
    const float distance = DistanceToPlayer(guide);
    CConversationWindow& window = g_HUD.m_ConversationWindow;
    // Starts a fresh or broken-off talk once the player is nearer than 9 m. A player at 8 m starts
    // it; at 15 m the guide waits.
    if ((m_u8Talking == 0 || m_u8Interrupted != 0) && distance < TALK_RANGE) {
        // Nothing to end: a talk broken off has been closed already.
        window.StartConversation(CONVERSATION, false);
        if (m_u8Interrupted != 0)
            m_u8Resumed = 1;
        m_u8Interrupted = 0;
        m_u8Talking = 1;
        return;
    }
    // An interrupted talk waits here until the player comes back within range.
    if (m_u8Talking == 0 || m_u8Interrupted != 0)
        return;
    // While the conversation is open, only distance matters: beyond 20 m it is broken off.
    if (window.m_pConversation != nullptr) {
        if (distance > BREAK_OFF_RANGE)
            BreakOff();
        return;
    }
    // The window has let the talk go.
    if (m_u8Resumed != 0) {
        if (distance > BREAK_OFF_RANGE)
            ClearTalk();
        return;
    }
    ClearTalk();
    MoveOn(guide);
}

void CMissionIntro::BreakOff()
{
    CConversationWindow& window = g_HUD.m_ConversationWindow;
    // Called only while the window holds a conversation, so this reference is never null.
    CConversation& talk = *window.m_pConversation;
    const ConversationBranch* branch = talk.GetCurrentBranch();
    const char* state = branch != nullptr ? talk.GetBranchProperty(branch->m_Name, INTERRUPT_STATE) : nullptr;
    // With an interrupt state, the conversation jumps to it and the window closes. Resumed is
    // cleared, so the next return counts as a resumption again.
    if (state != nullptr) {
        talk.SetState(std::string(state));
        window.SetConversation(nullptr, false);
        m_u8Interrupted = 1;
        m_u8Resumed = 0;
        return;
    }
    window.SetConversation(nullptr, true);
    // Without an interrupt state, a resumed talk broken off is cleared, so the stop starts over on
    // return; a first talk is marked interrupted.
    if (m_u8Resumed != 0)
        ClearTalk();
    else
        m_u8Interrupted = 1;
}

void CMissionIntro::MoveOn(CAIControllerSet& guide)
{
    // Past the last stop, the step moves to the job message instead of sending the guide on.
    ++m_iWaypoint;
    if (m_iWaypoint >= static_cast<int>(m_Waypoints.size())) {
        m_Step = STEP_JOB_MESSAGE;
        return;
    }
    Send(*guide.GetPedController(), m_Waypoints[m_iWaypoint]);
}

void CMissionIntro::ShowJobMessage(CAIControllerSet& guide)
{
    // Runs for a single frame: the step moves to STEP_LEAVE at its end.
    m_Message.SetString(JOB_MESSAGE);
    m_Message.SetVisible(true);
    m_Message.ResetEffects();
    m_fVictoryTime = 0.0f;
    // The guide's current height is kept so the target lies on its ground.
    m_vLeaveTarget = D3DXVECTOR3(LEAVE_X, PositionOf(*guide.GetActor()).y, LEAVE_Z);
    Send(*guide.GetPedController(), m_vLeaveTarget);
    PlayVictorySoundOnce();
    m_Step = STEP_LEAVE;
}

void CMissionIntro::Leave(CAIControllerSet& guide)
{
    if (WalkTo(guide, m_vLeaveTarget))
        FacePlayer(guide);
    // The timer runs whether or not the guide has arrived: with LEAVE_TIME 5, the win comes 5 s
    // after the job message.
    m_fVictoryTime += g_FrameTimer.GetFrameTime();
    if (m_fVictoryTime >= LEAVE_TIME)
        m_u8Won = 1;
}

// Within the walker's arrival radius of `target`; an idle guide short of it
// is sent again.
bool CMissionIntro::WalkTo(CAIControllerSet& guide, const D3DXVECTOR3& target) const
{
    CNormalPedController& walker = *guide.GetPedController();
    const D3DXVECTOR3 offset = target - PositionOf(*guide.GetActor());
    // Squared lengths are compared: with radius 1, an offset of (0.6, 0, 0.6) gives 0.72 and
    // counts as arrived.
    if (D3DXVec3LengthSq(&offset) <= walker.GetArrivalRadiusSq())
        return true;
    // Only an idle guide is sent again, so a guide already walking keeps its path.
    if (IsIdle(walker))
        Send(walker, target);
    return false;
}

// Only an idle guide starts a turn: one turn at a time.
void CMissionIntro::FacePlayer(CAIControllerSet& guide) const
{
    if (g_PlayerActor == nullptr || DistanceToPlayer(guide) >= FACE_PLAYER_RANGE)
        return;
    CNormalPedController& walker = *guide.GetPedController();
    if (!IsIdle(walker))
        return;
    const CGameActor& actor = *guide.GetActor();
    const D3DXVECTOR3 player = PlayerPosition();
    const D3DXVECTOR3 facing = HorizontalUnit(actor.m_Model.m_vFacing);
    const D3DXVECTOR3 toPlayer = HorizontalUnit(player - PositionOf(actor));
    // A dot product at or above cos 10° means the player is within 10° of the facing. A player 90°
    // off gives 0 and starts a turn.
    if (D3DXVec3Dot(&facing, &toPlayer) >= FACING_COSINE)
        return;
    // Turning overwrites the walk target; WalkTo sends the guide again once it is idle.
    walker.SetTarget(&player, true);
    walker.TurnToTarget();
}

void CMissionIntro::ClearTalk()
{
    m_u8Talking = 0;
    m_u8Interrupted = 0;
    m_u8Resumed = 0;
}

// Without a player nobody is near.
float CMissionIntro::DistanceToPlayer(const CAIControllerSet& guide) const
{
    // 40 m is beyond the break-off range, so no talk starts and an open one is broken off.
    if (g_PlayerActor == nullptr)
        return BREAK_OFF_RANGE * 2.0f;
    const D3DXVECTOR3 offset = PlayerPosition() - PositionOf(*guide.GetActor());
    return D3DXVec3Length(&offset);
}

void CMissionIntro::End()
{
    // The agents are removed only while a level exists, and the base mission's End runs after.
    if (g_pLevel != nullptr) {
        for (CAIControllerSet* agent : m_Agents)
            g_pLevel->RemoveAgent(agent);
    }
    CMission::End();
}
