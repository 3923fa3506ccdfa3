/*
 * Runs a shooting mission: the targets are the mission's spawned level objects, and the mission is
 * won once none has hull left. Each frame after the start cinema, Update hides and strips the
 * physics from destroyed targets, counts the intact ones and shows a message whenever the count
 * changes. After the win, "You Win!!" fades out before the win is reported. A single CText carries
 * every message, together with the fade added in the constructor.
 */
#include "Game/WeaponTraining.h"

#include <memory>

#include "Core/Clock.h"
#include "Display/Font2D.h"
#include "Display/TextEffect.h"
#include "Level/Level.h"

namespace {

const char* const KEYWORD_WEAPON = "Weapon";
const char* const KEYWORD_START_TEXT = "MissionStartText";
const char* const KEYWORD_PROGRESS_TEXT = "MissionProgressText";
const char* const TEXT_WIN = "You Win!!";

const D3DCOLOR WHITE = 0xFFFFFFFF;
// This is white with zero alpha, so the fade ends fully transparent.
const D3DCOLOR FADED_WHITE = 0x00FFFFFF;
const float FADE_DELAY = 2.0f;
const float FADE_DURATION = 2.0f;

} // namespace

CMissionWeaponTraining::CMissionWeaponTraining()
{
    auto fade = std::make_unique<CTextEffectFade>();
    // Every message stays fully visible for two seconds, then fades out over two more.
    fade->Setup(WHITE, FADED_WHITE, FADE_DELAY, FADE_DURATION);
    m_Message.AddEffect(std::move(fade));
    m_Message.SetFont(&g_FontVerdana13);
}

bool CMissionWeaponTraining::IsStartKeyword(const std::string& word) const
{
    // The Weapon keyword matches regardless of case.
    return IsEqualNoCase(word.c_str(), KEYWORD_WEAPON) || CMission::IsStartKeyword(word);
}

// The weapon lies in the level's list from the moment the mission is made.
bool CMissionWeaponTraining::ParsePre(CDataBuffer& reader)
{
    // With no level, the Weapon keyword is not handled here and is passed to the base parser.
    if (g_pLevel != nullptr && reader.Match(KEYWORD_WEAPON)) {
        PlaceWeapon(reader);
        return true;
    }
    return CMission::ParsePre(reader);
}

bool CMissionWeaponTraining::Parse(CDataBuffer& reader)
{
    // The base keywords are tried first. Returning false on an unknown word leaves that word to
    // the caller.
    if (CMission::Parse(reader))
        return true;
    if (reader.Match(KEYWORD_START_TEXT))
        m_StartText = reader.GetString();
    else if (reader.Match(KEYWORD_PROGRESS_TEXT))
        m_ProgressText = reader.GetString();
    else
        return false;
    return true;
}

int CMissionWeaponTraining::CountIntactTargets() const
{
    int intact = 0;
    for (const CLevelObject* target : m_SpawnedObjects)
        intact += target->m_fHull > 0.0f ? 1 : 0;
    return intact;
}

int CMissionWeaponTraining::Update()
{
    if (!RunStartCinema())
        return MISSION_RUNNING;
    m_fElapsedTime += g_FrameTimer.GetFrameTime();
    // Targets are taken down before the count so a destroyed target is hidden on the same frame it
    // stops counting.
    TakeDownDestroyedTargets();
    const int intact = CountIntactTargets();
    // The win is claimed only once, so the victory sound and "You Win!!" do not restart every
    // frame.
    if (!IsWon() && intact == 0) {
        m_u8Won = 1;
        PlayVictorySoundOnce();
        ShowMessage(TEXT_WIN);
    }
    if (IsWon())
        return RunWon();
    // m_iLastCount starts at 0. With five targets, the first frame shows the start text; after one
    // is destroyed the message reads "4" followed by the progress text.
    if (intact != m_iLastCount)
        ShowProgress(intact);
    m_Message.UpdateEffects();
    return MISSION_RUNNING;
}

// A counted crate that still stood took every later round and threw sparks
// for nothing. It is not unlinked: the level would delete a mission's object,
// and a charge stuck to it would ride a matrix that is gone.
void CMissionWeaponTraining::TakeDownDestroyedTargets()
{
    for (CLevelObject* target : m_SpawnedObjects) {
        if (target->m_fHull > 0.0f || target->m_u8Hidden)
            continue;
        target->m_u8Hidden = 1;
        target->ReleasePhysics();
    }
}

void CMissionWeaponTraining::ShowProgress(int intact)
{
    m_iLastCount = intact;
    // At the full count the start text is not reset while a message is still showing.
    if (intact < static_cast<int>(m_SpawnedObjects.size()))
        ShowMessage(std::to_string(intact) + m_ProgressText);
    else if (!m_Message.IsVisible())
        ShowMessage(m_StartText);
}

// Reported once "You Win!!" has faded.
int CMissionWeaponTraining::RunWon()
{
    m_Message.UpdateEffects();
    // Effect 0 is the fade added in the constructor. Without it, the win is reported at once.
    const CTextEffect* fade = m_Message.GetEffect(0);
    if (fade != nullptr && !fade->IsFinished())
        return MISSION_RUNNING;
    m_u8Finished = 1;
    return MISSION_WON;
}

void CMissionWeaponTraining::ShowMessage(const std::string& text)
{
    m_Message.Setup(text.c_str(), MESSAGE_X, MESSAGE_Y, WHITE, &g_FontVerdana13, true);
    // Resetting the effects restarts the fade, so each new text shows in full for the delay.
    m_Message.ResetEffects();
}

void CMissionWeaponTraining::Draw(ERenderPass pass)
{
    if (pass == RENDER_PASS_MAIN)
        m_Message.Draw();
}
