// Transforms in a hierarchy: world and local space, re-parenting, sibling order, look-up by path.

#include "platform/core/random.h"
#include "platform/math/conventions.h"
#include "support/scene_fixture.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using namespace platform;
using ::testing::ElementsAre;

// Builds small object trees in a test scene and checks that local values, world values, sibling
// order and paths agree after each change. Most pose tests start from the chain that MakeChain
// builds, whose turns and uneven scale expose a step done in the wrong order. Poses are compared
// within a tolerance through two helpers, except where one test asks for equal bits. The order
// tests compare the live child list with expected names or with a plain vector put through the
// same moves.
constexpr float Tolerance = 1e-4f;

// The tolerance is absolute and applies to each axis alone. At 100, the largest coordinate used
// here, neighbouring floats lie about 0.000008 apart, so 0.0001 leaves room for some rounding.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, Tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, Tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, Tolerance) << what;
}

// A quaternion and its negative are the same rotation but give a dot product of -1, hence the
// absolute value. The dot is the cosine of half the angle between the two, so 1e-6 lets through
// about 0.16 degrees.
void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected, const char* what)
{
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-6f) << what;
}

// Copies the names in sibling order, so the result does not change when the children move later.
std::vector<std::string> ChildNames(const Transform& t)
{
    std::vector<std::string> out;
    for (const Transform* child : t.Children())
        out.push_back(child->GetGameObject().Name());
    return out;
}

class TransformTest : public tidewood::test::SceneFixture
{
protected:
    /// Grand (moved, turned a quarter to the right, doubled) > Parent (lifted, pitched) > Child.
    void MakeChain()
    {
        _grand = &Make("Grand").GetTransform();
        _grand->SetLocalPosition({1.0f, 2.0f, 3.0f});
        _grand->SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
        _grand->SetLocalScale(glm::vec3(2.0f));
        _parent = &Make("Parent", &_grand->GetGameObject()).GetTransform();
        _parent->SetLocalPosition({0.0f, 1.0f, 0.0f});
        _parent->SetLocalEulerAngles({30.0f, 0.0f, 0.0f});
        _parent->SetLocalScale({1.0f, 0.5f, 4.0f});
        _child = &Make("Child", &_parent->GetGameObject()).GetTransform();
    }
    // Null until MakeChain has run, so a test that uses these three must call it first.
    Transform* _grand = nullptr;
    Transform* _parent = nullptr;
    Transform* _child = nullptr;
};

TEST_F(TransformTest, ALocalOffsetIsTurnedScaledAndMovedByTheParent)
{
    MakeChain();
    Transform& probe = Make("Probe", &_grand->GetGameObject()).GetTransform();
    // Doubled this is (2, 0, 0), turned it is (0, 0, -2), and added to (1, 2, 3) it gives (1, 2,
    // 1).
    probe.SetLocalPosition({1.0f, 0.0f, 0.0f});

    // A quarter turn to the right sends local +X to world -Z; the scale doubles it.
    ExpectNear(probe.Position(), {1.0f, 2.0f, 1.0f}, "position");
    ExpectNear(_grand->Forward(), {1.0f, 0.0f, 0.0f}, "forward");
    ExpectNear(_grand->Right(), {0.0f, 0.0f, -1.0f}, "right");
    ExpectNear(_grand->Up(), {0.0f, 1.0f, 0.0f}, "up");
    // The scales multiply axis by axis down the chain: 2 times (1, 0.5, 4), with the child's own
    // scale left at 1.
    ExpectNear(_child->LossyScale(), {2.0f, 1.0f, 8.0f}, "lossy scale");
    // The length stays 3; with the scale applied it would be 6.
    ExpectNear(_grand->TransformDirection({0.0f, 0.0f, 3.0f}), {3.0f, 0.0f, 0.0f}, "directions ignore scale");
}

TEST_F(TransformTest, WorldPositionAndRotationRoundTripThroughTheParentChain)
{
    MakeChain();
    struct Case
    {
        glm::vec3 Position;
        glm::vec3 Euler;
    };
    // The cases share one child, so each starts from the pose the last one left, and the setters
    // must replace it completely. The angles include a steep pitch of 80 degrees and turns past
    // 180.
    for (const Case c : {Case{{0, 0, 0}, {0, 0, 0}}, Case{{5, -2, 7}, {10, 20, 30}},
                         Case{{-3, 4, 0.5f}, {80, 200, 350}}, Case{{100, 0, -100}, {0, 270, 45}}})
    {
        _child->SetPosition(c.Position);
        // Set after the position and checked together with it, so turning the child must not move
        // it.
        _child->SetRotation(EulerToQuat(c.Euler));
        ExpectNear(_child->Position(), c.Position, "world position");
        ExpectSameRotation(_child->Rotation(), EulerToQuat(c.Euler), "world rotation");
        // The stored local values are checked by carrying them back out through the parent, which
        // must land on the world pose asked for.
        ExpectNear(_parent->TransformPoint(_child->LocalPosition()), c.Position, "local position");
        ExpectSameRotation(_parent->Rotation() * _child->LocalRotation(), _child->Rotation(),
                           "local rotation");
        ExpectNear(_child->InverseTransformPoint(_child->TransformPoint({1, 2, 3})), {1, 2, 3},
                   "point round trip");
        ExpectNear(_child->InverseTransformDirection(_child->TransformDirection({0, 1, 2})), {0, 1, 2},
                   "direction round trip");
    }
}

