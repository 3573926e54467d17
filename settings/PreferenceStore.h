#pragma once

#include <memory>

#include "OutputPreferences.h"
#include "Preferences.h"
#include "RegManager.h"

// The main window's RegManager1: the program's eight items in the registry stand-in, messages
// going to sink (the window shows them in its error box).
std::unique_ptr<TRegManager> CreatePreferenceStore(TRegMessageSink sink);

// The output preferences the program has stored, first-run values for whatever is not stored;
// for the headless converter. Never writes, so it creates no folder or file either. A stored
// value of the wrong type throws ERegistryException.
TOutputPreferences ReadStoredOutputPreferences(TRegMessageSink sink);
