/*
 * Checks that the logging category starts with debug output off and warnings on until a filter
 * rule enables it, and that programVersionText pads the build's version to four dot-separated
 * numbers.
 */
#include "core/platform/logging.h"
#include "core/platform/version.h"

#include <QTest>

using namespace bc::platform;

class TestLoggingVersion : public QObject
{
    Q_OBJECT

private slots:
    void debugOutputIsOffUntilTurnedOn()
    {
        QCOMPARE(QByteArray(lcBrindlecap().categoryName()), QByteArray("brindlecap"));
        QVERIFY(!lcBrindlecap().isDebugEnabled());
        QVERIFY(lcBrindlecap().isWarningEnabled());
        QLoggingCategory::setFilterRules(QStringLiteral("brindlecap.debug=true"));
        QVERIFY(lcBrindlecap().isDebugEnabled());
        // Filter rules apply to the whole process, so they are cleared before the next test.
        QLoggingCategory::setFilterRules(QString());
    }

    void versionHasFourNumbersOfTheBuild()
    {
        // The build states the project version once; the four parts must rebuild it.
        QString expected = QStringLiteral(BC_VERSION_STRING);
        while (expected.count(u'.') < 3)
            expected += QStringLiteral(".0");
        QCOMPARE(programVersionText(), expected);
    }
};

QTEST_GUILESS_MAIN(TestLoggingVersion)
#include "test_logging_version.moc"
