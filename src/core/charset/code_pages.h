#pragma once

// The legacy code pages archive names may be written in, by their Windows numbers, and
// the ones a user's languages make likely.

#include <QList>
#include <QString>
#include <QStringList>

namespace bc::charset {

struct CodePage
{
    int number = 0;          // 866, 1251, 932, ...
    const char *icuName;     // the converter's name for QStringDecoder
    bool multiByte = false;  // lead and trail bytes (CJK)
    const char *description; // in words, translated by codePageLabel()
};

// Every code page the detector considers, in its order of last resort.
const QList<CodePage> &knownCodePages();
const CodePage *codePageByNumber(int number);
// "CP866 (DOS Cyrillic)", in the interface language; "UTF-8" for 65001.
QString codePageLabel(int number);

constexpr int kUtf8CodePage = 65001;

// The code pages people of these languages ("ru", "de_DE", "ja-JP", ...) wrote names in,
// most likely first: what a zip made on their Windows holds.
QList<int> preferredCodePages(const QStringList &languages);
// The same for the interface language, then the system locale.
QList<int> systemPreferredCodePages();

} // namespace bc::charset
