// The processor's construction, bus rule, programs and MIDI-controller map defaults.
#include "SorvelFixture.h"

#include "sorvel/FactoryPresets.h"

using namespace sorveltest;

TEST(SorvelProcessor, StartsWithTheDefaultMapAndValues)
{
    QZSorvelProcessor p;
    const int morph = p.parameterIndex("morph");
    ASSERT_GE(morph, 0);
    for (int cc = 0; cc < 128; ++cc)
        EXPECT_EQ(p.ccMap[cc].load(), cc == 1 ? morph : -1) << cc;
    EXPECT_EQ(p.learnParam.load(), -1);
    EXPECT_EQ(p.learnCounter.load(), 1);
    EXPECT_EQ(p.getCurrentProgram(), 16); // the preset that equals the defaults
    EXPECT_EQ(p.sampleRate, 48000.0);
    for (int s = 0; s < 2; ++s)
    {
        EXPECT_EQ(p.laneGain[s].load(), 1.0f);
        EXPECT_TRUE(p.sourceActive[s].load());
        EXPECT_EQ(p.slotMapPtrs[s].load(), nullptr);
    }
    EXPECT_EQ(p.getName(), "QZ-Sorvel");
    EXPECT_EQ(p.getTailLengthSeconds(), 8.0);
    EXPECT_EQ(p.getNumPrograms(), 45);
    EXPECT_EQ(p.getProgramName(16), "Iniziale - quinte e ottave");
    EXPECT_EQ(p.getProgramName(45), "");
    EXPECT_EQ(p.getProgramName(-1), "");
    EXPECT_EQ(p.getParameters().size(), 235);
}

TEST(SorvelProcessor, AcceptsOnlyMonoOrStereoOutput)
{
    QZSorvelProcessor p;
    struct Case { juce::AudioChannelSet set; bool hasBus; bool accepted; };
    const Case cases[] = {
        { juce::AudioChannelSet::stereo(), true, true },
        { juce::AudioChannelSet::mono(), true, true },
        { juce::AudioChannelSet::create5point1(), true, false },
        { juce::AudioChannelSet::quadraphonic(), true, false },
        { {}, false, false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        if (c.hasBus)
            layout.outputBuses.add(c.set);
        EXPECT_EQ(p.isBusesLayoutSupported(layout), c.accepted) << c.set.getDescription();
    }
}

TEST(SorvelPresets, EveryPresetSetsExactlyItsPairsOverTheDefaults)
{
    QZSorvelProcessor p;
    const auto& presets = qzsg::factoryPresets();
    for (int index = 0; index < (int) presets.size(); ++index)
    {
        p.dice(); // start from values unlike the defaults
        p.presetName = "mio";
        p.setCurrentProgram(index);
        EXPECT_EQ(p.getCurrentProgram(), index);
        EXPECT_EQ(xmlOf(p)->getIntAttribute("program", -1), index);
        EXPECT_FALSE(p.apvts.state.hasProperty("program")) << "the live tree is left to its own timer";
        EXPECT_TRUE(p.presetName.isEmpty());

        std::map<juce::String, float> named;
        for (const auto& [id, value] : presets[(size_t) index].values)
        {
            ASSERT_NE(p.apvts.getParameter(id), nullptr) << "preset " << index << " names unknown " << id;
            named[id] = value;
        }
        for (auto* raw : p.getParameters())
        {
            auto* r = dynamic_cast<juce::RangedAudioParameter*>(raw);
            const auto found = named.find(r->getParameterID());
            const float expected = found != named.end() ? r->convertTo0to1(found->second) : r->getDefaultValue();
            ASSERT_FLOAT_EQ(r->getValue(), expected) << "preset " << index << " " << r->getParameterID();
            if (found != named.end()) // every table value is a legal value of its parameter
            {
                ASSERT_NEAR(r->convertFrom0to1(r->getValue()), found->second, 1e-3f * (1.0f + std::abs(found->second)))
                    << "preset " << index << " " << r->getParameterID();
            }
        }
    }
}

TEST(SorvelPresets, OutOfRangeProgramsChangeNothing)
{
    QZSorvelProcessor p;
    p.setCurrentProgram(3);
    p.presetName = "mio";
    const auto before = parameterValues(p);
    for (int index : { -1, 45, 1000, std::numeric_limits<int>::min() })
    {
        p.setCurrentProgram(index);
        EXPECT_EQ(p.getCurrentProgram(), 3);
        EXPECT_EQ(p.presetName, "mio");
        EXPECT_EQ(parameterValues(p), before);
        EXPECT_EQ(xmlOf(p)->getIntAttribute("program", -1), 3);
    }
}

TEST(SorvelPresets, PresetsLeaveTheMidiMapAndExtraStateAlone)
{
    QZSorvelProcessor p;
    p.ccMap[7] = 3;
    p.selectedSample[1] = 4;
    p.sampleOverrides[1][0][2] = -6.0f;
    const auto extraBefore = p.extraState().toXmlString();
    p.setCurrentProgram(30);
    EXPECT_EQ(p.ccMap[7].load(), 3);
    EXPECT_EQ(p.extraState().toXmlString(), extraBefore);
}
