/*
 * Tests the NxScene layer: ray casts, box overlap queries, shape release, contact reports, actor
 * and body flags, mass from shapes, and frame stepping. Each test works in SceneFixture's scene
 * and SDK through the fixture's helpers. The contact tests install a report object before
 * stepping, then inspect the pairs it collected. MakeThreeCubes builds one static actor of three
 * shapes whose groups and user data let a query result be traced back to the cube that answered.
 */
#include "platform/novodex/NxScene.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/novodex/SceneFixture.h"

namespace {

// Tolerance for positions reached by simulation. It is looser than the 1e-3 used for ray hits,
// because a simulated body settles only near its rest point.
const NxReal POSITION_TOLERANCE = 0.02f;

// A static actor with three unit cubes along +x at 5, 10 and 15, in groups
// 31, 3 and 0; each shape's user data is its index in that order.
NxActor* MakeThreeCubes(NxScene& scene, int userData[3])
{
    // Group 31 is outside the 0x7fff mask the tests use by default, and group 3 is the one that
    // allButGroup3 removes.
    const NxCollisionGroup groups[3] = {31, 3, 0};
    NxBoxShapeDesc boxes[3];
    NxActorDesc actor;
    for (int i = 0; i < 3; ++i) {
        boxes[i].dimensions = NxVec3(0.5f, 0.5f, 0.5f);
        // Centres at x = 5, 10 and 15. With half-size 0.5, a ray from the origin along +x meets
        // their near faces at 4.5, 9.5 and 14.5.
        boxes[i].localPose.t = NxVec3(5.0f * (i + 1), 0.0f, 0.0f);
        boxes[i].group = groups[i];
        // Each shape points into the caller's array, so that array must stay alive while the
        // shapes' user data is read.
        boxes[i].userData = &userData[i];
        actor.shapes.push_back(&boxes[i]);
    }
    // The shape descriptions are locals, so the actor must be created from them before this
    // function returns.
    return scene.createActor(actor);
}

} // namespace

using PhysicsScene = SceneFixture;

