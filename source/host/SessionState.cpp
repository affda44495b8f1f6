// Saving and restoring the whole session as the value tree "QZDorna" in binary XML: the host's
// own parameters, the Sorvel instrument's state, both lanes' instruments with their states,
// the macros and the editor's values. Lane restores run later, on the message thread.
#include "host/QZDornaProcessor.h"

#include "host/HostThreadLock.h"
#include "host/RestoreGuard.h"
#include "platform/SafeXml.h"
#include "sorvel/SavedValues.h"

#include <cmath>
#include <limits>

namespace
{
const juce::Identifier rootType { "QZDorna" };
const juce::Identifier paramsType { "Params" };
const juce::Identifier switchesType { "Switches" }; // inside "Params": switches' own values
const juce::Identifier macrosType { "Macros" };
const juce::Identifier macroType { "M" };
const juce::Identifier targetType { "T" };
const juce::Identifier laneTypes[] { "A", "B" };
constexpr int sessionVersion = 2;
constexpr int lastPage = 4;
constexpr int lastEq = 2;

juce::String base64Of(const juce::MemoryBlock& block)
{
    return block.toBase64Encoding();
}

juce::MemoryBlock fromBase64(const juce::String& text)
{
    juce::MemoryBlock block;
    qzd::decodeBase64Block(text, block); // a declared size the text cannot fill is refused, not allocated
    return block;
}

// A number from the session, or nothing when it is absent, not finite (JUCE reads "nan" and
// "inf" as numbers) or beyond what a float holds.
bool finiteProperty(const juce::ValueTree& tree, const juce::Identifier& key, float& out)
{
    if (!tree.hasProperty(key))
        return false;
    const auto value = (double) tree.getProperty(key);
    if (!std::isfinite(value) || std::abs(value) > (double) std::numeric_limits<float>::max())
        return false;
    out = (float) value;
    return true;
}

float rangeEnd(const juce::ValueTree& target, const char* key, float absent)
{
    float value = absent;
    finiteProperty(target, key, value);
    return juce::jlimit(0.0f, 1.0f, value);
}

int clampedInt(const juce::ValueTree& tree, const char* key, int last)
{
    return juce::jlimit(0, last, (int) tree.getProperty(key, 0));
}

// The value a parameter holds: a float parameter keeps its plain value, which a trip through
// the normalised value would round.
float plainValueOf(juce::RangedAudioParameter& p)
{
    if (auto* f = dynamic_cast<juce::AudioParameterFloat*>(&p))
        return f->get();
    return p.convertFrom0to1(p.getValue());
}

} // namespace

//==============================================================================
void QZDornaProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // A host may save from a thread of its own. What a save reads and does not find in atomics
    // (the lanes' instances, loads and kept records, the macros' names and targets) is changed
    // on the message thread, or by the host's own restore, so such a save keeps the message
    // thread out for its length.
    const qzd::HostThreadLock messageThreadHeld;
    if (!messageThreadHeld.gained())
    {
        destData.reset(); // the host is stopping the thread that asked: no half-read session
        return;
    }
    juce::ValueTree root(rootType);
    root.setProperty("version", sessionVersion, nullptr);

    // Plain values, as earlier versions read them; a switch whose own value is not its plain one
    // also has that value in "Switches", so it restores exactly. A value that is not finite is
    // never written (the parameters keep finite values; the number writer cannot take one).
    juce::ValueTree params(paramsType), switches(switchesType);
    const auto& own = getParameters();
    for (int i = 0; i < ownParamCount && i < own.size(); ++i)
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*>(own[i]))
        {
            if (const float plain = plainValueOf(*p); std::isfinite(plain))
                params.setProperty(p->getParameterID(), (double) plain, nullptr);
            if (const auto value = qzsg::switchValueBeyondPlain(*p))
                switches.setProperty(p->getParameterID(), (double) *value, nullptr);
        }
    if (switches.getNumProperties() > 0)
        params.appendChild(switches, nullptr);
    root.appendChild(params, nullptr);

    juce::MemoryBlock sorvelState;
    sorvel->getStateInformation(sorvelState);
    root.setProperty("sorvel", base64Of(sorvelState), nullptr);

    for (int lane = 0; lane < numLanes; ++lane)
        root.appendChild(laneRecord(lane), nullptr);

    juce::ValueTree macroList(macrosType);
    for (const auto& macro : macros)
    {
        juce::ValueTree m(macroType);
        m.setProperty("name", macro.name, nullptr);
        for (const auto& t : macro.targets)
            m.appendChild(juce::ValueTree(targetType, { { "src", t.kind },
                                                        { "pid", t.pid },
                                                        { "name", t.label },
                                                        { "lo", (double) t.lo },
                                                        { "hi", (double) t.hi } }),
                          nullptr);
        macroList.appendChild(m, nullptr);
    }
    root.appendChild(macroList, nullptr);

    root.setProperty("page", page.load(), nullptr);
    root.setProperty("eq", shownEq.load(), nullptr);
    root.setProperty("macro", selectedMacro.load(), nullptr);
    root.setProperty("preset", presetName, nullptr);

    destData.reset();
    if (auto xml = root.createXml())
        copyXmlToBinary(*xml, destData);
}

