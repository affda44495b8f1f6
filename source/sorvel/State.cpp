// The instrument's whole state as one binary block: the parameter tree with the MIDI-controller
// map and the program, plus the child "EXTRA". A block is checked and cleaned completely before
// anything is applied, so a bad block changes nothing and a usable one restores cleanly.
#include "sorvel/SorvelProcessor.h"

#include "platform/SafeXml.h"
#include "sorvel/OverrideText.h"
#include "sorvel/SavedValues.h"

#include <cmath>

namespace
{
const juce::Identifier programId { "program" };
const juce::Identifier midiMapId { "midimap" };
const juce::Identifier extraId { "EXTRA" };
const juce::Identifier paramTag { "PARAM" };
const juce::Identifier idProp { "id" };
const juce::Identifier valueProp { "value" };
const juce::Identifier switchProp { "norm" }; // a switch's own value beside its plain one
constexpr int programWhenAbsent = 16; // the preset whose values are the defaults

// A parameter value from a block: a number, or a text that reads fully as a finite number.
bool finiteNumber(const juce::var& v, double& out)
{
    if (v.isString())
    {
        const auto text = v.toString().trim();
        return text.isNotEmpty() && qzsg::readDecimal(text, out) && std::isfinite(out);
    }
    if (!(v.isDouble() || v.isInt() || v.isInt64() || v.isBool()))
        return false;
    out = (double) v;
    return std::isfinite(out);
}

juce::Optional<float> savedSwitchValue(const juce::ValueTree& param)
{
    double v = 0.0;
    if (!param.hasProperty(switchProp) || !finiteNumber(param.getProperty(switchProp), v))
        return juce::nullopt;
    return (float) v;
}
} // namespace

juce::ValueTree QZSorvelProcessor::parameterTreeToSave()
{
    auto state = apvts.copyState();
    for (auto child : state)
    {
        if (!child.hasType(paramTag))
            continue;
        child.removeProperty(switchProp, nullptr);
        auto* p = apvts.getParameter(child.getProperty(idProp).toString());
        if (p == nullptr)
            continue;
        // The tree may hold a value its parameter refused (a tree applied from outside); the
        // parameter's own value is the one in force.
        double v = 0.0;
        if (!finiteNumber(child.getProperty(valueProp), v))
            child.setProperty(valueProp, p->convertFrom0to1(p->getValue()), nullptr);
        if (const auto own = qzsg::switchValueBeyondPlain(*p))
            child.setProperty(switchProp, (double) *own, nullptr);
    }
    return state;
}

void QZSorvelProcessor::applyParameterTree(const juce::ValueTree& incoming)
{
    // The cleaned tree: the root's properties, and one finite value within its range for each
    // known parameter.
    juce::ValueTree tree(apvts.state.getType());
    tree.copyPropertiesFrom(incoming, nullptr);
    tree.removeProperty(programId, nullptr); // held in currentProgram, written into each saved copy
    std::vector<juce::Optional<float>> switchValues;
    for (const auto& child : incoming)
    {
        if (!child.hasType(paramTag))
            continue;
        const auto id = child.getProperty(idProp).toString();
        auto* p = id.isEmpty() ? nullptr : apvts.getParameter(id);
        if (p == nullptr || tree.getChildWithProperty(idProp, id).isValid())
            continue;
        double value = 0.0;
        if (!finiteNumber(child.getProperty(valueProp), value))
            continue;
        const auto& range = p->getNormalisableRange();
        value = juce::jlimit((double) range.start, (double) range.end, value);
        tree.appendChild(juce::ValueTree(paramTag, { { idProp, id }, { valueProp, value } }), nullptr);
        switchValues.push_back(savedSwitchValue(child));
    }

    // A parameter the tree does not name returns to its default.
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
            if (!tree.getChildWithProperty(idProp, ranged->getParameterID()).isValid())
            {
                tree.appendChild(juce::ValueTree(paramTag, { { idProp, ranged->getParameterID() },
                                                             { valueProp, ranged->convertFrom0to1(ranged->getDefaultValue()) } }),
                                 nullptr);
                switchValues.push_back(juce::nullopt);
            }

    apvts.replaceState(tree);
    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        const auto child = tree.getChild(i);
        if (auto* p = apvts.getParameter(child.getProperty(idProp).toString()))
        {
            // The tree skips a value whose rounded form it already holds, and a switch keeps the
            // raw value it was given (0.46 is "off"), so the normalised values are compared.
            const auto wanted = (float) (double) child.getProperty(valueProp);
            if (const float exact = qzsg::normalisedToRestore(*p, wanted, switchValues[(size_t) i]); p->getValue() != exact)
                p->setValueNotifyingHost(exact);
        }
    }
}

void QZSorvelProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // "program" then "midimap", whatever the live tree holds, so equal states save equal bytes.
    auto state = parameterTreeToSave();
    state.removeProperty(programId, nullptr);
    state.removeProperty(midiMapId, nullptr);
    if (programSaved.load())
        state.setProperty(programId, currentProgram.load(), nullptr);

    juce::StringArray entries;
    const auto& params = getParameters();
    for (int cc = 0; cc < 128; ++cc)
    {
        const int p = ccMap[cc].load();
        if (p >= 0 && p < params.size())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(params[p]))
                entries.add(juce::String(cc) + ":" + ranged->getParameterID());
    }
    state.setProperty(midiMapId, entries.joinIntoString(";"), nullptr);

    const auto oldExtra = state.getChildWithName(extraId);
    if (oldExtra.isValid())
        state.removeChild(oldExtra, nullptr);
    state.appendChild(extraState(), nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary(*xml, destData);
}

void QZSorvelProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const auto xml = qzd::xmlFromBinarySafely(data, sizeInBytes);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase(apvts.state.getType().toString()))
        return;
    const auto incoming = juce::ValueTree::fromXml(*xml);
    if (!incoming.isValid())
        return;

    int program = programWhenAbsent;
    const bool namesProgram = incoming.hasProperty(programId);
    if (namesProgram)
        program = juce::jlimit(0, getNumPrograms() - 1, qzsg::leadingInteger(incoming.getProperty(programId).toString()));

    const bool hasMidiMap = incoming.hasProperty(midiMapId);
    int mapped[128];
    std::fill(std::begin(mapped), std::end(mapped), -1);
    if (hasMidiMap)
        for (const auto& piece : qzsg::splitAll(incoming.getProperty(midiMapId).toString(), ';'))
        {
            const int colon = piece.indexOfChar(':');
            const int cc = qzsg::leadingInteger(colon < 0 ? piece : piece.substring(0, colon));
            const int p = colon < 0 ? -1 : parameterIndex(piece.substring(colon + 1));
            if (p >= 0 && cc >= 0 && cc < 128)
                mapped[cc] = p;
        }

    applyExtraState(incoming.getChildWithName(extraId));
    applyParameterTree(incoming);
    currentProgram = program;
    programSaved = namesProgram;
    if (hasMidiMap)
    {
        for (int cc = 0; cc < 128; ++cc)
            ccMap[cc] = mapped[cc];
        ++learnCounter;
    }
    else
    {
        resetMidiMap();
    }
}
