// Draws the program's two compiled-in pictures: the background (a tree on a warm evening
// field) and the maker's logo. Run by scripts/make-pictures.sh; the output is committed in
// source/resources so a normal build never needs this tool.
#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>

namespace
{
// A branch and, recursively, its two children; the random source makes the crown uneven.
void drawBranch(juce::Graphics& g, juce::Random& rng, juce::Point<float> base, float angle,
                float length, float thickness, int depth)
{
    // Image y grows downwards, so the sine is subtracted and an angle of half pi points up: the
    // trunk from (560, 800) with length 210 ends at (560, 590).
    const juce::Point<float> tip(base.x + std::cos(angle) * length, base.y - std::sin(angle) * length);
    juce::Path branch;
    branch.startNewSubPath(base);
    // The control point moves sideways by at most a tenth of the length, 21 px for the trunk, so
    // short twigs bend less.
    const auto bend = juce::Point<float>((base.x + tip.x) * 0.5f + (rng.nextFloat() - 0.5f) * length * 0.2f,
                                         (base.y + tip.y) * 0.5f);
    branch.quadraticTo(bend, tip);
    g.setColour(juce::Colour(0xff2b1d14).withAlpha(0.95f));
    g.strokePath(branch, juce::PathStrokeType(thickness, juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));
    // The last level carries the leaves and ends the recursion. Starting at depth 8 gives 2^8 =
    // 256 tips with six leaves each, 1536 ellipses; one more level doubles that.
    if (depth == 0)
    {
        for (int i = 0; i < 6; ++i)
        {
            const float r = 10.0f + rng.nextFloat() * 22.0f;
            const auto leaf = tip.translated((rng.nextFloat() - 0.5f) * 40.0f, (rng.nextFloat() - 0.5f) * 30.0f);
            const auto tone = juce::Colour(0xff5e7a34).interpolatedWith(juce::Colour(0xffd9a23a), rng.nextFloat() * 0.7f);
            g.setColour(tone.withAlpha(0.55f + rng.nextFloat() * 0.3f));
            g.fillEllipse(leaf.x - r, leaf.y - r * 0.8f, 2 * r, 1.6f * r);
        }
        return;
    }
    const float spread = 0.35f + rng.nextFloat() * 0.3f;
    // Both children share this factor, between 0.68 and 0.80, so lengths fall at every level. The
    // second child gets its own angle, 0.8 to 1.2 times the spread, which keeps the crown from
    // being symmetrical.
    const float shrink = 0.68f + rng.nextFloat() * 0.12f;
    drawBranch(g, rng, tip, angle + spread, length * shrink, thickness * 0.68f, depth - 1);
    drawBranch(g, rng, tip, angle - spread * (0.8f + rng.nextFloat() * 0.4f), length * shrink,
               thickness * 0.68f, depth - 1);
}

juce::Image makeBackground()
{
    constexpr int w = 1600, h = 1000;
    juce::Image image(juce::Image::RGB, w, h, true);
    juce::Graphics g(image);
    // The sky's gradient ends at y 620 and keeps its last colour below that, where the hills cover
    // it.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff5a7fa8), 0, 0, juce::Colour(0xfff2b36b), 0, h * 0.62f, false));
    g.fillAll();
    g.setColour(juce::Colour(0xfffff1c8).withAlpha(0.8f));
    g.fillEllipse(1080, 380, 150, 150);
    juce::Path hills;
    hills.startNewSubPath(0, h * 0.64f);
    // 1600 is a multiple of 40, so the last point falls exactly on the right edge; with another
    // step the ridge could stop short of it.
    for (int x = 0; x <= w; x += 40)
        hills.lineTo((float) x, h * 0.64f - 40.0f * std::sin(x * 0.004f) - 18.0f * std::sin(x * 0.013f + 1.0f));
    hills.lineTo((float) w, (float) h);
    hills.lineTo(0, (float) h);
    hills.closeSubPath();
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff6d7f3a), 0, h * 0.6f, juce::Colour(0xff2f3a1c), 0, (float) h, false));
    g.fillPath(hills);
    // A fixed seed repeats the same tree on each run. Adding or removing a random call in
    // drawBranch shifts all the numbers after it and changes the picture.
    juce::Random rng(20261231);
    drawBranch(g, rng, { 560.0f, h * 0.80f }, juce::MathConstants<float>::halfPi, 210.0f, 34.0f, 8);
    return image;
}

juce::Image makeLogo()
{
    constexpr int w = 963, h = 232;
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    const auto ink = juce::Colour(0xfff3e6d2);
    const auto accent = juce::Colour(0xffee8a3c);
    // A round mark: two arcs that meet like the letters Q and Z drawn in one stroke.
    juce::Path ring;
    // Angles run clockwise from the top, so leaving out 0.35 radians at either end opens a gap of
    // about 40 degrees there.
    ring.addCentredArc(116, 116, 84, 84, 0.0f, 0.35f, juce::MathConstants<float>::twoPi - 0.35f, true);
    g.setColour(accent);
    g.strokePath(ring, juce::PathStrokeType(22.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    juce::Path zig;
    zig.startNewSubPath(78, 78);
    zig.lineTo(154, 78);
    zig.lineTo(78, 154);
    zig.lineTo(170, 170);
    g.setColour(ink);
    g.strokePath(zig, juce::PathStrokeType(18.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    g.setFont(juce::Font(128.0f, juce::Font::bold));
    g.drawText("TARVENIX", 236, 18, 720, 140, juce::Justification::centredLeft, false);
    g.setColour(accent);
    g.setFont(juce::Font(50.0f, juce::Font::plain));
    g.drawText("S T U D I O", 242, 150, 700, 60, juce::Justification::centredLeft, false);
    return image;
}

bool write(const juce::Image& image, juce::ImageFileFormat& format, const juce::File& file)
{
    // A FileOutputStream opens an existing file at its end, so without this a second run would
    // append the new picture to the old one.
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && format.writeImageToStream(image, out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: make-pictures <output folder>\n");
        return 2;
    }
    // Keeps JUCE initialised until main returns, which covers the font and text drawing in
    // makeLogo.
    juce::ScopedJuceInitialiser_GUI gui;
    // A relative argument is resolved against the working directory; an absolute path is used as
    // it is.
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    folder.createDirectory();
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality(0.88f);
    juce::PNGImageFormat png;
    // If the background cannot be written the logo is not attempted, and the exit code is 1. Code
    // 2 is kept for a missing argument.
    const bool ok = write(makeBackground(), jpeg, folder.getChildFile("albero.jpg"))
                 && write(makeLogo(), png, folder.getChildFile("studio_logo.png"));
    return ok ? 0 : 1;
}
