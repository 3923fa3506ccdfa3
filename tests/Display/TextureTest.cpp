/*
 * Tests how CTexture turns a texture script block into a Direct3D 8 texture. Each test writes BMP
 * files into the fixture's folder and feeds a script through LoadFrom, or through
 * LoadAssetsFromScript when a failure must stop the loader. It then reads the pixels back from the
 * texture's top mip level. SetTextureCaps overrides the device's texture caps before a load, so
 * one image can be checked against square-only and power-of-two devices. TearDown empties
 * g_AssetManager before the display fixture's own teardown runs.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Core/AssetManager.h"
#include "Display/Display.h"
#include "Display/DisplayFixture.h"
#include "Display/Texture.h"
#include "platform/d3d8/D3D8Platform.h"
#include "support/FatalTrap.h"

namespace {

const uint32_t OPAQUE_MAGENTA = 0xFFFF00FF;
// Padding around an image that is smaller than its texture reads back as this value, and so does a
// colour-keyed magenta pixel.
const uint32_t TRANSPARENT_BLACK = 0x00000000;

// Every pixel is opaque and differs from the padding. For example, x 2 and y 3 give 0xFF0E0F40 (14
// in red, 15 in green, 0x40 in blue).
uint32_t Gradient(UINT x, UINT y)
{
    return 0xFF000000u | ((x * 7u) & 0xFFu) << 16 | ((y * 5u) & 0xFFu) << 8 | 0x40u;
}

class CTextureTest : public DisplayFixture {
protected:
    void SetUp() override { CreateDisplay(); }
    void TearDown() override
    {
        // Runs before DisplayFixture::TearDown, so the filed assets are dropped while the display
        // created in SetUp still exists.
        g_AssetManager.Clear();
        DisplayFixture::TearDown();
    }

    // A width x height BMP file of Gradient, or of `pixels` when given.
    void WriteImage(const std::string& path, UINT width, UINT height, std::vector<uint32_t> pixels = {})
    {
        // `pixels` is taken by value so the default can be filled here, row by row, top row first,
        // the order the comparisons below index with y * width + x.
        if (pixels.empty()) {
            for (UINT y = 0; y < height; ++y)
                for (UINT x = 0; x < width; ++x)
                    pixels.push_back(Gradient(x, y));
        }
        // ASSERT_TRUE in a void helper only returns from the helper; the calling test goes on.
        ASSERT_TRUE(WriteBmpFile(g_Display.GetD3DDevice(), path, width, height, pixels));
    }

    static bool LoadFrom(CTexture& texture, const std::string& script)
    {
        CDataBuffer reader;
        // The script text is split with the same separators the game's script files use, and Load
        // reads the resulting tokens.
        reader.SetSeparators(SCRIPT_SEPARATORS);
        reader.Tokenise(script.data(), script.size());
        return texture.Load(reader);
    }

    static std::vector<uint32_t> Level0(const CTexture& texture, UINT& width, UINT& height)
    {
        IDirect3DSurface8* level = nullptr;
        // Gives an empty vector when the load made no texture or its top level cannot be fetched,
        // so callers checking the size fail instead of reading garbage.
        if (texture.GetTexture() == nullptr || FAILED(texture.GetTexture()->GetSurfaceLevel(0, &level)))
            return {};
        std::vector<uint32_t> pixels = ReadSurface(level, width, height);
        // GetSurfaceLevel adds a COM reference to the surface, which is given back once the pixels
        // are copied out.
        level->Release();
        return pixels;
    }

    static void SetTextureCaps(DWORD textureCaps)
    {
        // Starts from the device's real caps and replaces only TextureCaps, then installs them on
        // the platform so the next texture the device creates follows them.
        D3DCAPS8 caps = {};
        g_Display.GetD3DDevice()->GetDeviceCaps(&caps);
        caps.TextureCaps = textureCaps;
        D3D8Platform::SetCaps(caps);
    }
};

TEST_F(CTextureTest, TheTextureTakesASizeTheDeviceAcceptsWithTheImageTopLeft)
{
    // Expected texture sizes: with no caps the image size is kept, SQUAREONLY takes the larger
    // side for both, and POW2 rounds each side up, so 100x60 becomes 128x64, and 1x3 becomes 2x4.
    // A side past the largest power of two, as with 3000, leaves the image size as it is.
    const struct {
        UINT imageWidth, imageHeight;
        DWORD caps;
        UINT width, height;
    } cases[] = {
        {256, 128, 0, 256, 128},
        {256, 128, D3DPTEXTURECAPS_SQUAREONLY, 256, 256},
        {100, 60, D3DPTEXTURECAPS_POW2, 128, 64},
        {100, 60, D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY, 128, 128},
        {1, 3, D3DPTEXTURECAPS_POW2, 2, 4},
        {3000, 2, D3DPTEXTURECAPS_POW2, 3000, 2},  // no power of two above 2048
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.imageWidth << "x" << entry.imageHeight << " caps " << entry.caps);
        WriteImage("Assets\\Images\\image.bmp", entry.imageWidth, entry.imageHeight);
        // Each case rewrites the same image file and sets the caps before the load, because the
        // texture's size is fixed when the load creates it.
        SetTextureCaps(entry.caps);
        CTexture texture;
        ASSERT_TRUE(LoadFrom(texture, "Texture image\nImageFilename Assets\\Images\\image.bmp\n"));
        EXPECT_EQ("image", texture.GetName());
        EXPECT_EQ(entry.width, texture.GetWidth());
        EXPECT_EQ(entry.height, texture.GetHeight());
        UINT width = 0;
        UINT height = 0;
        const std::vector<uint32_t> pixels = Level0(texture, width, height);
        ASSERT_EQ(entry.width, width);
        ASSERT_EQ(entry.height, height);
        // Mismatches are counted instead of checked one by one, so a wrong padding gives one
        // failure instead of one per pixel. Pixels outside the image must be transparent black,
        // which shows that the image sits at the top left.
        int mismatches = 0;
        for (UINT y = 0; y < height; ++y) {
            for (UINT x = 0; x < width; ++x) {
                const bool inImage = x < entry.imageWidth && y < entry.imageHeight;
                const uint32_t expected = inImage ? Gradient(x, y) : TRANSPARENT_BLACK;
                mismatches += pixels[static_cast<size_t>(y) * width + x] != expected ? 1 : 0;
            }
        }
        EXPECT_EQ(0, mismatches);
    }
}

TEST_F(CTextureTest, TheColourKeyMakesMagentaTransparent)
{
    // One magenta pixel beside one opaque pixel of another colour, which the key must leave alone.
    WriteImage("Assets\\Images\\keyed.bmp", 2, 1, {OPAQUE_MAGENTA, 0xFF102030});
    // Case c sets ColorKey false before the image and adds a PaletteFilename line, and its load
    // still succeeds with magenta kept.
    const struct {
        const char* script;
        bool keyed;
        uint32_t magenta;
    } cases[] = {
        {"Texture a\nImageFilename Assets\\Images\\keyed.bmp\n", false, OPAQUE_MAGENTA},
        {"Texture b\nImageFilename Assets\\Images\\keyed.bmp\nColorKey True\n", true, TRANSPARENT_BLACK},
        {"Texture c\nColorKey false\nImageFilename Assets\\Images\\keyed.bmp\nPaletteFilename x.pal\n", false,
         OPAQUE_MAGENTA},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.script);
        CTexture texture;
        ASSERT_TRUE(LoadFrom(texture, entry.script));
        EXPECT_EQ(entry.keyed, texture.HasColorKey());
        UINT width = 0;
        UINT height = 0;
        const std::vector<uint32_t> pixels = Level0(texture, width, height);
        ASSERT_EQ(2u, pixels.size());
        EXPECT_EQ(entry.magenta, pixels[0]);
        EXPECT_EQ(0xFF102030u, pixels[1]);
    }
}

TEST_F(CTextureTest, ATextureLoadsOnce)
{
    WriteImage("Assets\\Images\\once.bmp", 4, 4);
    CTexture texture;
    const std::string script = "Texture once\nImageFilename Assets\\Images\\once.bmp\n";
    ASSERT_TRUE(LoadFrom(texture, script));
    IDirect3DTexture8* first = texture.GetTexture();
    // A second load of a loaded texture reports failure and keeps the Direct3D texture it already
    // has.
    EXPECT_FALSE(LoadFrom(texture, script));
    EXPECT_EQ(first, texture.GetTexture());

    CTexture other;
    // Both of these loads fail without creating a texture, since a block must start with Texture
    // and name an image file.
    EXPECT_FALSE(LoadFrom(other, "Mouse once\nImageFilename Assets\\Images\\once.bmp\n")) << "not a texture block";
    EXPECT_FALSE(LoadFrom(other, "Texture none\nColorKey True\n")) << "no image file";
    EXPECT_EQ(nullptr, other.GetTexture());
}

TEST_F(CTextureTest, ScriptFaultsStopTheLoader)
{
    // 5000 pixels is past the 3000 that the first test shows a texture can still be given.
    WriteImage("Assets\\Images\\wide.bmp", 5000, 2);  // wider than any texture the device makes
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"Texture gone\nImageFilename Assets\\Images\\gone.bmp\n",
         "Could not find image file <Assets\\Images\\gone.bmp>\n"
         "named by object gone from: Scripts\\Textures.txt of type CTexture"},
        {"Texture bare\nColorKey True\n",
         "Unable to intialize object bare from: Scripts\\Textures.txt of type CTexture"},
        {"Texture wide\nImageFilename Assets\\Images\\wide.bmp\n",
         "Unable to intialize object wide from: Scripts\\Textures.txt of type CTexture"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.script);
        // Each case rewrites Textures.txt. The fatal message names the object, the script and the
        // type, and a missing file, a missing image line and an image too wide all stop the
        // loader.
        m_Dir.Write("Scripts/Textures.txt", entry.script);
        EXPECT_FATAL(LoadAssetsFromScript<CTexture>("Scripts\\Textures.txt"), entry.message);
    }
    // A file with the bitmap signature but no valid bitmap behind it is reported with the same
    // message as a missing file.
    m_Dir.Write("Assets/Images/broken.bmp", "BM not really a bitmap");
    m_Dir.Write("Scripts/Textures.txt", "Texture broken\nImageFilename Assets\\Images\\broken.bmp\n");
    EXPECT_FATAL(LoadAssetsFromScript<CTexture>("Scripts\\Textures.txt"),
                 "Could not find image file <Assets\\Images\\broken.bmp>\n"
                 "named by object broken from: Scripts\\Textures.txt of type CTexture");
}

TEST_F(CTextureTest, TheShippedTexturesLoadAndReleaseBeforeTheDevice)
{
    {
        // The working directory goes back when this block ends, but the textures loaded from the
        // game's own scripts stay filed in g_AssetManager.
        ScopedWorkingDir inGame(KELM_GAME_DIR);
        LoadAssetsFromScript<CTexture>("Scripts\\Textures.txt");
    }
    const struct {
        const char* name;
        UINT side;
    } shipped[] = {{"Test1", 64}, {"Test2", 64}, {"arrowup", 32}, {"arrowtarget", 32}};
    for (const auto& entry : shipped) {
        SCOPED_TRACE(entry.name);
        CTexture* texture = nullptr;
        // Each shipped texture must exist with a device texture of the listed square size.
        g_AssetManager.GetAsset(entry.name, texture, true);
        ASSERT_NE(nullptr, texture->GetTexture());
        EXPECT_EQ(entry.side, texture->GetWidth());
        EXPECT_EQ(entry.side, texture->GetHeight());
    }

    // The cursors: opaque where they point, clear in the corners; Test2's
    // magenta ground is keyed out.
    CTexture* arrow = nullptr;
    g_AssetManager.GetAsset("arrowup", arrow, true);
    UINT width = 0;
    UINT height = 0;
    std::vector<uint32_t> pixels = Level0(*arrow, width, height);
    // The arrow is 32 wide, so this is the pixel at x 16, y 16. The top byte of each pixel is its
    // alpha.
    EXPECT_EQ(0xFFu, pixels[16 * width + 16] >> 24) << "the tip";
    EXPECT_EQ(0u, pixels[0] >> 24);
    CTexture* keyed = nullptr;
    g_AssetManager.GetAsset("Test2", keyed, true);
    pixels = Level0(*keyed, width, height);
    EXPECT_EQ(TRANSPARENT_BLACK, pixels[0]);

    // The sniper's scope: black outside its round window and along the cross
    // through its middle, clear in between.
    CTexture* scope = nullptr;
    g_AssetManager.GetAsset("SniperScope", scope, true);
    pixels = Level0(*scope, width, height);
    // The indices treat the scope as square: quarter * width + middle is on the vertical line,
    // middle * width + quarter is on the horizontal one, and moving half a quarter right of the
    // vertical line lands inside the window.
    const UINT middle = width / 2;
    const UINT quarter = height / 4;
    EXPECT_EQ(0xFFu, pixels[0] >> 24) << "outside the window";
    EXPECT_EQ(0xFFu, pixels[quarter * width + middle] >> 24) << "the upright of the cross";
    EXPECT_EQ(0xFFu, pixels[middle * width + quarter] >> 24) << "the bar of the cross";
    EXPECT_EQ(0u, pixels[quarter * width + middle + quarter / 2] >> 24) << "the window";

    // The device textures are released while the CTexture objects stay filed, so their pointers
    // can still be checked for null.
    CTexture::ReleaseAllTextures();
    EXPECT_EQ(nullptr, arrow->GetTexture());
    EXPECT_EQ(nullptr, keyed->GetTexture());
}

} // namespace
