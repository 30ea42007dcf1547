#include "FormChild.h"
#include "KeyInput.h"
#include "core/IniFile.h"
#include "sender/ui/TFrmBilox.h"
#include "sender/ui/TFrmBiloxOnece.h"
#include "sender/ui/TNumIntEdit.h"

#include <QButtonGroup>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QAbstractSpinBox>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableWidget>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

namespace {

Recipient person(const QString &name, const QString &mobile)
{
    Recipient r;
    r.name = name;
    r.mobile = mobile;
    return r;
}

QString text(QWidget *form, const char *name)
{
    return child<QLineEdit>(form, name)->text();
}

QStringList row(QTableWidget *grid, int r)
{
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
    return cells;
}

// The text of a line edit is wholly in view: QLineEdit draws it inside the style's contents
// rectangle less its text margins, 2 pixels each side, and a pixel for the cursor.
bool textFits(QLineEdit *edit)
{
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.rect = edit->rect();
    opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    opt.state |= QStyle::State_Sunken;
    const QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit).marginsRemoved(edit->textMargins());
    return edit->fontMetrics().horizontalAdvance(edit->text()) + 1 <= room.width() - 4;
}

bool ticked(QTableWidget *grid, int r)
{
    return grid->item(r, 1) && grid->item(r, 1)->checkState() == Qt::Checked;
}

} // namespace

class TestScreens : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void loadFiltersAndSplits_data();
    void loadFiltersAndSplits();
    void loadDates();
    void loadManyReplacesGrid();
    void addRow();
    void deleteRowRenumbers();
    void menuTicks();
    void loginFieldKeys();
    void symbolGrid_data();
    void symbolGrid();

    void counter_data();
    void counter();
    void groupCountFollowsType();

    void handOff_data();
    void handOff();
    void numberFieldKeys();
    void tabLeavesEveryBox_data();
    void tabLeavesEveryBox();
    void pictureDragsTheWindow();
    void screensFitTheirValuesAndTheScreen_data();
    void screensFitTheirValuesAndTheScreen();

    void settingsRoundTrip();

