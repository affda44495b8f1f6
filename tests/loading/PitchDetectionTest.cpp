/*
 * Checks detectPitch, which turns a sample into a fractional MIDI note or 0.0 for no pitch, and
 * rootFromPitch, which splits that value into a note and cents. Synthetic tones of known frequency
 * go through both, next to noise, silence and samples cut at the shortest usable length. The last
 * test compares detectPitch bit by bit with plainDetectPitch, a slow reference kept here. A change
 * to the arithmetic of either one therefore has to be made in both.
 */
#include "loading/PitchDetection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

// A sample of `seconds` of a tone made of `harmonics` partials with 1/k amplitudes.
sg::Sample tone(double hz, double rate, double seconds, int harmonics = 1, int channels = 1)
{
    sg::Sample s;
    s.channels = channels;
    s.sampleRate = rate;
    // The product is cut down to whole frames, so a length of 0.5 s at 44100 Hz gives exactly
    // 22050.
    s.frames = (int) (rate * seconds);
    s.data.resize((size_t) s.frames * (size_t) channels);
    for (int i = 0; i < s.frames; ++i)
    {
        double v = 0.0;
        for (int k = 1; k <= harmonics; ++k)
            v += std::sin(twoPi * hz * k * i / rate) / k;
        // A single sine peaks at 0.4 * 32767, about 13107. The sum of 1/k partials can reach about
        // 1.85, so dividing by 1.7 keeps rich tones near the same level and far from the int16
        // limits.
        const auto q = (int16_t) std::lround(0.4 * v / (harmonics > 1 ? 1.7 : 1.0) * 32767.0);
        // Each channel gets the same value, interleaved, so averaging the channels gives back the
        // mono tone.
        for (int c = 0; c < channels; ++c)
            s.data[(size_t) i * (size_t) channels + (size_t) c] = q;
    }
    return s;
}

// The expected pitch as a fractional MIDI note: 440 Hz is 69, and each doubling adds 12, so 880 Hz
// is 81.
double midiOf(double hz) { return 69.0 + 12.0 * std::log2(hz / 440.0); }

struct ToneCase
{
    double hz;
    double rate;
    int harmonics;
    int channels;
};

class PitchOfTones : public ::testing::TestWithParam<ToneCase> {};

// The tolerance of 0.05 is in semitones, so the detected pitch may be off by 5 cents at most. An
// octave error would miss by 12.
TEST_P(PitchOfTones, FindsTheFundamental)
{
    const auto c = GetParam();
    const double m = qzsg::detectPitch(tone(c.hz, c.rate, 0.5, c.harmonics, c.channels));
    EXPECT_NEAR(m, midiOf(c.hz), 0.05) << c.hz << " Hz at " << c.rate;
}

INSTANTIATE_TEST_SUITE_P(Tones, PitchOfTones,
    ::testing::Values(ToneCase { 440.0, 48000.0, 1, 1 },
                      ToneCase { 452.0, 48000.0, 1, 1 },
                      ToneCase { 455.0, 48000.0, 1, 2 },
                      ToneCase { 55.0, 44100.0, 1, 1 },
                      ToneCase { 32.7, 48000.0, 1, 1 },
                      ToneCase { 1760.0, 48000.0, 1, 1 },
                      ToneCase { 261.63, 96000.0, 1, 2 },
                      // rich tones: the octave-up partials must not win over the fundamental
                      ToneCase { 110.0, 48000.0, 12, 1 },
                      ToneCase { 220.0, 44100.0, 8, 2 },
                      ToneCase { 82.41, 48000.0, 20, 1 }));

struct RootCase
{
    double hz;
    int note;
    float cents;
};

TEST(PitchDetection, RootNoteAndCentsFromTheDetectedPitch)
{
    // 452 Hz is 69.466, which rounds to note 69 with 46.6 cents above it. 455 Hz is 69.580, nearer
    // to 70, so the cents turn negative: -42.0. The two lie on either side of the half-semitone
    // switch.
    const RootCase cases[] = { { 440.0, 69, 0.0f }, { 452.0, 69, 46.6f }, { 455.0, 70, -42.0f } };
    for (const auto& c : cases)
    {
        const auto root = qzsg::rootFromPitch(qzsg::detectPitch(tone(c.hz, 48000.0, 0.5)));
        EXPECT_EQ(root.note, c.note) << c.hz;
        EXPECT_NEAR(root.cents, c.cents, 3.0f) << c.hz;
    }
}

TEST(PitchDetection, NoPitchGivesMiddleC)
{
    const auto root = qzsg::rootFromPitch(0.0);
    EXPECT_EQ(root.note, 60);
    EXPECT_EQ(root.cents, 0.0f);
    EXPECT_EQ(qzsg::rootFromPitch(-3.0).note, 60);
}

TEST(PitchDetection, WhiteNoiseHasNoPitch)
{
    sg::Sample s;
    s.frames = 24000;
    s.data.resize(24000);
    // The fixed seed repeats the same noise on each run, so the result does not depend on chance.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> dist(-20000, 20000);
    for (auto& v : s.data)
        v = (int16_t) dist(rng);
    EXPECT_EQ(qzsg::detectPitch(s), 0.0);
}

TEST(PitchDetection, TooShortForTheWindowHasNoPitch)
{
    // The first 50 ms are skipped and at least 2048 frames must follow.
    struct Case { double rate; int frames; bool detected; };
    // The limits follow from the skipped part plus the smallest window: 2205 + 2048 = 4253 frames
    // at 44100 Hz and 2400 + 2048 = 4448 at 48000 Hz. One frame less must give no pitch.
    const Case cases[] = { { 44100.0, 4252, false }, { 44100.0, 4253, true },
                           { 48000.0, 4447, false }, { 48000.0, 4448, true } };
    for (const auto& c : cases)
    {
        auto s = tone(440.0, c.rate, 1.0);
        // Frame count and data shrink together, since the buffer of this mono sample must hold
        // exactly one value per frame.
        s.frames = c.frames;
        s.data.resize((size_t) c.frames);
        EXPECT_EQ(qzsg::detectPitch(s) > 0.0, c.detected) << c.rate << " " << c.frames;
    }
}

