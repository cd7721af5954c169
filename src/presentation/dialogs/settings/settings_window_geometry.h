#pragma once

namespace nimbral {

// The settings window's size and density for an application window of the given logical size and the
// user's text scale.
struct SettingsWindowGeometry {
    double width = 0;
    double height = 0;
    bool compact = false;
    double pagePadding = 0;
    double sidebarWidth = 0;

    bool operator==(const SettingsWindowGeometry &) const = default;
};

SettingsWindowGeometry computeSettingsWindowGeometry(double windowWidth, double windowHeight, double textScale);

// A drop-down row puts its box under the texts when the card is narrow or the text is large.
bool isSettingsDropdownStacked(double availableWidth, double textScale);

} // namespace nimbral
