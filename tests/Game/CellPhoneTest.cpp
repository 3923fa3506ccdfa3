/*
 * Tests CCellPhone in two parts. The first part covers loading its look from
 * Scripts/CellPhone.txt: display states, textures, ring sound and connecting time, and the fatal
 * errors for missing data. The second part, in CellPhoneCallTest, drives calls frame by frame. The
 * fixture sets a steady 125 ms frame, a game hour and g_pLevel, whose phone directory ListNumber
 * loads. A ScriptedController feeds button releases and g_InputManager feeds typed digits to
 * Update. RecordingFSound logs the ring and voice calls, so tests can count them and end a voice
 * stream at will. A phone must be loaded, and then given the controller, before it is updated.
 */
#include "Game/CellPhone.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Display/Display.h"
#include "Display/TextMaster.h"
#include "Display/Texture.h"
#include "Game/Conversation.h"
#include "Game/ScriptFolderFixture.h"
#include "Input/InputManager.h"
#include "Level/GameTimer.h"
#include "Level/Level.h"
#include "Sound/RecordingFSound.h"
#include "support/FatalTrap.h"
#include "support/ScriptedController.h"
#include "support/SteadyFrames.h"

namespace {

const char* const PHONE_SCRIPT = "Scripts/CellPhone.txt";

// The textures "Back" and "Button" and the sound "Ring" filed.
class CellPhoneTest : public ScriptFolderFixture {
protected:
    CellPhoneTest()
    {
        // Filed under these exact names, since asset lookups are matched by case, as the "back"
        // case below shows.
        File(new CTexture(), "Back");
        File(new CTexture(), "Button");
        File(new SFX3D(), "Ring");
    }
};

// Words in any order and any case; the state words set the state selected
// last; a word the phone does not know is passed over.
TEST_F(CellPhoneTest, LoadReadsTheLookOfEachDisplayStateAndHidesThePhone)
{
    // StateNum 0 fills DISPLAY_SMALL and StateNum 1 fills DISPLAY_OPEN. Vibrate is not a phone
    // word and is skipped.
    m_Dir.Write(PHONE_SCRIPT, "Name \"Player's phone\"\n"
                              "StateNum 1 StateName Open Translation 0.8 0.6 Scale 1 1\n"
                              "back_texture Back\nButton_Texture Button\nVibrate 3\n"
                              "StateNum 0 scale 0.5 0.25 statename Small translation 0.9 0.8\n"
                              "RingSound Ring\nConnectingTime 2.5\nTextOffSet 0.0125 0.0167\n");
    CCellPhone phone;
    ASSERT_TRUE(phone.Load(PHONE_SCRIPT));
    EXPECT_TRUE(phone.IsLoaded());
    // Loading leaves the phone hidden, and no script state is written into DISPLAY_HIDDEN.
    EXPECT_EQ(CCellPhone::DISPLAY_HIDDEN, phone.GetDisplayState());

    const CellPhoneState& small = phone.GetState(CCellPhone::DISPLAY_SMALL);
    EXPECT_EQ("Small", small.m_StateName);
    EXPECT_EQ(D3DXVECTOR2(0.9f, 0.8f), small.m_vTranslation);
    EXPECT_EQ(D3DXVECTOR2(0.5f, 0.25f), small.m_vScale);
    const CellPhoneState& open = phone.GetState(CCellPhone::DISPLAY_OPEN);
    EXPECT_EQ("Open", open.m_StateName);
    EXPECT_EQ(D3DXVECTOR2(0.8f, 0.6f), open.m_vTranslation);
    EXPECT_EQ(D3DXVECTOR2(1.0f, 1.0f), open.m_vScale);
    EXPECT_EQ("", phone.GetState(CCellPhone::DISPLAY_HIDDEN).m_StateName);

    EXPECT_EQ(Filed<CTexture>("Back"), phone.GetBackTexture());
    EXPECT_EQ(Filed<CTexture>("Button"), phone.GetButtonTexture());
    // The phone holds a copy of the filed sound, so it is compared by name and not by pointer.
    EXPECT_EQ("Ring", phone.GetRingSound().GetName()) << "a copy of the sound effect";
    EXPECT_FLOAT_EQ(2.5f, phone.GetConnectingTime());
    EXPECT_EQ(D3DXVECTOR2(0.0125f, 0.0167f), phone.GetTextOffset());
}

TEST_F(CellPhoneTest, LoadsOnceUntilShutDownAndShutsDownTwiceQuietly)
{
    m_Dir.Write(PHONE_SCRIPT, "ConnectingTime 1\n");
    CCellPhone phone;
    // A null path fails without marking the phone loaded.
    EXPECT_FALSE(phone.Load(nullptr));
    EXPECT_FALSE(phone.IsLoaded());
    ASSERT_TRUE(phone.Load(PHONE_SCRIPT));
    m_Dir.Write(PHONE_SCRIPT, "ConnectingTime 2\n");
    // The file now says 2, but a loaded phone refuses the load, so the value read first stays in
    // place.
    EXPECT_FALSE(phone.Load(PHONE_SCRIPT)) << "a second load does nothing";
    EXPECT_FLOAT_EQ(1.0f, phone.GetConnectingTime());

    phone.Shutdown();
    phone.Shutdown();
    EXPECT_FALSE(phone.IsLoaded());
    // After a Shutdown, which may be repeated, the phone loads again and reads the file as it is
    // now.
    EXPECT_TRUE(phone.Load(PHONE_SCRIPT));
    EXPECT_FLOAT_EQ(2.0f, phone.GetConnectingTime());
}

TEST_F(CellPhoneTest, WordsForADisplayStateThatDoesNotExistArePassedOver)
{
    // States 3 and -1 are out of range. Every word after them up to the next StateNum is dropped,
    // and each is noted in the log.
    m_Dir.Write(PHONE_SCRIPT, "StateNum 0 StateName Small\nStateNum 3 StateName Huge Scale 9 9\n"
                              "StateNum -1 Translation 7 7\nConnectingTime 4\n");
    CCellPhone phone;
    ASSERT_TRUE(phone.Load(PHONE_SCRIPT));
    for (int state = 0; state < CCellPhone::DISPLAY_STATE_COUNT; ++state) {
        EXPECT_NE("Huge", phone.GetState(state).m_StateName);
        // No state gets Scale 9 9 or Translation 7 7; the valid states had none of their own, so
        // every one stays at zero.
        EXPECT_EQ(D3DXVECTOR2(0, 0), phone.GetState(state).m_vScale);
        EXPECT_EQ(D3DXVECTOR2(0, 0), phone.GetState(state).m_vTranslation);
    }
    EXPECT_EQ("Small", phone.GetState(CCellPhone::DISPLAY_SMALL).m_StateName);
    EXPECT_FLOAT_EQ(4.0f, phone.GetConnectingTime());
    const std::string log = ReadLog();
    EXPECT_NE(std::string::npos, log.find("no display state 3")) << log;
    EXPECT_NE(std::string::npos, log.find("no display state -1")) << log;
}

TEST_F(CellPhoneTest, AMissingScriptTextureOrSoundStopsTheGame)
{
    CCellPhone phone;
    // Every fatal message ends with a newline and the script's path.
    const std::string inScript = std::string("\nin ") + PHONE_SCRIPT;
    // No script has been written yet, so the file cannot be read into the buffer.
    EXPECT_FATAL(phone.Load(PHONE_SCRIPT), "Unable to initialize data buffer" + inScript);
    // The keyword is matched in any case, but the asset name "back" is not, so the filed "Back" is
    // not found.
    m_Dir.Write(PHONE_SCRIPT, "Back_Texture back\n");
    EXPECT_FATAL(phone.Load(PHONE_SCRIPT), "Unable to find asset \"back\" of type <CTexture>" + inScript);
    m_Dir.Write(PHONE_SCRIPT, "RingSound Bell\n");
    EXPECT_FATAL(phone.Load(PHONE_SCRIPT), "Unable to find asset \"Bell\" of type <SFX3D>" + inScript);
    // A load stopped by a fatal error leaves the phone unloaded.
    EXPECT_FALSE(phone.IsLoaded());
}

// The phone's calls. The conversation manager keeps every script it reads
// for the rest of the run, so each test's script has a name of its own.
const char* const NUMBERS = "PhoneNumbers.txt";
const char* const NUMBER = "5550100";
// 125 ms frames: three seconds are 24 of them, without rounding.
const uint32_t FRAME_MILLISECONDS = 125;
// 3 seconds of connecting time at 125 ms a frame: 3000 / 125 = 24.
const int RING_FRAMES = 24;
// PHONE_LOOK rings for 3 seconds. NO_RING_LOOK connects at once, so a call is already talking
// after two frames.
const char* const PHONE_LOOK = "Back_Texture Back RingSound Ring ConnectingTime 3\n";
const char* const NO_RING_LOOK = "Back_Texture Back RingSound Ring ConnectingTime 0\n";
// Two lines (the first spoken), three answers (the last spoken) leading on.
const char* const DEPOT_CALL = "[StringTable]\n"
                               "0 \"Depot here.\" sound Hello.wav\n"
                               "1 \"Got a job.\"\n"
                               "2 Yes\n3 No\n4 Maybe sound Maybe.wav\n"
                               "5 \"Call back.\"\n"
                               "[Conversations]\ntime 8:00 - 20:00\n"
                               "state STATE_DEFAULT initial_branch Hello\n"
                               "branch Hello output 0 output 1 input 2 goto Bye input 3 goto Bye input 4 goto Later\n"
                               "branch Later output 5\n"
                               "branch Bye output 2\n";

class CellPhoneCallTest : public CellPhoneTest {
protected:
    void SetUp() override
    {
        // The context depth is read after the reset, so tests check the phone's effect as depth
        // relative to this base.
        g_InputManager.Reset();
        m_BaseDepth = g_InputManager.GetContextDepth();
        SetSteadyFrameTime(FRAME_MILLISECONDS);
        SetHour(12);
        g_pLevel = &m_Level;
        // g_pLevel points at the fixture's level, whose phone directory the phone searches when a
        // number is entered.
        m_Controller.Start();
    }

