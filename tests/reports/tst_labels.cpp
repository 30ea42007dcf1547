// Address labels: label rows from a mailing list, their places on the sheet, and the dialog.
#include "KeyInput.h"
#include "reports/AddressLabels.h"
#include "reports/ui/TFrmDmLabel.h"

#include <QApplication>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Builds a member row with every string field the label code may read. The home address and its
// postcode come from the arguments, while the work address and its postcode are fixed, so tests
// can tell which address was chosen.
QSqlRecord member(const QString &gono, const QString &name, const QString &dmto = QStringLiteral("자택"),
                  const QString &juso11 = QStringLiteral("서울시 중구"), const QString &juso12 = QStringLiteral("1번지"),
                  const QString &post1 = QStringLiteral("100-011"))
{
    const QList<QPair<QString, QString>> values = {
        {QStringLiteral("Gono"), gono},        {QStringLiteral("Name"), name},
        {QStringLiteral("Post1"), post1},      {QStringLiteral("Post2"), QStringLiteral("200-022")},
        {QStringLiteral("Juso11"), juso11},    {QStringLiteral("Juso12"), juso12},
        {QStringLiteral("Juso21"), QStringLiteral("부산시 해운대구")}, {QStringLiteral("Juso22"), QStringLiteral("센텀빌딩 3층")},
        {QStringLiteral("Tel1"), QString()},   {QStringLiteral("HandPhone"), QStringLiteral("010-1234-5678")},
        {QStringLiteral("Email"), QString()},  {QStringLiteral("ybirthday"), QString()},
        {QStringLiteral("Enddate"), QString()}, {QStringLiteral("Dmto"), dmto}};
    QSqlRecord r;
    // Every field is typed as a string, empty ones included, so each record has the same fourteen
    // columns.
    for (const auto &[field, value] : values) {
        QSqlField f(field, QMetaType(QMetaType::QString));
        f.setValue(value);
        r.append(f);
    }
    return r;
}

QList<QSqlRecord> members(int count)
{
    QList<QSqlRecord> list;
    // Card numbers start at 1001 and names are padded to two digits, e.g. i = 7 gives 1007 and
    // 회원07, so each text can be found by exact match in PDF output.
    for (int i = 1; i <= count; ++i)
        list << member(QString::number(1000 + i), QStringLiteral("회원%1").arg(i, 2, 10, QLatin1Char('0')));
    return list;
}

struct Word
{
    // Zero-based page index, counted from the page tags in the pdftotext output.
    int page;
    double x, y; // top left, millimetres from the page's edge
    QString text;
};

// The words of a PDF with their boxes, read back with pdftotext -bbox.
QList<Word> words(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // The exit status is not checked. A missing or failing pdftotext gives no output, which means
    // an empty list here and zero pages in pdfPages.
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    QList<Word> out;
    // Starts at -1 so that the first page tag makes it 0.
    int page = -1;
    static const QRegularExpression tag(
        QStringLiteral(R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == QLatin1String("<page ")) {
            ++page;
            continue;
        }
        // pdftotext reports points, and 25.4/72 converts them to millimetres, e.g. 72 pt becomes
        // 25.4 mm.
        const double mm = 25.4 / 72.0;
        out << Word{page, m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm, m.captured(3)};
    }
    return out;
}

int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return int(QString::fromUtf8(p.readAllStandardOutput()).count(QStringLiteral("<page ")));
}

// The place in fill order (down the first column, then the second) of a point on a sheet.
int placeAt(const Word &w)
{
    // The sheet has two columns 101.5 mm wide starting at a 5 mm margin and eight rows 33.9 mm
    // tall starting at 16 mm, sixteen places per page. E.g. a word at x 110, y 60 on page 1 is in
    // column 1, row 1, place 16 + 8 + 1 = 25. int() truncates toward zero, so points just inside a
    // margin still count as column or row 0.
    const int column = int((w.x - 5.0) / 101.5);
    const int row = int((w.y - 16.0) / 33.9);
    return w.page * 16 + column * 8 + row;
}

const Word *find(const QList<Word> &all, const QString &text)
{
    // Returns the first exact match. The pointer stays valid only while the list it points into is
    // alive and unchanged.
    for (const Word &w : all)
        if (w.text == text)
            return &w;
    return nullptr;
}

} // namespace

class TstLabels : public QObject
{
    Q_OBJECT
private slots:
    void blanksComeFirstAndLabelsFillDownThenAcross();
    void addressFollowsMailingChoice_data();
    void addressFollowsMailingChoice();
    void textsAreCutToFieldBytes();
    void seventeenMembersTakeTwoSheets();
    void dialogPrintsThroughPreviewOnEnter();
    void emptyMailingListOpensNothing();
};

