/*
 * Tests the zipcode table and its two screens: ordering and nearest-neighbourhood lookup in the
 * store, the list screen driven only by keys, and the width limits of the entry boxes. Each test
 * builds a fresh TestHome, seeds rows through addRow, and checks results both in the grid
 * (dongsShown, currentDong) and in the database (stored). The list screen opens its entry dialog
 * through a runner installed with setEntryRunner, so each key test first installs a runner that
 * types into the dialog and reports whether it was accepted.
 */
#include "KeyInput.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "zipcode/ZipcodeTable.h"
#include "zipcode/ZipcodeTexts.h"
#include "zipcode/ui/TFrmZipcode.h"
#include "zipcode/ui/TFrmZipcodeInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

namespace {
// Every seeded row shares the same Sido and Gugun, so only the zipcode and neighbourhood differ
// and ordering depends on Dong alone.
void addRow(TestHome &home, const QString &zip, const QString &dong)
{
    home.db().insert(QStringLiteral("Zipcode"), {{QStringLiteral("Zipcode"), zip},
                                                 {QStringLiteral("Sido"), QStringLiteral("서울")},
                                                 {QStringLiteral("Gugun"), QStringLiteral("강남구")},
                                                 {QStringLiteral("Dong"), dong}});
}

// Finds the column by its header text rather than its position, then reads it top to bottom; with
// no such column the list is empty.
QStringList dongsShown(TFrmZipcode &w)
{
    QStringList dongs;
    const QAbstractItemModel *m = w.grid()->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("읍면동"))
            for (int r = 0; r < m->rowCount(); ++r)
                dongs << m->index(r, c).data().toString();
    return dongs;
}

QString currentDong(TFrmZipcode &w)
{
    // With no current index the row is -1 and a null string is returned; value() also yields an
    // empty string if the row is past the list.
    const int row = w.grid()->currentIndex().row();
    return row < 0 ? QString() : dongsShown(w).value(row);
}

// Fills the entry by keyboard: Down to each field in turn, the text typed over what was there,
// then Enter through the rest to "적용".
TFrmZipcode::EntryRunner typing(const QList<QPair<QString, QString>> &edits)
{
    // The edits are captured by value because the runner is called later, from inside the list
    // screen's key handling.
    return [edits](TFrmZipcodeInput &entry) {
        entry.show();
        QApplication::setActiveWindow(&entry);
        for (const auto &[field, text] : edits) {
            // At most ten Down presses, so a field that focus never reaches cannot hang the test.
            for (int guard = 0; guard < 10 && QApplication::focusWidget() != entry.edit(field); ++guard)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QLineEdit *box = entry.edit(field);
            box->selectAll();
            KeyInput::type(box, text);
        }
        // Enter is pressed while the dialog stays open, at most twelve times; the dialog's result
        // then tells the caller whether "적용" accepted it.
        for (int guard = 0; guard < 12 && entry.isVisible(); ++guard)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return entry.result() == QDialog::Accepted;
    };
}

QString stored(TestHome &home, const QString &field, const QString &zip)
{
    QSqlQuery q = home.db().select(QStringLiteral("SELECT %1 FROM Zipcode WHERE Zipcode = ?").arg(field), {zip});
    return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
}
} // namespace

class TestZipcodeTable : public QObject
{
    Q_OBJECT
private slots:
    void keysAddEditDeleteAndFind();
    void entryBoxesStopAtTheFieldWidth_data();
    void entryBoxesStopAtTheFieldWidth();
    void neighbourhoodOrderIgnoresLetterCase_data();
    void neighbourhoodOrderIgnoresLetterCase();
};

// Latin neighbourhood names sort and are found without regard to case, on every store.
void TestZipcodeTable::neighbourhoodOrderIgnoresLetterCase_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found");
    QTest::newRow("lower-finds-capital") << "b" << "Banana";
    QTest::newRow("capital-finds-lower") << "C" << "cherry";
    QTest::newRow("exact-other-case") << "APPLE" << "apple";
    QTest::newRow("past-the-end") << "Z" << "cherry";
}

void TestZipcodeTable::neighbourhoodOrderIgnoresLetterCase()
{
    QFETCH(QString, typed);
    QFETCH(QString, found);
    TestHome home;
    addRow(home, QStringLiteral("100001"), QStringLiteral("cherry"));
    addRow(home, QStringLiteral("100002"), QStringLiteral("Banana"));
    addRow(home, QStringLiteral("100003"), QStringLiteral("apple"));
    // In plain byte order "Banana" would sort before "apple", so the expected apple, Banana,
    // cherry order holds only if Order ignores case.
    QSqlQuery q = home.db().select(QStringLiteral("SELECT Dong FROM Zipcode ORDER BY ") + QLatin1String(ZipcodeTable::Order));
    QStringList order;
    while (q.next())
        order << q.value(0).toString();
    QCOMPARE(order, (QStringList{"apple", "Banana", "cherry"}));
    // nearestDong returns the row's Num key, which is turned back into its Dong to compare.
    const qint64 num = ZipcodeTable::nearestDong(home.db(), typed);
    QCOMPARE(home.db().scalar(QStringLiteral("SELECT Dong FROM Zipcode WHERE Num = ?"), {num}).toString(), found);
}