private:
    QString ini() const { return m_dir->filePath(QStringLiteral("talvern.ini")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestScreens::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestScreens::loadFiltersAndSplits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QStringList>("cells"); // name and the three number cells; empty: skipped

    QTest::newRow("11-digit mobile") << "홍길동" << "010-1234-5678" << QStringList{"홍길동", "010", "1234", "5678"};
    QTest::newRow("10-digit mobile") << "김철수" << "011-123-4567" << QStringList{"김철수", "011", "123", "4567"};
    QTest::newRow("digits only, name trimmed") << "  이영희 " << "01098765432" << QStringList{"이영희", "010", "9876", "5432"};
    QTest::newRow("empty name") << "" << "010-1111-2222" << QStringList{"고객", "010", "1111", "2222"};
    QTest::newRow("blank name") << "   " << "010-1111-2222" << QStringList{"고객", "010", "1111", "2222"};
    QTest::newRow("9 digits") << "박" << "010-123-456" << QStringList{};
    QTest::newRow("Seoul number") << "최" << "02-1234-5678" << QStringList{};
    QTest::newRow("regional 10 digits") << "정" << "031-123-4567" << QStringList{};
    QTest::newRow("no number") << "한" << "" << QStringList{};
}

// Each case sits between two good recipients so a skipped one leaves no gap in the numbering.
void TestScreens::loadFiltersAndSplits()
{
    QFETCH(QString, name);
    QFETCH(QString, mobile);
    QFETCH(QStringList, cells);

    TFrmBilox form(ini());
    form.LoadCustList({person("앞", "010-0000-0001"), person(name, mobile), person("뒤", "010-0000-0002")});
    auto *grid = child<QTableWidget>(&form, "AdvGrid");
    const int shown = cells.isEmpty() ? 2 : 3;
    QCOMPARE(grid->rowCount(), shown);
    QCOMPARE(grid->columnCount(), 11);
    QCOMPARE(child<TNumIntEdit>(&form, "dspTotal")->value(), shown);
    if (!cells.isEmpty()) {
        const QStringList r = row(grid, 1);
        QCOMPARE(r.at(0), "2");
        QVERIFY(ticked(grid, 1));
        QCOMPARE(r.mid(2, 4), cells);
        QCOMPARE(r.at(10), "준비");
    }
    QCOMPARE(row(grid, shown - 1).at(2), "뒤");
    QCOMPARE(row(grid, shown - 1).at(0), QString::number(shown));
}

void TestScreens::loadDates()
{
    Recipient full = person("가", "010-1234-5678");
    full.birthday = QDate(1980, 3, 7);
    full.anniversary = QDate(2005, 11, 23);
    full.reservation = QDateTime(QDate(2026, 1, 2), QTime(9, 5));
    full.endDay = QDate(2026, 12, 31);
    const Recipient none = person("나", "010-1234-5679");

    TFrmBilox form(ini());
    form.LoadCustList({full, none});
    auto *grid = child<QTableWidget>(&form, "AdvGrid");
    QCOMPARE(row(grid, 0).mid(6, 4), (QStringList{"03월07일", "11월23일", "01.02. 09:05", "12월31일"}));
    QCOMPARE(row(grid, 1).mid(6, 4), (QStringList{"", "", "", ""}));

    QStringList headings;
    for (int c = 0; c < grid->columnCount(); ++c)
        headings << grid->horizontalHeaderItem(c)->text();
    QCOMPARE(headings, (QStringList{"순번", "선택", "성명", "", "전화 번호", "", "생일", "기념일", "예약일", "만료일", "결과"}));
}

void TestScreens::loadManyReplacesGrid()
{
    TFrmBilox form(ini());
    auto *grid = child<QTableWidget>(&form, "AdvGrid");
    auto *progress = child<QProgressBar>(&form, "ProgressBar");
    form.btnAddClick();
    form.btnAddClick();

    QList<Recipient> many;
    for (int i = 0; i < 1234; ++i)
        many << person(QStringLiteral("회원%1").arg(i), QStringLiteral("010-5%1").arg(i, 7, 10, QLatin1Char('0')));
    form.LoadCustList(many);
    QCOMPARE(grid->rowCount(), 1234); // no trailing empty row
    QCOMPARE(row(grid, 1233).at(0), "1234");
    QCOMPARE(child<TNumIntEdit>(&form, "dspTotal")->text(), "1,234");
    QCOMPARE(progress->value(), progress->minimum());

    // A list with nobody usable leaves the one empty row and a count of 0.
    form.LoadCustList({person("x", "02-123-4567")});
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(row(grid, 0).at(2), "");
    QCOMPARE(child<TNumIntEdit>(&form, "dspTotal")->value(), 0);
}

void TestScreens::addRow()
{
    TFrmBilox form(ini());
    auto *grid = child<QTableWidget>(&form, "AdvGrid");
    auto *add = child<QPushButton>(&form, "btnAdd");

    // Opening adds the first row.
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(row(grid, 0).at(0), "1");
    QVERIFY(ticked(grid, 0));
    QCOMPARE(row(grid, 0).at(10), "준비");

    // The only row, unticked (a click anywhere in its box cell), is reused and ticked again
    // instead of a second one appearing.
    form.show();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).topLeft() + QPoint(3, 3));
    QVERIFY(!ticked(grid, 0));
    grid->item(0, 2)->setText("지움");
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(grid->rowCount(), 1);
    QVERIFY(ticked(grid, 0));
    QCOMPARE(row(grid, 0).at(2), "");

    // Ticked: a row is appended.
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(row(grid, 1).at(0), "2");
    QVERIFY(ticked(grid, 1));
    QCOMPARE(row(grid, 1).at(10), "준비");

    // After a loaded list with one recipient the row stays and a new one follows it.
    form.LoadCustList({person("하나", "010-1234-5678")});
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(row(grid, 0).at(2), "하나");
    QCOMPARE(row(grid, 1).at(0), "2");
}

