// The host's block on the audio thread allocates nothing and waits for nothing: both fixture
// lanes live, the Sorvel instrument playing, all three equalisers on with dynamic bands, MIDI
// every block, a delayed Sorvel feed, a lane whose slot is locked elsewhere, and the host's MIDI
// left empty; then, each on a fresh host and counted from its first block, what a player does
// with controllers and the editors: the mod wheel and a learnt controller, macros, the
// on-screen keyboards, system-exclusive messages, a lane's release and a carried burst.
#include "ControlSupport.h"
#include "HostRig.h"

#include "host/HostParameters.h"
#include "sorvel_editor/Keyboard.h"
#include "support/AllocationCounter.h"
#include "support/WaitCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace
{
using qzhost::HostRig;

void equalisersOn(HostRig& rig)
{
    for (int eq = 0; eq < 3; ++eq)
    {
        rig.set(eq == 0 ? "aeqOn" : eq == 1 ? "beqOn" : "meqOn", 1.0f);
        for (int b = 0; b < 8; ++b)
        {
            rig.set(qzd::bandId(eq, b, "On"), 1.0f);
            rig.set(qzd::bandId(eq, b, "Gain"), b % 2 == 0 ? 4.0f : -3.0f);
            rig.set(qzd::bandId(eq, b, "Dyn"), b < 2 ? 1.0f : 0.0f);
        }
    }
}

// A slot's lock held by another thread, as a capture or a swap holds it, until released.
class SlotHeldElsewhere
{
public:
    explicit SlotHeldElsewhere(qzd::InstrumentSlot& slot)
        : holder([this, &slot] {
              const juce::ScopedLock sl(slot.lock);
              held = true;
              while (!letGo)
                  std::this_thread::sleep_for(std::chrono::microseconds(100));
          })
    {
        while (!held)
            std::this_thread::yield();
    }

    ~SlotHeldElsewhere() { release(); }

    void release()
    {
        letGo = true;
        if (holder.joinable())
            holder.join();
    }

private:
    std::atomic<bool> held { false }, letGo { false };
    std::thread holder;
};

// Notes every block, some ending, on a few channels; pitch bend and a controller too.
void fill(juce::MidiBuffer& midi, int block)
{
    midi.clear();
    const int key = 48 + (block * 7) % 36;
    midi.addEvent(juce::MidiMessage::noteOn(1, key, (juce::uint8) 90), (block * 13) % 500);
    midi.addEvent(juce::MidiMessage::noteOff(1, 48 + ((block - 3) * 7 + 36) % 36), 5);
    midi.addEvent(juce::MidiMessage::pitchWheel(2, 8192 + block % 100), 100);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, block % 128), 200);
}

int64_t allocationsOver(HostRig& rig, int blocks, int firstBlock, bool& midiLeftEmpty, int64_t* waits = nullptr)
{
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    qztest::AllocationCounter counter;
    const qztest::WaitCounter waited;
    for (int b = 0; b < blocks; ++b)
    {
        fill(midi, firstBlock + b);
        rig.block(midi);
        midiLeftEmpty = midiLeftEmpty && midi.isEmpty();
    }
    if (waits != nullptr)
        *waits += waited.count();
    return counter.count();
}

