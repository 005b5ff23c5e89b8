// The record of documents handed to the desktop's programs.
#pragma once

#include <string>
#include <vector>

#include "platform/winapi.h"

// Every document ShellExecuteA was asked to open since the start or the last forget.
const std::vector<std::string>& documentsOpened();
// Forgets them, and lets ShellExecuteA succeed again.
void forgetDocumentsOpened();

// From now on ShellExecuteA finds no program for any document, as on a desktop without one.
void refuseToOpenDocuments(bool refuse);
