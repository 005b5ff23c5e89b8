// The one version of every KORVA program: the window, korva-classify, korva-type,
// korva-make-reference and the Python module all report this.
#pragma once

// The version shown in the title bar, the About box and by every program's "--version".
inline constexpr char kProgramVersion[] = "2.4a";
