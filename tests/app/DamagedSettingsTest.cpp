// A settings file that would hang JUCE's reader at every start is set aside by the shell before
// JUCE reads it: the program opens its window with default settings and keeps the damaged file.
#include "AppOnScreen.h"
#include "support/Needs.h"

#include <gtest/gtest.h>

TEST(Application, StartsWithDefaultsWhenItsSettingsFileWouldHangIt)
{
    const auto displayName = juce::SystemStats::getEnvironmentVariable("DISPLAY", {});
    QZ_NEEDS(displayName.isNotEmpty()) << "no X display (the test command starts Xvfb)";
    const qztest::XDriver screen(displayName);

    qztest::PrivateHome home;
    const auto settings = qztest::settingsFileIn(home.dir);
    ASSERT_TRUE(settings.getParentDirectory().createDirectory());
    const juce::String damaged = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                 "  <VALUE name=\"audioSetup\" val=\"&lt;DEVICESETUP&gt;&lt;?x?&gt;t&lt;/DEVICESETUP&gt;\"/>\n"
                                 "</PROPERTIES>\n";
    ASSERT_TRUE(settings.replaceWithText(damaged));
    const auto written = settings.loadFileAsString();

    qztest::RunningApp app(home.dir, displayName);
    ASSERT_TRUE(app.started());
    EXPECT_TRUE(screen.waitForWindow("QZ-Dorna", 20000)) << "the main window never appeared";
    EXPECT_EQ(settings.getSiblingFile("QZ-Dorna-danneggiato.settings").loadFileAsString(), written);
}