void TestScreens::deleteRowRenumbers()
{
    TFrmBilox form(ini());
    form.LoadCustList({person("일", "010-0000-0001"), person("이", "010-0000-0002"),
                       person("삼", "010-0000-0003"), person("사", "010-0000-0004")});
    auto *grid = child<QTableWidget>(&form, "AdvGrid");
    grid->setCurrentCell(1, 2);
    QTest::mouseClick(child<QPushButton>(&form, "btnDelete"), Qt::LeftButton);
    QCOMPARE(grid->rowCount(), 3);
    QStringList numbers, names;
    for (int r = 0; r < grid->rowCount(); ++r) {
        numbers << row(grid, r).at(0);
        names << row(grid, r).at(2);
    }
    QCOMPARE(numbers, (QStringList{"1", "2", "3"}));
    QCOMPARE(names, (QStringList{"일", "삼", "사"}));
}

void TestScreens::menuTicks()
{
    TFrmBilox form(ini());
    form.LoadCustList({person("일", "010-0000-0001"), person("이", "010-0000-0002"), person("삼", "010-0000-0003")});
    auto *grid = child<QTableWidget>(&form, "AdvGrid");
    auto *menu = child<QMenu>(&form, "PopupMenu");
    const auto ticks = [grid] {
        QList<bool> on;
        for (int r = 0; r < grid->rowCount(); ++r)
            on << ticked(grid, r);
        return on;
    };
    const auto choose = [menu](const QString &caption) {
        for (QAction *action : menu->actions())
            if (action->text() == caption)
                return action->trigger();
        QFAIL("no menu entry");
    };
    grid->item(1, 1)->setCheckState(Qt::Unchecked);
    choose("선택 반전");
    QCOMPARE(ticks(), (QList<bool>{false, true, false}));
    choose("전체 선택");
    QCOMPARE(ticks(), (QList<bool>{true, true, true}));
    choose("전체 해제");
    QCOMPARE(ticks(), (QList<bool>{false, false, false}));
}

void TestScreens::loginFieldKeys()
{
    TFrmBilox form(ini());
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *id = child<QLineEdit>(&form, "edtUserId");
    auto *password = child<QLineEdit>(&form, "edtpassword");
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QVERIFY(!child<QPushButton>(&form, "btnSend")->isEnabled());

    id->setFocus();
    QTest::keyClick(id, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), password);
    QTest::keyClick(password, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), id);
    QTest::keyClick(id, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), password);

    QTest::keyClick(password, Qt::Key_Escape);
    QVERIFY(form.isVisible());
}

void TestScreens::symbolGrid_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("type");

    QTest::newRow("name placeholder") << "" << 0 << 0 << "{{성명}}" << int(TFrmBilox::Sms);
    QTest::newRow("reservation placeholder") << "안녕" << 0 << 3 << "안녕{{예약일시}}" << int(TFrmBilox::Sms);
    QTest::newRow("expiry placeholder") << "" << 0 << 4 << "{{만료}}" << int(TFrmBilox::Sms);
    QTest::newRow("symbol") << "" << 0 << 5 << "☆" << int(TFrmBilox::Sms);
    QTest::newRow("emoticon") << "" << 3 << 2 << "*♥o♥*" << int(TFrmBilox::Sms);
    // 50 characters but 52 bytes: the character rule makes it LMS.
    QTest::newRow("over 45 characters") << QString(44, 'a') << 0 << 0 << QString(44, 'a') + "{{성명}}" << int(TFrmBilox::Lms);
}

