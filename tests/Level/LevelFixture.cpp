/*
 * Sets up the shared world for the level tests. SetUp creates the display and starts physics only
 * if StartPhysics was called first. It then writes a flat terrain of 2 x 2 cells and a set of
 * prototype scripts into the test directory, loads them through the asset manager, makes the
 * fixture's camera the active one and resets the game clock. TearDown undoes this, clearing the
 * global level pointer before the owned level is destroyed and putting back the saved camera.
 * LoadLevel writes a level script and loads it as the global level, and StartTrace collects traced
 * step names in s_Trace. Tests must set the fixture's flags before SetUp, because SetUp reads
 * them.
 */
#include "Level/LevelFixture.h"

#include <algorithm>
#include <cstdio>

#include "Actors/Car.h"
#include "Actors/GameActor.h"
#include "Actors/Weapon.h"
#include "Core/AssetManager.h"
#include "Core/StepTrace.h"
#include "Display/ComplexObject.h"
#include "Display/DisplayMesh.h"
#include "Display/SkyBox.h"
#include "Display/Texture.h"
#include "Effects/LensFlare.h"
#include "Level/BuildingObject.h"
#include "Level/GameTimer.h"
#include "Level/LevelObject.h"
#include "Level/Terrain.h"
#include "Level/WaterPlane.h"
#include "Physics/Physics.h"
#include "Level/TerrainCellMesh.h"
#include "platform/d3dx8/XMeshText.h"
#include "support/FatalTrap.h"

// Filled by RecordStep while g_StepTrace points at it. StartTrace and TearDown empty it.
std::vector<std::string> LevelFixture::s_Trace;

namespace {

const int CELLS = 2;
const int CELL = CTerrain::DEFAULT_CELL_SIZE;
// The side of one terrain quad, chosen so that CELLS cells of CELL quads span exactly
// TERRAIN_SIDE. Each cell therefore covers TERRAIN_SIDE / CELLS = 64 units.
const float QUAD = LevelFixture::TERRAIN_SIDE / (CELLS * CELL);
// The glow bitmap is 4 x 4, so it holds 16 pixels.
const UINT FLARE_TEXTURE_SIDE = 4;

// The height callback returns 0 for every vertex, so each cell lies flat at the height of
// `origin`.
std::string FlatCellMesh(int cx, int cz, const D3DXVECTOR3& origin)
{
    return TerrainCellMeshText(cx, cz, [](int, int) { return 0.0f; }, QUAD, origin);
}

// Matches the g_StepTrace hook signature and copies each step name into the shared list.
void RecordStep(const char* step)
{
    LevelFixture::s_Trace.push_back(step);
}

} // namespace

// An identity rotation with the position in the fourth row, where D3DX matrices keep _41.._43. For
// example, At(10, 1, 20) ends in "10 1 20 1". The %g format keeps values such as 0.3 short, well
// within the 128-byte buffer.
std::string LevelFixture::At(float x, float y, float z)
{
    char text[128];
    std::snprintf(text, sizeof text, "1 0 0 0 0 1 0 0 0 0 1 0 %g %g %g 1", x, y, z);
    return text;
}

void LevelFixture::SetUp()
{
    // The display comes first because FilePrototypes needs its device to write glow.bmp.
    CreateDisplay();
    if (m_bPhysics) {
        ASSERT_TRUE(g_Physics.Init());
    }
    WriteTerrain();
    FilePrototypes();
    // The previous camera is saved for TearDown to restore. The viewer becomes the camera that
    // level updates stream the world around.
    m_pSavedCamera = g_pActiveCamera;
    g_pActiveCamera = &m_Viewer;
    g_GameTimer = CGameTimer();
}