// What a lane saves: the instrument it is loading or holds, else the record of a restore
// that did not load, unchanged, else nothing.
juce::ValueTree QZDornaProcessor::laneRecord(int lane)
{
    juce::ValueTree child(laneTypes[lane]);
    auto& slot = slots[(size_t) lane];
    const juce::PluginDescription* d = slot.loading ? &slot.pendingDesc
                                       : slot.instance != nullptr ? &slot.desc
                                                                  : nullptr;
    if (d != nullptr)
    {
        if (auto xml = d->createXml())
            child.setProperty("desc", xml->toString(), nullptr);
        child.setProperty("state", base64Of(slot.getState()), nullptr);
    }
    else if (const auto& kept = keptRecord[(size_t) lane]; kept.held)
    {
        if (kept.hasDesc)
            child.setProperty("desc", kept.desc, nullptr);
        if (kept.hasState)
            child.setProperty("state", kept.state, nullptr);
    }
    return child;
}

//==============================================================================
void QZDornaProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    auto xml = qzd::xmlFromBinarySafely(data, sizeInBytes);
    if (xml == nullptr)
        return;
    const auto root = juce::ValueTree::fromXml(*xml);
    if (!root.isValid() || root.getType() != rootType)
        return;
    const int version = root.getProperty("version", 1);

    restoreParameters(root.getChildWithName(paramsType));

    const auto sorvelState = fromBase64(root.getProperty("sorvel").toString());
    if (sorvelState.getSize() > 0)
        sorvel->setStateInformation(sorvelState.getData(), (int) sorvelState.getSize());
    sorvelUsesSlots();

    restoreMacros(root.getChildWithName(macrosType));

    page.store(clampedInt(root, "page", lastPage));
    shownEq.store(clampedInt(root, "eq", lastEq));
    selectedMacro.store(clampedInt(root, "macro", numMacros - 1));
    presetName = root.getProperty("preset").toString();

    for (int lane = 0; lane < numLanes; ++lane)
    {
        if (lane == 0 && version < 2)
            continue;
        const auto child = root.getChildWithName(laneTypes[lane]);
        KeptRecord record;
        record.held = true;
        record.hasDesc = child.hasProperty("desc");
        record.desc = child.getProperty("desc").toString();
        record.hasState = child.hasProperty("state");
        record.state = child.getProperty("state").toString();

        std::weak_ptr<bool> weakAlive = alive;
        auto restore = [this, weakAlive, lane, record]
        {
            if (!weakAlive.expired())
                restoreLane(lane, record);
        };
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        if (mm != nullptr && mm->isThisTheMessageThread())
            restore();
        else
            juce::MessageManager::callAsync(std::move(restore));
    }
}