    void TearDown() override
    {
        // The phone is shut down first so it gives back its input context before the manager is
        // reset. g_pLevel is cleared so it does not point at m_Level once the fixture is gone.
        m_Phone.Shutdown();
        g_pLevel = nullptr;
        g_InputManager.Reset();
    }

    static void SetHour(int hour)
    {
        // The timer is set in minutes, so hour 12 is 720.
        g_GameTimer.SetTime(static_cast<float>(hour * 60));
        g_GameTimer.Advance(0.0f);
    }

    void LoadPhone(const char* look)
    {
        m_Dir.Write(PHONE_SCRIPT, look);
        ASSERT_TRUE(m_Phone.Load(PHONE_SCRIPT));
        // The phone reads its button releases from this controller, set again after every load.
        m_Phone.m_pController = &m_Controller;
    }

    // NUMBER leads to `script`, written with `text`.
    void ListNumber(const char* script, const char* text)
    {
        m_Dir.Write(script, text);
        // The directory file maps NUMBER to `script`. It is reloaded on each call, so the latest
        // script wins.
        m_Dir.Write(NUMBERS, std::string(NUMBER) + " " + script + "\n");
        ASSERT_TRUE(m_Level.GetPhoneDirectory().Load(NUMBERS));
    }

    // One update with `action` let go, then the keys are idle again.
    void Press(const char* action)
    {
        // The release counts for one Update only; clearing the actions afterwards keeps it from
        // firing again in later frames.
        m_Controller.Release(g_InputManager.FindAction(action, CInputManager::BUTTON_ACTION));
        m_Phone.Update();
        m_Controller.ClearActions();
    }

