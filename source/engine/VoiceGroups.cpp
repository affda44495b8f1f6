// The engine's voices over a stretch: readers voice by voice, the rest of the chain in lanes.
// A lane runs the very operations of Voice::finishFrame in the same order, so each voice's
// frames are bit for bit its own chain's. What the lanes do not run (an envelope changing stage,
// a gate, the end of a sample, a sample that is not finite) stops them before that frame; each
// voice then runs the frame alone and the lanes go on from the next.
#include "engine/VoiceGroups.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sg
{
bool VoiceGroups::lanesTake(const Voice& v, const FinishShape& s) noexcept
{
#if defined(__SSE2__)
    const bool chain = !s.synth && !s.tone && (!s.filter || !(s.model == 1 && s.type == 0));
    return chain && v.isActive() && !v.reverse && !v.fading && !v.finished;
#else
    (void) v;
    (void) s;
    return false;
#endif
}

void VoiceGroups::render(Voice* voices, int count, const FrameContext& ctx, const FrameMod* mods, int n,
                         float* mixL, float* mixR) noexcept
{
    count = std::min(count, kMaxVoices);
    for (int done = 0; done < n; done += kPassFrames)
    {
        const int m = std::min(kPassFrames, n - done);
        renderPass(voices, count, ctx, mods + done, m);
        float* left = mixL + done;
        float* right = mixR + done;
        for (int v = 0; v < count; ++v)
        {
            if (!sounded[v])
                continue;
            const float* voiceL = out[v][0];
            const float* voiceR = out[v][1];
            for (int k = 0; k < m; ++k)
            {
                left[k] += voiceL[k];
                right[k] += voiceR[k];
            }
        }
    }
}

// A pass is held while its voice is in the group; a group is finished as soon as it has kLanes
// voices, so while it can take another one a pass is free.
PassFrames* VoiceGroups::freePass() noexcept
{
    for (PassFrames& p : passes)
        if (std::none_of(group, group + groupSize, [&p](const Member& g) { return g.pass == &p; }))
            return &p;
    return &passes[0];
}

void VoiceGroups::renderPass(Voice* voices, int count, const FrameContext& ctx, const FrameMod* mod, int m) noexcept
{
    groupSize = 0;
    for (int v = 0; v < count; ++v)
    {
        Voice& voice = voices[v];
        sounded[v] = voice.isActive();
        if (!sounded[v])
            continue;
        float* voiceL = out[v][0];
        float* voiceR = out[v][1];
        std::fill(voiceL, voiceL + m, 0.0f);
        std::fill(voiceR, voiceR + m, 0.0f);
        if (!voice.runsInPasses(ctx))
        {
            voice.renderFrames(ctx, mod, m, voiceL, voiceR);
            continue;
        }
        PassFrames* pass = freePass();
        voice.readAhead(ctx, mod, *pass, m);
        const FinishShape shape = voice.finishShape(ctx);
        if (!lanesTake(voice, shape))
        {
            voice.finishFrom(ctx, mod, *pass, 0, m, voiceL, voiceR);
            continue;
        }
        if (groupSize > 0 && !(shape == groupShape))
            finishGroup(ctx, mod, m);
        groupShape = shape;
        group[groupSize++] = { &voice, pass, voiceL, voiceR };
        if (groupSize == kLanes)
            finishGroup(ctx, mod, m);
    }
    if (groupSize > 0)
        finishGroup(ctx, mod, m);
}

void VoiceGroups::finishGroup(const FrameContext& ctx, const FrameMod* mod, int m) noexcept
{
    bool live[kLanes] = {};
    for (int j = 0; j < groupSize; ++j)
        live[j] = true;
    Leaver leavers[kLanes];
    int leaving = 0;
    gatherInputs(mod, m);
    std::fill(laneOutL, laneOutL + kLanes * m, 0.0f);
    std::fill(laneOutR, laneOutR + kLanes * m, 0.0f);
    for (int k = 0; k < m; ++k)
    {
        k = runLanes(ctx, mod, live, k, m);
        if (k >= m)
            break;
        // The frame the lanes stopped before, by each voice's own chain.
        for (int j = 0; j < groupSize; ++j)
        {
            if (!live[j])
                continue;
            Member& g = group[j];
            const bool sounding = g.voice->finishFrom(ctx, mod, *g.pass, k, k + 1, g.outL, g.outR);
            laneOutL[kLanes * k + j] = g.outL[k];
            laneOutR[kLanes * k + j] = g.outR[k];
            if (!sounding)
                live[j] = false;
            else if (!lanesTake(*g.voice, groupShape))
            {
                live[j] = false;
                leavers[leaving++] = { g, k + 1 };
            }
        }
    }
    scatterOutputs(m);
    for (int i = 0; i < leaving; ++i)
    {
        const Member& g = leavers[i].member;
        g.voice->finishFrom(ctx, mod, *g.pass, leavers[i].from, m, g.outL, g.outR);
    }
    groupSize = 0;
}

#if defined(__SSE2__)
namespace
{
constexpr int kLanes = VoiceGroups::kLanes;

inline __m128 select(__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

inline __m128 maskOf(bool a, bool b, bool c, bool d) noexcept
{
    return _mm_castsi128_ps(_mm_setr_epi32(a ? -1 : 0, b ? -1 : 0, c ? -1 : 0, d ? -1 : 0));
}

// One value of each lane's voice; `dead` for a lane without a voice.
template <class F>
inline __m128 lanesOf(Voice* const* v, float dead, F f) noexcept
{
    alignas(16) float x[kLanes];
    for (int j = 0; j < kLanes; ++j)
        x[j] = v[j] != nullptr ? f(*v[j]) : dead;
    return _mm_load_ps(x);
}

template <class F>
inline __m128 maskOf(Voice* const* v, F f) noexcept
{
    alignas(16) int32_t x[kLanes];
    for (int j = 0; j < kLanes; ++j)
        x[j] = v[j] != nullptr && f(*v[j]) ? -1 : 0;
    return _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(x)));
}

// An envelope of each lane in the stage it is in; a stage change stops the lanes, so each lane
// keeps its stage while they run. A lane without a voice sits idle. Every stage but sustain is
// one step, level + (target - level) x coef + step, which gives each stage's own sum exactly:
// attack (coef 0) level + step, decay level + (sustain - level) x coef, release (target 0)
// level - level x coef, idle (coef and step 0) the level.
struct EnvelopeLanes
{
    __m128 level, target, coef, step, sustain;
    __m128 attacks, decays, sustains, releases;
    bool holds; // every lane in sustain or idle: no step moves and none changes stage

    template <class E>
    void load(Voice* const* v, E env) noexcept
    {
        level = lanesOf(v, 0.0f, [&](Voice& x) { return env(x).level; });
        target = lanesOf(v, 0.0f, [&](Voice& x) { return env(x).stage == Envelope::decay ? env(x).sustainLevel : 0.0f; });
        coef = lanesOf(v, 0.0f, [&](Voice& x) {
            const Envelope& e = env(x);
            return e.stage == Envelope::decay ? e.decayCoef : (e.stage == Envelope::release ? e.releaseCoef : 0.0f);
        });
        step = lanesOf(v, 0.0f, [&](Voice& x) { return env(x).stage == Envelope::attack ? env(x).attackStep : 0.0f; });
        sustain = lanesOf(v, 0.0f, [&](Voice& x) { return env(x).sustainLevel; });
        attacks = maskOf(v, [&](Voice& x) { return env(x).stage == Envelope::attack; });
        decays = maskOf(v, [&](Voice& x) { return env(x).stage == Envelope::decay; });
        sustains = maskOf(v, [&](Voice& x) { return env(x).stage == Envelope::sustain; });
        releases = maskOf(v, [&](Voice& x) { return env(x).stage == Envelope::release; });
        holds = _mm_movemask_ps(_mm_or_ps(_mm_or_ps(attacks, decays), releases)) == 0;
    }

    // Envelope::advance of every lane; moves has the lanes whose stage would change.
    [[gnu::always_inline]] __m128 advance(__m128& moves) const noexcept
    {
        if (holds)
        {
            moves = _mm_setzero_ps();
            return select(sustains, sustain, level);
        }
        const __m128 stepped = _mm_add_ps(_mm_add_ps(level, _mm_mul_ps(_mm_sub_ps(target, level), coef)), step);
        const __m128 next = select(sustains, sustain, stepped);
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        const __m128 settles = _mm_cmplt_ps(_mm_and_ps(_mm_sub_ps(next, sustain), magnitude), _mm_set1_ps(1e-4f));
        moves = _mm_or_ps(_mm_or_ps(_mm_and_ps(attacks, _mm_cmpge_ps(next, _mm_set1_ps(1.0f))), _mm_and_ps(decays, settles)),
                          _mm_and_ps(releases, _mm_cmplt_ps(next, _mm_set1_ps(1e-5f))));
        return next;
    }
};

struct SvfCoefLanes
{
    __m128 k, a1, a2, a3;

    template <class C>
    void load(Voice* const* v, C coefs) noexcept
    {
        k = lanesOf(v, 2.0f, [&](Voice& x) { return coefs(x).k; });
        a1 = lanesOf(v, 1.0f, [&](Voice& x) { return coefs(x).a1; });
        a2 = lanesOf(v, 0.0f, [&](Voice& x) { return coefs(x).a2; });
        a3 = lanesOf(v, 0.0f, [&](Voice& x) { return coefs(x).a3; });
    }
};

struct SvfOutLanes
{
    __m128 low, band, high;
};

// One channel of a state-variable stage in every lane: SvfState::process.
struct SvfLanes
{
    __m128 s1, s2;

    [[gnu::always_inline]] SvfOutLanes process(__m128 x, const SvfCoefLanes& c, __m128& n1, __m128& n2) const noexcept
    {
        const __m128 w = _mm_sub_ps(x, s2);
        const __m128 band = _mm_add_ps(_mm_mul_ps(c.a1, s1), _mm_mul_ps(c.a2, w));
        const __m128 low = _mm_add_ps(_mm_add_ps(s2, _mm_mul_ps(c.a2, s1)), _mm_mul_ps(c.a3, w));
        n1 = _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(2.0f), band), s1);
        n2 = _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(2.0f), low), s2);
        return { low, band, _mm_sub_ps(_mm_sub_ps(x, _mm_mul_ps(c.k, band)), low) };
    }
};

