/*
 * Builds the main window's settings manager on TConfigRegistry, both sending messages to one sink.
 */
#include "PreferenceStore.h"

#include "ConfigRegistry.h"

std::unique_ptr<TRegManager> CreatePreferenceStore(TRegMessageSink sink) {
    auto store = std::make_unique<TRegManager>(std::make_shared<const TConfigRegistry>(sink));
    store->SetMessageSink(std::move(sink));
    ConfigurePreferenceStore(*store);
    return store;
}
