// The entries of the stored comma lists (channels, pattern ids, recorder
// numbers) read as numbers, by the one rule both programs keep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// An entry of a channel or id list as a whole number; blanks around it are
// allowed, anything else gives none.
std::optional<int64_t> ListEntryNumber(const std::string& entry);

// The entries joined by "," (nothing for none).
std::string JoinListEntries(const std::vector<std::string>& entries);
