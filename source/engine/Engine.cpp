// Note entry, voice allocation and block rendering of the engine.
#include "engine/Engine.h"

#include "engine/Tables.h"

#include <algorithm>
#include <cmath>

namespace sg
{
// Semitones above the tonic for each of seven degrees. degreeNote adds 12 for every seven degrees,
// so a scale with fewer notes must still fill its row.
const int scaleTable[10][7] = {
    { 0, 2, 4, 5, 7, 9, 11 }, // Cromatica (libera): the major steps
    { 0, 2, 4, 5, 7, 9, 11 }, // Maggiore
    { 0, 2, 3, 5, 7, 8, 10 }, // Minore naturale
    { 0, 2, 3, 5, 7, 9, 10 }, // Dorica
    { 0, 1, 3, 5, 7, 8, 10 }, // Frigia
    { 0, 2, 4, 6, 7, 9, 11 }, // Lidia
    { 0, 2, 4, 5, 7, 9, 10 }, // Misolidia
    { 0, 2, 3, 5, 7, 8, 11 }, // Minore armonica
    { 0, 2, 4, 4, 7, 9, 9 },  // Pentatonica maggiore: repeated steps keep seven degrees
    { 0, 3, 3, 5, 7, 7, 10 }, // Pentatonica minore
};

namespace
{
// One word per row; bit c is column c, as cellLit reads it.
constexpr uint16_t kInitialCells[8] = { 0x0101, 0x0000, 0x0410, 0x0002, 0x0007, 0x2000, 0x0000, 0x8080 };

// Played before the library is attached: every library source is empty.
const Library kNoLibrary {};

// Rounds towards minus infinity for a positive b, where plain division rounds towards zero. Degree
// -1 over 7 gives -1, and floorMod then gives 6: the last degree of the octave below.
inline int floorDiv(int a, int b) noexcept { return a >= 0 ? a / b : -((-a + b - 1) / b); }
inline int floorMod(int a, int b) noexcept { return a - b * floorDiv(a, b); }

// The constructor reserves this many steps in each seed, so that makeSeed can copy any pattern on
// the audio thread without allocating.
size_t longestPattern()
{
    size_t longest = 0;
    for (const auto& p : patterns())
        longest = std::max(longest, p.steps.size());
    return longest;
}
} // namespace

Engine::Engine()
{
    for (int r = 0; r < 8; ++r)
    {
        cells[r] = kInitialCells[r];
        cellsShown[r].store(kInitialCells[r], std::memory_order_relaxed);
    }
    const size_t stepRoom = longestPattern();
    for (auto& s : seeds)
        s.steps.reserve(stepRoom);
    echoes.reserve(kMaxEchoes);
    pendingOffs.reserve(kMaxPendingOffs);
}

Engine::~Engine() = default;

// Silences everything at once, with no release tails. The beat, the cells and lastNote are kept.
void Engine::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    for (auto& v : voices)
    {
        v.ampEnv.stage = Envelope::idle;
        v.ampEnv.level = 0.0f;
        v.level = 0.0f;
    }
    for (auto& s : seeds)
        s.active = false;
    echoes.clear();
    pendingOffs.clear();
    echoes.reserve(kMaxEchoes);
    pendingOffs.reserve(kMaxPendingOffs);
    arpCount = 0;
    aimSlotLevels(); // nothing sounds: the levels are taken at once
    publishVoiceViews();
}

// ---- note entry -------------------------------------------------------------------------------

void Engine::drawMorphWave(VoiceStart& vs) noexcept
{
    // Both numbers are drawn even when the random amounts are zero, so the generator advances
    // equally whatever the settings. A draw of 0.75 with morphRnd at 1 adds 0.25 to morph.
    const float u1 = rng.unit();
    const float u2 = rng.unit();
    vs.morph = params.morph + 0.5f * params.morphRnd * (2.0f * u1 - 1.0f);
    vs.wave = params.wave + params.waveRnd * (2.0f * u2 - 1.0f);
    vs.seed = rng.next();
}

// True while a played voice still has its key down. The range test also guards the array: cell
// voices carry keys from 128 up, beyond what keyHeld is indexed with.
bool Engine::legatoHeld() noexcept
{
    syncVoices();
    for (const auto& v : voices)
        if (v.isActive() && !v.generated && v.key >= 0 && v.key < 128 && keyHeld[v.key])
            return true;
    return false;
}

