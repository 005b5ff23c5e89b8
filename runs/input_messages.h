// What a run says of one input on its messages: why it failed, and the choice its file's layout
// held. Worded here once, so that korva-classify and korva-type say the same line.
#pragma once

#include <string>

#include "runs/messages.h"

// "<name>: <reason>" (the name as messageName shows it), with the hint for an input that looks
// like a list of paths (listHint).
void sayInputFailed(Messages& messages, const std::string& path, const std::string& reason);

// "warning: <name>: <note>" for the choice a FITS file's layout held; nothing for an empty note.
// Said also when the input then fails: the choice may be why.
void warnLayoutNote(Messages& messages, const std::string& path, const std::string& note);
