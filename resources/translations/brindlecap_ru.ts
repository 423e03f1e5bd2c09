<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>CommandLine</name>
    <message>
        <source>--extract-here needs the archives to extract.</source>
        <translation>--extract-here: укажите архивы для извлечения.</translation>
    </message>
    <message>
        <source>The archive %1 does not exist.</source>
        <translation>Архив %1 не существует.</translation>
    </message>
    <message>
        <source>%1 is not an archive that can be read.</source>
        <translation>%1 не является архивом, который можно прочитать.</translation>
    </message>
    <message>
        <source>%1 could not be extracted.</source>
        <translation>Не удалось извлечь %1.</translation>
    </message>
    <message>
        <source>The folder %1 cannot be created: %2</source>
        <translation>Не удается создать папку %1: %2</translation>
    </message>
    <message>
        <source>No free folder name for %1 in %2.</source>
        <translation>Нет свободного имени папки для %1 в %2.</translation>
    </message>
    <message>
        <source>--add-to needs the files to add.</source>
        <translation>--add-to: укажите файлы для добавления.</translation>
    </message>
    <message>
        <source>A file name on the command line holds a control character; it is not used.</source>
        <translation>Имя файла в командной строке содержит управляющий символ; оно не используется.</translation>
    </message>
    <message>
        <source>Nothing to add: none of the given files exists.</source>
        <translation>Нечего добавлять: ни один из указанных файлов не существует.</translation>
    </message>
    <message>
        <source>The folder %1 does not belong to you alone; no list file is written there.</source>
        <translation>Папка %1 принадлежит не только вам; файл списка в нее не записывается.</translation>
    </message>
    <message>
        <source>The list file %1 cannot be written.</source>
        <translation>Не удается записать файл списка %1.</translation>
    </message>
    <message>
        <source>Usage:
  %1                      start in the usual folder
  %1 ARCHIVE              open the archive
  %1 [ARCHIVE] FILE...    add the files (to the archive)
  %1 --add-to FILE...     add files and folders to a new archive
  %1 --extract-here ARCHIVE...
                              extract each archive into a new folder beside it
  %1 --help               show this text
  %1 --version            show the version

Used by the file manager&apos;s extension, with a list file in its folder:
  -add LIST, -open LIST, -extract LIST
Used by the installer:
  -install, -shellreg, -uninstall, -dllclean, -ext [CHECKS]

Exit status: 0 when everything succeeded, 1 when something failed, 2 for a wrong command line.
</source>
        <translation>Использование:
  %1                      запуск в обычной папке
  %1 АРХИВ                открыть архив
  %1 [АРХИВ] ФАЙЛ...      добавить файлы (в архив)
  %1 --add-to ФАЙЛ...     добавить файлы и папки в новый архив
  %1 --extract-here АРХИВ...
                              извлечь каждый архив в новую папку рядом с ним
  %1 --help               показать этот текст
  %1 --version            показать версию

Используются расширением файлового менеджера, с файлом списка в его папке:
  -add СПИСОК, -open СПИСОК, -extract СПИСОК
Используются программой установки:
  -install, -shellreg, -uninstall, -dllclean, -ext [ФЛАЖКИ]

Код завершения: 0, если все удалось, 1, если что-то не удалось, 2 при неверной командной строке.
</translation>
    </message>
    <message>
        <source>The list file %1 is larger than %2 bytes.</source>
        <translation>Файл списка %1 больше %2 байт.</translation>
    </message>
    <message>
        <source>The list file %1 is not valid UTF-8 or UTF-16 text.</source>
        <translation>Файл списка %1 не является текстом в UTF-8 или UTF-16.</translation>
    </message>
    <message>
        <source>The list file %1 has more than %2 lines.</source>
        <translation>В файле списка %1 больше %2 строк.</translation>
    </message>
    <message>
        <source>Line %1 of the list file %2 is longer than %3 characters.</source>
        <translation>Строка %1 файла списка %2 длиннее %3 символов.</translation>
    </message>
    <message>
        <source>Line %1 of the list file %2 holds a control character.</source>
        <translation>Строка %1 файла списка %2 содержит управляющий символ.</translation>
    </message>
    <message>
        <source>The list file %1 does not exist.</source>
        <translation>Файл списка %1 не существует.</translation>
    </message>
    <message>
        <source>The list file %1 is a link; it is not read.</source>
        <translation>Файл списка %1 является ссылкой; он не читается.</translation>
    </message>
    <message>
        <source>The list file %1 cannot be read: %2</source>
        <translation>Не удается прочитать файл списка %1: %2</translation>
    </message>
    <message>
        <source>The list file %1 is not a plain file.</source>
        <translation>Файл списка %1 не является обычным файлом.</translation>
    </message>
    <message>
        <source>The list file %1 does not belong to you; it is not read.</source>
        <translation>Файл списка %1 принадлежит не вам; он не читается.</translation>
    </message>
    <message>
        <source>The list file %1 changed while it was read.</source>
        <translation>Файл списка %1 изменился во время чтения.</translation>
    </message>
    <message>
        <source>The list file %1 cannot be written: %2</source>
        <translation>Не удается записать файл списка %1: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not the name of a list file: a plain file name without a folder is expected.</source>
        <translation>&quot;%1&quot; не является именем файла списка: ожидается имя файла без папки.</translation>
    </message>
    <message>
        <source>The folder %1 does not belong to you alone; no list file is read from it.</source>
        <translation>Папка %1 принадлежит не только вам; файлы списков из нее не читаются.</translation>
    </message>
    <message>
        <source>The first line of the list file %1 is not the full path of a file: %2</source>
        <translation>Первая строка файла списка %1 не является полным путем к файлу: %2</translation>
    </message>
    <message>
        <source>The list file %1 names %2, which is not inside the folder %3.</source>
        <translation>Файл списка %1 называет %2, который находится вне папки %3.</translation>
    </message>
