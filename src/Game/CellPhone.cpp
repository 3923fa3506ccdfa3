/*
 * A phone overlay whose textures, per-state placement, ring sound and connecting time are read
 * from a script, shown hidden, small or open. Each frame, Update runs two member-function steps.
 * m_pCallStep moves a call along whatever the phone shows, and m_pKeyStep reads keys only while
 * the phone is open. A call goes Dial, LookUpNumber, Connecting, Talk, then NextLine for each
 * line. It then goes to ShowAnswers and ChooseAnswer, which leads back to Talk, or to HangUp when
 * no answers are left. Open and Close pair the input manager's text entry through a flag, and the
 * voice stream's end callback sets m_bVoiceDone, which Talk waits on.
 */
#include "Game/CellPhone.h"

#include <algorithm>
#include <cstring>

#include "Core/AssetManager.h"
#include "Core/Clock.h"
#include "Core/DataBuffer.h"
#include "Core/FatalError.h"
#include "Core/Log.h"
#include "Core/ScriptFile.h"
#include "Core/StepTrace.h"
#include "Display/Display.h"
#include "Display/Font2D.h"
#include "Display/TextMaster.h"
#include "Display/Texture.h"
#include "Game/Conversation.h"
#include "Input/Controller.h"
#include "Input/InputManager.h"
#include "Level/GameTimer.h"
#include "Level/Level.h"
#include "Sound/Sound.h"

namespace {

const char* const KEYWORD_NAME = "Name";
const char* const KEYWORD_BACK_TEXTURE = "Back_Texture";
const char* const KEYWORD_BUTTON_TEXTURE = "Button_Texture";
const char* const KEYWORD_STATE_NUM = "StateNum";
const char* const KEYWORD_STATE_NAME = "StateName";
const char* const KEYWORD_TRANSLATION = "Translation";
const char* const KEYWORD_SCALE = "Scale";
const char* const KEYWORD_TEXT_OFFSET = "TextOffSet";
const char* const KEYWORD_RING_SOUND = "RingSound";
const char* const KEYWORD_CONNECTING_TIME = "ConnectingTime";

// These are resolved in FindActions; Released treats a negative index as an action that is never
// released.
const char* const ACTION_HIDE = "Hide_Cell";
const char* const ACTION_MIN_MAX = "MinMax_Cell";
const char* const ACTION_ENTER = "Cell_Enter";
const char* const ACTION_UP = "Cell_Enter_1";
const char* const ACTION_DOWN = "Cell_Enter_2";

// This is shown when the level's directory has no entry for the dialled number at the current time
// of day.
const char* const NO_SERVICE = "No Service...";
// What the phone's keys may type (73): the keypad's digits, the character
// keys and deletion.
const uint8_t TEXT_ENTRY_FLAGS =
    CInputManager::TEXT_KEYPAD_DIGITS | CInputManager::TEXT_CHARACTERS | CInputManager::TEXT_DELETION;
// ApplyTypedText stops the number at this many characters.
const int32_t MAX_NUMBER_LENGTH = 16;
const D3DCOLOR WHITE = 0xFFFFFFFF;
const D3DCOLOR TEXT_COLOUR = 0xFF008000;
// The chosen answer stands out from the others on the green screen.
const D3DCOLOR CHOSEN_ANSWER_COLOUR = 0xFFC00000;
// Passed to TextOut: -1 draws every glyph, and false queues the text for the frame's text pass.
const int32_t ALL_CHARACTERS = -1;
const bool QUEUED = false;
// The picture's pixels are those of a 640-pixel-wide screen.
const float VIRTUAL_SCREEN_WIDTH = 640.0f;

// A missing texture is fatal in the asset manager.
const CTexture* RequiredTexture(const std::string& name)
{
    CTexture* texture = nullptr;
    g_AssetManager.GetAsset(name, texture, true);
    return texture;
}

} // namespace

// A phone loads only once; m_bLoaded refuses a second Load until Shutdown clears it. Each pass
// tries the general words, then the state words, and skips exactly one token when neither matched.
bool CCellPhone::Load(const char* fileName)
{
    if (fileName == nullptr || m_bLoaded)
        return false;
    CScriptFile reader(fileName);
    while (!reader.IsEndOfBuffer()) {
        const bool known = ReadWord(reader, fileName);
        // The state words are read after the general ones, so words that follow a StateNum in the
        // same pass already fill the newly selected state.
        const bool stateWord = ReadStateWords(reader);
        // A word the phone does not know is passed over.
        if (!known && !stateWord)
            reader.NextToken();
    }
    FindActions();
    m_DisplayState = DISPLAY_HIDDEN;
    m_bLoaded = true;
    m_bStarted = true;
    return true;
}

