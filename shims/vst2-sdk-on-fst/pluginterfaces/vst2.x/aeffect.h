// Shim: presents Debian's fst headers (a free reimplementation of the VST 2 interface)
// under the path JUCE's VST wrapper includes.
#pragma once
#include <pluginterfaces/fst/aeffect.h>