</context>
<context>
    <name>bc</name>
    <message>
        <source>%1
%2, %3</source>
        <translation>%1
%2, %3</translation>
    </message>
    <message>
        <source>Cannot rename %1: %2</source>
        <translation>Не удается переименовать %1: %2</translation>
    </message>
</context>
<context>
    <name>bc::AboutDialog</name>
    <message>
        <source>%1 multifunction archiver</source>
        <translation>Программа &quot;%1&quot;

Многофункциональный архиватор</translation>
    </message>
    <message>
        <source>version</source>
        <translation>Версия</translation>
    </message>
</context>
<context>
    <name>bc::AddDialog</name>
    <message>
        <source>Add and replace</source>
        <comment>mode</comment>
        <translation>Добавить и заменить</translation>
    </message>
    <message>
        <source>Add and update</source>
        <comment>mode</comment>
        <translation>Обновить и добавить</translation>
    </message>
    <message>
        <source>Update</source>
        <comment>mode</comment>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>Sync</source>
        <comment>mode</comment>
        <translation>Синхронизировать</translation>
    </message>
    <message>
        <source>Fastest</source>
        <comment>compression</comment>
        <translation>Mинимальное</translation>
    </message>
    <message>
        <source>Fast</source>
        <comment>compression</comment>
        <translation>Ниже среднего</translation>
    </message>
    <message>
        <source>Normal</source>
        <comment>compression</comment>
        <translation>Среднее</translation>
    </message>
    <message>
        <source>Good</source>
        <comment>compression</comment>
        <translation>Выше среднего</translation>
    </message>
    <message>
        <source>Best</source>
        <comment>compression</comment>
        <translation>Высокое</translation>
    </message>
    <message>
        <source>Crazy</source>
        <comment>compression</comment>
        <translation>Максимальное</translation>
    </message>
    <message>
        <source>Best</source>
        <comment>encryption</comment>
        <translation>Максимальная</translation>
    </message>
    <message>
        <source>Strong</source>
        <comment>encryption</comment>
        <translation>Сильная</translation>
    </message>
    <message>
        <source>Standard</source>
        <comment>encryption</comment>
        <translation>Стандартная</translation>
    </message>
    <message>
        <source>Fast</source>
        <comment>encryption</comment>
        <translation>Быстрая</translation>
    </message>
    <message>
        <source>Add to archive</source>
        <translation>Добавить к архиву</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Архив</translation>
    </message>
    <message>
        <source>Archive format:</source>
        <translation>Формат архива:</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Режим изменения:</translation>
    </message>
    <message>
        <source>Compression:</source>
        <translation>Сжатие:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Пароль:</translation>
    </message>
    <message>
        <source>Retype
password:</source>
        <translation>Повторение
пароля:</translation>
    </message>
    <message>
        <source>Show password</source>
        <translation>Отображать символы пароля</translation>
    </message>
    <message>
        <source>Encrypt filenames</source>
        <translation>Шифровать имена файлов</translation>
    </message>
    <message>
        <source>Encryption:</source>
        <translation>Степень шифрования:</translation>
    </message>
    <message>
        <source>Default
settings</source>
        <translation>Настройки
по умолчанию</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Загрузить</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Select archive file</source>
        <translation>Выбор файла архива</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>Все файлы</translation>
    </message>
    <message>
        <source>Profile not saved</source>
        <translation>Профиль настроек архивирования еще не сохранен</translation>
    </message>
    <message>
        <source>Save profile</source>
        <translation>сохранение настроек</translation>
    </message>
    <message>
        <source>Save current settings as default profile?</source>
        <translation>Сохранить текущие настройки архивирования как профиль по умолчанию?</translation>
    </message>
    <message>
        <source>Please set archive name</source>
        <translation>Задайте, пожалуйста, имя архива</translation>
    </message>
    <message>
        <source>Please set correct password</source>
        <translation>Задайте, пожалуйста, корректный пароль</translation>
    </message>
    <message>
        <source>Zip archives are encrypted with AES-256.</source>
        <translation>Zip-архивы шифруются алгоритмом AES-256.</translation>
    </message>
</context>
<context>
    <name>bc::AssociationDialog</name>
    <message>
        <source>The desktop&apos;s default programs could not be saved in %1.</source>
        <translation>Не удалось сохранить программы по умолчанию рабочего стола в %1.</translation>
    </message>
    <message>
        <source>File extension manager</source>
        <translation>Менеджер расширений файлов</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Mark all</source>
        <translation>Отметить все</translation>
    </message>
    <message>
        <source>Extension</source>
        <translation>Расширение</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Описание</translation>
    </message>
    <message>
        <source>File types</source>
        <translation>Типы файлов</translation>
    </message>
    <message>
        <source>archive</source>
        <translation>архив</translation>
    </message>
    <message>
        <source>Attention! Some file types
Now do not open in %1!
To fix, click the buttons</source>
        <translation>Внимание! Некоторые типы файлов
теперь не открываются в %1!
Чтобы исправить, нажмите кнопки</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 и %2</translation>
    </message>
    <message>
        <source>You can set %1
as default for archives:</source>
        <translation>Вы можете сделать %1
программой по умолчанию для архивов:</translation>
    </message>
    <message>
        <source>%1 is default
program for archives:</source>
        <translation>%1 является программой
по умолчанию для архивов:</translation>
    </message>
