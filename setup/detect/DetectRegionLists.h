// The three working lists of detection regions (g_MDROIEdit,
// g_ObjectLossROIEdit, g_TripwireLineEdit) after channels went away. The
// code that drops a channel does not delete its entries: it sets their
// recorder and channel numbers to -1 (and their mark), then calls RedimROI
// once, which packs each list on its own:
//
//   live entries (neither number -1)  kept in their order, every one marked
//   no live entry left                the empty form: one entry, both
//                                     numbers -1, marked (the exit then asks
//                                     to save, and the save stores no row)
//
// An index taken before the call names another entry afterwards. On the
// user-interface thread.
#pragma once

namespace DetectRegionLists {

void RedimROI();

}  // namespace DetectRegionLists
