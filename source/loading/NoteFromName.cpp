#include "loading/NoteFromName.h"

namespace qzsg
{
namespace
{
struct Syllable
{
    const char* text;
    int semitone;
};

// SOL comes before SI so that SOL is never read as SI; syllables win over letters, so
// "DO4" is the syllable DO, never the letter D.
constexpr Syllable syllables[] = { { "SOL", 7 }, { "DO", 0 }, { "RE", 2 }, { "MI", 4 },
                                   { "FA", 5 },  { "LA", 9 }, { "SI", 11 } };

int letterSemitone(juce::juce_wchar c)
{
    switch (c)
    {
        case 'C': return 0;
        case 'D': return 2;
        case 'E': return 4;
        case 'F': return 5;
        case 'G': return 7;
        case 'A': return 9;
        case 'B': return 11;
        default: return -1;
    }
}

bool isDigit(juce::juce_wchar c) { return c >= '0' && c <= '9'; }

class NameScanner
{
public:
    explicit NameScanner(const juce::String& upper)
    {
        for (auto p = upper.getCharPointer(); !p.isEmpty(); ++p)
            chars.add(*p);
    }

    // The note of the last valid "name + accidental + octave" word in the text, or -1.
    int lastSpelledNote() const
    {
        int result = -1;
        for (int i = 0; i < chars.size(); ++i)
        {
            if (!startsWord(i))
                continue;
            const int n = noteAt(i);
            if (n >= 0)
                result = n;
        }
        return result;
    }

private:
    juce::juce_wchar at(int i) const { return i < chars.size() ? chars[i] : 0; }

    bool startsWord(int i) const { return i == 0 || !juce::CharacterFunctions::isLetter(chars[i - 1]); }

    bool matchesAt(int i, const char* text) const
    {
        for (int j = 0; text[j] != 0; ++j)
            if (at(i + j) != (juce::juce_wchar) text[j])
                return false;
        return true;
    }

    // Reads the note name at i: its semitone, with k just after it; false when none starts there.
    bool readName(int i, int& semitone, int& k) const
    {
        for (const auto& s : syllables)
        {
            if (matchesAt(i, s.text))
            {
                semitone = s.semitone;
                k = i + (int) std::strlen(s.text);
                return true;
            }
        }
        semitone = letterSemitone(chars[i]);
        k = i + 1;
        return semitone >= 0;
    }

    void readAccidental(int& semitone, int& k) const
    {
        if (k >= chars.size())
            return;
        const auto c = chars[k];
        if (c == '#' || (c == 'S' && isDigit(at(k + 1))))
        {
            ++semitone;
            ++k;
        }
        else if (c == 'B' && (isDigit(at(k + 1)) || at(k + 1) == '-'))
        {
            --semitone;
            ++k;
        }
    }

    int noteAt(int i) const
    {
        int semitone = 0, k = 0;
        if (!readName(i, semitone, k))
            return -1;
        readAccidental(semitone, k);

        int sign = 1;
        if (at(k) == '-')
        {
            sign = -1;
            ++k;
        }
        // A single octave digit only: "C10" announces no note.
        if (k >= chars.size() || !isDigit(chars[k]) || isDigit(at(k + 1)))
            return -1;

        const int n = semitone + 12 * sign * (int) (chars[k] - '0') + 12;
        return n >= 0 && n <= 127 ? n : -1;
    }

    juce::Array<juce::juce_wchar> chars;
};

// A bare MIDI note number as the last plain number of the name ("Piano 60"), 12..115 only.
int lastNoteNumberToken(const juce::String& upper)
{
    juce::StringArray tokens;
    tokens.addTokens(upper, " \t_-.()[]", "");
    for (int t = tokens.size(); --t >= 0;)
    {
        const auto& token = tokens[t];
        if (token.isEmpty() || token.length() > 3 || !token.containsOnly("0123456789"))
            continue;
        const int value = token.getIntValue();
        if (value >= 12 && value <= 115)
            return value;
    }
    return -1;
}
} // namespace

int noteFromName(const juce::String& name)
{
    const auto upper = name.toUpperCase();
    const int spelled = NameScanner(upper).lastSpelledNote();
    return spelled >= 0 ? spelled : lastNoteNumberToken(upper);
}
} // namespace qzsg