bool CCellPhone::ReadWord(CDataBuffer& reader, const std::string& fileName)
{
    if (reader.Match(KEYWORD_NAME)) {
        reader.GetString();
    } else if (reader.Match(KEYWORD_BACK_TEXTURE)) {
        m_pBackTexture = RequiredTexture(reader.GetString());
    } else if (reader.Match(KEYWORD_BUTTON_TEXTURE)) {
        m_pButtonTexture = RequiredTexture(reader.GetString());
    } else if (reader.Match(KEYWORD_STATE_NUM)) {
        // A StateNum picks which display state the following StateName, Translation and Scale
        // words fill. An out-of-range number selects nothing, so those words are read and thrown
        // away.
        const int32_t state = reader.GetInteger();
        const bool valid = state >= 0 && state < DISPLAY_STATE_COUNT;
        if (!valid)
            g_Log.Write(fileName + ": no display state " + std::to_string(state) + ", its words are passed over");
        m_pSelectedState = valid ? &m_States[state] : nullptr;
    } else if (reader.Match(KEYWORD_TEXT_OFFSET)) {
        m_vTextOffset = reader.GetVector2();
    } else if (reader.Match(KEYWORD_RING_SOUND)) {
        SFX3D* sound = nullptr;
        g_AssetManager.GetAsset(reader.GetString(), sound, true);
        m_RingSound = *sound;
    } else if (reader.Match(KEYWORD_CONNECTING_TIME)) {
        m_fConnectingTime = reader.GetFloat();
    } else {
        return false;
    }
    return true;
}

bool CCellPhone::ReadStateWords(CDataBuffer& reader)
{
    // Words for a display state that does not exist are read into this.
    CellPhoneState ignored;
    // One call may read all three state words when they follow one another.
    CellPhoneState& state = m_pSelectedState != nullptr ? *m_pSelectedState : ignored;
    bool known = false;
    if (reader.Match(KEYWORD_STATE_NAME)) {
        state.m_StateName = reader.GetString();
        known = true;
    }
    if (reader.Match(KEYWORD_TRANSLATION)) {
        state.m_vTranslation = reader.GetVector2();
        known = true;
    }
    if (reader.Match(KEYWORD_SCALE)) {
        state.m_vScale = reader.GetVector2();
        known = true;
    }
    return known;
}

void CCellPhone::FindActions()
{
    m_HideAction = g_InputManager.FindAction(ACTION_HIDE, CInputManager::BUTTON_ACTION);
    m_MinMaxAction = g_InputManager.FindAction(ACTION_MIN_MAX, CInputManager::BUTTON_ACTION);
    m_EnterAction = g_InputManager.FindAction(ACTION_ENTER, CInputManager::BUTTON_ACTION);
    m_UpAction = g_InputManager.FindAction(ACTION_UP, CInputManager::BUTTON_ACTION);
    m_DownAction = g_InputManager.FindAction(ACTION_DOWN, CInputManager::BUTTON_ACTION);
}

// Close(DISPLAY_HIDDEN) also ends the text entry that an open phone began.
bool CCellPhone::Shutdown()
{
    StopRing();
    CloseVoice();
    if (m_DisplayState == DISPLAY_OPEN)
        Close(DISPLAY_HIDDEN);
    m_bLoaded = false;
    m_bStarted = false;
    return CStdInterface::Shutdown();
}

void CCellPhone::Update()
{
    TraceStep("CCellPhone::Update");
    // The ring timer counts down every frame; only Connecting reads it.
    m_fRingTimer -= g_FrameTimer.GetFrameTime();
    // The call step runs whether the phone is hidden, small or open, so a call goes on while the
    // phone is put aside.
    if (m_pCallStep != nullptr)
        (this->*m_pCallStep)();
    // Without a controller no keys are read, but the call still advances.
    if (m_pController == nullptr)
        return;
    ReadKeys();
    if (m_DisplayState == DISPLAY_OPEN && m_pKeyStep != nullptr)
        (this->*m_pKeyStep)();
}

bool CCellPhone::Released(int action) const
{
    return action >= 0 && m_pController != nullptr && IsActionReleased(m_pController->GetActionCounters(), action);
}

