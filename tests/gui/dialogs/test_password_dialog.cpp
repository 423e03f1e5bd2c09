/*
 * Drives the password prompt the way a user would, with key events and button clicks, then checks
 * what it hands back. Each test queues its typing and closing with typeAndClose on a zero-delay
 * timer, which fires once exec() or askPassword() has opened the modal loop; closeLater ends that
 * loop with 99 if the dialog stays open. Results are read from the value exec() returns, from the
 * confirmed and enteredPassword fields, and from askPassword()'s optional. The same dialog object
 * is run a second time to show that one showing leaves nothing behind for the next.
 */
#include "gui/dialogs/password_dialog.h"

#include "dialog_test_support.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace bc;

namespace {

// The four ways a test ends the prompt. OkButton and EnterKey are expected to accept it;
// CancelButton and EscapeKey are expected to cancel.
enum class Close
{
    OkButton,
    EnterKey,
    CancelButton,
    EscapeKey,
};

// Types the text character by character, as a keyboard with any layout would.
void typeText(QWidget *edit, const QString &text)
{
    for (const QChar ch : text) {
        // The key code is 0 and only the event text carries the character. This lets quotes and
        // Cyrillic letters reach the edit without any key of the test keyboard.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
        QApplication::sendEvent(edit, &release);
    }
}

// Types `text` into the shown dialog's edit and closes it the given way.
void typeAndClose(PasswordDialog &dlg, const QString &text, Close how)
{
    // The timer is parented to the dialog, so it is dropped if the dialog is destroyed before it
    // fires.
    QTimer::singleShot(0, &dlg, [&dlg, text, how] {
        typeText(dlg.edPassword, text);
        switch (how) {
        case Close::OkButton:
            QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
            break;
        case Close::EnterKey:
            // Return and Escape are sent to the edit, where focus lies while typing, so the dialog
            // must react to them from there.
            QTest::keyClick(dlg.edPassword, Qt::Key_Return);
            break;
        case Close::CancelButton:
            QTest::mouseClick(dlg.btnCancel, Qt::LeftButton);
            break;
        case Close::EscapeKey:
            QTest::keyClick(dlg.edPassword, Qt::Key_Escape);
            break;
        }
    });
    bc::test::closeLater(&dlg);
}

} // namespace

// Registering Close lets it serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Close)

class TestPasswordDialog : public QObject
{
    Q_OBJECT
private slots:
    void names();
    void returnsTheTextAsTyped_data();
    void returnsTheTextAsTyped();
    void cancelGivesNoPassword_data();
    void cancelGivesNoPassword();
    void showingAgainStartsEmpty();
    void retranslates();
};

void TestPasswordDialog::names()
{
    PasswordDialog dlg;
    QCOMPARE(dlg.objectName(), QString("frmPassword"));
    for (const char *name : {"lblPassword", "edPassword", "btnOK", "btnCancel"}) {
        auto *w = dlg.findChild<QWidget *>(name);
        QVERIFY2(w, name);
        QVERIFY2(!w->accessibleName().isEmpty(), name);
    }
    QCOMPARE(dlg.windowTitle(), QString("Enter password"));
    QCOMPARE(dlg.lblPassword->text(), QString("Password:"));
    QCOMPARE(dlg.btnOK->text(), QString("Ok"));
    // This check polls while events are processed instead of comparing once.
    QTRY_COMPARE(dlg.btnCancel->text(), QString("Cancel"));
    QCOMPARE(dlg.edPassword->echoMode(), QLineEdit::Password);
}

void TestPasswordDialog::returnsTheTextAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Close>("how");
    // Blanks are not trimmed, quotes and non-ASCII letters pass through, and an empty edit still
    // counts as confirmed with an empty password rather than as a cancel.
    QTest::newRow("leading blanks, OK") << "  secret" << Close::OkButton;
    QTest::newRow("leading and trailing blanks, Enter") << "  two words  " << Close::EnterKey;
    QTest::newRow("quote and Cyrillic") << "п\"ароль" << Close::OkButton;
    QTest::newRow("empty edit, OK") << "" << Close::OkButton;
    QTest::newRow("empty edit, Enter") << "" << Close::EnterKey;
}

void TestPasswordDialog::returnsTheTextAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(Close, how);
    PasswordDialog dlg;
    typeAndClose(dlg, typed, how);
    QCOMPARE(dlg.exec(), PasswordDialog::kOk);
    QVERIFY(dlg.confirmed);
    QCOMPARE(dlg.enteredPassword, typed);

    // The second run goes through askPassword() on the same object and must return the same text
    // inside a filled optional.
    typeAndClose(dlg, typed, how);
    const std::optional<QString> answer = dlg.askPassword();
    QVERIFY(answer.has_value());
    QCOMPARE(*answer, typed);
}

void TestPasswordDialog::cancelGivesNoPassword_data()
{
    QTest::addColumn<Close>("how");
    QTest::newRow("Cancel button") << Close::CancelButton;
    QTest::newRow("Escape key") << Close::EscapeKey;
}

void TestPasswordDialog::cancelGivesNoPassword()
{
    QFETCH(Close, how);
    PasswordDialog dlg;
    typeAndClose(dlg, "typed but cancelled", how);
    QCOMPARE(dlg.exec(), PasswordDialog::kCancel);
    QVERIFY(!dlg.confirmed);
    // A cancel leaves enteredPassword empty even though text was typed.
    QCOMPARE(dlg.enteredPassword, QString());

    typeAndClose(dlg, "again", how);
    // askPassword() reports a cancel as nullopt, which keeps it apart from a confirmed empty
    // password.
    QCOMPARE(dlg.askPassword(), std::nullopt);
}

void TestPasswordDialog::showingAgainStartsEmpty()
{
    PasswordDialog dlg;
    typeAndClose(dlg, "first", Close::OkButton);
    QCOMPARE(dlg.exec(), PasswordDialog::kOk);
    QCOMPARE(dlg.enteredPassword, QString("first"));

    // The edit still holds the old text until the dialog is shown again.
    QString editOnShow = "not read";
    bool okOnShow = true;
    QString pwdOnShow = "not read";
    QTimer::singleShot(0, &dlg, [&] {
        editOnShow = dlg.edPassword->text();
        okOnShow = dlg.confirmed;
        pwdOnShow = dlg.enteredPassword;
        QTest::keyClick(dlg.edPassword, Qt::Key_Escape);
    });
    bc::test::closeLater(&dlg);
    QCOMPARE(dlg.exec(), PasswordDialog::kCancel);
    // When shown again, the edit, confirmed and enteredPassword are all expected to be reset
    // before any key is pressed.
    QCOMPARE(editOnShow, QString());
    QVERIFY(!okOnShow);
    QCOMPARE(pwdOnShow, QString());
}

void TestPasswordDialog::retranslates()
{
    PasswordDialog dlg;
    bc::test::MarkingTranslator translator("bc::PasswordDialog");
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // The switch reaches the forms as a posted event.
    QTRY_COMPARE(dlg.windowTitle(), QString("[ru]Enter password"));
    QCOMPARE(dlg.lblPassword->text(), QString("[ru]Password:"));
    QCOMPARE(dlg.btnOK->text(), QString("[ru]Ok"));
    QCOMPARE(dlg.btnCancel->text(), QString("[ru]Cancel"));
    QVERIFY(QCoreApplication::removeTranslator(&translator));
    // The Cancel text returns to its source text only after the removal is processed, so the check
    // polls.
    QTRY_COMPARE(dlg.btnCancel->text(), QString("Cancel"));
}

QTEST_MAIN(TestPasswordDialog)
#include "test_password_dialog.moc"
