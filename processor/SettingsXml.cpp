#include "SettingsXml.h"
