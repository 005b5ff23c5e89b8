// The one Qt application of the process and the text conversions at the platform's edge.
#pragma once

#include <QString>
#include <string>

// Creates the QApplication if none exists yet (the entry point normally makes it first).
void ensureApplication();

// True on a platform without a screen (the offscreen one of the tests): a modal window there
// would wait for ever for a person, so an unscripted one is reported and answered at once.
bool nobodyToAsk(const char* what, const QString& detail);

// Puts numeric formatting back to the C locale after Qt has set up the user's locale.
void useFileNumberFormat();

// Text handed in by the program as bytes: UTF-8 when the bytes are valid UTF-8, Latin-1
// otherwise, so every byte string shows as something. length < 0: up to the terminator.
QString textFromBytes(const char* bytes, int length = -1);

// Text handed back to the program: UTF-8 bytes.
std::string bytesFromText(const QString& text);

// Keeps the program's arguments (argv[0] the program) for GetCommandLineArgumentA.
void rememberArguments(int argc, const char* const* argv);
