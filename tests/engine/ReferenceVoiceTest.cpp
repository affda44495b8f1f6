// The engine's voice against the plain reference voice, for a table of settings that reaches
// every reading mode, the loops and directions, both slots, the filters, envelopes, glide,
// drift, pan and the reverse swell. The engine is fast and float; the reference slow and double.
#include "ReferenceVoice.h"

#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The engine and the reference both run at this rate, so the default 24000 frames of a case are
// half a second.
constexpr double kRate = 48000.0;

// Two partials per side, different on each side, with a recorded loop in the middle.
sg::SamplePtr richSample(int channels, int root, double rate = kRate)
{
    auto s = std::make_shared<sg::Sample>();
    s->channels = channels;
    s->frames = 48000;
    s->sampleRate = rate;
    s->note = root;
    // The loop covers frames 12000 to 36000. A voice reading about one sample frame per output
    // frame meets the loop end near frame 36000, so a default 24000-frame case stops before the
    // wrap and the recorded-loop cases ask for 60000. At 48 kHz the loop holds whole cycles of
    // each partial, such as 110 of the 220 Hz one.
    s->loopStart = 12000;
    s->loopEnd = 36000;
    s->data.resize((size_t) s->frames * (size_t) channels);
    for (int i = 0; i < s->frames; ++i)
    {
        // Time is counted at the sample's own rate, so the partials keep their frequencies in
        // hertz when the sample is made at 44100.
        const double t = i / rate;
        // The amplitudes add up to 0.65 on the left and 0.60 on the right, at most about 32767 x
        // 0.65 = 21299, so the casts to int16_t cannot overflow. A mono sample gets the left sum
        // alone.
        const double l = 0.45 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * 1330 * t);
        const double r = 0.35 * std::sin(2 * M_PI * 330 * t) + 0.25 * std::sin(2 * M_PI * 2900 * t);
        s->data[(size_t) (i * channels)] = (int16_t) std::lround(32767.0 * l);
        if (channels == 2)
            s->data[(size_t) (i * 2 + 1)] = (int16_t) std::lround(32767.0 * r);
    }
    // The upper bound of the left sum, 0.45 + 0.2, written by hand and not measured: new
    // amplitudes above need a new value here.
    s->peak = 0.65f;
    return s;
}

sg::KeyMap mapOf(const sg::SamplePtr& s)
{
    sg::KeyMap m;
    m.name = "voce";
    m.samples = { s };
    // Has to follow the filling of samples, because it sorts and numbers them. The one sample here
    // gets index 0, the column in which the test stores its overrides.
    m.index();
    return m;
}

// What the cases share: slot A's own map, slot B off, no generator, no random morph.
sg::Params baseParams()
{
    // Fields set neither here nor by a case keep the defaults of sg::Params, so a changed default
    // changes what the cases play, in both voices alike.
    sg::Params p;
    p.srcA = 1;
    p.srcB = -1;
    p.genOn = false;
    p.morph = 0.0f;
    p.morphRnd = 0.0f;
    p.waveRnd = 0.0f;
    return p;
}

// One row of the table. Rows are filled by position, so the order of these fields matters, and a
// row that sets effectVoice must also spell out frames and releaseAt.
struct Case
{
    const char* what;
    // Runs after compare() has filled in the shared settings and voice start, so a case states
    // just what differs from them.
    std::function<void(sg::Params&, sg::VoiceStart&)> set;
    int frames = 24000;
    int releaseAt = -1;        // the key is released before this frame
    bool effectVoice = false;  // the voice is given the mono sample to play, as the generator's hits are
};

// Owns the samples, maps and overrides that both voices read through plain pointers, so it must
// outlive each comparison.
struct Sources
{
    // Declared before the maps because members are built in this order and the maps are made from
    // these samples. The differing roots and the 44100 rate make the voices transpose and
    // resample.
    sg::SamplePtr stereo = richSample(2, 60), mono = richSample(1, 55), slow = richSample(2, 62, 44100.0);
    sg::KeyMap mapA = mapOf(stereo), mapB = mapOf(slow);
    sg::Library library;
    sg::OverrideSet overrides {};

