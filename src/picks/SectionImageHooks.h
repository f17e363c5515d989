#pragma once
// How the steps of the engine offer a profile to the section image view, which is a window:
// the window library installs these; without a window nothing is shown.

#include <functional>
#include <string>

// The fk filter's rewritten amplitude image ("filtered fk-section").
inline std::function<void(const std::string& fileName)> OfferFilteredFkSection;
// A velocity raster written with its show flag (ShowVelocityFile2D, show mode and file name).
inline std::function<void(int showMode, const std::string& fileName)> OfferVelocityFile2D;
