/*
 * Interpolates a sample's level at a fractional frame and chooses which recording of a key map
 * answers a note and velocity. The choice narrows in stages: the nearest eligible root note, then
 * the velocity ranges of the samples at that distance, then an optional random step along their
 * ranks. It relies on the order index() leaves to settle ties, and takes its random number from
 * the caller.
 */
#include "engine/Sample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace sg
{
namespace
{
struct Frame
{
    float l = 0.0f, r = 0.0f;
};

inline Frame frameAt(const Sample& s, int64_t k) noexcept
{
    if (k < 0 || k >= s.frames)
        return {};
    if (s.channels == 2)
    {
        const auto* p = s.data.data() + 2 * k;
        return { p[0] * s.scale, p[1] * s.scale };
    }
    const float v = s.data[(size_t) k] * s.scale;
    return { v, v };
}

inline float catmullRom(float p0, float p1, float p2, float p3, float t) noexcept
{
    return (((0.5f * (p3 - p0) + 1.5f * (p1 - p2)) * t + (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3)) * t
            + 0.5f * (p2 - p0)) * t
           + p1;
}

// 0 inside the velocity range, otherwise the distance to its middle: for 1..40 the middle is 20,
// so velocity 50 scores 30.
inline int velocityScore(const Sample& s, int velocity) noexcept
{
    if (s.velLo <= velocity && velocity <= s.velHi)
        return 0;
    const int middle = (s.velLo + s.velHi) / 2;
    return std::abs(middle - velocity);
}

inline bool eligible(const Sample& s, int note, int spread) noexcept
{
    if (spread == 1)
        return true;
    return spread == 0 ? s.note >= note : s.note <= note;
}
} // namespace

void Sample::read(double position, float& left, float& right) const noexcept
{
    // Floor, not a cast, keeps t in 0..1 for negative positions: -0.5 gives frame -1 and t 0.5,
    // where truncation would give frame 0 and t -0.5.
    const double fl = std::floor(position);
    const auto i = (int64_t) fl;
    const float t = (float) (position - fl);

    Frame p0, p1, p2, p3;
    if (i >= 1 && i + 2 < frames)
    {
        if (channels == 2)
        {
            const auto* d = data.data() + 2 * (i - 1);
            p0 = { d[0] * scale, d[1] * scale };
            p1 = { d[2] * scale, d[3] * scale };
            p2 = { d[4] * scale, d[5] * scale };
            p3 = { d[6] * scale, d[7] * scale };
        }
        else
        {
            const auto* d = data.data() + (i - 1);
            p0 = { d[0] * scale, d[0] * scale };
            p1 = { d[1] * scale, d[1] * scale };
            p2 = { d[2] * scale, d[2] * scale };
            p3 = { d[3] * scale, d[3] * scale };
        }
    }
    else
    {
        p0 = frameAt(*this, i - 1);
        p1 = frameAt(*this, i);
        p2 = frameAt(*this, i + 1);
        p3 = frameAt(*this, i + 2);
    }
    left = catmullRom(p0.l, p1.l, p2.l, p3.l, t);
    right = catmullRom(p0.r, p1.r, p2.r, p3.r, t);
}

void KeyMap::index()
{
    // Numbering must follow the sort, because the index stands for the final position.
    std::stable_sort(samples.begin(), samples.end(),
                     [](const SamplePtr& a, const SamplePtr& b) { return a->note < b->note; });
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i]->index = (int32_t) i;
}

const Sample* KeyMap::pick(int note, int velocity, uint32_t random, int variation, int spread) const noexcept
{
    if (samples.empty())
        return nullptr;

    bool anyEligible = false;
    int distance = 0;
    for (const auto& s : samples)
    {
        if (!eligible(*s, note, spread))
            continue;
        const int d = std::abs(s->note - note);
        if (!anyEligible || d < distance)
            distance = d;
        anyEligible = true;
    }
    // With spread 0, note 72 and a highest root of 60, the fallback finds distance 12.
    const int rule = anyEligible ? spread : 1; // no eligible root: every sample is eligible
    if (!anyEligible)
        for (const auto& s : samples)
        {
            const int d = std::abs(s->note - note);
            if (!anyEligible || d < distance)
                distance = d;
            anyEligible = true;
        }

    // A fixed array keeps the pick off the heap; samples past the 64th match are ignored. At least
    // one always matches, since distance was measured on a sample that passes the same rule, so
    // cand[0] is valid below.
    std::array<const Sample*, maxCandidates> cand {};
    int count = 0;
    for (const auto& s : samples)
    {
        if (count == maxCandidates)
            break;
        if (eligible(*s, note, rule) && std::abs(s->note - note) == distance)
            cand[(size_t) count++] = s.get();
    }

    int bestScore = velocityScore(*cand[0], velocity);
    const Sample* best = cand[0];
    for (int i = 1; i < count; ++i)
    {
        const int sc = velocityScore(*cand[(size_t) i], velocity);
        // The strict comparison leaves a tie with the earlier sample, which in a sorted map is the
        // one with the lower root.
        if (sc < bestScore)
        {
            bestScore = sc;
            best = cand[(size_t) i];
        }
    }
    if (variation <= 0 || count == 1)
        return best;

    // Sorting moves the candidates, so the position of the best one has to be found again as k.
    std::sort(cand.begin(), cand.begin() + count,
              [](const Sample* a, const Sample* b) { return a->rank < b->rank; });

    int k = 0;
    if (bestScore == 0)
    {
        // Where several ranges contain the velocity, the last in rank order becomes the centre.
        for (int i = 0; i < count; ++i)
            if (velocityScore(*cand[(size_t) i], velocity) == 0)
                k = i;
    }
    else
    {
        int nearest = -1;
        for (int i = 0; i < count; ++i)
        {
            const int sc = velocityScore(*cand[(size_t) i], velocity);
            if (nearest < 0 || sc < nearest)
            {
                nearest = sc;
                k = i;
            }
        }
    }

    // Variation 1 gives a window of 3, so random 5 leaves remainder 2 and lands on k + 1. Steps
    // past either end are clamped onto the end sample, which is therefore picked more often.
    const auto window = (uint32_t) (2 * variation + 1);
    const int64_t j = (int64_t) k - variation + (int64_t) (random % window);
    return cand[(size_t) std::clamp<int64_t>(j, 0, count - 1)];
}
} // namespace sg
