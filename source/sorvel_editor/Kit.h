#pragma once
// The widget kit as the instrument's editor uses it.
#include "widgets/FxTile.h"
#include "widgets/Knob.h"
#include "widgets/LearnLink.h"
#include "widgets/LookAndFeel.h"
#include "widgets/PDrag.h"
#include "widgets/Palette.h"
#include "widgets/Pill.h"
#include "widgets/Segmented.h"
#include "widgets/Toggle.h"