void CCellPhone::ReadKeys()
{
    // The hide key opens a hidden phone and hides an open or small one. Returning here keeps the
    // same frame's MinMax key from acting as well.
    if (Released(m_HideAction)) {
        if (m_DisplayState == DISPLAY_HIDDEN) {
            Open();
            // A phone shown again mid-call keeps its call's step.
            if (m_bIdle)
                m_pKeyStep = &CCellPhone::Dial;
        } else {
            Close(DISPLAY_HIDDEN);
        }
        return;
    }
    if (!Released(m_MinMaxAction))
        return;
    // MinMax switches between open and small and is ignored while the phone is hidden.
    if (m_DisplayState == DISPLAY_OPEN) {
        Close(DISPLAY_SMALL);
    } else if (m_DisplayState == DISPLAY_SMALL) {
        Open();
        // Opening the small phone gives up the call, if one goes on: its
        // ring and voice stop and the phone is free to dial again.
        if (!m_bIdle) {
            HangUp();
            return;
        }
        // An idle phone opened from small is ready to dial, with no call step left over.
        m_pCallStep = nullptr;
        m_pKeyStep = &CCellPhone::Dial;
    }
}

// The flag keeps BeginTextEntry and EndTextEntry paired, so opening an open phone begins no second
// entry.
void CCellPhone::Open()
{
    m_DisplayState = DISPLAY_OPEN;
    if (m_bTextEntryBegun)
        return;
    g_InputManager.BeginTextEntry(TEXT_ENTRY_FLAGS);
    m_bTextEntryBegun = true;
}

void CCellPhone::Close(int displayState)
{
    m_DisplayState = displayState;
    if (!m_bTextEntryBegun)
        return;
    m_bTextEntryBegun = false;
    g_InputManager.EndTextEntry();
}

// The previous conversation's ApplyChangeState runs before the result is cleared. A failed lookup
// leaves the phone idle with its steps unchanged. A found number makes the phone busy and hands
// the call to Connecting with the keys off.
bool CCellPhone::LookUpNumber(const std::string& number)
{
    if (m_DirectoryResult.m_pConversation != nullptr)
        m_DirectoryResult.m_pConversation->ApplyChangeState();
    m_DirectoryResult = CDirectoryResult();
    if (g_pLevel == nullptr)
        return false;
    if (!g_pLevel->GetPhoneDirectory().Lookup(number, g_GameTimer.GetTimeOfDay(), m_DirectoryResult))
        return false;
    m_bIdle = false;
    m_LineIndex = 0;
    m_pCallStep = &CCellPhone::Connecting;
    m_pKeyStep = nullptr;
    m_fRingTimer = m_fConnectingTime;
    return true;
}

void CCellPhone::Dial()
{
    // The first key after a message starts a fresh number instead of
    // going into the message.
    if (m_TextKind == TEXT_MESSAGE && g_InputManager.HasTypedText()) {
        m_Text.clear();
        m_Cursor = 0;
        m_TextKind = TEXT_NUMBER;
    }
    // Typed keys edit the number at the cursor, capped at MAX_NUMBER_LENGTH characters.
    g_InputManager.ApplyTypedText(m_Text, m_Cursor, MAX_NUMBER_LENGTH);
    if (!Released(m_EnterAction))
        return;
    // A new call silences what is left of the last one.
    StopRing();
    CloseVoice();
    if (LookUpNumber(m_Text))
        return;
    ShowMessage(NO_SERVICE);
}

void CCellPhone::ShowMessage(const char* message)
{
    m_Text = message;
    m_TextKind = TEXT_MESSAGE;
    m_ShownMessage = message;
    // Without the text master nothing is drawn, and no font is to be made.
    if (g_TextMaster.IsEnabled() && m_pBackTexture != nullptr)
        WordWrapString(m_ShownMessage, g_TextMaster.GetFont(g_FontVerdana13), 0.0f, ScreenTextWidth());
}

// The ring starts once, guarded by m_bRinging, and plays until the timer runs out; a
// ConnectingTime of 3 rings for about three seconds of frames.
void CCellPhone::Connecting()
{
    if (!m_bRinging) {
        m_RingSound.Play();
        m_bRinging = true;
    }
    if (m_fRingTimer > 0.0f)
        return;
    StopRing();
    m_pCallStep = &CCellPhone::Talk;
    m_pKeyStep = nullptr;
}

// Talk waits for the previous voice to end. It then shows line m_LineIndex and plays that line's
// voice, and hands over to NextLine. Without a conversation, NextLine goes straight on to
// ShowAnswers.
void CCellPhone::Talk()
{
    if (!m_bVoiceDone)
        return;
    if (CConversation* conversation = m_DirectoryResult.m_pConversation) {
        m_pCurrentEntry = nullptr;
        m_Text = conversation->GetOutputText(m_LineIndex, &m_pCurrentEntry);
        m_TextKind = TEXT_CALL;
        PlayVoice(m_pCurrentEntry);
    }
    m_pCallStep = nullptr;
    m_pKeyStep = &CCellPhone::NextLine;
}

