/*
 * Drives the member screen and its dialogs through Qt Test, checking what each key, card, caller
 * id or button does to the database and to the member command hooks. init seeds a fresh TestHome
 * database with four members, fixes the clock and login, and installs recorders for the hooks in
 * HookNames that append to m_calls; cleanup undoes this in reverse order. Tests open the screen
 * through openScreen, type with KeyInput and QTest, and answer prompts through ScriptedPrompter.
 * They then compare the prompts shown, the recorded hook calls and the rows counted or loaded
 * through MemberStore. Member forms opened modally from inside a key press are answered by a
 * polling timer that is armed before the key is sent.
 */
#include "KeyInput.h"
#include "MemberFixture.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"
#include "core/Clock.h"
#include "core/LoginState.h"
#include "core/Settings.h"
#include "members/MemberCommands.h"
#include "members/MemberStore.h"
#include "members/MemberTexts.h"
#include "members/ui/TFrmCustomer.h"
#include "members/ui/TFrmFillter.h"
#include "members/ui/TFrmGoFind.h"
#include "members/ui/TFrmGoInput.h"
#include "members/ui/TFrmGonoEdit.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QPointer>
#include <QTimer>

using namespace Fixture;

namespace {
// The hooks that init replaces with recorders and cleanup clears; VisitWindowOpen is not among
// them, so the test that sets it also resets it.
const QStringList HookNames = {MemberCommands::BirthdayGreeting, MemberCommands::VisitPeriod, MemberCommands::VisitCoupon,
                               MemberCommands::Sale};

// Answers the next modal member form with a key once it is up.
QTimer *answerMemberForm(int key, const QString &name = QString())
{
    // The timer has no parent and deletes itself only once a form is found; if no form ever opens
    // it keeps polling, so a caller expecting no form deletes it itself.
    auto *timer = new QTimer;
    // Using the timer as the context object ties the lambda's lifetime to the timer.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, key, name] {
        // The form is the active modal widget because it was opened inside the test's own key
        // click; polling from the event loop lets the answer arrive while that click is still
        // being handled.
        auto *form = qobject_cast<TFrmGoInput *>(QApplication::activeModalWidget());
        // Ticks before the form exists or is shown are ignored, and the timer tries again 20 ms
        // later.
        if (!form || !form->isVisible())
            return;
        // Stopping first makes sure the key is sent only once; deleteLater is used because the
        // timer is still emitting its own signal.
        timer->stop();
        timer->deleteLater();
        // With no name given, the name box keeps whatever the record brought.
        if (!name.isEmpty())
            form->edit("Name")->setText(name);
        // The key goes to the focused widget so the form's own key handling sees it as a user's
        // press would; the form itself is the fallback when nothing holds focus.
        QTest::keyClick(form->focusWidget() ? form->focusWidget() : form, Qt::Key(key));
    });
    timer->start(20);
    // Returned so a caller can delete it when no form is going to appear.
    return timer;
}
} // namespace

class TstMemberScreen : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cardDigitsSelectMemberAndVisit();
    void unknownTypedNumberAsksForNewMember();
    void readerCardAndCallerId();
    void badPeriodDatesAreRefused();
    void shortTypedNumberFindsPaddedMember();
    void failedLunarConversionEmptiesThisYearsBirthday();
    void emptySearchResultIsSaid();
    void minimalLevelKeepsVisitAndSearch();
    void memberFormF9AndEsc();
    void memberFormBoxesStopAtFieldWidth_data();
    void memberFormBoxesStopAtFieldWidth();
    void birthdayRecomputedOnCalendarChange();
    void renumberFromTheForm();
    void enterOnTheConfirmButton();
    void memberFormEnterWalksEveryTab();
    void newMemberCancelledLeavesNoRow();
    void newMemberConfirmedGetsNextNumber();
    void deleteKeyOnVisitGivesCouponUseBack();
    void layoutAndTotalsPersist();
    void searchWindow();
    void numberLongerThanItsFieldIsRefused();
    void memberRowsShowTheirTone_data();
    void memberRowsShowTheirTone();
    void gridsFitHeadersAndValues_data();
    void gridsFitHeadersAndValues();

private:
    TFrmCustomer *openScreen();
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TFrmCustomer> m_screen;
    // Each recorder appends "hook:number" in call order, and tests compare the whole list, so
    // order, duplicates and absence all count.
    QStringList m_calls;
};

void TstMemberScreen::init()
{
    // Fixed at 2015-03-10: member 819's period 2015-03-01 to 2015-03-31 is running, 902's period
    // ending 2015-03-09 has ended, and ages are worked out from 2015.
    Clock::setFixed(QDateTime(QDate(2015, 3, 10), QTime(10, 0)));
    // Unrestricted so the editing buttons and the Insert and Delete keys work;
    // minimalLevelKeepsVisitAndSearch lowers the level for itself.
    LoginState::set("마스터", LoginState::Unrestricted);
    m_home = std::make_unique<TestHome>();
    Database &db = m_home->db();
    // With this reader setting, typed 5819 selects 819 and 0100 selects 100, and a new member's
    // number is padded to three digits, as the tests below check.
    setReader(db, 2, 3);
    // Four members to start with, so every "Gomast" count below starts from 4: general 100, period
    // 819, coupon 900 with two left and three used, and period 901.
    member(db, "100", "가나다", "일반회원");
    member(db, "819", "홍길동", "기간회원", {{"StartDate", "2015-03-01"}, {"EndDate", "2015-03-31"}});
    member(db, "900", "쿠폰이", "쿠폰회원", {{"Jancount", 2}, {"Incount", 3}});
    // A single space stands for a missing date, which the visit refuses and the grid shows in red.
    member(db, "901", "날짜없음", "기간회원", {{"StartDate", " "}, {"EndDate", " "}});
    m_calls.clear();
    for (const QString &name : HookNames)
        MemberCommands::set(name, [this, name](const MemberCommands::Args &a) {
            m_calls << name + ":" + a.gono;
            return false;
        });
}

