// The console on a key-state buffer of the test's own: opening and closing,
// editing and history, the parser and the dispatcher's output, console
// scripts and the handlers that need neither a player nor a scene.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Actors/Car.h"
#include "Actors/CarColorTable.h"
#include "Actors/GameActor.h"
#include "Console/Console.h"
#include "Console/ConsoleCommands.h"
#include "Console/ConsoleLines.h"
#include "Console/FullKeyboard.h"
#include "Core/Game.h"
#include "Core/Log.h"
#include "Display/Camera.h"
#include "Input/InputManager.h"
#include "Level/FixedFrameTime.h"
#include "Level/GameTimer.h"
#include "Level/Level.h"
#include "Physics/Physics.h"
#include "Sound/Sound.h"
#include "platform/dinput/DInput.h"
#include "platform/win32/Windows.h"
#include "support/TempDir.h"

namespace {

// Never a multiple of the toggle's cooldown.
const float FRAME = 0.035f;
// A DirectInput key state byte marks a key as down by its high bit.
const BYTE DOWN = 0x80;
typedef ConsoleLines Lines;

class ConsoleTest : public ::testing::Test {
protected:
    // m_Dir is declared before m_Cwd, so the temporary folder exists before the working directory
    // moves into it, and the log opened here is written inside it.
    ConsoleTest() : m_Cwd(m_Dir.Path()) { g_Log.Open("log.txt"); }
    ~ConsoleTest() override { g_Log.Shutdown(); }

    // Every global the commands can change is saved here for TearDown to put back.
    void SetUp() override
    {
        m_Keyboard.SetStateBuffer(m_Keys);
        // The console reads the key states through m_Keyboard, which reads them from m_Keys.
        m_Console.Init(nullptr, m_Keys, &m_Keyboard);
        m_TimeRatio = g_GameTimer.GetTimeRatio();
        m_DebugFlags = g_Game.m_DebugFlags;
        m_PhysicsOn = g_Physics.IsEnabled();
        m_TimeScale = g_Physics.GetTimeScale();
        m_Context = g_InputManager.GetCurrentContext();
        // Before the level: no level, no paint table, no player, no camera.
        m_Level = g_pLevel;
        m_Paints = CCarColorTable::CurrentForEditing();
        m_Player = g_PlayerActor;
        m_Camera = g_pActiveCamera;
        g_pLevel = nullptr;
        CCarColorTable::SetCurrent(nullptr);
        g_PlayerActor = nullptr;
        g_pActiveCamera = nullptr;
    }
    void TearDown() override
    {
        g_GameTimer.SetTimeRatio(m_TimeRatio);
        g_Game.m_DebugFlags = m_DebugFlags;
        g_Physics.SetEnabled(m_PhysicsOn);
        g_Physics.SetTimeScale(m_TimeScale);
        // Pops whatever a test pushed until the saved context is current again.
        while (g_InputManager.GetCurrentContext() != m_Context)
            g_InputManager.PopContext();
        g_pLevel = m_Level;
        CCarColorTable::SetCurrent(m_Paints);
        g_PlayerActor = m_Player;
        g_pActiveCamera = m_Camera;
    }

    void Frame()
    {
        // The keyboard is updated first, so the console sees this frame's presses.
        m_Keyboard.Update(FRAME);
        m_Console.Update(FRAME);
    }
    void Tap(int key)
    {
        // Down for one frame and up for the next, so each tap takes two frames of 0.035 s.
        m_Keys[key] = DOWN;
        Frame();
        m_Keys[key] = 0;
        Frame();
    }
    void Open()
    {
        Tap(DIK_GRAVE);
        ASSERT_TRUE(m_Console.IsOpen());
    }
    // The toggle key held until the console closes, at its cooldown's end.
    void Close()
    {
        m_Keys[DIK_GRAVE] = DOWN;
        // Forty frames are 1.4 s, well past the 0.6 s cooldown.
        for (int frame = 0; frame < 40 && m_Console.IsOpen(); ++frame)
            Frame();
        m_Keys[DIK_GRAVE] = 0;
    }
    // The output from its first line to the current one.
    Lines Output() const
    {
        // Index 0 through the current line, the fresh one included.
        const CLineRing& output = m_Console.GetOutput();
        Lines lines;
        for (int32_t i = 0; i <= output.GetCurrentIndex(); ++i)
            lines.push_back(output.Line(i));
        return lines;
    }
    // The lines a run wrote, from its echo to the fresh line.
    Lines Run(const char* line) { return RunConsoleLine(m_Console, line); }