// The note's own voice depends on params.dry, but lastNote is updated either way, so a later glide
// starts from the last note asked for, heard or not. With generate false neither a reverse nor a
// seed follows.
void Engine::play(int note, float velocity, bool generate, int key)
{
    if (params.dry)
    {
        VoiceStart vs;
        vs.note = note;
        vs.velocity = velocity;
        vs.key = key;
        drawMorphWave(vs);
        // The glide is the distance in semitones back to the previous note: from 60 to 64 it is
        // -4. legatoHeld must be asked before startVoice, or the new voice itself would count as
        // held.
        if (params.pgOn && lastNote >= 0 && (!params.pgHold || legatoHeld()))
            vs.glide = (float) (lastNote - note);
        startVoice(vs);
    }
    lastNote = note;
    if (!generate)
        return;
    if (params.revDry > 0.0f && params.revDry > rng.unit())
        playReverseOfNote(note, velocity, key);
    if (!params.genOn)
        return;
    makeSeed(note, velocity, key);
}

void Engine::playReverseOfNote(int note, float velocity, int key)
{
    const double d = divisionBeats(params.revLand);
    // The reverse ends on the next division, or one later when under an eighth of a beat remains.
    // With d = 1 at beat 3.95, land is 4, only 0.05 away, so it becomes 5.
    double land = std::ceil(beat / d - 1e-9) * d;
    if (land - beat < 0.125)
        land += d;

    const int n = note + reverseOctaveShift();

    VoiceStart vs;
    vs.note = n;
    vs.velocity = 0.85f * velocity;
    vs.key = key;
    vs.generated = true;
    makeReverse(vs, land - beat);
    drawMorphWave(vs);
    startVoice(vs);
    logEvent(land, n, logKind::reverse, velocity);
}

int Engine::reverseOctaveShift() noexcept
{
    switch (params.revOct)
    {
        case 0: return -12;
        case 2: return 12;
        case 3:
        {
            static constexpr int shifts[3] = { -12, 0, 12 };
            return shifts[rng.next() % 3u];
        }
        default: return 0;
    }
}

// The tone is 16000 Hz x 32^-revTone, off at the bottom of the range.
void Engine::makeReverse(VoiceStart& vs, double lengthBeats) const noexcept
{
    vs.reverse = true;
    // Beats to seconds: 2 beats at 120 bpm last 1 second.
    vs.reverseLength = lengthBeats * 60.0 / bpm;
    vs.gain = std::pow(10.0f, params.revLvl / 20.0f);
    vs.tone = params.revTone > 0.01f ? (float) std::exp(9.6803440012219184 - 3.465735902799727 * params.revTone)
                                     : 0.0f;
    vs.curve = params.revCurve;
}

void Engine::makeSeed(int note, float velocity, int key)
{
    if (params.genMode == 1 && params.seqChord)
    {
        for (auto& s : seeds)
        {
            // Notes within 60 ms of a seed's start belong to the same chord; at 120 bpm that is
            // 0.12 beats. The lowest note takes over the seed and its key, with the louder
            // velocity of the two; a higher note is absorbed and changes nothing.
            if (s.active && bpm * 0.06 / 60.0 > beat - s.startBeat)
            {
                if (note < s.key)
                {
                    s.key = note;
                    s.note = note;
                    s.velocity = std::max(s.velocity, velocity);
                }
                return;
            }
        }
    }

    Seed* slot = nullptr;
    for (auto& s : seeds)
        if (!s.active)
        {
            slot = &s;
            break;
        }
    if (slot == nullptr)
    {
        // With every slot busy, seeds are replaced in rotation, whatever their age or state.
        slot = &seeds[(size_t) (seedSteal % kSeeds)];
        seedSteal = (seedSteal + 1) % kSeeds;
    }

    const double g = divisionBeats(params.genDiv);
    const auto& pattern = patterns()[(size_t) std::clamp(params.seqPat, 0, (int) patterns().size() - 1)];
    Seed& s = *slot;
    s.active = true;
    s.key = key;
    s.velocity = velocity;
    s.note = note;
    s.serial = ++seedSerial;
    // The first step is the division strictly after now: at beat 2.5 with g = 0.5 it is step 6,
    // beat 3. The tolerance counts a beat just short of a boundary as already on it.
    s.nextStep = (int64_t) std::floor(beat / g + 1e-6) + 1;
    s.count = 0;
    s.held = true;
    s.startBeat = beat;
    s.seqPos = 0;
    s.steps.assign(pattern.steps.begin(), pattern.steps.end()); // fits the reserved room
}

