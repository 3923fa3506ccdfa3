/*
 * Tests CDataBuffer, a script reader that loads a file, cuts it into tokens by a set of
 * separators, and hands them back as strings, numbers, vectors, booleans and matched keywords.
 * Every script goes through Load, so each test reads a real file through Init, and ReadAll drains
 * tokens with GetString until IsEndOfBuffer. The tests pin down the tokenising rules, the line
 * each token is charged to, numeric conversion at its edges, keyword matching that steps only on
 * success, reads past the end, and the lifecycle: Init refusing a second file until Clear,
 * case-blind game paths, and independent copies.
 */
#include "Core/DataBuffer.h"

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/FatalTrap.h"
#include "support/TempDir.h"

namespace {

// A reader over `script`, read from a real file as the game reads it.
CDataBuffer Load(const std::string& script, const char* separators = SCRIPT_SEPARATORS)
{
    // dir goes out of scope when Load returns, yet tests read the buffer afterwards, so Init must
    // have taken the whole file in; EXPECT_TRUE is used because a function returning a value
    // cannot use ASSERT.
    TempDir dir;
    dir.Write("script.txt", script);
    CDataBuffer buffer;
    EXPECT_TRUE(buffer.Init(dir.Path() + "/script.txt", separators));
    return buffer;
}

// GetString steps one token per call; a loaded empty file still yields one empty token, so this
// returns at least one entry.
std::vector<std::string> ReadAll(CDataBuffer& buffer)
{
    std::vector<std::string> tokens;
    while (!buffer.IsEndOfBuffer())
        tokens.push_back(buffer.GetString());
    return tokens;
}

// One row: a label printed on failure, the script text, the separator set, and the tokens expected
// in order.
struct TokeniseCase {
    const char* what;
    std::string script;
    const char* separators;
    std::vector<std::string> tokens;
};

} // namespace

TEST(DataBufferTokenise, CutsScriptsIntoTokens)
{
    const char* sep = SCRIPT_SEPARATORS;
    // Rows trace the rules: runs of separators and blank lines collapse ("a::  ,b\n\n\n  c" gives
    // three tokens); ';' starts a comment to the line end even right after a token; quotes keep
    // separators and ';' inside and join to adjoining text ("ab\"c d\"e" gives "abc de"); an
    // unclosed quote stops at the line end; `n or `N becomes a newline while other backticks stay;
    // a NUL separates; an empty or all-comment file gives one empty token; cinema separators add
    // parentheses.
    const TokeniseCase cases[] = {
        {"separators", "Speed: 12,\tMass 3", sep, {"Speed", "12", "Mass", "3"}},
        {"runs and blank lines", "a::  ,b\n\n\n  c", sep, {"a", "b", "c"}},
        {"comment after token", "abc;note\nnext", sep, {"abc", "next"}},
        {"comment line before column 0", "x ; note\ny", sep, {"x", "y"}},
        {"comment at end of file", "x 1\nabc;note", sep, {"x", "1", "abc"}},
        {"quoted separators", "Name: \"Big Car\"", sep, {"Name", "Big Car"}},
        {"empty quotes", "Name: \"\"", sep, {"Name"}},
        {"comment inside quotes", "\"a b\";c\nd", sep, {"a b", "d"}},
        {"unbalanced quote spans lines", "\"a b\nc d", sep, {"a b", "c d"}},
        {"quotes inside a token", "ab\"c d\"e", sep, {"abc de"}},
        {"newline escape", "Hello`nWorld x`N", sep, {"Hello\nWorld", "x\n"}},
        {"lone backtick", "a`x b`", sep, {"a`x", "b`"}},
        {"CR LF endings", "a b\r\nc;note\r\nd\r\n", sep, {"a", "b", "c", "d"}},
        {"lone CR", "a\rb", sep, {"a", "b"}},
        {"trailing newline", "a b\n", sep, {"a", "b"}},
        {"trailing separator", "a b, ", sep, {"a", "b"}},
        {"NUL byte ends a token", std::string("a\0b", 3), sep, {"a", "b"}},
        {"empty file", "", sep, {""}},
        {"only comments", "; one\n  \t;two\n;three", sep, {""}},
        {"cinema separators", "Move(1, 2)", CINEMA_SCRIPT_SEPARATORS, {"Move", "1", "2"}},
        {"cinema file, plain separators", "Move(1, 2)", sep, {"Move(1", "2)"}},
    };
    for (const TokeniseCase& c : cases) {
        CDataBuffer buffer = Load(c.script, c.separators);
        EXPECT_EQ(c.tokens, ReadAll(buffer)) << c.what;
    }
}

