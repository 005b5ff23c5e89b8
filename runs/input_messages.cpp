/*
 * Joins an input's name, its control bytes escaped by messageName, with a reason or note, leaving
 * out empty notes.
 */
#include "runs/input_messages.h"

#include "runs/input_set.h"
#include "runs/message_text.h"

void sayInputFailed(Messages& messages, const std::string& path, const std::string& reason) {
  messages.say(messageName(path) + ": " + reason + listHint(path));
}

void warnLayoutNote(Messages& messages, const std::string& path, const std::string& note) {
  if (!note.empty()) messages.warn(messageName(path) + ": " + note);
}
