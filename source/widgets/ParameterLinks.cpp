/*
 * Keeps sliders and combo boxes in step with their parameters in both directions. Parameter
 * changes come through a finiteAttachment callback into show(), which sets the control; user
 * changes come through the control's listener and go back through the attachment. The `showing`
 * flag marks the first direction, so that a value just received is not written back as if it were
 * a user edit. The parameter and the control must both outlive the link, which holds plain
 * references to them.
 */
#include "widgets/ParameterLinks.h"

#include <cmath>

namespace qzui
{
namespace
{
// The parameter a builder names; its layout always has it.
juce::RangedAudioParameter& parameterOf(juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    // The id must exist in the tree: jassert checks it in debug builds only.
    auto* p = tree.getParameter(id);
    jassert(p != nullptr);
    return *p;
}

// The slider's range in doubles, converting and snapping through the parameter's own range,
// with the ends the slider asks for.
juce::NormalisableRange<double> sliderRange(const juce::NormalisableRange<float>& own)
{
    // Each function owns a copy of the parameter's range, and is mutable because it writes the
    // requested ends into that copy before converting. This keeps any custom mapping or snapping
    // of the parameter in use; values pass through float on the way.
    juce::NormalisableRange<double> r {
        (double) own.start, (double) own.end,
        [range = own](double s, double e, double v) mutable {
            range.start = (float) s;
            range.end = (float) e;
            return (double) range.convertFrom0to1((float) v);
        },
        [range = own](double s, double e, double v) mutable {
            range.start = (float) s;
            range.end = (float) e;
            return (double) range.convertTo0to1((float) v);
        },
        [range = own](double s, double e, double v) mutable {
            range.start = (float) s;
            range.end = (float) e;
            return (double) range.snapToLegalValue((float) v);
        }
    };
    // The functions above do the conversions, but the slider also reads the interval itself, for
    // instance to work out its decimal places.
    r.interval = own.interval;
    r.skew = own.skew;
    r.symmetricSkew = own.symmetricSkew;
    return r;
}
} // namespace

std::unique_ptr<juce::ParameterAttachment> finiteAttachment(juce::RangedAudioParameter& parameter,
                                                            std::function<void(float)> onPlainValue)
{
    return std::make_unique<juce::ParameterAttachment>(parameter, [&parameter, onPlainValue](float plain) {
        // The announced value is replaced by the parameter's current one, and if that is not
        // finite either, the callback is skipped.
        if (!std::isfinite(plain))
            plain = parameter.convertFrom0to1(parameter.getValue());
        if (std::isfinite(plain))
            onPlainValue(plain);
    });
}

SliderLink::SliderLink(juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID, juce::Slider& s)
    : SliderLink(parameterOf(tree, parameterID), s)
{
}

SliderLink::SliderLink(juce::RangedAudioParameter& parameter, juce::Slider& s) : slider(s)
{
    // Both text functions stay on the slider after the link is gone, so the parameter must also
    // outlive their use there.
    slider.valueFromTextFunction = [&parameter](const juce::String& text) {
        return (double) parameter.convertFrom0to1(parameter.getValueForText(text));
    };
    slider.textFromValueFunction = [&parameter](double value) {
        return parameter.getText(parameter.convertTo0to1((float) value), 0);
    };
    slider.setDoubleClickReturnValue(true, parameter.convertFrom0to1(parameter.getDefaultValue()));
    // The range has to be in place before the first value is sent, or the slider would clamp that
    // value to its old range.
    slider.setNormalisableRange(sliderRange(parameter.getNormalisableRange()));

    attachment = finiteAttachment(parameter, [this](float plain) { show(plain); });
    attachment->sendInitialUpdate();
    // setValue notifies nobody when the value is unchanged, so the hook is called by hand to let
    // the slider refresh at least once. The listener is added last, which keeps this set-up from
    // reaching the parameter.
    slider.valueChanged();
    slider.addListener(this);
}

SliderLink::~SliderLink()
{
    slider.removeListener(this);
}

void SliderLink::show(float plain)
{
    const juce::ScopedValueSetter<bool> guard(showing, true);
    // The notification must be synchronous: sliderValueChanged then runs while `showing` is still
    // set. An asynchronous one would arrive after the guard had cleared it and be written back to
    // the parameter.
    slider.setValue(plain, juce::sendNotificationSync);
}

void SliderLink::sliderValueChanged(juce::Slider*)
{
    if (!showing)
        attachment->setValueAsPartOfGesture((float) slider.getValue());
}

void SliderLink::sliderDragStarted(juce::Slider*)
{
    attachment->beginGesture();
}

void SliderLink::sliderDragEnded(juce::Slider*)
{
    attachment->endGesture();
}

ComboLink::ComboLink(juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID, juce::ComboBox& b)
    : box(b), parameter(parameterOf(tree, parameterID))
{
    attachment = finiteAttachment(parameter, [this](float plain) { show(plain); });
    // The box must already hold its items, because show() derives the index from their count.
    attachment->sendInitialUpdate();
    box.addListener(this);
}

ComboLink::~ComboLink()
{
    box.removeListener(this);
}

void ComboLink::show(float plain)
{
    // Spreads the normalised value over the items: with 5 items, 0.5 gives 0.5 * 4, index 2.
    const int index = juce::roundToInt(parameter.convertTo0to1(plain) * (float) (box.getNumItems() - 1));
    if (index == box.getSelectedItemIndex())
        return;
    const juce::ScopedValueSetter<bool> guard(showing, true);
    box.setSelectedItemIndex(index, juce::sendNotificationSync);
}

void ComboLink::comboBoxChanged(juce::ComboBox*)
{
    if (showing)
        return;
    const int items = box.getNumItems();
    // The inverse of show(): index 2 of 5 gives 2 / 4 = 0.5. A single item would divide by zero,
    // so it maps to 0.
    const float normalised = items > 1 ? (float) box.getSelectedItemIndex() / (float) (items - 1) : 0.0f;
    // A choice is one finished edit with no drag around it, so the gesture is begun and ended in
    // this call.
    attachment->setValueAsCompleteGesture(parameter.convertFrom0to1(normalised));
}
} // namespace qzui
