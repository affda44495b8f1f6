// The instrument's whole state as one binary block: the parameter tree with the MIDI-controller
// map and the program, plus the child "EXTRA". A block is checked and cleaned completely before
// anything is applied, so a bad block changes nothing and a usable one restores cleanly.
#include "sorvel/SorvelProcessor.h"

#include "platform/SafeXml.h"
#include "sorvel/OverrideText.h"

#include <cmath>

namespace
{
const juce::Identifier programId { "program" };
const juce::Identifier midiMapId { "midimap" };
const juce::Identifier extraId { "EXTRA" };
const juce::Identifier paramTag { "PARAM" };
const juce::Identifier idProp { "id" };
const juce::Identifier valueProp { "value" };
constexpr int programWhenAbsent = 16; // the preset whose values are the defaults

// The normalised value whose plain value is exactly `plain`, when one lies within a few steps
// of the range's own conversion; skewed ranges do not always convert back and forth exactly,
// and a restored state must save exactly as it was saved.
float exactNormalised(const juce::RangedAudioParameter& p, float plain)
{
    const float first = p.convertTo0to1(plain);
    float up = first, down = first;
    for (int step = 0; step < 16; ++step)
    {
        if (p.convertFrom0to1(up) == plain)
            return up;
        if (p.convertFrom0to1(down) == plain)
            return down;
        up = std::nextafter(up, 1.0f);
        down = std::nextafter(down, 0.0f);
    }
    return first;
}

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
} // namespace

void QZSorvelProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // "program" then "midimap", whatever the live tree holds, so equal states save equal bytes.
    auto state = apvts.copyState();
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

    // The cleaned tree: the root's properties, and one finite value for each known parameter.
    juce::ValueTree tree(apvts.state.getType());
    tree.copyPropertiesFrom(incoming, nullptr);
    tree.removeProperty(programId, nullptr); // held in currentProgram, written into each saved copy
    for (const auto& child : incoming)
    {
        if (!child.hasType(paramTag))
            continue;
        const auto id = child.getProperty(idProp).toString();
        if (id.isEmpty() || apvts.getParameter(id) == nullptr || tree.getChildWithProperty(idProp, id).isValid())
            continue;
        double value = 0.0;
        if (!finiteNumber(child.getProperty(valueProp), value))
            continue;
        tree.appendChild(juce::ValueTree(paramTag, { { idProp, id }, { valueProp, value } }), nullptr);
    }

    // A parameter the block does not name returns to its default.
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
            if (!tree.getChildWithProperty(idProp, ranged->getParameterID()).isValid())
                tree.appendChild(juce::ValueTree(paramTag, { { idProp, ranged->getParameterID() },
                                                             { valueProp, ranged->convertFrom0to1(ranged->getDefaultValue()) } }),
                                 nullptr);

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
    apvts.replaceState(tree);
    for (const auto& child : tree)
        if (auto* p = apvts.getParameter(child.getProperty(idProp).toString()))
        {
            // The tree skips a value whose rounded form it already holds, and a switch keeps the
            // raw value it was given (0.46 is "off"), so the normalised values are compared.
            const auto wanted = (float) (double) child.getProperty(valueProp);
            if (const float exact = exactNormalised(*p, wanted); p->getValue() != exact)
                p->setValueNotifyingHost(exact);
        }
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
