#pragma once
// The plain block of settings the engine reads while it renders: one field per parameter of
// the built-in instrument, named by the parameter's identifier, plus a few values that are
// not parameters (interval weights, bend range, the selected sample of each slot).
#include <cstdint>

namespace sg
{
// Settings of one sample slot; slot A's come from identifiers "a" + field name, slot B's from
// "b" + field name (slot B's key-track switch is "bKeytrack").
struct SlotP
{
    bool On = true;
    int32_t Mode = 0;     // 0 Classico, 1 Stretch, 2 Grani, 3 Slice, 4 Ritmo
    float Start = 0.0f;   // fraction of the sample's length
    float End = 1.0f;
    float Fin = 0.0f;     // seconds
    float Fout = 0.0f;    // seconds
    int32_t Loop = 0;     // 0 Classico, 1 One shot, 2 Loop, 3 Auto loop
    float Vari = 0.0f;    // semitones
    int32_t Dir = 0;      // 0 Avanti, 1 Indietro, 2 Avanti e indietro
    float Wow = 0.0f;
    bool Key = true;
    int32_t Spread = 1;   // 0 Solo sotto, 1 Centrato, 2 Solo sopra
    bool Norm = false;
    bool Single = false;
    int32_t selected = 0; // not a parameter: the sample selected in the editor
};

// Choices of the slot fields Mode, Loop and Dir.
namespace mode { enum : int32_t { classico = 0, stretch = 1, grani = 2, slice = 3, ritmo = 4 }; }
namespace loop { enum : int32_t { classico = 0, oneShot = 1, loop = 2, autoLoop = 3 }; }
namespace dir { enum : int32_t { forward = 0, backward = 1, pingPong = 2 }; }

// srcB value that selects slot B's own map.
constexpr int32_t srcOwnMap = 1000;

struct Params
{
    float pianoLvl = 1.0f;
    int32_t srcA = 0;
    int32_t srcB = 0;
    float felt = 0.0f;
    float wave = 0.4f;
    float waveRnd = 0.3f;
    float morph = 0.25f;
    float morphRnd = 0.4f;
    int32_t morphDiv = 10;
    float morphGlide = 0.7f;
    bool tuned = true;
    int32_t variation = 1;
    float bLevel = 0.0f; // dB
    int32_t octB = 0;
    SlotP slotA;
    SlotP slotB;
    float bCut = 3500.0f;
    float bReso = 0.1f;
    float bKey = 0.5f;
    float bEnv = 0.0f;
    float bVel = 0.3f;
    bool bSlope = true;
    float grain = 0.0f;
    float gSize = 90.0f;
    float gDens = 24.0f;
    bool gSync = false;
    int32_t gDiv = 4;
    float gSpray = 0.08f;
    float gSpeed = 1.0f;
    float gPitch = 0.0f;
    bool gQuant = true;
    float gRev = 0.2f;
    float gSpread = 0.6f;
    float stSpeed = 1.0f;
    float stSize = 70.0f;
    int32_t slN = 8;
    int32_t slDiv = 7;
    bool slAuto = true;
    int32_t slOrder = 0;
    float slRev = 0.0f;
    int32_t rtDiv = 4;
    int32_t rtPat = 0;
    float rtGate = 0.5f;
    float rtProb = 1.0f;
    bool genOn = true;
    int32_t genDiv = 7;
    float genProb = 0.6f;
    int32_t genReps = 8;
    bool genHeld = false;
    float genDecay = 3.0f;
    float genVelRnd = 0.3f;
    bool iUni = true;
    bool i3m = false;
    bool i3M = false;
    bool i4 = false;
    bool i5 = true;
    bool i8 = true;
    bool i5d = false;
    bool i8d = false;
    bool i15 = false;
    float intervalWeights[9] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    bool genWalk = false;
    int32_t genRange = 2;
    float genRev = 0.25f;
    int32_t genRevDiv = 10;
    float genGrain = 0.25f;
    float genPan = 0.7f;
    float genSwing = 0.0f;
    float genGate = 0.9f;
    float genFx = 0.0f;
    float genHuman = 0.0f;
    int32_t genMode = 0;
    int32_t seqPat = 2;
    int32_t scale = 1;
    int32_t key = 0;
    float seqMut = 0.15f;
    bool seqEvolve = true;
    bool seqChord = true;
    float noteRnd = 0.0f;
    float octRnd = 0.0f;
    float restRnd = 0.0f;
    float ratchet = 0.0f;
    float gateRnd = 0.0f;
    float accent = 0.3f;
    float revLvl = 0.0f;
    int32_t revOct = 1;
    float revTone = 0.0f;
    float revCurve = 0.4f;
    float revDry = 0.0f;
    int32_t revLand = 10;
    bool dry = true;
    float genJump = 0.5f;
    float aA = 0.002f; // seconds
    float aD = 1.0f;
    float aS = 1.0f;
    float aR = 0.6f;
    float velAmp = 0.8f;
    int32_t fType = 0;
    float cutoff = 16000.0f; // Hz
    float reso = 0.1f;
    float fEnv = 0.0f;
    float fKey = 0.3f;
    float fVel = 0.3f;
    bool fOn = true;
    int32_t fSlope = 0;
    int32_t fModel = 0;
    float hpCut = 20.0f;
    float hpReso = 0.0f;
    float fA = 0.005f;
    float fD = 0.8f;
    float fS = 0.5f;
    float fR = 0.6f;
    bool pgOn = false;
    float pgTime = 0.12f;
    bool pgHold = false;
    int32_t l1Div = 10;
    int32_t l1Shape = 0;
    float l1Cut = 0.0f;
    float l1Morph = 0.0f;
    float l1Pitch = 0.0f;
    int32_t l2Div = 12;
    int32_t l2Shape = 3;
    float l2Grain = 0.0f;
    float l2Pan = 0.0f;
    bool arpOn = false;
    int32_t arpMode = 0;
    int32_t arpDiv = 4;
    int32_t arpOct = 1;
    float arpGate = 0.6f;
    float arpSwing = 0.0f;
    bool arpLatch = false;
    bool arpSeed = false;
    bool cellOn = false;
    int32_t cellDiv = 4;
    int32_t cellRule = 0;
    int32_t cellEvery = 1;
    int32_t cellLen = 16;
    float cellGate = 0.8f;
    float cellVel = 0.7f;
    bool cellFree = false;
    int32_t cellOct = 1; // octaves: the choice index + 1
    int32_t poly = 48;
    float bendRange = 2.0f; // not a parameter: semitones
};
} // namespace sg
