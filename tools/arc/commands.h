// One function per command family; each returns the exit status.
#pragma once

#include "cli.h"

namespace arc {

int listArc(Options &o);
int testOrExtractArc(Options &o);
int addArc(Options &o);
int deleteArc(Options &o);
int readCommentArc(Options &o);
int writeCommentArc(Options &o);

// Single-stream files (.gz, .bz2, .xz): list, test, extract.
int runSingleStream(Options &o);
// Standard ZIP archives through libzip.
int runZip(Options &o);

} // namespace arc