void TstLabels::blanksComeFirstAndLabelsFillDownThenAcross()
{
    // Three blanks ahead of ten members give thirteen rows, with the blanks in places 0 to 2.
    const QList<LabelRow> rows = AddressLabels::rows(members(10), 3);
    QCOMPARE(rows.size(), 13);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    QVERIFY(AddressLabels::writePdf(pdf, rows));
    const QList<Word> all = words(pdf);
    QVERIFY(!all.isEmpty());

    // Blank labels must print nothing, so every word's place must be 3 or later.
    for (const Word &w : all)
        QVERIFY2(placeAt(w) >= 3, qPrintable(QStringLiteral("text in a blank place: ") + w.text));
    const Word *first = find(all, QStringLiteral("회원01"));
    QVERIFY(first);
    QCOMPARE(placeAt(*first), 3);

    for (int j = 0; j < 10; ++j) {
        const int place = 3 + j;
        // Expected label corner for each place, e.g. j = 6 is place 9: column 1, row 1, so left
        // 106.5 mm and top 49.9 mm.
        const double left = 5.0 + (place / 8) * 101.5, top = 16.0 + (place % 8) * 33.9;
        const Word *no = find(all, QString::number(1001 + j));
        const Word *juso = nullptr;
        // Every member shares the same first address word, so the one in this member's place is
        // the one picked.
        for (const Word &w : all)
            if (w.text == QStringLiteral("서울시") && placeAt(w) == place)
                juso = &w;
        QVERIFY(no && juso);
        QCOMPARE(placeAt(*no), place);
        // The card number must sit about 10 mm in and 16.5 to 19.5 mm down. The address line must
        // sit about 10 mm in and 2.7 to 5.7 mm down.
        QVERIFY2(qAbs(no->x - (left + 10.1)) < 1.0, qPrintable(QString::number(no->x)));
        QVERIFY2(no->y > top + 16.5 && no->y < top + 19.5, qPrintable(QString::number(no->y)));
        QVERIFY2(qAbs(juso->x - (left + 10.0)) < 1.0, qPrintable(QString::number(juso->x)));
        QVERIFY2(juso->y > top + 2.7 && juso->y < top + 5.7, qPrintable(QString::number(juso->y)));
    }
}

void TstLabels::addressFollowsMailingChoice_data()
{
    // Only the home choice selects the first address and Post1. The work choice and an empty value
    // both select the second address and Post2.
    QTest::addColumn<QString>("dmto");
    QTest::addColumn<QString>("juso1");
    QTest::addColumn<QString>("juso2");
    QTest::addColumn<QString>("zipcode");
    QTest::newRow("home") << QStringLiteral("자택") << QStringLiteral("서울시 중구") << QStringLiteral("1번지")
                          << QStringLiteral("100-011");
    QTest::newRow("work") << QStringLiteral("직장") << QStringLiteral("부산시 해운대구") << QStringLiteral("센텀빌딩 3층")
                          << QStringLiteral("200-022");
    QTest::newRow("empty") << QString() << QStringLiteral("부산시 해운대구") << QStringLiteral("센텀빌딩 3층")
                           << QStringLiteral("200-022");
}

void TstLabels::addressFollowsMailingChoice()
{
    QFETCH(QString, dmto);
    // With no blanks, one member gives exactly one row.
    const QList<LabelRow> rows = AddressLabels::rows({member(QStringLiteral("00007"), QStringLiteral("홍길동"), dmto)}, 0);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].cardno, QStringLiteral("00007"));
    QCOMPARE(rows[0].gname, QStringLiteral("홍길동"));
    QTEST(rows[0].juso1, "juso1");
    QTEST(rows[0].juso2, "juso2");
    QTEST(rows[0].zipcode, "zipcode");
}

void TstLabels::textsAreCutToFieldBytes()
{
    // Korean syllables count two bytes and ASCII one, so 'a' plus 40 syllables is 81 bytes.
    const QString longJuso = QStringLiteral("a") + QString(40, QChar(0xAC00)); // 81 bytes
    const QList<LabelRow> rows = AddressLabels::rows(
        {member(QStringLiteral("12345678901234567890"), QString(11, QChar(0xD64D)), QStringLiteral("자택"), longJuso,
                QString(40, QChar(0xB098)), QStringLiteral("123-4567"))},
        0);
    // The 20-digit card number keeps 16 characters and the eleven name syllables keep ten. The
    // 40-syllable second line keeps 30 (60 bytes), and the eight-character postcode keeps seven.
    QCOMPARE(rows[0].cardno, QStringLiteral("1234567890123456"));
    QCOMPARE(rows[0].gname, QString(10, QChar(0xD64D)));
    QCOMPARE(rows[0].juso1, QStringLiteral("a") + QString(29, QChar(0xAC00))); // 59: a whole syllable or none
    QCOMPARE(rows[0].juso2, QString(30, QChar(0xB098)));
    QCOMPARE(rows[0].zipcode, QStringLiteral("123-456"));

    // A long address stays on its label: nothing crosses into the second column.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    QVERIFY(AddressLabels::writePdf(pdf, rows));
    // Every word must start left of the second column's edge at 106.5 mm.
    for (const Word &w : words(pdf))
        QVERIFY2(w.x < 101.5 + 5.0, qPrintable(w.text));
}

