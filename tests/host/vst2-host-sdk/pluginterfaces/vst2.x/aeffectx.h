// See aeffect.h: the host-side view of the VST 2 interface.
#pragma once
#include "aeffect.h"
