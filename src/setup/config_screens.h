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
// The BBS list: Enter stores the chosen type, Esc leaves it as it was.
bool PickBbsType(stats::ConfigRecord& record);

// "*.MSG ", "JAM   ", "Squish" for the three formats, "ERROR!" otherwise.
std::string MsgFormatName(stats::MessageFormat format);
// "Local   ", "Netmail ", "Echomail" for the three kinds, "ERROR!  " otherwise.
std::string MsgBaseKindName(stats::MessageBaseKind kind);

}  // namespace setup