// A stage of both channels, with its states as they will be after the frame.
struct StereoSvf
{
    SvfLanes ch[2];
    SvfLanes next[2];

    template <class S>
    void load(Voice* const* v, S state) noexcept
    {
        for (int c = 0; c < 2; ++c)
        {
            ch[c].s1 = lanesOf(v, 0.0f, [&](Voice& x) { return state(x, c).s1; });
            ch[c].s2 = lanesOf(v, 0.0f, [&](Voice& x) { return state(x, c).s2; });
        }
    }

    template <class S>
    void store(Voice* const* v, S state) const noexcept
    {
        alignas(16) float s[2][2][kLanes];
        for (int c = 0; c < 2; ++c)
        {
            _mm_store_ps(s[c][0], ch[c].s1);
            _mm_store_ps(s[c][1], ch[c].s2);
        }
        for (int j = 0; j < kLanes; ++j)
            if (v[j] != nullptr)
                for (int c = 0; c < 2; ++c)
                {
                    state(*v[j], c).s1 = s[c][0][j];
                    state(*v[j], c).s2 = s[c][1][j];
                }
    }

    // Lanes outside `runs` keep their states.
    void commit(__m128 runs, bool all) noexcept
    {
        for (int c = 0; c < 2; ++c)
        {
            ch[c].s1 = all ? next[c].s1 : select(runs, next[c].s1, ch[c].s1);
            ch[c].s2 = all ? next[c].s2 : select(runs, next[c].s2, ch[c].s2);
        }
    }
};