</context>
<context>
    <name>bc::CommentDialog</name>
    <message>
        <source>Select comment file</source>
        <translation>Выбрать файл с комментарием</translation>
    </message>
    <message>
        <source>Text files (*.txt);;All files (*)</source>
        <translation>Текстовые файлы (*.txt);;Все файлы (*)</translation>
    </message>
    <message>
        <source>Cannot open file %1</source>
        <translation>Не удается открыть файл %1</translation>
    </message>
    <message>
        <source>Archive %1 comment</source>
        <translation>Комментарий к архиву %1</translation>
    </message>
    <message>
        <source>Load from file</source>
        <translation>Загрузить из файла</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>bc::ConflictDialogResolver</name>
    <message>
        <source>File conflict</source>
        <translation>Конфликт файлов</translation>
    </message>
    <message>
        <source>The destination already holds &quot;%1&quot;.</source>
        <translation>В папке назначения уже есть &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Existing:
%1

New:
%2</source>
        <translation>Существующий:
%1

Новый:
%2</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Заменить</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Пропустить</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Переименовать</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Do this for all conflicts</source>
        <translation>Для всех конфликтов</translation>
    </message>
</context>
<context>
    <name>bc::DragDropHandler</name>
    <message>
        <source>Cannot make a temporary folder in %1.</source>
        <translation>Не удалось создать временную папку в %1.</translation>
    </message>
</context>
<context>
    <name>bc::ExtractDialog</name>
    <message>
        <source>Extract to:</source>
        <translation>Распаковать в:</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>Пути:</translation>
    </message>
    <message>
        <source>full path</source>
        <translation>полные пути</translation>
    </message>
    <message>
        <source>without path</source>
        <translation>без  путей</translation>
    </message>
    <message>
        <source>Overwrite:</source>
        <translation>Перезапись:</translation>
    </message>
    <message>
        <source>query</source>
        <translation>с подтверждением</translation>
    </message>
    <message>
        <source>overwrite</source>
        <translation>без подтверждения</translation>
    </message>
    <message>
        <source>skip</source>
        <translation>пропускать</translation>
    </message>
    <message>
        <source>rename</source>
        <translation>переименовывать</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Select destination folder</source>
        <translation>Выберите папку для извлечения файлов</translation>
    </message>
    <message>
        <source>Set correct drive</source>
        <translation>Задайте, пожалуйста, корректную букву диска</translation>
    </message>
    <message>
        <source>No files...</source>
        <translation>К сожалению, отображать нечего...</translation>
    </message>
</context>
<context>
    <name>bc::FavoritesAddDialog</name>
    <message>
        <source>Change name</source>
        <translation>Изменить название</translation>
    </message>
    <message>
        <source>Add to favorites</source>
        <translation>Добавить в избранное</translation>
    </message>
    <message>
        <source>Folder:</source>
        <translation>Папка:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Название:</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>bc::FavoritesDialog</name>
    <message>
        <source>Select folder:</source>
        <translation>Выберите папку:</translation>
    </message>
    <message>
        <source>The favorites could not be saved to %1.</source>
        <translation>Не удалось сохранить избранное в %1.</translation>
    </message>
    <message>
        <source>The favorites file could not be read. It was kept as %1 and a new one was written.</source>
        <translation>Файл избранного не удалось прочитать. Он сохранён как %1, записан новый файл.</translation>
    </message>
    <message>
        <source>This folder&apos;s name holds characters the favorites file cannot keep.</source>
        <translation>Имя этой папки содержит символы, которые нельзя сохранить в файле избранного.</translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>Избранное</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Clean</source>
        <translation>Очистить</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Вверх</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Вниз</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Delete</source>
        <comment>caption of the delete confirmations</comment>
        <translation>Удаление</translation>
    </message>
    <message>
        <source>Select item</source>
        <translation>Вы не выбрали пункт избранного</translation>
    </message>
    <message>
        <source>selected items(%1)</source>
        <translation>выбранные пункты(%1)</translation>
    </message>
    <message>
        <source>Delete %1 from favorites?</source>
        <translation>Удалить %1 из избранного?</translation>
    </message>
    <message>
        <source>Delete all records?</source>
        <translation>Удалить ВСЕ записи из избранного?</translation>
    </message>
    <message>
        <source>Select only one item</source>
        <translation>Надо выбрать только один пункт избранного</translation>
    </message>
</context>
<context>
    <name>bc::FavoritesModel</name>
    <message>
        <source>Name</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Папка</translation>
    </message>
</context>
<context>
    <name>bc::GridModel</name>
    <message>
        <source>Name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Размер</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Изменён</translation>
    </message>
</context>
<context>
    <name>bc::LibraryAddThread</name>
    <message>
        <source>The archive was not written: %1</source>
        <translation>Архив не записан: %1</translation>
    </message>
    <message>
        <source>The archive was not written: unexpected error.</source>
        <translation>Архив не записан: непредвиденная ошибка.</translation>
    </message>
    <message>
        <source>Error opening the archive. Check that the passwords match</source>
        <translation>Ошибка открытия архива. Проверьте совпадение паролей</translation>
    </message>
    <message>
        <source>Nothing to update: the archive %1 does not exist.</source>
        <translation>Нечего обновлять: архива %1 нет.</translation>
    </message>
    <message>
        <source>Archive format error</source>
        <translation>Ошибка формата архива</translation>
    </message>
    <message>
        <source>The archive was not written: the %1 format holds one file only.</source>
        <translation>Архив не записан: формат %1 вмещает только один файл.</translation>
    </message>
</context>
<context>
    <name>bc::LibraryModifyThread</name>
    <message>
        <source>The archive was not written: %1</source>
        <translation>Архив не записан: %1</translation>
    </message>
    <message>
        <source>The archive was not written: unexpected error.</source>
        <translation>Архив не записан: непредвиденная ошибка.</translation>
    </message>
    <message>
        <source>The archive was not written: the new name is not valid.</source>
        <translation>Архив не записан: недопустимое новое имя.</translation>
    </message>