    void Frames(int count)
    {
        for (int frame = 0; frame < count; ++frame)
            m_Phone.Update();
    }

    // Opens the hidden phone, types `number` and presses Cell_Enter.
    void Dial(const char* number)
    {
        // Hide_Cell opens a hidden phone, but from the small phone it hides it, so callers must
        // start hidden or open.
        if (m_Phone.GetDisplayState() != CCellPhone::DISPLAY_OPEN)
            Press("Hide_Cell");
        // Digits go through the input manager's typed text. One Update moves them into the phone's
        // text before Cell_Enter submits the number.
        for (const char* digit = number; *digit != '\0'; ++digit)
            g_InputManager.TranslateTypedKey(std::string(1, *digit).c_str());
        m_Phone.Update();
        Press("Cell_Enter");
    }

    // Frames until the ring ends; how many it took.
    int RingFrames()
    {
        int frames = 0;
        // Counts updates while the call is connecting. The cap of 1000 ends the loop if the ring
        // never stops.
        while (m_Phone.GetCallStep() == &CCellPhone::Connecting && frames < 1000) {
            m_Phone.Update();
            ++frames;
        }
        return frames;
    }

    // True when the phone waits for a number: the dial key step, no call step and idle.
    bool IsDialling() const
    {
        return m_Phone.GetKeyStep() == &CCellPhone::Dial && m_Phone.GetCallStep() == nullptr && m_Phone.IsIdle();
    }

