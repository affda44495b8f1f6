/*
 * Holds the colour values of both themes in a single table and chooses the typeface for all text.
 * The table is a macro expanded twice: once to define the colour variables and once to assign them
 * when a theme is applied. Painters read those variables directly, so a theme change reaches them
 * at their next paint, but a colour copied elsewhere keeps its old value. The typeface is looked
 * up on first use and then stays fixed for the life of the process.
 */
#include "widgets/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qzui::col
{
// name, light value, dark value: the only place either set is written down.
#define QZUI_PALETTE(X)                                                                             \
    X(bg, 0xffedeae4, 0xff15110e)                                                                   \
    X(panel, 0xfffbf9f5, 0xff241e19)                                                                \
    X(panelHi, 0xffffffff, 0xff2f2721)                                                              \
    X(border, 0xffe2ddd4, 0xff3b3129)                                                               \
    X(module, 0xfff4f1eb, 0xff1e1914)                                                               \
    X(text, 0xff3a2418, 0xffeee2d0)                                                                 \
    X(dim, 0xff9a9188, 0xffa39686)                                                                  \
    X(amber, 0xffd9661f, 0xffee8a3c)                                                                \
    X(amberLt, 0xffb3291d, 0xffe8574a)                                                              \
    X(amberDim, 0xfff2c8a8, 0xff5c3a22)                                                             \
    X(track, 0xffded8ce, 0xff3a322b)                                                                \
    X(screen, 0xfffcfaf7, 0xff1a1612)                                                               \
    X(grid, 0xffe9e4dc, 0xff2b241e)                                                                 \
    X(pill, 0xfff1eee8, 0xff2a231e)                                                                 \
    X(pillLine, 0xffe2ddd4, 0xff42382f)                                                             \
    X(pillText, 0xff4a4540, 0xffdccfbe)                                                             \
    X(ledOff, 0xffd6d0c6, 0xff4a4038)                                                               \
    X(onAccent, 0xffffffff, 0xffffffff)                                                             \
    X(rosso, 0xffb3291d, 0xffe0503f)                                                                \
    X(arancio, 0xffd9661f, 0xffee8a3c)                                                              \
    X(ocra, 0xffe9a92a, 0xfff0bf4c)                                                                 \
    X(muschio, 0xff5e8a3a, 0xff8cbf5c)                                                              \
    X(turchese, 0xff2a7c80, 0xff4cb0b6)                                                             \
    X(blu, 0xff1d5e92, 0xff5a9be0)                                                                  \
    X(prugna, 0xff6b2e4a, 0xffc070a0)                                                               \
    X(corteccia, 0xff3a2418, 0xffe6d6c2)                                                            \
    X(grain, 0xff6b2e4a, 0xffc070a0)                                                                \
    X(face, 0xffffffff, 0xff302822)                                                                 \
    X(faceShade, 0xffd3cdc3, 0xff0c0a08)                                                            \
    X(card, 0xffffffff, 0xff211b16)                                                                 \
    X(veil, 0xfff3efe8, 0xff100d0a)                                                                 \
    X(keyW1, 0xffffffff, 0xffb9b0a2)                                                                \
    X(keyW2, 0xfff3f0ea, 0xff9c9385)                                                                \
    X(keyDiv, 0xffd9d7d2, 0xff6b6156)

// Defines each variable with its light value; the dark column is unused here. A new row in the
// table also needs its name in the header's extern list. Static objects in other source files
// should not read these while they are being constructed, since initialisation order between files
// is not fixed.
#define QZUI_DEFINE(n, l, d) juce::Colour n{(juce::uint32) l};
QZUI_PALETTE(QZUI_DEFINE)
#undef QZUI_DEFINE

bool darkTheme = false;
// Both theme values start at their light settings, matching the colours above, so the state is
// consistent even before the first applyTheme.
float veilAlpha = 0.35f;

// Changes the variables in place, one after another, and repaints nothing: the caller has to
// refresh copied colours and repaint.
void applyTheme(bool dark)
{
    darkTheme = dark;
// `dark` is the function's argument, while `l` and `d` stand for the light and dark columns of a
// row.
#define QZUI_ASSIGN(n, l, d) n = juce::Colour((juce::uint32) (dark ? d : l));
    QZUI_PALETTE(QZUI_ASSIGN)
#undef QZUI_ASSIGN
    veilAlpha = dark ? 0.78f : 0.35f;
}

juce::Colour scale(float t)
{
    // Pointers rather than copies, so the blend uses whichever theme is active at the call.
    const juce::Colour* steps[] = {&rosso, &arancio, &ocra, &muschio, &turchese, &blu, &prugna};
    // Seven colours make six spans, so t is stretched to 0..6: the whole part picks the span and
    // the fraction is the blend. For t = 0.25, f is 1.5 and k is 1, halfway from arancio to ocra.
    const float f = 6.0f * juce::jlimit(0.0f, 1.0f, t);
    // At t = 1, f is 6 and the cap holds k at 5, giving a full blend into prugna; without it
    // steps[7] would be read past the end of the array.
    const int k = juce::jmin(5, (int) f);
    return steps[k]->interpolatedWith(*steps[k + 1], f - (float) k);
}
} // namespace qzui::col

namespace qzui
{
namespace
{
// DejaVu Sans comes with Debian's fonts-dejavu-core, which scripts/deps.sh installs.
constexpr const char* pinnedTypeface = "DejaVu Sans";

juce::String chooseTypeface()
{
    // Asking for a font that is absent would leave the substitute to the platform, so the
    // installed names are searched first.
    if (juce::Font::findAllTypefaceNames().contains(pinnedTypeface))
        return pinnedTypeface;
    return juce::Font::getDefaultSansSerifFontName();
}
} // namespace

const juce::String& typefaceName()
{
    // Listing the installed fonts is slow, and font() is called while painting, so the answer is
    // kept. A typeface installed while the program runs is not noticed.
    static const juce::String name = chooseTypeface();
    return name;
}

juce::Font font(float size, bool bold)
{
    return juce::Font(typefaceName(), size, bold ? juce::Font::bold : juce::Font::plain);
}
} // namespace qzui
