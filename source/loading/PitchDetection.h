#pragma once
// Estimates the pitch of a sample from a short stretch near its start, for files whose
// name announces no root note.
#include "engine/Sample.h"

namespace qzsg
{
// The pitch as a fractional MIDI note (69.0 = 440 Hz), or 0 when no clear pitch is found.
double detectPitch(const sg::Sample& sample);

// How a detected pitch becomes a root note and its offset in cents; 60 and 0 for no pitch.
struct RootNote
{
    int note = 60;
    float cents = 0.0f;
};
RootNote rootFromPitch(double midiPitch);
} // namespace qzsg
