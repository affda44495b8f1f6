// The instrument's parameters against hostile hosts: NaN leaves every kind of parameter at its
// last finite value (an integer or a choice one rounds it into its range), an infinity at the
// range's end, and neither is ever saved; a program change made on a
// host's own thread is announced to the listeners on the message thread as well.
#include "SorvelFixture.h"
#include "support/MessageLoop.h"

#include <cmath>
#include <limits>
#include <map>
#include <thread>

using namespace sorveltest;

TEST(SorvelParameters, ANonFiniteValueKeepsTheLastFiniteOne)
{
    QZSorvelProcessor p;
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    // One of each kind: float, integer, switch, choice.
    for (const char* id : { "distMix", "gSize", "genReps", "lofiOn", "srcB" })
    {
        auto& r = param(p, id);
        r.setValueNotifyingHost(0.3f);
        const float before = r.getValue();
        for (const float v : bad)
        {
            SCOPED_TRACE(juce::String(id) + " " + juce::String(v));
            // NaN keeps the last value; an infinity is the range's end (a switch keeps its value).
            // An integer or choice parameter rounds a NaN into its range before anything sees it.
            r.setValueNotifyingHost(v);
            const float after = r.getValue();
            const bool rounds = dynamic_cast<juce::AudioParameterInt*>(&r) != nullptr
                                || dynamic_cast<juce::AudioParameterChoice*>(&r) != nullptr;
            EXPECT_TRUE(std::isfinite(after) && after >= 0.0f && after <= 1.0f) << after;
            if (!rounds)
            {
                EXPECT_TRUE(std::isnan(v) ? after == before : after == 0.0f || after == 1.0f || after == before) << after;
            }
            r.setValue(v);
            EXPECT_EQ(r.getValue(), after);
            r.setValueNotifyingHost(0.3f);
            EXPECT_TRUE(std::isfinite(p.apvts.getRawParameterValue(id)->load()));
        }
    }
    const auto text = xmlOf(p)->toString();
    EXPECT_FALSE(text.containsIgnoreCase("nan"));
    EXPECT_FALSE(text.containsIgnoreCase("inf"));
}

TEST(SorvelParameters, AProgramChangeOnAnotherThreadIsAnnouncedOnTheMessageThread)
{
    struct Heard : juce::AudioProcessorListener
    {
        std::map<int, float> onMessageThread;
        void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
        {
            if (juce::MessageManager::existsAndIsCurrentThread())
                onMessageThread[index] = value;
        }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    } heard;

    QZSorvelProcessor p;
    p.setCurrentProgram(3);
    qztest::pumpFor(20); // nothing is owed for a change made on the message thread
    p.addListener(&heard);
    heard.onMessageThread.clear();

    std::thread host([&p] { p.setCurrentProgram(12); });
    host.join();
    const auto& params = p.getParameters();
    const auto allHeard = [&] {
        for (int i = 0; i < params.size(); ++i)
        {
            const auto it = heard.onMessageThread.find(i);
            if (it == heard.onMessageThread.end() || it->second != params[i]->getValue())
                return false;
        }
        return true;
    };
    EXPECT_TRUE(qztest::pumpUntil(allHeard, 10000));
    EXPECT_EQ(p.getCurrentProgram(), 12);
    p.removeListener(&heard);
}
