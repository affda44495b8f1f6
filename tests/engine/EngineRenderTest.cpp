#include "EngineFixtures.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace enginetest;

TEST(EngineRender, NothingPlayingLeavesBuffersAndOnlyMovesTheBeat)
{
    auto e = plainEngine(nullptr);
    std::vector<float> l(480, 0.25f), r(480, -0.25f);
    e->render(l.data(), r.data(), 480);
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_EQ(l[i], 0.25f);
        ASSERT_EQ(r[i], -0.25f);
    }
    EXPECT_NEAR(e->beat, 480 * 120.0 / (60.0 * kRate), 1e-12);
}

TEST(EngineRender, AddsIntoTheBuffersWhateverTheBlockSize)
{
    auto map = mapOf({ sineSample(440.0, 48000), sineSample(660.0, 48000, 67) });
    auto playChord = [&](sg::Engine& e) {
        e.params.grain = 0.4f;  // the cloud draws from the voices' generators
        e.params.l1Pitch = 0.3f; // and the LFOs move every sample
        e.params.l2Pan = 0.5f;
        e.params.fOn = true;
        e.play(60, 0.9f, true, 60);
        e.play(64, 0.7f, true, 64);
        e.echoes.push_back({ 0.1, sg::VoiceStart {} });
    };
    auto a = plainEngine(map.get());
    auto b = plainEngine(map.get());
    playChord(*a);
    playChord(*b);
    const Stereo whole = renderFrames(*a, 9600, 9600);
    const Stereo pieces = renderFrames(*b, 9600, 1);
    EXPECT_EQ(whole.left, pieces.left);
    EXPECT_EQ(whole.right, pieces.right);
    EXPECT_GT(rms(whole.left, 0, 9600), 0.05);

    // a second render over the same buffer adds its output to what is there
    auto c = plainEngine(map.get());
    playChord(*c);
    Stereo twice(9600);
    twice.left = whole.left;
    twice.right = whole.right;
    c->render(twice.left.data(), twice.right.data(), 9600);
    for (size_t i = 0; i < 9600; ++i)
        ASSERT_FLOAT_EQ(twice.left[i], 2.0f * whole.left[i]);
}

// Voices render a stretch at a time while notes, steals, morph steps and generator steps land
// between two frames; whatever the block size, every voice must meet each of them at its frame.
struct BusyCase
{
    const char* name;
    void (*set)(sg::Params&);
    void (*setEngine)(sg::Engine&) = nullptr;
};

class EngineBusyRender : public ::testing::TestWithParam<BusyCase>
{
};

TEST_P(EngineBusyRender, GivesTheSameSoundWhateverTheBlockSize)
{
    auto loop = sineSample(330.0, 9000, 60, 2);
    loop->loopStart = 1000;
    loop->loopEnd = 8000;
    auto map = mapOf({ sineSample(440.0, 4000), loop, sineSample(520.0, 30000, 72, 2) });
    auto make = [&] {
        auto e = plainEngine(map.get());
        e->sources.mapB = map.get();
        e->params.poly = 6; // the generator keeps stealing
        e->params.fOn = true;
        e->params.morphDiv = 3; // a morph step draws for every voice several times a block
        e->params.morphRnd = 0.8f;
        GetParam().set(e->params);
        if (GetParam().setEngine != nullptr)
            GetParam().setEngine(*e);
        return e;
    };
    const int sizes[] = { 1, 125, 64, 640, 3200 }; // each divides 16000, the second chord's frame
    std::vector<float> reference;
    for (int size : sizes)
    {
        auto e = make();
        Stereo out(24000);
        for (int i = 0; i < 24000; i += size)
        {
            const int n = std::min(size, 24000 - i);
            // notes arrive on frames that are multiples of every size, so all runs get them alike
            if (i % 16000 == 0)
                for (int k = 0; k < 4; ++k)
                    e->play(55 + 5 * k, 0.8f, true, 55 + 5 * k);
            e->render(out.left.data() + i, out.right.data() + i, n);
        }
        if (reference.empty())
        {
            reference = out.left;
            EXPECT_GT(rms(out.left, 0, 24000), 0.01) << GetParam().name;
            continue;
        }
        ASSERT_EQ(out.left, reference) << GetParam().name << ", blocks of " << size;
    }
}

const BusyCase kBusyCases[] = {
    { "generator with reverse and echoes",
      [](sg::Params& p) {
          p.genOn = true;
          p.genDiv = 2;
          p.genProb = 1.0f;
          p.genRev = 0.5f;
          p.genGrain = 0.3f;
          p.ratchet = 0.3f;
          p.aR = 0.05f;
      } },
    { "one-shot notes ending mid-block",
      [](sg::Params& p) {
          p.genOn = true;
          p.genDiv = 3;
          p.slotA.Loop = sg::loop::oneShot;
          p.morphDiv = 9; // long morph glides that outlive the notes, taken over by the next ones
          p.morphGlide = 1.0f;
          p.srcB = sg::srcOwnMap;
          p.slotB.Wow = 0.4f;
      } },
    { "both slots drawing (grains and slices)",
      [](sg::Params& p) {
          p.genOn = true;
          p.srcB = sg::srcOwnMap;
          p.slotA.Mode = sg::mode::grani;
          p.slotB.Mode = sg::mode::slice;
      } },
    { "one slot drawing (stretch)",
      [](sg::Params& p) {
          p.srcB = sg::srcOwnMap;
          p.slotB.Mode = sg::mode::stretch;
          p.grain = 0.0f;
      } },
    { "arpeggio and cells",
      [](sg::Params& p) {
          p.arpOn = true;
          p.arpDiv = 2;
          p.cellOn = true;
          p.cellDiv = 2;
      } },
    // The clock looks only at frames where a step may be due; a block of one frame looks at every frame.
    { "swung random arpeggio and stepped random LFOs",
      [](sg::Params& p) {
          p.arpOn = true;
          p.arpDiv = 0; // 1/64: sixteen steps a beat
          p.arpSwing = 0.7f;
          p.arpGate = 0.4f;
          p.arpMode = 3;
          p.l1Div = 2;
          p.l1Shape = 4;
          p.l1Pitch = 0.7f;
          p.l1Cut = 0.5f;
          p.l2Div = 0;
          p.l2Shape = 3;
          p.l2Pan = 0.8f;
      },
      [](sg::Engine& e) {
          e.arpCount = 3;
          const int notes[3] = { 60, 64, 67 };
          for (int i = 0; i < 3; ++i)
          {
              e.arpNotes[i] = notes[i];
              e.arpVelocities[i] = 0.7f;
          }
      } },
    { "free cells on a short grid under moving LFOs",
      [](sg::Params& p) {
          p.cellOn = true;
          p.cellFree = true;
          p.cellDiv = 3;
          p.cellLen = 5;
          p.cellEvery = 1;
          p.cellGate = 0.3f;
          p.l1Div = 1;
          p.l1Shape = 0;
          p.l1Morph = 0.6f;
          p.l2Div = 3;
          p.l2Shape = 1;
          p.l2Grain = 0.4f;
          p.l2Pan = -0.5f;
      } },
};

std::string busyCaseName(const ::testing::TestParamInfo<BusyCase>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c != '\0'; ++c)
        if (std::isalnum((unsigned char) *c))
            name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineBusyRender, ::testing::ValuesIn(kBusyCases), busyCaseName);
