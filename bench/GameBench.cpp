// The whole game as a player starts it, on a fresh copy of the staged game
// folder, each run in a process of its own (kelm_game_run): the start-up time,
// the front end's frame time, the frame time of play with the player running
// toward the pond, of play on the busy town square (a car driven round,
// three grenades going off), and of play after a console script of 500
// spawns at one spot. Targets, reported and never asserted: start-up at most
// 0.5 s; the player's run at most 10 ms a frame, the busy town 12, the front
// end 16.7 (a frame at 60 Hz) and the spawn flood 200 (5 frames a second); no
// allocation in the steady frames of the front end, the run and the busy
// town, while the flood's, whose crowd keeps entering and leaving the world,
// are only reported. The front end's steady frames must allocate nothing,
// the busy town must have had its car drive and its explosions, and the
// flood must have brought its crowd: a run without them fails.

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "game/GameRun.h"
#include "support/TempDir.h"

namespace {

const int RUNS = 5;

struct GameRunResults {
    bool ok = false;
    double startUpMs = 0.0;
    std::vector<double> frameMs;
    double allocations = 0.0;
    double steadyAllocations = 0.0;
    double warmUpFrames = 0.0;
    double reflectionFrames = 0.0;
    double carTravel = 0.0;
    double explosions = 0.0;
    double missionUpdateMs = 0.0;
    double agents = 0.0;
};

GameRunResults ReadResults(const std::string& text)
{
    GameRunResults results;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        if (name == GameRun::STARTUP_MS) {
            words >> results.startUpMs;
            results.ok = true;
        } else if (name == GameRun::FRAME_MS) {
            for (double ms = 0.0; words >> ms;)
                results.frameMs.push_back(ms);
            results.ok = results.frameMs.size() == static_cast<size_t>(GameRun::MEASURED_FRAMES);
        } else if (name == GameRun::ALLOCATIONS) {
            words >> results.allocations;
        } else if (name == GameRun::STEADY_ALLOCATIONS) {
            words >> results.steadyAllocations;
        } else if (name == GameRun::WARM_UP_FRAMES) {
            words >> results.warmUpFrames;
        } else if (name == GameRun::REFLECTION_FRAMES) {
            words >> results.reflectionFrames;
        } else if (name == GameRun::CAR_TRAVEL) {
            words >> results.carTravel;
        } else if (name == GameRun::EXPLOSIONS) {
            words >> results.explosions;
        } else if (name == GameRun::MISSION_UPDATE_MS) {
            words >> results.missionUpdateMs;
        } else if (name == GameRun::AGENTS) {
            words >> results.agents;
        }
    }
    return results;
}

GameRunResults RunGame(const char* run)
{
    TempDir dir;
    std::filesystem::copy(KELM_GAME_DIR, dir.Path(), std::filesystem::copy_options::recursive);
    const std::string command =
        std::string("'") + KELM_GAME_RUN + "' " + run + " '" + dir.Path() + "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return GameRunResults();
    return ReadResults(dir.Read(GameRun::RESULTS_FILE));
}

void BM_GameStartUp(benchmark::State& state)
{
    for (auto _ : state) {
        const GameRunResults results = RunGame(GameRun::START_UP);
        if (!results.ok) {
            state.SkipWithError("the game did not reach the front end");
            return;
        }
        state.SetIterationTime(results.startUpMs / 1000.0);
    }
    state.SetLabel("target <= 500 ms");
}
BENCHMARK(BM_GameStartUp)->UseManualTime()->Iterations(1)->Repetitions(RUNS)->Unit(benchmark::kMillisecond);

// One iteration a measured frame, RUNS runs of the game.
void MeasuredFrames(benchmark::internal::Benchmark* run)
{
    run->UseManualTime()
        ->Iterations(GameRun::MEASURED_FRAMES)
        ->Repetitions(RUNS)
        ->Unit(benchmark::kMillisecond);
}

// One iteration a frame, each timed as the game ran it.
GameRunResults RunFrames(benchmark::State& state, const char* run, const char* target)
{
    const GameRunResults results = RunGame(run);
    if (!results.ok) {
        state.SkipWithError("the game did not run its frames");
        return results;
    }
    size_t frame = 0;
    for (auto _ : state)
        state.SetIterationTime(results.frameMs[frame++ % results.frameMs.size()] / 1000.0);
    state.counters["allocations"] = results.allocations;
    state.counters["steady_allocations"] = results.steadyAllocations;
    state.counters["warm_up_frames"] = results.warmUpFrames;
    state.SetLabel(target);
    return results;
}

void BM_GameFrontEndFrame(benchmark::State& state)
{
    const GameRunResults results = RunFrames(state, GameRun::FRONT_END, "target <= 16.7 ms, 0 allocations");
    if (results.ok && results.steadyAllocations != 0.0)
        state.SkipWithError("the front end allocated in its steady frames");
}
BENCHMARK(BM_GameFrontEndFrame)->Apply(MeasuredFrames);

// The frames that drew the pond's reflection show that it was in view. The
// first missions wait, marked and tested each frame, within their share.
void BM_GamePlayerRunsFrame(benchmark::State& state)
{
    const GameRunResults results = RunFrames(state, GameRun::PLAYER_RUNS, "target <= 10 ms, 0 allocations");
    state.counters["reflection_frames"] = results.reflectionFrames;
    state.counters["mission_update_ms"] = results.missionUpdateMs;
    if (results.ok && results.missionUpdateMs > GameRun::MAX_MISSION_UPDATE_MS)
        state.SkipWithError("the waiting missions took more than their share of the frame");
}
BENCHMARK(BM_GamePlayerRunsFrame)->Apply(MeasuredFrames);

// The car's travel (m) and the grenades seen going off show the town busy.
const double MIN_CAR_TRAVEL = 10.0;

void BM_GameBusyTownFrame(benchmark::State& state)
{
    const GameRunResults results = RunFrames(state, GameRun::BUSY_TOWN, "target <= 12 ms, 0 allocations");
    state.counters["reflection_frames"] = results.reflectionFrames;
    state.counters["car_travel"] = results.carTravel;
    state.counters["explosions"] = results.explosions;
    if (!results.ok)
        return;
    if (results.carTravel < MIN_CAR_TRAVEL)
        state.SkipWithError("the car did not drive");
    else if (results.explosions != static_cast<double>(std::size(GameRun::EXPLOSION_FRAMES)))
        state.SkipWithError("the grenades did not all go off");
}
BENCHMARK(BM_GameBusyTownFrame)->Apply(MeasuredFrames);

// The agents in the level show the crowd the script brought (the town's own
// traffic is a few of them).
const double MIN_FLOOD_AGENTS = 100.0;

void BM_GameSpawnFloodFrame(benchmark::State& state)
{
    const GameRunResults results = RunFrames(state, GameRun::SPAWN_FLOOD, "target <= 200 ms");
    state.counters["agents"] = results.agents;
    if (results.ok && results.agents < MIN_FLOOD_AGENTS)
        state.SkipWithError("the spawn script brought no crowd");
}
BENCHMARK(BM_GameSpawnFloodFrame)->Apply(MeasuredFrames);

} // namespace
