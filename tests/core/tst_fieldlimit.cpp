#include "KeyInput.h"

#include "core/ui/DialogPrompter.h"
#include "core/ui/FieldLimit.h"
#include "textutil/Cp949.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class TestFieldLimit : public QObject
{
    Q_OBJECT
private slots:
    void stopsAtBytes_data();
    void stopsAtBytes();
    void widthsFromSchema_data();
    void widthsFromSchema();
    void keepsValidatorUnderneath();
    void editableComboAndEarlierText();
    void inputDialogStopsAtWidth();
};

namespace {
const QString fifteen = QStringLiteral("가나다라마바사아자차카타파하거");

void send(QLineEdit *box, const QString &how, const QString &text)
{
    if (how == QLatin1String("type")) {
        KeyInput::type(box, text);
    } else if (how == QLatin1String("paste")) {
        QApplication::clipboard()->setText(text);
        box->paste();
    } else { // an input method composes the syllable, then commits it
        QInputMethodEvent compose(text.right(1), {});
        QCoreApplication::sendEvent(box, &compose);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(box, &commit);
    }
}
} // namespace

void TestFieldLimit::stopsAtBytes_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursorAfter");

    QTest::newRow("ascii") << 5 << QString() << 0 << "type" << "abcdefgh" << "abcde" << 5;
    QTest::newRow("hangul-fifteen-in-twenty") << 20 << QString() << 0 << "type" << fifteen << fifteen.left(10) << 10;
    QTest::newRow("mixed") << 6 << QString() << 0 << "type" << "a가b나c" << "a가b나" << 4;
    QTest::newRow("exactly-at-limit") << 6 << QString() << 0 << "type" << "가나다" << "가나다" << 3;
    QTest::newRow("one-byte-short-of-hangul") << 5 << QString() << 0 << "type" << "가나다a" << "가나a" << 3;
    QTest::newRow("full-box-refuses-in-middle") << 6 << "가나다" << 1 << "type" << "라x" << "가나다" << 1;
    QTest::newRow("hangul-refused-ascii-still-fits") << 7 << "가나다" << 3 << "type" << "라x" << "가나다x" << 4;
    QTest::newRow("paste-too-long") << 10 << QString() << 0 << "paste" << "가나다라마바사" << "가나다라마" << 5;
    QTest::newRow("paste-cut-before-half-syllable") << 5 << QString() << 0 << "paste" << "가나다" << "가나" << 2;
    QTest::newRow("paste-in-middle-keeps-tail") << 6 << "ab" << 1 << "paste" << "가나다" << "a가나b" << 3;
    QTest::newRow("ime-commit-fits") << 20 << "홍" << 1 << "ime" << "길동" << "홍길동" << 3;
    QTest::newRow("ime-commit-past-limit") << 4 << "가나" << 2 << "ime" << "다" << "가나" << 2;
    QTest::newRow("ime-commit-cut") << 5 << "a" << 1 << "ime" << "가나다" << "a가나" << 3;
}

void TestFieldLimit::stopsAtBytes()
{
    QFETCH(int, bytes);
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, how);
    QFETCH(QString, input);
    QFETCH(QString, after);
    QFETCH(int, cursorAfter);

    QLineEdit box(before);
    FieldLimit::bind(&box, bytes);
    box.setCursorPosition(cursor);
    QSignalSpy edited(&box, &QLineEdit::textEdited);
    send(&box, how, input);
    QCOMPARE(box.text(), after);
    QCOMPARE(box.cursorPosition(), cursorAfter);
    QVERIFY(Cp949::byteLength(box.text()) <= bytes);
    if (after == before) // a refused key is no edit: screens that drop a picked code on edits keep it
        QCOMPARE(edited.count(), 0);
}

void TestFieldLimit::widthsFromSchema_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("bytes");
    QTest::newRow("member-name") << "Gomast" << "Name" << 20;
    QTest::newRow("by-file-name") << "GoMast.DB" << "juso11" << 40;
    QTest::newRow("entry-text") << "Account" << "InOutText" << 30;
    QTest::newRow("number-field") << "Gomast" << "Nai" << 0;
    QTest::newRow("memo-field") << "Gomast" << "Memo" << 0;
    QTest::newRow("unknown") << "Gomast" << "Nothing" << 0;
}

void TestFieldLimit::widthsFromSchema()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(int, bytes);
    QCOMPARE(FieldLimit::width(table, field), bytes);
}

void TestFieldLimit::keepsValidatorUnderneath()
{
    QLineEdit box;
    box.setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9가-힣]*")), &box));
    FieldLimit::bind(&box, 4);
    FieldLimit::bind(&box, 5); // a second binding replaces the width, not the rule underneath
    KeyInput::type(&box, QStringLiteral("1x가나다"));
    QCOMPARE(box.text(), QStringLiteral("1가나"));
}

void TestFieldLimit::editableComboAndEarlierText()
{
    QComboBox combo;
    combo.setEditable(true);
    QCOMPARE(FieldLimit::bind(&combo, QStringLiteral("UserList"), QStringLiteral("dName")), 20);
    KeyInput::type(combo.lineEdit(), fifteen);
    QCOMPARE(combo.currentText(), fifteen.left(10));

    QLineEdit box(fifteen);
    FieldLimit::bind(&box, QStringLiteral("Gomast"), QStringLiteral("Name"));
    QCOMPARE(box.text(), fifteen.left(10));
    box.setText(fifteen);
    QCOMPARE(box.text(), fifteen.left(10));
}

void TestFieldLimit::inputDialogStopsAtWidth()
{
    DialogPrompter prompter;
    QString seen;
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [timer, &seen] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        auto *box = dialog->findChild<QLineEdit *>();
        box->clear();
        KeyInput::type(box, fifteen);
        seen = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    timer->start(20);
    QString value;
    QVERIFY(prompter.input(QStringLiteral("신규"), QStringLiteral("성명"), value, 20));
    QCOMPARE(seen, fifteen.left(10));
    QCOMPARE(value, fifteen.left(10));
    delete timer;
}

QTEST_MAIN(TestFieldLimit)
#include "tst_fieldlimit.moc"