    TempDir m_Dir;
    ScopedWorkingDir m_Cwd;
    BYTE m_Keys[CFullKeyboard::KEY_COUNT] = {};
    CFullKeyboard m_Keyboard;
    CConsole m_Console;
    float m_TimeRatio = 0.0f;
    uint32_t m_DebugFlags = 0;
    bool m_PhysicsOn = true;
    float m_TimeScale = 0.0f;
    int m_Context = 0;
    CLevel* m_Level = nullptr;
    CCarColorTable* m_Paints = nullptr;
    CGameActor* m_Player = nullptr;
    CCamera* m_Camera = nullptr;
};

TEST_F(ConsoleTest, HoldingTheToggleKeyOpensAtOnceClosesAfterTheCooldownAndOpensAgain)
{
    // Play is pushed first, so the console's hold shows over it and closing returns to it.
    g_InputManager.PushContext(CInputManager::CONTEXT_PLAY);
    m_Keys[DIK_GRAVE] = DOWN;
    std::vector<int> changes;
    bool open = false;
    // The key stays down for all 40 frames; 17 frames are 0.595 s, just short of the cooldown.
    for (int frame = 1; frame <= 40; ++frame) {
        Frame();
        if (m_Console.IsOpen() != open) {
            open = m_Console.IsOpen();
            changes.push_back(frame);
            // While open the console holds the input; once closed, play is current again.
            EXPECT_EQ(open ? CInputManager::CONTEXT_HELD : CInputManager::CONTEXT_PLAY,
                      g_InputManager.GetCurrentContext())
                << "frame " << frame;
        }
    }
    // 0.6 s is over after 18 frames of 0.035 s.
    EXPECT_EQ((std::vector<int>{1, 19, 37}), changes);
    EXPECT_EQ(Lines{""}, Output()) << "the grave accent types nothing";
}

// Game over opens its menu while the console is down: closing the console
// must leave the menu its context, and the menu's own pop must then give
// back the context from before the console.
TEST_F(ConsoleTest, ClosingTakesOnlyItsOwnContextWhenAMenuOpenedOverIt)
{
    g_InputManager.PushContext(CInputManager::CONTEXT_PLAY);
    Open();
    g_InputManager.PushContext(CInputManager::CONTEXT_MENU);
    // Closing while a menu context sits above the console's hold.
    Close();
    ASSERT_FALSE(m_Console.IsOpen());
    EXPECT_EQ(CInputManager::CONTEXT_MENU, g_InputManager.GetCurrentContext());
    g_InputManager.PopContext();
    EXPECT_EQ(CInputManager::CONTEXT_PLAY, g_InputManager.GetCurrentContext());
    g_InputManager.PopContext();
}

// Opened over a menu (game over), the console leaves the menu its context,
// and so its clicks; once the menu has gone back to play it holds the input
// again, and closing takes only its own hold.
TEST_F(ConsoleTest, AMenuUnderTheConsoleKeepsItsContextUntilItGoesBackToPlay)
{
    g_InputManager.PushContext(CInputManager::CONTEXT_PLAY);
    g_InputManager.PushContext(CInputManager::CONTEXT_MENU);
    // The console opens over the menu context and does not take it.
    Open();
    EXPECT_EQ(CInputManager::CONTEXT_MENU, g_InputManager.GetCurrentContext());
    g_InputManager.PopContext();
    // Once the menu is popped back to play, the next frame gives the console its hold.
    Frame();
    EXPECT_EQ(CInputManager::CONTEXT_HELD, g_InputManager.GetCurrentContext());
    Close();
    ASSERT_FALSE(m_Console.IsOpen());
    EXPECT_EQ(CInputManager::CONTEXT_PLAY, g_InputManager.GetCurrentContext());
    g_InputManager.PopContext();
}

TEST_F(ConsoleTest, NothingIsTypedWhileClosed)
{
    // Letters and Enter typed while the console is closed leave the output alone.
    Tap(DIK_A);
    Tap(DIK_RETURN);
    EXPECT_EQ(Lines{""}, Output());
}

TEST_F(ConsoleTest, ATypedLineRunsOnEnterAndStaysAsItsEcho)
{
    Open();
    Tap(DIK_RETURN);
    EXPECT_EQ(Lines{""}, Output()) << "an empty line does nothing";
    // Nor does the empty line enter the history, whose index stays 0.
    EXPECT_EQ(0, m_Console.GetHistory().GetCurrentIndex());

    // Typed in lowercase: "tet", two Lefts to column 1, "s" inserted ("tset", column 2), three
    // Rights that stop at the end (column 4), then one Left to column 3.
    for (int key : {DIK_T, DIK_E, DIK_T, DIK_LEFT, DIK_LEFT, DIK_S, DIK_RIGHT, DIK_RIGHT, DIK_RIGHT, DIK_LEFT})
        Tap(key);
    EXPECT_EQ("tset", m_Console.GetOutput().Line(0));
    EXPECT_EQ(3, m_Console.GetOutput().m_Column);
    Tap(DIK_RETURN);
    // The echo, the result, and the fresh line.
    EXPECT_EQ((Lines{"tset", "Invalid command", ""}), Output());
    EXPECT_EQ("tset", m_Console.GetHistory().Line(0));
}

// The lines are the letters of the top rows, one a line.
TEST_F(ConsoleTest, TheHistoryKeepsTheLastLinesAndUpFromTheFreshSlotRecallsTheLast)
{
    // 21 lines go in. Up from the fresh slot recalls "x" and 18 more reach "e", so 19 lines are
    // kept and the first two are lost.
    const int keys[] = {DIK_Q, DIK_W, DIK_E, DIK_R, DIK_T, DIK_Y, DIK_U, DIK_I, DIK_O, DIK_P, DIK_A,
                        DIK_S, DIK_D, DIK_F, DIK_G, DIK_H, DIK_J, DIK_K, DIK_L, DIK_Z, DIK_X};
    Open();
    for (int key : keys) {
        Tap(key);
        Tap(DIK_RETURN);
    }
    const CLineRing& output = m_Console.GetOutput();
    Tap(DIK_UP);
    EXPECT_EQ("x", output.Current());
    // The cursor stands after the recalled line's one letter.
    EXPECT_EQ(1, output.m_Column);
    for (int i = 0; i < 18; ++i)
        Tap(DIK_UP);
    EXPECT_EQ("e", output.Current()) << "the oldest kept";
    Tap(DIK_UP);
    EXPECT_EQ("", output.Current()) << "\"q\" and \"w\" were overwritten";
    Tap(DIK_DOWN);
    EXPECT_EQ("e", output.Current());
}

TEST_F(ConsoleTest, TheDispatcherWritesItsResultsVerbatim)
{
    // A command that always fails, for the "SET FAILS" row.
    m_Console.AddCommand("FAILS", []() { return false; });
    struct Case {
        const char* line;
        Lines output;
    };
    // Each row is the whole output of one line, word for word. Some failures print no echo; others
    // print the echo, then the handler's own lines, such as No player while no player is set, and
    // then the result.
    const Case cases[] = {
        {"set timeratio 0.5", {"set timeratio 0.5", "TIMERATIO set successfully", ""}},
        {"SET NOSUCHTHING 1", {"Invalid command", ""}},
        {"SET TIMERATIO", {"Invalid float", ""}},
        {"SET DEBUGMODE XYZ", {"Invalid integar", ""}},
        {"SET TIME 14", {"Invalid time", ""}},
        {"SET FAILS", {"Function returned false", ""}},
        {"SET SETSPEED 0", {"SET SETSPEED 0", "Function returned false", ""}},
        {"SET AI SPAWN PED", {"SET AI SPAWN PED", "**Invalid AI SPAWN PED type**", "Function returned false", ""}},
        {"SET TEST", {"SET TEST", "TEST set successfully", ""}},
        {"TEST", {"TEST", "Invalid command", ""}},
        {"TAKE PICTURE", {"TAKE PICTURE", "Invalid command", ""}},
        {"TAKE SCREENSHOT", {"TAKE SCREENSHOT", "Screenshot failed", ""}},
        {"SET PLAYER MESH LIZARD", {"SET PLAYER MESH LIZARD", "Invalid command", ""}},
        {"SET PLAYER HAT", {"SET PLAYER HAT", "Invalid command", ""}},
        {"SET", {"Invalid command", ""}},
        {"SET DISPLAYMODE 0, 0 ,640", {"Invalid Display Mode", ""}},
        {"SET GRAVITY 0 -9.8 0", {"SET GRAVITY 0 -9.8 0", "Simulator does not exist", "Function returned false", ""}},
        {"SET GETPHYSICINFO", {"SET GETPHYSICINFO", "Simulator does not exist", "GETPHYSICINFO set successfully", ""}},
        {"SET SETHEALTH 50", {"SET SETHEALTH 50", "No player", "Function returned false", ""}},
        {"SET GETPOS", {"SET GETPOS", "No player", "Function returned false", ""}},
        {"SET SETPOS 1 2 3", {"SET SETPOS 1 2 3", "No player", "Function returned false", ""}},
        {"SET SETPOS 1 2", {"SET SETPOS 1 2", "Function returned false", ""}},
        {"SET SETWARNING 2", {"SET SETWARNING 2", "No player", "Function returned false", ""}},
        {"SET SETCONTROLLER", {"SET SETCONTROLLER", "No player", "Function returned false", ""}},
        {"SET SETCONTROLLER 0", {"SET SETCONTROLLER 0", "**Invalid AI ENTITY Index**", "Function returned false", ""}},
        {"SET GETCAMERAINFO", {"SET GETCAMERAINFO", "Camera does not exist.", "GETCAMERAINFO set successfully", ""}},
        {"SET SICK", {"SET SICK", "Invalid integer", "Function returned false", ""}},
        {"SET SPAWN", {"SET SPAWN", "**Invalid SPAWN Command**", "Function returned false", ""}},
        {"SET SPAWN CAR BUGGY", {"SET SPAWN CAR BUGGY", "No level loaded", "Function returned false", ""}},
        {"SET SPAWN BOX 1 2 3", {"SET SPAWN BOX 1 2 3", "No level loaded", "Function returned false", ""}},
        {"SET ADDCOLOR", {"SET ADDCOLOR", "No level loaded", "Function returned false", ""}},
        {"SET SAVECOLORS", {"SET SAVECOLORS", "No level loaded", "Function returned false", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.output, Run(c.line));
    }
    // Only the first row set the ratio; the failing rows left it at 0.5.
    EXPECT_FLOAT_EQ(0.5f, g_GameTimer.GetTimeRatio());
}

TEST_F(ConsoleTest, VariablesAreWrittenInTheirOwnType)
{
    struct Case {
        const char* line;
        uint32_t debugFlags;
    };
    // DEBUGMODE follows ParseInt's rows: hex, octal, 12 from "12AB", 0 from "ABC", and all 32
    // bits.
    const Case cases[] = {
        {"SET DEBUGMODE 0X1F", 31}, {"SET DEBUGMODE 017", 15}, {"SET DEBUGMODE 12AB", 12},
        {"SET DEBUGMODE ABC", 0},   {"SET DEBUGMODE 0XFFFFFFFF", 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        m_Console.RunLine(c.line);
        EXPECT_EQ(c.debugFlags, g_Game.m_DebugFlags);
    }

    m_Console.RunLine("SET SICK 0X22");
    EXPECT_EQ(0x22u, g_Game.m_DebugFlags) << "the same word as DEBUGMODE";
    m_Console.RunLine("SET CONSOLECOLOR 0X800000FF");
    EXPECT_EQ(0x800000FFu, m_Console.GetColour());
    // "ABC" is read as 0, as ParseFloat does, so the ratio becomes 0.
    m_Console.RunLine("SET TIMERATIO ABC");
    EXPECT_EQ(0.0f, g_GameTimer.GetTimeRatio());

    // Year and days are set so the test can see SET TIME clear them.
    g_GameTimer.m_Year = 3;
    g_GameTimer.m_Days = 4;
    m_Console.RunLine("SET TIME 14:30");
    EXPECT_EQ(0, g_GameTimer.m_Year);
    EXPECT_EQ(0, g_GameTimer.m_Days);
    EXPECT_EQ(14, g_GameTimer.m_Hour);
    EXPECT_EQ(30, g_GameTimer.m_Minute);
    m_Console.RunLine("SET TIME 25:00");
    EXPECT_EQ(14, g_GameTimer.m_Hour) << "no such hour";
}

// A ratio of NaN, an infinity or one below zero would stop the clock for
// good; the largest one leaves it running, and at 1 again it runs as ever.
TEST_F(ConsoleTest, TimeRatioRefusesNoFiniteNumberAndTheClockRunsOnAfterAHugeOne)
{
    m_Console.RunLine("SET TIMERATIO 1");
    // Each of these prints Invalid float and leaves the ratio at 1.
    const char* const refused[] = {"SET TIMERATIO NAN",   "SET TIMERATIO INF",   "SET TIMERATIO -INFINITY",
                                   "SET TIMERATIO 1E999", "SET TIMERATIO -1E30", "SET TIMERATIO -0.5"};
    for (const char* line : refused) {
        SCOPED_TRACE(line);
        EXPECT_EQ((Lines{"Invalid float", ""}), Run(line));
        EXPECT_EQ(1.0f, g_GameTimer.GetTimeRatio());
    }

    // Every timer update below spans half a second of frame time.
    const FixedFrameTime halfSecond(500);
    m_Console.RunLine("SET TIMERATIO 1E30");
    // One update at the huge ratio, then back to 1; the seconds must still be a value within one
    // minute.
    g_GameTimer.Update();
    m_Console.RunLine("SET TIMERATIO 1");
    const float seconds = g_GameTimer.m_fSeconds;
    ASSERT_GE(seconds, 0.0f);
    ASSERT_LT(seconds, 60.0f);
    const int32_t minute = g_GameTimer.m_Minute;
    g_GameTimer.Update();
    // The half second may carry: 59.7 s goes to 0.2 s of the next minute, while 30.0 s simply goes
    // to 30.5 s.
    const bool carried = seconds + 0.5f >= 60.0f;
    EXPECT_FLOAT_EQ(carried ? seconds - 59.5f : seconds + 0.5f, g_GameTimer.m_fSeconds);
    EXPECT_EQ(carried ? (minute + 1) % 60 : minute, g_GameTimer.m_Minute);
}

// After a ratio that was refused, the time set is a clock that runs.
TEST_F(ConsoleTest, TheTimeSetRunsOnAfterARefusedRatio)
{
    const FixedFrameTime halfSecond(500);
    // 120 half seconds make one minute, so 14:30 runs to 14:31 with the seconds back at 0.
    const int halfSecondsInAMinute = 120;
    m_Console.RunLine("SET TIMERATIO 1");
    // Refused, so the ratio stays at 1.
    m_Console.RunLine("SET TIMERATIO -1E30");
    g_GameTimer.Update();
    m_Console.RunLine("SET TIME 14:30");
    for (int frame = 0; frame < halfSecondsInAMinute; ++frame)
        g_GameTimer.Update();
    EXPECT_EQ(14, g_GameTimer.m_Hour);
    EXPECT_EQ(31, g_GameTimer.m_Minute);
    EXPECT_NEAR(0.0f, g_GameTimer.m_fSeconds, 1e-3f);
}

TEST_F(ConsoleTest, PhysicsZeroStopsSteppingAndLeavesTheTimeScale)
{
    g_Physics.SetTimeScale(1.25f);
    m_Console.RunLine("SET PHYSICS 0");
    EXPECT_FALSE(g_Physics.IsEnabled());
    // The scale survives stepping being switched off.
    EXPECT_FLOAT_EQ(1.25f, g_Physics.GetTimeScale());
    m_Console.RunLine("SET PHYSICS 7");
    EXPECT_TRUE(g_Physics.IsEnabled());
}

// Past about 66 even a frame of a millisecond asks for more steps than the
// scene takes, so no frame could use the scale.
TEST_F(ConsoleTest, SetSpeedTakesOnlyAScaleAboveZeroThatAFrameCanUse)
{
    struct Case {
        const char* line;
        float scale;
    };
    // A refused value leaves the last accepted scale: 2 until 0.5 is accepted, then 0.5 until 66
    // is.
    const Case cases[] = {
        {"SET SETSPEED 2", 2.0f},    {"SET SETSPEED 0", 2.0f},   {"SET SETSPEED -1", 2.0f},
        {"SET SETSPEED", 2.0f},      {"SET SETSPEED NAN", 2.0f}, {"SET SETSPEED 0.5", 0.5f},
        {"SET SETSPEED 1E30", 0.5f}, {"SET SETSPEED 67", 0.5f},  {"SET SETSPEED 66", 66.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        m_Console.RunLine(c.line);
        EXPECT_FLOAT_EQ(c.scale, g_Physics.GetTimeScale());
    }
}

TEST_F(ConsoleTest, SetVolumeSetsBothVolumesWithinTheLibrarysRange)
{
    // Without a number the command fails.
    EXPECT_EQ((Lines{"SET SETVOLUME", "Function returned false", ""}), Run("SET SETVOLUME"));
    m_Console.RunLine("SET SETVOLUME 100");
    // One number sets both volumes.
    EXPECT_EQ(100, g_Sound.GetSfxVolume());
    EXPECT_EQ(100, g_Sound.GetMusicVolume());
    m_Console.RunLine("SET SETVOLUME 999");
    // 999 is clamped to the largest volume.
    EXPECT_EQ(CSound::MAX_VOLUME, g_Sound.GetSfxVolume());
    EXPECT_EQ(CSound::MAX_VOLUME, g_Sound.GetMusicVolume());
}

TEST_F(ConsoleTest, GetSoundCountsThePlayingChannels)
{
    // No sound plays in the test, so the count is 0.
    EXPECT_EQ((Lines{"SET GETSOUND", "Number Of Channels Playing: 0", "GETSOUND set successfully", ""}),
              Run("SET GETSOUND"));
}

TEST_F(ConsoleTest, QuitPostsTheQuitMessage)
{
    EXPECT_EQ((Lines{"SET QUIT", "QUIT set successfully", ""}), Run("SET QUIT"));
    // QUIT posts WM_QUIT with an exit code of 0 to this thread's queue, and the peek takes it off.
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message);
    EXPECT_EQ(0u, msg.wParam);
}

TEST_F(ConsoleTest, GetCameraInfoAppendsTwoCinemaStatementsEachTime)
{
    CCamera camera;
    // A world matrix with no rotation and the translation 10, 20, 30; the printed look-at 0 0 1
    // and up 0 1 0 match its third and second rows.
    camera.m_matWorld = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1);
    camera.SetPosition(D3DXVECTOR3(10, 20, 30));
    camera.m_fVerticalAngle = 0.25f;
    g_pActiveCamera = &camera;
    const Lines printed = Run("SET GETCAMERAINFO");
    // A second run: each run appends, so the file holds the two statements twice.
    m_Console.RunLine("SET GETCAMERAINFO");

    EXPECT_EQ((Lines{"SET GETCAMERAINFO", "Camera Pos: 10.000000 20.000000 30.000000",
                     "Camera Look At: 0.000000 0.000000 1.000000", "Camera Up Vector: 0.000000 1.000000 0.000000",
                     "Camera Angle: 0.250000", "GETCAMERAINFO set successfully", ""}),
              printed);
    const std::string statements = "fade so at 0.000000 camera pos = xyz(10.000000 20.000000 30.000000)\n"
                                   "fade so at 0.000000 camera lookat = xyz(0.000000 0.000000 1.000000), "
                                   "xyz(0.000000 1.000000 0.000000)\n";
    // Read from the temporary working folder the fixture moved into.
    EXPECT_EQ(statements + statements, m_Dir.Read(CAMERA_INFO_FILE));
}

TEST_F(ConsoleTest, TheFirstRegistrationOfANameStays)
{
    // Registered after the built-in TEST, this one is ignored, so the line still succeeds.
    m_Console.AddCommand("TEST", []() { return false; });
    EXPECT_EQ((Lines{"SET TEST", "TEST set successfully", ""}), Run("SET TEST"));
}

TEST_F(ConsoleTest, AScriptRunsItsLinesWithoutTheirLineEnds)
{
    // CRLF and LF endings, empty lines, a one-letter line "X" and a last line with no ending.
    m_Dir.Write("Scripts/Console/Setup.txt", "SET DEBUGMODE 5\r\nX\r\n\r\nset timeratio 2\n\nSET CONSOLECOLOR 0X10");
    // A backslash path, relative to the working folder.
    EXPECT_TRUE(m_Console.ExecuteFile("Scripts\\Console\\Setup.txt"));
    EXPECT_EQ(5u, g_Game.m_DebugFlags);
    EXPECT_FLOAT_EQ(2.0f, g_GameTimer.GetTimeRatio());
    EXPECT_EQ(0x10u, m_Console.GetColour()) << "the last line needs no line end";
    EXPECT_EQ((Lines{"", "SET DEBUGMODE 5", "DEBUGMODE set successfully", "set timeratio 2",
                     "TIMERATIO set successfully", "SET CONSOLECOLOR 0X10", "CONSOLECOLOR set successfully", ""}),
              Output())
        << "one-character and empty lines are skipped";
}

TEST_F(ConsoleTest, ALineOfEightyCharactersStopsTheScript)
{
    // 15 characters of command plus 64 spaces make 79; the next line has 65 spaces and makes 80.
    const std::string longest = "SET DEBUGMODE 1" + std::string(79 - 15, ' ');
    const std::string tooLong = "SET DEBUGMODE 2" + std::string(80 - 15, ' ');
    m_Dir.Write("Scripts/Console/Long.txt", longest + "\r\n" + tooLong + "\nSET DEBUGMODE 3\n");
    // The 80-character line stops the script, so DEBUGMODE 3 never runs, yet the script still
    // reports it loaded.
    EXPECT_EQ((Lines{"SCRIPT LONG.TXT", longest, "DEBUGMODE set successfully", "Line too long",
                     "Script Loaded Successfully", ""}),
              Run("SCRIPT LONG.TXT"));
    EXPECT_EQ(1u, g_Game.m_DebugFlags);
    // The log names the path with the script's name as typed on the line.
    EXPECT_NE(std::string::npos, m_Dir.Read("log.txt").find("Line too long in Scripts\\Console\\LONG.TXT"));
}

TEST_F(ConsoleTest, AMissingScriptIsReported)
{
    EXPECT_FALSE(m_Console.ExecuteFile("Scripts\\Console\\Missing.txt"));
    // Run through the SCRIPT command, the same missing file prints its own message.
    EXPECT_EQ((Lines{"SCRIPT MISSING.TXT", "Cannot find file", ""}), Run("SCRIPT MISSING.TXT"));
    // Even with a script in the folder, SCRIPT with no name finds nothing.
    m_Dir.Write("Scripts/Console/Other.txt", "SET TEST\n");
    EXPECT_EQ((Lines{"SCRIPT", "Cannot find file", ""}), Run("SCRIPT")) << "the folder is no script";
}

// Counts the runs of the COUNT command.
int s_Runs = 0;

bool CountRun()
{
    ++s_Runs;
    return true;
}

TEST_F(ConsoleTest, ScriptsNestEightDeepAndNoDeeper)
{
    m_Console.AddCommand("COUNT", CountRun);
    // The script runs COUNT and then itself, so each nesting level counts one run until the depth
    // limit stops it.
    m_Dir.Write("Scripts/Console/Self.txt", "SET COUNT\nSCRIPT SELF.TXT\n");
    s_Runs = 0;
    m_Console.RunLine("SCRIPT SELF.TXT");
    // MAX_SCRIPT_DEPTH levels run COUNT once each.
    EXPECT_EQ(CConsole::MAX_SCRIPT_DEPTH, s_Runs);
    const Lines output = Output();
    // The refusal is followed by the success lines of the levels as they unwind; std::search finds
    // these three as one run.
    const Lines expected = {"Script nesting too deep", "Script Loaded Successfully", "Script Loaded Successfully"};
    EXPECT_NE(output.end(), std::search(output.begin(), output.end(), expected.begin(), expected.end()));
    // The output still ends on a fresh line.
    EXPECT_EQ("", output.back());
}

TEST_F(ConsoleTest, CarEditSwitchesTheCarEditor)
{
    m_Console.RunLine("SET CAREDIT 1");
    // g_CarEditMode follows the number given.
    EXPECT_EQ(1, g_CarEditMode);
    m_Console.RunLine("SET CAREDIT 0");
    EXPECT_EQ(0, g_CarEditMode);
}

// The paint commands edit the level's working paint and put it on the
// player's car; without a car or with a bad colour they fail and say why.
TEST_F(ConsoleTest, PaintCommandsEditTheWorkingPaintOfThePlayersCar)
{
    CCarColorTable table;
    // A local table becomes the current paint table and is cleared again at the end.
    CCarColorTable::SetCurrent(&table);
    const Lines notInACar = {"Your not in a car", "Function returned false", ""};
    const Lines invalid = {"Invalid Color fool", "Function returned false", ""};
    struct Case {
        const char* line;
        Lines output;
    };
    // On foot, a well-formed command fails for want of a car, while a missing or short argument
    // fails as an invalid colour before the car is asked for.
    const Case onFoot[] = {
        {"SET CCOLOR 1 0 0", notInACar}, {"SET CSPEC 1 0 0", notInACar}, {"SET CPOWER 5", notInACar},
        {"SET CINDEX 0", notInACar},     {"SET CCOLOR 1 0", invalid},    {"SET CPOWER", invalid},
        {"SET CINDEX", invalid},
    };
    for (const Case& c : onFoot) {
        SCOPED_TRACE(c.line);
        // The echo, then the row's lines.
        Lines expected = {c.line};
        expected.insert(expected.end(), c.output.begin(), c.output.end());
        EXPECT_EQ(expected, Run(c.line));
    }
    // The working green still equals the default's.
    EXPECT_EQ(table.GetDefault().Diffuse.g, table.GetWorking().Diffuse.g) << "nothing changed on foot";

    CCar car;
    CGameActor player;
    player.m_pCar = &car;
    g_PlayerActor = &player;
    EXPECT_EQ((Lines{"SET CCOLOR 0.5 0.25 0", "CCOLOR set successfully", ""}), Run("SET CCOLOR 0.5 0.25 0"));
    m_Console.RunLine("SET CSPEC 0.1 0.2 0.3");
    m_Console.RunLine("SET CPOWER 12");
    const D3DMATERIAL8& working = table.GetWorking();
    EXPECT_FLOAT_EQ(0.5f, working.Diffuse.r);
    EXPECT_FLOAT_EQ(0.25f, working.Diffuse.g);
    // Alpha is 1 though only three numbers were given.
    EXPECT_FLOAT_EQ(1.0f, working.Diffuse.a);
    EXPECT_FLOAT_EQ(0.3f, working.Specular.b);
    EXPECT_FLOAT_EQ(12.0f, working.Power);
    EXPECT_EQ((Lines{"SET CINDEX 0", "Invalid Color fool", "Function returned false", ""}), Run("SET CINDEX 0"))
        << "an empty table has no entry 0";

    // ADDCOLOR appends the working paint, so entry 0 now holds it.
    m_Console.RunLine("SET ADDCOLOR");
    ASSERT_EQ(1u, table.GetCount());
    EXPECT_EQ((Lines{"SET CINDEX 0", "CINDEX set successfully", ""}), Run("SET CINDEX 0"));
    // One past the end and below zero are both refused.
    for (const char* outside : {"SET CINDEX 1", "SET CINDEX -1"}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ((Lines{outside, "Invalid Color fool", "Function returned false", ""}), Run(outside));
    }
    EXPECT_FLOAT_EQ(0.5f, table.Get(0).Diffuse.r);
    EXPECT_EQ((Lines{"SET SAVECOLORS", "SAVECOLORS set successfully", ""}), Run("SET SAVECOLORS"));
    // Each saved colour line puts the alpha first: the working alpha 1 and then 0.5, 0.25, 0 for
    // the colour, and 1 and then 0.1, 0.2, 0.3 for the specular.
    EXPECT_EQ("ColorPos: 0\nColor: 1 0.5 0.25 0\nSpecular: 1 0.1 0.2 0.3\nSpecPower: 12\n\n",
              m_Dir.Read("Scripts/CarColor.txt"));
    g_PlayerActor = nullptr;
    CCarColorTable::SetCurrent(nullptr);
}

// CACOLOR paints every active car of the level with the working colour.
TEST_F(ConsoleTest, AllCarsColourNeedsALevelAndAColour)
{
    CCarColorTable table;
    CCarColorTable::SetCurrent(&table);
    // Two numbers fail as a bad colour even before the level is checked.
    EXPECT_EQ((Lines{"SET CACOLOR 1 0", "Invalid Color fool", "Function returned false", ""}),
              Run("SET CACOLOR 1 0"));
    EXPECT_EQ((Lines{"SET CACOLOR 0 1 0", "No level loaded", "Function returned false", ""}),
              Run("SET CACOLOR 0 1 0"));

    CLevel level;
    CCar car;
    // One active car is enough for the command to run with a level.
    level.GetActiveCars().push_back(&car);
    g_pLevel = &level;
    EXPECT_EQ((Lines{"SET CACOLOR 0 1 0", "CACOLOR set successfully", ""}), Run("SET CACOLOR 0 1 0"));
    // The working paint now holds the new colour.
    EXPECT_FLOAT_EQ(1.0f, table.GetWorking().Diffuse.g);
    EXPECT_FLOAT_EQ(0.0f, table.GetWorking().Diffuse.r);
    g_pLevel = nullptr;
    // The car list is emptied before the local level and car go out of scope.
    level.GetActiveCars().clear();
    CCarColorTable::SetCurrent(nullptr);
}

} // namespace
