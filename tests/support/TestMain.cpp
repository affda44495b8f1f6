// GoogleTest entry point with JUCE's message thread on the main thread. JUCE installs its
// X error handlers only when it believes it runs an application, so the runner says it is one;
// without that, a window opened under Xvfb can kill the process with a BadAtom error.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{
juce::JUCEApplicationBase* noApplication() { return nullptr; }
} // namespace

int main(int argc, char** argv)
{
    juce::JUCEApplicationBase::createInstance = &noApplication;
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