    Sources()
    {
        library.piano = mapOf(slow);
        library.sub = mapOf(mono);
        for (auto& row : overrides)
            for (auto& v : row)
                v.store(0.0f);
    }
};

// worst is the largest absolute difference on either side and at is the frame where it first
// occurred, or -1 if the outputs never differed. peak is taken from the reference, not from the
// engine.
struct Compared
{
    double worst = 0.0, peak = 0.0;
    int at = -1;
};

// Plays one case on both voices from the same settings, start and sources. The engine renders its
// whole output first, in blocks; then the reference is stepped frame by frame and measured against
// the stored result.
Compared compare(const Case& c, Sources& src)
{
    sg::Params params = baseParams();
    sg::VoiceStart vs;
    vs.note = 60;
    vs.key = 60;
    vs.velocity = 0.8f;
    // Both voices start from this one seed, which is what lets the cases with random grains,
    // slices and hits be compared frame by frame.
    vs.seed = 12345u;
    c.set(params, vs);
    if (c.effectVoice)
        vs.sample = src.mono.get();

    auto engine = std::make_unique<sg::Engine>();
    engine->prepare(kRate);
    engine->synced = true;
    engine->params = params;
    engine->library = &src.library;
    engine->sources.mapA = &src.mapA;
    engine->sources.mapB = &src.mapB;
    engine->sources.ovA = &src.overrides;
    engine->startVoice(vs);

    std::vector<float> left((size_t) c.frames, 0.0f), right((size_t) c.frames, 0.0f);
    for (int f = 0; f < c.frames;)
    {
        // The key goes up before frame releaseAt is rendered, and the reference loop below does
        // the same, so both envelopes turn at the same frame. With -1 the test never matches.
        if (f == c.releaseAt)
            engine->releaseKey(vs.key);
        // Blocks are at most 500 frames and are cut short so that a release falls on the start of
        // a block. A release at 1200 would give blocks of 500, 500 and 200, then the key-up.
        // Without the cut, f could step over releaseAt and the key would stay down.
        int n = std::min(500, c.frames - f);
        if (c.releaseAt > f)
            n = std::min(n, c.releaseAt - f);
        engine->render(left.data() + f, right.data() + f, n);
        f += n;
    }

    sg::Sources sources;
    // The same tables the engine was given, with overrides for slot A alone; a source set on one
    // side and not on the other would show up as a difference.
    sources.mapA = &src.mapA;
    sources.mapB = &src.mapB;
    sources.ovA = &src.overrides;
    reference::Voice ref(vs, src.library, sources, params, kRate);
    Compared out;
    for (int f = 0; f < c.frames; ++f)
    {
        if (f == c.releaseAt)
            ref.releaseKey();
        const reference::Frame want = ref.frame(ref.clockFrame());
        const double err = std::max(std::abs(want.left - left[(size_t) f]), std::abs(want.right - right[(size_t) f]));
        out.peak = std::max({ out.peak, std::abs(want.left), std::abs(want.right) });
        // The strict comparison keeps the first frame that reaches the worst error, which is
        // nearest to where the voices part.
        if (err > out.worst)
        {
            out.worst = err;
            out.at = f;
        }
    }
    return out;
}

using P = sg::Params;
using V = sg::VoiceStart;

