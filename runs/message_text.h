// Pieces of the runs' messages on standard error, each one line.
#pragma once

#include <string>
#include <string_view>

// A sentence written for a message box ("The file is read-only.") as the end of a line: its
// first letter lower-cased, its closing full stop dropped.
std::string clauseOf(std::string sentence);

// `name` as it can be shown on one line: a tab as "\t", a line end as "\n" or "\r", a backslash
// as "\\" and every other control byte as "\xNN"; anything else as it is.
std::string printableName(std::string_view name);

// Why an input whose name breaksSummaryRow is refused, as the end of its message.
inline constexpr const char* kNameBreaksRow =
    "its name holds a tab or a line end, which the summary cannot hold";

// Whether `name` holds a tab or a line end, which a row of a tab-separated summary cannot hold.
bool breaksSummaryRow(std::string_view name);

// An input's path as messages name it: as it is, or printableName of it when it holds a control
// byte.
std::string messageName(const std::string& path);
