/*
 * These tests check how BuildCameraList fills g_CameraList from the camera-flagged frames of a
 * model. It places names in entries from 1 up, sorted by their name key, and takes at most eleven
 * frames in depth-first tree order. A null model only empties the entries, while ClearCameraList
 * resets the rest of the state. Aim and follow frame numbers are resolved into arrays indexed like
 * the entries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/math/vector.h"
#include "scene/animation.h"
#include "scene/camera.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/model.h"
#include "tests/platform/math/math_expect.h"
#include "tests/scene/camera_fixture.h"
#include "tests/scene/device_fixture.h"

namespace {

// The key starts at the first "_" and compares over the earlier key's length up to its
// next "_"; equal keys keep their tree order.
TEST_F(Cameras, BuildSortsByTheNameKey)
{
    // For "cam_3" and "cam_12" the keys "_3" and "_12" compare by byte, not by number: '1' sorts
    // before '3'. The keys in "b_A", "a_A" and "B_A" are all "_A", so tree order stands.
    struct Case {
        std::vector<const char*> tree;
        std::vector<const char*> sorted;
    } cases[] = {
        {{"Cam_B", "Cam_A", "Cam_C"}, {"Cam_A", "Cam_B", "Cam_C"}},
        {{"cam_3", "cam_12"}, {"cam_12", "cam_3"}},
        {{"x_2_far", "y_1", "z_2_near"}, {"y_1", "x_2_far", "z_2_near"}},
        {{"Front", "Back", "Side"}, {"Back", "Front", "Side"}},
        {{"b_A", "a_A", "B_A"}, {"b_A", "a_A", "B_A"}},
        {{"Top_a", "Top_B"}, {"Top_B", "Top_a"}},  // bytes with case
        {{"_", "_9", "a_"}, {"_", "a_", "_9"}},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty list, and its children are released afterwards so the
        // next case's tree holds only its own cameras.
        ClearCameraList();
        for (const char* name : c.tree)
            Camera(name);
        BuildCameraList(&model);
        std::vector<std::string> expected(c.sorted.begin(), c.sorted.end());
        EXPECT_EQ(CameraNames(), expected) << c.tree[0];
        EXPECT_EQ(g_CameraList.current, 0);
        EXPECT_EQ(g_CameraList.cameras[0], nullptr);
        while (GetChildCount(model.rootFrame) > 0)
            ReleaseObject(GetChildFrame(model.rootFrame, 0));
    }
}

TEST_F(Cameras, AtMostElevenAreTakenInTreeOrder)
{
    FrameObject* rig = Make(model.rootFrame, "Rig");
    // Rig comes first among the root's children, so the six odd cameras are taken first, then c_00
    // through c_08. That makes eleven, so c_10 and c_12 are dropped, and sorting then puts c_00
    // first and c_11 last.
    for (int i = 0; i < 13; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "c_%02d", i);
        Camera(name, i % 2 ? rig : nullptr);  // depth first: the rig's cameras come first
    }
    BuildCameraList(&model);
    std::vector<std::string> names = CameraNames();
    ASSERT_EQ(names.size(), 11u);
    // The rig (odd numbers, 6 of them) is visited before the root's later children.
    EXPECT_EQ(names.front(), "c_00");
    EXPECT_EQ(names.back(), "c_11");
    EXPECT_EQ(std::count(names.begin(), names.end(), "c_12"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "c_10"), 0);
}

TEST_F(Cameras, ANullModelOnlyEmptiesTheEntries)
{
    Camera("Cam_A");
    BuildCameraList(&model);
    // These are set by hand to show that a null build leaves previous alone but ClearCameraList
    // zeroes it and the manual offset.
    g_CameraList.previous = 3;
    g_CameraList.manualOffset = {1, 2, 3};
    BuildCameraList(nullptr);
    EXPECT_EQ(g_CameraList.cameras[1], nullptr);
    EXPECT_EQ(g_CameraList.current, 0);
    EXPECT_EQ(g_CameraList.previous, 3);
    ClearCameraList();
    EXPECT_EQ(g_CameraList.previous, 0);
    EXPECT_EQ(g_CameraList.manualOffset.x, 0.0f);
}

TEST_F(Cameras, AimAndFollowFramesAreFoundByNumber)
{
    FrameObject* target = Make(model.rootFrame, "Target");
    target->id = 7;
    FrameObject* camera = Camera("Cam_A");
    camera->aimFrameId = 7;
    camera->followFrameId = 99;  // no such frame
    FrameObject* other = Camera("Cam_B");
    other->followFrameId = 7;
    other->aimFrameId = 0;  // no frame, although frames made at run time carry number 0
    // Sorting puts Cam_A at entry 1 and Cam_B at entry 2. An unknown number and number 0 both give
    // null.
    BuildCameraList(&model);
    EXPECT_EQ(g_CameraList.aimFrames[1], target);
    EXPECT_EQ(g_CameraList.followFrames[1], nullptr);
    EXPECT_EQ(g_CameraList.aimFrames[2], nullptr);
    EXPECT_EQ(g_CameraList.followFrames[2], target);
}

}  // namespace
