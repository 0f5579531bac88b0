/*
 * Runs one clipper in turn over channels 0 and 1, which the buffer must have.
 */
#include "Resistor.h"

namespace OrkelundDSP
{
void Resistor::processBlock(juce::AudioSampleBuffer& buffer)
{
    const int numSamples = buffer.getNumSamples();
    clipper.process(buffer.getWritePointer(0), numSamples);
    clipper.process(buffer.getWritePointer(1), numSamples);
}
} // namespace OrkelundDSP