    // Declared first, so it is built before and destroyed after the phone whose sound calls it
    // records.
    RecordingFSound m_Sound;
    ScriptedController m_Controller;
    CLevel m_Level;
    CCellPhone m_Phone;
    size_t m_BaseDepth = 0;
};

struct KeyCase {
    // H for Hide_Cell, C for MinMax_Cell, from the hidden phone.
    const char* keys;
    int displayState;
};

// Hide_Cell moves between hidden and open, and from small it hides. MinMax_Cell moves between open
// and small and does nothing while hidden. For example, "HCHH" goes open, small, hidden, open.
const KeyCase KEY_CASES[] = {
    {"", CCellPhone::DISPLAY_HIDDEN},    {"C", CCellPhone::DISPLAY_HIDDEN},  {"H", CCellPhone::DISPLAY_OPEN},
    {"HH", CCellPhone::DISPLAY_HIDDEN},  {"HC", CCellPhone::DISPLAY_SMALL},  {"HCC", CCellPhone::DISPLAY_OPEN},
    {"HCH", CCellPhone::DISPLAY_HIDDEN}, {"HCCC", CCellPhone::DISPLAY_SMALL}, {"HCCH", CCellPhone::DISPLAY_HIDDEN},
    {"HCHH", CCellPhone::DISPLAY_OPEN},
};

// Only the open phone holds the text context, one level of it, and an open
// phone always dials when no call goes on.
TEST_F(CellPhoneCallTest, HideAndMinMaxMoveBetweenTheDisplayStatesAndPairTheTextEntry)
{
    for (const KeyCase& c : KEY_CASES) {
        SCOPED_TRACE(std::string("keys \"") + c.keys + "\"");
        // Each case uses a fresh phone on the shared controller and input manager, and ends with a
        // Shutdown that must restore the play context at the base depth.
        CCellPhone phone;
        m_Dir.Write(PHONE_SCRIPT, PHONE_LOOK);
        ASSERT_TRUE(phone.Load(PHONE_SCRIPT));
        phone.m_pController = &m_Controller;
        for (const char* key = c.keys; *key != '\0'; ++key) {
            m_Controller.Release(g_InputManager.FindAction(*key == 'H' ? "Hide_Cell" : "MinMax_Cell",
                                                           CInputManager::BUTTON_ACTION));
            phone.Update();
            m_Controller.ClearActions();
        }
        EXPECT_EQ(c.displayState, phone.GetDisplayState());
        const bool open = c.displayState == CCellPhone::DISPLAY_OPEN;
        EXPECT_EQ(open ? CInputManager::CONTEXT_TEXT : CInputManager::CONTEXT_PLAY,
                  g_InputManager.GetCurrentContext());
        EXPECT_EQ(m_BaseDepth + (open ? 1 : 0), g_InputManager.GetContextDepth());
        if (open) {
            EXPECT_EQ(&CCellPhone::Dial, phone.GetKeyStep());
        }
        phone.Shutdown();
        EXPECT_EQ(CInputManager::CONTEXT_PLAY, g_InputManager.GetCurrentContext());
        EXPECT_EQ(m_BaseDepth, g_InputManager.GetContextDepth());
    }
}

// Game over pushes the menu over the open phone; hiding the phone then must
// not pop the menu's context, and takes out its own from under it.
TEST_F(CellPhoneCallTest, ClosingUnderAMenuLeavesTheMenusContext)
{
    LoadPhone(PHONE_LOOK);
    Press("Hide_Cell");
    // The menu's context goes on top of the phone's text context, which is then one level below
    // it.
    g_InputManager.PushContext(CInputManager::CONTEXT_MENU);
    Press("Hide_Cell");
    EXPECT_EQ(CCellPhone::DISPLAY_HIDDEN, m_Phone.GetDisplayState());
    EXPECT_EQ(CInputManager::CONTEXT_MENU, g_InputManager.GetCurrentContext());
    EXPECT_EQ(m_BaseDepth + 1, g_InputManager.GetContextDepth());
    g_InputManager.PopContext();
    EXPECT_EQ(CInputManager::CONTEXT_PLAY, g_InputManager.GetCurrentContext()) << "not the phone's";
}

// Rings once for the connecting time, pages the lines with Cell_Enter, waits
// for a spoken answer, and hangs up at a branch without answers.
TEST_F(CellPhoneCallTest, ACallRingsTalksTakesAnAnswerAndHangsUp)
{
    LoadPhone(PHONE_LOOK);
    ListNumber("PhoneDepot.txt", DEPOT_CALL);
    Dial(NUMBER);
    EXPECT_EQ(&CCellPhone::Connecting, m_Phone.GetCallStep());
    EXPECT_FALSE(m_Phone.IsIdle());
    // Clears the sound log of the dialling, so only the ring's calls are counted.
    m_Sound.TakeCalls();

    EXPECT_EQ(RING_FRAMES, RingFrames()) << "three seconds of frame time";
    EXPECT_EQ(NUMBER, m_Phone.GetText()) << "no line before the ring ends";
    const std::vector<std::string> ring = m_Sound.TakeCalls();
    EXPECT_EQ(1, RecordingFSound::CountCalls(ring, "PlaySoundEx")) << "rings once";
    EXPECT_EQ(1, RecordingFSound::CountCalls(ring, "StopSound")) << "and stops when the call connects";
    EXPECT_FALSE(m_Phone.IsRinging());

    m_Phone.Update();
    EXPECT_EQ("Depot here.", m_Phone.GetText());
    ASSERT_NE(nullptr, m_Phone.GetVoice());
    EXPECT_EQ(1, m_Sound.TakeCallCount("Stream_Open"));
    Frames(3);
    EXPECT_EQ("Depot here.", m_Phone.GetText()) << "a line waits for Cell_Enter";
    Press("Cell_Enter");
    m_Phone.Update();
    EXPECT_EQ("Got a job.", m_Phone.GetText());
    EXPECT_EQ(nullptr, m_Phone.GetVoice());
    EXPECT_EQ(1, m_Sound.TakeCallCount("Stream_Close")) << "the last line's voice closed";
    Press("Cell_Enter");
    m_Phone.Update();
    // At a branch's answers every answer shows, each followed by a newline, and the key step turns
    // to choosing.
    EXPECT_EQ("Yes\nNo\nMaybe\n", m_Phone.GetText());
    EXPECT_EQ(&CCellPhone::ChooseAnswer, m_Phone.GetKeyStep());

    // Cell_Enter_1 moves the choice up and Cell_Enter_2 moves it down. The index stays within 0 to
    // 2 for the three answers.
    for (int press = 0; press < 2; ++press)
        Press("Cell_Enter_1");
    EXPECT_EQ(0u, m_Phone.GetLineIndex()) << "not above the first answer";
    for (int press = 0; press < 5; ++press)
        Press("Cell_Enter_2");
    EXPECT_EQ(2u, m_Phone.GetLineIndex()) << "not below the last answer";

    // Index 2 is Maybe, which leads to Later and is spoken from Maybe.wav.
    Press("Cell_Enter");
    EXPECT_EQ("Later", m_Phone.GetDirectoryResult().m_pConversation->GetCurrentBranch()->m_Name);
    FSOUND_STREAM* const answer = m_Phone.GetVoice();
    ASSERT_NE(nullptr, answer) << "the chosen answer is spoken";
    Frames(3);
    EXPECT_EQ("Yes\nNo\nMaybe\n", m_Phone.GetText()) << "the partner waits for the answer's voice";
    // Only when the recorder ends the answer's stream does the next update show the partner's
    // line.
    ASSERT_TRUE(m_Sound.EndStream(answer));
    m_Phone.Update();
    EXPECT_EQ("Call back.", m_Phone.GetText());

    // Cell_Enter on the last line of a branch without answers hangs up. The 7 typed just after is
    // dropped, and the text and typed buffer stay empty.
    Press("Cell_Enter");
    g_InputManager.TranslateTypedKey("7");
    Frames(2);
    EXPECT_EQ("", m_Phone.GetText());
    EXPECT_STREQ("", g_InputManager.GetTypedText());
    EXPECT_TRUE(IsDialling());
}

// An answer alone is spoken as soon as it shows, and leads on once spoken.
TEST_F(CellPhoneCallTest, ASingleAnswerIsSpokenAtOnce)
{
    LoadPhone(NO_RING_LOOK);
    ListNumber("PhoneSingle.txt", "[StringTable]\n0 Hello\n1 Bye sound Bye.wav\n2 Gone\n"
                                  "[Conversations]\ntime 8:00 - 20:00\nstate STATE_DEFAULT initial_branch A\n"
                                  "branch A output 0 input 1 goto B\nbranch B output 2\n");
    Dial(NUMBER);
    Frames(2);
    EXPECT_EQ("Hello", m_Phone.GetText());
    m_Sound.TakeCalls();
    Press("Cell_Enter");
    m_Phone.Update();
    // The single answer shows and its Bye.wav stream opens in the same update, with no key press
    // to choose it.
    EXPECT_EQ("Bye\n", m_Phone.GetText());
    EXPECT_EQ(1, m_Sound.TakeCallCount("Stream_Open"));
    ASSERT_NE(nullptr, m_Phone.GetVoice());
    EXPECT_FALSE(m_Phone.IsVoiceDone());
    // A second Cell_Enter opens no second stream, and the text waits until the voice ends.
    Press("Cell_Enter");
    EXPECT_EQ(0, m_Sound.TakeCallCount("Stream_Open")) << "spoken once";
    m_Phone.Update();
    EXPECT_EQ("Bye\n", m_Phone.GetText());
    ASSERT_TRUE(m_Sound.EndStream(m_Phone.GetVoice()));
    m_Phone.Update();
    EXPECT_EQ("Gone", m_Phone.GetText());
}

struct UnknownCase {
    const char* what;
    const char* dialled;
    int hour;
    bool level;
    // Keys typed over the message, one update each, and the number they make.
    std::vector<const char*> keys;
    const char* number;
};

const UnknownCase UNKNOWN_CASES[] = {
    {"a number not listed", "5550199", 12, true, {"5", "6"}, "56"},
    {"no level", NUMBER, 12, false, {"BACKSPACE"}, ""},
    {"no conversation at the hour", NUMBER, 6, true, {"9"}, "9"},
};

TEST_F(CellPhoneCallTest, AnUnknownNumberFindsNoServiceAndKeepsDialling)
{
    LoadPhone(PHONE_LOOK);
    ListNumber("PhoneUnknown.txt", DEPOT_CALL);
    for (const UnknownCase& c : UNKNOWN_CASES) {
        SCOPED_TRACE(c.what);
        SetHour(c.hour);
        g_pLevel = c.level ? &m_Level : nullptr;
        // Each case hangs up first, so a call or message from the case before does not carry over.
        m_Phone.HangUp();
        m_Sound.TakeCalls();
        Dial(c.dialled);
        EXPECT_EQ("No Service...", m_Phone.GetText());
        // The size check holds the message to exactly these 13 characters, with no newline or
        // number left in it.
        EXPECT_EQ(13u, m_Phone.GetText().size());
        EXPECT_TRUE(IsDialling());
        EXPECT_EQ(nullptr, m_Phone.GetDirectoryResult().m_pConversation);
        Frames(2);
        EXPECT_EQ(0, m_Sound.TakeCallCount("PlaySoundEx")) << "no ring";

        // The first key after the message starts a fresh number.
        for (const char* key : c.keys) {
            g_InputManager.TranslateTypedKey(key);
            m_Phone.Update();
        }
        EXPECT_EQ(c.number, m_Phone.GetText());
    }
}

// Opening the small phone mid-call gives the call up, ringing or talking:
// the ring and the voice stop, and the phone dials a fresh number.
TEST_F(CellPhoneCallTest, OpeningTheSmallPhoneGivesTheCallUpAndFreesThePhone)
{
    struct Case {
        const char* what;
        const char* look;
        const char* stops;
    };
    const Case cases[] = {
        {"ringing", PHONE_LOOK, "StopSound"},
        {"talking", NO_RING_LOOK, "Stream_Close"},
    };
    ListNumber("PhoneGivenUp.txt", DEPOT_CALL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case loads again, which works because the case before ended with Shutdown, and a
        // loaded phone refuses a load.
        LoadPhone(c.look);
        Dial(NUMBER);
        Frames(2);
        ASSERT_FALSE(m_Phone.IsIdle());
        // The first MinMax_Cell turns the open phone small. The sound log is then cleared, so only
        // the calls from reopening it are counted.
        Press("MinMax_Cell");
        m_Sound.TakeCalls();
        Press("MinMax_Cell");
        EXPECT_EQ(CCellPhone::DISPLAY_OPEN, m_Phone.GetDisplayState());
        // Reopening stops one sound: the ring while connecting, or the open voice stream while
        // talking.
        EXPECT_EQ(1, m_Sound.TakeCallCount(c.stops));
        EXPECT_FALSE(m_Phone.IsRinging());
        EXPECT_EQ(nullptr, m_Phone.GetVoice());
        EXPECT_TRUE(IsDialling());
        EXPECT_EQ("", m_Phone.GetText());

        Dial(NUMBER);
        EXPECT_EQ(&CCellPhone::Connecting, m_Phone.GetCallStep()) << "free to call again";
        m_Phone.HangUp();
        m_Phone.Shutdown();
    }
}

// The next lookup ends the last call's conversation with its change_state.
TEST_F(CellPhoneCallTest, TheNextLookupEndsThePreviousConversation)
{
    LoadPhone(NO_RING_LOOK);
    // Branch A moves the conversation to state AFTER, whose initial branch B shows the other line.
    ListNumber("PhoneStates.txt", "[StringTable]\n0 First\n1 Again\n"
                                  "[Conversations]\ntime 8:00 - 20:00\n"
                                  "state STATE_DEFAULT initial_branch A\nstate AFTER initial_branch B\n"
                                  "branch A output 0 change_state AFTER\nbranch B output 1\n");
    Dial(NUMBER);
    Frames(2);
    EXPECT_EQ("First", m_Phone.GetText());
    // Cell_Enter on A's only line hangs up, since A has no answers. The state change is then
    // applied at the next lookup, on the second dial.
    Press("Cell_Enter");
    Frames(2);
    ASSERT_TRUE(IsDialling());
    Dial(NUMBER);
    Frames(2);
    EXPECT_EQ("Again", m_Phone.GetText());
}

// A hidden phone talks on and draws nothing.
TEST_F(CellPhoneCallTest, AHiddenPhoneGoesOnWithItsCallAndDrawsNothing)
{
    LoadPhone(NO_RING_LOOK);
    ListNumber("PhoneHidden.txt", DEPOT_CALL);
    Dial(NUMBER);
    Press("Hide_Cell");
    Frames(2);
    EXPECT_EQ(CCellPhone::DISPLAY_HIDDEN, m_Phone.GetDisplayState());
    EXPECT_EQ("Depot here.", m_Phone.GetText());
    // Static so the capture-free lambda below can count the sprite draws without capturing
    // anything.
    static int s_Sprites;
    s_Sprites = 0;
    SetSpriteDrawObserver([](const SpriteDraw&) { ++s_Sprites; });
    // Text output is enabled so any text the phone queued would show in the queue count.
    g_TextMaster.Enable();
    m_Phone.Draw();
    // The observer is removed before the checks, so a failure cannot leave it hooked for later
    // tests.
    SetSpriteDrawObserver(nullptr);
    EXPECT_EQ(0, s_Sprites);
    EXPECT_EQ(0u, g_TextMaster.GetQueueCount());
    g_TextMaster.Reset();
}

// Shutdown silences the ring and the voice and gives the input back.
TEST_F(CellPhoneCallTest, ShutdownMidCallStopsTheRingAndVoiceAndEndsTheTextEntry)
{
    LoadPhone(PHONE_LOOK);
    ListNumber("PhoneShutdown.txt", DEPOT_CALL);
    Dial(NUMBER);
    // Two frames are far short of the 24 the ring takes, so the phone is still ringing.
    Frames(2);
    ASSERT_TRUE(m_Phone.IsRinging());
    m_Sound.TakeCalls();
    m_Phone.Shutdown();
    EXPECT_EQ(1, m_Sound.TakeCallCount("StopSound"));
    EXPECT_FALSE(m_Phone.IsRinging());
    EXPECT_EQ(CInputManager::CONTEXT_PLAY, g_InputManager.GetCurrentContext());
    EXPECT_EQ(m_BaseDepth, g_InputManager.GetContextDepth());

    LoadPhone(NO_RING_LOOK);
    // Reloading works after the Shutdown. HangUp clears any call left over before dialling again.
    m_Phone.HangUp();
    Dial(NUMBER);
    Frames(2);
    ASSERT_NE(nullptr, m_Phone.GetVoice());
    m_Sound.TakeCalls();
    m_Phone.Shutdown();
    EXPECT_EQ(1, m_Sound.TakeCallCount("Stream_Close"));
    EXPECT_EQ(nullptr, m_Phone.GetVoice());
    EXPECT_EQ(m_BaseDepth, g_InputManager.GetContextDepth());
}

} // namespace