</context>
<context>
    <name>bc::LibrarySummary</name>
    <message>
        <source>s</source>
        <comment>seconds</comment>
        <translation>с</translation>
    </message>
</context>
<context>
    <name>bc::LibraryTestThread</name>
    <message>
        <source>The archive %1 failed the test: %2</source>
        <translation>Архив %1 не прошёл проверку: %2</translation>
    </message>
</context>
<context>
    <name>bc::MainWindow</name>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Add to archive</source>
        <translation>Добавить в архив</translation>
    </message>
    <message>
        <source>Extract...</source>
        <translation>Извлечь...</translation>
    </message>
    <message>
        <source>Extract from archive</source>
        <translation>Извлечь из архива</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Тест</translation>
    </message>
    <message>
        <source>Test archived files</source>
        <translation>Тестировать файлы в архиве</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Просмотр</translation>
    </message>
    <message>
        <source>View file</source>
        <translation>Просмотр файла</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Remove files from archve</source>
        <translation>Удалить файлы из архива</translation>
    </message>
    <message>
        <source>Virus scan</source>
        <translation>Вирусы</translation>
    </message>
    <message>
        <source>Scan file for viruses</source>
        <translation>Проверить файл на вирусы</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>Get help about %s</source>
        <translation>Справка о программе %s</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Exit from %s</source>
        <translation>Выход из %s</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Проверить обновления</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Поддержка</translation>
    </message>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>Open as archive</source>
        <translation>Открыть как архив</translation>
    </message>
    <message>
        <source>Close archive</source>
        <translation>Закончить работу с архивом</translation>
    </message>
    <message>
        <source>Comment...</source>
        <translation>Комментарий...</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Переименовать</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>Выделить все</translation>
    </message>
    <message>
        <source>Select by mask</source>
        <translation>Выделить по маске</translation>
    </message>
    <message>
        <source>Invert selection</source>
        <translation>Инвертировать выделение</translation>
    </message>
    <message>
        <source>Deselect</source>
        <translation>Отменить выделение</translation>
    </message>
    <message>
        <source>Favorites manager</source>
        <translation>Менеджер избранного</translation>
    </message>
    <message>
        <source>Add current folder to favorites</source>
        <translation>Добавить текущую папку в избранное</translation>
    </message>
    <message>
        <source>File extension manager</source>
        <translation>Менеджер расширений файлов</translation>
    </message>
    <message>
        <source>View file in notepad</source>
        <translation>Просмотр файла в  текстовом редакторе</translation>
    </message>
    <message>
        <source>Open with...</source>
        <translation>Открыть с помощью...</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Extract</source>
        <translation>Извлечь</translation>
    </message>
    <message>
        <source>Remove files from archive</source>
        <translation>Удалить файлы из архива</translation>
    </message>
    <message>
        <source>Add archive comment</source>
        <translation>Добавить комментарий к архиву</translation>
    </message>
    <message>
        <source>Inver selection</source>
        <translation>Инвертировать выделение</translation>
    </message>
    <message>
        <source>Delete files</source>
        <translation>Удалить файлы</translation>
    </message>
    <message>
        <source>Parameters</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Команды</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>Избранное</translation>
    </message>
    <message>
        <source>Scan archive files for viruses</source>
        <translation>Проверить файлы архива на вирусы</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Информация</translation>
    </message>
    <message>
        <source>Show information</source>
        <translation>Показать информацию</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Folder history</source>
        <translation>История папок</translation>
    </message>
    <message>
        <source>Select folder</source>
        <translation>Выберите папку</translation>
    </message>
    <message>
        <source>Mask:</source>
        <translation>Маска:</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Комментарий</translation>
    </message>
    <message>
        <source>Folder tree</source>
        <translation>Дерево папок</translation>
    </message>
    <message>
        <source>Current folder</source>
        <translation>Текущая папка</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Файлы</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Папки</translation>
    </message>
    <message>
        <source>Standart Windows style</source>
        <translation>Не использовать стили</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Рабочий стол</translation>
    </message>
    <message>
        <source>Computer</source>
        <translation>Компьютер</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Caution</source>
        <translation>Подтверждение</translation>
    </message>
    <message>
        <source>For files in archive only</source>
        <translation>Доступно для файлов в архиве</translation>
    </message>
    <message>
        <source>Select any item</source>
        <translation>Надо что-нибудь выбрать...</translation>
    </message>
    <message>
        <source>This folder is read-only</source>
        <translation>В этой папке нельзя создать архив</translation>
    </message>
    <message>
        <source>Comments for encrypted archive not supported</source>
        <translation> К сожалению, комментарии к зашифрованным архивам не поддерживаются </translation>
    </message>
    <message>
        <source>Selected file is no archive</source>
        <translation>Выделенный файл не является архивом</translation>
    </message>
    <message>
        <source>No file selected</source>
        <translation>К сожалению, Вы не выбрали файл</translation>
    </message>
    <message>
        <source>File is not archive or corrupted</source>
        <translation>Файл, возможно, не является архивом или поврежден</translation>
    </message>
    <message>
        <source>Delete selected ( %d )?</source>
        <translation>Удалить выбранное( %d )?</translation>
    </message>
    <message>
        <source>Folder is not present</source>
        <translation>К сожалению, папка не существует</translation>
    </message>
    <message>
        <source>No way for rename this folder</source>
        <translation>К сожалению, папку переименовать нельзя</translation>
    </message>
    <message>
        <source>Cannot write the list of selected files into %1.</source>
        <translation>Не удается записать список выбранных файлов в %1.</translation>
    </message>
    <message>
        <source>Not moved to the trash: %1</source>
        <translation>Не перемещено в корзину: %1</translation>
    </message>
    <message>
        <source>%1 already exists. Replace it?</source>
        <translation>%1 уже существует. Заменить?</translation>
    </message>
    <message>
        <source>The name %1 cannot be used.</source>
        <translation>Имя %1 использовать нельзя.</translation>
    </message>
    <message>
        <source>%1 already exists.</source>
        <translation>%1 уже существует.</translation>
    </message>
    <message>
        <source>Cannot create a folder in %1.</source>
        <translation>Не удалось создать папку в %1.</translation>
    </message>
    <message>
        <source>Names encoding</source>
        <translation>Кодировка имён</translation>
    </message>
    <message>
        <source>%1 (detected)</source>
        <translation>%1 (определена)</translation>
    </message>
    <message>
        <source>%1 was opened from inside %2: a change to it would not reach %2. Extract it to change it.</source>
        <translation>%1 открыт из архива %2: изменение в нём не попадёт в %2. Чтобы изменить его, извлеките его.</translation>
    </message>
