// Where the installed program keeps what it ships (the guide, the demo workspace, the reference
// library): <prefix>/share/korva beside <prefix>/bin, found from where the running program
// stands, so it holds for any install prefix.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The share folder of the running program; empty when the program's own path cannot be read.
std::filesystem::path installedShareFolder();

// The installed demo workspace for a message: its absolute path where it stands beside the
// running program, else "<prefix>/share/korva/demo".
std::string installedDemoText();

// The folder, absolute, in which `path` (relative to the current folder, or absolute) names its
// file: for a message that says where a file was looked for.
std::string folderLookedIn(std::string_view path);