void TstMemberScreen::cleanup()
{
    // Teardown runs in the reverse order of init: the screen first, then the hooks, then the
    // database home, then the fixed clock.
    m_screen.reset();
    for (const QString &name : HookNames)
        MemberCommands::set(name, nullptr);
    m_home.reset();
    Clock::setFixed({});
}

TFrmCustomer *TstMemberScreen::openScreen()
{
    m_screen = std::make_unique<TFrmCustomer>();
    m_screen->show();
    // Activating the window and waiting briefly lets the member grid take focus, so typed keys
    // reach it; cardDigitsSelectMemberAndVisit checks that focus first.
    QApplication::setActiveWindow(m_screen.get());
    QTest::qWait(10);
    return m_screen.get();
}

void TstMemberScreen::cardDigitsSelectMemberAndVisit()
{
    TFrmCustomer *s = openScreen();
    QTableView *grid = s->grid("DBGridCust");
    QVERIFY(grid->hasFocus());
    QCOMPARE(s->currentGono(), QString("100"));
    // The digits are held in the screen's key buffer until Return; nothing is looked up while
    // typing.
    KeyInput::type(grid, "5819");
    QCOMPARE(s->keyIn(), QString("5819"));
    QTest::keyClick(grid, Qt::Key_Return);
    // 5819 read with the reader setting gives 819; Return selects it, then greets and runs the
    // period visit, in that order.
    QCOMPARE(s->currentGono(), QString("819"));
    QCOMPARE(s->detailText("Name"), QString("홍길동"));
    QCOMPARE(m_calls, QStringList({"birthdayGreeting:819", "visit.period:819"}));
    // The buffer is emptied once the number has been used.
    QCOMPARE(s->keyIn(), QString());

    // ENTER alone is the visit of the current member; a general member goes to the sale.
    m_calls.clear();
    KeyInput::type(grid, "0100");
    QTest::keyClick(grid, Qt::Key_Enter);
    // Keypad Enter works like Return, and the general member's visit runs the sale hook instead of
    // a period or coupon one.
    QCOMPARE(m_calls, QStringList({"birthdayGreeting:100", "sale:100"}));
    m_calls.clear();
    // With an empty buffer, Return visits the member already selected.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(m_calls, QStringList({"birthdayGreeting:100", "sale:100"}));
}

void TstMemberScreen::unknownTypedNumberAsksForNewMember()
{
    ScriptedPrompter p;
    p.answers << false;
    TFrmCustomer *s = openScreen();
    // Typed numbers are taken from the visit grid as well as the member grid.
    QTableView *grid = s->grid("DBGridVisit");
    grid->setFocus();
    KeyInput::type(grid, "5777");
    QTest::keyClick(grid, Qt::Key_Return);
    // The unknown number asks whether to register; answered no, the buffer is cleared, the
    // selection stays on 100, no hook runs and no row is added.
    QCOMPARE(p.shown, QStringList{MemberText::UnknownNumberAsk});
    QCOMPARE(s->keyIn(), QString());
    QCOMPARE(s->currentGono(), QString("100"));
    QVERIFY(m_calls.isEmpty());
    QCOMPARE(count(m_home->db(), "Gomast"), 4);
}

void TstMemberScreen::readerCardAndCallerId()
{
    ScriptedPrompter p;
    TFrmCustomer *s = openScreen();
    // A card for coupon member 900 selects it and runs the coupon visit after the greeting.
    s->OnReaderCard("900");
    QCOMPARE(s->currentGono(), QString("900"));
    QCOMPARE(m_calls, QStringList({"birthdayGreeting:900", "visit.coupon:900"}));

    // While a check-in window greets a member, the next card starts nothing.
    MemberCommands::set(MemberCommands::VisitWindowOpen, [](const MemberCommands::Args &) { return true; });
    m_calls.clear();
    s->OnReaderCard("819");
    QCOMPARE(s->currentGono(), QString("900"));
    QVERIFY(m_calls.isEmpty());
    MemberCommands::set(MemberCommands::VisitWindowOpen, nullptr);

    // With the window hook cleared, an unknown card asks about registering; no registration
    // follows, so the count stays at 4.
    s->OnReaderCard("555");
    QCOMPARE(p.last(), MemberText::UnknownCardAsk);
    QCOMPARE(count(m_home->db(), "Gomast"), 4);

    // A call from a known member selects it, remembers it in lastCidGono, puts name and phone in
    // the title and logs the member number.
    s->OnCallerId(QDateTime::currentDateTime(), "010-1234-5678", "819");
    QCOMPARE(s->currentGono(), QString("819"));
    QCOMPARE(s->lastCidGono(), QString("819"));
    QCOMPARE(s->windowTitle(), QString("회원 [홍길동/010-1234-5678] 를 검색하였습니다."));
    QVERIFY(s->log()->toPlainText().contains("회원번호 : 819"));
    // A call with no member number sets the non-member title and leaves lastCidGono as it was.
    s->OnCallerId(QDateTime::currentDateTime(), "02-555-0000", "");
    QCOMPARE(s->windowTitle(), QString("비회원 [02-555-0000] 에서 전화가 왔습니다."));
    QCOMPARE(s->lastCidGono(), QString("819"));
}

