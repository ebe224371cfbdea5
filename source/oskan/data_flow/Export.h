#pragma once

// Symbols of oskan_data_flow are hidden unless marked with this macro.
#define OSKAN_DATA_FLOW_EXPORT __attribute__((visibility("default")))
