// Band proposals on synthetic long-term spectra whose faults are known by construction.
#include "eq/Analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
// At sr this makes bins 44100 / 8192 = 5.38 Hz wide, and a spectrum of 4097 of them from 0 Hz to
// half the rate.
constexpr int fftSize = 8192;
constexpr double sr = 44100;
constexpr double tilts[3] = { 4.5, 3.5, 5.5 }; // per target: Naturale, Brillante, Caldo

using Shape = std::function<double(double f)>; // level in dB at f Hz

// Power per bin from a level curve, zero Hz taking the first bin's level.
std::vector<double> spectrum(const Shape& levelDb, double sampleRate = sr)
{
    const double binHz = sampleRate / fftSize;
    std::vector<double> p(fftSize / 2 + 1);
    for (size_t j = 0; j < p.size(); ++j)
        p[j] = std::pow(10.0, levelDb(std::max(1.0, (double) j) * binHz) / 10.0);
    return p;
}

// A positive slope means falling towards the treble: at 4.5 a level of -40 dB at 1 kHz becomes
// -44.5 at 2 kHz and -35.5 at 500 Hz.
Shape tilted(double dbPerOctave, double levelAt1k = -40)
{
    return [=](double f) { return levelAt1k - dbPerOctave * std::log2(f / 1000.0); };
}

// A sine as a Hann-windowed transform shows it: most of its power in its bin, a quarter in each neighbour.
void addSine(std::vector<double>& p, double freq, double power, double sampleRate = sr)
{
    // The nearest bin takes the peak, so 1000 Hz lands in bin 186, centred on 1001.3 Hz. The three
    // shares, 2/3 and twice 1/6, add up to power. The frequency must lie at least one bin inside
    // both ends, as the indices are not checked.
    const int k = (int) std::lround(freq / (sampleRate / fftSize));
    p[(size_t) k] += power / 1.5;
    p[(size_t) k - 1] += power / 6.0;
    p[(size_t) k + 1] += power / 6.0;
}

double binPower(const std::vector<double>& p, double freq, double sampleRate = sr)
{
    return p[(size_t) std::lround(freq / (sampleRate / fftSize))];
}

// A bell curve on an octave scale: db at the centre, 61% of it at a distance of octaves. The base
// is captured by value, so the returned shape stands by itself.
Shape withBump(Shape base, double centre, double db, double octaves)
{
    return [=](double f) {
        const double d = std::log2(f / centre) / octaves;
        return base(f) + db * std::exp(-0.5 * d * d);
    };
}

int countLabel(const std::vector<qeq::Suggestion>& list, const std::string& label)
{
    return (int) std::count_if(list.begin(), list.end(), [&](const auto& s) { return s.label == label; });
}

// Gives the first match or null. The pointer goes into list, so it holds only as long as the
// caller's vector lives unchanged.
const qeq::Suggestion* find(const std::vector<qeq::Suggestion>& list, const std::string& label)
{
    for (const auto& s : list)
        if (s.label == label)
            return &s;
    return nullptr;
}

std::string describe(const std::vector<qeq::Suggestion>& list)
{
    std::string text;
    for (const auto& s : list)
        text += s.label + " " + std::to_string(s.freq) + " Hz " + std::to_string(s.gain) + " dB; ";
    return text;
}

// From 20 Hz in steps of 2^(1/12), the 120th point lies at 20 * 2^(119/12) = 19331 Hz, and 48 kHz
// adds no more. At 8 kHz the grid ends at 3417 Hz although the next point, 3620 Hz, would still be
// below half the rate.
TEST(Analysis, GridCoversTwelvePointsPerOctave)
{
    const auto at44 = qeq::proposalGrid(44100), at48 = qeq::proposalGrid(48000), at8 = qeq::proposalGrid(8000);
    ASSERT_EQ(at44.size(), 120u);
    EXPECT_EQ(at48.size(), 120u);
    EXPECT_NEAR(at44.back(), 19331, 1);
    ASSERT_EQ(at8.size(), 90u);
    EXPECT_NEAR(at8.back(), 3417, 1);
    EXPECT_DOUBLE_EQ(at44.front(), 20.0);
}