void TstMemberScreen::badPeriodDatesAreRefused()
{
    ScriptedPrompter p;
    TFrmCustomer *s = openScreen();
    // gotoGono selects without a visit, so nothing is recorded before the key below.
    QVERIFY(s->gotoGono("901"));
    // The greeting is offered before the refusal is shown; no visit follows.
    MemberCommands::set(MemberCommands::BirthdayGreeting, [this, &p](const MemberCommands::Args &a) {
        m_calls << QString("greeting:%1 after %2 messages").arg(a.gono).arg(p.shown.size());
        return false;
    });
    QTest::keyClick(s->grid("DBGridCust"), Qt::Key_Return);
    QCOMPARE(p.shown, QStringList{MemberText::BadStartDate});
    QCOMPARE(m_calls, QStringList{"greeting:901 after 0 messages"});
}

void TstMemberScreen::shortTypedNumberFindsPaddedMember()
{
    ScriptedPrompter p;
    Database &db = m_home->db();
    // Read from digit 1 for five digits, typed "1" is padded to 00001 and found; no prompt is
    // shown and the count is 5 with this member added.
    setReader(db, 1, 5);
    member(db, "00001", "일번", "기간회원", {{"StartDate", "2015-03-01"}, {"EndDate", "2015-03-31"}});
    TFrmCustomer *s = openScreen();
    QTableView *grid = s->grid("DBGridCust");
    KeyInput::type(grid, "1");
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(p.shown, QStringList{});
    QCOMPARE(s->currentGono(), QString("00001"));
    QCOMPARE(m_calls, QStringList({"birthdayGreeting:00001", "visit.period:00001"}));
    QCOMPARE(count(db, "Gomast"), 5);
}

void TstMemberScreen::failedLunarConversionEmptiesThisYearsBirthday()
{
    ScriptedPrompter p;
    Clock::setFixed(QDateTime(QDate(2023, 3, 10), QTime(10, 0))); // lunar 2023-04 has 29 days
    QVariantMap rec = MemberStore::newRecord("779", "윤달이");
    rec["BirthDay"] = "1985-04-30";
    rec["yBirthDay"] = "2022-05-14";
    rec["bEm"] = "양";
    TFrmGoInput form(rec);
    form.show();
    // Switching the calendar to "음" starts the conversion; 04-30 has no day in that month of 2023,
    // so it fails with one message.
    form.list("bEm")->setCurrentText("음");
    QCOMPARE(p.shown.size(), 1); // the conversion's own message
    // A failed conversion empties this year's birthday instead of keeping the record's 2022 value.
    QCOMPARE(form.edit("yBirthDay")->text(), QString());
    // The age is still computed, counting the current year: 2023 - 1985 + 1 = 39.
    QCOMPARE(form.edit("Nai")->text(), QString("39"));
}

void TstMemberScreen::emptySearchResultIsSaid()
{
    ScriptedPrompter p;
    // Search criterion 2, under which a name fragment is looked up, as searchWindow shows.
    Settings::write("GoFind", "0", 2);
    TFrmGoFind find;
    find.show();
    QApplication::setActiveWindow(&find);
    KeyInput::type(find.edtFindName, "없는사람");
    QTest::keyClick(find.edtFindName, Qt::Key_Return);
    // An empty result is announced; the grid has no rows and the window stays open for another
    // try.
    QCOMPARE(p.shown, QStringList{MemberText::SearchNothing});
    QCOMPARE(find.DBGrid->model()->rowCount(), 0);
    QVERIFY(find.isVisible());
}

void TstMemberScreen::minimalLevelKeepsVisitAndSearch()
{
    ScriptedPrompter p;
    LoginState::set("직원", LoginState::Minimal);
    TFrmCustomer *s = openScreen();
    for (const char *b : {"btnInput", "btnEdit", "btnDelete", "btnDayin", "btnInPay", "btnRegistry", "btnSales",
                          "btnPhotoIn", "btnPhotoDel", "btnCapture", "btnCloth"})
        QVERIFY2(!s->button(b)->isEnabled(), b);
    for (const char *b : {"btnVisit", "btnFind", "btnClose"})
        QVERIFY2(s->button(b)->isEnabled(), b);
    QVERIFY(!s->totalsBox()->isEnabled());
    QTableView *grid = s->grid("DBGridCust");
    // Insert and Delete are ignored silently here: no prompt appears.
    QTest::keyClick(grid, Qt::Key_Insert);
    QTest::keyClick(grid, Qt::Key_Delete);
    QVERIFY(p.shown.isEmpty());
    QVERIFY(s->gotoGono("819"));
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(m_calls, QStringList({"birthdayGreeting:819", "visit.period:819"}));
    // An unknown card cannot make a member at this level.
    KeyInput::type(grid, "5444");
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(p.shown, QStringList{MemberText::UnknownNumber});
}