TEST(HostRealtime, TheBlockAllocatesNothing)
{
    HostRig rig(48000.0, 512);
    ASSERT_TRUE(rig.load(0, qzhost::synthBundle()));
    ASSERT_TRUE(rig.load(1, qzhost::synthBundle()));
    rig.set("aLive", 1.0f);
    rig.set("bLive", 1.0f);
    rig.setFixture(0, "Latency", 128.0f / 8192.0f);
    equalisersOn(rig);
    rig.setSorvel("grain", 0.6f);
    rig.setSorvel("gPitch", 12.0f);
    auto& h = rig.host();
    rig.block();
    rig.prepare(44100.0, 512);
    rig.prepare(48000.0, 512);
    h.alignLatency();
    ASSERT_EQ(h.midiDelaySamples.load(), 128);

    bool empty = true;
    int64_t waits = 0;
    allocationsOver(rig, 200, 0, empty); // the instances and the engines settle
    EXPECT_EQ(allocationsOver(rig, 300, 200, empty, &waits), 0) << "both lanes live";

    // Lane B plays its capture: the Sorvel instrument sounds many voices, fed through the delay.
    rig.captureTones(1);
    rig.set("bLive", 0.0f);
    juce::MidiBuffer chord;
    for (int k = 0; k < 48; ++k)
        chord.addEvent(juce::MidiMessage::noteOn(3, 36 + k, (juce::uint8) 100), k);
    rig.block(chord);
    rig.run(0.2);
    ASSERT_GT(h.sorvel->activeVoices.load(), 40);
    allocationsOver(rig, 50, 500, empty);
    EXPECT_EQ(allocationsOver(rig, 300, 550, empty, &waits), 0) << "lane A live, the Sorvel instrument playing lane B";

    // Lane A's slot held elsewhere: its MIDI is carried, not allocated for, and handed over
    // when the slot is free again, from the first time on.
    for (int round = 0; round < 2; ++round)
    {
        SlotHeldElsewhere held(h.slots[0]);
        EXPECT_EQ(allocationsOver(rig, 100, 850 + 200 * round, empty, &waits), 0) << "lane A locked";
        held.release();
        EXPECT_EQ(allocationsOver(rig, 20, 950 + 200 * round, empty, &waits), 0) << "the carried MIDI delivered, round " << round;
    }
    EXPECT_TRUE(empty);
    EXPECT_EQ(waits, 0);
}
// What a player does, each on a fresh host whose lanes and instrument settle first with plain
// notes, then counted from the case's first block: the audio thread allocates nothing and waits
// for nothing. Between blocks the message thread does its part (the timer, the mouse).
struct Play
{
    HostRig& rig;
    QZDornaProcessor& host;
    int block = 0;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<SlotHeldElsewhere> holder;

    juce::AudioProcessorParameter& sorvelParam(const char* id) { return *host.sorvel->apvts.getParameter(id); }
};

// Notes on channel 1 in every block, one ending each block: the scene under every case.
void notes(juce::MidiBuffer& midi, int block)
{
    const juce::uint8 on[3] = { 0x90, (juce::uint8) (48 + (block * 7) % 36), 90 };
    const juce::uint8 off[3] = { 0x80, (juce::uint8) (48 + ((block - 3) * 7 + 36) % 36), 0 };
    midi.addEvent(on, 3, (block * 13) % 500);
    midi.addEvent(off, 3, 5);
}

void controller(juce::MidiBuffer& midi, int number, int value, int at)
{
    const juce::uint8 cc[3] = { 0xb0, (juce::uint8) number, (juce::uint8) (value & 0x7f) };
    midi.addEvent(cc, 3, at);
}

qzui::Keyboard* findKeyboard(juce::Component& c)
{
    if (auto* k = dynamic_cast<qzui::Keyboard*>(&c))
        return k;
    for (auto* child : c.getChildren())
        if (auto* k = findKeyboard(*child))
            return k;
    return nullptr;
}

// A press (even blocks) or release (odd blocks) on a white key, as the mouse delivers it.
void click(qzui::Keyboard& k, int block)
{
    const juce::Point<float> at { (float) (20 + 37 * ((block / 2) % 30)), (float) k.getHeight() - 10.0f };
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), at,
                             juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &k, &k, now, at, now, 1, false);
    if (block % 2 == 0)
        k.mouseDown(e);
    else
        k.mouseUp(e);
}

// A host's automation write: the value only, no listener told.
void automate(juce::AudioProcessorParameter& param, float normalised)
{
    param.setValue(normalised);
}

void holdSlotA(Play& p)
{
    p.holder = std::make_unique<SlotHeldElsewhere>(p.host.slots[0]);
}