// The main filters' coefficients of every lane, which lanes run the high-pass and the main
// filter, and what each lane's cutoff was last worked out from.
struct CoefLanes
{
    SvfCoefLanes hp, lp, second;
    __m128 hpRuns, lpRuns;
    bool anyHp, allHp, anyLp, allLp;
    __m128 inputsCutoff, inputsShare, inputsFresh;

    void load(Voice* const* v, uint64_t serial) noexcept
    {
        hp.load(v, [](Voice& x) -> const SvfCoefs& { return x.hpCoefs; });
        lp.load(v, [](Voice& x) -> const SvfCoefs& { return x.lpCoefs; });
        second.load(v, [](Voice& x) -> const SvfCoefs& { return x.secondCoefs; });
        hpRuns = maskOf(v, [](Voice& x) { return !x.hpBypass; });
        lpRuns = maskOf(v, [](Voice& x) { return !x.lpBypass; });
        const __m128 lanes = maskOf(v, [](Voice&) { return true; });
        anyHp = _mm_movemask_ps(hpRuns) != 0;
        allHp = _mm_movemask_ps(hpRuns) == _mm_movemask_ps(lanes);
        anyLp = _mm_movemask_ps(lpRuns) != 0;
        allLp = _mm_movemask_ps(lpRuns) == _mm_movemask_ps(lanes);
        inputsCutoff = lanesOf(v, 0.0f, [](Voice& x) { return x.mainInputs.cutoffOctaves; });
        inputsShare = lanesOf(v, 0.0f, [](Voice& x) { return x.mainInputs.envelopeShare; });
        inputsFresh = maskOf(v, [serial](Voice& x) { return x.mainInputs.block == serial; });
    }
};

