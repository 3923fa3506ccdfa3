// A tester's console script of 500 spawns without a place (cars with their
// drivers, pedestrians, cars, crates), all asking for the same spot ahead
// of the player at the shipped town's start. Every body must start clear of
// every other, beside the spot or not at all, and stay so while the world
// runs: bodies started inside one another gave the solver tens of thousands
// of touching pairs a step, and the game a frame every few seconds.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AI/AIControllerSet.h"
#include "AI/ShippedTown.h"
#include "Actors/Car.h"
#include "Actors/GameActor.h"
#include "Console/Console.h"
#include "Console/ConsoleLines.h"
#include "Console/FullKeyboard.h"
#include "Core/AssetManager.h"
#include "Level/Level.h"
#include "Level/Terrain.h"
#include "Physics/Physics.h"
#include "platform/novodex/NxPhysics.h"

namespace {

const char* const FLOOD_SCRIPT = KELM_FIXTURES_DIR "/console/SpawnFlood.txt";
const char* const NO_ROOM = "**No room to spawn**";
// Where the town's player starts, facing +z.
const D3DXVECTOR3 PLAYER_START(370.0f, 0.0f, 160.0f);
const int SETTLE_FRAMES = 100;

bool Overlap(const NxBounds3& a, const NxBounds3& b)
{
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// The shapes a body is made of where it collides: tyres and what rays pass
// over are no part of it.
std::vector<NxBounds3> SolidBounds(const NxActor& actor)
{
    std::vector<NxBounds3> bounds;
    for (NxU32 i = 0; i < actor.getNbShapes(); ++i) {
        const NxShape& shape = *actor.getShapes()[i];
        if (shape.isVirtual() || shape.getGroup() == COLLISION_GROUP_IGNORED)
            continue;
        bounds.emplace_back();
        shape.getWorldBounds(bounds.back());
    }
    return bounds;
}

bool Touch(const NxActor& a, const NxActor& b)
{
    if (a.isJointedTo(b))
        return false;
    for (const NxBounds3& x : SolidBounds(a))
        for (const NxBounds3& y : SolidBounds(b))
            if (Overlap(x, y))
                return true;
    return false;
}

// The moving bodies in the scene that collide.
std::vector<const NxActor*> MovingBodies()
{
    std::vector<const NxActor*> bodies;
    const NxScene& scene = *g_Physics.GetScene();
    for (NxU32 i = 0; i < scene.getNbActors(); ++i) {
        const NxActor* actor = scene.getActor(i);
        if (actor->isDynamic() && !actor->readActorFlag(NX_AF_DISABLE_COLLISION))
            bodies.push_back(actor);
    }
    return bodies;
}

class PhysicsSpawnFlood : public ShippedTown {
protected:
    void SetUp() override
    {
        ShippedTown::SetUp();
        m_pSavedPlayer = g_PlayerActor;
        CGameActor* prototype = nullptr;
        g_AssetManager.GetAsset("Lizard", prototype, true);
        m_pPlayer = std::make_unique<CGameActor>(*prototype);
        D3DXVECTOR3 ground;
        g_pLevel->GetTerrain()->GetHeight(PLAYER_START, ground, nullptr);
        m_pPlayer->m_Model.SetPosition(&ground);
        m_pPlayer->m_Model.UpdateWorldMatrix();
        m_pPlayer->UpdateCollision();
        m_pPlayer->CreatePhysics();
        m_pPlayer->SyncPhysicsPose();
        g_PlayerActor = m_pPlayer.get();
        m_Console.Init(nullptr, m_Keys, &m_Keyboard);
    }
    void TearDown() override
    {
        g_PlayerActor = m_pSavedPlayer;
        ShippedTown::TearDown();
        m_pPlayer.reset();
    }

    // The pairs of bodies in `from` that touch a body before them in
    // `from` or any body of `others`.
    static int TouchingPairs(const std::vector<const NxActor*>& from, const std::vector<const NxActor*>& others)
    {
        int pairs = 0;
        for (size_t i = 0; i < from.size(); ++i) {
            for (size_t j = 0; j < i; ++j)
                pairs += Touch(*from[i], *from[j]);
            for (const NxActor* other : others)
                pairs += Touch(*from[i], *other);
        }
        return pairs;
    }

    BYTE m_Keys[CFullKeyboard::KEY_COUNT] = {};
    CFullKeyboard m_Keyboard;
    CConsole m_Console;
    std::unique_ptr<CGameActor> m_pPlayer;
    CGameActor* m_pSavedPlayer = nullptr;
};

TEST_F(PhysicsSpawnFlood, SpawnsAtOneSpotStartBesideEachOtherOrAreRefused)
{
    const std::vector<const NxActor*> before = MovingBodies();
    std::ifstream script(FLOOD_SCRIPT);
    ASSERT_TRUE(script.is_open()) << FLOOD_SCRIPT;
    int lines = 0;
    int refused = 0;
    for (std::string line; std::getline(script, line); ++lines) {
        SCOPED_TRACE(line);
        const ConsoleLines printed = RunConsoleLine(m_Console, line);
        ASSERT_GE(printed.size(), 3u);
        if (printed[1] == NO_ROOM) {
            EXPECT_EQ("Function returned false", printed[2]);
            ++refused;
        } else {
            EXPECT_NE(std::string::npos, printed[printed.size() - 2].find("set successfully"));
        }
    }
    ASSERT_EQ(500, lines);

    std::vector<const NxActor*> spawned;
    for (const NxActor* body : MovingBodies())
        if (std::find(before.begin(), before.end(), body) == before.end())
            spawned.push_back(body);
    // A crowd finds room about the spot, and the rest is turned away.
    EXPECT_GE(static_cast<int>(spawned.size()), 100);
    EXPECT_GT(refused, 100);
    ASSERT_EQ(0, TouchingPairs(spawned, before)) << "no spawn starts inside another body";

    for (int frame = 0; frame < SETTLE_FRAMES; ++frame)
        g_pLevel->Update();
    EXPECT_LE(TouchingPairs(spawned, before), 5) << "the crowd stays apart while the world runs";
}

// A place given on the line is kept while it is clear; when it is taken the
// spawn starts beside it, on the ground, whatever the kind.
TEST_F(PhysicsSpawnFlood, ASpawnAtATakenPlaceStartsBesideIt)
{
    const D3DXVECTOR3 asked(380.0f, 0.0f, 150.0f);
    ASSERT_EQ("Car Index: 0", RunConsoleLine(m_Console, "SET SPAWN CAR SEDAN 380 0 150").at(1));
    const CCar& first = *g_pLevel->GetActiveCars().back();
    EXPECT_EQ(asked.x, first.m_matSpawn._41);
    EXPECT_EQ(asked.z, first.m_matSpawn._43);

    const std::vector<const NxActor*> before = MovingBodies();
    for (const char* line : {"SET SPAWN CAR SEDAN 380 0 150", "SET AI SPAWN CAR SEDAN 380 0 150",
                             "SET AI SPAWN PED LIZARD 380 0 150", "SET SPAWN CRATE 380 0 150"}) {
        SCOPED_TRACE(line);
        const ConsoleLines printed = RunConsoleLine(m_Console, line);
        ASSERT_GE(printed.size(), 3u);
        EXPECT_NE(std::string::npos, printed[printed.size() - 2].find("set successfully"));
    }
    std::vector<const NxActor*> spawned;
    for (const NxActor* body : MovingBodies()) {
        if (std::find(before.begin(), before.end(), body) != before.end())
            continue;
        spawned.push_back(body);
        const NxVec3 at = body->getGlobalPosition();
        EXPECT_LT(std::hypot(at.x - asked.x, at.z - asked.z), 12.5f) << "near the place asked for";
        EXPECT_LT(std::fabs(at.y), 2.5f) << "on the flat square's ground";
    }
    EXPECT_GE(spawned.size(), 4u);
    EXPECT_EQ(0, TouchingPairs(spawned, before));
}

} // namespace