TEST_F(TransformTest, OneWalkGivesTheWorldPointAndRotationToTheBitAtAnyDepth)
{
    MakeChain();
    _child->SetLocalPosition({0.5f, -1.0f, 2.0f});
    _child->SetLocalEulerAngles({10.0f, 20.0f, 30.0f});
    // A chain deeper than the one walk keeps, each link turned, moved and scaled a little.
    Transform* deep = _child;
    for (int i = 0; i < 20; ++i)
    {
        // Each link hangs below the previous one, so the last stands 20 levels under the child and
        // 23 deep counting Grand.
        deep = &Make("Link", &deep->GetGameObject()).GetTransform();
        deep->SetLocalPosition({0.1f * static_cast<float>(i), 0.3f, -0.2f});
        deep->SetLocalEulerAngles({static_cast<float>(i) * 7.0f, 11.0f, static_cast<float>(i) * 3.0f});
        deep->SetLocalScale(glm::vec3(1.0f + 0.01f * static_cast<float>(i)));
    }
    const glm::vec3 offset{0.25f, 1.5f, -0.75f};
    for (const Transform* t : {_grand, _parent, _child, &_child->GetChild(0), deep})
    {
        glm::vec3 point;
        glm::quat rotation;
        t->WorldPointAndRotation(offset, point, rotation);
        // Compared exactly, not within the tolerance: the combined walk must round just as the
        // separate calls do. A change to the order of the arithmetic in one of them alone can
        // break this.
        EXPECT_EQ(point, t->TransformPoint(offset)) << t->GetGameObject().Path();
        EXPECT_EQ(rotation, t->Rotation()) << t->GetGameObject().Path();
    }
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseOrTheLocalValuesAsAsked)
{
    MakeChain();
    Transform& mover = Make("Mover").GetTransform();
    mover.SetLocalPosition({4.0f, 5.0f, 6.0f});
    mover.SetLocalEulerAngles({0.0f, 45.0f, 0.0f});
    mover.SetLocalScale(glm::vec3(3.0f));

    mover.SetParent(_grand); // world pose stays
    EXPECT_EQ(mover.Parent(), _grand);
    ExpectNear(mover.Position(), {4.0f, 5.0f, 6.0f}, "world position kept");
    ExpectSameRotation(mover.Rotation(), EulerToQuat({0.0f, 45.0f, 0.0f}), "world rotation kept");
    ExpectNear(mover.LossyScale(), glm::vec3(3.0f), "world scale kept");
    // The parent's scale is 2, so a world scale of 3 needs a local 3 / 2 = 1.5.
    ExpectNear(mover.LocalScale(), glm::vec3(1.5f), "local scale made relative");

    // Copied before the parent goes, because the same numbers are read as a world pose afterwards.
    // The offset (3, 3, 3) from Grand, turned back and halved, is (-1.5, 1.5, 1.5), and there the
    // mover lands.
    const glm::vec3 local = mover.LocalPosition();
    const glm::quat localRotation = mover.LocalRotation();
    mover.SetParent(nullptr, false); // local values stay
    EXPECT_EQ(mover.Parent(), nullptr);
    ExpectNear(mover.Position(), local, "local position kept as world");
    ExpectSameRotation(mover.Rotation(), localRotation, "local rotation kept as world");
    ExpectNear(mover.LocalScale(), glm::vec3(1.5f), "local scale kept");
    EXPECT_EQ(mover.SiblingIndex(), static_cast<int>(GetScene().Roots().size()) - 1) << "last of the roots";
}

TEST_F(TransformTest, SiblingListsKeepTheirOrderThroughManyMovesAndDepartures)
{
    // Moves to the front again and again use up the room between keys, and departures from both
    // ends and the middle shift either side of the list: each transform's index must still be
    // where it stands, as in a plain list of the same moves.
    GameObject& row = Make("Row");
    GameObject& elsewhere = Make("Elsewhere");
    std::vector<Transform*> model;
    for (int i = 0; i < 40; ++i)
        model.push_back(&Make("Item", &row).GetTransform());
    // The fixed seed repeats the same moves on each run, so a failing step can be reached again.
    platform::RandomSource rng(3);
    for (int step = 0; step < 400; ++step)
    {
        Transform* t = model[static_cast<std::size_t>(rng.Range(0, static_cast<int>(model.size())))];
        // Taken out before an index is chosen, so the index counts places among the other 39. It
        // runs from 0 to 39, where 39 puts the item last, which is also how SetSiblingIndex has to
        // read it.
        std::erase(model, t);
        if (step % 4 == 3)
        {
            t->SetParent(&elsewhere.GetTransform()); // leaves the row
            t->SetParent(&row.GetTransform());       // and comes back last
            model.push_back(t);
        }
        else
        {
            const int index = step < 100 ? 0 : rng.Range(0, static_cast<int>(model.size()) + 1);
            t->SetSiblingIndex(index);
            model.insert(model.begin() + index, t);
        }
        // Compares the pointers and the length of both lists after each step, and stops at the
        // first step where they part.
        ASSERT_TRUE(std::equal(model.begin(), model.end(), row.GetTransform().Children().begin(),
                               row.GetTransform().Children().end()))
            << "after step " << step;
    }
    // Asks each transform for its own index, which the comparison of the lists above does not
    // cover.
    for (std::size_t i = 0; i < model.size(); ++i)
        EXPECT_EQ(model[i]->SiblingIndex(), static_cast<int>(i));
    EXPECT_EQ(elsewhere.GetTransform().ChildCount(), 0);
}

