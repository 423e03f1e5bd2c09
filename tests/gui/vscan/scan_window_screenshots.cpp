// Draws the scan window with a few typical rows in English and in Russian, for the
// documentation:  scan_window_screenshots <folder>  writes scan-window-en.png and
// scan-window-ru.png there. Runs on the offscreen platform; nothing leaves the machine
// (the service's address is a closed local port, and every task is in a state the
// scheduler leaves alone).
#include "core/settings/language_dispatcher.h"
#include "core/vscan/scan_events.h"
#include "core/vscan/task_list.h"
#include "gui/vscan/scan_tree_model.h"
#include "gui/vscan/scan_window.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QTest>
#include <QTranslator>
#include <QTreeView>

#include <cstdio>

using namespace bc;
using vscan::EngineResult;
using vscan::ScanState;
using vscan::ScanTask;
using vscan::ScanTaskData;
using vscan::ScanTaskPtr;

namespace {

// The window's Russian texts until they are part of the program's translation.
class ScanWindowRussian : public QTranslator
{
public:
    // A QTranslator reports itself empty when no file is loaded; this one loads none and answers
    // from its own table, so it reports itself as not empty.
    bool isEmpty() const override { return false; }
    // Only the context and source are used; the disambiguation and the plural count are ignored. A
    // null result means no translation, so Qt keeps the English source text.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "bc::ScanWindow") != 0)
            return {};
        // Built once, on the first call. Keys must match the source text exactly, including
        // leading spaces, as in " - no virus found".
        static const QHash<QString, QString> texts{
            {"virus scan", "антивирусное сканирование"},
            {"Scan results received", "Результаты проверки файла получены"},
            {"File virus scan...", "Проверяем файл..."},
            {"Deep virus scanning. Please wait...",
             "Требуется углубленная проверка. Необходимо дополнительное время..."},
            {"Send file to cloud antivirus...", "Отправка файла на проверку..."},
            {"Receiving results...", "Получение результатов проверки..."},
            {"Scan complete", "Проверка завершена"},
            {" - no virus found", " - не обнаружено"},
            {"File name", "Имя файла"},
            {"error", "ошибка"},
            {">128MB", ">128Мб"},
            {"stopped", "остановлен"},
            {"complete", "выполнено"},
            {"preparing...", "подготовка..."},
            {"query...", "запрос..."},
            {"repeat...", "повтор..."},
            {"Virus scanner for files up to 128MB", "Антивирусное сканирование файлов до 128MB"},
            {"Full version on", "Полная версия:"},
            {"Wait...", "Ждите..."},
        };
        // An unknown source gives a null QString from QHash::value, which leaves that text in
        // English.
        return texts.value(QString::fromUtf8(source));
    }
};

// Entry i detects exactly when a detection name exists at index i; past the end,
// detections.value(i) is an empty string. Three names with three detections give three detecting
// engines; names alone give only clean ones.
QList<EngineResult> engines(const QStringList &names, const QStringList &detections = {})
{
    QList<EngineResult> list;
    for (int i = 0; i < names.size(); ++i)
        list.append({names[i], i < detections.size(), QStringLiteral("1.0"), detections.value(i),
                     QStringLiteral("12.12.2026")});
    return list;
}

