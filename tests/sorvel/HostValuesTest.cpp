// Values a host hands the instrument, however absurd (a clock that is not a number or lies a
// trillion beats away, automation that is not a number), never break its sound: the output
// stays finite and a held note keeps sounding.
#include "SorvelFixture.h"

#include <cmath>
#include <limits>

using namespace sorveltest;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// A looped, slightly noisy tone recorded at root note 60.
std::shared_ptr<sg::KeyMap> toneMap()
{
    auto map = std::make_shared<sg::KeyMap>();
    auto s = std::make_shared<sg::Sample>();
    s->name = "tono.wav";
    s->sampleRate = rate;
    s->frames = 48000;
    s->loopStart = 1000;
    s->loopEnd = 47000;
    juce::Random r(3);
    for (int i = 0; i < s->frames; ++i)
        s->data.push_back((int16_t) std::lround(20000.0 * std::sin(0.037 * i) + 3000.0 * (r.nextFloat() - 0.5f)));
    s->peak = 0.7f;
    map->samples.push_back(s);
    map->index();
    return map;
}

class FixedClock : public juce::AudioPlayHead
{
public:
    double bpm = 120.0, ppq = 0.0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(bpm);
        info.setPpqPosition(ppq);
        info.setIsPlaying(true);
        return info;
    }
};

struct Played
{
    QZSorvelProcessor p;
    juce::AudioBuffer<float> buffer { 2, blockSize };

    explicit Played(const std::vector<int>& notes = { 60 })
    {
        p.prepareToPlay(rate, blockSize);
        p.setExternalMap(0, toneMap());
        juce::MidiBuffer midi;
        for (int note : notes)
            midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 110), 0);
        p.processBlock(buffer, midi);
    }

    // Renders the given time; false at the first sample that is not finite. peak is the loudest
    // sample of the last quarter.
    bool render(double seconds, float& peak, const std::function<void(int)>& beforeBlock = {})
    {
        const int blocks = (int) std::ceil(seconds * rate / blockSize);
        peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            if (beforeBlock)
                beforeBlock(b);
            juce::MidiBuffer none;
            p.processBlock(buffer, none);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (!std::isfinite(buffer.getSample(c, i)))
                        return false;
            if (b >= blocks * 3 / 4)
                peak = std::max(peak, buffer.getMagnitude(0, blockSize));
        }
        return true;
    }
};
} // namespace

TEST(SorvelHostClock, AbsurdTempoOrPositionNeitherSilencesNorBreaksTheSound)
{
    const struct
    {
        const char* what;
        double bpm, ppq;
    } cases[] = {
        { "sane clock", 120.0, 0.0 },        { "tempo NaN", notANumber, 0.0 },         { "tempo +inf", inf, 0.0 },
        { "tempo -inf", -inf, 0.0 },         { "tempo 1e12", 1e12, 0.0 },       { "tempo -1e12", -1e12, 0.0 },
        { "position NaN", 120.0, notANumber },      { "position +inf", 120.0, inf },   { "position -inf", 120.0, -inf },
        { "position 1e12", 120.0, 1e12 },    { "position -1e12", 120.0, -1e12 }, { "both NaN", notANumber, notANumber },
        { "both huge", 1e12, 1e12 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Played t;
        FixedClock clock;
        t.p.setPlayHead(&clock);
        float peak = 0.0f;
        const bool finite = t.render(1.5, peak, [&](int block) {
            clock.bpm = c.bpm;
            // a finite position moves on with the blocks, as a playing host's does
            clock.ppq = std::isfinite(c.ppq) && std::abs(c.ppq) < 1e9 ? c.ppq + block * blockSize / rate * 2.0 : c.ppq;
        });
        EXPECT_TRUE(finite);
        EXPECT_GT(peak, 0.01f) << "the held note went silent";
        EXPECT_TRUE(std::isfinite(t.p.hostBpm.load()));
        EXPECT_TRUE(std::isfinite(t.p.engine.beat));
        EXPECT_LE(std::abs(t.p.engine.beat), 1e9);
        t.p.setPlayHead(nullptr);
    }
}

// Automation that is not a number: each effect parameter the review named, and then every
// parameter at once, written as NaN after a finite value; the sound stays finite and audible.
TEST(SorvelHostAutomation, ValuesThatAreNotNumbersNeverReachTheSound)
{
    const char* named[] = { "dlyMix", "dlyWow", "revSize", "revMix", "nrThr" };
    for (const char* id : named)
    {
        SCOPED_TRACE(id);
        Played t;
        float peak = 0.0f;
        ASSERT_TRUE(t.render(0.2, peak));
        param(t.p, id).setValueNotifyingHost(std::numeric_limits<float>::quiet_NaN());
        EXPECT_TRUE(std::isfinite(t.p.apvts.getRawParameterValue(id)->load())) << "the parameter keeps a finite value";
        EXPECT_TRUE(t.render(1.0, peak));
        EXPECT_GT(peak, 0.01f);
    }

    Played t;
    float peak = 0.0f;
    ASSERT_TRUE(t.render(0.2, peak));
    for (auto* p : t.p.getParameters())
        p->setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(t.render(1.0, peak));
    EXPECT_GT(peak, 0.01f);
}
