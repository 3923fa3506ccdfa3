// The warehouse as a player plays it, on a copy of the shipped folder, in
// the town as the level loads it, its traffic, pedestrians and police on (a
// fixed seed for the draws): the mission waits at the gap in the north wall
// of the walled block; the player walks in from the north with W and the
// mouse, over the pistol lying behind the wall west of the gap, and steps
// into the circle. Then, by the keys, mouse motion and the left button
// alone, he waits behind the wall for the patrols to show at the gap, shoots
// each he sees (keeping to one until he falls, a step toward him when he
// slips out of the line), and goes on through the gap into the yard, until
// all three have fallen and "You Win!!" shows. Each kill makes him wanted;
// he walks back to his cover behind the wall and holds it, shooting the
// police his kills bring as they come into his line, and lives. Once the
// mission runs nothing but his input acts on the game. A retry there, which
// takes every weapon carried and stands him in the circle, finds the pistol
// lying a few steps away behind the wall, and he arms himself there unhurt.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "AI/AIController.h"
#include "AI/AIControllerSet.h"
#include "Actors/GameActor.h"
#include "Actors/Weapon.h"
#include "Core/StepTrace.h"
#include "Core/Utility.h"
#include "Game/Mission.h"
#include "Game/MissionManager.h"
#include "AI/AIPool.h"
#include "Core/Clock.h"
#include "Level/Level.h"
#include "Physics/Physics.h"
#include "Physics/PhysicsMath.h"
#include "platform/novodex/NxScene.h"
#include "platform/novodex/NxShape.h"
#include "support/GameFolderCopy.h"
#include "support/GameProbe.h"
#include "support/MenuSpots.h"
#include "support/PlayerHands.h"
#include "support/MissionWatch.h"
#include "support/QueuedTexts.h"
#include "support/RandomDraws.h"
#include "support/ScriptedGame.h"
#include "support/SdlEvents.h"
#include "support/StagedPlay.h"