</context>
<context>
    <name>bc::PackInfoDialog</name>
    <message>
        <source>Compressed files:</source>
        <translation>Кол-во упакованных файлов:</translation>
    </message>
    <message>
        <source>Compressed size:</source>
        <translation>Размер упакованных файлов:</translation>
    </message>
    <message>
        <source>Compression speed:</source>
        <translation>Скорость упаковки:</translation>
    </message>
    <message>
        <source>Compression time:</source>
        <translation>Время упаковки:</translation>
    </message>
    <message>
        <source>Testing files:</source>
        <translation>Кол-во упакованных файлов:</translation>
    </message>
    <message>
        <source>Testing size:</source>
        <translation>Размер упакованных файлов:</translation>
    </message>
    <message>
        <source>Testing speed:</source>
        <translation>Скорость тестирования:</translation>
    </message>
    <message>
        <source>Testing time:</source>
        <translation>Время тестирования:</translation>
    </message>
    <message>
        <source>Extracted files:</source>
        <translation>Кол-во извлеченных файлов:</translation>
    </message>
    <message>
        <source>Extracted size:</source>
        <translation>Размер извлеченных файлов:</translation>
    </message>
    <message>
        <source>Extracted speed:</source>
        <translation>Скорость извлечения:</translation>
    </message>
    <message>
        <source>Extracted time:</source>
        <translation>Время извлечения:</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Информация</translation>
    </message>
    <message>
        <source>Archive:</source>
        <translation>Архив:</translation>
    </message>
    <message>
        <source>Source files count:</source>
        <translation>Кол-во исходных файлов:</translation>
    </message>
    <message>
        <source>Uncompressed size:</source>
        <translation>Размер исходных файлов:</translation>
    </message>
    <message>
        <source>Compression ratio:</source>
        <translation>Размер архива (% от исходного):</translation>
    </message>
    <message>
        <source>Processor time:</source>
        <translation>Время работы процессора:</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source> Show destination folder</source>
        <translation>  Показать папку с извлеченными файлами</translation>
    </message>
    <message>
        <source>Packed size:</source>
        <translation>Размер упакованных данных:</translation>
    </message>
    <message>
        <source>Names encoding:</source>
        <translation>Кодировка имён:</translation>
    </message>
</context>
<context>
    <name>bc::PasswordDialog</name>
    <message>
        <source>Enter password</source>
        <translation>Ввод пароля</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Пароль:</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
</context>
<context>
    <name>bc::ProgressDialog</name>
    <message>
        <source>Compressing file:</source>
        <translation>Архивируемый файл:</translation>
    </message>
    <message>
        <source>Testing file:</source>
        <translation>Тестируемый файл:</translation>
    </message>
    <message>
        <source>Extracting file:</source>
        <translation>Извлекаемый файл:</translation>
    </message>
    <message>
        <source>Archive:</source>
        <translation>Архив:</translation>
    </message>
    <message>
        <source>Uncompressed size:</source>
        <translation>Размер исходных данных:</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Current file</source>
        <translation>Текущий файл</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Ход выполнения</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Архив</translation>
    </message>
    <message>
        <source>Do you want to stop current operation?</source>
        <translation>Остановить текущую операцию?</translation>
    </message>
</context>
<context>
    <name>bc::ScanWindow</name>
    <message>
        <source>Clean</source>
        <translation>Очистить</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Повторное сканирование</translation>
    </message>
    <message>
        <source>Show result on site</source>
        <translation>Посмотреть результат на сайте</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Остановить</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Virus scanner for files up to 128MB</source>
        <translation>Антивирусное сканирование файлов до 128MB</translation>
    </message>
    <message>
        <source>Full version on</source>
        <translation>Полная версия:</translation>
    </message>
    <message>
        <source>virus scan</source>
        <translation>антивирусное сканирование</translation>
    </message>
    <message>
        <source>Scan results received</source>
        <translation>Результаты проверки файла получены</translation>
    </message>
    <message>
        <source>File virus scan...</source>
        <translation>Проверяем файл...</translation>
    </message>
    <message>
        <source>Deep virus scanning. Please wait...</source>
        <translation>Требуется углубленная проверка. Необходимо дополнительное время...</translation>
    </message>
    <message>
        <source>Send file to cloud antivirus...</source>
        <translation>Отправка файла на проверку...</translation>
    </message>
    <message>
        <source>Receiving results...</source>
        <translation>Получение результатов проверки...</translation>
    </message>
    <message>
        <source>Scan complete</source>
        <translation>Проверка завершена</translation>
    </message>
    <message>
        <source>Possible internet connection problem...</source>
        <translation>Возможно, у Вас проблемы с интернетом...</translation>
    </message>
    <message>
        <source> - no virus found</source>
        <translation> - не обнаружено</translation>
    </message>
    <message>
        <source>Clean list</source>
        <translation>Очистка списка</translation>
    </message>
    <message>
        <source>Clean list and break current scan?</source>
        <translation>Очистить весь список с отменой текущих проверок?</translation>
    </message>
    <message>
        <source>No file selected</source>
        <translation>Вы не выбрали файл</translation>
    </message>
    <message>
        <source>Wait...</source>
        <translation>Ждите...</translation>
    </message>
    <message>
        <source>File name</source>
        <translation>Имя файла</translation>
    </message>
    <message>
        <source>error</source>
        <translation>ошибка</translation>
    </message>
    <message>
        <source>&gt;128MB</source>
        <translation>&gt;128Мб</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>остановлен</translation>
    </message>
    <message>
        <source>complete</source>
        <translation>выполнено</translation>
    </message>
    <message>
        <source>preparing...</source>
        <translation>подготовка...</translation>
    </message>
    <message>
        <source>query...</source>
        <translation>запрос...</translation>
    </message>
    <message>
        <source>repeat...</source>
        <translation>повтор...</translation>
    </message>
