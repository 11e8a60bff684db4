// The first layout of the live grid when the main viewer opens, from the
// login user's start-up settings: the first channels the user may view in
// the start split, a named user pattern, the layout the window showed when
// it was last closed, or the live sequence.
//
// Rules of this start that go beyond the bare steps:
// - Whenever the settings name no layout the grid can show (a start pattern
//   that no longer exists, a pattern or saved split that is no split mode,
//   an unknown kind of fixed start) the grid opens in split 16, paged from
//   the first channel, rather than leaving every frame hidden.
// - A start with the live sequence opens split 16 and hands the rest to the
//   sequence hook (the main viewer's SEQ page: the tab entered, the
//   settings filled in, the sequence started).
// - Entries of a saved layout follow the grid's rule for list entries (a bad
//   entry leaves its tile empty, with one log line).
//
// Everything runs on the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct DefaultStartInfo;

namespace livegrid {

class LiveGrid;

struct LiveGridStartHooks {
    // The live sequence's start: the SEQ page shown, its options and lists
    // taken from the start-up settings, and the sequence started when they
    // ask for it. Empty: the start stays in split 16.
    std::function<void(const DefaultStartInfo& start)> startSequence;
};

// Gives the grid its first layout from `start` (the login user's settings);
// runs once per opening of the main viewer, after iTotalCH was counted.
void CheckDefaultStart(LiveGrid& grid, DefaultStartInfo& start, const LiveGridStartHooks& hooks = {});

// Rewrites start.MVChannel (in memory only) with the first configured
// channels for tiles 0 .. iLastSplit - 1, whether or not the user may view
// them, followed by "-1" for every later tile. It never begins with ",".
void BuildDefaultCHList(DefaultStartInfo& start);

}  // namespace livegrid
