// GoogleTest entry point with JUCE's message thread on the main thread. JUCE installs its
// X error handlers only when it believes it runs an application, so the runner says it is one;
// without that, a window opened under Xvfb can kill the process with a BadAtom error.
//
// Every skipped test is listed by name with its reason at the end (the brief output shows only a
// count), and in CI (CI=true) a skip fails the run: there nothing may pass without running.
#include "support/Needs.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
juce::JUCEApplicationBase* noApplication() { return nullptr; }

// A skip's message on one line, without GoogleTest's "Skipped" heading.
std::string reason(std::string message)
{
    const std::string heading = "Skipped\n";
    if (message.compare(0, heading.size(), heading) == 0)
        message.erase(0, heading.size());
    for (auto& c : message)
        if (c == '\n')
            c = ' ';
    return message;
}

class SkipReport : public ::testing::EmptyTestEventListener
{
public:
    std::vector<std::string> skipped;

    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        const auto* result = info.result();
        if (result == nullptr || !result->Skipped())
            return;
        std::string line = std::string(info.test_suite_name()) + "." + info.name();
        for (int i = 0; i < result->total_part_count(); ++i)
            if (const auto& part = result->GetTestPartResult(i); part.skipped())
                line += ": " + reason(part.message());
        skipped.push_back(line);
    }

    void OnTestProgramEnd(const ::testing::UnitTest&) override
    {
        for (const auto& line : skipped)
            std::printf("[  SKIPPED ] %s\n", line.c_str());
        if (!skipped.empty() && qztest::inCI())
            std::printf("%zu test(s) skipped, and CI runs every test\n", skipped.size());
        std::fflush(stdout);
    }
};
} // namespace

int main(int argc, char** argv)
{
    juce::JUCEApplicationBase::createInstance = &noApplication;
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest(&argc, argv);
    auto* report = new SkipReport; // owned by GoogleTest's listener list
    ::testing::UnitTest::GetInstance()->listeners().Append(report);
    const int status = RUN_ALL_TESTS();
    return status == 0 && qztest::inCI() && !report->skipped.empty() ? 1 : status;
}
