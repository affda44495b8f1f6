// Who owns a Sorvel slot, the lane's capture or the user's own files: automatic captures and
// the withdrawal of an emptied lane's capture leave the user's files alone, a capture the user
// asks for replaces them, and after a restore the saved state decides whatever finishes first.
#include "ControlSupport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
juce::File tones()
{
    auto folder = hostctl::home().getChildFile("tones");
    folder.createDirectory();
    return folder;
}

void addUserTones(QZSorvelProcessor& sorvel, int slot)
{
    const juce::Array<juce::File> files { hostctl::writeTone(tones().getChildFile("C4 tone.wav"), 261.63),
                                          hostctl::writeTone(tones().getChildFile("A4 tone.wav"), 440.0) };
    sorvel.addUserFiles(slot, files);
}

bool userMapInstalled(const QZSorvelProcessor& sorvel, int slot)
{
    const auto& map = sorvel.slotMaps[(size_t) slot];
    return map != nullptr && map->samples.size() == 2 && sorvel.userFiles[(size_t) slot].size() == 2;
}

qzd::CaptureResult capturedMap()
{
    auto sample = std::make_shared<sg::Sample>();
    sample->name = "60  vel 100";
    sample->frames = 64;
    sample->data.assign(64, 1000);
    auto map = std::make_shared<sg::KeyMap>();
    map->name = "cattura";
    map->samples.push_back(sample);
    map->index();
    qzd::CaptureResult r;
    r.map = map;
    r.ok = true;
    r.message = "1 note";
    r.noteCount = 1;
    r.sampleCount = 1;
    return r;
}

bool holdsCapture(const QZSorvelProcessor& sorvel, int slot)
{
    const auto& map = sorvel.slotMaps[(size_t) slot];
    return map != nullptr && map->samples.size() == 1 && map->samples[0]->name == "60  vel 100";
}
} // namespace

TEST(HostSlotOwner, AutomaticCaptureKeepsTheUsersFilesAndTheirEdits)
{
    QZDornaProcessor host;
    auto& sorvel = *host.sorvel;
    addUserTones(sorvel, 0);
    ASSERT_TRUE(qztest::pumpUntil([&] { return userMapInstalled(sorvel, 0); }, 10000));
    sorvel.sampleOverrides[1][0][1] = -6.0f; // a volume edit on the second sample
    sorvel.sampleOverrides[1][1][0] = 25.0f; // a tuning edit on the first
    const auto userMap = sorvel.slotMaps[0];

    hostctl::setPlain(host.apvts, "aCapLo", 60.0f);
    hostctl::setPlain(host.apvts, "aCapHi", 60.0f);
    hostctl::setPlain(host.apvts, "aCapHold", 0.5f);
    hostctl::setPlain(host.apvts, "aCapTail", 0.2f);
    ASSERT_TRUE(hostctl::loadAndWait(host, 0, hostctl::synthDescription())); // Live is off
    qztest::pumpFor(200);
    EXPECT_FALSE(host.capturers[0].isThreadRunning());
    EXPECT_EQ(sorvel.slotMaps[0], userMap);
    EXPECT_EQ(sorvel.userFiles[0].size(), 2);
    EXPECT_EQ(sorvel.sampleOverrides[1][0][1].load(), -6.0f);
    EXPECT_EQ(sorvel.sampleOverrides[1][1][0].load(), 25.0f);
    EXPECT_TRUE(host.captureStatus[0].startsWith("Lo slot A tiene i tuoi campioni")) << host.captureStatus[0];

    // the capture button replaces them, as the user asked
    host.capture(0);
    ASSERT_TRUE(hostctl::waitForCapture(host, 0));
    ASSERT_TRUE(host.captured[0].load()) << host.captureStatus[0];
    EXPECT_TRUE(sorvel.userFiles[0].isEmpty());
    EXPECT_FALSE(sorvel.holdsUserFiles(0));
    ASSERT_NE(sorvel.slotMaps[0], nullptr);
    EXPECT_EQ(sorvel.slotMaps[0]->samples[0]->name, "60  vel 100");
}

