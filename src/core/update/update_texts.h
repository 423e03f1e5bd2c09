/*
 * Holds the fixed texts of the offer dialog and of the two messages a manual check can show.
 * offerVersionLine and offerNotesText prepend kVersionPrefix and kNoteBullet, and the CR LF inside
 * kFetchFailed splits that message into two lines.
 */
#pragma once

#include <QString>

// The update check speaks Russian in every language setting.
namespace bc::update::texts {

inline const QString kOfferHeading = QStringLiteral("Обнаружена новая версия программы");
inline const QString kVersionPrefix = QStringLiteral("Версия  ");
inline const QString kNoteBullet = QStringLiteral("●  ");
inline const QString kSkipVersion = QStringLiteral("пропустить эту версию");
inline const QString kDownload = QStringLiteral("Перейти на страницу загрузки");
inline const QString kCancel = QStringLiteral("Отмена");
inline const QString kNoNewerVersion = QStringLiteral("Новых версий программы не обнаружено!");
inline const QString kFetchFailed =
    QStringLiteral("Не удалось проверить обновление программы\r\nПроверьте подключение к сети");

} // namespace bc::update::texts