TEST(Analysis, NothingToProposeOrNothingToWorkOn)
{
    // A flat spectrum is far from the fall the targets want, so where it is used below, an empty
    // answer comes from the limit being tested and not from a lack of things to propose.
    const auto good = spectrum(tilted(0));
    struct Case
    {
        const char* name;
        std::vector<double> power;
        double sampleRate;
        int maxBands;
    };
    const Case cases[] = {
        { "no free band", good, sr, 0 },
        { "too short a spectrum", std::vector<double>(15, 1.0), sr, 8 },
        { "silence", std::vector<double>(4097, 0.0), sr, 8 },
        { "rate too low for a grid", good, 40, 8 },
        { "grid too short", good, 400, 8 },
        { "grid without a reference band", good, 440, 8 },
    };
    for (const auto& c : cases)
        EXPECT_TRUE(qeq::analyse(c.power, c.sampleRate, 0, c.maxBands, fftSize).empty()) << c.name;

    for (int t = 0; t < 3; ++t)
    {
        const auto onTarget = qeq::analyse(spectrum(tilted(tilts[t])), sr, t, 8, fftSize);
        EXPECT_TRUE(onTarget.empty()) << "target " << t << ": " << describe(onTarget);
    }
}

TEST(Analysis, NonFiniteSpectrumProposesNothing)
{
    // A single non-finite block of the listened signal makes every bin of the average non-finite; a spectrum with
    // a lone bad bin stands for any other way one gets in.
    auto resonant = spectrum(tilted(4.5));
    addSine(resonant, 1000, 1e4 * binPower(resonant, 1000));
    // Shows that the undamaged spectrum does yield a proposal; without this the empty results
    // below would prove little. The lone bad bins, at about 1615 and 484 Hz, lie away from the
    // resonance.
    ASSERT_FALSE(qeq::analyse(resonant, sr, 0, 8, fftSize).empty());

    struct Case
    {
        const char* name;
        std::vector<double> power;
    };
    auto loneNaN = resonant, loneInf = resonant;
    loneNaN[300] = std::numeric_limits<double>::quiet_NaN();
    loneInf[90] = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        { "all NaN", std::vector<double>(4097, std::numeric_limits<double>::quiet_NaN()) },
        { "one NaN bin", loneNaN },
        { "one infinite bin", loneInf },
    };
    for (const auto& c : cases)
        EXPECT_TRUE(qeq::analyse(c.power, sr, 0, 8, fftSize).empty()) << c.name;
}