void TestScreens::symbolGrid()
{
    QFETCH(QString, before);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, after);
    QFETCH(int, type);

    TFrmBilox form(ini());
    form.show();
    auto *message = child<QPlainTextEdit>(&form, "edtMessage");
    message->setPlainText(before);
    auto *symbols = child<QTableWidget>(&form, "StringGrid");
    QCOMPARE(symbols->rowCount() * symbols->columnCount(), 40);
    const QRect cell = symbols->visualRect(symbols->model()->index(row, col));
    QTest::mouseClick(symbols->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(message->toPlainText(), after);
    QCOMPARE(form.messageType(), type);
}

void TestScreens::counter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("type"); // SMS 0, LMS 1 on both screens

    QTest::newRow("45 Hangul") << QString(45, QChar(0xAC00)) << "90/1000" << 0;
    QTest::newRow("46 Hangul") << QString(46, QChar(0xAC00)) << "92/1000" << 1;
    QTest::newRow("90 ASCII") << QString(90, 'x') << "90/1000" << 0;
    QTest::newRow("89 ASCII and one Hangul") << QString(89, 'x') + "한" << "91/1000" << 1;
}

void TestScreens::counter()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, type);

    TFrmBilox group(ini());
    TFrmBiloxOnece single(ini());
    for (QWidget *form : {static_cast<QWidget *>(&group), static_cast<QWidget *>(&single)}) {
        KeyInput::type(child<QPlainTextEdit>(form, "edtMessage"), typed);
        QCOMPARE(child<QLabel>(form, "dspLen")->text(), shown);
    }
    QCOMPARE(group.messageType(), type);
    QCOMPARE(single.messageType(), type);

    // A named picture makes any length a picture message.
    child<QLineEdit>(&single, "edtImgFile")->setText("/tmp/a.jpg");
    QCOMPARE(single.messageType(), int(TFrmBiloxOnece::Mms));
}

void TestScreens::groupCountFollowsType()
{
    TFrmBilox form(ini());
    auto *count = child<TNumIntEdit>(&form, "dspJanCount");
    auto *message = child<QPlainTextEdit>(&form, "edtMessage");
    form.setBalance(1000, 19);
    QCOMPARE(count->value(), 52);
    message->setPlainText(QString(46, QChar(0xAC00)));
    QCOMPARE(count->value(), 20); // 50 won per LMS
    message->setPlainText("짧음");
    QCOMPARE(count->value(), 52);
}

void TestScreens::handOff_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("cust");    // name, three number parts
    QTest::addColumn<QStringList>("sender");  // name, three number parts
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("message");

    const QStringList untouchedCust{"", "", "", ""};
    const QStringList loadedSender{"본점", "031", "123", "4567"};
    QTest::newRow("two fields") << QStringList{"홍길동", "010-1234-5678"}
                                << QStringList{"홍길동", "010", "1234", "5678"} << loadedSender << "" << "";
    QTest::newRow("two fields, empty number") << QStringList{"홍길동", ""}
                                              << QStringList{"홍길동", "", "", ""} << loadedSender << "" << "";
    QTest::newRow("spaces stay") << QStringList{" 홍 ", "01012345678"}
                                 << QStringList{" 홍 ", "010", "1234", "5678"} << loadedSender << "" << "";
    QTest::newRow("barcode") << QStringList{"홍길동", "010-1234-5678", "노르짐", "02-555-1234"}
                             << QStringList{"홍길동", "010", "1234", "5678"}
                             << QStringList{"노르짐", "02", "555", "1234"}
                             << TFrmBiloxOnece::barcodeFile()
                             << "홍길동님의 고객번호 입니다.\n노르짐\n02-555-1234";
    QTest::newRow("barcode, empty sender number") << QStringList{"홍길동", "010-1234-5678", "노르짐", ""}
                                                  << QStringList{"홍길동", "010", "1234", "5678"}
                                                  << QStringList{"노르짐", "031", "123", "4567"}
                                                  << TFrmBiloxOnece::barcodeFile()
                                                  << "홍길동님의 고객번호 입니다.\n노르짐\n";
    for (const QStringList &fields : {QStringList{}, QStringList{"홍길동"}, QStringList{"홍길동", "010-1234-5678", "x"},
                                      QStringList{"a", "010-1234-5678", "b", "02-555-1234", "e"}})
        QTest::addRow("%d fields", int(fields.size())) << fields << untouchedCust << loadedSender << "" << "";
}