</context>
<context>
    <name>bc::SettingsDialog</name>
    <message>
        <source>Show archive comment</source>
        <translation>Показывать окно комментария открытого архива</translation>
    </message>
    <message>
        <source>Load archive profiles</source>
        <translation>Загружать профиль настроек архивирования</translation>
    </message>
    <message>
        <source>Don`t show left explorer</source>
        <translation>Не отображать проводник в левой части окна</translation>
    </message>
    <message>
        <source>Show dropdown list</source>
        <translation>Показывать выпадающий список папок</translation>
    </message>
    <message>
        <source>Show files in explorer after extract</source>
        <translation>Показывать извлеченный архив в Проводнике</translation>
    </message>
    <message>
        <source>Don`t show file information</source>
        <translation>Не отображать информацию о файлах</translation>
    </message>
    <message>
        <source>Show file information</source>
        <translation>Показывать информацию при перетаскивании файла</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Form style:</source>
        <translation>Выбор стиля:</translation>
    </message>
    <message>
        <source>File extension manager</source>
        <translation>Менеджер расширений файлов</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Virus scan API key (empty: the built-in key):</source>
        <translation>Ключ API антивирусной проверки (пусто — встроенный ключ):</translation>
    </message>
    <message>
        <source>Virus scan API key</source>
        <translation>Ключ API антивирусной проверки</translation>
    </message>
    <message>
        <source>The key is 64 hexadecimal digits.</source>
        <translation>Ключ состоит из 64 шестнадцатеричных цифр.</translation>
    </message>
    <message>
        <source>Service protocol:</source>
        <translation>Протокол сервиса:</translation>
    </message>
    <message>
        <source>API v3</source>
        <translation>API v3</translation>
    </message>
    <message>
        <source>as specified (API v2 and web pages)</source>
        <translation>как предусмотрено (API v2 и веб-страницы)</translation>
    </message>
</context>
<context>
    <name>bc::charset</name>
    <message>
        <source>DOS Cyrillic</source>
        <translation>DOS, кириллица</translation>
    </message>
    <message>
        <source>Windows Cyrillic</source>
        <translation>Windows, кириллица</translation>
    </message>
    <message>
        <source>DOS Latin US</source>
        <translation>DOS, латиница (США)</translation>
    </message>
    <message>
        <source>DOS Western European</source>
        <translation>DOS, западноевропейская</translation>
    </message>
    <message>
        <source>Windows Western European</source>
        <translation>Windows, западноевропейская</translation>
    </message>
    <message>
        <source>Japanese, Shift-JIS</source>
        <translation>японская, Shift-JIS</translation>
    </message>
    <message>
        <source>Simplified Chinese, GBK</source>
        <translation>китайская упрощённая, GBK</translation>
    </message>
</context>
<context>
    <name>bc::engine::AddJob</name>
    <message>
        <source>Cannot open file %1</source>
        <translation>Не удается открыть файл %1</translation>
    </message>
    <message>
        <source>The archive could not be renamed to %1; it was kept as %2</source>
        <translation>Не удалось переименовать архив в %1; он сохранён как %2</translation>
    </message>
</context>
<context>
    <name>bc::engine::CommentJob</name>
    <message>
        <source>Cannot open file %1</source>
        <translation>Не удается открыть файл %1</translation>
    </message>
</context>
<context>
    <name>bc::engine::ConsoleRenameRun</name>
    <message>
        <source>The new name is not valid.</source>
        <translation>Недопустимое новое имя.</translation>
    </message>
    <message>
        <source>Cannot create the work folder %1</source>
        <translation>Не удается создать рабочую папку %1</translation>
    </message>
    <message>
        <source>Cannot copy the archive %1</source>
        <translation>Не удается скопировать архив %1</translation>
    </message>
    <message>
        <source>The file %1 could not be taken out of the archive.</source>
        <translation>Не удалось извлечь файл %1 из архива.</translation>
    </message>
    <message>
        <source>Cannot write the archive %1</source>
        <translation>Не удается записать архив %1</translation>
    </message>
</context>
<context>
    <name>bc::engine::ExtractJob</name>
    <message>
        <source>Folder is read-only or no right</source>
        <translation>У Вас нет прав на извлечение в заданную папку</translation>
    </message>
    <message>
        <source>Extraction failed:</source>
        <translation>Ошибка извлечения:</translation>
    </message>
    <message>
        <source>Archive %s damaged</source>
        <translation>Архив %s поврежден. Вы можете попытаться восстановить его.</translation>
    </message>
    <message>
        <source>File %s not archive or damaged</source>
        <translation>Файл %s, возможно, не является архивом или поврежден</translation>
    </message>
    <message>
        <source>Some entries were not extracted:</source>
        <translation>Некоторые файлы не извлечены:</translation>
    </message>
