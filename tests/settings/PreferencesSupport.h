/*
 * Test doubles for window geometry. TGeometry holds width, height, left and top as one comparable
 * value, and kFirstRun is the geometry expected when nothing is stored. TRecordedWindow answers
 * the getters from its TGeometry and records the name of each setter in call order.
 */
#pragma once

#include <string>
#include <vector>

#include "Preferences.h"

struct TGeometry {
    int Width = 0;
    int Height = 0;
    int Left = 0;
    int Top = 0;
    bool operator==(const TGeometry&) const = default;
};

// In field order: width 350, height 250, left 100, top 100.
inline constexpr TGeometry kFirstRun{350, 250, 100, 100};

// Stands in for the main window and notes which setters were called, in order.
class TRecordedWindow : public TWindowGeometry {
public:
    TRecordedWindow() = default;
    explicit TRecordedWindow(TGeometry geometry) : FGeometry(geometry) {}

    int Width() const override { return FGeometry.Width; }
    int Height() const override { return FGeometry.Height; }
    int Left() const override { return FGeometry.Left; }
    int Top() const override { return FGeometry.Top; }
    void SetWidth(int width) override { Note("Width", FGeometry.Width, width); }
    void SetHeight(int height) override { Note("Height", FGeometry.Height, height); }
    void SetLeft(int left) override { Note("Left", FGeometry.Left, left); }
    void SetTop(int top) override { Note("Top", FGeometry.Top, top); }

    const TGeometry& Geometry() const { return FGeometry; }
    const std::vector<std::string>& Calls() const { return FCalls; }

private:
    // The name is recorded before the field is stored, so Calls() lists every setter call,
    // including ones that leave a value unchanged.
    void Note(const char* name, int& field, int value) {
        FCalls.push_back(name);
        field = value;
    }
    TGeometry FGeometry;
    std::vector<std::string> FCalls;
};
