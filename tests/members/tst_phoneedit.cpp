/*
 * Drives a TPhoneDBEdit with typed keys and setText and checks the dashed layout after each
 * change. Every change re-lays the whole text, not just the new character. The dash is refused as
 * input, so every dash in the text comes from the layout. Digits are read back through digits().
 */
#include "KeyInput.h"
#include "members/ui/TPhoneDBEdit.h"

#include <QApplication>
#include <QTest>

// The telephone edit lays its text out again while the user types.
class TstPhoneEdit : public QObject
{
    Q_OBJECT
private slots:
    void typingSequence();
    void refusedCharacters();
    void setTextIsLaidOut();
};

void TstPhoneEdit::typingSequence()
{
    TPhoneDBEdit edit;
    edit.setFieldName("Tel1");
    QCOMPARE(edit.fieldName(), QString("Tel1"));
    edit.show();
    // Each pair is one key and the text expected after it. Up to nine digits after "02", the
    // groups run 2-3-4. The tenth digit moves one digit across, so "0255577889" splits as 02,
    // 5557, 7889.
    const QList<QPair<QString, QString>> steps = {
        {"0", "0"}, {"2", "02"}, {"5", "02-5"}, {"5", "02-55"}, {"5", "02-555"},
        {"7", "02-555-7"}, {"7", "02-555-77"}, {"8", "02-555-778"}, {"8", "02-555-7788"},
        {"9", "02-5557-7889"},
    };
    for (const auto &[key, shown] : steps) {
        KeyInput::type(&edit, key);
        QCOMPARE(edit.text(), shown);
        // The cursor must end up past the last character every time, even when a dash is inserted
        // before it.
        QCOMPARE(edit.cursorPosition(), int(shown.size()));
    }
    QCOMPARE(edit.digits(), QString("0255577889"));

    // Deleting re-lays the rest.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QString("02-555-7788"));
}

void TstPhoneEdit::refusedCharacters()
{
    TPhoneDBEdit edit;
    edit.show();
    KeyInput::type(&edit, "010");
    // A typed dash is dropped even though the edit inserts dashes itself.
    KeyInput::type(&edit, "-");
    QCOMPARE(edit.text(), QString("010"));
    KeyInput::type(&edit, "a)Z.,#");
    QCOMPARE(edit.text(), QString("010"));
    KeyInput::type(&edit, "9");
    QCOMPARE(edit.text(), QString("010-9"));
    // A blank and non-ASCII characters pass; they are laid out like any character.
    KeyInput::type(&edit, " 가");
    QCOMPARE(edit.text(), QString("010-9 가"));
}

void TstPhoneEdit::setTextIsLaidOut()
{
    TPhoneDBEdit edit;
    edit.setText("01098765432");
    QCOMPARE(edit.text(), QString("010-9876-5432"));
    // Dashes in the given text are thrown away and placed again, so "0-2-5-5-5" comes out as
    // 02-555.
    edit.setText("0-2-5-5-5");
    QCOMPARE(edit.text(), QString("02-555"));
    edit.setText("");
    QCOMPARE(edit.text(), QString());
}

QTEST_MAIN(TstPhoneEdit)
#include "tst_phoneedit.moc"
