// Reading and writing the region texts of the two region editors: groups of
// decimal numbers "(a,b,c,d)," one per region or line.
#pragma once

#include <QString>

#include <array>
#include <vector>

namespace pellion {

// Most groups read from one text: the editors never hold more than three
// regions or lines, and the texts come from the database.
inline constexpr int kMaxRegionGroups = 3;

using RegionGroup = std::array<int, 5>;

// Reads the groups of `fields` numbers (4 or 5) at the start of `text`. The
// text must begin with "("; each group runs to the next ")" and has
// `fields` - 1 commas, the last field running to the ")"; the next group
// begins at the next "(" wherever it is. Reading stops at the first group
// it cannot read, keeping those before it, and after kMaxRegionGroups.
std::vector<RegionGroup> ParseRegionGroups(const QString& text, int fields);

// A decimal field as C's atoi reads it (leading blanks, a sign, digits up
// to the first other character, none gives 0), saturating at 32 bits.
int ParseRegionNumber(QStringView field);

// Appends "(a,b,c,d)," with the first four numbers of `group`, or all five
// when `fields` is 5.
void AppendRegionGroup(QString& text, const RegionGroup& group, int fields);

}  // namespace pellion
