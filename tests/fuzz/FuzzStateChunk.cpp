// Any bytes as a host state chunk: no crash, no hang, processing resumes with finite output,
// and whatever state results is written and read back to the same bytes.
#include "FuzzSupport.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

namespace
{
BrasswickAudioProcessor* processor = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::useTemporaryHome();
    processor = &FuzzSupport::makeProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& p = *processor;
    p.setStateInformation(data, static_cast<int>(std::min(size, static_cast<size_t>(INT_MAX))));
    FuzzSupport::checkProcessing(p);

    juce::MemoryBlock first;
    p.getStateInformation(first);
    p.setStateInformation(first.getData(), static_cast<int>(first.getSize()));
    FuzzSupport::checkProcessing(p);
    juce::MemoryBlock second;
    p.getStateInformation(second);
    if (first != second)
        FuzzSupport::fail("state does not survive its own round trip");
    return 0;
}