// Whatever the spectrum, rate and sizes, the proposals stay few, ordered and finite.
TEST(Analysis, ArbitrarySpectraGiveWellFormedProposals)
{
    uint32_t state = 12345;
    auto next = [&state] {
        // A fixed seed and wrapping 32-bit arithmetic repeat the same 300 spectra in each run. The
        // low bits of such a generator cycle quickly, so they are shifted out before % picks from
        // the result.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    const double rates[] = { 300, 8000, 22050, 44100, 48000, 96000, 192000 };
    const int ffts[] = { 64, 1024, 8192, 16384 };
    for (int round = 0; round < 300; ++round)
    {
        const double rate = rates[next() % 7];
        const int fft = ffts[next() % 4];
        // About a third of the rounds get a length from 0 to 5999 that has nothing to do with fft,
        // so an empty spectrum is possible.
        const size_t size = next() % 3 == 0 ? (size_t) (next() % 6000) : (size_t) (fft / 2 + 1);
        // Ranges from -2 to 9; a zero or negative limit must yield an empty list.
        const int maxBands = (int) (next() % 12) - 2;
        std::vector<double> p(size);
        const double slope = (double) (next() % 200) / 10.0 - 10.0;
        for (size_t j = 0; j < size; ++j)
        {
            const double f = std::max(1.0, (double) j) * rate / fft;
            const uint32_t r = next();
            // Roughly one bin in a hundred rises 40 dB like a resonance, the others jitter by 0 to
            // 12 dB. Multiples of 500 are multiples of 100 too, so about a fifth of those peaks
            // become zero power instead, whose logarithm is infinite.
            const double db = -40 - slope * std::log2(f / 1000) + (r % 100 == 0 ? 40.0 : (double) (r % 13));
            p[j] = r % 500 == 0 ? 0.0 : std::pow(10.0, db / 10);
        }
        // The target index goes up to 3, one past the three targets, and has to be coped with too.
        const auto list = qeq::analyse(p, rate, (int) (next() % 4), maxBands, fft);
        SCOPED_TRACE(testing::Message() << "round " << round << " rate " << rate << " size " << size);
        ASSERT_LE((int) list.size(), std::max(0, maxBands));
        EXPECT_LE(countLabel(list, "risonanza"), 4);
        for (size_t i = 0; i < list.size(); ++i)
        {
            const auto& s = list[i];
            EXPECT_TRUE(std::isfinite(s.freq) && std::isfinite(s.gain) && std::isfinite(s.q) && std::isfinite(s.thr))
                << s.label;
            EXPECT_GE(s.type, 0);
            EXPECT_LE(s.type, 2);
            EXPECT_LE(s.thr, 0.0f);
            EXPECT_GE(s.thr, -60.0f);
            if (i > 0)
            {
                EXPECT_LE(list[i - 1].freq, s.freq);
            }
        }
    }
}

TEST(Analysis, ResonanceBecomesADynamicNarrowCut)
{
    for (int t = 0; t < 3; ++t)
    {
        SCOPED_TRACE(testing::Message() << "target " << t);
        auto p = spectrum(tilted(tilts[t]));
        // The bin lies at about -40 dB, so 40 dB more puts the sine near 0 dB and the threshold
        // checked below near -1 dB.
        const double sinePower = 1e4 * binPower(p, 1000);
        addSine(p, 1000, sinePower);
        const auto list = qeq::analyse(p, sr, t, 8, fftSize);
        ASSERT_EQ(list.size(), 1u) << describe(list);
        const auto& s = list[0];
        EXPECT_EQ(s.label, "risonanza");
        EXPECT_EQ(s.type, 0);
        EXPECT_EQ(s.kind, 2);
        EXPECT_TRUE(s.dyn);
        EXPECT_NEAR(s.freq, 1000, 30);
        EXPECT_LT(s.gain, -1.5f);
        EXPECT_GE(s.gain, -6.0f);
        EXPECT_EQ(s.range, s.gain);
        EXPECT_GE(s.q, 1.5f);
        EXPECT_LE(s.q, 10.0f);
        // The threshold sits 1 dB under what the band's detector would measure: almost all of it the sine.
        EXPECT_NEAR(s.thr, 10 * std::log10(sinePower) - 1, 0.5);
    }
}

TEST(Analysis, ResonancesCloserThanAThirdOfAnOctaveMerge)
{
    struct Case
    {
        const char* name;
        double second;
        int expected;
    };
    // Seven semitones exceed the four of a third of an octave and two do not. The second sine
    // stands 30 dB above its bin against 40 for the first, so 1000 Hz has to survive the merge.
    const Case cases[] = { { "a fifth apart", 1000 * std::pow(2.0, 7 / 12.0), 2 },
                           { "a major second apart", 1000 * std::pow(2.0, 2 / 12.0), 1 } };
    for (const auto& c : cases)
    {
        auto p = spectrum(tilted(4.5));
        addSine(p, 1000, 1e4 * binPower(p, 1000));
        addSine(p, c.second, 1e3 * binPower(p, c.second));
        const auto list = qeq::analyse(p, sr, 0, 8, fftSize);
        EXPECT_EQ(countLabel(list, "risonanza"), c.expected) << c.name << ": " << describe(list);
        ASSERT_FALSE(list.empty());
        EXPECT_NEAR(list[0].freq, 1000, 30) << c.name << ": the larger resonance wins";
    }
}

TEST(Analysis, AtMostFourResonances)
{
    auto p = spectrum(tilted(4.5));
    // Octave spacing rules out merging, and eight bands are allowed, so the count of four has to
    // come from the limit on resonances.
    for (double f : { 150.0, 300.0, 600.0, 1200.0, 2400.0, 4800.0 })
        addSine(p, f, 1e4 * binPower(p, f));
    const auto list = qeq::analyse(p, sr, 0, 8, fftSize);
    EXPECT_EQ(countLabel(list, "risonanza"), 4) << describe(list);
}

struct RegionCase
{
    const char* name;
    double centre;
    const char* label;
    float q;
};

TEST(Analysis, BroadBumpsBecomeStaticBells)
{
    const RegionCase cases[] = { { "muddy low mids", 300, "fango", 0.9f }, { "harsh presence", 3500, "asprezza", 1.0f } };
    for (const auto& c : cases)
        for (int t = 0; t < 3; ++t)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", target " << t);
            const auto list = qeq::analyse(spectrum(withBump(tilted(tilts[t]), c.centre, 7, 0.5)), sr, t, 8, fftSize);
            ASSERT_EQ(list.size(), 1u) << describe(list);
            const auto& s = list[0];
            EXPECT_EQ(s.label, c.label);
            EXPECT_EQ(s.type, 0);
            EXPECT_FALSE(s.dyn);
            EXPECT_EQ(s.range, 0.0f);
            EXPECT_EQ(s.thr, -24.0f);
            EXPECT_EQ(s.q, c.q);
            EXPECT_NEAR(std::log2(s.freq / c.centre), 0, 1.0 / 12);
            // The cut is 70% of the bump, 4.9 dB for 7 dB. The centre checked above may be off by
            // one grid step, a twelfth of an octave.
            EXPECT_NEAR(s.gain, -0.7 * 7, 0.3);
        }
}