// Each ending (LF, CR LF, a lone CR, one that ends a comment) counts one
// line; a token takes the line it begins on.
TEST(DataBufferTokenise, EachTokenKnowsTheLineItBeginsOn)
{
    // Trace: a CR LF comment line and a blank line put "a b" on 3; a lone CR moves "c" to 4; the
    // comment's LF puts "d" on 5; the quote opens on 6 and "f" follows on 7; ";x" and a blank line
    // leave "`ng" on 9.
    CDataBuffer buffer = Load("; header\r\n\r\na b\rc;note\nd\r\n \"e\nf\" ;x\r\n\n`ng\n");
    const struct {
        const char* token;
        uint32_t line;
    } expected[] = {{"a", 3}, {"b", 3}, {"c", 4}, {"d", 5}, {"e", 6}, {"f", 7}, {"\ng", 9}};
    for (const auto& e : expected) {
        // GetLine reports the token about to be read, so it is checked before GetString steps past
        // it.
        EXPECT_EQ(e.line, buffer.GetLine()) << e.token;
        EXPECT_EQ(e.token, buffer.GetString());
    }
    EXPECT_TRUE(buffer.IsEndOfBuffer());
    EXPECT_EQ(0u, CDataBuffer().GetLine()) << "nothing held";

    // A line end straight after a token, with nothing cut away before it.
    CDataBuffer plain = Load("AnimSet A\nLoop B True\n\nLoopTime C 0\n");
    for (const uint32_t line : {1u, 1u, 2u, 2u, 2u, 4u, 4u, 4u}) {
        const std::string token = plain.PeekString();
        EXPECT_EQ(line, plain.GetLine()) << token;
        plain.NextToken();
    }
    EXPECT_TRUE(plain.IsEndOfBuffer());
}

// The single empty token is not the end: a loop on IsEndOfBuffer sees "" once before stopping.
TEST(DataBufferTokenise, EmptyFileHoldsOneEmptyToken)
{
    CDataBuffer buffer = Load("");
    EXPECT_FALSE(buffer.IsEndOfBuffer());
    EXPECT_EQ("", buffer.PeekString());
    buffer.NextToken();
    EXPECT_TRUE(buffer.IsEndOfBuffer());
}

TEST(DataBufferRead, GetIntUsesAutomaticBaseAndBinaryPrefix)
{
    const struct {
        const char* token;
        uint32_t value;
    } cases[] = {
        {"42", 42},          {"0x10", 16},       {"010", 8},
        {"b101", 5},         {"B11", 3},         {"-1", 0xFFFFFFFFu},
        {"+7", 7},           {"12abc", 12},      {"abc", 0},
        {"4294967296", 0xFFFFFFFFu},             {"0b101", 0},
    };
    std::string script;
    for (const auto& c : cases)
        script += std::string(c.token) + "\n";
    CDataBuffer buffer = Load(script);
    for (const auto& c : cases)
        EXPECT_EQ(c.value, buffer.GetInt()) << c.token;
    EXPECT_TRUE(buffer.IsEndOfBuffer());
}

