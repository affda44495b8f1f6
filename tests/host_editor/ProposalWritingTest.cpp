/*
 * Checks how equaliser proposals become parameter changes: which band takes which proposal, how
 * values are limited, in what order they are written and which message comes back. The fixture
 * records each change as an event, and the tests read both the final values and that record. Bands
 * are counted from 0 in calls and from 1 in parameter names, so band 1 is "aeq2".
 */
#include "EqParamFixture.h"

#include "host_editor/ProposalWriting.h"
#include "host_editor/Utf8.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct ProposalWriting : ::testing::Test
{
    qztest::EqParamFixture fx;
    // This initialiser uses fx, so fx must stay declared above it: members are built in the order
    // of declaration.
    qzd::ProposalParams params { [this](int b, const char* suffix) { return fx.band(b, suffix); }, fx.param("aeqOn") };

    void switchOnAllBut(std::initializer_list<int> freeOnes)
    {
        // A band is free when its On parameter is 0, so the listed bands get 0 and the others 1.
        for (int b = 0; b < 8; ++b)
            fx.set(qztest::eqBandId(b, "On"), std::find(freeOnes.begin(), freeOnes.end(), b) == freeOnes.end() ? 1.0f : 0.0f);
        // Drops the events of this preparation, so the record holds only what the code under test
        // writes.
        fx.events.clear();
    }

    // Builds a proposal whose q and threshold lie outside the parameters' ranges: 30 must arrive
    // as 12 and -80 as -60.
    static qeq::Suggestion bell(float freq, bool dyn)
    {
        qeq::Suggestion s;
        s.type = 0;
        s.freq = freq;
        s.gain = -4.0f;
        s.q = 30.0f; // beyond the parameter's range: limited before writing
        s.dyn = dyn;
        s.thr = -80.0f;
        s.range = -4.0f;
        return s;
    }

    // The gestures written on one band, as suffixes in order; each must be begin, value, end.
    std::vector<juce::String> gesturesOn(int band) const
    {
        std::vector<juce::String> out;
        const auto prefix = "aeq" + juce::String(band + 1);
        for (size_t i = 0; i < fx.events.size(); ++i)
        {
            const auto& e = fx.events[i];
            // Only a begin event starts a gesture. The value and end events after it are checked
            // from there and skipped when the loop reaches them.
            if (!e.id.startsWith(prefix) || e.what != 'b')
                continue;
            // Guards the two reads below: a gesture cut off at the end of the record fails the
            // test instead of reading past the vector.
            if (i + 2 >= fx.events.size())
            {
                ADD_FAILURE() << "gesture on " << e.id << " not completed";
                break;
            }
            EXPECT_EQ(fx.events[i + 1].what, 'v');
            EXPECT_EQ(fx.events[i + 2].what, 'e');
            EXPECT_EQ(fx.events[i + 2].id, e.id);
            out.push_back(e.id.fromFirstOccurrenceOf(prefix, false, false));
        }
        return out;
    }
};

TEST_F(ProposalWriting, LowestProposalGoesToLowestFreeBandAndOtherBandsStayUntouched)
{
    switchOnAllBut({ 1, 4, 6 });
    // 300 Hz goes to band 1 and 4000 Hz to band 4. Band 6 is free too, but with no third proposal
    // it stays off and gets no gesture.
    const auto out = qzd::applyProposals({ bell(300.0f, true), bell(4000.0f, false) }, qzd::freeBands(params), params);

    EXPECT_EQ(out.written, 2);
    EXPECT_TRUE(out.clearLater);
    EXPECT_EQ(out.message, "2 bande proposte (spegnile o ritoccale a piacere)");
    EXPECT_NEAR(fx.value("aeq2Freq"), 300.0f, 0.01f);
    EXPECT_NEAR(fx.value("aeq5Freq"), 4000.0f, 0.5f);
    EXPECT_EQ(fx.value("aeq2On"), 1.0f);
    EXPECT_EQ(fx.value("aeq5On"), 1.0f);
    EXPECT_EQ(fx.value("aeq7On"), 0.0f);
    EXPECT_NEAR(fx.value("aeq2Q"), 12.0f, 1e-4f);
    EXPECT_NEAR(fx.value("aeq2Thr"), -60.0f, 1e-4f);

    // On comes last, so a band starts working only when its other values are in place. Thr and
    // Range are left out for a proposal that is not dynamic.
    const std::vector<juce::String> dynamicOrder { "Type", "Freq", "Gain", "Q", "Dyn", "Thr", "Range", "On" };
    const std::vector<juce::String> staticOrder { "Type", "Freq", "Gain", "Q", "Dyn", "On" };
    EXPECT_EQ(gesturesOn(1), dynamicOrder);
    EXPECT_EQ(gesturesOn(4), staticOrder);
    EXPECT_TRUE(gesturesOn(6).empty());
    EXPECT_EQ(fx.value("aeqOn"), 1.0f);
    for (const auto& e : fx.events)
    {
        if (e.id == "aeqOn")
        {
            EXPECT_EQ(e.what, 'v') << "the equaliser's switch is set without a gesture";
        }
    }
}

TEST_F(ProposalWriting, AllBandsOnChangesNothingAndKeepsTheMessage)
{
    switchOnAllBut({});
    // 4097 values are the bins of an 8192-point transform, from zero up to half the sample rate.
    const auto out = qzd::writeProposals(std::vector<double>(4097, 1e-6), 48000.0, 0, params);
    EXPECT_EQ(out.message, qzd::utf8("Tutte le bande sono già accese: spegnine qualcuna"));
    EXPECT_FALSE(out.clearLater);
    // No event at all may appear, not even for the equaliser's main switch.
    EXPECT_TRUE(fx.events.empty());
    EXPECT_EQ(fx.value("aeqOn"), 0.0f);
}

TEST_F(ProposalWriting, BalancedSoundStillSwitchesTheEqualiserOn)
{
    switchOnAllBut({ 0, 1, 2, 3 });
    // A spectrum falling by the "Naturale" tilt, 4.5 dB per octave, has nothing to correct.
    std::vector<double> power(4097);
    for (size_t k = 0; k < power.size(); ++k)
    {
        // Bin k lies at k * 48000 / 8192 Hz, about 5.86 Hz apart. Bin 0 borrows bin 1's frequency
        // because the logarithm of zero is not finite.
        const double f = std::max(1.0, (double) k) * 48000.0 / 8192.0;
        // Power is 10^(dB / 10): at 2000 Hz, one octave above the 1000 Hz reference, the level is
        // -4.5 dB.
        power[k] = std::pow(10.0, -4.5 * std::log2(f / 1000.0) / 10.0) * 1e-4;
    }
    for (const double rate : { 48000.0, 0.0, std::nan("") }) // a rate of 0 or NaN never reaches a division
    {
        // Switched off again for each rate, so the check below sees this round's write and not the
        // one before.
        fx.set("aeqOn", 0.0f);
        const auto out = qzd::writeProposals(power, rate, 0, params);
        EXPECT_EQ(out.written, 0) << rate;
        EXPECT_EQ(out.message, "Suona già equilibrato: nessuna correzione");
        EXPECT_TRUE(out.clearLater);
        EXPECT_EQ(fx.value("aeqOn"), 1.0f);
    }
}

TEST(UsableSampleRate, OnlyPositiveFiniteRatesPass)
{
    EXPECT_EQ(qzd::usableSampleRate(96000.0), 96000.0);
    for (const double bad : { 0.0, -1.0, std::nan(""), (double) INFINITY })
        EXPECT_EQ(qzd::usableSampleRate(bad), 44100.0);
}
} // namespace