inline void transpose(__m128 (&x)[kLanes]) noexcept { _MM_TRANSPOSE4_PS(x[0], x[1], x[2], x[3]); }
} // namespace

void VoiceGroups::gatherInputs(const FrameMod* mod, int m) noexcept
{
    // Slot A plus slot B, each at its slot's level of the frame, as the chain adds them without a
    // synth filter, four frames at a time.
    for (int k = 0; k < m; k += 4)
    {
        __m128 l[kLanes], r[kLanes];
        for (int j = 0; j < kLanes; ++j)
        {
            if (j < groupSize)
            {
                const PassFrames& p = *group[j].pass;
                const Voice& v = *group[j].voice;
                alignas(16) float gainA[4] = {}, gainB[4] = {};
                for (int i = 0; i < 4 && k + i < m; ++i)
                {
                    gainA[i] = mod[k + i].slotLevel[v.levelOfA];
                    gainB[i] = mod[k + i].slotLevel[v.levelOfB];
                }
                const __m128 gA = _mm_load_ps(gainA), gB = _mm_load_ps(gainB);
                l[j] = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(p.left[0] + k), gA), _mm_mul_ps(_mm_loadu_ps(p.left[1] + k), gB));
                r[j] = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(p.right[0] + k), gA), _mm_mul_ps(_mm_loadu_ps(p.right[1] + k), gB));
            }
            else
                l[j] = r[j] = _mm_setzero_ps();
        }
        transpose(l);
        transpose(r);
        for (int i = 0; i < 4; ++i)
        {
            _mm_store_ps(laneInL + kLanes * (k + i), l[i]);
            _mm_store_ps(laneInR + kLanes * (k + i), r[i]);
        }
    }
}

void VoiceGroups::scatterOutputs(int m) noexcept
{
    for (int k = 0; k < m; k += 4)
    {
        __m128 l[kLanes], r[kLanes];
        for (int i = 0; i < 4; ++i)
        {
            l[i] = _mm_load_ps(laneOutL + kLanes * (k + i));
            r[i] = _mm_load_ps(laneOutR + kLanes * (k + i));
        }
        transpose(l);
        transpose(r);
        for (int j = 0; j < groupSize; ++j)
        {
            _mm_storeu_ps(group[j].outL + k, l[j]);
            _mm_storeu_ps(group[j].outR + k, r[j]);
        }
    }
}

namespace
{
// The first frame of [from, m) at which a voice's gate acts or its sample's end is heard: the
// frame's gate check and end-of-sample check are left to the voice's own chain.
int ownFrameOf(const Voice& v, const PassFrames& pass, int from, int m) noexcept
{
    int stop = m;
    if (v.gateLeft >= 0)
        stop = (int) std::min((int64_t) stop, from + std::max(v.gateLeft - 1, (int64_t) 0));
    const bool playsB = v.playB && !v.muteB;
    // The end is heard once the leading slot has ended (one shot) or both have.
    auto firstDone = [&](int slot) {
        const void* at = std::memchr(pass.done[slot] + from, 1, (size_t) std::max(stop - from, 0));
        return at != nullptr ? (int) (static_cast<const bool*>(at) - pass.done[slot]) : stop;
    };
    if (!v.playA && !playsB)
        return from;
    if (!v.playA)
        return firstDone(1);
    if (!playsB || v.oneShot)
        return firstDone(0);
    for (int k = firstDone(0); k < stop; ++k)
        if (pass.done[0][k] && pass.done[1][k])
            return k;
    return stop;
}
} // namespace

