// The floor of the benchmark frame (gl_floor.h) on its own: the dancer and the stage from
// build/Game in plain GL at 800 x 600 and 1024 x 640. Prints the time of each part of the
// frame (each finished on its own) and each effect's cost over toon shading alone.
//
// Usage: gl_floor_perf [frames]   (default 20 per measurement)
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/perf/gl_floor.h"

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
    const std::string game = ALDERVALE_BUILD_DIR "/Game";
    for (const auto [width, height] : {std::pair<u32, u32>{800, 600}, {1024, 640}}) {
        glfloor::Scene scene;
        if (!glfloor::LoadBenchmarkScene(game, width, height, &scene)) {
            std::fprintf(stderr, "no dancer or stage in build/Game: build the game_data target first\n");
            return 1;
        }
        glfloor::Floor* floor = glfloor::CreateFloor(width, height, game + "/Ef", scene);
        if (!floor)
            return 1;
        size_t triangles = 0;
        for (const auto& m : scene.meshes)
            triangles += m.indices.size() / 3;
        std::printf("GL floor: %u x %u, %zu meshes, %zu triangles (rest pose)\n", width, height, scene.meshes.size(),
                    triangles);
        glfloor::Parts parts;
        const glfloor::Effects all = glfloor::MODES[glfloor::MODE_COUNT - 1].effects;
        glfloor::DrawFrame(floor, all, &parts);
        parts = {};
        for (int i = 0; i < frames; ++i)
            glfloor::DrawFrame(floor, all, &parts);
        const double k = 1e3 / frames;
        std::printf("  every effect, each part finished on its own (processor ms, all threads):\n");
        std::printf("    clear %.2f  shadow map %.2f  scene %.2f  highlight %.2f  glow %.2f\n", parts.clear * k,
                    parts.shadowMap * k, parts.scene * k, parts.highlight * k, parts.glow * k);
        std::printf("    screen filters %.2f  soft filter %.2f  depth of field %.2f  read-back %.2f  total %.2f\n",
                    parts.screenFilters * k, parts.softFilter * k, parts.depthOfField * k, parts.readBack * k,
                    parts.total() * k);
        // FLOOR_PICTURE=file.ppm: the frame with every effect, to look at.
        if (const char* path = std::getenv("FLOOR_PICTURE"); path && width == 800) {
            const char* mode = std::getenv("FLOOR_MODE");
            glfloor::DrawFrame(
                floor, glfloor::MODES[mode ? std::atoi(mode) % glfloor::MODE_COUNT : glfloor::MODE_COUNT - 1].effects);
            const std::vector<u8> bgra = glfloor::ReadFrame(floor);
            if (FILE* out = std::fopen(path, "wb")) {
                std::fprintf(out, "P6 %u %u 255\n", width, height);
                for (size_t i = 0; i < bgra.size(); i += 4)
                    std::fputc(bgra[i + 2], out), std::fputc(bgra[i + 1], out), std::fputc(bgra[i], out);
                std::fclose(out);
            }
        }
        double best[glfloor::MODE_COUNT];
        glfloor::TimeModes(floor, 3, std::max(2, frames / 3), best);
        for (int m = 0; m < glfloor::MODE_COUNT; ++m)
            std::printf("  %-28s %8.2f ms  cost %+7.2f ms\n", glfloor::MODES[m].name, best[m], best[m] - best[0]);
        glfloor::DestroyFloor(floor);
    }
    return 0;
}
