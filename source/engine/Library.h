#pragma once
// The factory sample library as the engine reads it. In this program it stays empty:
// every library source yields no sample.
#include "engine/Sample.h"

#include <vector>

namespace sg
{
struct Library
{
    KeyMap piano;                 // the piano notes
    std::vector<SamplePtr> fx;    // the piano's effect sounds, a flat list
    std::vector<KeyMap> e7;       // one map per E7 patch once loaded, in patch-table order
    std::vector<KeyMap> moog;     // the nine Moog oscillator waveforms once loaded
    KeyMap sub;                   // the Moog Sub 37 sub-oscillator notes
    bool loaded = false;          // true when the library's sounds may be played
};
} // namespace sg
