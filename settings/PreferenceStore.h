#pragma once

#include <memory>

#include "OutputPreferences.h"
#include "Preferences.h"
#include "RegManager.h"
#include "StoredOutputPreferences.h"

// The main window's RegManager1: the program's eight items in the registry stand-in, messages
// going to sink (the window shows them in its error box).
std::unique_ptr<TRegManager> CreatePreferenceStore(TRegMessageSink sink);