TEST_F(PhysicsScene, RayCastTakesTheNearestShapeInTheGroupMask)
{
    int userData[3] = {0, 1, 2};
    ASSERT_NE(nullptr, MakeThreeCubes(*m_pScene, userData));
    // Bits 0 to 14 with bit 3 cleared. Group 0 passes and group 3 is dropped, while group 31 was
    // never among bits 0 to 14.
    const NxU32 allButGroup3 = 0x7fff & ~(1u << 3);

    struct Case {
        const char* what;
        NxVec3 direction;
        NxU32 groups;
        NxReal maxDist;
        int hitUserData; // -1: no hit
        NxReal distance;
    };
    // maxDist counts in world units, not in lengths of the direction vector. With direction
    // (3,0,0), a limit of 12 still reaches the face at 9.5, while a limit of 9 stops short of it.
    // A zero direction hits nothing.
    const Case cases[] = {
        {"group 31 and 3 masked out", NxVec3(1, 0, 0), allButGroup3, NX_MAX_F32, 2, 14.5f},
        {"group 31 is never in 0x7fff", NxVec3(1, 0, 0), 0x7fff, NX_MAX_F32, 1, 9.5f},
        {"every group", NxVec3(1, 0, 0), 0xffffffff, NX_MAX_F32, 0, 4.5f},
        {"unnormalised direction", NxVec3(3, 0, 0), 0x7fff, 12.0f, 1, 9.5f},
        {"too short", NxVec3(1, 0, 0), 0x7fff, 9.0f, -1, 0.0f},
        {"pointing away", NxVec3(-1, 0, 0), 0xffffffff, NX_MAX_F32, -1, 0.0f},
        {"no direction", NxVec3(0, 0, 0), 0xffffffff, NX_MAX_F32, -1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NxRaycastHit hit;
        NxShape* shape =
            m_pScene->raycastClosestShape(NxRay(NxVec3(0, 0, 0), c.direction), NX_ALL_SHAPES, hit, c.groups, c.maxDist);
        if (c.hitUserData < 0) {
            EXPECT_EQ(nullptr, shape);
            continue;
        }
        ASSERT_NE(nullptr, shape);
        EXPECT_EQ(shape, hit.shape);
        EXPECT_EQ(c.hitUserData, *static_cast<int*>(shape->userData));
        EXPECT_NEAR(c.distance, hit.distance, 1e-3f);
        // The ray starts at the origin along +x, so the impact x equals the distance, and the face
        // it strikes faces -x.
        EXPECT_NEAR(c.distance, hit.worldImpact.x, 1e-3f);
        EXPECT_NEAR(-1.0f, hit.worldNormal.x, 1e-3f);
    }
}

// What a ray may hit, an overlap test may find: by group, by kind, never an
// actor that collides with nothing; and a moved actor where it went.
TEST_F(PhysicsScene, OverlapTestFindsShapesByBoundsGroupAndKind)
{
    int userData[3] = {0, 1, 2};
    ASSERT_NE(nullptr, MakeThreeCubes(*m_pScene, userData));
    const NxVec3 half(0.5f, 0.5f, 0.5f);
    // This box is kept so it can be moved later. The one at y = 20 has collision disabled and must
    // never be found.
    NxActor* moving = MakeBox(NxVec3(0.0f, 10.0f, 0.0f), half, 1.0f);
    ASSERT_NE(nullptr, MakeBox(NxVec3(0.0f, 20.0f, 0.0f), half, 1.0f, NX_AF_DISABLE_COLLISION));
    const auto around = [](const NxVec3& centre, NxReal halfSide) {
        NxBounds3 bounds;
        bounds.set(centre - NxVec3(halfSide, halfSide, halfSide), centre + NxVec3(halfSide, halfSide, halfSide));
        return bounds;
    };
    struct Case {
        const char* what;
        NxBounds3 bounds;
        NxShapesType kinds;
        NxU32 groups;
        bool found;
    };
    const NxReal NaN = std::nanf("");
    // For the corner case, the query spans 15.4..15.8 in x against the cube's 14.5..15.5,
    // overlapping by 0.1, and likewise in y and z. Beside it, the query spans 15.6..16.0 and
    // misses. A NaN bound must find nothing.
    const Case cases[] = {
        {"a static cube in group 0", around(NxVec3(15, 0, 0), 0.2f), NX_ALL_SHAPES, 0x7fff, true},
        {"its corner", around(NxVec3(15.6f, 0.6f, 0.6f), 0.2f), NX_ALL_SHAPES, 0x7fff, true},
        {"beside it", around(NxVec3(15.8f, 0, 0), 0.2f), NX_ALL_SHAPES, 0x7fff, false},
        {"static, dynamic asked for", around(NxVec3(15, 0, 0), 0.2f), NX_DYNAMIC_SHAPES, 0x7fff, false},
        {"group 31 masked out", around(NxVec3(5, 0, 0), 0.2f), NX_ALL_SHAPES, 0x7fff, false},
        {"group 31 asked for", around(NxVec3(5, 0, 0), 0.2f), NX_ALL_SHAPES, 0xffffffff, true},
        {"a dynamic box", around(NxVec3(0, 10, 0), 2.0f), NX_DYNAMIC_SHAPES, 0x7fff, true},
        {"dynamic, static asked for", around(NxVec3(0, 10, 0), 2.0f), NX_STATIC_SHAPES, 0x7fff, false},
        {"collision disabled", around(NxVec3(0, 20, 0), 2.0f), NX_ALL_SHAPES, 0xffffffff, false},
        {"not a number", around(NxVec3(NaN, 0, 0), 100.0f), NX_ALL_SHAPES, 0xffffffff, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.found, m_pScene->checkOverlapAABB(c.bounds, c.kinds, c.groups));
    }

    // No step runs between the move and the queries. The old place must come up empty and the new
    // place found at once, with the bounds spanning 29.5..30.5 in z.
    moving->setGlobalPosition(NxVec3(0.0f, 10.0f, 30.0f));
    EXPECT_FALSE(m_pScene->checkOverlapAABB(around(NxVec3(0, 10, 0), 2.0f), NX_DYNAMIC_SHAPES, 0x7fff));
    EXPECT_TRUE(m_pScene->checkOverlapAABB(around(NxVec3(0, 10, 30), 0.2f), NX_DYNAMIC_SHAPES, 0x7fff));
    NxBounds3 bounds;
    moving->getShapes()[0]->getWorldBounds(bounds);
    EXPECT_NEAR(29.5f, bounds.min.z, 0.05f);
    EXPECT_NEAR(30.5f, bounds.max.z, 0.05f);
}

TEST_F(PhysicsScene, ShapesKeepTheirGroupsAndDataWhenAnotherIsReleased)
{
    int userData[3] = {0, 1, 2};
    NxActor* actor = MakeThreeCubes(*m_pScene, userData);
    ASSERT_NE(nullptr, actor);

    // The last shape takes the released one's place in the list.
    actor->releaseShape(*actor->getShapes()[0]);
    // Releasing index 0 leaves two shapes. The shape with data 2 moved into index 0, and the shape
    // with data 1 stayed at index 1.
    ASSERT_EQ(2u, actor->getNbShapes());
    EXPECT_EQ(&userData[2], actor->getShapes()[0]->userData);
    EXPECT_EQ(&userData[1], actor->getShapes()[1]->userData);

    NxRaycastHit hit;
    const NxRay ray(NxVec3(0, 0, 0), NxVec3(1, 0, 0));
    // With the group-31 cube gone, the mask without group 3 finds the cube at x = 15 (14.5 away),
    // and the default mask finds the one at x = 10.
    NxShape* shape = m_pScene->raycastClosestShape(ray, NX_ALL_SHAPES, hit, 0x7fff & ~(1u << 3));
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(&userData[2], shape->userData);
    EXPECT_NEAR(14.5f, hit.distance, 1e-3f);
    shape = m_pScene->raycastClosestShape(ray, NX_ALL_SHAPES, hit);
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(&userData[1], shape->userData);

    // Moving a shape moves its own child, wherever Bullet keeps it now.
    actor->getShapes()[1]->setLocalPosition(NxVec3(20, 0, 0));
    // The shape with data 1 now sits at x = 20, beyond the cube at x = 15, so the nearest hit is
    // data 2.
    shape = m_pScene->raycastClosestShape(ray, NX_ALL_SHAPES, hit);
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(&userData[2], shape->userData);
}

TEST_F(PhysicsScene, ACompoundPairIsReportedOnceWithEachShapePair)
{
    RecordingReport report;
    m_pScene->setUserContactReport(&report);
    m_pScene->setActorGroupPairFlags(0, 0, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH);
    NxActor* ground = MakeGround();
    NxActor* box = MakeBox(NxVec3(0, 0.5f, 0), NxVec3(0.5f, 0.5f, 0.5f), 1.0f);
    ASSERT_NE(nullptr, box);
    NxBoxShapeDesc second;
    second.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
    second.localPose.t = NxVec3(2, 0, 0);
    NxShape* secondShape = box->createShape(second);
    ASSERT_NE(nullptr, secondShape);

    // Half a second lets the start of touching pass. The pairs are then cleared and a single step
    // is recorded, which must report the touch alone.
    Run(0.5f);
    report.pairs.clear();
    Run(STEP);

    ASSERT_EQ(1u, report.pairs.size());
    const RecordingReport::Pair& pair = report.pairs[0];
    EXPECT_EQ(NxU32(NX_NOTIFY_ON_TOUCH), pair.events);
    // The order of actors in a pair isn't fixed, so the box's side is found first and the ground
    // is checked on the other side.
    const int boxSide = pair.actors[0] == box ? 0 : 1;
    EXPECT_EQ(ground, pair.actors[1 - boxSide]);
    EXPECT_EQ(2u, pair.shapePairs);
    bool touched[2] = {false, false};
    for (const RecordingReport::Point& point : pair.points) {
        EXPECT_EQ(&ground->getShapes()[0]->getActor(), &point.shapes[1 - boxSide]->getActor());
        // The slot is chosen by whether the point's box shape is the added one, so both slots end
        // up true only if each shape touched the ground.
        touched[point.shapes[boxSide] == secondShape] = true;
        // Normals point from the second actor towards the first.
        EXPECT_NEAR(boxSide == 0 ? 1.0f : -1.0f, point.normal.y, 1e-3f);
        // The box's bottom face, at 0.5 - 0.5 = 0, rests on the ground, so the contact points lie
        // at y = 0.
        EXPECT_NEAR(0.0f, point.position.y, POSITION_TOLERANCE);
    }
    EXPECT_TRUE(touched[0] && touched[1]);
}

// Bullet lists the manifolds of several compound pairs mixed together; each
// pair still comes once a step, with its own shape pairs, and starts touching
// once.
TEST_F(PhysicsScene, SeveralCompoundPairsAreEachReportedOnceAStepAndStartOnce)
{
    RecordingReport report;
    m_pScene->setUserContactReport(&report);
    m_pScene->setActorGroupPairFlags(0, 0, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH);
    NxActor* ground = MakeGround();
    const int BOXES = 3;
    NxActor* boxes[BOXES] = {};
    for (int i = 0; i < BOXES; ++i) {
        // The boxes sit at x = -10, 0 and 10, far enough apart that each makes its own pair with
        // the ground. Starting at a height of 0.6, they land within the first second.
        boxes[i] = MakeBox(NxVec3(10.0f * (i - 1), 0.6f, 0), NxVec3(0.5f, 0.5f, 0.5f), 1.0f);
        ASSERT_NE(nullptr, boxes[i]);
        NxBoxShapeDesc second;
        second.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
        second.localPose.t = NxVec3(2, 0, 0);
        ASSERT_NE(nullptr, boxes[i]->createShape(second));
    }
    const auto boxSide = [&](const RecordingReport::Pair& pair, int box) {
        // Gives the side of the pair where the given box sits, or -1 if the pair doesn't involve
        // that box.
        return pair.actors[0] == boxes[box] ? 0 : pair.actors[1] == boxes[box] ? 1 : -1;
    };

    Run(1.0f);
    for (int box = 0; box < BOXES; ++box) {
        SCOPED_TRACE(box);
        int starts = 0;
        for (const RecordingReport::Pair& pair : report.pairs)
            starts += boxSide(pair, box) >= 0 && (pair.events & NX_NOTIFY_ON_START_TOUCH) != 0;
        EXPECT_EQ(1, starts);
    }

    report.pairs.clear();
    Run(STEP);
    // In a single step there is exactly one pair per box, with that box's two shape pairs merged
    // into it.
    ASSERT_EQ(size_t(BOXES), report.pairs.size());
    for (int box = 0; box < BOXES; ++box) {
        SCOPED_TRACE(box);
        int found = 0;
        for (const RecordingReport::Pair& pair : report.pairs) {
            const int side = boxSide(pair, box);
            if (side < 0)
                continue;
            ++found;
            EXPECT_EQ(ground, pair.actors[1 - side]);
            EXPECT_EQ(NxU32(NX_NOTIFY_ON_TOUCH), pair.events);
            EXPECT_EQ(2u, pair.shapePairs);
            for (const RecordingReport::Point& point : pair.points)
                EXPECT_EQ(boxes[box], &point.shapes[side]->getActor());
        }
        EXPECT_EQ(1, found);
    }
}

// A pair that touched in a step of a frame is reported though it has come
// apart by the frame's end: a car at speed throws a man clear of it within
// the step that strikes him, and the strike would go unseen. A bouncing ball
// dropped fast onto the ground is up off it again three steps later.
TEST_F(PhysicsScene, APairThatTouchedInAnEarlyStepOfTheFrameIsReported)
{
    const int STEPS = 4;
    RecordingReport report;
    m_pScene->setUserContactReport(&report);
    m_pScene->setActorGroupPairFlags(0, 0, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH);
    NxMaterial bouncing;
    bouncing.restitution = 1.0f;
    const NxMaterialIndex index = m_pSDK->addMaterial(bouncing);
    NxActor* ground = MakeGround();
    ground->getShapes()[0]->setMaterial(index);
    NxActor* ball = MakeBall(NxVec3(0, 0.6f, 0), 0.5f, 1.0f, index);
    ASSERT_NE(nullptr, ball);
    // Only 0.1 separates the ball from the ground, so at 20 m/s downward it strikes early in the
    // frame. Restitution 1 on both shapes throws it back up.
    ball->setLinearVelocity(NxVec3(0, -20.0f, 0));

    m_pScene->simulate(STEPS * STEP);
    m_pScene->flushStream();
    // Four steps run in one simulate, flushStream and fetchResults sequence. The report must cover
    // a touch from an early step, even though the ball has left the ground by the end.
    m_pScene->fetchResults(NX_RIGID_BODY_FINISHED, true);

    EXPECT_GT(ball->getGlobalPosition().y, 1.0f) << "up off the ground by the frame's end";
    ASSERT_EQ(1u, report.pairs.size());
    const RecordingReport::Pair& pair = report.pairs[0];
    EXPECT_TRUE(pair.actors[0] == ground || pair.actors[1] == ground);
    // The start and the touch both appear as flags on one pair for the whole frame.
    EXPECT_EQ(NxU32(NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH), pair.events);
    EXPECT_FALSE(pair.points.empty());
}

TEST_F(PhysicsScene, AnActorReleasedDuringAReportGoesAfterIt)
{
    // The report releases box A at its first pair; A's other pair of the
    // same step must not be reported, and A's joint is unbound.
    struct ReleasingReport : public NxUserContactReport {
        void onContactNotify(NxContactPair& pair, NxU32) override
        {
            ++calls;
            const bool hasVictim = pair.actors[0] == victim || pair.actors[1] == victim;
            // Fails if any call after the release still names the victim.
            EXPECT_FALSE(hasVictim && released);
            if (hasVictim && !released) {
                // A release made inside the report is deferred: the actor is only marked for
                // release while the callback runs.
                victim->getScene().releaseActor(*victim);
                EXPECT_TRUE(victim->isReleasePending());
                released = true;
            }
        }
        NxActor* victim = nullptr;
        bool released = false;
        int calls = 0;
    } report;
    m_pScene->setUserContactReport(&report);
    m_pScene->setActorGroupPairFlags(0, 0, NX_NOTIFY_ON_TOUCH);
    MakeGround();
    report.victim = MakeBox(NxVec3(0, 0.5f, 0), NxVec3(0.5f, 0.5f, 0.5f), 1.0f);
    // B's left face is at 0.49 and A's right face at 0.5, so the two overlap and A has a pair with
    // B as well as with the ground.
    ASSERT_NE(nullptr, MakeBox(NxVec3(0.99f, 0.5f, 0), NxVec3(0.5f, 0.5f, 0.5f), 1.0f));
    NxRevoluteJointDesc hinge;
    hinge.actor[0] = report.victim;
    hinge.actor[1] = MakeBox(NxVec3(0, 5, 0), NxVec3(0.5f, 0.5f, 0.5f));
    NxJoint* joint = m_pScene->createJoint(hinge);
    ASSERT_NE(nullptr, joint);

    Run(STEP);
    EXPECT_TRUE(report.released);
    // Ground and B, then the first pair with A; A's second pair is skipped.
    EXPECT_EQ(2, report.calls);
    // The ground, B and the hinge's other box remain, so the victim is gone by the end of the
    // step.
    EXPECT_EQ(3u, m_pScene->getNbActors());
    // Losing an actor leaves the joint unbound but still alive. The test releases it and steps
    // once more with it gone.
    EXPECT_EQ(NX_JS_UNBOUND, joint->getState());
    m_pScene->releaseJoint(*joint);
    Run(STEP);
}

TEST_F(PhysicsScene, FlagsDecideWhetherABoxFallsRestsOrStays)
{
    MakeGround();
    struct Case {
        const char* what;
        NxU32 actorFlags;
        NxBodyFlag bodyFlag;
        NxReal expectedY;
    };
    // The box centre starts at y = 2. Resting on the ground puts it at 0.5. Falling through for
    // 1.5 s carries it roughly 0.5 * 9.8 * 1.5^2 = 11 below that, well under -5.
    const Case cases[] = {
        {"rests on the ground", 0, NxBodyFlag(0), 0.5f},
        {"collision disabled: falls through", NX_AF_DISABLE_COLLISION, NxBodyFlag(0), -5.0f},
        {"response disabled: falls through", NX_AF_DISABLE_RESPONSE, NxBodyFlag(0), -5.0f},
        {"frozen: stays", 0, NX_BF_FROZEN, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NxActor* box = MakeBox(NxVec3(0, 2.0f, 0), NxVec3(0.5f, 0.5f, 0.5f), 1.0f, c.actorFlags);
        ASSERT_NE(nullptr, box);
        if (c.bodyFlag != 0)
            box->raiseBodyFlag(c.bodyFlag);
        Run(1.5f);
        const NxReal y = box->getGlobalPosition().y;
        // A negative expectation is an upper bound for a box that falls through; otherwise it is a
        // resting height.
        if (c.expectedY < 0.0f)
            EXPECT_LT(y, c.expectedY);
        else
            EXPECT_NEAR(c.expectedY, y, POSITION_TOLERANCE);
        // Released so that each case starts alone above the ground.
        m_pScene->releaseActor(*box);
    }
}

TEST_F(PhysicsScene, MassComesFromTheShapesAndKeepsThePose)
{
    MakeGround();
    // A unit cube and, 2 m along x, a cube of 8 m^3: the centre of mass lies
    // 16/9 m along x, and the pair rests flat.
    NxActor* actor = MakeBox(NxVec3(0, 0.5f, 0), NxVec3(0.5f, 0.5f, 0.5f), 1.0f);
    ASSERT_NE(nullptr, actor);
    NxBoxShapeDesc big;
    big.dimensions = NxVec3(1, 1, 1);
    big.localPose.t = NxVec3(2, 0.5f, 0);
    ASSERT_NE(nullptr, actor->createShape(big));

    // At density 10, volumes 1 and 8 give a mass of 90. The centre of mass x is (1 * 0 + 8 * 2) /
    // 9 = 16/9.
    ASSERT_TRUE(actor->updateMassFromShapes(10.0f, 0.0f));
    EXPECT_FLOAT_EQ(90.0f, actor->getMass());
    EXPECT_NEAR(16.0f / 9.0f, actor->getMassFrame().t.x, 1e-4f);
    // Updating the mass changes the mass frame only, and the actor's pose stays where it was.
    EXPECT_NEAR(0.5f, actor->getGlobalPosition().y, 1e-5f);
    // A total mass of 3 given with density 0 replaces the mass computed from density.
    ASSERT_TRUE(actor->updateMassFromShapes(0.0f, 3.0f));
    EXPECT_FLOAT_EQ(3.0f, actor->getMass());

    Run(2.0f);
    const NxMat34 pose = actor->getGlobalPose();
    EXPECT_NEAR(0.5f, pose.t.y, POSITION_TOLERANCE);
    EXPECT_NEAR(1.0f, pose.M(1, 1), 1e-3f);
    // The big cube sits at local y = 0.5 on an actor at y = 0.5, giving 1.0. That height, together
    // with an upright M(1,1), means the pair didn't tip about its off-centre mass.
    EXPECT_NEAR(1.0f, actor->getShapes()[1]->getGlobalPosition().y, POSITION_TOLERANCE);
}

// However long a frame (a huge speed factor), it runs the capped steps and
// the frames after it step as ever.
TEST_F(PhysicsScene, AFrameOfAnyLengthRunsAtMostTheCappedSteps)
{
    // Starts high enough to fall freely through every frame without landing.
    NxActor* box = MakeBox(NxVec3(0, 1000.0f, 0), NxVec3(0.5f, 0.5f, 0.5f), 1.0f);
    ASSERT_NE(nullptr, box);
    struct Case {
        NxReal frame;
        int steps;
    };
    // Frames of 1e30 and 3.0e38 are both capped at 4 steps. The two single-STEP frames after them
    // must each run exactly one step, with no time carried over.
    const Case cases[] = {{1e30f, 4}, {STEP, 1}, {0.1f, 4}, {3.0e38f, 4}, {STEP, 1}};
    int stepsRun = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        m_pScene->simulate(c.frame);
        m_pScene->flushStream();
        m_pScene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        stepsRun += c.steps;
        // Free fall adds -9.8 * STEP to the velocity each step. After the first two frames that is
        // 5 steps, so a frame that ran extra steps or passed leftover time on would break the
        // total.
        EXPECT_NEAR(-9.8f * STEP * stepsRun, box->getLinearVelocity().y, 1e-3f);
    }
}
