#include "GuiTestSupport.h"

#include <gtest/gtest.h>