TEST(DataBufferRead, ShortIntegerAndFloat)
{
    // Three readers take these tokens in order. GetShort keeps the low 16 bits: 65537 is 0x10001,
    // giving 1. GetInteger reads "0x10" as 0 and holds 99999999999 at INT32_MAX. GetFloat reads
    // the leading number of "3.5kg", gives 0 for inf, hex floats, words, nan and 1e-300, and holds
    // overflow at FLT_MAX of its sign.
    CDataBuffer buffer = Load("65537 -1  -42 0x10 99999999999  1.5 -2e3 .25 3.5kg inf 0x1p3 abc "
                              "1e300 -1e300 1e999 nan -nan 1e-300");
    EXPECT_EQ(1, buffer.GetShort());
    EXPECT_EQ(0xFFFF, buffer.GetShort());

    EXPECT_EQ(-42, buffer.GetInteger());
    EXPECT_EQ(0, buffer.GetInteger());
    EXPECT_EQ(INT32_MAX, buffer.GetInteger());

    // Past the float range a number stops at the largest float of its sign.
    const float floats[] = {1.5f, -2000.0f, 0.25f, 3.5f, 0.0f, 0.0f, 0.0f, FLT_MAX, -FLT_MAX, FLT_MAX, 0.0f, 0.0f, 0.0f};
    // Exact: the largest float lies within EXPECT_FLOAT_EQ's reach of infinity.
    for (float expected : floats)
        EXPECT_EQ(expected, buffer.GetFloat());
    EXPECT_TRUE(buffer.IsEndOfBuffer());
}

// Only a whole decimal token within the float range is the number written;
// every token is stepped past either way.
TEST(DataBufferRead, FiniteFloatsAreOnlyWholeNumbersAFloatHolds)
{
    // Refused tokens: the partial "3.5kg", inf, the hex float, the word, out-of-range values, nan,
    // and a lone "-" or "."; 3.40282e38 is in range and 1e-300 is read as 0.
    CDataBuffer buffer = Load("1.5 -2e3 .25 3.40282e38 1e-300 3.5kg inf 0x1p3 abc 1e300 -1e39 1e999 nan - .");
    const struct {
        bool read;
        float value;
    } expected[] = {{true, 1.5f}, {true, -2000.0f}, {true, 0.25f}, {true, 3.40282e38f}, {true, 0.0f},
                    {false, 0.0f}, {false, 0.0f}, {false, 0.0f}, {false, 0.0f}, {false, 0.0f},
                    {false, 0.0f}, {false, 0.0f}, {false, 0.0f}, {false, 0.0f}, {false, 0.0f}};
    for (const auto& e : expected) {
        // Starting at -1 shows the value is written either way, 0 when the token is refused.
        float value = -1.0f;
        EXPECT_EQ(e.read, buffer.GetFiniteFloat(value)) << e.value;
        EXPECT_EQ(e.value, value);
    }
    EXPECT_TRUE(buffer.IsEndOfBuffer());
}

TEST(DataBufferRead, VectorsColourAndMatrix)
{
    // The colour line "1, 0.5, 0.25, 0" reads as alpha first, then red, green and blue; the matrix
    // fills row by row, so _12 is 2 and _21 is 5.
    CDataBuffer buffer = Load("1 2\n1 2 3\n1, 0.5, 0.25, 0\n"
                              "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16");
    const D3DXVECTOR2 v2 = buffer.GetVector2();
    EXPECT_EQ(1.0f, v2.x);
    EXPECT_EQ(2.0f, v2.y);

    const D3DXVECTOR3 v3 = buffer.GetVector3();
    EXPECT_EQ(1.0f, v3.x);
    EXPECT_EQ(2.0f, v3.y);
    EXPECT_EQ(3.0f, v3.z);

    const D3DXCOLOR color = buffer.GetColor();
    EXPECT_EQ(0.5f, color.r);
    EXPECT_EQ(0.25f, color.g);
    EXPECT_EQ(0.0f, color.b);
    EXPECT_EQ(1.0f, color.a);

    const D3DXMATRIX m = buffer.GetMatrix();
    EXPECT_EQ(1.0f, m._11);
    EXPECT_EQ(2.0f, m._12);
    EXPECT_EQ(5.0f, m._21);
    EXPECT_EQ(12.0f, m._34);
    EXPECT_EQ(16.0f, m._44);
    EXPECT_TRUE(buffer.IsEndOfBuffer());
}

