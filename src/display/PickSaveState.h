#pragma once
// Whether the main pick set is saved: the picks as a pick file of the program's format last
// held them (read whole from one, or written completely to one).

#include <cstdint>

struct PickSet;

// The stamp (PickSetStamp) of MainPicks as last read whole from or written completely to a pick
// file: picks that differ from it are not saved. Kept per window with the pick set.
inline std::uint64_t MainPicksSavedStamp = 0;
// A stamp of a set's picks: equal picks give equal stamps, a changed, added or removed pick
// another one.
std::uint64_t PickSetStamp(const PickSet& picks);
// True when MainPicks holds picks that no pick file holds as they are.
bool MainPicksUnsaved();