void TstMemberScreen::memberFormF9AndEsc()
{
    ScriptedPrompter p;
    Database &db = m_home->db();
    {
        TFrmGoInput form(MemberStore::newRecord("777", "새회원"));
        form.show();
        QApplication::setActiveWindow(&form);
        // A new record opens with focus on the kind list and kind "기간회원" preselected.
        QCOMPARE(form.focusWidget(), form.control("Gubun"));
        QCOMPARE(form.list("Gubun")->currentText(), QString("기간회원"));
        // Clearing the kind makes F9's save fail with KindMissing, and the form stays open.
        form.list("Gubun")->setCurrentIndex(-1);
        QTest::keyClick(form.list("Gubun"), Qt::Key_F9);
        QCOMPARE(p.shown, QStringList{MemberText::KindMissing});
        QVERIFY(form.isVisible());
        form.list("Gubun")->setCurrentText("쿠폰회원");
        // Return on the list moves focus on to the name instead of saving.
        QTest::keyClick(form.list("Gubun"), Qt::Key_Return); // ENTER moves on
        QCOMPARE(QApplication::focusWidget(), form.control("Name"));
        form.edit("Name")->clear();
        // Quotes of both kinds go into the name to check it is stored exactly as typed.
        KeyInput::type(form.edit("Name"), "김 '영\"수");
        // Down moves focus to the next box, as Return does.
        QTest::keyClick(form.edit("Name"), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), form.control("NameEng"));
        // Only the start date is given; the end date is stored as a single space, the same blank
        // that member 901 has.
        form.edit("StartDate")->setText("2015-03-01");
        QTest::keyClick(form.edit("NameEng"), Qt::Key_F9);
        // F9 from any box saves and closes the form.
        QVERIFY(form.saved());
        QVERIFY(!form.isVisible());
    }
    const qint64 no = MemberStore::noOfGono(db, "777");
    QVERIFY(no > 0);
    const QVariantMap m = MemberStore::load(db, no);
    QCOMPARE(m.value("Name").toString(), QString("김 '영\"수"));
    QCOMPARE(m.value("Gubun").toString(), QString("쿠폰회원"));
    QCOMPARE(m.value("StartDate").toString(), QString("2015-03-01"));
    QCOMPARE(m.value("EndDate").toString(), QString(" "));
    {
        TFrmGoInput form(m);
        form.show();
        form.edit("Name")->setText("바뀐이름");
        // Escape closes without saving even after an edit, so the name read back below is the
        // first one.
        QTest::keyClick(form.control("Gubun"), Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QVERIFY(!form.saved());
    }
    QCOMPARE(MemberStore::load(db, no).value("Name").toString(), QString("김 '영\"수"));
    {
        // Restricted logins see the period and the remaining count read-only.
        TFrmGoInput form(m);
        // Read-only covers the start and end dates and the remaining count, but not the other
        // boxes.
        form.setPeriodReadOnly(true);
        QVERIFY(form.edit("StartDate")->isReadOnly() && form.edit("EndDate")->isReadOnly() &&
                form.edit("Jancount")->isReadOnly());
        QVERIFY(!form.edit("Name")->isReadOnly());
    }
}

void TstMemberScreen::memberFormBoxesStopAtFieldWidth_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // Each Hangul syllable takes two bytes: 15 syllables typed, 10 kept, which fills the name's 20
    // bytes.
    QTest::newRow("name-15-syllables-in-20-bytes")
        << "Name" << "가나다라마바사아자차카타파하거" << "가나다라마바사아자차";
    // Two bytes per syllable and one per space or digit make the kept address exactly 40 bytes.
    QTest::newRow("address-end-in-40-bytes")
        << "Juso11" << "서울특별시 강남구 테헤란로1길 가나빌딩 456호" << "서울특별시 강남구 테헤란로1길 가나빌딩 4";
    // The kept text is 29 bytes; one more syllable would need 31, so the box stops short and never
    // keeps half a syllable.
    QTest::newRow("company-no-half-syllable-in-30-bytes")
        << "Company" << "ABC헬스클럽 주식회사 강남본점입니다" << "ABC헬스클럽 주식회사 강남본점";
}

void TstMemberScreen::memberFormBoxesStopAtFieldWidth()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    ScriptedPrompter p;
    TFrmGoInput form(MemberStore::newRecord("778", "이름"));
    form.show();
    QApplication::setActiveWindow(&form);
    form.edit(field)->clear();
    KeyInput::type(form.edit(field), typed);
    // The box cuts while typing, and what it keeps is exactly what gets stored.
    QCOMPARE(form.edit(field)->text(), kept);
    // A start date is given so the save is accepted.
    form.edit("StartDate")->setText("2015-03-01");
    QTest::keyClick(form.edit(field), Qt::Key_F9);
    QVERIFY(form.saved());
    const QVariantMap stored = MemberStore::load(m_home->db(), MemberStore::noOfGono(m_home->db(), "778"));
    QCOMPARE(stored.value(field).toString(), kept);
}