void LevelFixture::TearDown()
{
    // The hook is dropped first so nothing traced during shutdown lands in the list that is being
    // cleared.
    g_StepTrace = nullptr;
    s_Trace.clear();
    // The global pointer is nulled before the level is destroyed, so it never points at a deleted
    // level.
    g_pLevel = nullptr;
    m_pLevel.reset();
    g_PlayerActor = nullptr;
    g_Player.Shutdown();
    g_Player = CGameActor();
    g_pActiveCamera = m_pSavedCamera;
    CTexture::ReleaseAllTextures();
    g_AssetManager.Clear();
    g_Physics.Shutdown();
    // The display base is torn down last, after the textures and assets that used it are gone.
    DisplayFixture::TearDown();
}

void LevelFixture::WriteTerrain()
{
    // The list file starts with the grid size ("2 2"), then names one cell per line with z in the
    // outer loop. Cell (1, 0) is therefore the second line, "Cells\cell_1_0.x".
    std::string list = std::to_string(CELLS) + " " + std::to_string(CELLS) + "\n";
    for (int cz = 0; cz < CELLS; ++cz) {
        for (int cx = 0; cx < CELLS; ++cx) {
            const std::string name = "cell_" + std::to_string(cx) + "_" + std::to_string(cz) + ".x";
            list += "Cells\\" + name + "\n";
            m_Dir.Write("Assets/Meshes/Cells/" + name, FlatCellMesh(cx, cz, m_vTerrainOrigin));
        }
    }
    m_Dir.Write("Scripts/Levels/List.txt", list);
    // This defines the terrain prototype "Ground", whose mesh list is the file written just above.
    // Scripts refer to paths with backslashes, while files are written with forward slashes.
    m_Dir.Write("Scripts/Terrains.txt", "Terrain Ground Asset_Type Level MeshList Scripts\\Levels\\List.txt\n");
    LoadAssetsFromScript<CTerrain>("Scripts\\Terrains.txt");
}

void LevelFixture::FilePrototypes()
{
    auto empty = std::make_unique<CComplexObject>();
    empty->m_Name = "Empty";
    // release() hands ownership to the asset manager, so the unique_ptr does not delete the
    // object.
    g_AssetManager.AddAsset(empty.release());
    auto sky = std::make_unique<CSkyBox>();
    sky->m_Name = "Sky";
    g_AssetManager.AddAsset(sky.release());

    // The bitmap holds 16 opaque white pixels and becomes the texture "Glow" that the flare script
    // refers to.
    const std::vector<uint32_t> white(FLARE_TEXTURE_SIDE * FLARE_TEXTURE_SIDE, 0xFFFFFFFFu);
    ASSERT_TRUE(WriteBmpFile(g_Display.GetD3DDevice(), "glow.bmp", FLARE_TEXTURE_SIDE, FLARE_TEXTURE_SIDE, white));
    auto* texture = new CTexture();
    ASSERT_TRUE(texture->CreateNamed("Glow", "glow.bmp"));
    g_AssetManager.AddAsset(texture);

    m_Dir.Write("Scripts/CarColor.txt", "ColorPos 0 Color 1 0.5 0.1 0.1\n");
    // "Disc" is the same empty object as "Box", but it is declared not movable.
    m_Dir.Write("Scripts/LevelObjects.txt", "LevelObject Box ComplexObject Empty\n"
                                            "LevelObject Disc ComplexObject Empty IsMoveAble False\n");
    m_Dir.Write("Scripts/WaterPlanes.txt", "WaterPlane Pool Asset_Type Level\n");
    m_Dir.Write("Scripts/BuildingObjects.txt", "Building Hut ComplexObject Empty\n");
    m_Dir.Write("Scripts/LensFlares.txt", "LensFlare Flare Asset_Type Game Pos 0 400 1000 "
                                          "LensFlareSpot Texture Glow Size 0.1 LinePos 1 DoneSpot\n");
    // The car's single seat sits at (1, 0.5, 0) in the car's frame.
    m_Dir.Write("Scripts/Cars.txt", "Car Buggy Asset_Type Game Body Empty NumSeats 1 Seat " + At(1, 0.5f, 0) + "\n");
    // These scripts load only after "Empty" and "Glow" are registered, because they look those
    // prototypes up by name.
    LoadAssetsFromScript<CLevelObject>("Scripts\\LevelObjects.txt");
    LoadAssetsFromScript<CWaterPlane>("Scripts\\WaterPlanes.txt");
    LoadAssetsFromScript<CBuildingObject>("Scripts\\BuildingObjects.txt");
    LoadAssetsFromScript<CLensFlare>("Scripts\\LensFlares.txt");
    LoadAssetsFromScript<CCar>("Scripts\\Cars.txt");
    // The pool's police carry a copy of "PolicePistol", or without it of "Pistol".
    m_Dir.Write("Scripts/Weapons.txt", std::string("Weapon Gun Asset_Type Game\nWeapon Pistol Asset_Type Game\n") +
                                           (m_bPolicePistol ? "Weapon PolicePistol Asset_Type Game\n" : ""));
    LoadAssetsFromScript<CWeapon>("Scripts\\Weapons.txt");
    // When a test clears m_bTestLizard, no "Lizard" is filed here.
    if (!m_bTestLizard)
        return;
    m_Dir.Write("Scripts/Collision/Lizard.txt", "Radius 1\nStart\nBoxMin -0.4 0 -0.4\nBoxMax 0.4 1.8 0.4\nEndBox\n");
    m_Dir.Write("Scripts/GameActors.txt",
                "GameActor Lizard Asset_Type Game CollisionData Scripts\\Collision\\Lizard.txt\n");
    LoadAssetsFromScript<CGameActor>("Scripts\\GameActors.txt");
}