void letSlotAGo(Play& p)
{
    p.holder.reset();
}

struct PlayCase
{
    const char* what;
    std::function<void(Play&)> setUp;                      // message thread, before the settling
    std::function<void(Play&, juce::MidiBuffer&)> before;  // message thread, then the block's MIDI
    std::function<void(Play&)> check;                      // what the case must have done
    int blocks = 60;
};

const std::vector<PlayCase>& playCases()
{
    static const std::vector<PlayCase> cases {
        { "the mod wheel sweeping", nullptr,
          [](Play& p, juce::MidiBuffer& midi) {
              controller(midi, 1, p.block * 5, 100);
              controller(midi, 1, p.block * 5 + 2, 300);
          },
          [](Play& p) {
              const int last = ((p.block - 1) * 5 + 2) & 0x7f;
              EXPECT_FLOAT_EQ(p.sorvelParam("morph").getValue(), (float) last / 127.0f);
              p.host.timerCallback();
              EXPECT_FLOAT_EQ(p.host.sorvel->apvts.getRawParameterValue("morph")->load(), (float) last / 127.0f);
          } },
        { "a learnt controller sweeping",
          [](Play& p) { p.host.sorvel->learnParam = p.host.sorvel->parameterIndex("cutoff"); },
          [](Play& p, juce::MidiBuffer& midi) { controller(midi, 74, 127 - p.block * 3, 50); },
          [](Play& p) {
              EXPECT_EQ(p.host.sorvel->ccMap[74].load(), p.host.sorvel->parameterIndex("cutoff"));
              EXPECT_FLOAT_EQ(p.sorvelParam("cutoff").getValue(), (float) ((127 - (p.block - 1) * 3) & 0x7f) / 127.0f);
          } },
        { "a macro on a Sorvel target",
          [](Play& p) { p.host.setTarget(0, 0, QZDornaProcessor::kindSorvel, "cutoff"); },
          [](Play& p, juce::MidiBuffer&) { automate(*p.host.macroParams[0], (float) (p.block % 50) / 50.0f); },
          [](Play& p) {
              const float v = (float) ((p.block - 1) % 50) / 50.0f;
              EXPECT_NEAR(p.sorvelParam("cutoff").getValue(), v, 1.0e-6f);
              EXPECT_NEAR(p.host.sorvel->engine.params.cutoff,
                          p.host.sorvel->apvts.getParameter("cutoff")->convertFrom0to1(v), 0.01f);
          } },
        { "a macro on an instrument target",
          [](Play& p) {
              auto* level = hostctl::hostedParam(*p.rig.instance(0), "Level");
              ASSERT_NE(level, nullptr);
              p.host.setTarget(1, 0, QZDornaProcessor::kindLaneA, hostctl::hostedId(*p.rig.instance(0), "Level"));
          },
          [](Play& p, juce::MidiBuffer&) { automate(*p.host.macroParams[1], 0.3f + (float) (p.block % 40) / 100.0f); },
          [](Play& p) {
              EXPECT_NEAR(hostctl::hostedParam(*p.rig.instance(0), "Level")->getValue(),
                          0.3f + (float) ((p.block - 1) % 40) / 100.0f, 1.0e-6f);
          } },
        { "clicks on the host editor's keyboard, then on the instrument's own",
          [](Play& p) { p.editor.reset(p.host.createEditor()); },
          [](Play& p, juce::MidiBuffer&) {
              if (p.block == 30)
              {
                  p.editor.reset();
                  p.editor.reset(p.host.sorvel->createEditorIfNeeded());
              }
              auto* k = findKeyboard(*p.editor);
              ASSERT_NE(k, nullptr);
              click(*k, p.block);
          },
          [](Play& p) {
              EXPECT_GE(p.host.sorvel->engine.noteOnCount, 30);
              p.editor.reset();
          } },
        { "a 13-byte system-exclusive message every block, the lanes playing their capture",
          [](Play& p) {
              p.rig.captureTones(0);
              p.rig.captureTones(1);
          },
          [](Play& p, juce::MidiBuffer& midi) {
              const juce::uint8 sysex[13] = { 0xf0, 0x43, 0x10, 0x4c, 0x00, 0x00, 0x7e, 0x00,
                                              0x01, 0x02, 0x03, (juce::uint8) (p.block & 0x7f), 0xf7 };
              midi.addEvent(sysex, 13, 64);
          },
          nullptr },
        { "a lane's release after a note on every key of every channel",
          [](Play& p) {
              // Every key of every channel held in lane A, a chunk per block.
              for (int chunk = 0; chunk < 16; ++chunk)
              {
                  juce::MidiBuffer held;
                  for (int key = 0; key < 128; ++key)
                  {
                      const juce::uint8 on[3] = { (juce::uint8) (0x90 | chunk), (juce::uint8) key, 64 };
                      held.addEvent(on, 3, key);
                  }
                  p.rig.block(held);
              }
          },
          [](Play& p, juce::MidiBuffer&) {
              if (p.block == 1)
                  p.rig.set("aLive", 0.0f);
          },
          [](Play& p) { EXPECT_TRUE(p.rig.midiLog(0).contains("off 60 @0 ch8")); } },
        { "a carried burst, the first time",
          nullptr,
          [](Play& p, juce::MidiBuffer& midi) {
              if (p.block == 0)
                  holdSlotA(p);
              if (p.block == 40)
                  letSlotAGo(p);
              // While the slot is held, a busy player: 24 more notes a block, all carried.
              for (int k = 0; p.block < 40 && k < 12; ++k)
              {
                  const juce::uint8 on[3] = { 0x91, (juce::uint8) (20 + k + p.block % 40), 80 };
                  const juce::uint8 off[3] = { 0x81, (juce::uint8) (20 + k + p.block % 40), 0 };
                  midi.addEvent(on, 3, 10 * k);
                  midi.addEvent(off, 3, 10 * k + 5);
              }
          },
          [](Play& p) {
              EXPECT_EQ(p.host.pathState.carryCount[0], 0);
              EXPECT_TRUE(p.rig.midiLog(0).contains("on 59 80 @0 ch2"));
          } },
    };
    return cases;
}