void TstMemberScreen::birthdayRecomputedOnCalendarChange()
{
    ScriptedPrompter p;
    QVariantMap rec = MemberStore::newRecord("778", "생일이");
    rec["BirthDay"] = "1980-05-20";
    rec["yBirthDay"] = "2014-05-20";
    rec["bEm"] = "음";
    TFrmGoInput form(rec);
    form.show();
    QCOMPARE(form.edit("BirthDay")->text(), QString("1980-05-20"));
    QCOMPARE(form.edit("yBirthDay")->text(), QString("2014-05-20")); // nothing computed on opening
    form.edit("BirthDay")->setText("1981-05-20");
    QCOMPARE(form.edit("Nai")->text(), QString("0")); // nor on editing the birth date
    // Switching to "양" sets this year's birthday to the same month and day, 2015-05-20, and the
    // age to 2015 - 1981 + 1 = 35.
    form.list("bEm")->setCurrentText("양");
    QCOMPARE(form.edit("yBirthDay")->text(), QString("2015-05-20"));
    QCOMPARE(form.edit("Nai")->text(), QString("35"));
    // Back on "음", the date is converted, giving a 2015 date that differs from the solar one.
    form.list("bEm")->setCurrentText("음");
    QVERIFY(form.edit("yBirthDay")->text().startsWith("2015-0"));
    QVERIFY(form.edit("yBirthDay")->text() != QString("2015-05-20"));
    // Telephones are typed as digits and laid out by the phone edit.
    QVERIFY(form.control("Tel1")->inherits("TPhoneDBEdit"));
    QVERIFY(form.control("HandPhone")->inherits("TPhoneDBEdit"));
    form.edit("HandPhone")->clear();
    // Only digits are typed; the phone edit stores them laid out as 010-9876-5432.
    KeyInput::type(form.edit("HandPhone"), "01098765432");
    QTest::keyClick(form.edit("HandPhone"), Qt::Key_F9);
    QVERIFY(form.saved());
    // savedNo gives the row number of the record the form just wrote.
    const QVariantMap m = MemberStore::load(m_home->db(), form.savedNo());
    QCOMPARE(m.value("HandPhone").toString(), QString("010-9876-5432"));
    QCOMPARE(m.value("BirthDay").toString(), QString("1981-05-20"));
    QCOMPARE(m.value("Nai").toInt(), 35);
}

void TstMemberScreen::renumberFromTheForm()
{
    ScriptedPrompter p;
    Database &db = m_home->db();
    const qint64 no = MemberStore::noOfGono(db, "819");
    // A visit row for 819 shows whether renumbering carries over to visit history.
    row(db, "Visit", "819", "홍길동");
    TFrmGoInput form(MemberStore::load(db, no));
    form.show();
    {
        TFrmGonoEdit dlg("819", no);
        dlg.show();
        // A number another member has is refused with NumberInUse, and the dialog stays open for
        // another try.
        dlg.edtNew->setText("900");
        dlg.btnChangeClick();
        QCOMPARE(p.last(), MemberText::NumberInUse);
        QVERIFY(dlg.isVisible());
        dlg.edtNew->setText("1819");
        dlg.btnChangeClick();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.newGono(), QString("1819"));
    }
    // After the change, the visit row and the member row both carry 1819 under the same row
    // number.
    QCOMPARE(count(db, "Visit", "Gono = '1819'"), 1);
    QCOMPARE(MemberStore::load(db, no).value("Gono").toString(), QString("1819"));
}

// Enter walks from the last box to the confirm button and presses it there.
void TstMemberScreen::enterOnTheConfirmButton()
{
    ScriptedPrompter p;
    {
        TFrmFillter dlg;
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        KeyInput::type(dlg.edtStart, "10");
        // Return moves from the start box to the end box and then onto the apply button instead of
        // accepting early.
        QTest::keyClick(dlg.edtStart, Qt::Key_Return);
        KeyInput::type(dlg.edtEnd, "20");
        QTest::keyClick(dlg.edtEnd, Qt::Key_Return);
        auto *ok = qobject_cast<QPushButton *>(QApplication::focusWidget());
        QVERIFY(ok);
        QCOMPARE(ok->text(), QString("적용"));
        // Return on the focused button presses it and accepts the dialog with the typed values.
        QTest::keyClick(ok, Qt::Key_Return);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.endText(), QString("20"));
    }
    {
        const qint64 no = MemberStore::noOfGono(m_home->db(), "819");
        TFrmGonoEdit dlg("819", no);
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        KeyInput::type(dlg.edtNew, "1819");
        QTest::keyClick(dlg.edtNew, Qt::Key_Return);
        auto *change = qobject_cast<QPushButton *>(QApplication::focusWidget());
        QVERIFY(change);
        QCOMPARE(change->text(), QString("변경"));
        // Keypad Enter presses the button as Return does, and the new number is written to the
        // member row.
        QTest::keyClick(change, Qt::Key_Enter);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(MemberStore::load(m_home->db(), no).value("Gono").toString(), QString("1819"));
    }
    // Neither dialog showed any message on this path.
    QVERIFY(p.shown.isEmpty());
}