namespace
{
// Everything the lanes carry from frame to frame, and what stays fixed while they run.
struct LaneState
{
    __m128 lanes;
    int allLanes;
    EnvelopeLanes filterEnv, ampEnv;
    StereoSvf hp, main1, main2;
    CoefLanes coefs;
    __m128i countdown;
    __m128 velGain, gain, panL, panR, level;
    float fEnv;
};

// The cutoffs of the lanes whose inputs moved, worked out again as each lane's own chain would;
// then the coefficients of all lanes as they now are.
[[gnu::noinline]] CoefLanes updateCutoffs(Voice* const* v, const FrameContext& ctx, float cutoffOctaves, __m128 e,
                                          __m128 share, int moved) noexcept
{
    alignas(16) float levels[kLanes], shares[kLanes];
    _mm_store_ps(levels, e);
    _mm_store_ps(shares, share);
    for (int j = 0; j < kLanes; ++j)
        if ((moved >> j) & 1)
        {
            v[j]->updateMainCoefs(ctx, cutoffOctaves, levels[j]);
            v[j]->mainInputs = { cutoffOctaves, shares[j], ctx.serial };
        }
    CoefLanes c;
    c.load(v, ctx.serial);
    return c;
}

// Whether the lanes whose countdown ran out see their cutoff's inputs move: the LFO's octaves,
// the filter envelope's share and the block.
[[gnu::always_inline]] inline int cutoffsMoved(const LaneState& s, float cutoffOctaves, __m128 share,
                                               __m128 looks) noexcept
{
    const __m128 stands = _mm_and_ps(_mm_and_ps(_mm_cmpeq_ps(s.coefs.inputsCutoff, _mm_set1_ps(cutoffOctaves)),
                                                _mm_cmpeq_ps(s.coefs.inputsShare, share)),
                                     s.coefs.inputsFresh);
    return _mm_movemask_ps(_mm_andnot_ps(stands, looks));
}

// The main filters of every lane, as Voice::mainFilters for the state-variable shapes.
template <int type, int slope>
[[gnu::always_inline]] inline void mainFilterLanes(LaneState& s, __m128& l, __m128& r) noexcept
{
    const CoefLanes& c = s.coefs;
    if (c.anyHp)
    {
        const __m128 hl = s.hp.ch[0].process(l, c.hp, s.hp.next[0].s1, s.hp.next[0].s2).high;
        const __m128 hr = s.hp.ch[1].process(r, c.hp, s.hp.next[1].s1, s.hp.next[1].s2).high;
        l = c.allHp ? hl : select(c.hpRuns, hl, l);
        r = c.allHp ? hr : select(c.hpRuns, hr, r);
    }
    if (!c.anyLp)
        return;
    const SvfOutLanes ol = s.main1.ch[0].process(l, c.lp, s.main1.next[0].s1, s.main1.next[0].s2);
    const SvfOutLanes orr = s.main1.ch[1].process(r, c.lp, s.main1.next[1].s1, s.main1.next[1].s2);
    __m128 yl, yr;
    if constexpr (type == 1)
    {
        yl = _mm_mul_ps(ol.band, c.lp.k);
        yr = _mm_mul_ps(orr.band, c.lp.k);
    }
    else if constexpr (type == 2)
    {
        yl = ol.high;
        yr = orr.high;
    }
    else
    {
        yl = ol.low;
        yr = orr.low;
    }
    if constexpr (slope == 1)
    {
        const SvfOutLanes sl = s.main2.ch[0].process(yl, c.second, s.main2.next[0].s1, s.main2.next[0].s2);
        const SvfOutLanes sr = s.main2.ch[1].process(yr, c.second, s.main2.next[1].s1, s.main2.next[1].s2);
        yl = type == 2 ? sl.high : sl.low;
        yr = type == 2 ? sr.high : sr.low;
    }
    l = c.allLp ? yl : select(c.lpRuns, yl, l);
    r = c.allLp ? yr : select(c.lpRuns, yr, r);
}

template <int slope>
[[gnu::always_inline]] inline void commitFilterLanes(LaneState& s) noexcept
{
    const CoefLanes& c = s.coefs;
    if (c.anyHp)
        s.hp.commit(c.hpRuns, c.allHp);
    if (c.anyLp)
    {
        s.main1.commit(c.lpRuns, c.allLp);
        if constexpr (slope == 1)
            s.main2.commit(c.lpRuns, c.allLp);
    }
}

// Frames [from, stop) of every lane, up to the first one a lane's own chain has to run; returns
// the frame the lanes stopped before.
template <bool filter, int type, int slope>
int laneFrames(LaneState& state, Voice* const* v, const FrameContext& ctx, const FrameMod* mod, int from, int stop,
               const float* inL, const float* inR, float* outL, float* outR) noexcept
{
    // A copy no pointer reaches, so the stores of the frames do not make the compiler reload it.
    LaneState s = state;
    int k = from;
    for (; k < stop; ++k)
    {
        __m128 filterMoves, ampMoves;
        const __m128 e = s.filterEnv.advance(filterMoves);
        const __m128 a = s.ampEnv.advance(ampMoves);
        if (_mm_movemask_ps(_mm_and_ps(_mm_or_ps(filterMoves, ampMoves), s.lanes)) != 0)
            break;
        __m128 l = _mm_load_ps(inL + kLanes * k);
        __m128 r = _mm_load_ps(inR + kLanes * k);
        __m128i nextCountdown = s.countdown;
        if constexpr (filter)
        {
            const __m128i zero = _mm_cmpeq_epi32(s.countdown, _mm_setzero_si128());
            const __m128 looks = _mm_and_ps(_mm_castsi128_ps(zero), s.lanes);
            if (_mm_movemask_ps(looks) != 0)
            {
                const __m128 share = _mm_mul_ps(e, _mm_set1_ps(s.fEnv));
                const int moved = cutoffsMoved(s, mod[k].cutoffOctaves, share, looks);
                if (moved != 0)
                    s.coefs = updateCutoffs(v, ctx, mod[k].cutoffOctaves, e, share, moved);
            }
            nextCountdown = _mm_or_si128(_mm_and_si128(zero, _mm_set1_epi32(3)),
                                         _mm_andnot_si128(zero, _mm_sub_epi32(s.countdown, _mm_set1_epi32(1))));
            mainFilterLanes<type, slope>(s, l, r);
        }
        const __m128 amp = _mm_mul_ps(_mm_mul_ps(a, s.velGain), s.gain);
        const __m128 left = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(l, amp), s.panL), _mm_set1_ps(mod[k].panLeft));
        const __m128 right = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(r, amp), s.panR), _mm_set1_ps(mod[k].panRight));
        const __m128 sum = _mm_add_ps(left, right);
        if ((_mm_movemask_ps(_mm_cmpeq_ps(_mm_sub_ps(sum, sum), _mm_setzero_ps())) & s.allLanes) != s.allLanes)
            break; // a sample that is not finite: the voice's own chain resets its filters

        s.filterEnv.level = e;
        s.ampEnv.level = a;
        s.level = amp;
        s.countdown = nextCountdown;
        if constexpr (filter)
            commitFilterLanes<slope>(s);
        _mm_store_ps(outL + kLanes * k, _mm_and_ps(left, s.lanes));
        _mm_store_ps(outR + kLanes * k, _mm_and_ps(right, s.lanes));
    }
    state = s;
    return k;
}