void Engine::arpPlay(int note, float velocity, double lengthBeats)
{
    // The arpeggiator's octave shifts can run past 127; such a step is silent.
    if (note < 0 || note > 127)
        return;
    // Ends the previous voice on this key first, so that repeated steps don't pile up held voices.
    releaseKey(note);
    play(note, velocity, params.arpSeed, note);
    if (canQueuePendingOff())
        pendingOffs.push_back({ beat + lengthBeats, note });
}

void Engine::startVoice(const VoiceStart& start)
{
    // Voices must be rendered up to this frame before one is chosen: their levels decide which is
    // taken, and a reused voice would otherwise lose the frames it still owed.
    syncVoices();
    const int limit = params.poly < 4 ? 4 : std::min(params.poly, kMaxVoices);
    const int active = countActive();
    Voice* chosen = nullptr;
    if (active < limit)
        for (auto& v : voices)
            if (!v.isActive())
            {
                chosen = &v;
                break;
            }
    if (chosen == nullptr)
    {
        double best = 0.0;
        for (auto& v : voices)
        {
            if (!v.isActive())
                continue;
            // The lowest score is taken. Generated voices count half, so one at level 0.5 (0.25)
            // goes before a played one at 0.3. The tiny serial term settles ties in favour of
            // taking the oldest.
            const double score = v.level * (v.generated ? 0.5 : 1.0) + (double) v.serial * 1e-9;
            if (chosen == nullptr || score < best)
            {
                chosen = &v;
                best = score;
            }
        }
    }
    if (chosen == nullptr)
        return;

    chosen->start(start, library != nullptr ? *library : kNoLibrary, sources, params, sampleRate, ++voiceSerial);
    // Generated voices stay out of the log here and don't change the last samples shown;
    // playReverseOfNote logs its own entry at the landing beat.
    if (start.generated)
        return;
    logEvent(beat, start.note, logKind::note, start.velocity);
    if (chosen->readerA.sample != nullptr)
        lastSampleA.store(chosen->readerA.sample, std::memory_order_release);
    if (chosen->readerB.sample != nullptr)
        lastSampleB.store(chosen->readerB.sample, std::memory_order_release);
}

// Generated and one-shot voices play on after the key goes up. A seed on this key is marked as no
// longer held, and ends at once only when genHeld is set.
void Engine::releaseKey(int key)
{
    syncVoices();
    for (auto& v : voices)
        if (v.isActive() && v.key == key && !v.generated && !v.released && !v.oneShot)
            v.release();
    for (auto& s : seeds)
        if (s.active && s.key == key)
        {
            s.held = false;
            if (params.genHeld)
                s.active = false;
        }
}

// Unlike releaseKey, this also releases generated and one-shot voices. They fade through their
// release rather than stop dead.
void Engine::allNotesOff()
{
    syncVoices();
    for (auto& v : voices)
        if (v.isActive() && !v.released)
            v.release();
    for (auto& s : seeds)
        s.active = false;
    echoes.clear();
    pendingOffs.clear();
    arpCount = 0;
    std::fill(std::begin(keyHeld), std::end(keyHeld), false);
    std::fill(std::begin(pedalHeld), std::end(pedalHeld), false);
}

void Engine::relocate(double position)
{
    beat = position;
    const double g = divisionBeats(params.genDiv);
    // Step numbers count from beat 0, so a seed's next step must be worked out again for the new
    // position.
    for (auto& s : seeds)
        if (s.active)
            s.nextStep = (int64_t) std::floor(position / g + 1e-6) + 1;
    echoes.clear();
    // Makes every waiting note-off due at the next check. After a jump from beat 100 back to 0, a
    // note would otherwise hang for some 100 beats.
    for (auto& off : pendingOffs)
        off.beat = position;
    lastMorphStep = -1;
    // Forgets the last step handled, so that the step at the new position plays even if its index
    // is the same as before.
    lastArpStep = kNoStep;
    lastCellStep = kNoStep;
}