void TestScreens::handOff()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, cust);
    QFETCH(QStringList, sender);
    QFETCH(QString, picture);
    QFETCH(QString, message);

    IniFile settings(ini());
    settings.setValue("SMS", "SANGHO", "본점");
    settings.setValue("SMS", "PHONE1", "031");
    settings.setValue("SMS", "PHONE2", "123");
    settings.setValue("SMS", "PHONE3", "4567");
    QVERIFY(settings.save());

    TFrmBiloxOnece form(ini());
    form.applyHandOff(fields);
    QCOMPARE((QStringList{text(&form, "edtCustName"), text(&form, "edtCustTel1"), text(&form, "edtCustTel2"),
                          text(&form, "edtCustTel3")}), cust);
    QCOMPARE((QStringList{text(&form, "edtUserName"), text(&form, "edtSenderTel1"), text(&form, "edtSenderTel2"),
                          text(&form, "edtSenderTel3")}), sender);
    QCOMPARE(text(&form, "edtImgFile"), picture);
    QCOMPARE(child<QPushButton>(&form, "btnImgFile")->isEnabled(), picture.isEmpty());
    QCOMPARE(child<QPlainTextEdit>(&form, "edtMessage")->toPlainText(), message);
    if (!picture.isEmpty())
        QCOMPARE(form.messageType(), int(TFrmBiloxOnece::Mms));
}

void TestScreens::numberFieldKeys()
{
    TFrmBiloxOnece form(ini());
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    auto *tel1 = child<QLineEdit>(&form, "edtCustTel1");
    auto *tel2 = child<QLineEdit>(&form, "edtCustTel2");
    tel1->setFocus();
    KeyInput::type(tel1, "0a가1-9");
    QCOMPARE(tel1->text(), "01-"); // letters and Hangul refused, at most 3
    QTest::keyClick(tel1, Qt::Key_Backspace);
    QCOMPARE(tel1->text(), "01");
    KeyInput::type(tel2, "12345");
    QCOMPARE(tel2->text(), "1234");

    // Hangul is fine in the name fields.
    auto *name = child<QLineEdit>(&form, "edtCustName");
    KeyInput::type(name, "홍길동");
    QCOMPARE(name->text(), "홍길동");

    // Enter and Down go on, Up goes back.
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), tel1);
    QTest::keyClick(tel1, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), tel2);
    QTest::keyClick(tel2, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), tel1);

    // Esc leaves the screen open.
    QTest::keyClick(tel1, Qt::Key_Escape);
    QVERIFY(form.isVisible());
}

void TestScreens::tabLeavesEveryBox_data()
{
    QTest::addColumn<bool>("group");
    QTest::newRow("group screen") << true;
    QTest::newRow("single screen") << false;
}

