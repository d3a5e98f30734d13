// The configuration screens: the main configuration screen with its two
// sub-screens (message base, file names). They work on the program's one
// record in memory; only the main screen loads and saves BREVLIN.CFG.
#pragma once

#include <cstdint>
#include <string>

#include "stats/config_record.h"

namespace setup {

// Loads BREVLIN.CFG (offering to create it), lets every field be edited, and
// on leaving after a change asks "Save Changes? ".
void EditConfiguration(stats::ConfigRecord& record);

// The sub-screens; each returns true when it changed the record.
bool EditMessageBase(stats::ConfigRecord& record);
bool EditFileNames(stats::ConfigRecord& record);

// "*.MSG ", "JAM   ", "Squish" for 1 to 3, "ERROR!" otherwise.
std::string MsgFormatName(std::uint8_t format);
// "Local   ", "Netmail ", "Echomail" for 1 to 3, "ERROR!  " otherwise.
std::string MsgBaseKindName(std::uint8_t kind);

}  // namespace setup
