// A broken file that an asset script leads to stops start-up with a message
// naming that file (and the line where its reader knows it), and the block of
// the asset script that named it.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Actors/GameActor.h"
#include "Core/AssetManager.h"
#include "Effects/Effect.h"
#include "Effects/ParticleSystem.h"
#include "Level/LevelObject.h"
#include "Level/Node.h"
#include "Level/TrafficLights.h"
#include "support/FatalTrap.h"
#include "support/TempDir.h"

namespace {

// These asset-script blocks each name one inner script. Files are written under forward-slash
// paths, while the loaders and the expected messages use backslash paths.
const char* const EFFECT_BLOCK = "EffectSystem Boom\n Asset_Type Game\n Script Scripts\\Effects\\Boom.txt\n";
const char* const PARTICLE_BLOCK = "ParticleSystem Smoke\n Asset_Type Game\n Script Scripts\\Particles\\Smoke.txt\n";
// This is the opening of most expected messages for an object named by an asset script. The case
// appends the inner file, and a line number where one is known, after it.
const char* const EFFECT_FAILED = "Unable to intialize object Boom from: Scripts\\EffectSystems.txt of type CEffect\n";
const char* const PARTICLE_FAILED =
    "Unable to intialize object Smoke from: Scripts\\ParticleSytems.txt of type CParticleEmitter\n";

// Each loader runs one kind of start-up loading, and every case runs exactly one of them.
void LoadEffects()
{
    LoadAssetsFromScript<CEffect>("Scripts\\EffectSystems.txt");
}

void LoadParticleSystems()
{
    LoadAssetsFromScript<CParticleEmitter>("Scripts\\ParticleSytems.txt");
}

// The traffic lights read their own file during Init, with an empty road list and no asset script
// above them. So the expected message ends at that file's name, with no "named by object" line.
void LoadTrafficLights()
{
    CRoadNodeList roads;
    CTrafficLights lights;
    lights.Init(roads);
}

void LoadLevelObjects()
{
    LoadAssetsFromScript<CLevelObject>("Scripts\\LevelObjects.txt");
}

void LoadGameActors()
{
    LoadAssetsFromScript<CGameActor>("Scripts\\GameActors.txt");
}

std::string Particles(const std::string& sequence)
{
    return "ParticleSystem \"Smoke\" 1\n{\n  EventSequence \"s\"\n  {\n" + sequence + "\n  }\n}\n";
}

// One case: m_What labels failures through SCOPED_TRACE, m_Files holds relative path and contents
// pairs to write, m_Load is the loading to run, and m_Message is the whole fatal text expected.
struct BrokenFiles {
    const char* m_What;
    std::vector<std::pair<std::string, std::string>> m_Files;
    std::function<void()> m_Load;
    std::string m_Message;
};

TEST(BrokenScriptFileTest, TheFatalMessageNamesTheInnermostFile)
{
    const std::string effectHead = "EffectSystem \"Boom\" 1.0\n{\n  MeshNum = 1\n";
    // Where the failure lies in a file an object names, the message ends with the file and the
    // naming object. The missing asset script instead ends at its own file.
    const BrokenFiles cases[] = {
        {"an effect script error",
         {{"Scripts/EffectSystems.txt", EFFECT_BLOCK}, {"Scripts/Effects/Boom.txt", effectHead + "  Mesh 1 Size\n}\n"}},
         LoadEffects,
         std::string(EFFECT_FAILED) + "in Scripts\\Effects\\Boom.txt, line 4: Illegal Mesh operation"},
        {"an effect script cut short",
         {{"Scripts/EffectSystems.txt", EFFECT_BLOCK}, {"Scripts/Effects/Boom.txt", effectHead}},
         LoadEffects,
         std::string(EFFECT_FAILED) + "in Scripts\\Effects\\Boom.txt, line 3: Unexpected end-of-file."},
        {"a missing effect script",
         {{"Scripts/EffectSystems.txt", EFFECT_BLOCK}},
         LoadEffects,
         std::string(EFFECT_FAILED) + "in Scripts\\Effects\\Boom.txt: This script is too small to be valid."},
        {"an effect script naming a missing mesh",
         {{"Scripts/EffectSystems.txt", EFFECT_BLOCK},
          {"Scripts/Effects/Boom.txt", effectHead + "  Mesh 1 Asset = \"Gone\"\n}\n"}},
         LoadEffects,
         "No assets of type <CDisplayMesh> are currently stored\nin Scripts\\Effects\\Boom.txt, line 4\n"
         "named by object Boom from: Scripts\\EffectSystems.txt of type CEffect"},
        {"a particle script error",
         {{"Scripts/ParticleSytems.txt", PARTICLE_BLOCK},
          {"Scripts/Particles/Smoke.txt", Particles("    Lifetime = 1\n    at 0 Size 2")}},
         LoadParticleSystems,
         std::string(PARTICLE_FAILED) + "in Scripts\\Particles\\Smoke.txt, line 6: Expecting = after property."},
        {"a missing particle script",
         {{"Scripts/ParticleSytems.txt", PARTICLE_BLOCK}},
         LoadParticleSystems,
         std::string(PARTICLE_FAILED) + "in Scripts\\Particles\\Smoke.txt: Unable to read the particle script file."},
        {"a particle script naming a missing texture",
         {{"Scripts/ParticleSytems.txt", PARTICLE_BLOCK},
          {"Scripts/Particles/Smoke.txt", Particles("\n    Texture = \"Gone\"")}},
         LoadParticleSystems,
         "No assets of type <CTexture> are currently stored\nin Scripts\\Particles\\Smoke.txt, line 6\n"
         "named by object Smoke from: Scripts\\ParticleSytems.txt of type CParticleEmitter"},
        {"a missing asset script",
         {},
         LoadEffects,
         "Unable to initialize data buffer\nin Scripts\\EffectSystems.txt"},
        {"a traffic-light file cut short",
         {{"Scripts/Levels/ModernTrafficLights.txt", "NumberOfLights 1\nNumberOfLightGroups 2\n"}},
         LoadTrafficLights,
         "Traffic light 0 has no light groups\nin Scripts\\Levels\\ModernTrafficLights.txt"},
        {"a missing collision file",
         {{"Scripts/LevelObjects.txt", "LevelObject Crate\n CollisionData Scripts\\Collision\\Gone.txt\n"}},
         LoadLevelObjects,
         "Unable to initialize data buffer\nin Scripts\\Collision\\Gone.txt\n"
         "named by object Crate from: Scripts\\LevelObjects.txt of type CLevelObject"},
        {"a script cut inside a file name",
         {{"Scripts/GameActors.txt", "GameActor Lizard\n WalkSpeed 3\n CollisionData   Scr"}},
         LoadGameActors,
         "Unable to initialize data buffer\nin Scr\nnamed by object Lizard from: Scripts\\GameActors.txt of type CGameActor"},
    };
    // Each case gets a fresh temporary folder as its working directory, so a file written for one
    // case is absent from the next.
    for (const BrokenFiles& c : cases) {
        SCOPED_TRACE(c.m_What);
        TempDir dir;
        ScopedWorkingDir cwd(dir.Path());
        for (const auto& file : c.m_Files)
            dir.Write(file.first, file.second);
        // This runs the load and checks the fatal text it raises against m_Message.
        EXPECT_FATAL(c.m_Load(), c.m_Message);
        // Stored assets are cleared after each case, so objects loaded by one case do not carry
        // into the next.
        g_AssetManager.Clear();
    }
}

} // namespace