// Built once, on the first call, and returned by reference. The numbers after a lambda are the
// frame count and then the release frame.
const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        { "Classico, the default sound", [](P&, V&) {} },
        { "Classico through the recorded loop", [](P&, V&) {}, 60000 },
        { "One shot ends with its region", [](P& p, V&) { p.slotA.Loop = 1; p.slotA.End = 0.2f; }, 12000, 2000 },
        { "Loop over a region with fades", [](P& p, V&) {
              // The region runs from about frame 4800 to 9600, so 30000 frames go round it several
              // times and cross the loop point each time.
              p.slotA.Loop = 2; p.slotA.Start = 0.1f; p.slotA.End = 0.2f; p.slotA.Fin = 0.01f; } , 30000 },
        { "Auto loop", [](P& p, V&) { p.slotA.Loop = 3; p.slotA.Start = 0.05f; p.slotA.End = 0.3f; }, 40000 },
        { "Auto loop backwards", [](P& p, V&) { p.slotA.Loop = 3; p.slotA.Dir = 1; p.slotA.End = 0.3f; }, 40000 },
        { "Backwards to the start", [](P& p, V&) { p.slotA.Dir = 1; p.slotA.End = 0.25f; }, 14000 },
        { "Ping-pong over a short region", [](P& p, V&) {
              // The region is about 0.04 x 48000 = 1920 frames long, so the head turns about
              // fifteen times in 30000 frames. Direction 2 rules out a region loop even with Loop
              // at 2.
              p.slotA.Dir = 2; p.slotA.Loop = 2; p.slotA.Start = 0.2f; p.slotA.End = 0.24f; }, 30000 },
        { "Fades in and out", [](P& p, V&) { p.slotA.Fin = 0.05f; p.slotA.Fout = 0.1f; p.slotA.End = 0.4f; } },
        { "Stretch", [](P& p, V&) { p.slotA.Mode = 1; p.stSpeed = 0.5f; p.stSize = 50.0f; } },
        { "Grani, quantised pitches and reversed grains", [](P& p, V&) {
              p.slotA.Mode = 2; p.gPitch = 12.0f; p.gRev = 0.4f; p.gSpread = 0.9f; } },
        { "Grani, free pitches, synced", [](P& p, V&) {
              p.slotA.Mode = 2; p.gPitch = 3.0f; p.gQuant = false; p.gSync = true; p.gDiv = 2; } },
        { "Classico with half a grain cloud", [](P& p, V&) { p.grain = 0.5f; p.gDens = 40.0f; } },
        { "Granular voice", [](P&, V& v) { v.granular = true; } },
        { "Slice in ping-pong order", [](P& p, V&) {
              p.slotA.Mode = 3; p.slN = 4; p.slOrder = 2; p.slRev = 0.3f; p.slDiv = 4; } , 40000 },
        { "Slice at random", [](P& p, V& v) { p.slotA.Mode = 3; p.slOrder = 1; p.slDiv = 3; v.note = 63; }, 30000 },
        { "Ritmo on the clave", [](P& p, V&) { p.slotA.Mode = 4; p.rtPat = 3; p.rtProb = 0.7f; p.rtGate = 0.3f; }, 40000 },
        { "Both slots at half morph with wow", [](P& p, V&) {
              p.srcB = sg::srcOwnMap; p.morph = 0.5f; p.slotA.Wow = 1.0f; p.slotB.Wow = 0.7f; p.octB = -1; } },
        { "Slot B's ladder synth filter on the sub", [](P& p, V&) {
              p.srcB = 1; p.morph = 0.7f; p.bEnv = 0.6f; p.bReso = 0.8f; p.bCut = 800.0f; p.fS = 0.2f; } },
        { "Slot B's state-variable synth filter", [](P& p, V&) {
              p.srcB = 1; p.morph = 1.0f; p.bSlope = false; p.bReso = 0.9f; p.bCut = 1500.0f; p.slotB.Key = false; } },
        { "Scala ladder, 24 dB, with its envelope", [](P& p, V&) {
              p.fModel = 1; p.fSlope = 1; p.reso = 0.7f; p.cutoff = 600.0f; p.fEnv = 0.5f; p.fA = 0.05f; } , 24000, 12000 },
        { "Scala 12 dB, saturated", [](P& p, V&) { p.fModel = 1; p.reso = 0.9f; p.cutoff = 900.0f; } },
        { "Band-pass 24 dB with a resonant high-pass", [](P& p, V&) {
              p.fType = 1; p.fSlope = 1; p.cutoff = 1200.0f; p.hpCut = 300.0f; p.hpReso = 0.6f; } },
        { "High-pass 12 dB, key and velocity tracking", [](P& p, V& v) {
              // Just the note moves, an octave above the filter's other cases; the key stays 60,
              // and compare() releases by key.
              p.fType = 2; p.cutoff = 700.0f; p.fKey = 1.0f; p.fVel = 1.0f; v.note = 72; } },
        { "Filter bypassed wide open, shortest envelopes", [](P& p, V&) {
              p.cutoff = 22000.0f; p.reso = 0.0f; p.aA = 0.0f; p.aD = 0.0f; p.aS = 0.0f; p.aR = 0.0f; } , 6000 },
        { "Slow attack, low sustain, released", [](P& p, V&) {
              // The attack and decay times are 9600 and 7200 frames, together 16800, so the
              // release at 20000 comes once they are over. The release time of 4800 frames also
              // fits before 30000.
              p.aA = 0.2f; p.aD = 0.15f; p.aS = 0.3f; p.aR = 0.1f; }, 30000, 20000 },
        { "Released during the attack", [](P& p, V&) { p.aA = 0.3f; p.aR = 0.05f; }, 16000, 6000 },
        { "Glide up", [](P& p, V& v) { p.pgTime = 0.1f; v.glide = -5.0f; } },
        { "Glide down", [](P& p, V& v) { p.pgTime = 0.2f; v.glide = 7.0f; } },
        { "Panned hard left", [](P&, V& v) { v.pan = -1.0f; } },
        { "Panned hard right", [](P&, V& v) { v.pan = 1.0f; } },
        { "LFO 2 pans, LFO 1 moves the cutoff and the pitch", [](P& p, V&) {
              p.l2Pan = 0.9f; p.l2Shape = 2; p.l2Div = 12; p.l1Cut = 0.3f; p.l1Pitch = 0.5f; p.cutoff = 2000.0f; } , 48000 },
        { "Felt piano", [](P& p, V& v) { p.srcA = 0; p.felt = 0.6f; v.velocity = 0.4f; } },
        { "Per-voice tone filter", [](P&, V& v) { v.tone = 2500.0f; } },
        { "Reverse note with its swell", [](P&, V& v) { v.reverse = true; v.reverseLength = 0.3; v.curve = 0.8f; } , 16000 },
        { "A duration releases the voice", [](P& p, V& v) { p.aR = 0.05f; v.duration = 0.15; }, 12000 },
        { "Morph glides from A to B", [](P& p, V& v) {
              p.srcB = sg::srcOwnMap; p.morph = 1.0f; p.morphGlide = 0.5f; v.morph = 0.0f; } , 30000 },
        { "Velocity curve", [](P& p, V& v) { p.velAmp = 0.8f; v.velocity = 0.3f; } },
        { "An effect voice plays its sample untransposed", [](P&, V& v) { v.note = 70; }, 24000, -1, true },
        { "Normalised, varispeed, no key tracking", [](P& p, V& v) {
              p.slotA.Norm = true; p.slotA.Vari = 3.5f; p.slotA.Key = false; v.note = 48; } },
        // Both slots with wow, Stretch and the densest cloud, the loads the engine is timed under.
        { "Both slots with wow through both recorded loops", [](P& p, V&) {
              // Slot B's sample has root 62 and rate 44100, so it advances 44100/48000 x
              // 2^(-2/12), about 0.82 frames per output frame, and meets its loop end near frame
              // 44000. A run of 60000 therefore takes in the wraps of both slots.
              p.srcB = sg::srcOwnMap; p.morph = 0.5f; p.slotA.Wow = p.slotB.Wow = 0.5f; } , 60000 },
        { "Both slots with wow, LFO 1 on the morph and the pitch", [](P& p, V&) {
              p.srcB = sg::srcOwnMap; p.morph = 0.4f; p.slotA.Wow = 0.3f; p.slotB.Wow = 0.8f;
              p.l1Morph = 0.6f; p.l1Pitch = 0.4f; p.l1Div = 4; } , 30000 },
        { "Both slots with wow while gliding, B backwards in a region loop", [](P& p, V& v) {
              p.srcB = sg::srcOwnMap; p.morph = 0.6f; p.slotA.Wow = p.slotB.Wow = 0.5f; p.slotB.Loop = 2;
              p.slotB.Dir = 1; p.slotB.Start = 0.2f; p.slotB.End = 0.5f; p.pgTime = 0.15f; v.glide = 5.0f; } , 40000 },
        { "Both slots with wow released, the filter on its envelope", [](P& p, V&) {
              p.srcB = sg::srcOwnMap; p.morph = 0.5f; p.slotA.Wow = p.slotB.Wow = 0.5f; p.cutoff = 1500.0f;
              p.fEnv = 0.4f; p.reso = 0.5f; p.aR = 0.1f; } , 24000, 15000 },
        { "Stretch at its defaults through the recorded loop", [](P& p, V&) { p.slotA.Mode = 1; }, 60000 },
        { "Stretch with wow, backwards in a region loop", [](P& p, V&) {
              // The region is about 19200 frames long and the head crosses it at speed 1.5 in
              // about 12800, so 40000 frames hold about three backward passes.
              p.slotA.Mode = 1; p.slotA.Wow = 0.6f; p.slotA.Dir = 1; p.slotA.Loop = 2; p.slotA.Start = 0.1f;
              p.slotA.End = 0.5f; p.stSpeed = 1.5f; p.stSize = 120.0f; } , 40000 },
        { "Stretch with fades up to its region's end", [](P& p, V&) {
              // At speed 2 the head needs about 8400 frames for the region's 0.35 x 48000 = 16800,
              // so the run of 20000 goes on well past the end.
              p.slotA.Mode = 1; p.slotA.Fin = 0.05f; p.slotA.Fout = 0.1f; p.slotA.End = 0.35f; p.stSpeed = 2.0f;
              p.slotA.Loop = 1; } , 20000 },
        { "Stretch in both slots at half morph", [](P& p, V&) {
              p.srcB = sg::srcOwnMap; p.morph = 0.5f; p.slotA.Mode = p.slotB.Mode = 1; p.stSize = 40.0f; } , 30000 },
        { "The densest cloud: every grain busy", [](P& p, V&) {
              p.slotA.Mode = 2; p.gDens = 120.0f; p.gSize = 500.0f; } , 48000 },
        { "The densest cloud with spray, pitches and reversed grains", [](P& p, V&) {
              p.slotA.Mode = 2; p.gDens = 120.0f; p.gSize = 400.0f; p.gSpray = 0.3f; p.gPitch = 19.0f;
              p.gRev = 0.5f; } , 40000 },
        { "A dense cloud moving backwards through a region loop", [](P& p, V&) {
              p.slotA.Mode = 2; p.gDens = 80.0f; p.gSize = 250.0f; p.slotA.Dir = 1; p.slotA.Loop = 2;
              p.slotA.Start = 0.3f; p.slotA.End = 0.6f; p.gSpeed = 2.0f; p.gPitch = 5.0f; p.gQuant = false; } , 40000 },
        { "Dense clouds in both slots with wow", [](P& p, V&) {
              p.srcB = sg::srcOwnMap; p.morph = 0.5f; p.slotA.Mode = p.slotB.Mode = 2; p.gDens = 120.0f;
              p.gSize = 300.0f; p.slotA.Wow = p.slotB.Wow = 0.5f; } , 30000 },
        { "A dense granular effect voice on the mono sample", [](P& p, V& v) {
              v.granular = true; p.gDens = 100.0f; p.gSize = 350.0f; p.gRev = 0.5f; }, 30000, -1, true },
    };
    return all;
}
} // namespace

// The sources are shared by the whole table, but compare() builds a new engine and a new reference
// for each case, so no voice state carries over. The checks are EXPECTs, so one failing case does
// not hide those after it.
TEST(ReferenceVoice, EngineMatchesThePlainVoiceForEverySetting)
{
    Sources src;
    // Per-sample overrides on slot A's own sample, so every case also checks their gain and tuning.
    src.overrides[0][0].store(-3.0f);
    src.overrides[1][0].store(25.0f);
    for (const Case& c : cases())
    {
        const Compared r = compare(c, src);
        // Two silent voices would agree perfectly, so the reference must be heard before the
        // difference means anything.
        EXPECT_GT(r.peak, 0.01) << c.what << ": the case should sound";
        // Float against double differs by about 1e-6 at most; a changed coefficient, time or law
        // by far more.
        EXPECT_LE(r.worst, 1e-5 * std::max(r.peak, 1.0))
            << c.what << ": worst difference " << r.worst << " at frame " << r.at << ", peak " << r.peak;
    }
}
