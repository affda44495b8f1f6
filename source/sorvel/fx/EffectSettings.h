/*
 * Gathers the settings types of all stages in one struct, which EffectParams fills and EffectChain
 * hands out stage by stage.
 */
#pragma once
// The settings of every stage of the effect chain for one block, as plain values.
#include "sorvel/fx/Abyss.h"
#include "sorvel/fx/AntiHiss.h"
#include "sorvel/fx/Delay.h"
#include "sorvel/fx/Distortion.h"
#include "sorvel/fx/Echo.h"
#include "sorvel/fx/Glitch.h"
#include "sorvel/fx/LoFi.h"
#include "sorvel/fx/OutputStage.h"
#include "sorvel/fx/StereoChorus.h"
#include "sorvel/fx/TapeStop.h"
#include "sorvel/fx/Tone.h"
#include "sorvel/fx/Tremolo.h"
#include "sorvel/fx/Verbity2.h"

namespace qzsg
{
// A default-constructed object takes each stage's own initial values, which EffectChain uses when
// no tree is bound. Members are picked by name, so their order does not set the processing order.
struct EffectSettings
{
    sg::Glitch::Settings glitch;
    sg::Distortion::Settings distortion;
    sg::Tremolo::Settings tremolo;
    aw::StereoChorus::Settings chorus;
    sg::Echo::Settings echo;
    sg::Delay::Settings delay;
    aw::Verbity2::Settings reverb;
    sg::Abyss::Settings abyss;
    sg::Tone::Settings tone;
    sg::LoFi::Settings lofi;
    sg::TapeStop::Settings tapeStop;
    sg::AntiHiss::Settings antiHiss;
    OutputStage::Settings output;
};
} // namespace qzsg