CLevel& LevelFixture::LoadLevel(const std::string& body, const std::string& path)
{
    std::string file = path;
    // The file is written with forward slashes, while the Src line below keeps the caller's
    // backslashed, quoted path.
    std::replace(file.begin(), file.end(), '\\', '/');
    m_Dir.Write(file, body);
    // The global pointer is cleared before the old level is replaced, so it never names a level
    // that has been freed.
    g_pLevel = nullptr;
    m_pLevel = std::make_unique<CLevel>();
    CDataBuffer reader;
    reader.SetSeparators(SCRIPT_SEPARATORS);
    const std::string block = "Level Test Src \"" + path + "\"\n";
    reader.Tokenise(block.data(), block.size());
    // EXPECT rather than ASSERT, so a failed Load still reaches LoadScript and its fatal message.
    EXPECT_TRUE(m_pLevel->Load(reader));
    // The global pointer is set before LoadScript, so the script load runs with g_pLevel already
    // naming this level.
    g_pLevel = m_pLevel.get();
    m_pLevel->LoadScript();
    return *m_pLevel;
}

void LevelFixture::StartTrace()
{
    // The list is cleared before hooking so it holds only the steps traced from this call on.
    s_Trace.clear();
    g_StepTrace = RecordStep;
}

void LevelFixture::FilePond()
{
    // This files a cube mesh as "Water", then rewrites WaterPlanes.txt so that "Pond" uses it as
    // its model.
    m_Dir.Write("Assets/Meshes/cube.x", XFileText(MeshText(CubeMesh())));
    m_Dir.Write("Scripts/Meshes.txt", "Mesh Water\nAsset_Type Game\nSrc Assets\\Meshes\\cube.x\n");
    LoadAssetsFromScript<CDisplayMesh>("Scripts\\Meshes.txt");
    m_Dir.Write("Scripts/WaterPlanes.txt", "WaterPlane Pond Asset_Type Level Model Water\n");
    LoadAssetsFromScript<CWaterPlane>("Scripts\\WaterPlanes.txt");
}

void LevelFixture::PlaceViewer(float x, float z)
{
    // The height is fixed at 10, and only x and z choose where the world streams in.
    m_Viewer.m_vPosition = D3DXVECTOR3(x, 10.0f, z);
}
