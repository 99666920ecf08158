// Small pictures written as text for raster tests: '#' is black, '.' is white. Colour
// surfaces may also show other colours through a legend.
#pragma once

#include "Bitmap.h"
#include "DC.h"

#include <map>
#include <string>
#include <vector>

using Grid = std::vector<std::string>;

// A 1-bit bitmap from rows of '#' and '.'.
// A picture with ink in every row and column, so any misplaced pixel shows.
inline Grid InkInEveryRowAndColumn(int width, int height) {
    Grid rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x)
            row += ((x * 7 + y * 3) % 5 == 0 || (x + y) % 11 == 0) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Rows top..bottom − 1, columns left..right − 1 of a picture.
inline Grid GridPart(const Grid& rows, int left, int top, int right, int bottom) {
    Grid part;
    for (int y = top; y < bottom; ++y)
        part.push_back(rows[static_cast<std::size_t>(y)].substr(
            static_cast<std::size_t>(left), static_cast<std::size_t>(right - left)));
    return part;
}

inline CBitmap MonoFromGrid(const Grid& rows) {
    CBitmap bmp;
    bmp.CreateBitmap(static_cast<int>(rows.at(0).size()), static_cast<int>(rows.size()), 1, 1,
                     nullptr);
    for (int y = 0; y < bmp.GetHeight(); ++y)
        for (int x = 0; x < bmp.GetWidth(); ++x)
            if (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] != '#')
                bmp.GetRow(y)[x >> 3] =
                    static_cast<std::uint8_t>(bmp.GetRow(y)[x >> 3] | (0x80u >> (x & 7)));
    return bmp;
}

inline CBitmap WhiteMono(int width, int height) {
    CBitmap bmp;
    bmp.CreateBitmap(width, height, 1, 1, nullptr);
    std::vector<std::uint8_t> white(bmp.GetByteSize(), 0xFF);
    bmp.SetBitmapBits(white.size(), white.data());
    return bmp;
}

inline CBitmap WhiteColor(int width, int height) {
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bmp.GetPixelRow(y)[x] = PixelFromColor(CR_WHITE);
    return bmp;
}

// Reads a surface back as rows: black '#', white '.', other colours by the legend, '?' for
// any colour missing from it.
inline Grid GridFrom(const CBitmap& bmp, const std::map<COLORREF, char>& legend = {}) {
    Grid rows;
    for (int y = 0; y < bmp.GetHeight(); ++y) {
        std::string row;
        for (int x = 0; x < bmp.GetWidth(); ++x) {
            COLORREF c;
            if (bmp.IsMonochrome())
                c = (bmp.GetRow(y)[x >> 3] >> (7 - (x & 7))) & 1 ? CR_WHITE : CR_BLACK;
            else
                c = ColorFromPixel(bmp.GetPixelRow(y)[x]);
            if (auto it = legend.find(c); it != legend.end())
                row += it->second;
            else
                row += c == CR_BLACK ? '#' : c == CR_WHITE ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// A colour bitmap from rows of '#' (black), '.' (white) and the legend's characters.
inline CBitmap ColorFromGrid(const Grid& rows, const std::map<COLORREF, char>& legend = {}) {
    CBitmap bmp = WhiteColor(static_cast<int>(rows.at(0).size()), static_cast<int>(rows.size()));
    for (int y = 0; y < bmp.GetHeight(); ++y) {
        for (int x = 0; x < bmp.GetWidth(); ++x) {
            const char ch = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            COLORREF c = ch == '#' ? CR_BLACK : CR_WHITE;
            for (const auto& [colour, key] : legend)
                if (key == ch)
                    c = colour;
            bmp.GetPixelRow(y)[x] = PixelFromColor(c);
        }
    }
    return bmp;
}
