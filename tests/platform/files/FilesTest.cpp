/*
 * Checks that game paths written with backslashes and in any case resolve onto files whose names
 * on disk have their own case. Files::Open and Files::ResolvePath match each folder and file name
 * without regard to case, prefer an exact name, and return slash-separated paths. The fixture
 * writes a small tree into a temporary directory and makes it the working directory, so relative
 * game paths resolve against it. Other tests check that writing makes missing folders and reuses
 * existing ones, and that the flush helpers report failure where data can't reach a disk.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/files/Files.h"
#include "support/TempDir.h"

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saves and saves differ only in case, so a case-blind lookup of either name has two
        // candidates and must take the exact one.
        m_Dir.Write("Scripts/Menu/MenuManager.txt", "menu");
        m_Dir.Write("Assets/images/Corvane_Splash.BMP", "image");
        m_Dir.Write("Saves/1.txt", "exact");
        m_Dir.Write("saves/1.TXT", "other case");
    }

    TempDir m_Dir;
    // Declared after m_Dir, so the working directory changes only after the tree exists and is
    // restored before the tree is removed.
    ScopedWorkingDir m_Cwd{m_Dir.Path()};
};

std::string ReadAll(const std::string& gamePath)
{
    std::FILE* file = Files::Open(gamePath, "rb");
    // A path that doesn't resolve yields a null stream, which becomes the <missing> the cases
    // expect.
    if (!file)
        return "<missing>";
    char buffer[64] = {};
    // Reads at most 63 bytes, enough for every fixture file. The string is built from the count
    // read, so no terminator is needed.
    const size_t read = std::fread(buffer, 1, sizeof(buffer) - 1, file);
    std::fclose(file);
    return std::string(buffer, read);
}

TEST_F(FilesTest, ResolvesBackslashesAndCaseComponentByComponent)
{
    struct Case {
        const char* gamePath;
        const char* contents;
    };
    const Case cases[] = {
        {"Scripts\\Menu\\MenuManager.txt", "menu"},
        {"SCRIPTS\\menu\\menumanager.TXT", "menu"},
        {"Assets\\Images\\corvane_splash.bmp", "image"},
        {"Saves\\1.txt", "exact"},          // the exact name wins over a case match
        {"saves/1.TXT", "other case"},
        {"Scripts\\Missing\\MenuManager.txt", "<missing>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gamePath);
        EXPECT_EQ(c.contents, ReadAll(c.gamePath));
    }
    // An absolute path resolves too, with each component corrected to the case it has on disk.
    EXPECT_EQ(m_Dir.Path() + "/Scripts/Menu/MenuManager.txt",
              Files::ResolvePath(m_Dir.Path() + "\\scripts\\MENU\\menumanager.txt"));
}

TEST_F(FilesTest, WritingCreatesFoldersAndReusesExistingOnes)
{
    std::FILE* file = Files::Open("Screens\\Shots\\shot000.bmp", "wb");
    ASSERT_NE(nullptr, file);
    std::fclose(file);
    // The missing Screens and Shots folders are created on the way to the file.
    EXPECT_TRUE(std::filesystem::exists(m_Dir.Path() + "/Screens/Shots/shot000.bmp"));

    file = Files::Open("SCRIPTS\\Options.txt", "w");
    ASSERT_NE(nullptr, file);
    std::fclose(file);
    EXPECT_TRUE(std::filesystem::exists(m_Dir.Path() + "/Scripts/Options.txt"))
        << "an existing folder is matched, not duplicated in another case";
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() + "/SCRIPTS"));
}

// What cannot reach a disk is not reported as flushed: the full device
// refuses the buffered bytes, the null device keeps nothing to sync.
TEST_F(FilesTest, FlushingReachesTheDiskOrSaysItDidNot)
{
    std::FILE* file = Files::Open("Saves\\2.txt", "wb");
    ASSERT_NE(nullptr, file);
    std::fputs("saved", file);
    EXPECT_TRUE(Files::FlushToDisk(file));
    std::fclose(file);
    EXPECT_EQ("saved", ReadAll("Saves\\2.txt"));
    EXPECT_TRUE(std::filesystem::exists(m_Dir.Path() + "/Saves/2.txt"));
    for (const char* device : {"/dev/full", "/dev/null"}) {
        SCOPED_TRACE(device);
        // These are device paths, opened with plain fopen because they aren't game paths.
        std::FILE* stream = std::fopen(device, "wb");
        ASSERT_NE(nullptr, stream);
        std::fputs("saved", stream);
        EXPECT_FALSE(Files::FlushToDisk(stream));
        std::fclose(stream);
    }
    EXPECT_FALSE(Files::FlushToDisk(nullptr));

    EXPECT_TRUE(Files::FlushFolder(m_Dir.Path() + "/Saves"));
    // A folder that doesn't exist can't be flushed.
    EXPECT_FALSE(Files::FlushFolder(m_Dir.Path() + "/Gone"));
    EXPECT_FALSE(Files::FlushFolder(m_Dir.Path() + "/Saves/1.txt")) << "a file is no folder";
}

} // namespace
