// The names rebadged cameras report, translated to the names their sellers
// use: a detected camera's manufacturer and model (discovery) and a group 5
// read of a camera's identity (device commands) pass through it.
#pragma once

#include <cstddef>

// Changes `manufacturer` and `model` in place by the rules of the identity
// table, in order. Setting a text clears it over its whole capacity and
// writes the new one cut to the capacity less one. → 0.
int TranslateDeviceIdentity(char* manufacturer, std::size_t manufacturerCapacity, char* model,
                            std::size_t modelCapacity);