// Enter goes through every page of the member form, showing each page as it reaches it,
// and never stops on the tab bar.
void TstMemberScreen::memberFormEnterWalksEveryTab()
{
    ScriptedPrompter p;
    TFrmGoInput form(MemberStore::newRecord("779", "탭이"));
    // With a postal search the "검색" buttons are live; Enter still passes them by.
    TFrmGoInput::setPostalSearch([](QWidget *, int, TFrmGoInput::PostalAddress &) { return false; });
    // The deleter only runs for a non-null pointer, so &p is held just to make it run; it clears
    // the postal search on every exit, a failed check included.
    const std::unique_ptr<void, void (*)(void *)> noSearch(&p, [](void *) { TFrmGoInput::setPostalSearch(nullptr); });
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *pages = form.findChild<QTabWidget *>();
    QVERIFY(pages);
    QCOMPARE(QApplication::focusWidget(), form.control("Gubun"));
    QSet<int> shown;
    QStringList reached;
    // At most 60 presses, so a focus loop fails the test instead of hanging; the walk ends on
    // memo.
    for (int i = 0; i < 60 && QApplication::focusWidget() != form.control("memo"); ++i) {
        QWidget *at = QApplication::focusWidget();
        // The failure message lists the boxes reached so far, to show where focus got stuck.
        QVERIFY2(at && !qobject_cast<QTabBar *>(at) && !qobject_cast<QPushButton *>(at),
                 qPrintable(QString("stuck after %1").arg(reached.join(' '))));
        // Each focused box lies on the page being shown, so the page turns as Enter reaches it.
        QVERIFY(pages->currentWidget()->isAncestorOf(at));
        shown << pages->currentIndex();
        reached << at->objectName();
        QTest::keyClick(at, Qt::Key_Return);
    }
    QCOMPARE(QApplication::focusWidget(), form.control("memo"));
    // Memo is on the fourth page, and all four pages were shown along the way.
    QCOMPARE(pages->currentIndex(), 3);
    QCOMPARE(shown, QSet<int>({0, 1, 2, 3}));
    // One box from each stretch of the walk must have been reached, so none of it was skipped.
    for (const char *field : {"DBEditName", "DBEditJuso12", "DBEditJikup", "DBEditJuso22", "DBComboDamdangName",
                              "edtEndDate", "DBEditEndTime", "DBEditChuimi"})
        QVERIFY2(reached.contains(field), field);
    // Up walks back onto the page before.
    pages->setCurrentIndex(1);
    form.edit("Jikup")->setFocus();
    // Up from Jikup on page 1 goes back to page 0 and lands on Juso12.
    QTest::keyClick(form.edit("Jikup"), Qt::Key_Up);
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), form.control("Juso12"));
}

void TstMemberScreen::newMemberCancelledLeavesNoRow()
{
    ScriptedPrompter p;
    p.inputs << "홍길동";
    // The typed name matches member 819, so SameName is asked; answering yes leads on to the
    // member form.
    p.answers << true; // the same name exists: register anyway
    TFrmCustomer *s = openScreen();
    // Armed before the key because the form opens modally inside the handling of that key click.
    answerMemberForm(Qt::Key_Escape);
    QTest::keyClick(s->grid("DBGridCust"), Qt::Key_Insert);
    QCOMPARE(p.shown, QStringList({MemberText::NewPrompt, MemberText::SameName}));
    QCOMPARE(count(m_home->db(), "Gomast"), 4);
    // Escape on the form leaves both the stored count and the first total label at 4.
    QCOMPARE(s->totalLabel(0)->text(), QString("4"));
}

void TstMemberScreen::newMemberConfirmedGetsNextNumber()
{
    ScriptedPrompter p;
    p.inputs << "새사람";
    TFrmCustomer *s = openScreen();
    answerMemberForm(Qt::Key_F9);
    // The input button goes the same way as Insert; here the form is answered with F9, which
    // saves.
    s->btnInPutClick();
    QCOMPARE(p.shown, QStringList{MemberText::NewPrompt});
    QCOMPARE(p.inputWidths, QList<int>{20}); // the name box stops where the name field does
    QCOMPARE(count(m_home->db(), "Gomast"), 5);
    QCOMPARE(s->currentGono(), QString("902")); // greatest number 901, padded to ReadEnd 3
    QCOMPARE(s->detailText("Name"), QString("새사람"));
    QCOMPARE(s->totalLabel(0)->text(), QString("5"));
}

void TstMemberScreen::deleteKeyOnVisitGivesCouponUseBack()
{
    ScriptedPrompter p;
    p.answers << true;
    // One visit on the day before, for coupon member 900, who starts with two left and three used.
    row(m_home->db(), "Visit", "900", "쿠폰이", {{"InDate", "2015-03-09"}});
    TFrmCustomer *s = openScreen();
    QVERIFY(s->gotoGono("900"));
    QTableView *visits = s->grid("DBGridVisit");
    QCOMPARE(visits->model()->rowCount(), 1);
    visits->setFocus();
    visits->selectRow(0);
    // Delete on a visit row asks DeleteVisit; answered yes, the row goes and one use is given
    // back: two left becomes three, three used becomes two.
    QTest::keyClick(visits, Qt::Key_Delete);
    QCOMPARE(p.shown, QStringList{MemberText::DeleteVisit});
    QCOMPARE(visits->model()->rowCount(), 0);
    QCOMPARE(s->detailText("Jancount"), QString("3"));
    QCOMPARE(s->detailText("Incount"), QString("2"));
}

