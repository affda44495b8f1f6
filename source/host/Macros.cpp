// The eight macros: their candidate parameters by kind, resolving targets by identity, the
// editor's target choice, the last-touched parameter, the audio thread's step and the
// notifications that the timer sends for it.
#include "host/QZDornaProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::String labelSeparator = juce::String::fromUTF8("  \xc2\xb7  ");
constexpr int labelNameLength = 60;

juce::String targetLabel(int kind, const juce::AudioProcessorParameter& p)
{
    return QZDornaProcessor::kindName(kind) + labelSeparator + p.getName(labelNameLength);
}

juce::Array<juce::AudioProcessorParameter*> allOf(const juce::AudioProcessor& processor)
{
    juce::Array<juce::AudioProcessorParameter*> list;
    for (auto* p : processor.getParameters())
        list.add(p);
    return list;
}
} // namespace

juce::String QZDornaProcessor::kindName(int kind)
{
    switch (kind)
    {
        case kindSorvel: return "Sorvel";
        case kindLaneB: return "Strumento B";
        case kindHost: return "QZ-Dorna";
        case kindLaneA: return "Strumento A";
        default: return {};
    }
}

// Builds the string that setTarget stores as a pid and findParam compares against. The fallback is
// positional: a parameter at index 7 without an identifier becomes "#7", so such a target follows
// the position, not the parameter, if the order changes.
juce::String QZDornaProcessor::paramIdentity(const juce::AudioProcessorParameter& p)
{
    if (auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*>(&p))
        if (hosted->getParameterID().isNotEmpty())
            return hosted->getParameterID();
    return "#" + juce::String(p.getParameterIndex());
}

// Collects the parameters a target of this kind may point to; an instrument that is not loaded
// gives an empty list. The array is built anew on each call, which allocates, so the audio step
// works from the pointers kept in the targets instead.
juce::Array<juce::AudioProcessorParameter*> QZDornaProcessor::paramsOf(int kind) const
{
    switch (kind)
    {
        case kindSorvel:
            return sorvel != nullptr ? allOf(*sorvel) : juce::Array<juce::AudioProcessorParameter*>();
        case kindLaneA:
        case kindLaneB:
        {
            // The kind values do not follow slot order (lane A is 4, lane B is 2), so the slot is
            // chosen by comparison, not by arithmetic.
            const auto& slot = slots[kind == kindLaneA ? 0 : 1];
            return slot.instance != nullptr ? allOf(*slot.instance) : juce::Array<juce::AudioProcessorParameter*>();
        }
        case kindHost:
        {
            juce::Array<juce::AudioProcessorParameter*> list;
            const auto& own = getParameters();
            // Parameters at or past ownParamCount are not offered; lastTouched applies the same
            // limit.
            for (int i = 0; i < ownParamCount && i < own.size(); ++i)
            {
                auto* p = own[i];
                if (p == nullptr || !p->isAutomatable())
                    continue;
                // A macro knob is no candidate, so one macro cannot drive another or itself.
                if (std::find(macroParams.begin(), macroParams.end(), p) != macroParams.end())
                    continue;
                list.add(p);
            }
            return list;
        }
        default:
            return {};
    }
}

juce::AudioProcessorParameter* QZDornaProcessor::findParam(int kind, const juce::String& pid) const
{
    if (pid.isEmpty())
        return nullptr;
    for (auto* p : paramsOf(kind))
        if (p != nullptr && paramIdentity(*p) == pid)
            return p;
    return nullptr;
}

// Looks every stored identity up again and refreshes the cached pointers. Passing kindNone means
// all kinds; any other value limits the lookup to targets of that kind.
void QZDornaProcessor::resolveTargets(int kind)
{
    for (auto& macro : macros)
    {
        for (auto& t : macro.targets)
        {
            if (t.kind == kindNone || (kind != kindNone && kind != t.kind))
                continue;
            // A parameter that is not found leaves a null pointer, but kind, pid and label stay,
            // so a later call can reconnect the target once its instrument is back. setTarget, by
            // contrast, empties a target it cannot find.
            t.param = findParam(t.kind, t.pid);
            if (t.param != nullptr)
                t.label = targetLabel(t.kind, *t.param);
        }
    }
    // Every macro is reset, whatever kind was asked for, so newly found parameters take their
    // knob's position without the knob having to move.
    for (auto& macro : macros)
        macro.last = -2.0f;
}

void QZDornaProcessor::setTarget(int macro, int target, int kind, const juce::String& pid)
{
    if (macro < 0 || macro >= numMacros || target < 0 || target >= targetsPerMacro)
        return;
    {
        // While this is held, applyMacros fails its try-lock and leaves out the macros for that
        // block; it never sees a half-written target.
        const juce::SpinLock::ScopedLockType sl(macroLock);
        auto& m = macros[(size_t) macro];
        auto& t = m.targets[(size_t) target];
        t.kind = kind;
        t.pid = pid;
        // A new target starts with the full range; the limits of the one it replaces are not
        // carried over.
        t.lo = 0.0f;
        t.hi = 1.0f;
        t.param = findParam(kind, pid);
        if (t.param != nullptr)
            t.label = targetLabel(kind, *t.param);
        else
        {
            // A pid that paramsOf does not list, such as a macro knob's, ends as an empty target.
            t.label = {};
            t.kind = kindNone;
            t.pid = {};
        }
        m.last = -2.0f;
    }
    // Counted after the lock is released, when the target is complete, and also when the target
    // ended up empty.
    ++targetsCounter;
}