// The list screen works from its keys alone, in neighbourhood order.
void TestZipcodeTable::keysAddEditDeleteAndFind()
{
    TestHome home;
    // The prompter supplies scripted answers and input text and records each prompt's text, kind
    // and title for the checks below.
    ScriptedPrompter prompter;
    // Seeded out of order so the grid must sort them to 가락동, 삼성동, 역삼동.
    addRow(home, QStringLiteral("135090"), QStringLiteral("역삼동"));
    addRow(home, QStringLiteral("135080"), QStringLiteral("가락동"));
    addRow(home, QStringLiteral("135070"), QStringLiteral("삼성동"));
    TFrmZipcode w;
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.windowTitle(), ZipcodeText::ListCaption);
    QCOMPARE(dongsShown(w), (QStringList{"가락동", "삼성동", "역삼동"}));
    // Focus starts on the grid, which is why every later key is sent there.
    QCOMPARE(QApplication::focusWidget(), w.grid());

    // Insert: a new row, shown where its neighbourhood sorts and made current.
    w.setEntryRunner(typing({{"Zipcode", "135280"}, {"Dong", "대치동"}, {"Bunji", "1~100"}}));
    QTest::keyClick(w.grid(), Qt::Key_Insert);
    QCOMPARE(dongsShown(w), (QStringList{"가락동", "대치동", "삼성동", "역삼동"}));
    QCOMPARE(currentDong(w), QStringLiteral("대치동"));
    // Bunji is not read from the grid, so it is checked in the store.
    QCOMPARE(stored(home, "Bunji", "135280"), QStringLiteral("1~100"));

    // Enter: the current row is edited in place.
    w.setEntryRunner(typing({{"Dong", "도곡동"}}));
    QTest::keyClick(w.grid(), Qt::Key_Return);
    QCOMPARE(stored(home, "Dong", "135280"), QStringLiteral("도곡동"));
    // Only Dong was retyped, so Bunji must survive the edit.
    QCOMPARE(stored(home, "Bunji", "135280"), QStringLiteral("1~100"));
    QCOMPARE(currentDong(w), QStringLiteral("도곡동"));

    // Esc in the entry leaves the row as it was.
    w.setEntryRunner([](TFrmZipcodeInput &entry) {
        entry.show();
        QApplication::setActiveWindow(&entry);
        // A digit is typed before Esc so that a discarded change, not an untouched one, is what
        // the check sees.
        KeyInput::type(entry.edit("Zipcode"), QStringLiteral("9"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        return entry.result() == QDialog::Accepted;
    });
    QTest::keyClick(w.grid(), Qt::Key_Return);
    QCOMPARE(stored(home, "Zipcode", "135280"), QStringLiteral("135280"));

    // Delete asks first; No keeps the row.
    prompter.answers = {false, true};
    QTest::keyClick(w.grid(), Qt::Key_Delete);
    QCOMPARE(prompter.last(), ZipcodeText::ConfirmDelete);
    QCOMPARE(prompter.kinds.last(), Prompter::Kind::Warning);
    QCOMPARE(dongsShown(w).size(), 4);
    QTest::keyClick(w.grid(), Qt::Key_Delete);
    QCOMPARE(dongsShown(w), (QStringList{"가락동", "삼성동", "역삼동"}));
    QCOMPARE(stored(home, "Dong", "135280"), QStringLiteral("<none>"));

    // Space: the neighbourhood search lands on the nearest row, or the last one past the end.
    prompter.inputs = {QStringLiteral("사"), QStringLiteral("하"), QString()};
    QTest::keyClick(w.grid(), Qt::Key_Space);
    QCOMPARE(prompter.inputTitles.last(), ZipcodeText::FindDongTitle);
    QCOMPARE(prompter.last(), ZipcodeText::FindDong);
    QCOMPARE(currentDong(w), QStringLiteral("삼성동"));
    QTest::keyClick(w.grid(), Qt::Key_Space);
    QCOMPARE(currentDong(w), QStringLiteral("역삼동"));
    QTest::keyClick(w.grid(), Qt::Key_Space); // cancelled: stays
    QCOMPARE(currentDong(w), QStringLiteral("역삼동"));

    // Esc on the grid closes the list screen.
    QTest::keyClick(w.grid(), Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

void TestZipcodeTable::entryBoxesStopAtTheFieldWidth_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // Seven digits typed, six kept.
    QTest::newRow("six digits") << "Zipcode" << "1350801" << "135080";
    QTest::newRow("four bytes of hangul") << "Sido" << "서울특별" << "서울";
    // "a" takes one byte and "서" two, making three; "울" would need five of the four.
    QTest::newRow("odd byte left over") << "Sido" << "a서울" << "a서";
    // Twelve two-byte syllables fill 24 of 25 bytes; the thirteenth would need 26.
    QTest::newRow("twelve syllables in twenty-five bytes") << "Dong" << "가나다라마바사아자차카타파" << "가나다라마바사아자차카타";
}

void TestZipcodeTable::entryBoxesStopAtTheFieldWidth()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    TestHome home;
    TFrmZipcodeInput entry(-1);
    entry.show();
    KeyInput::type(entry.edit(field), typed);
    QCOMPARE(entry.edit(field)->text(), kept);
}

// QTEST_MAIN creates the QApplication that the widgets and key simulation need.
QTEST_MAIN(TestZipcodeTable)
#include "tst_zipcodetable.moc"
