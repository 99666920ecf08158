// The frame strip's measures, shared by its layout, painting and input files.
#pragma once

namespace frame_strip {

// Thumbnails fit a square of this side, keeping the animation's proportions.
constexpr int THUMB_BOX = 64;
constexpr int PAD = 4;
// A cell that follows a short time still leaves room to be seen, grabbed and numbered; a
// long one stops growing so a stray huge time cannot push the rest out of reach.
constexpr int MIN_CELL_LENGTH = 24;
constexpr int MAX_CELL_FACTOR = 16;
// How near a cell's far edge the pointer grabs its time.
constexpr int TIME_EDGE_GRIP = 4;
// The sound's band beside the cells.
constexpr int WAVE_THICKNESS = 32;
// Time exposures the Duration field can hold.
constexpr int MAX_FRAME_TIME = 32767;
// How close to an end of the strip a drag scrolls it, and the timer that keeps it scrolling.
constexpr int AUTO_SCROLL_ZONE = 32;
constexpr int AUTO_SCROLL_INTERVAL_MS = 25;
// Pixels per tick at the zone's inner border grow to this at the strip's edge, and on to
// three times that beyond it.
constexpr int AUTO_SCROLL_MAX_STEP = 24;

} // namespace frame_strip