TEST(HostSlotOwner, WithdrawingAnEmptiedLaneLeavesFilesAddedAfterTheCapture)
{
    QZDornaProcessor host;
    auto& sorvel = *host.sorvel;
    hostctl::setPlain(host.apvts, "bLive", 1.0f);
    ASSERT_TRUE(hostctl::loadAndWait(host, 1, hostctl::synthDescription()));
    host.captureDone(1, host.slots[1].swapCount.load(), 0, true, capturedMap());
    ASSERT_TRUE(host.captured[1].load());

    addUserTones(sorvel, 1);
    ASSERT_TRUE(qztest::pumpUntil([&] { return userMapInstalled(sorvel, 1); }, 10000));
    host.unloadSlot(1);
    ASSERT_TRUE(qztest::pumpUntil([&] { return !host.captured[1].load(); }, 2000));
    EXPECT_TRUE(userMapInstalled(sorvel, 1));
}

// A restored session starts the user-file loads and the lanes' automatic captures together;
// which of them finishes first must not matter.
TEST(HostSlotOwner, AfterARestoreTheSavedOwnerWinsInEitherOrder)
{
    // Both sessions hold the fixture in lane A (live, so the test plays the captures' part),
    // one with the user's files in slot A.
    juce::MemoryBlock userSession, captureSession;
    for (auto* session : { &userSession, &captureSession })
    {
        QZDornaProcessor saved;
        hostctl::setPlain(saved.apvts, "aLive", 1.0f);
        ASSERT_TRUE(hostctl::loadAndWait(saved, 0, hostctl::synthDescription()));
        if (session == &userSession)
        {
            addUserTones(*saved.sorvel, 0);
            ASSERT_TRUE(qztest::pumpUntil([&] { return userMapInstalled(*saved.sorvel, 0); }, 10000));
        }
        saved.getStateInformation(*session);
    }

    for (const bool captureFirst : { true, false })
    {
        SCOPED_TRACE(captureFirst ? "capture first" : "files first");
        {
            // saved owner: the user's files
            QZDornaProcessor host;
            host.setStateInformation(userSession.getData(), (int) userSession.getSize());
            EXPECT_TRUE(host.sorvel->holdsUserFiles(0));
            if (captureFirst)
                host.captureDone(0, 1, 0, false, capturedMap());
            ASSERT_TRUE(qztest::pumpUntil([&] { return userMapInstalled(*host.sorvel, 0); }, 10000));
            if (!captureFirst)
                host.captureDone(0, 1, 0, false, capturedMap());
            qztest::pumpFor(100);
            EXPECT_TRUE(userMapInstalled(*host.sorvel, 0));
            EXPECT_FALSE(host.captured[0].load());
        }
        {
            // saved owner: the capture, restored over files the user had added
            QZDornaProcessor host;
            addUserTones(*host.sorvel, 0);
            ASSERT_TRUE(qztest::pumpUntil([&] { return userMapInstalled(*host.sorvel, 0); }, 10000));
            host.setStateInformation(captureSession.getData(), (int) captureSession.getSize());
            EXPECT_FALSE(host.sorvel->holdsUserFiles(0));
            if (captureFirst)
                host.captureDone(0, 1, 0, false, capturedMap());
            ASSERT_TRUE(qztest::pumpUntil([&] { return host.sorvel->userFiles[0].isEmpty(); }, 10000));
            qztest::pumpFor(100); // the emptied list's delivery, if it is still to come
            if (!captureFirst)
                host.captureDone(0, 1, 0, false, capturedMap());
            ASSERT_TRUE(qztest::pumpUntil([&] { return !host.slots[0].loading; }, 20000));
            qztest::pumpFor(100);
            EXPECT_TRUE(holdsCapture(*host.sorvel, 0));
            EXPECT_TRUE(host.captured[0].load());
        }
    }
}