void QZDornaProcessor::restoreParameters(const juce::ValueTree& params)
{
    const auto switches = params.getChildWithName(switchesType);
    const auto& own = getParameters();
    for (int i = 0; i < ownParamCount && i < own.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(own[i]);
        float value = 0.0f, switchValue = 0.0f;
        // A value that is not a number keeps the parameter where it is.
        if (p == nullptr || !finiteProperty(params, p->getParameterID(), value))
            continue;
        juce::Optional<float> saved;
        if (finiteProperty(switches, p->getParameterID(), switchValue))
            saved = switchValue;
        p->setValueNotifyingHost(qzsg::normalisedToRestore(*p, value, saved));
    }
}

void QZDornaProcessor::restoreMacros(const juce::ValueTree& list)
{
    {
        const juce::SpinLock::ScopedLockType sl(macroLock);
        for (int m = 0; m < numMacros; ++m)
        {
            const auto saved = list.getChild(m);
            auto& macro = macros[(size_t) m];
            macro.name = saved.isValid() && saved.hasProperty("name") ? saved.getProperty("name").toString()
                                                                      : "MACRO " + juce::String(m + 1);
            for (int t = 0; t < targetsPerMacro; ++t)
            {
                const auto target = saved.getChild(t);
                auto& to = macro.targets[(size_t) t];
                to.kind = target.getProperty("src", 0);
                to.pid = target.getProperty("pid").toString();
                to.label = target.getProperty("name").toString();
                to.lo = rangeEnd(target, "lo", 0.0f);
                to.hi = rangeEnd(target, "hi", 1.0f);
                to.param = nullptr;
            }
        }
        resolveTargets(kindNone);
    }
    ++targetsCounter;
}

//==============================================================================
// Message thread. Brings a lane to its saved record. A description is restored only when the
// slot's own load would accept it; one that brought an earlier run down while it was being
// restored is blacklisted instead. A lane that does not load keeps the record for the next save.
void QZDornaProcessor::restoreLane(int lane, const KeptRecord& record)
{
    auto& slot = slots[(size_t) lane];
    if (record.desc.isEmpty())
    {
        keptRecord[(size_t) lane] = {};
        if (slot.loading || slot.instance != nullptr)
            unloadSlot(lane);
        return;
    }

    juce::PluginDescription d;
    if (auto xml = qzd::parseXmlSafely(record.desc))
        d.loadFromXml(*xml);
    if (d.fileOrIdentifier.isEmpty())
    {
        if (slot.instance == nullptr && !slot.loading)
            keptRecord[(size_t) lane] = record;
        return;
    }

    const auto state = fromBase64(record.state);
    if (!slot.loading && slot.instance != nullptr && slot.desc.fileOrIdentifier == d.fileOrIdentifier)
    {
        keptRecord[(size_t) lane] = {};
        if (state.getSize() > 0 && qzd::InstrumentSlot::canTakeState(state))
        {
            {
                const juce::ScopedLock sl(slot.lock);
                slot.instance->setStateInformation(state.getData(), (int) state.getSize());
            }
            ++slot.swapCount;
        }
        return;
    }

    qzd::restoreGuard::blacklistLeftovers(*catalog);
    auto refusal = qzd::InstrumentSlot::refusalFor(d);
    if (qzd::restoreGuard::crashedWhileRestoring(d.fileOrIdentifier))
        refusal = juce::String::fromUTF8("ha fatto chiudere il programma durante il ripristino, ora \xc3\xa8 escluso");
    if (refusal.isNotEmpty())
    {
        // The lane keeps what it has; an empty lane keeps the saved record.
        if (slot.instance == nullptr && !slot.loading)
            keptRecord[(size_t) lane] = record;
        slot.status = "Non riesco a caricare " + d.name + ": " + refusal;
        ++statusCounter;
        return;
    }

    keptRecord[(size_t) lane] = record;
    startLoad(lane, d, state, true);
}
