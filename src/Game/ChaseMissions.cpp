/*
 * Runs the chase run and the bomb run on top of the checkpoint mission's frame. CChaseRun::Update
 * reuses the shared cinema, checkpoint and win-test frame, then the shared victory frame with
 * white text held for the subclass's win-text time, and sets every agent's chase controller idle
 * once that frame reports the win. CMission1 only shows the follow text. CMission2 reads
 * "BombTarget" entries into locked cars and kept records, shows a step text chosen by the player's
 * checkpoint index, and keeps the player at the C4 checkpoint until the C4 is carried.
 */
#include "Game/ChaseMissions.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "AI/AIControllerSet.h"
#include "Actors/GameActor.h"
#include "Actors/Weapon.h"
#include "Core/Clock.h"

namespace {

const char* const KEYWORD_BOMB_TARGET = "BombTarget";
const char* const KEYWORD_BOMB_TARGET_RADIUS = "BombTargetRadius";
const char* const KEYWORD_BOMB_TARGET_HEALTH = "BombTargetHealth";

const char* const TEXT_FOLLOW = "Follow the CheckPoints";
// The bomb run's steps, by the player's checkpoint index.
const char* const BOMB_RUN_STEPS[] = {"Get the C4", "Destroy The Car With the C4", TEXT_FOLLOW};
// The checkpoint where the C4 lies: the step of getting it.
const int32_t C4_CHECKPOINT = 0;
const float TEXT_X = 0.2f;
const float TEXT_Y = 0.2f;

bool CarriesC4(const CGameActor& actor)
{
    const std::vector<std::unique_ptr<CWeapon>>& weapons = actor.GetWeapons();
    return std::any_of(weapons.begin(), weapons.end(),
                       [](const std::unique_ptr<CWeapon>& weapon) { return weapon->m_iWeaponID == WEAPON_C4; });
}

} // namespace

int CChaseRun::Update()
{
    const float seconds = g_FrameTimer.GetFrameTime();
    // Nothing more happens while the start cinema plays or before the win, so chasers keep driving
    // until then.
    if (!RunCommonFrame(seconds) || !IsWon())
        return MISSION_RUNNING;
    const int result = RunVictory(seconds, TEXT_COLOUR, GetWinTextTime());
    // The chasers are stopped only when the closing delay has passed, not on the frame the win is
    // first seen.
    if (result == MISSION_WON)
        StopChasers();
    return result;
}

void CChaseRun::StopChasers()
{
    // Agents with no chase controller are skipped.
    for (CAIControllerSet* agent : m_Agents) {
        if (CChaseCarController* chase = agent->GetChaseController())
            chase->SetState(CChaseCarController::STATE_IDLE);
    }
}

void CMission1::ShowStep()
{
    DrawStepText(TEXT_FOLLOW, TEXT_X, TEXT_Y, TEXT_COLOUR);
}

bool CMission2::Parse(CDataBuffer& reader)
{
    // The checkpoint run's keywords are tried first; a word that is neither one of them nor
    // "BombTarget" gives false.
    if (CChaseRun::Parse(reader))
        return true;
    if (!reader.Match(KEYWORD_BOMB_TARGET))
        return false;
    // Radius and health are each tried once, in that order; one that is absent keeps its 0
    // default.
    PlaceLockedCar(reader);
    CBombTarget target;
    if (reader.Match(KEYWORD_BOMB_TARGET_RADIUS))
        target.m_fRadius = reader.GetFloat();
    if (reader.Match(KEYWORD_BOMB_TARGET_HEALTH))
        target.m_fHealth = reader.GetFloat();
    m_BombTargets.push_back(target);
    return true;
}

void CMission2::ShowStep()
{
    const CGameActor* player = GetPlayer();
    if (player == nullptr || player->m_iCheckpoint < 0)
        return;
    const size_t step = static_cast<size_t>(player->m_iCheckpoint);
    // An index past the steps shows nothing: for example, index 3 after the third checkpoint.
    // Index 1 shows "Destroy The Car With the C4".
    if (step < std::size(BOMB_RUN_STEPS))
        DrawStepText(BOMB_RUN_STEPS[step], TEXT_X, TEXT_Y, TEXT_COLOUR);
}

bool CMission2::MayPass(const CGameActor& racer) const
{
    // For example, a racer at index 0 without a C4 weapon cannot pass; at index 1 or later the C4
    // is not asked for.
    return racer.m_iCheckpoint != C4_CHECKPOINT || CarriesC4(racer);
}

void CMission2::End()
{
    CChaseRun::End();
    // Cleared here so that a restarted bomb run does not keep the targets read the time before.
    m_BombTargets.clear();
}
