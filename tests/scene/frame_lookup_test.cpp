#include <gtest/gtest.h>

#include <cstring>

#include "tests/scene/scene_fixture.h"

namespace {

using FrameLookup = SceneTest;

// A frame out of the tree with the given name, so that a search from it sees only it.
struct LoneFrame {
    explicit LoneFrame(const char* name)
    {
        CreateFrame(nullptr, &frame);
        RemoveChildFrame(g_SceneRoot, frame);
        std::strcpy(frame->header.name, name);
    }
    ~LoneFrame() { ReleaseObject(frame); }
    FrameObject* frame;
};

TEST_F(FrameLookup, NameMatchesEndingsAndRegistryTwins)
{
    struct Case {
        const char* frameName;
        const char* query;
        bool found;
    };
    const Case cases[] = {
        {"Scene_Camera", "camera", true},  // ends with it, without case
        {"CameraTarget", "camera", false},
        {"Camera", "CAMERA", true},
        {"Body_Bone", "Bone", true},
        {"Body_Bone_#0001", "Bone", true},  // a registry twin holds the name anywhere
        {"BoneTip", "Bone", false},
        {"BoneTip_#0002", "Bone", true},  // the twin rule does not care where the match lies
        {"Bo", "Bone", false},            // shorter than the query
        {"ab_#", "b", true},              // the mark may close the name
        {"_#xBoney", "Bone", false},      // a mark before position n does not count
        {"Arm", "Arm", true},
    };
    for (const Case& c : cases) {
        LoneFrame lone(c.frameName);
        FrameObject* out = reinterpret_cast<FrameObject*>(1);
        EXPECT_EQ(FindFrameByName(lone.frame, c.query, &out), c.found ? 1 : 0) << c.frameName << " / " << c.query;
        EXPECT_EQ(out, c.found ? lone.frame : nullptr);
    }
}

TEST_F(FrameLookup, SubstringMatchesTheFirstNCharacters)
{
    struct Case {
        const char* frameName;
        const char* text;
        i32 n;
        bool found;
    };
    const Case cases[] = {
        {"CameraTarget", "camera", 3, true},
        {"CameraTarget", "camXYZ", 3, true},
        {"CameraTarget", "camXYZ", 4, false},
        {"Scene_Camera", "camera", 6, true},
        {"Cam", "cam", 50, true},  // n past the text's end stops at its end
        {"Head", "hair", 2, false},
        {"Head", "", 0, true},
    };
    for (const Case& c : cases) {
        LoneFrame lone(c.frameName);
        FrameObject* out = nullptr;
        EXPECT_EQ(FindFrameBySubstring(lone.frame, c.text, c.n, &out), c.found ? 1 : 0)
            << c.frameName << " / " << c.text << " / " << c.n;
    }
}

TEST_F(FrameLookup, SearchIsDepthFirstFrameBeforeChildren)
{
    FrameObject* model = Make(nullptr, "Model");
    FrameObject* arm = Make(model, "L_Arm");
    FrameObject* hand = Make(arm, "L_Hand");
    FrameObject* otherHand = Make(model, "R_Hand");
    FrameObject* out = nullptr;

    EXPECT_EQ(FindFrameByName(model, "hand", &out), 1);
    EXPECT_EQ(out, hand);  // inside the first child's subtree before the second child
    EXPECT_EQ(FindFrameByName(otherHand, "hand", &out), 1);
    EXPECT_EQ(out, otherHand);
    EXPECT_EQ(FindFrameByName(g_SceneRoot, "Frame", &out), 1);
    EXPECT_EQ(out, g_SceneRoot);  // "SceneFrame" itself comes first
    EXPECT_EQ(FindFrameBySubstring(g_SceneRoot, "NULL02", 6, &out), 1);
    EXPECT_EQ(out, g_WorkFrame2);
    EXPECT_EQ(FindFrameByName(model, "Foot", &out), 0);
    EXPECT_EQ(out, nullptr);

    // Lookups add no reference.
    EXPECT_EQ(hand->header.refCount, 1);
}

TEST_F(FrameLookup, TwinNamesFromTheRegistryAreFound)
{
    FrameObject* first = Make(nullptr, "Body_Bone");
    FrameObject* twin = Make(nullptr, "Body_Bone");
    EXPECT_STREQ(twin->header.name, "Body_Bone_#0001");
    FrameObject* out = nullptr;
    EXPECT_EQ(FindFrameByName(first, "Bone", &out), 1);
    EXPECT_EQ(FindFrameByName(twin, "Bone", &out), 1);
    EXPECT_EQ(out, twin);
}

}  // namespace
