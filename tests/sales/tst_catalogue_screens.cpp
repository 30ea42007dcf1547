#include "KeyInput.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"
#include "core/Clock.h"
#include "datastore/GridModels.h"
#include "sales/ui/PriceEdit.h"
#include "sales/ui/PricedEntry.h"
#include "sales/ui/TFrmDamdang.h"
#include "sales/ui/TFrmDamdangInput.h"
#include "sales/ui/TFrmProInit.h"
#include "sales/ui/TFrmProgram.h"
#include "sales/ui/TFrmProgramInput.h"
#include "sales/ui/TFrmSangpum.h"
#include "sales/ui/TFrmTicket.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <memory>

using BasicItems::List;
using Catalogue::Kind;

// The catalogue's screens driven by keys and clicks.
class TestCatalogueScreens : public QObject
{
    Q_OBJECT

    static int count(Database &db, const QString &table)
    {
        return db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt();
    }

    static std::unique_ptr<CatalogueEntry> entry(Kind kind, qint64 no)
    {
        switch (kind) {
        case Kind::Program: return std::make_unique<TFrmProgramInput>(no);
        case Kind::Ticket: return std::make_unique<TFrmTicketInput>(no);
        case Kind::Goods: return std::make_unique<TFrmSangpumInput>(no);
        case Kind::Trainer: return std::make_unique<TFrmDamdangInput>(no);
        }
        return {};
    }

    static QLineEdit *nameEdit(CatalogueEntry *dlg)
    {
        const auto edits = dlg->findChildren<QLineEdit *>();
        for (QLineEdit *e : edits)
            if (e->objectName() == "edtName" || e->objectName() == "edtProgramName" || e->objectName() == "edtDamdangName")
                return e;
        return nullptr;
    }

    static void show(QWidget *w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    static void addKinds()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("program") << int(Kind::Program);
        QTest::newRow("ticket") << int(Kind::Ticket);
        QTest::newRow("goods") << int(Kind::Goods);
        QTest::newRow("trainer") << int(Kind::Trainer);
    }

private slots:
    void captions()
    {
        TestHome home;
        QCOMPARE(TFrmProInit().windowTitle(), QStringLiteral("프로그램 기초 항목"));
        QCOMPARE(TFrmProgram().windowTitle(), QStringLiteral("프로그램  구성"));
        QCOMPARE(TFrmTicket().windowTitle(), QStringLiteral("입장권 등록"));
        QCOMPARE(TFrmSangpum().windowTitle(), QStringLiteral("상품등록"));
        QCOMPARE(TFrmDamdang().windowTitle(), QStringLiteral("트레이너"));
        QCOMPARE(TFrmProgramInput(-1).windowTitle(), QStringLiteral("프로그램 [등록/수정]"));
        QCOMPARE(TFrmTicketInput(-1).windowTitle(), QStringLiteral("입장권 [추가/수정]"));
        QCOMPARE(TFrmSangpumInput(-1).windowTitle(), QStringLiteral("상품 [등록/수정]"));
        QCOMPARE(TFrmDamdangInput(-1).windowTitle(), QStringLiteral("트레이너 [추가/수정]"));
    }

    void cancelAddLeavesNoRow_data() { addKinds(); }
    void cancelAddLeavesNoRow()
    {
        QFETCH(int, kind);
        TestHome home;
        auto dlg = entry(Kind(kind), -1);
        show(dlg.get());
        QCOMPARE(dlg->findChild<QLineEdit *>("edtCode")->text(), QStringLiteral("0001"));
        KeyInput::type(nameEdit(dlg.get()), QStringLiteral("새 항목"));
        QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
        QCOMPARE(dlg->result(), int(QDialog::Rejected));
        QCOMPARE(count(home.db(), Catalogue::info(Kind(kind)).table), 0);

        // Esc leaves the same way.
        auto again = entry(Kind(kind), -1);
        show(again.get());
        KeyInput::type(nameEdit(again.get()), QStringLiteral("또"));
        QTest::keyClick(nameEdit(again.get()), Qt::Key_Escape);
        QVERIFY(!again->isVisible());
        QCOMPARE(count(home.db(), Catalogue::info(Kind(kind)).table), 0);
    }

