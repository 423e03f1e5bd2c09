<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="ru_RU">
<context>
    <name>PendingForm</name>
    <message>
        <source>Virus scan</source>
        <translation>Вирусы</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Выполнение</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Информация</translation>
    </message>
    <message>
        <source>Extract</source>
        <translation>Извлечь</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Тест</translation>
    </message>
    <message>
        <source>File extension manager</source>
        <translation>Менеджер расширений файлов</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Add to archive</source>
        <translation>Добавить в архив</translation>
    </message>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Сообщение</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Комментарий</translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>Избранное</translation>
    </message>
    <message>
        <source>Add to favorites</source>
        <translation>Добавить в избранное</translation>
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
    <name>bc::TfrmMainArch</name>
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
</context>
</TS>