#include "common/scripted_questions.h"
#include "core/engine/extract/extract_kinds.h"
#include "core/engine/jobs/extract_job.h"

#include <QtTest>

using namespace bc;

class TestExtractKinds : public QObject
{
    Q_OBJECT
private slots:
    void engineAndSelection_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("console");
        QTest::addColumn<bool>("selected");
        QTest::newRow("arc") << "a.ARC" << true << true << true;
        QTest::newRow("xz") << "a.tar.xz" << false << true << false;
        QTest::newRow("7z with selection") << "a.7z" << true << false << true;
        QTest::newRow("7z without selection") << "a.7z" << false << false << false;
        QTest::newRow("gz is one stream") << "a.tar.gz" << true << false << false;
        QTest::newRow("bz2 is one stream") << "a.BZ2" << true << false << false;
        QTest::newRow("xz inside the name only") << "a.xz.zip" << true << false << true;
    }

    void engineAndSelection()
    {
        QFETCH(QString, name);
        QFETCH(bool, selection);
        QFETCH(bool, console);
        QFETCH(bool, selected);
        engine::ExtractRequest request;
        request.archive = QStringLiteral("/d/") + name;
        if (selection)
            request.selection = {QStringLiteral("docs\\a.txt")};
        ScriptedQuestions questions;
        const engine::ExtractJob job(request, questions);
        QCOMPARE(job.backend() == engine::Backend::Console, console);
        QCOMPARE(job.extractsSelection(), selected);
    }
};

QTEST_GUILESS_MAIN(TestExtractKinds)
#include "test_extract_kinds.moc"