struct Expected
{
    const char* label;
    int type;
    float gain; // NaN: only its sign, a cut, is known
};

struct TiltCase
{
    const char* name;
    int target;
    double offFromTarget; // dB per octave added to the target's own fall
    std::vector<Expected> expected;
};

TEST(Analysis, TiltedSpectraGetShelvesTowardsTheTarget)
{
    const float cut = std::numeric_limits<float>::quiet_NaN();
    // The lists are shared between targets because the distance from the target decides, not the
    // tilt itself: -4 means a fall of 0.5 dB per octave for target 0 and 1.5 for target 2.
    const std::vector<Expected> bright = { { "bassi", 1, 3 }, { "asprezza", 0, -6 }, { "alti", 2, -6 } };
    const std::vector<Expected> dark = { { "bassi", 1, -8 }, { "fango", 0, cut }, { "aria", 2, 4 } };
    const TiltCase cases[] = {
        { "too bright", 0, -4, bright },
        { "too bright", 1, -4, bright },
        { "too bright", 2, -4, bright },
        { "too dark", 0, 2.5, dark },
        { "too dark", 1, 2.5, dark },
        // Falling 8 dB per octave the treble lies over 60 dB under the bass: taken for the noise floor, left alone.
        { "too dark", 2, 2.5, { dark[0], dark[1] } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name << ", target " << c.target);
        const auto list = qeq::analyse(spectrum(tilted(tilts[c.target] + c.offFromTarget)), sr, c.target, 8, fftSize);
        ASSERT_EQ(list.size(), c.expected.size()) << describe(list);
        for (const auto& e : c.expected)
        {
            const auto* s = find(list, e.label);
            ASSERT_NE(s, nullptr) << e.label << " in " << describe(list);
            EXPECT_EQ(s->type, e.type) << e.label;
            // NaN compares unequal to everything, itself included, so it has to be picked out
            // before EXPECT_FLOAT_EQ.
            if (std::isnan(e.gain))
            {
                EXPECT_LT(s->gain, -1.0f) << e.label;
            }
            else
            {
                EXPECT_FLOAT_EQ(s->gain, e.gain) << e.label;
            }
            if (s->type == 2)
            {
                EXPECT_EQ(s->freq, 8000.0f);
            }
        }
    }
}

