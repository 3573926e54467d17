#pragma once

#include <cstdint>
#include <vector>

#include "OutputPreferences.h"
#include "RegManager.h"

// The main window's position and size as the preferences read and write them.
class TWindowGeometry {
public:
    virtual ~TWindowGeometry() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int Left() const = 0;
    virtual int Top() const = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    virtual void SetLeft(int left) = 0;
    virtual void SetTop(int top) = 0;
};

inline constexpr const char* kPreferencesRegDir = "Software\\Marlo\\Quillet";

// Makes manager the program's store: the registry back end at "Software\Marlo\Quillet" and the
// items IndentChar, IndentWidth, Width, Height, Left, Top, EmptyCells, BasicTable, then the
// program's own HeadersIds, Document, StandardCsv and KeepPresentation.
void ConfigurePreferenceStore(TRegManager& manager);

// Reads the window geometry (width, height, top, left, each applied as soon as it is read) and
// the output preferences. Nothing stored gives a 350 × 250 window at (100, 100) and the
// first-run output preferences; a stored text that is not a number reads as 0. When the store
// throws, what was read so far stays applied and the rest keeps its current value.
void LoadSettings(TRegManager& store, TWindowGeometry& window, TOutputPreferences& preferences);

// Writes the geometry and the output preferences under the store's update lock, so two
// windows closing at once leave one whole set. The first failing write throws; values
// already stored by then stay as they were written.
void SaveSettings(TRegManager& store, const TWindowGeometry& window,
                  const TOutputPreferences& preferences);

// The output preferences alone, written like SaveSettings writes them (when they change, so
// that a crash later in the run keeps them).
void SaveOutputPreferences(TRegManager& store, const TOutputPreferences& preferences);

// The output preferences alone, read like LoadSettings reads them; never writes.
TOutputPreferences ReadOutputPreferences(TRegManager& store);

// The window's dock layout beyond the output and window items: whether the preview is shown,
// and the docks' places as the window saves them (opaque bytes; empty when nothing is stored).
struct TWindowLayout {
    bool PreviewVisible = false;
    std::vector<std::uint8_t> DockState;
    // The 結果 and 検査 windows' places and sizes as they save them; empty until first stored.
    std::vector<std::uint8_t> OutputGeometry;
    std::vector<std::uint8_t> CheckGeometry;

    bool operator==(const TWindowLayout&) const = default;
};

// Adds the items PreviewVisible and DockState (section "Preview"), OutputGeometry,
// CheckGeometry and ConfirmMerge (section "Windows") to the program's store.
void ConfigureWindowLayoutItems(TRegManager& manager);
// Nothing stored gives a hidden preview and no dock state.
TWindowLayout ReadWindowLayout(TRegManager& store);
void WriteWindowLayout(TRegManager& store, const TWindowLayout& layout);
// Whether merging asks before it empties the covered cells; true when nothing is stored.
bool ReadConfirmMerge(TRegManager& store);
void WriteConfirmMerge(TRegManager& store, bool confirm);
