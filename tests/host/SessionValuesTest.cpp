// The host's own parameters in a saved session: a switch's own value comes back exactly while
// the file keeps the plain values earlier versions read; a value that is not finite is never
// saved and a mirrored instrument parameter set to one keeps its last finite value.
#include "SavedSession.h"
#include "host/QZDornaProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using qztest::blobOf;
using qztest::saveOf;
using qztest::xmlOf;

// Every number of the host's own values and of the instrument's state inside the session.
static bool savesOnlyFiniteValues(QZDornaProcessor& host)
{
    const auto xml = xmlOf(saveOf(host));
    const auto* params = xml != nullptr ? xml->getChildByName("Params") : nullptr;
    if (params == nullptr)
        return false;
    for (int i = 0; i < params->getNumAttributes(); ++i)
    {
        const auto text = params->getAttributeValue(i);
        if (text.containsIgnoreCase("nan") || text.containsIgnoreCase("inf") || !std::isfinite(text.getDoubleValue()))
            return false;
    }
    juce::MemoryBlock sorvel;
    sorvel.fromBase64Encoding(xml->getStringAttribute("sorvel"));
    const auto inner = xmlOf(sorvel);
    if (inner == nullptr)
        return false;
    for (const auto* row : inner->getChildWithTagNameIterator("PARAM"))
    {
        const auto text = row->getStringAttribute("value");
        if (text.containsIgnoreCase("nan") || text.containsIgnoreCase("inf") || !std::isfinite(text.getDoubleValue()))
            return false;
    }
    return true;
}

TEST(SessionValues, EveryOwnParameterComesBackWithinAMillionth)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    QZDornaProcessor saved, restored;
    for (int i = 0; i < saved.ownParamCount; ++i)
        saved.getParameters()[i]->setValueNotifyingHost(unit(random));
    const auto block = saveOf(saved);
    restored.setStateInformation(block.getData(), (int) block.getSize());
    const auto xml = xmlOf(block);
    const auto* params = xml->getChildByName("Params");
    ASSERT_NE(params, nullptr);
    int switches = 0;
    for (int i = 0; i < saved.ownParamCount; ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(restored.getParameters()[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->getValue(), saved.getParameters()[i]->getValue(), 1e-6f) << p->getParameterID();
        if (dynamic_cast<juce::AudioParameterBool*>(p) != nullptr)
        {
            ++switches;
            // The plain value an earlier version reads: the switch's side.
            EXPECT_EQ(params->getDoubleAttribute(p->getParameterID()), p->getValue() >= 0.5f ? 1.0 : 0.0) << p->getParameterID();
        }
    }
    EXPECT_GT(switches, 10);
    EXPECT_EQ(saveOf(restored), block); // and it saves the same bytes again

    // Without the switches' own values (an earlier version's file) a switch restores from its plain value.
    auto old = xmlOf(block);
    auto* oldParams = old->getChildByName("Params");
    oldParams->removeChildElement(oldParams->getChildByName("Switches"), true);
    QZDornaProcessor earlier;
    earlier.setStateInformation(blobOf(*old).getData(), (int) blobOf(*old).getSize());
    for (int i = 0; i < saved.ownParamCount; ++i)
    {
        if (auto* b = dynamic_cast<juce::AudioParameterBool*>(earlier.getParameters()[i]))
        {
            EXPECT_EQ(earlier.getParameters()[i]->getValue(), b->get() ? 1.0f : 0.0f) << b->getParameterID();
        }
    }
}

TEST(SessionValues, NothingThatIsNotFiniteIsSaved)
{
    QZDornaProcessor host;
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    for (const char* id : { "aGain", "mGain", "aOn" })
    {
        auto* p = host.apvts.getParameter(id);
        ASSERT_NE(p, nullptr) << id;
        p->setValueNotifyingHost(0.4f);
        const float before = p->getValue();
        p->setValueNotifyingHost(notANumber);
        EXPECT_EQ(p->getValue(), before) << id;
    }
    // A mirrored instrument parameter: neither the mirror nor the instrument takes the NaN.
    for (auto* mirror : host.forwards)
        if (mirror->getParameterID() == "sv_gSize")
        {
            mirror->setValueNotifyingHost(0.5f);
            const float before = mirror->getValue();
            mirror->setValueNotifyingHost(notANumber);
            EXPECT_EQ(mirror->getValue(), before);
            EXPECT_TRUE(std::isfinite(host.sorvel->apvts.getRawParameterValue("gSize")->load()));
        }
    EXPECT_TRUE(savesOnlyFiniteValues(host));
}
