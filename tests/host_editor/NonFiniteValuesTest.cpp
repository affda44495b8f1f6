// Values that are not finite, with the host editor open: automation of a host parameter or a
// mirrored instrument parameter set to NaN (or infinity) leaves each parameter at its last
// finite value, reaches no control, freezes nothing and is never saved. Closing the editor
// tells the instrument its embedded editor is gone.
#include "EditorSupport.h"

#include "support/MessageLoop.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Every slider and combo box of the editor shows a finite value.
int controlsNotFinite(juce::Component& root)
{
    int bad = 0;
    if (auto* s = dynamic_cast<juce::Slider*>(&root))
        bad += std::isfinite(s->getValue()) ? 0 : 1;
    for (auto* child : root.getChildren())
        bad += controlsNotFinite(*child);
    return bad;
}

// Lets every message posted so far run: a slider that kept re-posting a NaN to its value would
// never let the sentinel's turn come in a frozen dispatch, and the watchdog ends the run.
void settle()
{
    bool reached = false;
    juce::MessageManager::callAsync([&reached] { reached = true; });
    EXPECT_TRUE(qztest::pumpUntil([&] { return reached; }, 20000));
}
} // namespace

TEST(NonFiniteValues, AutomationOfNaNLeavesTheLastFiniteValueWithTheEditorOpen)
{
    const qztest::Watchdog watchdog("NaN automation with the editor open", std::chrono::seconds(120));
    qzedtest::EditorFixture fx;
    for (const char* id : { "aGain", "mGain", "sv_distMix", "aOn", "aeq1Type" })
    {
        for (const float bad : { notANumber, infinity, -infinity })
        {
            SCOPED_TRACE(juce::String(id) + " " + juce::String(bad));
            juce::AudioProcessorParameter* p = nullptr;
            for (auto* candidate : fx.processor->getParameters())
                if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(candidate); hosted && hosted->getParameterID() == id)
                    p = candidate;
            ASSERT_NE(p, nullptr);
            p->setValueNotifyingHost(0.25f);
            const float before = p->getValue();
            p->setValueNotifyingHost(bad); // as a host's automation sets a value: set, then announce it
            const float after = p->getValue();
            // NaN keeps the last value; an infinity is the range's end (a switch keeps its value);
            // a choice rounds a NaN into its range before anything sees it.
            EXPECT_TRUE(std::isfinite(after) && after >= 0.0f && after <= 1.0f) << after;
            if (dynamic_cast<juce::AudioParameterChoice*>(p) == nullptr)
            {
                EXPECT_TRUE(std::isnan(bad) ? after == before : after == 0.0f || after == 1.0f || after == before) << after;
            }
            settle();
            fx.tick(3);
            EXPECT_EQ(p->getValue(), after);
            EXPECT_EQ(controlsNotFinite(*fx.editor), 0);
        }
    }
    // The instrument's own parameter behind the mirror kept its value as well.
    EXPECT_TRUE(std::isfinite(fx.processor->sorvel->apvts.getRawParameterValue("distMix")->load()));

    const auto xml = fx.savedState();
    ASSERT_NE(xml, nullptr);
    const auto* params = xml->getChildByName("Params");
    ASSERT_NE(params, nullptr);
    for (int i = 0; i < params->getNumAttributes(); ++i)
        EXPECT_TRUE(std::isfinite(params->getAttributeValue(i).getDoubleValue())) << params->getAttributeName(i);
    EXPECT_FALSE(params->toString().containsIgnoreCase("nan"));
}

TEST(NonFiniteValues, ClosingTheEditorTellsTheInstrumentItsEditorIsGone)
{
    qzedtest::EditorFixture fx;
    EXPECT_NE(fx.processor->sorvel->getActiveEditor(), nullptr); // the embedded instrument page
    fx.editor.reset();
    EXPECT_EQ(fx.processor->sorvel->getActiveEditor(), nullptr);
    fx.openEditor(); // and a new editor can embed a new one
    EXPECT_NE(fx.processor->sorvel->getActiveEditor(), nullptr);
}