// Tab and Shift+Tab move on from every box and grid a screen has (a date box steps through
// its day, month and year first), on both pages of the group screen's tabs.
void TestScreens::tabLeavesEveryBox()
{
    QFETCH(bool, group);
    std::unique_ptr<QWidget> form;
    if (group)
        form = std::make_unique<TFrmBilox>(ini());
    else
        form = std::make_unique<TFrmBiloxOnece>(ini());
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto *tabs = form->findChild<QTabWidget *>(QStringLiteral("PageControl"));
    QStringList trapped;
    QSet<QWidget *> seen;
    for (int page = 0; page < (tabs ? tabs->count() : 1); ++page) {
        if (tabs)
            tabs->setCurrentIndex(page);
        for (QWidget *w : form->findChildren<QWidget *>()) {
            const bool box = qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)
                             || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QTableWidget *>(w);
            if (!box || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)
                || qobject_cast<QLineEdit *>(w->parentWidget()))
                continue; // a spin box's own line edit is its box
            if (seen.contains(w))
                continue;
            seen.insert(w);
            for (const Qt::KeyboardModifier modifier : {Qt::NoModifier, Qt::ShiftModifier}) {
                w->setFocus();
                QTRY_VERIFY(w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()));
                for (int press = 0; press < 3 && (w->hasFocus() || w->isAncestorOf(QApplication::focusWidget())); ++press)
                    QTest::keyClick(QApplication::focusWidget(), modifier ? Qt::Key_Backtab : Qt::Key_Tab, modifier);
                if (w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()))
                    trapped << w->objectName() + (modifier ? QStringLiteral(" (Shift+Tab)") : QString());
            }
        }
    }
    QVERIFY(seen.size() >= (group ? 12 : 10));
    QVERIFY2(trapped.isEmpty(), qPrintable(trapped.join(QStringLiteral(", "))));

    if (group) {
        // Typing a list in: while a cell is edited, Tab goes on to the next cell.
        auto *grid = child<QTableWidget>(form.get(), "AdvGrid");
        grid->setFocus();
        grid->setCurrentCell(0, 2);
        QTest::keyClick(grid, Qt::Key_F2);
        KeyInput::type(QApplication::focusWidget(), QStringLiteral("김"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("김"));
        QCOMPARE(grid->currentColumn(), 3);
        QVERIFY(grid->isAncestorOf(QApplication::focusWidget()));
    }
}

void TestScreens::screensFitTheirValuesAndTheScreen_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<QPoint>("place"); // talvern.ini LEFT and TOP; (-1, -1): none, so 100 and 300
    QTest::addColumn<bool>("kept");    // the place fits and is kept as it is
    QTest::newRow("group, default place") << true << QPoint(-1, -1) << false;
    QTest::newRow("group, fitting place") << true << QPoint(140, 120) << true;
    QTest::newRow("group, off the right") << true << QPoint(1300, 100) << false;
    QTest::newRow("single, default place") << false << QPoint(-1, -1) << false;
    QTest::newRow("single, fitting place") << false << QPoint(600, 50) << true;
}

// On a 1440 x 900 screen: every number field shows its largest and smallest values whole, the
// status panels keep their fixed texts in view beside a long result, and the window lies
// inside the screen's available area.
void TestScreens::screensFitTheirValuesAndTheScreen()
{
    QFETCH(bool, group);
    QFETCH(QPoint, place);
    QFETCH(bool, kept);
    if (place.x() >= 0) {
        IniFile settings(ini());
        const QString section = group ? QStringLiteral("SMSID") : QStringLiteral("SMS");
        settings.setValue(section, QStringLiteral("LEFT"), QString::number(place.x()));
        settings.setValue(section, QStringLiteral("TOP"), QString::number(place.y()));
        QVERIFY(settings.save());
    }
    std::unique_ptr<QWidget> form;
    if (group)
        form = std::make_unique<TFrmBilox>(ini());
    else
        form = std::make_unique<TFrmBiloxOnece>(ini());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    const QRect available = form->screen()->availableGeometry();
    QVERIFY2(available.contains(form->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(form->frameGeometry().x()).arg(form->frameGeometry().y())
                            .arg(form->frameGeometry().width()).arg(form->frameGeometry().height())));
    if (kept)
        QCOMPARE(form->pos(), place);

    const QList<TNumIntEdit *> fields = form->findChildren<TNumIntEdit *>();
    QVERIFY(fields.size() >= (group ? 4 : 1));
    for (TNumIntEdit *field : fields) {
        for (const qint64 value : {qint64(10526), field->max(), field->min()}) {
            field->setValue(value);
            QVERIFY2(textFits(field), qPrintable(field->objectName() + QLatin1Char(' ') + field->text()));
        }
    }

    // The wide number fields leave the boxes beside them their room.
    auto *id = child<QLineEdit>(form.get(), "edtUserId");
    id->setText(QStringLiteral("norwick-01"));
    QVERIFY2(textFits(id), qPrintable(QString::number(id->width())));

    // A long last result gives way; the window keeps its width and every other panel its text.
    const int width = form->width();
    auto *result = child<QLabel>(form.get(), "StatusPanel2");
    result->setText(QStringLiteral("[01012345678] 전송 성공 ") + QString(60, QChar(0xAC00)));
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(form->width(), width);
    for (const char *name : {"StatusPanel0", "StatusPanel1", "StatusPanel3"}) {
        auto *panel = child<QLabel>(form.get(), name);
        const QRect inForm(panel->mapTo(form.get(), QPoint()), panel->size());
        QVERIFY2(form->rect().contains(inForm) && panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(panel->text()),
                 qPrintable(panel->text()));
    }
    QCOMPARE(result->toolTip(), QString()); // set when it is painted shortened
    result->repaint();
    QCOMPARE(result->toolTip(), result->text());
}