int Engine::degreeNote(int note, int degree) const noexcept
{
    const int* t = scaleTable[std::clamp(params.scale, 0, 9)];
    // With no key set, the note itself is the tonic: degree -1 from 60 in a major scale is 60 + 11
    // - 12 = 59.
    if (params.key == 0)
        return note + t[floorMod(degree, 7)] + 12 * floorDiv(degree, 7);
    const int k = std::clamp(params.key, 1, 12);
    // l is the note's height above the tonic, 0 to 11. The search then snaps it to the nearest
    // degree, the lower one on a tie. In key 1, major, note 61 has l = 1 and snaps to degree 0, so
    // degree 2 above it gives 60 + 4 = 64.
    const int l = floorMod(note - (k - 1), 12);
    int nearest = 0;
    for (int i = 1; i < 7; ++i)
        if (std::abs(l - t[i]) < std::abs(l - t[nearest]))
            nearest = i;
    const int j = nearest + degree;
    return (note - l) + t[floorMod(j, 7)] + 12 * floorDiv(j, 7);
}

int Engine::countActive() const noexcept
{
    int n = 0;
    for (const auto& v : voices)
        n += v.isActive() ? 1 : 0;
    return n;
}

void Engine::logEvent(double atBeat, int note, int kind, float velocity) noexcept
{
    // Only one thread may log, since the count is loaded and stored in separate steps. The entry
    // is filled before the count is released, so a reader that sees the new count also sees the
    // entry. Old entries are overwritten after kLogSize events.
    const uint32_t c = eventCount.load(std::memory_order_relaxed);
    LogEntry& e = eventLog[c % (uint32_t) kLogSize];
    e.beat.store((float) atBeat, std::memory_order_relaxed);
    e.note.store(note, std::memory_order_relaxed);
    e.kind.store(kind, std::memory_order_relaxed);
    e.velocity.store(velocity, std::memory_order_relaxed);
    eventCount.store(c + 1u, std::memory_order_release);
}

// ---- rendering --------------------------------------------------------------------------------

void Engine::startBlock() noexcept
{
    startClock();

    // Runs once, on the block where the arpeggiator goes off: the keys it listed are released and
    // the list emptied.
    if (!params.arpOn && arpWasOn)
    {
        for (int i = 0; i < arpCount; ++i)
            releaseKey(arpNotes[i]);
        arpCount = 0;
    }
    arpWasOn = params.arpOn;

    if (cellsPattern.take(cellsPatternSeen, cells))
        for (int r = 0; r < 8; ++r)
            cellsShown[r].store(cells[r], std::memory_order_relaxed);

    aimSlotLevels();
    frame.prepareBlock(params, sampleRate);
    frame.library = library != nullptr ? library : &kNoLibrary;
    frame.grainDivFrames = clock.grainFrames;
    modPitch = std::numeric_limits<float>::quiet_NaN(); // forces the first ratio
}

// Starts a 20 ms ramp, 960 frames at 48 kHz, towards a changed level, from wherever the current
// ramp has got to. An unchanged target leaves a running ramp alone. With nothing sounding the
// level jumps, and a target that isn't finite counts as 0.
void Engine::aimSlotLevels() noexcept
{
    const bool nothingSounds = countActive() == 0;
    const int frames = std::max(1, (int) (0.02 * sampleRate));
    for (int s = 0; s < 2; ++s)
    {
        auto& g = slotGlides[s];
        const float wanted = slotLevelTarget[s];
        const float target = std::isfinite(wanted) ? std::max(0.0f, wanted) : 0.0f;
        if (nothingSounds)
            g = { target, target, 0.0f, 0 };
        else if (target != g.target)
            g = { g.now, target, (target - g.now) / (float) frames, frames };
    }
}