using LaneFrames = int (*)(LaneState&, Voice* const*, const FrameContext&, const FrameMod*, int, int, const float*,
                           const float*, float*, float*) noexcept;

LaneFrames laneFramesFor(const FinishShape& shape) noexcept
{
    if (!shape.filter)
        return laneFrames<false, 0, 0>;
    static constexpr LaneFrames forms[3][2] = { { laneFrames<true, 0, 0>, laneFrames<true, 0, 1> },
                                                 { laneFrames<true, 1, 0>, laneFrames<true, 1, 1> },
                                                 { laneFrames<true, 2, 0>, laneFrames<true, 2, 1> } };
    return forms[std::clamp(shape.type, 0, 2)][shape.slope == 1 ? 1 : 0];
}

void loadLanes(LaneState& s, Voice* const* v, const FrameContext& ctx, const bool* live) noexcept
{
    s.lanes = maskOf(live[0], live[1], live[2], live[3]);
    s.allLanes = _mm_movemask_ps(s.lanes);
    s.fEnv = ctx.params->fEnv;
    s.filterEnv.load(v, [](Voice& x) -> const Envelope& { return x.filterEnv; });
    s.ampEnv.load(v, [](Voice& x) -> const Envelope& { return x.ampEnv; });
    s.hp.load(v, [](Voice& x, int c) -> SvfState& { return x.hpState[c]; });
    s.main1.load(v, [](Voice& x, int c) -> SvfState& { return x.svfState[0][c]; });
    s.main2.load(v, [](Voice& x, int c) -> SvfState& { return x.svfState[1][c]; });
    s.coefs.load(v, ctx.serial);
    alignas(16) int32_t countdowns[kLanes];
    for (int j = 0; j < kLanes; ++j)
        countdowns[j] = v[j] != nullptr ? v[j]->filterCountdown : 1;
    s.countdown = _mm_load_si128(reinterpret_cast<const __m128i*>(countdowns));
    s.velGain = lanesOf(v, 0.0f, [](Voice& x) { return x.velGain; });
    s.gain = lanesOf(v, 0.0f, [](Voice& x) { return x.gain; });
    s.panL = lanesOf(v, 0.0f, [](Voice& x) { return x.panL; });
    s.panR = lanesOf(v, 0.0f, [](Voice& x) { return x.panR; });
    s.level = lanesOf(v, 0.0f, [](Voice& x) { return x.level; });
}