QZDornaProcessor::Touched QZDornaProcessor::lastTouched() const
{
    Touched result;
    const int kind = touchedKind.load();
    const int index = touchedIndex.load();
    juce::Array<juce::AudioProcessorParameter*> list;
    switch (kind)
    {
        case kindSorvel:
            list = paramsOf(kindSorvel);
            break;
        case kindLaneA:
        case kindLaneB:
            list = paramsOf(kind);
            break;
        case kindHost:
            if (index >= ownParamCount)
                return result;
            // The index is a position in the full list. paramsOf(kindHost) leaves entries out, so
            // the same index there could name a different parameter.
            list = allOf(*this);
            break;
        default:
            return result;
    }
    if (index < 0 || index >= list.size() || list[index] == nullptr)
        return result;
    auto* p = list[index];
    result.kind = kind;
    result.pid = paramIdentity(*p);
    result.label = targetLabel(kind, *p);
    return result;
}

// Runs before the lanes and the Sorvel instrument render, so they play with the new values. It
// only tries the lock: if another thread is editing targets, the knobs are compared again in the
// next block.
void QZDornaProcessor::applyMacros(bool lockedA, bool lockedB) noexcept
{
    const juce::SpinLock::ScopedTryLockType tl(macroLock);
    if (!tl.isLocked())
        return;

    for (size_t m = 0; m < macros.size(); ++m)
    {
        auto* knob = macroParams[m];
        if (knob == nullptr)
            continue;
        auto& macro = macros[m];
        const float v = knob->get();
        // A knob at rest writes nothing, which leaves its targets free to be moved by other means
        // until it turns again.
        if (v == macro.last || !std::isfinite(v))
            continue;

        bool skipped = false;
        for (auto& t : macro.targets)
        {
            if (t.param == nullptr || t.kind == kindNone)
                continue;
            // lo may lie above hi, which reverses the travel: with lo 0.8, hi 0.2 and the knob at
            // 0.25 the result is 0.8 - 0.6 * 0.25 = 0.65.
            const float value = juce::jlimit(0.0f, 1.0f, t.lo + (t.hi - t.lo) * v);
            switch (t.kind)
            {
                case kindLaneA:
                case kindLaneB:
                {
                    // An instrument target is set only while this block holds its slot's
                    // lock, so it never reaches an instance being swapped, and never while a
                    // capture records the instrument, whose sound must not change in a take.
                    const int lane = t.kind == kindLaneA ? 0 : 1;
                    if ((lane == 0 ? lockedA : lockedB) && !slots[(size_t) lane].busy.load())
                        t.param->setValue(value);
                    else
                        skipped = true;
                    break;
                }
                case kindSorvel:
                {
                    // The instrument reads the parameter's own value, so it plays the new
                    // value in this block. Listeners are told by the timer: their list is
                    // guarded by a lock this thread must not wait for.
                    const qzd::ForwardGuard guard;
                    t.param->setValue(value);
                    t.dirty.store(true);
                    break;
                }
                default:
                    t.param->setValue(value);
                    t.dirty.store(true);
                    break;
            }
        }
        // If a lane target had to wait, last keeps its old value and the whole macro is applied
        // again next block, including the targets already set.
        if (!skipped)
            macro.last = v;
    }
}

void QZDornaProcessor::notifyDirtyTargets()
{
    for (auto& macro : macros)
    {
        for (auto& t : macro.targets)
        {
            // The flag is cleared before the value is read. A change made by the audio thread in
            // between raises it again for the next tick, so the final value is always reported;
            // several changes within one tick become one message.
            if (!t.dirty.exchange(false) || t.param == nullptr)
                continue;
            const float value = t.param->getValue();
            if (t.kind == kindHost)
                t.param->sendValueChangedMessageToListeners(value);
            else if (t.kind == kindSorvel)
            {
                // The instrument's own listeners (its value cells among them) first, under the
                // guard so the change is not echoed; then the host's mirror of the parameter.
                {
                    const qzd::ForwardGuard guard;
                    t.param->sendValueChangedMessageToListeners(value);
                }
                // createForwards adds the mirrors in the instrument's own parameter order, so this
                // index also finds the matching mirror.
                const int index = t.param->getParameterIndex();
                if (index >= 0 && index < (int) forwards.size() && forwards[(size_t) index] != nullptr)
                    forwards[(size_t) index]->sendValueChangedMessageToListeners(value);
            }
        }
    }
}