    void cancelEditKeepsTheRow_data() { addKinds(); }
    void cancelEditKeepsTheRow()
    {
        QFETCH(int, kind);
        TestHome home;
        const Catalogue::Info &i = Catalogue::info(Kind(kind));
        QString error;
        const qint64 no = Catalogue::save(home.db(), Kind(kind), -1, {{i.nameField, "처음"}}, &error);
        QVERIFY(no > 0);
        const QVariantMap before = Catalogue::row(home.db(), Kind(kind), no);

        auto dlg = entry(Kind(kind), no);
        show(dlg.get());
        QCOMPARE(nameEdit(dlg.get())->text(), QStringLiteral("처음"));
        nameEdit(dlg.get())->clear();
        KeyInput::type(nameEdit(dlg.get()), QStringLiteral("바뀜"));
        QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
        QCOMPARE(Catalogue::row(home.db(), Kind(kind), no), before);

        auto ok = entry(Kind(kind), no);
        show(ok.get());
        nameEdit(ok.get())->clear();
        KeyInput::type(nameEdit(ok.get()), QStringLiteral("바뀜"));
        QTest::mouseClick(ok->okButton(), Qt::LeftButton);
        QCOMPARE(ok->result(), int(QDialog::Accepted));
        QCOMPARE(Catalogue::row(home.db(), Kind(kind), no).value(i.nameField).toString(), QStringLiteral("바뀜"));
        QCOMPARE(Catalogue::row(home.db(), Kind(kind), no).value(i.codeField).toString(), QStringLiteral("0001"));
        QCOMPARE(count(home.db(), i.table), 1);
    }