// The single screen moves by its top picture.
void TestScreens::pictureDragsTheWindow()
{
    TFrmBiloxOnece form(ini());
    form.move(100, 100);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *picture = form.findChild<QWidget *>(QStringLiteral("Image"));
    QVERIFY(picture);
    const QPoint before = form.pos();
    QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(20, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 40), picture->mapToGlobal(QPointF(60, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(picture, &move);
    QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(60, 40));
    QCOMPARE(form.pos(), before + QPoint(40, 30));
}

void TestScreens::settingsRoundTrip()
{
    {
        TFrmBilox group(ini());
        QCOMPARE(group.pos(), QPoint(100, 300)); // defaults
        TFrmBiloxOnece single(ini());
        QCOMPARE(single.pos(), QPoint(100, 300));

        group.move(140, 220);
        child<QLineEdit>(&group, "edtUserId")->setText("club1");
        QSignalSpy groupClosed(&group, &TFrmBilox::closed);
        group.close();
        QCOMPARE(groupClosed.count(), 1);

        single.move(150, 230);
        child<QLineEdit>(&single, "edtUserId")->setText("club2");
        child<QLineEdit>(&single, "edtUserName")->setText("노르짐");
        child<QLineEdit>(&single, "edtSenderTel1")->setText("010");
        child<QLineEdit>(&single, "edtSenderTel2")->setText("1234");
        child<QLineEdit>(&single, "edtSenderTel3")->setText("5678");
        QSignalSpy singleClosed(&single, &TFrmBiloxOnece::closed);
        single.close();
        QCOMPARE(singleClosed.count(), 1);
    }
    const QByteArray written = IniFile(ini()).bytes();

    TFrmBilox group(ini());
    QCOMPARE(group.pos(), QPoint(140, 220));
    QCOMPARE(text(&group, "edtUserId"), "club1");
    TFrmBiloxOnece single(ini());
    QCOMPARE(single.pos(), QPoint(150, 230));
    QCOMPARE((QStringList{text(&single, "edtUserId"), text(&single, "edtUserName"), text(&single, "edtSenderTel1"),
                          text(&single, "edtSenderTel2"), text(&single, "edtSenderTel3")}),
             (QStringList{"club2", "노르짐", "010", "1234", "5678"}));

    // Deleting a screen (the reception replacing it) writes nothing, whatever was changed.
    {
        TFrmBilox g(ini());
        g.move(3, 3);
        TFrmBiloxOnece s(ini());
        s.move(4, 4);
        child<QLineEdit>(&s, "edtUserId")->setText("changed");
    }
    QCOMPARE(IniFile(ini()).bytes(), written);
}

int main(int argc, char *argv[])
{
    // The screens must fit a 1440 x 900 desk screen (offscreen's own screen is 800 x 800).
    QTemporaryDir config;
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen") && config.isValid()) {
        QFile file(config.filePath(QStringLiteral("screens.json")));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": 1440, "height": 900,
                           "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            file.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(file.fileName()));
        }
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestScreens test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_screens.moc"
