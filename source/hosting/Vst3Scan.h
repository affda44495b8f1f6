#pragma once
// The VST3 scan thread: walks the default VST3 folders one file at a time with the guard file
// "scansione-in-corso.txt", so that a plug-in that brings the program down while it is opened
// is blacklisted by the next scan and never opened again.
#include "hosting/CatalogState.h"

#include <memory>

namespace qzd
{
class Vst3Scan : public juce::Thread
{
public:
    explicit Vst3Scan(std::shared_ptr<CatalogState> shared);
    ~Vst3Scan() override;

    void run() override;

    // Asks the scan to stop after the file it is opening and waits up to timeoutMs. A scan
    // that is still inside a plug-in's code by then is never killed: the thread object is
    // kept, with the state it shares, until the thread ends by itself. The caller holds the
    // shared state while it calls this.
    static void finish(std::unique_ptr<Vst3Scan> scan, int timeoutMs);

private:
    void seedFrom(juce::KnownPluginList& scanList);
    void takeResults(const juce::KnownPluginList& scanList, const juce::String& file);

    CatalogState& state;                  // for finish(), which must not race run()'s release
    std::shared_ptr<CatalogState> shared; // run()'s hold, let go as it ends
};
} // namespace qzd
