// A whole korva-type run: its command line read, the inputs typed or the summaries of shards
// merged, and its exit status (0 all typed, 1 some input not typed, 2 nothing could be done).
#pragma once

int runKorvaType(int argc, const char* const* argv);
