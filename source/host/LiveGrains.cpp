/*
 * Turns recent input into a cloud of short, overlapping, windowed grains and blends it with the
 * dry signal. prepare must size the ring first; until then process returns at once. For each block
 * process derives its settings once, then for each sample records the dry input, advances a phase
 * that triggers spawn, and sums the active grains. The ring, its write position and the voices are
 * shared by these steps, and since only dry input is recorded, the cloud never feeds back into
 * itself.
 */
#include "host/LiveGrains.h"

#include <cmath>

namespace qzd
{
LiveGrains::Inputs LiveGrains::Inputs::fromValues(const qzsg::ParamValue* values) noexcept
{
    Inputs in;
    // The order of this table ties each position in values to its control.
    float* fields[] = { &in.grain, &in.gSize, &in.gDens, &in.gSpray, &in.gPitch, &in.gQuant, &in.gRev, &in.gSpread };
    for (int i = 0; i < 8; ++i)
        if (values[i].isResolved())
            *fields[i] = values[i].get();
    return in;
}

void LiveGrains::prepare(double sampleRate)
{
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    // Rounding up to a power of two lets a mask do the wrapping: at 48000 Hz, 288000 wanted
    // samples become 524288.
    const int wanted = (int) (6.0 * rate);
    ringLen = 1;
    while (ringLen < wanted)
        ringLen <<= 1;
    mask = ringLen - 1;
    ring.setSize(2, ringLen);
    ring.clear();
    writePos = 0;
    phase = 0.0;
    for (auto& g : voices)
        g = {};
}

LiveGrains::P LiveGrains::settings(const Inputs& in) const noexcept
{
    P p;
    p.wet = juce::jlimit(0.0, 1.0, (double) in.grain);
    const double density = juce::jlimit(0.5, 200.0, (double) in.gDens);
    p.phaseStep = density / rate;
    int length = (int) ((double) in.gSize * 0.001 * rate);
    p.length = length < 256 ? 256 : std::min(length, (int) (2.0 * rate));
    // Compensates for overlap: density 24 at 90 ms means 2.16 grains at once, so a factor of about
    // 0.68. The floor of 1 keeps a sparse cloud from being boosted.
    p.norm = 1.0 / std::sqrt(std::max(1.0, (double) in.gDens * (double) in.gSize * 0.001));
    p.pitch = in.gPitch;
    p.pitchAmount = juce::jlimit(0.0, 1.0, p.pitch / 24.0);
    // Only a pitch range above 12 admits the table's last step, 24.
    p.tableSize = p.pitch > 12.0 ? 5 : 4;
    p.quantised = in.gQuant > 0.5f;
    p.reverse = in.gRev;
    p.spray = juce::jlimit(0.0, 1.5, (double) in.gSpray);
    p.spread = juce::jlimit(0.0, 1.0, (double) in.gSpread);
    return p;
}

void LiveGrains::record(const float* left, const float* right, int n) noexcept
{
    auto* ringL = ring.getWritePointer(0);
    auto* ringR = ring.getWritePointer(1);
    for (int j = 0; j < n; ++j)
    {
        ringL[writePos] = left[j];
        ringR[writePos] = right[j];
        writePos = (writePos + 1) & mask;
    }
}

void LiveGrains::spawn(const P& p) noexcept
{
    Grain* g = nullptr;
    for (auto& v : voices)
        if (!v.active)
        {
            g = &v;
            break;
        }
    if (g == nullptr)
        return;

    // The draw order is fixed: pitch, quantised step, direction, distance, pan.
    double semis = 0.0;
    if (p.pitch > 0.01)
    {
        const double r1 = random.nextFloat();
        // Here the pitch amount is a chance: at pitch 12 about half the grains take a table step
        // and the rest stay unshifted.
        if (p.quantised)
            semis = p.pitchAmount > r1 ? quantisedSteps[random.nextInt(p.tableSize)] : 0;
        else
            semis = (2.0 * r1 - 1.0) * p.pitch;
    }
    const double ratio = std::pow(2.0, semis / 12.0);
    const bool reversed = p.reverse > (double) random.nextFloat();
    const double r3 = random.nextFloat();

    double back = r3 * p.spray * rate + 64.0;
    // A forward grain pitched up gains on the write position; at ratio 2 it gains its whole
    // length, so it starts that much further back.
    if (!reversed)
        back += std::max(0.0, (ratio - 1.0) * p.length);
    // The cap keeps the grain's travel inside the ring. If under 64 samples remain, no grain
    // starts and the voice stays free.
    back = std::min(back, (double) ringLen - 64.0 - ratio * p.length);
    if (back < 64.0)
        return;

    g->active = true;
    g->age = 0;
    g->length = p.length;
    g->pos = (double) writePos - back + 4.0 * ringLen;
    g->step = reversed ? -ratio : ratio;

    const double r4 = random.nextFloat();
    const double angle = (1.0 + (2.0 * r4 - 1.0) * p.spread) * juce::MathConstants<double>::pi / 4.0;
    g->gainL = (float) (1.4142 * std::cos(angle));
    g->gainR = (float) (1.4142 * std::sin(angle));
}

void LiveGrains::process(float* left, float* right, int n, const Inputs& in) noexcept
{
    if (ringLen < 2 || n <= 0)
        return;
    const P p = settings(in);

    bool anyActive = false;
    for (const auto& g : voices)
        anyActive = anyActive || g.active;
    // With nothing sounding, recording alone keeps the past ready for when the cloud is turned up.
    if (!anyActive && p.wet < 0.001)
    {
        record(left, right, n);
        return;
    }

    auto* ringL = ring.getWritePointer(0);
    auto* ringR = ring.getWritePointer(1);
    const double twoPi = juce::MathConstants<double>::twoPi;
    for (int j = 0; j < n; ++j)
    {
        const float dryL = left[j], dryR = right[j];
        ringL[writePos] = dryL;
        ringR[writePos] = dryR;

        phase += p.phaseStep;
        if (phase >= 1.0)
        {
            // With the cloud turned down the phase still wraps, so no backlog of grains bursts out
            // later; grains already active play to their end.
            if (p.wet >= 0.001)
                while (phase >= 1.0)
                {
                    phase -= 1.0;
                    spawn(p);
                }
            else
                while (phase >= 1.0)
                    phase -= 1.0;
        }

        double cloudL = 0.0, cloudR = 0.0;
        for (auto& g : voices)
        {
            if (!g.active)
                continue;
            // The window is zero at age 0 and one halfway, so grains start and end without clicks.
            const double window = 0.5 - 0.5 * std::cos(twoPi * g.age / g.length);
            const double i0 = std::floor(g.pos);
            const double f = g.pos - i0;
            const auto a = (int) ((int64_t) i0 & mask);
            const int b = (a + 1) & mask;
            const double sL = ringL[a] + f * (ringL[b] - ringL[a]);
            const double sR = ringR[a] + f * (ringR[b] - ringR[a]);
            cloudL += window * sL * g.gainL;
            cloudR += window * sR * g.gainR;
            g.pos += g.step;
            if (++g.age >= g.length)
                g.active = false;
        }

        left[j] = (float) (dryL + p.wet * (cloudL * p.norm - dryL));
        right[j] = (float) (dryR + p.wet * (cloudR * p.norm - dryR));
        writePos = (writePos + 1) & mask;
    }
}
} // namespace qzd
