#pragma once

// Finds the code page an archive's legacy names were written in. Every candidate page
// decodes all the names; each character scores by how likely it is in a name people
// write (letters of one script, the page's common characters) against what a wrong
// page produces (box drawing, symbols, scripts mixed inside a word, letter case
// flipping, controls, bytes that do not decode). The user's own pages get a small
// head start, which settles names too short to tell.

#include <QByteArray>
#include <QList>

namespace bc::charset {

struct Detection
{
    int codePage = 0;  // 0 when there was nothing to decide
    double score = 0;  // the winner's score per character
    double margin = 0; // how far ahead of the runner-up, per character
};

// How many names the detector reads at most: enough to decide, bounded for huge archives.
constexpr qsizetype kMaxDetectedNames = 1024;

// `preferred` lists the user's likely pages, most likely first (preferredCodePages()).
Detection detectCodePage(const QList<QByteArray> &legacyNames, const QList<int> &preferred);

// True when an unflagged name that is valid UTF-8 reads at least as well as UTF-8 as in
// the archive's page: a later tool added it in UTF-8 without the flag. False for a short
// name in the page that happens to be valid UTF-8 ("Ёлка" in CP866 is F0 AB AA A0).
bool readsBetterAsUtf8(const QByteArray &raw, int codePage);

// The score of the names decoded with one page, for the benchmark and tests.
double scoreNames(const QList<QByteArray> &names, int codePage);

} // namespace bc::charset