    // The desk reaches "적용" by keys and confirms with Enter on it.
    void enterOnFocusedApplySaves_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("key");
        QTest::newRow("program, Enter") << int(Kind::Program) << int(Qt::Key_Return);
        QTest::newRow("ticket, keypad Enter") << int(Kind::Ticket) << int(Qt::Key_Enter);
        QTest::newRow("goods, Enter") << int(Kind::Goods) << int(Qt::Key_Return);
        QTest::newRow("trainer, Enter") << int(Kind::Trainer) << int(Qt::Key_Return);
    }
    void enterOnFocusedApplySaves()
    {
        QFETCH(int, kind);
        QFETCH(int, key);
        TestHome home;
        ScriptedPrompter p;
        auto dlg = entry(Kind(kind), -1);
        show(dlg.get());
        KeyInput::type(nameEdit(dlg.get()), QStringLiteral("새 항목"));
        dlg->okButton()->setFocus(Qt::TabFocusReason);
        QVERIFY(dlg->okButton()->hasFocus());
        QTest::keyClick(dlg->okButton(), Qt::Key(key));
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(count(home.db(), Catalogue::info(Kind(kind)).table), 1);
        QVERIFY(p.shown.isEmpty());
    }

    // From the price, Enter goes to "적용" and a second Enter saves.
    void enterWalksToApplyAndSaves()
    {
        TestHome home;
        TFrmSangpumInput dlg(-1);
        show(&dlg);
        KeyInput::type(dlg.edtName(), QStringLiteral("물"));
        QTest::keyClick(dlg.edtName(), Qt::Key_Return);
        QVERIFY(dlg.edtPay()->hasFocus());
        QTest::keyClick(dlg.edtPay(), Qt::Key_Return);
        QVERIFY(dlg.okButton()->hasFocus());
        QTest::keyClick(dlg.okButton(), Qt::Key_Return);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(count(home.db(), QStringLiteral("SangMast")), 1);
    }

    // Fifteen syllables typed into a 20-byte name: the box keeps ten, and so does the row.
    void nameStopsAtFieldWidth_data() { addKinds(); }
    void nameStopsAtFieldWidth()
    {
        QFETCH(int, kind);
        TestHome home;
        ScriptedPrompter p;
        const Catalogue::Info &i = Catalogue::info(Kind(kind));
        QString error;
        const qint64 no = Catalogue::save(home.db(), Kind(kind), -1, {{i.nameField, "처음"}}, &error);
        QVERIFY(no > 0);
        auto dlg = entry(Kind(kind), no);
        show(dlg.get());
        nameEdit(dlg.get())->clear();
        KeyInput::type(nameEdit(dlg.get()), QStringLiteral("가나다라마바사아자차카타파하거"));
        QCOMPARE(nameEdit(dlg.get())->text(), QStringLiteral("가나다라마바사아자차"));
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(Catalogue::row(home.db(), Kind(kind), no).value(i.nameField).toString(), QStringLiteral("가나다라마바사아자차"));
    }

    // A price with letters is refused with a message; the dialog stays open and stores nothing.
    void badPriceKeepsTheDialogOpen()
    {
        TestHome home;
        ScriptedPrompter p;
        TFrmSangpumInput dlg(-1);
        show(&dlg);
        KeyInput::type(dlg.edtName(), QStringLiteral("수건"));
        QTest::keyClick(dlg.edtName(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dlg.edtPay());
        KeyInput::type(dlg.edtPay(), QStringLiteral("3천원"));
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        QVERIFY(dlg.isVisible());
        QCOMPARE(p.kinds.value(0), Prompter::Kind::Error);
        QCOMPARE(count(home.db(), "SangMast"), 0);

        dlg.edtPay()->clear();
        KeyInput::type(dlg.edtPay(), QStringLiteral("3,000"));
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(home.db().scalar("SELECT Pay FROM SangMast").toDouble(), 3000.0);
    }

    void priceFieldDropsSeparatorsOnEntering()
    {
        TestHome home;
        QString error;
        const qint64 no = Catalogue::save(home.db(), Kind::Ticket, -1, {{"ProgramName", "일일권"}, {"Pay", "1234567"}}, &error);
        TFrmTicketInput dlg(no);
        show(&dlg);
        QCOMPARE(dlg.edtPay()->text(), QStringLiteral("1,234,567"));
        QTest::keyClick(dlg.edtName(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), dlg.edtPay());
        QCOMPARE(dlg.edtPay()->text(), QStringLiteral("1234567"));
        QTest::keyClick(dlg.edtPay(), Qt::Key_Up);
        QCOMPARE(dlg.edtPay()->text(), QStringLiteral("1,234,567"));
    }

    void pickingTheFourBasicItems()
    {
        TestHome home;
        ScriptedPrompter p;
        p.inputs << "헬스" << "요가" << "성인" << "학생" << "1" << "3" << "월수금" << "매일";
        for (List list : {List::Gubun, List::Gubun, List::Daesang, List::Daesang, List::Period, List::Period, List::Week,
                          List::Week})
            QVERIFY(BasicItems::add(home.db(), list) > 0);

        TFrmProgramInput dlg(-1);
        show(&dlg);
        QCOMPARE(QApplication::focusWidget(), dlg.edtName());
        KeyInput::type(dlg.edtName(), QStringLiteral("요가 석달"));
        QTest::keyClick(dlg.edtName(), Qt::Key_Return);

        // Each list: Enter opens it, Down goes to the second row, Enter picks and moves on.
        const List order[] = {List::Gubun, List::Daesang, List::Period, List::Week};
        for (List list : order) {
            QLineEdit *code = dlg.codeEdit(list);
            QCOMPARE(QApplication::focusWidget(), code);
            QTest::keyClick(code, Qt::Key_Return);
            QVERIFY(dlg.pickList()->isVisible());
            QCOMPARE(QApplication::focusWidget(), dlg.pickList());
            QTest::keyClick(dlg.pickList(), Qt::Key_Down);
            QTest::keyClick(dlg.pickList(), Qt::Key_Return);
            QVERIFY(!dlg.pickList()->isVisible());
            QCOMPARE(code->text(), QStringLiteral("0002"));
        }
        QCOMPARE(QApplication::focusWidget(), dlg.edtPay());

        // Esc hides the list without picking and leaves the dialog open.
        QLineEdit *gubun = dlg.codeEdit(List::Gubun);
        gubun->setFocus();
        QTest::keyClick(gubun, Qt::Key_Return);
        QTest::keyClick(dlg.pickList(), Qt::Key_Up);
        QTest::keyClick(dlg.pickList(), Qt::Key_Escape);
        QVERIFY(!dlg.pickList()->isVisible());
        QVERIFY(dlg.isVisible());
        QCOMPARE(QApplication::focusWidget(), gubun);
        QCOMPARE(gubun->text(), QStringLiteral("0002"));

        // A double click picks too.
        QLineEdit *week = dlg.codeEdit(List::Week);
        week->setFocus();
        QTest::keyClick(week, Qt::Key_Return);
        QTableView *list = dlg.pickList();
        const QModelIndex first = list->model()->index(0, list->model()->columnCount() - 1);
        const QRect cell = list->visualRect(first);
        // A real double click is a click followed by the double-click event.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(!list->isVisible());
        QCOMPARE(week->text(), QStringLiteral("0001"));

        KeyInput::type(dlg.edtPay(), QStringLiteral("90,000"));
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QSqlQuery q = home.db().select("SELECT ProgramCode, ProgramName, GubunCode, Gubun, DaesangCode, Daesang, "
                                       "TimeCode, ProgramTime, WeekCode, Week, Pay FROM Program");
        QVERIFY(q.next());
        const QVariantList expected{"0001", "요가 석달", "0002", "요가", "0002", "학생", "0002", 3, "0001", "월수금", 90000.0};
        for (int c = 0; c < expected.size(); ++c)
            QCOMPARE(q.value(c).toString(), expected.at(c).toString());
    }

    // The list keys: Insert opens the entry dialog (cancelled: no row), Delete asks, Esc closes.
    void listKeys()
    {
        TestHome home;
        ScriptedPrompter p;
        QString error;
        Catalogue::save(home.db(), Kind::Program, -1, {{"ProgramName", "헬스"}}, &error);
        TFrmProgram screen;
        show(&screen);
        QTimer::singleShot(0, [] {
            auto *dlg = qobject_cast<CatalogueEntry *>(QApplication::activeModalWidget());
            if (dlg)
                dlg->cancelButton()->click();
        });
        QTest::keyClick(screen.grid(), Qt::Key_Insert);
        QCOMPARE(count(home.db(), "Program"), 1);

        p.answers << true;
        QTest::keyClick(screen.grid(), Qt::Key_Delete);
        QCOMPARE(p.last(), QStringLiteral("선태된 프로그램이 삭제 됩니다.\r\r 삭제할까요?"));
        QCOMPARE(count(home.db(), "Program"), 0);
        QCOMPARE(screen.model()->rowCount(), 0);
        p.clear();
        QTest::keyClick(screen.grid(), Qt::Key_Delete); // nothing left: nothing asked
        QVERIFY(p.shown.isEmpty());
        QTest::keyClick(screen.grid(), Qt::Key_Escape);
        QVERIFY(!screen.isVisible());
    }

    void goodsSearchBySpace()
    {
        TestHome home;
        ScriptedPrompter p;
        QString error;
        for (const char *name : {"음료", "수건", "물"})
            Catalogue::save(home.db(), Kind::Goods, -1, {{"SangPumName", QString::fromUtf8(name)}}, &error);
        TFrmSangpum screen;
        show(&screen);
        QCOMPARE(screen.model()->value(0, "SangPumName").toString(), QStringLiteral("음료")); // code order
        p.inputs << QStringLiteral("비");
        QTest::keyClick(screen.grid(), Qt::Key_Space);
        QCOMPARE(p.last(), QStringLiteral("상품명을 입력하세요"));
        QCOMPARE(screen.model()->value(0, "SangPumName").toString(), QStringLiteral("물")); // name order now
        QCOMPARE(screen.model()->value(screen.grid()->currentIndex().row(), "SangPumName").toString(), QStringLiteral("수건"));
    }

    void basicItemsScreen()
    {
        TestHome home;
        ScriptedPrompter p;
        TFrmProInit screen;
        show(&screen);
        p.inputs << QStringLiteral("6");
        QTest::keyClick(screen.grid(List::Period), Qt::Key_Insert);
        QCOMPARE(p.last(), QStringLiteral("프로그램 기간(숫자만)을 입력하세요"));
        QCOMPARE(screen.model(List::Period)->rowCount(), 1);
        QCOMPARE(screen.model(List::Period)->value(0, "TimeCode").toString(), QStringLiteral("0001"));
        p.inputs << QStringLiteral("반년");
        screen.findChild<QPushButton *>("btnAddProramTime")->click();
        QCOMPARE(screen.model(List::Period)->rowCount(), 1);
        p.answers << true;
        screen.findChild<QPushButton *>("btnDeleteProramTime")->click();
        QCOMPARE(p.last(), QStringLiteral("기간이 삭제 됩니다.\r\r 삭제할까요?"));
        QCOMPARE(screen.model(List::Period)->rowCount(), 0);
    }

    void trainerBirthday_data()
    {
        QTest::addColumn<QString>("birthDay");
        QTest::addColumn<bool>("lunar");
        QTest::addColumn<QString>("yBirthDay");
        QTest::newRow("solar") << "1980-12-20" << false << "2015-12-20";
        QTest::newRow("lunar") << "1980-03-15" << true << "2015-05-03";
        // Lunar 2015-12-20 is 2016-01-29: the previous lunar year's date is taken.
        QTest::newRow("lunar into next year") << "1980-12-20" << true << "2015-02-08";
    }
    void trainerBirthday()
    {
        QFETCH(QString, birthDay);
        QFETCH(bool, lunar);
        QFETCH(QString, yBirthDay);
        TestHome home;
        ScriptedPrompter p;
        Clock::setFixed(QDateTime(QDate(2015, 6, 1), QTime(10, 0)));
        TFrmDamdangInput dlg(-1);
        show(&dlg);
        KeyInput::type(dlg.edtName(), QStringLiteral("김코치"));
        QTest::keyClick(dlg.edtName(), Qt::Key_Return);
        KeyInput::type(dlg.edtBirthDay(), birthDay);
        if (lunar)
            dlg.rbLunar()->click();
        else // a new trainer starts solar; leaving the birthday box reckons it
            QTest::keyClick(dlg.edtBirthDay(), Qt::Key_Return);
        QCOMPARE(dlg.edtYBirthDay()->text(), yBirthDay);
        QCOMPARE(dlg.edtYBirthDay()->focusPolicy(), Qt::NoFocus);
        KeyInput::type(dlg.edtTel(0), QStringLiteral("01012345678"));
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        QSqlQuery q = home.db().select("SELECT DamdangNo, BirthDay, Em, yBirthDay, Tel1 FROM DamDang");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("0001"));
        QCOMPARE(q.value(1).toString(), birthDay);
        QCOMPARE(q.value(2).toString(), lunar ? QStringLiteral("음") : QStringLiteral("양"));
        QCOMPARE(q.value(3).toString(), yBirthDay);
        QCOMPARE(q.value(4).toString(), QStringLiteral("010-1234-5678"));
        Clock::setFixed({});
    }
};

QTEST_MAIN(TestCatalogueScreens)
#include "tst_catalogue_screens.moc"
