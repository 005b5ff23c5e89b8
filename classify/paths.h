// Path texts of a classification run: a file's name within a folder, and a path's file name.
#pragma once

#include <string>
#include <string_view>

// `directory` and `name` joined by '/'; an empty directory gives the name alone.
std::string joinPath(std::string_view directory, std::string_view name);

// The text after the last '/' or '\\' of `path`, or the whole path without one.
std::string_view fileNameOf(std::string_view path);
