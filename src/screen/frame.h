// Frames of windows, their drop shadows, and the raised panel of the title bar.
#pragma once

#include <cstdint>
#include <string_view>

namespace screen {

// Frame styles: 1 single, 2 double, 3 to 6 the shade and block characters,
// 7 double vertical with single horizontal lines, 8 single vertical with
// double horizontal lines (every window of the setup program); 0 and any
// other style draw blanks.
inline constexpr int kWindowStyle = 8;

// Draws the frame in fg on bg with the whole screen as text window, the title
// (when not empty) set into the top edge in yellow on blue, and with `shadow`
// darkens the cells right of and below the frame. Leaves the text window set
// to the inside of the frame (the whole rectangle for style 0).
void DrawFrame(int style, int x1, int y1, int x2, int y2, std::string_view title, std::uint8_t fg,
               std::uint8_t bg, bool shadow);

// Draws the frame of an open window again without touching its inside; the
// title stands in yellow on blue when active, in light grey on black when not.
void RedrawFrame(int style, int x1, int y1, int x2, int y2, std::string_view title, std::uint8_t fg,
                 std::uint8_t bg, bool shadow, bool active);

// Sets the attribute of the cells in column x2+1 (rows y1+1 to y2+1) and in
// row y2+1 (columns x1+1 to x2+1) to dark grey on black; the characters stay.
void CastShadow(int x1, int y1, int x2, int y2);

// A raised box of single lines on bg: left and top edges in upperColour, the
// right and bottom edges in lowerColour, with a shadow. Saves nothing; the
// text colour is light grey afterwards.
void DrawPanel(int x1, int y1, int x2, int y2, std::uint8_t bg, std::uint8_t upperColour,
               std::uint8_t lowerColour);

}  // namespace screen
