#pragma once
// The program's compiled-in pictures (drawn by tools/pictures, see scripts/make-pictures.sh):
// the background picture and the maker's logo.
#include "BinaryData.h"

// The instrument editor's logo goes by this name; it is the same picture as the host's.
namespace QZLogoData
{
inline const char* const& studio_logo_png = BinaryData::studio_logo_png;
inline const int studio_logo_pngSize = BinaryData::studio_logo_pngSize;
} // namespace QZLogoData
