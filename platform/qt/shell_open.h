// The record of documents handed to the desktop's programs.
#pragma once

#include <string>
#include <vector>

#include "platform/winapi.h"

// Every document ShellExecuteA was asked to open since the start or the last forget.
const std::vector<std::string>& documentsOpened();
void forgetDocumentsOpened();