// Each frame's slot levels, written for the whole chunk before any voice renders it.
void Engine::stepSlotLevels(int n) noexcept
{
    for (int s = 0; s < 2; ++s)
    {
        auto& g = slotGlides[s];
        for (int f = 0; f < n; ++f)
        {
            // The last step sets the target itself, so no rounding error from the added steps
            // remains.
            if (g.left > 0)
                g.now = --g.left == 0 ? g.target : g.now + g.step;
            mods[f].slotLevel[s] = g.now;
        }
    }
}

void Engine::startDueEchoes() noexcept
{
    for (size_t i = 0; i < echoes.size();)
    {
        if (echoes[i].beat > beat + 1e-9)
        {
            ++i;
            continue;
        }
        VoiceStart vs = echoes[i].start;
        // An echo that starts late is shortened by the delay, so that its reverse still lands on
        // the same beat: 0.25 beats late at 120 bpm takes off 0.125 seconds.
        if (vs.reverse)
            vs.reverseLength -= (beat - echoes[i].beat) * 60.0 / bpm;
        // The last entry fills the gap and i stays put, so the moved entry is checked next. This
        // changes the list's order, which nothing here relies on.
        echoes[i] = echoes.back();
        echoes.pop_back();
        startVoice(vs);
    }
}

void Engine::releaseDueOffs() noexcept
{
    for (size_t i = 0; i < pendingOffs.size();)
    {
        if (beat < pendingOffs[i].beat)
        {
            ++i;
            continue;
        }
        const int key = pendingOffs[i].key;
        pendingOffs[i] = pendingOffs.back();
        pendingOffs.pop_back();
        releaseKey(key);
    }
}

// Renders the voices up to the current frame of the chunk. Whatever starts or releases a voice
// calls this first, so that the change is heard from its own frame on and not earlier. Outside
// render it does nothing.
void Engine::syncVoices() noexcept
{
    if (!rendering || voicesFrame >= chunkFrame)
        return;
    fillMods(chunkFrame);
    renderVoices(voicesFrame, chunkFrame);
    voicesFrame = chunkFrame;
}

// Each frame's mix adds the voices in voice order from zero, the same sum as frame by frame.
void Engine::renderVoices(int from, int to) noexcept
{
    groups.render(voices, kMaxVoices, frame, mods + from, to - from, mixL + from, mixR + from);
}

void Engine::renderChunk(float* left, float* right, int n) noexcept
{
    std::fill(mixL, mixL + n, 0.0f);
    std::fill(mixR, mixR + n, 0.0f);
    voicesFrame = 0;
    // Must come before runClock, whose events can call syncVoices and render voices partway
    // through the chunk with these levels.
    stepSlotLevels(n);
    runClock(n);
    syncVoices();
    for (int i = 0; i < n; ++i)
    {
        // Adds to the caller's buffers, so what they already hold stays in the sum.
        left[i] += mixL[i];
        right[i] += mixR[i];
    }
}

void Engine::render(float* left, float* right, int n) noexcept
{
    startBlock();
    rendering = true;
    for (int done = 0; done < n; done += kChunk)
        renderChunk(left + done, right + done, std::min(kChunk, n - done));
    // From here note calls act on the voices directly, until the next block.
    rendering = false;
    chunkFrame = voicesFrame = 0;
    publishVoiceViews();
}

void Engine::publishVoiceViews() noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    for (int k = 0; k < kMaxVoices; ++k)
    {
        const Voice& v = voices[k];
        VoiceView& view = voiceViews[k];
        // An idle voice shows stage 0 and positions of -1; its level and progress keep their last
        // values.
        if (!v.isActive())
        {
            // An idle voice's samples may belong to a map that is freed from now on.
            view.sampleA.store(nullptr, relaxed);
            view.sampleB.store(nullptr, relaxed);
            view.posA.store(-1.0f, relaxed);
            view.posB.store(-1.0f, relaxed);
            view.stage.store(0, relaxed);
            continue;
        }
        view.sampleA.store(v.readerA.sample, relaxed);
        view.sampleB.store(v.readerB.sample, relaxed);
        view.posA.store(v.readerA.viewPosition(), relaxed);
        view.posB.store(v.readerB.viewPosition(), relaxed);
        view.level.store(v.ampEnv.level, relaxed);
        view.progress.store(v.ampEnv.progress(v.ampFrames), relaxed);
        view.stage.store(v.ampEnv.stage, relaxed);
    }
}
} // namespace sg