TEST(HostRealtime, WhatAPlayerDoesNeitherAllocatesNorWaits)
{
    if (!qztest::WaitCounter::counts())
        std::cout << "waits are counted in the normal build only\n";
    for (const auto& c : playCases())
    {
        SCOPED_TRACE(c.what);
        HostRig rig(48000.0, 512);
        ASSERT_TRUE(rig.load(0, qzhost::synthBundle()));
        ASSERT_TRUE(rig.load(1, qzhost::synthBundle()));
        equalisersOn(rig);
        rig.setSorvel("grain", 0.6f);
        Play p { rig, rig.host() };
        if (c.setUp)
            c.setUp(p);

        juce::MidiBuffer midi;
        midi.ensureSize(4096);
        for (int b = 0; b < 100; ++b) // the instances and the engines settle
        {
            midi.clear();
            notes(midi, b);
            rig.block(midi);
            if (b % 3 == 0)
                p.host.timerCallback();
        }

        int64_t allocations = 0, waits = 0;
        for (p.block = 0; p.block < c.blocks; ++p.block)
        {
            midi.clear();
            notes(midi, p.block);
            c.before(p, midi);
            {
                const qztest::AllocationCounter allocated;
                const qztest::WaitCounter waited;
                rig.block(midi);
                allocations += allocated.count();
                waits += waited.count();
            }
            if (p.block % 3 == 0)
                p.host.timerCallback();
        }
        if (p.holder != nullptr)
            letSlotAGo(p);
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(waits, 0);
        if (c.check)
            c.check(p);
    }
}
} // namespace