void storeLanes(const LaneState& s, Voice* const* v, bool filter, int ran) noexcept
{
    alignas(16) float filterLevels[kLanes], ampLevels[kLanes], levels[kLanes];
    alignas(16) int32_t countdowns[kLanes];
    _mm_store_ps(filterLevels, s.filterEnv.level);
    _mm_store_ps(ampLevels, s.ampEnv.level);
    _mm_store_ps(levels, s.level);
    _mm_store_si128(reinterpret_cast<__m128i*>(countdowns), s.countdown);
    for (int j = 0; j < kLanes; ++j)
    {
        Voice* x = v[j];
        if (x == nullptr)
            continue;
        x->filterEnv.level = filterLevels[j];
        x->ampEnv.level = ampLevels[j];
        x->filterFrames += (uint64_t) ran;
        x->ampFrames += (uint64_t) ran;
        x->level = levels[j];
        if (filter)
            x->filterCountdown = countdowns[j];
        if (x->gateLeft >= 0)
            x->gateLeft -= ran;
    }
    s.hp.store(v, [](Voice& x, int c) -> SvfState& { return x.hpState[c]; });
    s.main1.store(v, [](Voice& x, int c) -> SvfState& { return x.svfState[0][c]; });
    s.main2.store(v, [](Voice& x, int c) -> SvfState& { return x.svfState[1][c]; });
}
} // namespace

int VoiceGroups::runLanes(const FrameContext& ctx, const FrameMod* mod, const bool* live, int from, int m) noexcept
{
    Voice* v[kLanes];
    int stop = m;
    bool any = false;
    for (int j = 0; j < kLanes; ++j)
    {
        v[j] = j < groupSize && live[j] ? group[j].voice : nullptr;
        if (v[j] != nullptr)
        {
            any = true;
            stop = std::min(stop, ownFrameOf(*v[j], *group[j].pass, from, m));
        }
    }
    if (!any)
        return m;
    if (stop <= from)
        return from;
    LaneState s;
    loadLanes(s, v, ctx, live);
    const int k = laneFramesFor(groupShape)(s, v, ctx, mod, from, stop, laneInL, laneInR, laneOutL, laneOutR);
    if (k > from)
        storeLanes(s, v, groupShape.filter, k - from);
    return k;
}
#else
void VoiceGroups::gatherInputs(const FrameMod*, int) noexcept {}
void VoiceGroups::scatterOutputs(int) noexcept {}
int VoiceGroups::runLanes(const FrameContext&, const FrameMod*, const bool*, int from, int) noexcept { return from; }
#endif
} // namespace sg