void CCellPhone::NextLine()
{
    if (!Released(m_EnterAction))
        return;
    CloseVoice();
    ++m_LineIndex;
    // This is set even when no voice was open, so the next Talk does not wait.
    m_bVoiceDone = true;
    m_pKeyStep = nullptr;
    const CConversation* conversation = m_DirectoryResult.m_pConversation;
    const bool moreLines = conversation != nullptr && m_LineIndex < conversation->GetOutputCount();
    m_pCallStep = moreLines ? &CCellPhone::Talk : &CCellPhone::ShowAnswers;
}

// When there are no answers, the phone hangs up on the next frame through the call step.
void CCellPhone::ShowAnswers()
{
    const CConversation* conversation = m_DirectoryResult.m_pConversation;
    const uint32_t count = conversation != nullptr ? conversation->GetInputCount() : 0;
    if (count == 0) {
        m_pCallStep = &CCellPhone::HangUp;
        m_LineIndex = 0;
        m_pKeyStep = nullptr;
        return;
    }
    m_Text.clear();
    m_TextKind = TEXT_CALL;
    for (uint32_t answer = 0; answer < count; ++answer)
        m_Text += std::string(conversation->GetInputText(answer)) + "\n";
    m_pCallStep = nullptr;
    m_pKeyStep = &CCellPhone::ChooseAnswer;
    SelectAnswer(0);
    // A single answer is spoken at once. With several answers, the chosen one is spoken only once
    // Enter picks it.
    if (count == 1) {
        m_pCurrentEntry = nullptr;
        conversation->GetInputText(0, &m_pCurrentEntry);
        PlayVoice(m_pCurrentEntry);
    }
}

void CCellPhone::ChooseAnswer()
{
    CConversation* conversation = m_DirectoryResult.m_pConversation;
    const uint32_t count = conversation != nullptr ? conversation->GetInputCount() : 0;
    if (Released(m_EnterAction)) {
        if (count > 1) {
            m_pCurrentEntry = nullptr;
            conversation->GetInputText(m_LineIndex, &m_pCurrentEntry);
            PlayVoice(m_pCurrentEntry);
        }
        if (conversation != nullptr)
            conversation->ChooseInput(m_LineIndex);
        m_pCallStep = &CCellPhone::Talk;
        m_pKeyStep = nullptr;
        m_LineIndex = 0;
    } else if (Released(m_UpAction)) {
        if (m_LineIndex > 0)
            SelectAnswer(m_LineIndex - 1);
    } else if (Released(m_DownAction)) {
        if (m_LineIndex + 1 < count)
            SelectAnswer(m_LineIndex + 1);
    }
}

// The answers drawn in two parts: the chosen one alone, led by the line
// breaks that put it where it stands among them, and the others with its
// lines left empty. Built once per choice, so that drawing allocates nothing.
void CCellPhone::SelectAnswer(uint32_t index)
{
    m_LineIndex = index;
    m_ChosenAnswerText.clear();
    m_OtherAnswersText.clear();
    const CConversation* conversation = m_DirectoryResult.m_pConversation;
    const uint32_t count = conversation != nullptr ? conversation->GetInputCount() : 0;
    // Worked example: answers A, B and C of one line each with B chosen give a chosen text of
    // "\nB" and an other-answers text of "A\n\nC\n". B therefore falls on the second line in its
    // own colour, where the other text leaves a blank.
    for (uint32_t answer = 0; answer < count; ++answer) {
        const char* text = conversation->GetInputText(answer);
        // Its own line breaks (a script's "`n") and the one after it.
        const size_t lines = static_cast<size_t>(std::count(text, text + std::strlen(text), '\n')) + 1;
        if (answer == index) {
            m_ChosenAnswerText += text;
            m_OtherAnswersText.append(lines, '\n');
            continue;
        }
        m_OtherAnswersText += text;
        m_OtherAnswersText += '\n';
        if (answer < index)
            m_ChosenAnswerText.append(lines, '\n');
    }
}

// HangUp returns the phone to idle: sounds stopped, an empty number with the typed keys cleared,
// and Dial as the key step.
void CCellPhone::HangUp()
{
    StopRing();
    CloseVoice();
    m_Text.clear();
    m_Cursor = 0;
    m_TextKind = TEXT_NUMBER;
    g_InputManager.ClearTypedText();
    m_pCallStep = nullptr;
    m_pKeyStep = &CCellPhone::Dial;
    m_bIdle = true;
}