TEST(Analysis, TrebleRuleNeedsRoomAboveFourteenKilohertz)
{
    // Half of either rate, 12 and 4 kHz, is below 14 kHz. At 44.1 kHz this same tilt does get a
    // treble cut, and the bass shelf must still come at these rates.
    for (double rate : { 24000.0, 8000.0 })
    {
        const auto list = qeq::analyse(spectrum(tilted(0.5), rate), rate, 0, 8, fftSize);
        EXPECT_EQ(countLabel(list, "alti") + countLabel(list, "aria"), 0) << rate << ": " << describe(list);
        EXPECT_EQ(countLabel(list, "bassi"), 1) << rate << ": " << describe(list);
    }
}

// Bass raised or lowered below about 150 Hz, easing into the target's tilt over more than an octave so that
// the step itself is no resonance.
Shape bassOffset(double db)
{
    return [=](double f) {
        // x runs from 0 at 130 Hz to 1 at 400 Hz, 1.6 octaves up. The raised cosine turns it into
        // the full db at the low end, half at 228 Hz and nothing from 400 Hz on.
        const double x = std::clamp(std::log2(f / 130.0) / std::log2(400.0 / 130.0), 0.0, 1.0);
        return tilted(4.5)(f) + db * 0.5 * (1 + std::cos(M_PI * x));
    };
}

TEST(Analysis, BassShelfGainFollowsItsDeviationWithinLimits)
{
    struct Case
    {
        double offset;
        bool proposed;
        float gain;
    };
    // An excess of 5 dB is cut by 4. At that ratio 12 dB would give 9.6, but the cut stops at 8,
    // and a lack of 10 dB is raised by just 3. Deviations of 1.5 and -2 dB are left alone.
    const Case cases[] = { { 5, true, -4 }, { 12, true, -8 }, { -10, true, 3 }, { -2, false, 0 }, { 1.5, false, 0 } };
    for (const auto& c : cases)
    {
        const auto list = qeq::analyse(spectrum(bassOffset(c.offset)), sr, 0, 8, fftSize);
        const auto* bass = find(list, "bassi");
        ASSERT_EQ(bass != nullptr, c.proposed) << c.offset << " dB: " << describe(list);
        if (bass != nullptr)
        {
            EXPECT_NEAR(bass->gain, c.gain, 0.1) << c.offset << " dB";
            EXPECT_EQ(bass->type, 1);
            EXPECT_GE(bass->freq, 60.0f);
            EXPECT_LE(bass->freq, 200.0f);
        }
    }
}

TEST(Analysis, FewFreeBandsKeepTheHighestScoresInFrequencyOrder)
{
    auto p = spectrum(tilted(0.5));
    addSine(p, 700, 1e4 * binPower(p, 700));
    addSine(p, 1500, 3e2 * binPower(p, 1500));
    const auto all = qeq::analyse(p, sr, 0, 8, fftSize);
    ASSERT_GE(all.size(), 5u) << describe(all);

    auto byScore = all;
    // The list comes back by frequency, so the ranking is rebuilt here from the scores. With five
    // or more candidates a limit of two forces a choice, and the two kept must again be in
    // frequency order.
    std::stable_sort(byScore.begin(), byScore.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
    const auto two = qeq::analyse(p, sr, 0, 2, fftSize);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_LT(two[0].freq, two[1].freq);
    for (const auto& s : two)
        EXPECT_TRUE(s.label == byScore[0].label || s.label == byScore[1].label) << s.label << " in " << describe(all);
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_LE(all[i - 1].freq, all[i].freq);
}
} // namespace