</context>
<context>
    <name>bc::engine::FailedEntries</name>
    <message>
        <source>%1; and %2 more</source>
        <translation>%1; и ещё %2</translation>
    </message>
</context>
<context>
    <name>bc::engine::TestJob</name>
    <message>
        <source>File %s damaget or not archive</source>
        <translation>Файл %s не является архивом или поврежден</translation>
    </message>
    <message>
        <source>Archive %s damaged</source>
        <translation>Архив %s поврежден. Вы можете попытаться восстановить его.</translation>
    </message>
    <message>
        <source>Testing %s failed</source>
        <translation>Проверка архива %s не удалась</translation>
    </message>
</context>
<context>
    <name>bc::platform::AppChooserDialog</name>
    <message>
        <source>Open with</source>
        <translation>Открыть с помощью</translation>
    </message>
    <message>
        <source>Choose the program to open &quot;%1&quot;:</source>
        <translation>Выберите программу для открытия &quot;%1&quot;:</translation>
    </message>
    <message>
        <source>Programs</source>
        <translation>Программы</translation>
    </message>
</context>
<context>
    <name>bc::sevenzip</name>
    <message>
        <source>Encryption needs a password.</source>
        <translation>Для шифрования нужен пароль.</translation>
    </message>
    <message>
        <source>The %1 format cannot encrypt.</source>
        <translation>Формат %1 не поддерживает шифрование.</translation>
    </message>
    <message>
        <source>The %1 format cannot encrypt file names.</source>
        <translation>Формат %1 не может шифровать имена файлов.</translation>
    </message>
    <message>
        <source>The %1 format does not offer the encryption method %2.</source>
        <translation>Формат %1 не предлагает метод шифрования %2.</translation>
    </message>
    <message>
        <source>The level must be 0 to 9.</source>
        <translation>Уровень сжатия должен быть от 0 до 9.</translation>
    </message>
    <message>
        <source>Out of memory.</source>
        <translation>Недостаточно памяти.</translation>
    </message>
    <message>
        <source>The %1 format takes no write options.</source>
        <translation>Формат %1 не принимает параметров записи.</translation>
    </message>
    <message>
        <source>The %1 format refused the write options.</source>
        <translation>Формат %1 отклонил параметры записи.</translation>
    </message>
    <message>
        <source>The %1 format cannot be written.</source>
        <translation>Формат %1 не поддерживает запись.</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Не удается записать %1: %2</translation>
    </message>
    <message>
        <source>Cannot replace %1: %2</source>
        <translation>Не удается заменить %1: %2</translation>
    </message>
    <message>
        <source>A password is needed.</source>
        <translation>Нужен пароль.</translation>
    </message>
    <message>
        <source>Cancelled.</source>
        <translation>Отменено.</translation>
    </message>
    <message>
        <source>Cannot write %1.</source>
        <translation>Не удается записать %1.</translation>
    </message>
    <message>
        <source>Wrong password.</source>
        <translation>Неверный пароль.</translation>
    </message>
    <message>
        <source>The %1 format cannot make this change.</source>
        <translation>Формат %1 не позволяет такое изменение.</translation>
    </message>
    <message>
        <source>Writing %1 failed (error 0x%2); the original is unchanged.</source>
        <translation>Запись %1 не удалась (ошибка 0x%2); исходный архив не изменён.</translation>
    </message>
    <message>
        <source>The name %1 cannot be stored in an archive.</source>
        <translation>Имя %1 нельзя сохранить в архиве.</translation>
    </message>
    <message>
        <source>%1 does not exist.</source>
        <translation>%1 не существует.</translation>
    </message>
    <message>
        <source>Cannot rename %1 to %2.</source>
        <translation>Не удается переименовать %1 в %2.</translation>
    </message>
    <message>
        <source>The archive already holds an entry named %1.</source>
        <translation>В архиве уже есть элемент с именем %1.</translation>
    </message>
    <message>
        <source>The archive was not written: %1 is a tar compressed with %2 and can only be read.</source>
        <translation>Архив не записан: %1 — это tar, сжатый форматом %2, его можно только читать.</translation>
    </message>
</context>
<context>
    <name>bc::sevenzip::ExtractCallback</name>
    <message>
        <source>Cannot create the folder %1.</source>
        <translation>Не удается создать папку %1.</translation>
    </message>
    <message>
        <source>Cannot use the folder %1.</source>
        <translation>Не удается использовать папку %1.</translation>
    </message>
    <message>
        <source>Skipped an entry with an unsafe name: %1</source>
        <translation>Пропущен элемент с небезопасным именем: %1</translation>
    </message>
    <message>
        <source>Skipped the folder %1: it would lead outside the target folder or cannot be created.</source>
        <translation>Пропущена папка %1: она ведёт за пределы папки назначения или не может быть создана.</translation>
    </message>
    <message>
        <source>Skipped %1: its folder would lead outside the target folder or cannot be created.</source>
        <translation>Пропущен %1: его папка ведёт за пределы папки назначения или не может быть создана.</translation>
    </message>
    <message>
        <source>Skipped %1: a folder of that name exists.</source>
        <translation>Пропущен %1: существует папка с таким именем.</translation>
    </message>
    <message>
        <source>Cannot create %1: %2</source>
        <translation>Не удается создать %1: %2</translation>
    </message>
    <message>
        <source>Cannot write %1.</source>
        <translation>Не удается записать %1.</translation>
    </message>
    <message>
        <source>Skipped the link %1: its target %2 is not inside the extracted files.</source>
        <translation>Пропущена ссылка %1: её цель %2 не входит в извлечённые файлы.</translation>
    </message>
    <message>
        <source>Cannot create %1.</source>
        <translation>Не удается создать %1.</translation>
    </message>
    <message>
        <source>Skipped the link %1: its target %2 points outside the target folder.</source>
        <translation>Пропущена ссылка %1: её цель %2 указывает за пределы папки назначения.</translation>
    </message>
    <message>
        <source>Skipped the link %1: a folder of that name exists.</source>
        <translation>Пропущена ссылка %1: существует папка с таким именем.</translation>
    </message>
    <message>
        <source>Cannot create the link %1.</source>
        <translation>Не удается создать ссылку %1.</translation>
    </message>
    <message>
        <source>Cannot replace %1.</source>
        <translation>Не удалось заменить %1.</translation>
    </message>