TEST_F(TransformTest, SiblingIndexOrdersChildrenAndRootsAndClampsOutOfRange)
{
    GameObject& row = Make("Row");
    for (const char* name : {"A", "B", "C", "D"})
        Make(name, &row);
    Transform& c = row.GetTransform().GetChild(2);
    EXPECT_EQ(c.SiblingIndex(), 2);

    c.SetSiblingIndex(0);
    EXPECT_THAT(ChildNames(row.GetTransform()), ElementsAre("C", "A", "B", "D"));
    c.SetSiblingIndex(99);
    EXPECT_THAT(ChildNames(row.GetTransform()), ElementsAre("A", "B", "D", "C"));
    c.SetSiblingIndex(-5);
    EXPECT_THAT(ChildNames(row.GetTransform()), ElementsAre("C", "A", "B", "D"));

    GameObject& second = Make("Second");
    EXPECT_EQ(second.GetTransform().SiblingIndex(), 1);
    // Roots are ordered like children: moving Second to the front pushes Row from 0 to 1.
    second.GetTransform().SetSiblingIndex(0);
    EXPECT_EQ(GetScene().Roots().front(), &second.GetTransform());
    EXPECT_EQ(row.GetTransform().SiblingIndex(), 1);

    // Child 1 of C, A, B, D is A; the row must close the gap it leaves.
    row.GetTransform().GetChild(1).SetParent(&second.GetTransform());
    EXPECT_THAT(ChildNames(row.GetTransform()), ElementsAre("C", "B", "D"));
    EXPECT_THAT(ChildNames(second.GetTransform()), ElementsAre("A"));
}

TEST_F(TransformTest, ObjectsAreFoundByPathAndAnAmbiguousPathFindsNothing)
{
    GameObject& world = Make("World");
    GameObject& forest = Make("Forest", &world);
    GameObject& cutter = Make("Woodcutter", &forest);
    GameObject& hand = Make("Hand", &Make("Model", &cutter));

    EXPECT_EQ(GetScene().Find("/World/Forest/Woodcutter"), &cutter);
    EXPECT_EQ(GetScene().Find("World/Forest/Woodcutter/"), &cutter);
    EXPECT_EQ(GetScene().Find("/World/Beach"), nullptr);
    EXPECT_EQ(GetScene().Find(""), nullptr);
    EXPECT_EQ(cutter.Path(), "/World/Forest/Woodcutter");
    EXPECT_EQ(cutter.GetTransform().Find("Model/Hand"), &hand.GetTransform());
    EXPECT_EQ(cutter.GetTransform().Find("Model/Foot"), nullptr);
    EXPECT_EQ(&hand.GetTransform().Root(), &world.GetTransform());
    // Holds at any depth, not just for direct children: the hand is three levels below the forest.
    EXPECT_TRUE(hand.GetTransform().IsChildOf(forest.GetTransform()));
    EXPECT_FALSE(forest.GetTransform().IsChildOf(hand.GetTransform()));

    GameObject& twin = Make("Woodcutter", &forest);
    EXPECT_EQ(GetScene().Find("/World/Forest/Woodcutter"), nullptr) << "two objects share the path";
    // FindAll returns every match, in sibling order, where Find gives null for more than one.
    EXPECT_THAT(GetScene().FindAll("/World/Forest/Woodcutter"), ElementsAre(&cutter, &twin));
    // The search must follow both woodcutters instead of giving up at the shared name, since only
    // the whole path has to be unique.
    EXPECT_EQ(GetScene().Find("/World/Forest/Woodcutter/Model/Hand"), &hand) << "only one of them has a hand";
}

TEST_F(TransformTest, InactiveObjectsAreStillFoundByPath)
{
    GameObject& hidden = Make("Hidden");
    GameObject& inside = Make("Inside", &hidden);
    hidden.SetActive(false);
    EXPECT_EQ(GetScene().Find("/Hidden/Inside"), &inside);
    // The object's own flag stays set while a parent is off; being active in the hierarchy needs
    // both.
    EXPECT_FALSE(inside.ActiveInHierarchy());
    EXPECT_TRUE(inside.ActiveSelf());
}

} // namespace