void CCellPhone::PutAway()
{
    if (!m_bIdle)
        HangUp();
    Close(DISPLAY_HIDDEN);
}

// The previous stream is closed first. m_bVoiceDone turns false only when a stream actually
// opened, so a voice that cannot play never holds Talk back.
void CCellPhone::PlayVoice(const StringTableEntry* entry)
{
    if (entry == nullptr || entry->m_Sound.empty())
        return;
    CloseVoice();
    m_pVoice = g_Sound.PlayStream(entry->m_Sound.c_str(), &CCellPhone::VoiceEnded, this);
    if (m_pVoice != nullptr)
        m_bVoiceDone = false;
}

void CCellPhone::CloseVoice()
{
    if (m_pVoice == nullptr)
        return;
    g_Sound.CloseStream(m_pVoice);
    m_pVoice = nullptr;
    m_bVoiceDone = true;
}

void CCellPhone::StopRing()
{
    if (!m_bRinging)
        return;
    m_RingSound.Stop();
    m_bRinging = false;
}

// The sound library calls this at the stream's end with the phone passed as user data in
// PlayVoice.
signed char CCellPhone::VoiceEnded(FSOUND_STREAM*, void*, int, void* userData)
{
    static_cast<CCellPhone*>(userData)->m_bVoiceDone = true;
    return TRUE;
}

void CCellPhone::Draw()
{
    TraceStep("CCellPhone::Draw");
    // Each shown state draws the back picture with its own translation and scale, and only the
    // open state adds text.
    if (m_DisplayState == DISPLAY_HIDDEN || m_pBackTexture == nullptr)
        return;
    const CellPhoneState& state = m_States[m_DisplayState];
    DrawSprite(m_pBackTexture->GetTexture(), state.m_vTranslation, state.m_vScale, nullptr, 0.0f, nullptr, WHITE);
    if (m_DisplayState != DISPLAY_OPEN || m_Text.empty())
        return;
    // Text is placed from the open state's translation, so the text offset is relative to the open
    // picture.
    const D3DXVECTOR2 position = m_vTextOffset + m_States[DISPLAY_OPEN].m_vTranslation;
    // The number called stays on the screen while it rings.
    if (m_TextKind == TEXT_NUMBER) {
        DrawScreenText(VisibleNumber(), position, TEXT_COLOUR);
        return;
    }
    if (m_TextKind == TEXT_MESSAGE) {
        DrawScreenText(m_ShownMessage.c_str(), position, TEXT_COLOUR);
        return;
    }
    if (m_pKeyStep != &CCellPhone::ChooseAnswer) {
        DrawScreenText(m_Text.c_str(), position, TEXT_COLOUR);
        return;
    }
    // As the conversation window shows its answers: the chosen one in a colour of its own.
    DrawScreenText(m_OtherAnswersText.c_str(), position, TEXT_COLOUR);
    DrawScreenText(m_ChosenAnswerText.c_str(), position, CHOSEN_ANSWER_COLOUR);
}

// As a phone's screen does, a number too long for it shows its last digits,
// the ones just typed.
const char* CCellPhone::VisibleNumber() const
{
    // Without the text master nothing is drawn, and no font is to be made.
    if (!g_TextMaster.IsEnabled())
        return m_Text.c_str();
    const CFont2D* font = g_TextMaster.GetFont(g_FontVerdana13);
    const float room = ScreenTextWidth();
    const char* shown = m_Text.c_str();
    // Leading characters are dropped until the rest fits, so a 16-digit number on a narrow screen
    // shows its last digits.
    while (*shown != '\0' && font->GetTextWidth(shown) > room)
        ++shown;
    return shown;
}

// The text keeps the margin on the right that its offset gives it on the left.
float CCellPhone::ScreenTextWidth() const
{
    // This gives the width as a fraction of the screen: a 320-pixel texture at scale 1 gives 0.5,
    // and a text offset of 0.05 leaves 0.4.
    const float pictureWidth =
        static_cast<float>(m_pBackTexture->GetWidth()) * m_States[DISPLAY_OPEN].m_vScale.x / VIRTUAL_SCREEN_WIDTH;
    return pictureWidth - 2.0f * m_vTextOffset.x;
}

void CCellPhone::DrawScreenText(const char* text, const D3DXVECTOR2& position, D3DCOLOR colour)
{
    // The text is queued for the text pass, which draws it after the phone's sprite.
    g_TextMaster.TextOut(text, position.x, position.y, colour, &g_FontVerdana13, ALL_CHARACTERS, QUEUED);
}
