#pragma once

// Our own implementation of the Dsp filter-kit interface the tone engine uses: everything in
// one include.

#include "Biquad.h"
#include "Butterworth.h"
#include "DirectFormI.h"
#include "Filter.h"
#include "Params.h"
#include "SectionRun.h"
#include "SmoothedFilterDesign.h"
#include "StereoCascade.h"