void TstMemberScreen::layoutAndTotalsPersist()
{
    {
        TFrmCustomer *s = openScreen();
        // The totals box starts checked with labels 1 and 2 filled; clicking it empties them.
        QCOMPARE(s->totalLabel(1)->text(), QString("1"));
        QCOMPARE(s->totalLabel(2)->text(), QString("1"));
        s->grid("DBGridCust")->setColumnWidth(1, 177);
        s->grid("DBGridCust")->setColumnWidth(4, 30); // narrower than its heading: still the user's choice
        s->totalsBox()->click();
        QCOMPARE(s->totalLabel(1)->text(), QString());
        QCOMPARE(s->totalLabel(2)->text(), QString());
        // Escape closes the screen, which writes the layout and the totals choice to the settings
        // checked below.
        QTest::keyClick(s->grid("DBGridCust"), Qt::Key_Escape);
        QVERIFY(!s->isVisible());
        m_screen.reset();
    }
    QVERIFY(!Settings::readBytes("CUST", "Layout").isEmpty());
    QVERIFY(!Settings::readBool("Cnt", "0", true));
    // The stored visit grid width is above 5.
    QVERIFY(Settings::readInt("VWidth", "0", 0) > 5);
    // Reopening restores the unchecked totals box with its labels left empty.
    TFrmCustomer *s = openScreen();
    QVERIFY(!s->totalsBox()->isChecked());
    QCOMPARE(s->totalLabel(1)->text(), QString());
    QTest::qWait(20);
    // The widths come back exactly as set, even the one narrower than its heading's hint.
    QCOMPARE(s->grid("DBGridCust")->columnWidth(1), 177);
    QCOMPARE(s->grid("DBGridCust")->columnWidth(4), 30);
}

void TstMemberScreen::searchWindow()
{
    ScriptedPrompter p;
    Settings::write("GoFind", "0", 2);
    {
        TFrmGoFind find;
        find.show();
        QApplication::setActiveWindow(&find);
        // The criterion is read from the settings written above, and focus starts in the search
        // box.
        QCOMPARE(find.criterion(), 2);
        QCOMPARE(find.focusWidget(), find.edtFindName);
        KeyInput::type(find.edtFindName, "'길'");
        find.btnFindClick();
        // The quotes typed around the fragment are removed before searching, and the one match is
        // 819.
        QCOMPARE(find.edtFindName->text(), QString("길"));
        QCOMPARE(find.DBGrid->model()->rowCount(), 1);
        // Return on the result grid accepts the dialog with the selected member's number.
        QTest::keyClick(find.DBGrid, Qt::Key_Return);
        QCOMPARE(find.result(), int(QDialog::Accepted));
        QCOMPARE(find.selectedGono(), QString("819"));
    }
    {
        TFrmGoFind find;
        find.show();
        // Under criterion 4, text that is not a number gives SearchBadNumber, and a number without
        // a member gives SearchNoNumber; the window stays open.
        find.setCriterion(4);
        find.edtFindName->setText("x1");
        find.btnFindClick();
        QCOMPARE(p.last(), MemberText::SearchBadNumber);
        find.edtFindName->setText("42");
        find.btnFindClick();
        QCOMPARE(p.last(), MemberText::SearchNoNumber);
        QVERIFY(find.isVisible());
        find.edtFindName->setText("0901");
        // 0901 finds member 901 and selects it.
        find.btnFindClick();
        QCOMPARE(find.selectedGono(), QString("901"));
    }
    // The criterion last used, 4, is written back to the settings.
    QCOMPARE(Settings::readInt("GoFind", "0", -1), 4);
}


// A number beyond the field's 20 bytes would be stored cut, as the number of a member who
// already has it: the card path and the member form refuse it.
void TstMemberScreen::numberLongerThanItsFieldIsRefused()
{
    Database &db = m_home->db();
    // A member whose number fills the whole 20-byte field; the count is now 5.
    member(db, "12345678901234567890", "카드회원", "일반회원");
    const QString tooLong = "123456789012345678901";
    ScriptedPrompter p;
    p.answers << true; // register the unknown card
    TFrmCustomer *s = openScreen();
    // The timer would answer a member form if one opened; QPointer turns into null if the timer
    // deleted itself, so the delete below is harmless either way.
    QPointer<QTimer> answer = answerMemberForm(Qt::Key_F9, "새사람");
    s->OnReaderCard(tooLong);
    delete answer.data(); // no form was opened to answer
    QCOMPARE(p.last(), MemberText::NumberTooLong);
    QCOMPARE(count(db, "Gomast"), 5);
    // The refusal leaves the count at 5 and the 20-digit number on exactly one member.
    QCOMPARE(count(db, "Gomast", "Gono = ?", {"12345678901234567890"}), 1);

    TFrmGoInput form(MemberStore::newRecord(tooLong, "새사람"));
    form.show();
    QApplication::setActiveWindow(&form);
    // The form refuses the 21-digit number on saving, stays open and adds no row.
    QTest::keyClick(form.focusWidget(), Qt::Key_F9);
    QCOMPARE(p.last(), MemberText::NumberTooLong);
    QVERIFY(form.isVisible());
    QCOMPARE(count(db, "Gomast"), 5);
}

