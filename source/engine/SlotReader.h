#pragma once
// Plays one sample of a voice as a stream of stereo frames, in one of five reading modes:
// straight playback with region, fades and loops ("Classico"), time-stretch ("Stretch"), a grain
// cloud ("Grani"), tempo slices ("Slice") and a gated rhythm ("Ritmo").
#include "engine/Params.h"
#include "engine/Rng.h"
#include "engine/Sample.h"
#include "engine/SampleRead.h"

#include <cstdint>
#include <limits>

namespace sg
{
struct Tempo
{
    double beat = 0.0;
    double samplesPerBeat = 24000.0;
};

// One windowed grain of "Stretch" or of the cloud. The Hann window runs as a rotating phasor
// (cosine of 2 pi age / len) so a grain costs no cosine per frame.
struct Grain
{
    bool on = false;
    bool reverse = false;
    double gpos = 0.0;
    double step = 1.0;
    int32_t len = 0;
    int32_t age = 0;
    float gainL = 1.0f;
    float gainR = 1.0f;
    // cos(2 pi age / len) by the recurrence c[n + 1] = 2 cos(2 pi / len) c[n] - c[n - 1]
    double winCos = 1.0, winPrev = 1.0, winTwiceCos = 2.0;

    void begin(int32_t length) noexcept;
    float window() const noexcept { return (float) (0.5 - 0.5 * winCos); }
    void advanceWindow() noexcept
    {
        const double next = winTwiceCos * winCos - winPrev;
        winPrev = winCos;
        winCos = next;
    }
};

// The eight sixteen-step masks of "Rhythm Pattern"; bit i is step i. The choice is clamped to 0..7.
uint16_t rhythmPattern(int choice) noexcept;

class SlotReader
{
public:
    static constexpr int kGrains = 24;
    static constexpr int kTailFrames = 144;
    static constexpr int64_t kNoTick = std::numeric_limits<int64_t>::min();
    // A region loop needs a region at least this long; only samples under 66 frames have shorter ones.
    static constexpr double kShortestLoopRegion = 64.0;

    const Sample* sample = nullptr;
    const Sample* sample2 = nullptr;
    float blend = 0.0f;
    double rate = 1.0;
    double rate2 = 1.0;
    double baseRate = 1.0;
    float gain = 1.0f;
    int32_t mode = mode::classico;
    int32_t loopMode = loop::classico;
    int32_t dirMode = dir::forward;
    bool reverseNote = false;
    int32_t noteOffset = 0;
    double start = 0.0;
    double end = 0.0;
    double fadeIn = 0.0;
    double fadeOut = 0.0;
    double loopStart = 0.0;
    double loopEnd = 0.0;
    double loopXfade = 0.0;
    double engineRate = 48000.0;
    bool loopOn = false;
    bool sampleLoop = false;
    bool finished = true;
    double pos = 0.0;
    double pos2 = 0.0;
    double head = 0.0;
    int32_t dir = +1;
    Grain grains[kGrains]; // in the cloud: as they will be after the frames it has rendered ahead
    int32_t grainsOn = 0;  // in the cloud: as of the frames handed out
    int32_t spawnLeft = 0;
    int64_t lastTick = kNoTick;
    int32_t sliceCount = 0;
    int32_t sliceBase = 0;
    double sliceStart = 0.0;
    double sliceEnd = 0.0;
    bool sliceDone = true;
    double tailPos = 0.0;
    int32_t tailDir = +1;
    int32_t tailLeft = 0;
    float tailGain = 1.0f;
    float gate = 1.0f;
    float accent = 1.0f;
    int64_t gateLeft = -1;
    bool gateOpen = true;

    // Prepares the reader for its sample; sample, sample2, blend, rates, gain and noteOffset are set.
    void setup(const SlotP& p, double engineRate, Rng& rng) noexcept;

    // Sets the reader up as a reverse note: backwards from startFrame to frame 0, then done.
    void setupReverse(double startFrame, double engineRate) noexcept;

    void tick(float& left, float& right, double pitch, const Params& params, const Tempo& tempo, Rng& rng,
              float sprayMod, double syncFrames, float grainMix) noexcept;

