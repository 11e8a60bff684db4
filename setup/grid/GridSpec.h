// What a setup grid shows, apart from any widget: the painters build one from
// the working copies, the fitting helpers size its columns, and one adapter
// (setup/ui/GridSpecView.h) draws it into a table widget, rebuilt from
// nothing. Widths and heights are in twips; the header row is the columns'
// headers, and rows[0] is the first row under it. Every member has an
// initializer, so a brace list may stop after the members it needs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct GridSpec {
    // A colour: none (the widget's own), a fixed value, or a colour of the
    // system's palette.
    struct Colour {
        enum class Kind : uint8_t { None, Rgb, ButtonText, WindowBackground, WindowText };
        Kind kind = Kind::None;
        uint8_t r = 0;
        uint8_t g = 0;
        uint8_t b = 0;

        static constexpr Colour Rgb(uint8_t red, uint8_t green, uint8_t blue) {
            return {Kind::Rgb, red, green, blue};
        }
        static constexpr Colour System(Kind kind) { return {kind, 0, 0, 0}; }
        bool IsSet() const { return kind != Kind::None; }
        bool operator==(const Colour&) const = default;
    };

    // A cell's picture: pictures of the window's picture list by number
    // (from 1), side by side from the cell's left edge, each drawn as a
    // square partTwips wide (0: at its own size). No parts: no picture.
    struct Picture {
        std::vector<int16_t> parts{};
        int32_t partTwips = 0;
        bool centred = false;  // in the middle of the cell instead of at its left

        bool IsSet() const { return !parts.empty(); }
        bool operator==(const Picture&) const = default;
    };

    // Horizontal; every cell is centred vertically.
    enum class Align : uint8_t { Left, Centre, Right };

    struct Column {
        std::string header{};
        int32_t twips = 0;  // 0 hides the column
        Align align = Align::Left;
        // The header cell's own alignment; none: the column's.
        std::optional<Align> headerAlign{};

        bool Hidden() const { return twips == 0; }
        bool operator==(const Column&) const = default;
    };

    struct Cell {
        std::string text{};
        Colour fore{};
        Colour back{};
        Picture picture{};
        bool operator==(const Cell&) const = default;
    };

    struct Row {
        std::vector<Cell> cells{};  // one per column; missing cells are empty
        int32_t twips = 0;          // height; 0: the grid's rowTwips
        bool operator==(const Row&) const = default;
    };

    enum class ScrollBars : uint8_t { None, Horizontal, Vertical, Both };

    // The grid's look, the same for all its cells.
    struct Look {
        Colour headerText{};
        Colour headerBack{};
        Colour lines{};    // between the cells under the header
        Colour outside{};  // the area beyond the last row and column
        bool resizableColumns = false;
        bool rowSelection = false;  // a click selects the whole row
        bool highlight = true;      // the selection is shown
        ScrollBars scrollBars = ScrollBars::Both;
        bool operator==(const Look&) const = default;
    };

    // A row height that fits one line of the setup window's font.
    static constexpr int32_t kRowTwips = 300;

    std::vector<Column> columns{};
    std::vector<Row> rows{};
    Look look{};
    // The control's outer size, which the spare width is spread over.
    int32_t widthTwips = 0;
    int32_t heightTwips = 0;
    int32_t headerTwips = kRowTwips;
    int32_t rowTwips = kRowTwips;

    // Appends an empty row with a cell for every column.
    Row& AddRow();
    // Cell c of body row r (rows[r]), growing the row's cells when it has
    // fewer; r must be a row of the grid.
    Cell& At(size_t r, size_t c);
    // Height of body row r in twips.
    int32_t RowHeight(size_t r) const;

    bool operator==(const GridSpec&) const = default;
};
