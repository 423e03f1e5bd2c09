#pragma once

#include <QDate>
#include <QString>

namespace bc::update {

// The product number: the update file's name and the mark's value name.
inline const QString kProductNumber = QStringLiteral("73");
// The key of the mark in the current user's hive.
inline const QString kMarkKey = QStringLiteral("software\\Halvenmoor\\");

// month * 4096 + day of the date (the day mark's value).
quint32 dayNumber(QDate date);

// Whether an automatic check may ask the site. The mark holds either the day of the last
// offer (no dot: not due again that UTC day) or the version whose offers the user skips
// (a dot: not due while the program has that version). A missing or unreadable mark
// makes the check due.
bool isUpdateCheckDue(const QString &ownVersion, QDate todayUtc);

// After an offer was shown: the own version when the user ticked "skip", else today's
// day number. Written as REG_EXPAND_SZ; errors are ignored.
void storeUpdateMark(bool skip, const QString &ownVersion, QDate todayUtc);

} // namespace bc::update