TEST(PitchDetection, SilenceHasNoPitch)
{
    sg::Sample s;
    s.frames = 48000;
    s.data.assign(48000, 0);
    EXPECT_EQ(qzsg::detectPitch(s), 0.0);
}
} // namespace

namespace
{
// The detection as plainly as it can be written: every lag summed frame by frame on its own.
// The fast path must give these results to the bit, so stored root notes and cents never move.
double plainDetectPitch(const sg::Sample& s)
{
    const double sr = s.sampleRate;
    // The first 50 ms are left out. The limit of frames - 1 keeps at least one frame after the
    // start for short samples, and the length check below then turns them away.
    const int start = std::min(s.frames - 1, (int) (sr * 0.05));
    const int n = std::min(s.frames - start, (int) (sr * 0.25));
    if (n < 2048)
        return 0.0;
    std::vector<float> x((size_t) n);
    for (int j = 0; j < n; ++j)
    {
        const size_t f = (size_t) (start + j) * (size_t) s.channels;
        const float l = (float) s.data[f] * s.scale;
        // For mono this reads the same value again, so the average below leaves it unchanged. For
        // stereo it reads the right channel.
        const float r = (float) s.data[f + (s.channels == 2 ? 1u : 0u)] * s.scale;
        x[(size_t) j] = 0.5f * (l + r);
    }
    // The lags cover roughly 27 to 2000 Hz: 24 to 1777 frames at 48000 Hz. A short window lowers
    // the upper limit to half its length, so that at least half the frames have a partner to be
    // compared with.
    const int maxLag = std::min(n / 2, (int) (sr / 27.0)), minLag = (int) (sr / 2000.0);
    std::vector<double> r((size_t) maxLag + 2, 0.0);
    double best = 0.0;
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        double num = 0.0, den = 0.0;
        // Every second frame is summed, while the lag itself still moves in steps of one frame.
        for (int j = 0; j < n - lag; j += 2)
        {
            const float a = x[(size_t) j], b = x[(size_t) (j + lag)];
            // The products are formed in float and widened afterwards. Multiplying in double would
            // change the last bits and break the exact comparison.
            num += (double) (a * b);
            den += (double) (a * a + b * b);
        }
        // The value is 1 when the window repeats perfectly after this lag. A silent window has no
        // energy to divide by and gets 0.
        r[(size_t) lag] = den > 0.0 ? 2.0 * num / den : 0.0;
        best = std::max(best, r[(size_t) lag]);
    }
    // The first peak above 85% of the best is taken, not the best itself. A 440 Hz tone at 48000
    // Hz repeats after 109.09 frames, so lag 1200, eleven whole periods, matches best, yet the
    // peak at 109 is the one wanted.
    for (int l = minLag + 1; l <= maxLag - 1; ++l)
        if (r[(size_t) l] > 0.85 * best && r[(size_t) l] >= r[(size_t) l - 1] && r[(size_t) l] >= r[(size_t) l + 1])
        {
            // A first peak below 0.5 is too weak a repetition to be a pitch, which ends the search
            // with none.
            if (r[(size_t) l] < 0.5)
                return 0.0;
            const double a = r[(size_t) l - 1], b = r[(size_t) l], c = r[(size_t) l + 1];
            const double d = a - 2.0 * b + c;
            // A parabola through the three values places the peak between whole lags. With 0.8,
            // 1.0 and 0.9 the curvature is -0.3 and the shift +0.17, towards the larger neighbour.
            // Where the three are almost level, the whole lag is used, as the division would blow
            // up.
            const double f = sr / ((double) l + (std::abs(d) > 1e-12 ? 0.5 * (a - c) / d : 0.0));
            return 12.0 * std::log2(f / 440.0) + 69.0;
        }
    return 0.0;
}
} // namespace

TEST(PitchDetection, GivesThePlainMethodsResultsToTheBit)
{
    std::vector<sg::Sample> samples = {
        tone(440.0, 48000.0, 2.0), tone(452.0, 48000.0, 2.0, 1, 2), tone(110.0, 48000.0, 2.0, 12),
        tone(220.0, 44100.0, 2.0, 8, 2), tone(32.7, 96000.0, 1.0), tone(1760.0, 22050.0, 0.4),
        // windows whose length leaves every remainder of the lag groups
        tone(300.0, 48000.0, 0.0501 + 2051.0 / 48000.0), tone(300.0, 48000.0, 0.0501 + 2053.0 / 48000.0),
        tone(97.0, 44100.0, 0.0501 + 3001.0 / 44100.0, 5),
    };
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> noise(-20000, 20000);
    // The tone call just supplies a stereo sample of the right size; its values are then replaced
    // by noise that differs between the channels, so the averaging is compared too.
    sg::Sample hiss = tone(440.0, 48000.0, 1.0, 1, 2);
    for (auto& v : hiss.data)
        v = (int16_t) noise(gen);
    samples.push_back(hiss);
    for (const auto& s : samples)
    {
        const double fast = qzsg::detectPitch(s), plain = plainDetectPitch(s);
        // Comparing the bytes is stricter than ==, which would accept 0.0 against -0.0.
        EXPECT_EQ(std::memcmp(&fast, &plain, sizeof fast), 0) << s.frames << " frames at " << s.sampleRate << ": "
                                                               << fast << " against " << plain;
    }
}