// Each task lies under the private view folder, as a real extraction would, so the row and its
// tooltip look real; clean engines get the names Engine0, Engine1 and so on.
ScanTaskPtr task(const QString &name, ScanState state, const QList<EngineResult> &positive = {},
                 int clean = 0, qint64 total = 0, qint64 current = 0)
{
    auto t = std::make_shared<ScanTask>(QStringLiteral("/home/user/.cache/brindlecap/Temp/"
                                                       "Tmp_view/Tmp$4711/") +
                                            name,
                                        state);
    t->modify([&](ScanTaskData &d) {
        d.scansPositive = positive;
        QStringList names;
        for (int i = 0; i < clean; ++i)
            names << QStringLiteral("Engine%1").arg(i);
        d.scansNegative = engines(names);
        d.totalProgress = total;
        d.currentProgress = current;
    });
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is constructed; later it would no longer choose the platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing is to be sent; should anything try, it finds a closed local port.
    qputenv("BRINDLECAP_VSCAN_API", "http://127.0.0.1:9");
    qputenv("BRINDLECAP_VSCAN_SITE", "http://127.0.0.1:9");
    QApplication app(argc, argv);
    // Checked after QApplication has taken its own options out of argc and argv, so an option such
    // as -platform does not count as the folder.
    if (argc != 2) {
        std::fprintf(stderr, "usage: scan_window_screenshots <folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));

    QWidget owner;
    ScanWindow *window = ScanWindow::of(&owner);
    // Called with an empty name before the task list is read.
    window->addNewTask(QString());
    vscan::ScanTaskList *list = window->taskList();
    // The six rows: a report with three detections, a clean site answer, an upload at 1700 of
    // 4000, a site query, a file too large, and a positive site answer.
    const QList<ScanTaskPtr> tasks{
        task(QStringLiteral("setup.exe"), ScanState::ReportComplete,
             engines({"Aurora", "Kestrel", "Meridian"},
                     {"Trojan.Win32.Agent", "Gen:Variant.Razy", "W32/Dropper.B"}),
             60),
        task(QStringLiteral("readme.txt"), ScanState::ReportAsSiteNegative, {}, 70),
        task(QStringLiteral("tools/patch.dll"), ScanState::WebRequest, {}, 0, 4000, 1700),
        task(QStringLiteral("docs/manual.pdf"), ScanState::ReportAsSite),
        task(QStringLiteral("disk.img"), ScanState::TooLarge),
        task(QStringLiteral("keygen.exe"), ScanState::ReportAsSitePositive,
             engines({"Aurora", "Kestrel"}, {"HackTool.Keygen", "PUA.Crack"})),
    };
    tasks[0]->modify([](ScanTaskData &d) {
        d.permalink = QStringLiteral("https://www.virustotal.com/file/0c5e/analysis/1765600000/");
    });
    for (const ScanTaskPtr &t : tasks)
        list->addTask(t);
    // Delivers whatever the added tasks posted before the results signals are emitted.
    QCoreApplication::processEvents();
    for (const ScanTaskPtr &t : tasks)
        emit list->events()->results(t);
    // Percent 30 falls in the 15–40 band of progressLabel, so the window shows the sending label.
    emit list->events()->fileStarted(tasks[2]);
    emit list->events()->progress(30);
    QCoreApplication::processEvents();
    window->showInFront();
    window->resize(510, 472);
    // The first file clicked, as a user looking at its detections would.
    auto *tree = window->findChild<QTreeView *>(QStringLiteral("vt2"));
    const QRect first = tree->visualRect(window->model()->index(0, 0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, first.center());

    // Lives until main returns, so it stays installed through the Russian grab.
    ScanWindowRussian russian;
    bool ok = true;
    // English comes first: the translator is installed only on the second pass and never removed,
    // so the order cannot be swapped.
    for (const auto &[language, file] :
         {std::pair{Language::English, QStringLiteral("scan-window-en.png")},
          std::pair{Language::Russian, QStringLiteral("scan-window-ru.png")}}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        if (language == Language::Russian)
            QCoreApplication::installTranslator(&russian);
        // Progress is sent again on each pass, so the label is set anew after the language switch.
        emit list->events()->progress(30);
        // Lets posted events run, such as the language change and repaints, before the window is
        // grabbed.
        QTest::qWait(100);
        // The save comes before "&& ok", so the second file is still written after a failed first
        // one; main returns 0 only if both saves succeed.
        ok = window->grab().save(out.filePath(file)) && ok;
    }
    return ok ? 0 : 1;
}