// QTEST_MAIN gives the tests a QApplication for the widgets; the slots defined below are already
// declared in the class.
QTEST_MAIN(TstMemberScreen)
#include "tst_memberscreen.moc"

void TstMemberScreen::memberRowsShowTheirTone_data()
{
    QTest::addColumn<QString>("gono");
    QTest::addColumn<QColor>("colour"); // invalid: the grid's own text colour
    QTest::newRow("general-blue") << "100" << QColor(Qt::blue);
    QTest::newRow("period-running") << "819" << QColor();
    QTest::newRow("period-without-dates-red") << "901" << QColor(Qt::red);
    // 902's period ended 2015-03-09, one day before the fixed date, and 903 has no coupons left;
    // both are added by the test itself.
    QTest::newRow("period-ended-red") << "902" << QColor(Qt::red);
    QTest::newRow("coupon-left") << "900" << QColor();
    QTest::newRow("coupon-used-up-red") << "903" << QColor(Qt::red);
}

void TstMemberScreen::memberRowsShowTheirTone()
{
    QFETCH(QString, gono);
    QFETCH(QColor, colour);
    // Added on each data row, so the count and numbers stay the same for every row.
    member(m_home->db(), "902", "지난회원", "기간회원", {{"StartDate", "2015-01-01"}, {"EndDate", "2015-03-09"}});
    member(m_home->db(), "903", "다쓴쿠폰", "쿠폰회원", {{"Jancount", 0}});
    TFrmCustomer *s = openScreen();
    QTableView *grid = s->grid("DBGridCust");
    QAbstractItemModel *m = grid->model();
    int row = -1;
    // The member's row is found through the column headed "고객번호"; the outer loop stops once it is
    // found.
    for (int r = 0; r < m->rowCount() && row < 0; ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == "고객번호" && m->index(r, c).data().toString() == gono)
                row = r;
    QVERIFY(row >= 0);
    for (int c = 0; c < m->columnCount(); ++c) {
        // Hidden columns are skipped; only the visible ones must show the tone.
        if (grid->isColumnHidden(c))
            continue;
        const QVariant fg = m->index(row, c).data(Qt::ForegroundRole);
        // An invalid colour means the cell gives no foreground data at all, so the grid's own text
        // colour applies; a failure prints the colour found.
        if (colour.isValid())
            QCOMPARE(fg.value<QBrush>().color(), colour);
        else
            QVERIFY2(!fg.isValid(), qPrintable(fg.value<QBrush>().color().name()));
    }
}

void TstMemberScreen::gridsFitHeadersAndValues_data()
{
    QTest::addColumn<QString>("grid");
    for (const char *g : {"DBGridCust", "DBGridVisit", "DBGridRegist", "DBGridSales", "DBGridCoupone", "DBGridTicket", "DBGridLocker"})
        QTest::newRow(g) << QString(g);
}

void TstMemberScreen::gridsFitHeadersAndValues()
{
    QFETCH(QString, grid);
    Database &db = m_home->db();
    // Long visit and sale values, including a ten-digit payment, make the contents wider than some
    // headings.
    row(db, "Visit", "100", "가나다", {{"InDate", "2015-03-10"}, {"InTime", "10:00:00"}, {"InWeek", "화요일 오전 이른 시간"}});
    row(db, "Inout", "100", "가나다", {{"Gjong", "상품판매"}, {"GDate", "2015-03-10"}, {"SangPumName", "스포츠 음료 큰 병"},
                                      {"OutPay", 1234567890}, {"PayGubun", "현금"}});
    TFrmCustomer *s = openScreen();
    // A large window gives every grid room, so a column that is too narrow points to the sizing,
    // not to a lack of space.
    s->resize(1400, 800);
    QTableView *g = s->grid(grid);
    // A history grid is looked at on its own tab.
    if (auto *tabs = qobject_cast<QTabWidget *>(g->parentWidget() ? g->parentWidget()->parentWidget() : nullptr))
        tabs->setCurrentWidget(g);
    QTest::qWait(20);
    QVERIFY(g->isVisible());
    QHeaderView *h = g->horizontalHeader();
    int last = -1;
    // Columns are walked in their visual order and mapped back to model columns, hidden ones
    // skipped.
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (h->isSectionHidden(c))
            continue;
        last = c;
        const QString title = g->model()->headerData(c, Qt::Horizontal).toString();
        // Each visible column is at least as wide as its heading needs and as its widest value
        // needs.
        QVERIFY2(h->sectionSize(c) >= h->sectionSizeHint(c), qPrintable(title));
        QVERIFY2(h->sectionSize(c) >= static_cast<QAbstractItemView *>(g)->sizeHintForColumn(c), qPrintable(title));
    }
    QVERIFY(last >= 0);
    // The columns fill the grid: the last one takes the width left over, if any.
    QVERIFY(h->length() >= g->viewport()->width());
    if (h->stretchLastSection())
        QCOMPARE(h->length(), g->viewport()->width());
}