namespace {

const uint32_t FRAME_MS = 16;
const int FRAMES_PER_SECOND = 1000 / FRAME_MS;
const int LAST_FRAME = 230 * FRAMES_PER_SECOND;
const char* const WAREHOUSE = "4";
enum { ROW_POSITION = 3 };
// The game's draws (traffic, pedestrians, the police's coming), the same
// each run: the table is filled before the game starts. With this seed the
// police the kills bring reach the player in cover and fire at him for a
// while; only that needs it: on another the fight is won all the same, but
// the police may come late, or not get a shot at him, before the run's time
// is up, and their checks say so (OwnSeedOnly).
const uint32_t SEED = 1000000000;

// The start circle at the gap; the cover behind the wall west of the gap,
// where the pistol lies; and where the walk to it begins, north of it.
const D3DXVECTOR3 WAREHOUSE_START(336.0f, 0.5f, 180.0f);
const D3DXVECTOR3 COVER(327.0f, 0.0f, 178.0f);
const D3DXVECTOR3 NORTH_OF_THE_COVER(327.0f, 0.5f, 196.0f);
// Where a patrol coming out through the gap stands, at his chest's height.
const D3DXVECTOR3 INSIDE_THE_GAP(336.0f, 1.1f, 170.0f);

// The most mouse counts a hand moves in a frame while it aims.
const int MOST_AIM_COUNTS = 10;
// Where on a foe the player aims: his chest.
const float CHEST_HEIGHT = 1.1f;
// The share of the aim's error a hand takes up in a frame: the view
// follows the mouse a frame late.
const float AIM_GAIN = 0.4f;
// A hand's reaction to a patrol coming into sight.
const int REACTION_FRAMES = FRAMES_PER_SECOND / 3;
// The left button is held while the aim is off by less than this.
const float FIRE_ANGLE = 0.02f;
// The collision groups a shot strikes.
const NxU32 SHOT_GROUPS = 0x7fff;
// After a retry, a pistol lies within this of the start: a few steps.
const float MOST_STEPS_TO_THE_PISTOL = 10.0f;
// The player's life at the start, as the shipped "Lizard" gives it.
const float FULL_LIFE = 100.0f;
// After the win the player stays out until the police come for him, then
// holds his cover until they have fired at him for this long; with the seed
// they do well within the longer time.
const int HOLD_ONCE_THEY_FIRED = 10 * FRAMES_PER_SECOND;
const int MOST_HOLD_AFTER_THE_WIN = 80 * FRAMES_PER_SECOND;

struct Seen {
    bool pistolCarried = false;
    bool started = false;
    float lowestLife = 1e9f;
    bool patrolFired = false;
    // Frames counted from the mission's start.
    PoliceWatch police;
    bool won = false;
    bool heldOn = false;
    bool retried = false;
    bool armedAfterRetry = true;
    float pistolFromStart = -1.0f;
    bool rearmed = false;
    bool pistolCovered = false;
};

Seen s_Seen;

D3DXVECTOR3 PlayerAt()
{
    return GetMatrixRow(g_PlayerActor->m_Model.m_matObject, ROW_POSITION);
}

PlayerHands s_Hands;

D3DXVECTOR3 Chest(const CGameActor& foe)
{
    return StandingPosition(foe) + D3DXVECTOR3(0.0f, CHEST_HEIGHT, 0.0f);
}

// The first body a shot from the player's camera toward `point` would
// strike, past the player's own, is `target`'s, or none short of it: no
// wall, car, nor fallen body in the way.
bool InSight(const D3DXVECTOR3& point, const CGameActor& target)
{
    const int mostBodiesPassed = 4;
    const float pastABody = 0.05f;
    D3DXVECTOR3 origin;
    D3DXVECTOR3 direction;
    g_PlayerActor->GetAimRay(&direction, &origin);
    for (int passed = 0; passed < mostBodiesPassed; ++passed) {
        const D3DXVECTOR3 line = point - origin;
        const float length = D3DXVec3Length(&line);
        D3DXVECTOR3 unit;
        D3DXVec3Normalize(&unit, &line);
        NxRaycastHit hit;
        const NxShape* shape = g_Physics.GetScene()->raycastClosestShape(
            NxRay(ToNxVec3(origin), ToNxVec3(unit)), NX_ALL_SHAPES, hit, SHOT_GROUPS, length);
        if (shape == nullptr)
            return true;
        const CCollidableObject* struck = GetLinkedObject(&shape->getActor());
        if (struck != g_PlayerActor)
            return struck == &target;
        origin = ToD3DXVector(hit.worldImpact) + unit * pastABody;
    }
    return false;
}

std::vector<CGameActor*> StandingPatrols()
{
    std::vector<CGameActor*> standing;
    if (CurrentMission() == nullptr)
        return standing;
    for (CAIControllerSet* agent : CurrentMission()->GetAgents()) {
        CGameActor* actor = agent->GetActor();
        if (actor != nullptr && actor->m_fCurrentLife > 0.0f)
            standing.push_back(actor);
    }
    return standing;
}

// The mouse swings the aim onto `point`; once `ready`, the left button is
// held while the aim is on it.
void AimAndFire(const D3DXVECTOR3& point, bool ready)
{
    AimOffset offset;
    if (!ReadAimOffset(point, offset)) {
        s_Hands.HoldButton(SDL_BUTTON_LEFT, false);
        return;
    }
    PushMotion(MouseCounts(offset.turn * AIM_GAIN, MOST_AIM_COUNTS),
               -MouseCounts(offset.pitch * AIM_GAIN, MOST_AIM_COUNTS));
    const bool onIt = ready && std::fabs(offset.turn) < FIRE_ANGLE && std::fabs(offset.pitch) < FIRE_ANGLE;
    s_Hands.HoldButton(SDL_BUTTON_LEFT, onIt);
}

// The way the player takes through the fight, and how long he waits at each
// spot for a patrol to show: first behind the wall west of the gap, where
// the patrols come through it one at a time; then at the gap's edge; then
// into the yard and down its west side, past the tower.
struct Spot {
    D3DXVECTOR3 at;
    int waitFrames;
};
const Spot ROUTE[] = {
    {COVER, 5 * FRAMES_PER_SECOND},
    {D3DXVECTOR3(333.5f, 0.0f, 176.5f), 3 * FRAMES_PER_SECOND},
    {D3DXVECTOR3(333.0f, 0.0f, 170.0f), 2 * FRAMES_PER_SECOND},
    {D3DXVECTOR3(318.0f, 0.0f, 160.0f), 0},
    {D3DXVECTOR3(316.0f, 0.0f, 140.0f), 0},
    {D3DXVECTOR3(322.0f, 0.0f, 128.0f), 60 * FRAMES_PER_SECOND},
};
const size_t ROUTE_LENGTH = sizeof(ROUTE) / sizeof(ROUTE[0]);
// Near enough a spot to wait there.
const float AT_SPOT = 1.5f;
// The player does not shoot at a foe further off than this: the tower's
// shell stops no shot, and one through it is no fair play.
const float SHOOTING_RANGE = 35.0f;

size_t s_Spot = 0;
// The player's life the frame before.
float s_LifeBefore = 0.0f;
// Frames the foe aimed at has been in sight; the first shot waits for a
// reaction.
int s_SightedFrames = 0;
// A foe out of sight this long is given up for another.
const int KEEP_A_HIDDEN_FOE_FRAMES = FRAMES_PER_SECOND;
// The player steps toward a foe out of his line no nearer than this.
const float CLOSE_IN = 2.0f;
int s_Waited = 0;

// The police on foot, still standing.
std::vector<CGameActor*> StandingPolice()
{
    std::vector<CGameActor*> standing;
    for (const std::unique_ptr<CAIControllerSet>& agent : g_pLevel->GetAIPool().GetPoliceAgents()) {
        CGameActor* actor = agent->GetActor();
        if (agent->m_u8InUse && actor != nullptr && actor->m_pCar == nullptr && actor->m_fCurrentLife > 0.0f)
            standing.push_back(actor);
    }
    return standing;
}

// The nearest of `foes` that a shot from here would reach.
CGameActor* NearestInSight(const std::vector<CGameActor*>& foes)
{
    CGameActor* nearest = nullptr;
    for (CGameActor* foe : foes) {
        const float distance = GroundDistance(StandingPosition(*foe), PlayerAt());
        if (distance > SHOOTING_RANGE || !InSight(Chest(*foe), *foe))
            continue;
        if (nearest == nullptr || distance < GroundDistance(StandingPosition(*nearest), PlayerAt()))
            nearest = foe;
    }
    return nearest;
}

// The patrols and the police on foot, still standing.
std::vector<CGameActor*> StandingFoes()
{
    std::vector<CGameActor*> foes = StandingPatrols();
    const std::vector<CGameActor*> police = StandingPolice();
    foes.insert(foes.end(), police.begin(), police.end());
    return foes;
}

// The foe the hand aims at, and the frames he has been out of its line.
CGameActor* s_Target = nullptr;
int s_TargetHiddenFrames = 0;

// The foe to aim at this frame; `inSight` says whether a shot from here
// would reach him now. A hand keeps to its foe while he stands: as the
// player turns, the camera swings round behind him, and for a frame or two
// a wall's end or a body may come between it and the foe, or another foe
// come nearer into its line; a hand that turned to whichever it saw nearest
// each frame would swing between them and never fire. Only once its foe has
// fallen, or stayed out of its line for a while, does it look for another.
CGameActor* KeepOrFindATarget(bool& inSight)
{
    const std::vector<CGameActor*> foes = StandingFoes();
    const bool standing = std::find(foes.begin(), foes.end(), s_Target) != foes.end();
    inSight = standing && GroundDistance(StandingPosition(*s_Target), PlayerAt()) <= SHOOTING_RANGE &&
              InSight(Chest(*s_Target), *s_Target);
    if (inSight) {
        s_TargetHiddenFrames = 0;
        return s_Target;
    }
    if (standing && ++s_TargetHiddenFrames < KEEP_A_HIDDEN_FOE_FRAMES)
        return s_Target;
    s_Target = NearestInSight(foes);
    s_TargetHiddenFrames = 0;
    s_SightedFrames = 0;
    inSight = s_Target != nullptr;
    return s_Target;
}

// On along the route, waiting at each spot its time; struck by a shot from
// where he sees nobody, he goes on at once.
void Advance(bool struck)
{
    const Spot& spot = ROUTE[s_Spot];
    if (!s_Hands.WalkTowards(spot.at, AT_SPOT) && s_Waited == 0 && !struck)
        return;
    if ((++s_Waited < spot.waitFrames && !struck) || s_Spot + 1 == ROUTE_LENGTH)
        return;
    ++s_Spot;
    s_Waited = 0;
}

bool APatrolFires()
{
    const std::vector<CAIControllerSet*>& patrols = CurrentMission()->GetAgents();
    return std::any_of(patrols.begin(), patrols.end(),
                       [](const CAIControllerSet* agent) { return GameProbe::FiresAtPlayer(*agent); });
}

// The foe in sight is shot at where the player stands, and one that has
// just slipped out of his line is stepped toward; true while there is one.
bool ShootAFoeInSight()
{
    s_Seen.police.Look();
    s_Seen.lowestLife = std::min(s_Seen.lowestLife, g_PlayerActor->m_fCurrentLife);
    bool inSight = false;
    CGameActor* target = KeepOrFindATarget(inSight);
    if (target == nullptr) {
        s_Hands.HoldButton(SDL_BUTTON_LEFT, false);
        return false;
    }
    if (!inSight) {
        // Out of the line for a moment (most often a wall's end between the
        // camera, swung round behind him, and the foe): a step toward the
        // foe clears it.
        s_Hands.HoldButton(SDL_BUTTON_LEFT, false);
        s_Hands.WalkTowards(StandingPosition(*target), CLOSE_IN);
    } else {
        s_Hands.StandStill();
        AimAndFire(Chest(*target), ++s_SightedFrames > REACTION_FRAMES);
    }
    return true;
}

// Until the win the player shoots what he sees, else goes on.
bool Fight(int)
{
    if (!IsMissionRunning(WAREHOUSE)) {
        s_Hands.LetGo();
        s_Seen.won = WasShown("You Win!!");
        return true;
    }
    s_Seen.patrolFired |= APatrolFires();
    const bool struck = g_PlayerActor->m_fCurrentLife < s_LifeBefore;
    s_LifeBefore = g_PlayerActor->m_fCurrentLife;
    if (!ShootAFoeInSight())
        Advance(struck);
    return false;
}

// Out of the yard through the gap to the street north of it, where the
// police drive by and see him.
const D3DXVECTOR3 OUT_TO_THE_STREET[] = {
    D3DXVECTOR3(334.0f, 0.0f, 165.0f),
    D3DXVECTOR3(336.0f, 0.0f, 177.0f),
    D3DXVECTOR3(336.0f, 0.0f, 190.0f),
};
const size_t OUT_TO_THE_STREET_LENGTH = sizeof(OUT_TO_THE_STREET) / sizeof(OUT_TO_THE_STREET[0]);
size_t s_Out = 0;

// After the win the player goes out to the street until the police come
// for him, then back to his cover behind the wall, and holds it, shooting
// the police in sight.
bool HoldCover(int frame)
{
    if (g_PlayerActor->m_fCurrentLife <= 0.0f) {
        s_Hands.LetGo();
        return true;
    }
    const PoliceWatch& police = s_Seen.police;
    const bool theyHadTheirTime = police.Fired() && police.Frames() - police.FiredAt() >= HOLD_ONCE_THEY_FIRED;
    if (theyHadTheirTime || frame + 1 >= MOST_HOLD_AFTER_THE_WIN) {
        s_Hands.LetGo();
        s_Seen.heldOn = theyHadTheirTime;
        return true;
    }
    if (ShootAFoeInSight())
        return false;
    if (s_Seen.police.Came()) {
        s_Hands.WalkTowards(COVER, AT_SPOT);
        return false;
    }
    if (s_Hands.WalkTowards(OUT_TO_THE_STREET[s_Out], AT_SPOT) && s_Out + 1 < OUT_TO_THE_STREET_LENGTH)
        ++s_Out;
    return false;
}

bool IsCarryingAPistol()
{
    const CWeapon* weapon = g_PlayerActor->GetCurrentWeapon();
    return weapon != nullptr && weapon->m_iWeaponID == WEAPON_PISTOL;
}

// The travel to the waiting mission, the walk over the pistol and the step
// into its circle: the first stages of both cases.
std::vector<PlayStage> ArriveArmed()
{
    return {
        // Travel: the mission waits, the player north of the pistol, facing it.
        {2,
         [](int) {
             g_MissionManager.CreateMission(WAREHOUSE);
             PlacePlayer(NORTH_OF_THE_COVER, COVER);
             return true;
         }},
        {20 * FRAMES_PER_SECOND,
         [](int) {
             s_Seen.pistolCarried = IsCarryingAPistol();
             return s_Hands.WalkTowards(COVER, 0.0f) || s_Seen.pistolCarried;
         }},
        {20 * FRAMES_PER_SECOND,
         [](int) {
             s_Hands.WalkTowards(WAREHOUSE_START, 0.0f);
             if (!IsMissionRunning(WAREHOUSE))
                 return false;
             s_Seen.started = true;
             s_Hands.LetGo();
             return true;
         }},
    };
}

std::vector<PlayStage> FightStages()
{
    std::vector<PlayStage> stages = ArriveArmed();
    stages.push_back({120 * FRAMES_PER_SECOND, Fight});
    stages.push_back({MOST_HOLD_AFTER_THE_WIN, HoldCover});
    return stages;
}

// Where a weapon lies: its place in the town.
D3DXVECTOR3 LyingAt(const CWeapon& weapon)
{
    return GetMatrixRow(weapon.m_matPos, ROW_POSITION);
}

// The pistol lying nearest the player; null when none lies in the town.
const CWeapon* NearestLyingPistol()
{
    const CWeapon* nearest = nullptr;
    for (const std::unique_ptr<CWeapon>& weapon : g_pLevel->GetWeapons()) {
        if (weapon->m_iWeaponID != WEAPON_PISTOL)
            continue;
        if (nearest == nullptr ||
            GroundDistance(LyingAt(*weapon), PlayerAt()) < GroundDistance(LyingAt(*nearest), PlayerAt()))
            nearest = weapon.get();
    }
    return nearest;
}

bool ClickRetry(int frame)
{
    if (!ClickAt(PausedMenuSpots::RETRY, frame))
        return false;
    s_Seen.retried = IsMissionRunning(WAREHOUSE);
    s_Seen.armedAfterRetry = g_PlayerActor->GetCurrentWeapon() != nullptr;
    const CWeapon* pistol = NearestLyingPistol();
    s_Seen.pistolFromStart = pistol != nullptr ? GroundDistance(LyingAt(*pistol), WAREHOUSE_START) : -1.0f;
    s_Seen.pistolCovered = pistol != nullptr && GameProbe::BehindAWall(INSIDE_THE_GAP, LyingAt(*pistol));
    return true;
}

// To the nearest pistol and over it.
bool Rearm(int)
{
    s_Seen.lowestLife = std::min(s_Seen.lowestLife, g_PlayerActor->m_fCurrentLife);
    const CWeapon* pistol = NearestLyingPistol();
    if (IsCarryingAPistol() || pistol == nullptr) {
        s_Hands.LetGo();
        s_Seen.rearmed = IsCarryingAPistol();
        return true;
    }
    s_Hands.WalkTowards(LyingAt(*pistol), 0.0f);
    return false;
}

std::vector<PlayStage> RetryStages()
{
    std::vector<PlayStage> stages = ArriveArmed();
    stages.push_back({FRAMES_PER_SECOND, [](int frame) { return TypeKeys({SDL_SCANCODE_ESCAPE}, frame); }});
    stages.push_back({FRAMES_PER_CLICK, ClickRetry});
    stages.push_back({10 * FRAMES_PER_SECOND, Rearm});
    return stages;
}

// Plays `stages` from a fresh start; the number of stages that ran to
// their end.
int Play(const std::vector<PlayStage>& stages)
{
    s_Seen = Seen();
    ShownTexts().clear();
    s_Hands = PlayerHands();
    s_Spot = 0;
    s_Waited = 0;
    s_Out = 0;
    s_LifeBefore = 0.0f;
    s_SightedFrames = 0;
    s_Target = nullptr;
    s_TargetHiddenFrames = 0;
    g_StepTrace = GatherShownTexts;
    PlaySeed(SEED);
    int stagesEnded = 0;
    EXPECT_EQ(0, RunGameInPlay(StagedPlay(stages, FRAME_MS, LAST_FRAME, stagesEnded)));
    g_StepTrace = nullptr;
    return stagesEnded;
}

TEST(GameWarehouseTest, ThePlayerShootsThePatrolsFromCoverAndHoldsItAgainstThePoliceHisKillsBring)
{
    GameFolderCopy dir;
    const std::vector<PlayStage> stages = FightStages();
    EXPECT_EQ(static_cast<int>(stages.size()), Play(stages)) << "every stage ran to its end";

    EXPECT_TRUE(s_Seen.pistolCarried);
    EXPECT_TRUE(s_Seen.started);
    EXPECT_TRUE(WasShown("Stop the people in the warehouse."));
    EXPECT_TRUE(s_Seen.patrolFired) << "it was a fight";
    EXPECT_TRUE(s_Seen.won);
    EXPECT_TRUE(s_Seen.police.Came()) << OwnSeedOnly() << "the police came for him";
    EXPECT_TRUE(s_Seen.police.Fired()) << OwnSeedOnly() << "and fired at him";
    EXPECT_TRUE(s_Seen.heldOn) << OwnSeedOnly() << "and had their time at him";
    EXPECT_GT(s_Seen.lowestLife, 0.0f);
    const std::string log = dir.Read("log.txt");
    EXPECT_EQ(std::string::npos, log.find("Error in")) << log;
}

TEST(GameWarehouseTest, ARetryTakesThePistolAndThePlayerArmsInCoverUnhurt)
{
    GameFolderCopy dir;
    const std::vector<PlayStage> stages = RetryStages();
    EXPECT_EQ(static_cast<int>(stages.size()), Play(stages)) << "every stage ran to its end";

    EXPECT_TRUE(s_Seen.pistolCarried);
    EXPECT_TRUE(s_Seen.retried);
    EXPECT_FALSE(s_Seen.armedAfterRetry) << "the retry reads the town again, the player's weapons cleared";
    EXPECT_GT(s_Seen.pistolFromStart, 0.0f);
    EXPECT_LT(s_Seen.pistolFromStart, MOST_STEPS_TO_THE_PISTOL);
    EXPECT_TRUE(s_Seen.pistolCovered) << "out of the patrols' line through the gap";
    EXPECT_TRUE(s_Seen.rearmed);
    EXPECT_EQ(FULL_LIFE, s_Seen.lowestLife) << "no patrol's shot found him on the way";
}

} // namespace