    // Whether tick would read Classico without the grain cloud: plainFrame then gives the same frame.
    bool readsPlainly(float grainMix) const noexcept;
    [[gnu::always_inline]] void plainFrame(float& left, float& right, double pitch) noexcept;
    // Whether a slot that plays reads a frame at the given morph weight: not when its share is inaudible.
    static bool readsAt(bool plays, float weight) noexcept;
    // plainFrame over n frames: frame k reads when readsAt(plays, weight[k]), at pitch[k], times
    // weight[k], into left/right[k] (0 when it does not read); done[k] is isDone() after it. Stereo
    // frames inside the sample and away from the loop seam are interpolated two at a time.
    void plainRun(bool plays, const double* pitch, const float* weight, int n, float* left, float* right,
                  bool* done) noexcept;

    // The frames of a plain run from k on while they come in pairs that read, inside the sample
    // and away from its bounds, with no fade and no loop: both of a pair interpolated at once.
    // Returns the first frame not done; p and d are the run's position and direction.
    [[gnu::always_inline]] int straightPairs(bool plays, const double* pitch, const float* weight, int k, int n,
                                             float* left, float* right, bool* done, double& p, int32_t& d, double hi,
                                             double lo) noexcept;
    // Inlined into the voice chain, which reads most voices this way for every frame.
    [[gnu::always_inline]] void classic(float& left, float& right, double step, double pitch) noexcept;
    void wrap(double& position, int32_t& direction) noexcept;
    // Whether a position read in a direction lies in the loop's cross-fade.
    bool inSeam(double position, int32_t direction) const noexcept;
    bool blendsSecond() const noexcept;
    // The Classico value at the reading position, before the fade gain.
    StereoValue classicValue() const noexcept;
    void classicAdvance(double step, double pitch) noexcept;
    void cloud(float& left, float& right, double step, const Params& params, Rng& rng, float sprayMod,
               double syncFrames) noexcept;
    void spawnCloud(Grain& g, const Params& params, double step, Rng& rng, float sprayMod) noexcept;

    bool isDone() const noexcept;

    // The reading position as a fraction of the sample, -1 without a sample (for the editor).
    float viewPosition() const noexcept;

private:
    static constexpr int kCloudFrames = 64;

    // Between two spawns the set of grains and their steps stay fixed, so the cloud (and the
    // grains of "Stretch") renders them grain by grain over the frames up to the next spawn: one
    // stream of the sample at a time instead of all of them every frame. Each call of cloud()
    // hands out one buffered frame, so frames the voice does not tick do not advance the cloud.
    // Summing the grains in index order from 0 keeps every frame's sum the one a frame-by-frame
    // loop gives. grains[] hold the state after the last buffered frame; grainsOn counts down per
    // frame handed out, as isDone needs.
    alignas(16) float cloudMix[2 * kCloudFrames] {}; // left, right per frame
    uint8_t cloudEnds[kCloudFrames] {};              // grains whose last frame it is
    int32_t cloudAt = 0;
    int32_t cloudCount = 0;
    const Sample* cloudSample = nullptr;             // the sample the buffer was read from
    Grain cloudStart[kGrains];                       // the grains as they were at the first buffered frame

    // The cloud's grains wrap at the sample's own loop; "Stretch" grains, buffered the same way, do not.
    void fillCloud(bool grainsWrap) noexcept;
    void settleCloud(bool grainsWrap) noexcept;
    // Hands out the next buffered frame of the grains, filling the buffer when it has run out.
    void nextCloudFrame(float& left, float& right, bool grainsWrap) noexcept;
    void dropCloud() noexcept { cloudAt = cloudCount = 0; }
    float fadeGain(double x) const noexcept;
    float fadeGain(double x, int32_t direction) const noexcept;
    // True when fadeGain is 1 at every position: no fade-in, and no fade-out where one applies.
    bool fadesNever() const noexcept;
    void setRegion(const SlotP& p) noexcept;
    void setLoops() noexcept;
    void placeAtRegionStart() noexcept;
    void stretch(float& left, float& right, double step, const Params& params, Rng& rng) noexcept;
    void slice(float& left, float& right, double step, const Params& params, const Tempo& tempo, Rng& rng) noexcept;
    void startSlice(int s, const Params& params, Rng& rng) noexcept;
    void ritmo(float& left, float& right, double step, const Params& params, const Tempo& tempo, Rng& rng) noexcept;
    void hit(float hitAccent, double gateFrames) noexcept;
    void startTail(float gainOfTail) noexcept;
    void addTail(float& left, float& right, double step) noexcept;
    void endHeadTravel() noexcept;
    Grain* freeGrain() noexcept;
};
} // namespace sg

// The per-frame member functions are inline: the voice chain calls them for every frame.
#include "engine/SlotReaderFrame.h"
