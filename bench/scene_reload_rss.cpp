// Memory over time: the build's first scene loaded again and again in one world (as the game's
// restart does), headless, a few frames each. Prints the resident set size after the first
// reload, after the tenth and after the last, and the slope over the reloads past the tenth
// (kB per reload, least squares). The goal is a flat line: a slope of 0 within the noise of the
// allocator. The first reloads may grow it once, as caches and allocator arenas fill; that part is
// shown on its own.
//   bench_scene_reload_rss [RELOADS]   (default 1000)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/content/BuildSettings.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

double ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int reloads = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (reloads < 20) {
        std::fprintf(stderr, "bench_scene_reload_rss: needs at least 20 reloads\n");
        return 2;
    }
    Log::SetEcho(false);
    ManualClock clock;
    World world(clock);
    world.App().persistentDataPath = std::filesystem::temp_directory_path() / "gear-runner-bench-rss";
    BuildSettings::Current().ApplyTo(world);
    const double before = ResidentKb();
    std::vector<double> rss;
    rss.reserve(static_cast<std::size_t>(reloads));
    for (int i = 0; i < reloads; ++i) {
        world.LoadSceneNow(0);
        for (int frame = 0; frame < 5; ++frame) {
            clock.Advance(1.0 / 60.0);
            world.Frame();
        }
        rss.push_back(ResidentKb());
    }
    // Least squares over reloads 10.. : kB per reload.
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 10; i < rss.size(); ++i) {
        const double x = static_cast<double>(i);
        n += 1;
        sx += x;
        sy += rss[i];
        sxx += x * x;
        sxy += x * rss[i];
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    std::printf("scene reloads: %d\n", reloads);
    std::printf("RSS before the first load: %.1f MB\n", before / 1024.0);
    std::printf("RSS after reload 1: %.1f MB, 10: %.1f MB, %d: %.1f MB\n", rss[0] / 1024.0, rss[9] / 1024.0, reloads,
                rss.back() / 1024.0);
    std::printf("RSS slope past reload 10: %.3f kB per reload (goal: 0 within noise)\n", slope);
    return 0;
}
