#include "loading/LibraryHolder.h"

namespace qzsg
{
LibraryHolder::LibraryHolder(bool startReady) : juce::Thread("QZ-Sorvel libreria")
{
    if (startReady)
    {
        library.loaded = true;
        ready = true;
        done = true;
        setStatus("Suoni dagli strumenti A e B di QZ-Dorna");
    }
}

LibraryHolder::~LibraryHolder()
{
    stopThread(20000);
}

juce::String LibraryHolder::getStatus() const
{
    const juce::ScopedLock sl(lock);
    return status;
}

void LibraryHolder::setStatus(const juce::String& text)
{
    const juce::ScopedLock sl(lock);
    status = text;
}

void LibraryHolder::run()
{
    // The factory library loader belongs here; this program never starts the thread.
}
} // namespace qzsg