void TstLabels::seventeenMembersTakeTwoSheets()
{
    // Sixteen places fill one sheet exactly, so a seventeenth member needs a second sheet.
    QCOMPARE(AddressLabels::pages(16), 1);
    QCOMPARE(AddressLabels::pages(17), 2);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("two.pdf"));
    QVERIFY(AddressLabels::writePdf(pdf, AddressLabels::rows(members(17), 0)));
    QCOMPARE(pdfPages(pdf), 2);
    const QList<Word> all = words(pdf);
    const Word *last = find(all, QStringLiteral("회원17"));
    QVERIFY(last);
    QCOMPARE(placeAt(*last), 16); // first place of the second sheet
}

void TstLabels::dialogPrintsThroughPreviewOnEnter()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("dialog.pdf"));
    // The static preview hook is swapped for one that counts calls and writes the rows to a PDF.
    // It is restored once open returns.
    const TFrmDmLabel::Preview saved = TFrmDmLabel::preview;
    int shown = 0;
    TFrmDmLabel::preview = [&](TFrmDmLabel *owner, const QList<LabelRow> &rows) {
        ++shown;
        QVERIFY(owner->isVisible());
        QVERIFY(AddressLabels::writePdf(pdf, rows));
    };
    QString caption;
    int startValue = -1, rowsBar = -1, rowsMax = -1, kept = -1, afterClose = -1;
    bool stillOpen = false;
    // A zero-delay timer fires once the modal dialog's event loop runs, so the dialog is then the
    // active modal widget. Every early exit rejects it, so open returns and the test cannot hang.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TFrmDmLabel *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        caption = dlg->windowTitle();
        startValue = dlg->edtSpace->value();
        // The spin box's editor is its child, so isAncestorOf accepts focus on either one.
        if (!QTest::qWaitForWindowActive(dlg) || !dlg->edtSpace->isAncestorOf(QApplication::focusWidget())) {
            dlg->reject();
            return;
        }
        // Typing 2 blanks and pressing Enter prints once. The progress bar then shows all three
        // members, and the dialog holds 2 + 3 = 5 label rows.
        KeyInput::type(QApplication::focusWidget(), QStringLiteral("2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        rowsBar = dlg->pbRows->value();
        rowsMax = dlg->pbRows->maximum();
        kept = int(dlg->labels().size());
        stillOpen = dlg->isVisible();
        // Escape closes the dialog and empties its labels.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        afterClose = int(dlg->labels().size());
        if (dlg->isVisible())
            dlg->reject();
    });
    const bool opened = TFrmDmLabel::open(nullptr, members(3));
    TFrmDmLabel::preview = saved;

    QVERIFY(opened);
    QCOMPARE(caption, QStringLiteral("DM 라벨 출력"));
    QCOMPARE(startValue, 0);
    QCOMPARE(shown, 1); // the focus starts in "라벨 공란수" and Enter prints
    QCOMPARE(rowsMax, 3);
    QCOMPARE(rowsBar, 3);
    QCOMPARE(kept, 5);
    QVERIFY(stillOpen); // another batch can follow until "닫기"
    QCOMPARE(afterClose, 0);
    QVERIFY(!QApplication::activeModalWidget());

    const QList<Word> all = words(pdf);
    const Word *first = find(all, QStringLiteral("회원01"));
    QVERIFY(first);
    // With two blanks, the first member lands in place 2.
    QCOMPARE(placeAt(*first), 2);
}

void TstLabels::emptyMailingListOpensNothing()
{
    bool dialogSeen = false;
    // Any modal dialog that appears is recorded and closed, so a wrong result cannot block the
    // test.
    QTimer::singleShot(0, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            dialogSeen = true;
            w->close();
        }
    });
    QVERIFY(!TFrmDmLabel::open(nullptr, {}));
    // Gives the zero-delay timer a chance to run after open has returned.
    QTest::qWait(20);
    QVERIFY(!dialogSeen);
}

QTEST_MAIN(TstLabels)
#include "tst_labels.moc"