TEST(DataBufferRead, Booleans)
{
    const struct {
        const char* token;
        bool value;
    } cases[] = {
        {"True", true},   {"TRUE", true}, {"true", true}, {"1", true},   {"1abc", true},
        {"10", true},     {"False", false}, {"false", false}, {"0", false}, {"0.5", false},
    };
    std::string script;
    for (const auto& c : cases)
        script += std::string(c.token) + " ";
    CDataBuffer buffer = Load(script + "yes");
    for (const auto& c : cases) {
        EXPECT_EQ(c.value, buffer.PeekBool()) << c.token;
        EXPECT_EQ(c.token, buffer.PeekString()) << "PeekBool must not step";
        EXPECT_EQ(c.value, buffer.GetBool()) << c.token;
    }
    // A word that is no flag stops the program with a message quoting the token.
    EXPECT_FATAL(buffer.GetBool(), "CDataBuffer::GetBool, could not interpret script file: <yes>");

    // The same flags for a reader with a default: a word that is none is
    // passed over, the value kept.
    buffer.Rewind();
    for (const auto& c : cases) {
        bool value = !c.value;
        EXPECT_TRUE(buffer.GetValidBool(value)) << c.token;
        EXPECT_EQ(c.value, value) << c.token;
    }
    bool kept = true;
    // "yes" makes GetValidBool return false and leave kept untouched, yet it is still stepped
    // past, reaching the end.
    EXPECT_FALSE(buffer.GetValidBool(kept));
    EXPECT_TRUE(kept);
    EXPECT_TRUE(buffer.IsEndOfBuffer());
}

TEST(DataBufferRead, MatchStepsOnlyOnSuccess)
{
    CDataBuffer buffer = Load("Mass 3\nWheels a b End\nTail");
    // Match ignores case and takes a C string or std::string; a failed Match leaves the position
    // where it was.
    EXPECT_FALSE(buffer.Match("Speed"));
    EXPECT_EQ("Mass", buffer.PeekString());
    EXPECT_TRUE(buffer.Match("MASS"));
    EXPECT_TRUE(buffer.Match(std::string("3")));

    EXPECT_TRUE(buffer.Match("wheels"));
    std::vector<std::string> wheels;
    // NotMatch consumes the closing keyword when it matches, so "Tail" comes next, and otherwise
    // leaves the token for the loop body.
    while (buffer.NotMatch(std::string("END")))
        wheels.push_back(buffer.GetString());
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), wheels);
    EXPECT_EQ("Tail", buffer.PeekString());

    EXPECT_TRUE(buffer.NotMatch("End"));
    EXPECT_EQ("Tail", buffer.PeekString());
}

TEST(DataBufferRead, MissingClosingKeywordEndsTheLoop)
{
    // Without a closing End, NotMatch turns false at the end of the buffer after two steps; the
    // step cap only keeps a failure from hanging.
    CDataBuffer buffer = Load("Wheels a b");
    buffer.Match("Wheels");
    int steps = 0;
    while (buffer.NotMatch("End") && steps < 10) {
        buffer.NextToken();
        ++steps;
    }
    EXPECT_EQ(2, steps);
    // At the end even Match("") fails, though an empty file's own token is "".
    EXPECT_FALSE(buffer.Match(""));
}