</context>
<context>
    <name>bc::sevenzip::InArchive</name>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>Не удается открыть %1: %2</translation>
    </message>
    <message>
        <source>Cancelled.</source>
        <translation>Отменено.</translation>
    </message>
    <message>
        <source>The archive %1 is encrypted; a password is needed.</source>
        <translation>Архив %1 зашифрован; нужен пароль.</translation>
    </message>
    <message>
        <source>Wrong password for the archive %1.</source>
        <translation>Неверный пароль для архива %1.</translation>
    </message>
    <message>
        <source>The archive %1 is damaged or incomplete.</source>
        <translation>Архив %1 поврежден или неполон.</translation>
    </message>
    <message>
        <source>The file %1 is not an archive of a known format.</source>
        <translation>Файл %1 не является архивом известного формата.</translation>
    </message>
    <message>
        <source>The archive is not open.</source>
        <translation>Архив не открыт.</translation>
    </message>
    <message>
        <source>No such item in the archive.</source>
        <translation>В архиве нет такого элемента.</translation>
    </message>
</context>
<context>
    <name>bc::sevenzip::ItemFailures</name>
    <message>
        <source>no error</source>
        <translation>нет ошибки</translation>
    </message>
    <message>
        <source>data error</source>
        <translation>ошибка данных</translation>
    </message>
    <message>
        <source>CRC error</source>
        <translation>ошибка CRC</translation>
    </message>
    <message>
        <source>data not available</source>
        <translation>данные недоступны</translation>
    </message>
    <message>
        <source>unexpected end of data</source>
        <translation>неожиданный конец данных</translation>
    </message>
    <message>
        <source>not an archive</source>
        <translation>не является архивом</translation>
    </message>
    <message>
        <source>headers error</source>
        <translation>ошибка заголовков</translation>
    </message>
    <message>
        <source>wrong password</source>
        <translation>неверный пароль</translation>
    </message>
    <message>
        <source>error %1</source>
        <translation>ошибка %1</translation>
    </message>
    <message>
        <source>A password is needed.</source>
        <translation>Нужен пароль.</translation>
    </message>
    <message>
        <source>Cancelled.</source>
        <translation>Отменено.</translation>
    </message>
    <message>
        <source>Out of memory.</source>
        <translation>Недостаточно памяти.</translation>
    </message>
    <message>
        <source>%1 (error %2)</source>
        <translation>%1 (ошибка %2)</translation>
    </message>
    <message>
        <source>The archive is damaged (error %1).</source>
        <translation>Архив поврежден (ошибка %1).</translation>
    </message>
    <message>
        <source>Wrong password.</source>
        <translation>Неверный пароль.</translation>
    </message>
    <message>
        <source>unsupported compression method</source>
        <translation>неподдерживаемый метод сжатия</translation>
    </message>
    <message>
        <source>data after the end of the payload</source>
        <translation>данные после конца полезных данных</translation>
    </message>
</context>
<context>
    <name>bc::sevenzip::Library</name>
    <message>
        <source>The 7-Zip library 7z.so was not found (looked in %1). Install the package &quot;p7zip-full&quot;.</source>
        <translation>Библиотека 7-Zip 7z.so не найдена (искали в %1). Установите пакет &quot;p7zip-full&quot;.</translation>
    </message>
    <message>
        <source>The 7-Zip library %1 could not be loaded: %2. Reinstall the package &quot;p7zip-full&quot;.</source>
        <translation>Библиотеку 7-Zip %1 не удалось загрузить: %2. Переустановите пакет &quot;p7zip-full&quot;.</translation>
    </message>
    <message>
        <source>The file %1 is not a 7-Zip library this program can use (an older p7zip?). Install the package &quot;p7zip-full&quot; of version 23 or later.</source>
        <translation>Файл %1 не является подходящей библиотекой 7-Zip (старый p7zip?). Установите пакет &quot;p7zip-full&quot; версии 23 или новее.</translation>
    </message>
    <message>
        <source>The 7-Zip library %1 does not report its version.</source>
        <translation>Библиотека 7-Zip %1 не сообщает свою версию.</translation>
    </message>
    <message>
        <source>The 7-Zip library %1 (version %2.%3, interface type %4) has an interface this program cannot use. Install the package &quot;p7zip-full&quot; of version 23 or later.</source>
        <translation>Библиотека 7-Zip %1 (версия %2.%3, тип интерфейса %4) имеет интерфейс, который программа не может использовать. Установите пакет &quot;p7zip-full&quot; версии 23 или новее.</translation>
    </message>
</context>
<context>
    <name>bc::sevenzip::UpdateCallback</name>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>Не удается прочитать %1: %2</translation>
    </message>
</context>
<context>
    <name>bc::vscan::ScanNotice</name>
    <message>
        <source>Nothing was sent: enter your own API key of the scanning service in Settings. You get one free with an account on the service&apos;s site.</source>
        <translation>Ничего не отправлено: введите собственный ключ API сервиса проверки в настройках. Его можно бесплатно получить, создав учётную запись на сайте сервиса.</translation>
    </message>
    <message>
        <source>The scanning service refused the API key. Check the key in Settings.</source>
        <translation>Сервис проверки отклонил ключ API. Проверьте ключ в настройках.</translation>
    </message>
</context>
</TS>
