// The story's 3D staging as a person sees it with the setup dialog's default effects (HDR,
// soft filter, depth of field, back highlight): the demo stage loaded as a script's SCENE=
// does and the dancer as its OBJ1= does, drawn by the adventure frame on the GL backend over
// a back buffer of each sample count the dialog offers, compared with the plain back
// buffer's picture. Saves staging_x*.png.
#include <string>

#include "app/setup_dialog.h"
#include "core/frame_clock.h"
#include "core/game_state.h"
#include "core/graphics.h"
#include "core/settings.h"
#include "render/frame_ops.h"
#include "scenario/adventure_frame.h"
#include "scenario/scenario_state.h"
#include "scenario/staging_statements.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "shading/shading_params.h"
#include "tests/pictures/pictures_fixture.h"

namespace {

class StagingPictureTest : public ::testing::TestWithParam<u32> {
protected:
    void TearDown() override { Close(); }

    // [SCENE=MDT\bg\bg_01.MDT][OBJ1=MDT\Demo\Demo.MDT][CAMERAPOS=0,90,-330] on a fresh start
    // with that many samples, then a few adventure frames as the story's main loop draws them;
    // the last one read back. She is lit by the lights of her own model, the stage by its own.
    plat::Pixels Stage(u32 samples)
    {
        ResetSettings(0);
        SystemBlock& s = g_SystemBlock;
        s.selfShadow = 0;
        s.hdrOn = s.softFilterOn = s.depthOfFieldOn = s.backHighlightOn = 1;
        g_SelfShadowOn = 0;
        g_HdrOn = g_SoftFilterOn = g_DepthOfFieldOn = 1;
        g_OutlineOn = g_SecondTextureOn = 1;
        EXPECT_TRUE(graphics_.Open(1024, 640, samples)) << "no GL device, or no build/Game";
        EXPECT_EQ(InitScenarioState(state_), 1);
        stateMade_ = true;
        LoadStage(state_, "MDT\\bg\\bg_01.MDT");
        LoadObjectModel(state_, 1, "MDT\\Demo\\Demo.MDT");
        EXPECT_NE(state_.objects[0], nullptr) << "the stage";
        EXPECT_NE(state_.objects[1], nullptr) << "the dancer";
        g_GameState.sceneCameraMode = 0;
        MoveCamera(state_, 0, 90, -330);
        plat::Pixels pixels = pictures::DrawStagedFrames(state_, graphics_, "staging_x" + std::to_string(samples));
        Close();
        return pixels;
    }
    void Close()
    {
        if (stateMade_)
            ReleaseScenarioState(state_);
        stateMade_ = false;
        ClearCameraList();
        graphics_.Close();
    }

    pictures::ProgramGraphics graphics_;
    ScenarioState state_{};
    bool stateMade_ = false;
};

TEST_P(StagingPictureTest, TheStagedSceneMatchesThePlainBackBuffers)
{
    const plat::Pixels plain = Stage(0);
    const plat::Pixels p = Stage(GetParam());
    const pictures::PictureStats s = pictures::Measure(p);
    EXPECT_GT(s.meanLuma, 40.0) << "not black";
    EXPECT_GT(s.lumaSpread, 10.0) << "not one flat colour";
    EXPECT_GT(s.colours, 100);
    // Sky, trees and stage around the dancer, between the letterbox strips.
    for (auto [x, y] : {std::pair{0.3, 0.3}, {0.7, 0.3}, {0.3, 0.6}, {0.7, 0.6}})
        EXPECT_NE(p.at(static_cast<u32>(x * p.width), static_cast<u32>(y * p.height)) & 0xE0E0E0, 0u) << x << " " << y;
    const std::vector<u8> d = pictures::Difference(plain, p);
    double mean = 0;
    for (u8 v : d)
        mean += v;
    EXPECT_LT(mean / d.size(), 2.0) << "as over the plain back buffer";
}

INSTANTIATE_TEST_SUITE_P(Samples, StagingPictureTest, ::testing::Values(2u, 4u),
                         [](const auto& info) { return "x" + std::to_string(info.param); });

}  // namespace
