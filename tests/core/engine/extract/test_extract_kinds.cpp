/*
 * Checks, from an archive's file name alone, which backend an ExtractJob chooses and whether it
 * keeps a requested selection of entries, and which entry names open as nested archives. Each job
 * is built from an ExtractRequest and a ScriptedQuestions object and is only constructed, never
 * run.
 */
#include "common/scripted_questions.h"
#include "core/engine/extract/extract_kinds.h"
#include "core/engine/jobs/extract_job.h"

#include <QtTest>

using namespace bc;

class TestExtractKinds : public QObject
{
    Q_OBJECT
private slots:
    // Per the rows, arc and xz go to the console backend. Suffixes match regardless of case.
    // Single-stream gz and bz2 drop a selection, a compressed tar keeps it, and only the last
    // extension counts, so "a.xz.zip" behaves as a zip.
    void engineAndSelection_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("console");
        QTest::addColumn<bool>("selected");
        QTest::newRow("arc") << "a.ARC" << true << true << true;
        QTest::newRow("xz") << "a.xz" << false << true << false;
        QTest::newRow("7z with selection") << "a.7z" << true << false << true;
        QTest::newRow("7z without selection") << "a.7z" << false << false << false;
        QTest::newRow("gz is one stream") << "a.gz" << true << false << false;
        // A compressed tar is the tar's tree, read by the library: a selection is kept.
        QTest::newRow("tar.gz is a tree") << "a.tar.gz" << true << false << true;
        QTest::newRow("tar.xz is a tree") << "a.tar.xz" << true << false << true;
        QTest::newRow("tgz without selection") << "a.TGZ" << false << false << false;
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
        // The selected entry uses a backslash separator.
        if (selection)
            request.selection = {QStringLiteral("docs\\a.txt")};
        ScriptedQuestions questions;
        // backend() and extractsSelection() are read right after construction, so both are settled
        // from the request alone.
        const engine::ExtractJob job(request, questions);
        QCOMPARE(job.backend() == engine::Backend::Console, console);
        QCOMPARE(job.extractsSelection(), selected);
    }

    // Names of known archive kinds open, regardless of case. A bare "a.zst", a name "tar" without
    // a dot, and a ".sig" after "tar.gz" do not.
    void nestedArchivesOpenInTheWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        for (const char *name : {"data.tar.zst", "control.tar.xz", "inner.zip", "x.7z", "a.deb",
                                 "b.tar", "c.ARC", "d.tgz"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        for (const char *name : {"debian-binary", "readme.txt", "a.zst", "tar", "x.tar.gz.sig"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
    }
    void nestedArchivesOpenInTheWindow()
    {
        QFETCH(QString, name);
        QFETCH(bool, opens);
        QCOMPARE(opensAsNestedArchive(name), opens);
    }
};

QTEST_GUILESS_MAIN(TestExtractKinds)
#include "test_extract_kinds.moc"