TEST(DataBufferRead, ReadsAtTheEndGiveNothingAndStayThere)
{
    // Past the last token every reader gives an empty or zero result and the position stays at the
    // end; SkipToChar fails there too.
    CDataBuffer buffer = Load("last\n");
    EXPECT_EQ("last", buffer.GetString());
    ASSERT_TRUE(buffer.IsEndOfBuffer());
    EXPECT_EQ("", buffer.GetString());
    EXPECT_EQ(0u, buffer.GetInt());
    EXPECT_EQ(0, buffer.GetInteger());
    EXPECT_EQ(0.0f, buffer.GetFloat());
    EXPECT_EQ(0.0f, buffer.GetVector3().z);
    EXPECT_FALSE(buffer.SkipToChar('\0'));
    EXPECT_TRUE(buffer.IsEndOfBuffer());

    // Rewind leaves the end state and brings back the first token.
    buffer.Rewind();
    EXPECT_FALSE(buffer.IsEndOfBuffer());
    EXPECT_EQ("last", buffer.PeekString());
}

TEST(DataBufferRead, SkipToCharAndIsNotChar)
{
    // IsNotChar is true while the current character differs; a failed SkipToChar keeps the
    // position, and a successful one stops on the character inside a token, so "#def" is read.
    CDataBuffer buffer = Load("Start x abc#def y");
    EXPECT_TRUE(buffer.IsNotChar('#'));
    EXPECT_FALSE(buffer.SkipToChar('!'));
    EXPECT_EQ("Start", buffer.PeekString());
    EXPECT_TRUE(buffer.SkipToChar('#'));
    EXPECT_FALSE(buffer.IsNotChar('#'));
    EXPECT_EQ("#def", buffer.GetString());
    EXPECT_EQ("y", buffer.GetString());
}

TEST(DataBufferLifecycle, InitFailsWhenFullOrMissing)
{
    // Init fails on a missing file and on a buffer that already holds one, keeping the held
    // tokens; Clear empties it so the next Init succeeds.
    TempDir dir;
    dir.Write("a.txt", "first");
    dir.Write("b.txt", "second");
    CDataBuffer buffer;
    EXPECT_FALSE(buffer.Init(dir.Path() + "/missing.txt", SCRIPT_SEPARATORS));
    ASSERT_TRUE(buffer.Init(dir.Path() + "/a.txt", SCRIPT_SEPARATORS));
    EXPECT_FALSE(buffer.Init(dir.Path() + "/b.txt", SCRIPT_SEPARATORS));
    EXPECT_EQ("first", buffer.PeekString());

    buffer.Clear();
    EXPECT_EQ("", buffer.PeekString());
    ASSERT_TRUE(buffer.Init(dir.Path() + "/b.txt", SCRIPT_SEPARATORS));
    EXPECT_EQ("second", buffer.PeekString());
}

TEST(DataBufferLifecycle, GamePathResolvesIgnoringCase)
{
    TempDir dir;
    dir.Write("Scripts/Menu/Cars.txt", "Car Porch");
    // A game path with backslashes and any letter case resolves against files under the working
    // directory.
    ScopedWorkingDir cwd(dir.Path());
    CDataBuffer buffer;
    ASSERT_TRUE(buffer.Init("scripts\\MENU\\cars.TXT", SCRIPT_SEPARATORS));
    EXPECT_EQ((std::vector<std::string>{"Car", "Porch"}), ReadAll(buffer));
}

TEST(DataBufferLifecycle, CopiesAreIndependent)
{
    CDataBuffer original = Load("a b c");
    original.NextToken();

    // Copy and assignment take the current position, "b", and their own tokens: clearing the
    // original leaves them whole, and Rewind on the copy goes to its own first token.
    CDataBuffer copy(original);
    CDataBuffer assigned;
    assigned = original;
    original.Clear();

    EXPECT_EQ((std::vector<std::string>{"b", "c"}), ReadAll(copy));
    EXPECT_EQ("b", assigned.GetString());
    assigned.Rewind();
    EXPECT_EQ("a", assigned.PeekString());
    EXPECT_EQ("", original.PeekString());
}
