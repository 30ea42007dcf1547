// One-day tickets: the persons field, the stored sale and the printed receipt.
#include "ScriptedPrompter.h"
#include "TestHome.h"
#include "core/Clock.h"
#include "datastore/Database.h"
#include "sales/Tickets.h"
#include "sales/ui/TFrmDayIn.h"
#include "sales/ui/TFrmDayInPrint.h"
#include "sales/ui/TicketReceipt.h"

#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QTableWidget>
#include <QtTest>

namespace {
const QDateTime Now(QDate(2015, 6, 10), QTime(9, 41, 7));

void addKind(Database &db)
{
    QVERIFY(db.insert("Program2", {{"ProgramCode", "0001"}, {"ProgramName", "수영 1일권"}, {"Pay", 7000}}) > 0);
}

QString pdfText(const QString &file)
{
    QProcess p;
    p.start("pdftotext", {"-raw", file, "-"});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString simplified(const QString &s) { return s.simplified(); }
} // namespace

class TestTickets : public QObject
{
    Q_OBJECT
private slots:
    void init() { Clock::setFixed(Now); }
    void cleanup()
    {
        Clock::setFixed({});
        TFrmDayIn::setConfirm({});
        TFrmDayIn::setPrintReceipt({});
    }

    void persons_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("su");
        QTest::newRow("empty-is-one") << "" << true << 1;
        QTest::newRow("blank-is-one") << "  " << true << 1;
        QTest::newRow("three") << "3" << true << 3;
        QTest::newRow("fraction") << "2.5" << false << 0;
        QTest::newRow("letters") << "세명" << false << 0;
        QTest::newRow("zero") << "0" << false << 0;
        QTest::newRow("negative") << "-2" << false << 0;
    }
    void persons()
    {
        QFETCH(QString, text);
        int su = 0;
        QString error;
        const bool ok = Tickets::parsePersons(text, &su, &error);
        QTEST(ok, "ok");
        if (ok)
            QTEST(su, "su");
        else
            QCOMPARE(error, Tickets::PersonsRefusal);
    }

    // The dialog: persons typed and left, then "적용".
    void dialog_data()
    {
        QTest::addColumn<QString>("persons");
        QTest::addColumn<QString>("price");    // typed after the persons field; empty keeps 7,000
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("shownTotal"); // after leaving the persons field
        QTest::addColumn<double>("outPay");
        QTest::addColumn<QString>("refusal"); // start of the message when not accepted
        const QString persons = Tickets::PersonsRefusal;
        QTest::newRow("three-persons") << "3" << "" << true << "21,000" << 21000.0 << "";
        QTest::newRow("cleared-is-one") << "" << "" << true << "7,000" << 7000.0 << "";
        QTest::newRow("not-a-number") << "x" << "" << false << "7,000" << 0.0 << persons;
        QTest::newRow("no-persons") << "0" << "" << false << "7,000" << 0.0 << persons;
        QTest::newRow("negative-persons") << "-3" << "" << false << "7,000" << 0.0 << persons;
        QTest::newRow("price-exponent") << "1" << "1e3" << false << "7,000" << 0.0 << "금액에는 숫자만";
        QTest::newRow("price-negative") << "1" << "-7,000" << false << "7,000" << 0.0 << "금액에는 숫자만";
        // The shown total waits for the persons field, the stored one is always persons x price.
        QTest::newRow("price-changed-last") << "2" << "8,000" << true << "14,000" << 16000.0 << "";
    }
    void dialog()
    {
        QFETCH(QString, persons);
        QFETCH(QString, price);
        TestHome home;
        ScriptedPrompter p;
        TFrmDayInPrint dlg(Tickets::start({"0001", "수영 1일권", 7000}));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QCOMPARE(QApplication::focusWidget(), dlg.personsEdit());
        dlg.personsEdit()->clear();
        QTest::keyClicks(dlg.personsEdit(), persons);
        dlg.priceEdit()->setFocus(); // leaves the persons field
        QTEST(dlg.totalEdit()->text(), "shownTotal");
        if (!price.isEmpty()) {
            dlg.priceEdit()->setText(price);
            QTEST(dlg.totalEdit()->text(), "shownTotal");
        }
        dlg.btnOkClick();
        QFETCH(bool, accepted);
        QCOMPARE(dlg.result() == QDialog::Accepted, accepted);
        if (accepted) {
            QTEST(dlg.sale().outPay, "outPay");
            QVERIFY(p.shown.isEmpty());
        } else {
            QFETCH(QString, refusal);
            QVERIFY2(p.last().startsWith(refusal), qPrintable(p.last()));
            QVERIFY(dlg.isVisible());
        }
    }

    // The rule refuses what the dialog would, for callers without it.
    void saveRefused_data()
    {
        QTest::addColumn<int>("su");
        QTest::addColumn<double>("danga");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no-persons") << 0 << 7000.0 << Tickets::PersonsRefusal;
        QTest::newRow("negative-persons") << -2 << 7000.0 << Tickets::PersonsRefusal;
        QTest::newRow("negative-price") << 1 << -7000.0 << "금액에는 숫자만";
        QTest::newRow("total-beyond-limit") << 100000 << 1000000.0 << "합계금액이(가) 너무 큽니다";
    }
    void saveRefused()
    {
        QFETCH(int, su);
        QFETCH(double, danga);
        QFETCH(QString, refusal);
        TestHome home;
        Tickets::Sale sale = Tickets::start({"0001", "수영 1일권", danga});
        sale.su = su;
        const QString error = Tickets::save(home.db(), sale);
        QVERIFY2(error.startsWith(refusal), qPrintable(error));
        QCOMPARE(home.db().scalar("SELECT count(*) FROM Inout2").toInt(), 0);
    }

    void saleStoresRow()
    {
        TestHome home;
        Tickets::Sale sale = Tickets::start({"0001", "수영 1일권", 7000});
        sale.su = 3;
        qint64 id = 0;
        QCOMPARE(Tickets::save(home.db(), sale, &id), QString());
        QSqlQuery q = home.db().select("SELECT GDate, GMonth, GWeek, GTime, SangCode, SangPumName, Danga, su, OutPay "
                                       "FROM Inout2 WHERE No = ?", {id});
        QVERIFY(q.next());
        const QStringList expected{"2015-06-10", "2015-06", "수", "09:41", "0001", "수영 1일권", "7000", "3", "21000"};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(q.value(i).toString(), expected[i]);
    }

    void receiptOnPdf()
    {
        TestHome home;
        Tickets::Sale sale = Tickets::start({"0001", "수영 1일권", 7000});
        sale.su = 3;
        sale.outPay = 21000;
        const QString file = home.dir() + "receipt.pdf";
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        QCOMPARE(TicketReceipt::print(printer, sale, "코르반 스포츠", Now), QString());

        const QString text = pdfText(file);
        const QStringList lines = [&] {
            QStringList out;
            for (const QString &l : text.split('\n'))
                if (!l.trimmed().isEmpty())
                    out << simplified(l);
            return out;
        }();
        const QStringList expected{"일 일 입 장 권", "종 목: 수영 1일권", "금 액: 7,000", "인원수: 3 명",
                                   "합 계: 21,000 원", "저희 코르반 스포츠를", "이용해 주셔서 감사합니다.",
                                   "2015-06-10 09:41:07"};
        QCOMPARE(lines, expected);
    }

    // Selling from the screen: saved first, then the receipt only for the receipt printer;
    // a failing printer leaves the sale saved and says so.
    void sellFromScreen_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("printError");
        QTest::addColumn<int>("printed");
        QTest::newRow("receipt-printer") << "SRP-350" << "" << 1;
        QTest::newRow("no-printer") << "NONE" << "" << 0;
        QTest::newRow("printer-fails") << "SRP-350" << "용지 없음" << 1;
    }
    void sellFromScreen()
    {
        QFETCH(QString, printer);
        QFETCH(QString, printError);
        TestHome home;
        ScriptedPrompter p;
        addKind(home.db());
        QVERIFY(home.db().exec("UPDATE Setup SET Printer = ?", {printer}));
        QVERIFY(home.db().exec("INSERT INTO User (Sangho) VALUES ('코르반 스포츠')"));
        int printed = 0;
        TFrmDayIn::setConfirm([](Tickets::Sale &s, QWidget *) {
            s.su = 3;
            s.outPay = 21000;
            return true;
        });
        TFrmDayIn::setPrintReceipt([&](const Tickets::Sale &s, const QString &sangho) {
            ++printed;
            if (s.outPay != 21000 || sangho != "코르반 스포츠")
                return QString("wrong receipt");
            return printError;
        });
        TFrmDayIn screen;
        QCOMPARE(screen.grid()->rowCount(), 1);
        screen.btnSaleClick();
        QVERIFY(screen.sold());
        QTEST(printed, "printed");
        QCOMPARE(home.db().scalar("SELECT OutPay FROM Inout2").toDouble(), 21000.0);
        if (printError.isEmpty())
            QVERIFY(p.shown.isEmpty());
        else
            QVERIFY(p.last().contains(printError) && p.last().startsWith(TicketReceipt::PrintFailed));
    }

    void cancelledOrEmptySellsNothing()
    {
        TestHome home;
        TFrmDayIn empty;
        empty.btnSaleClick();
        QVERIFY(!empty.sold());

        addKind(home.db());
        TFrmDayIn::setConfirm([](Tickets::Sale &, QWidget *) { return false; });
        TFrmDayIn screen;
        screen.btnSaleClick();
        QVERIFY(!screen.sold());
        QCOMPARE(home.db().scalar("SELECT count(*) FROM Inout2").toInt(), 0);
    }
};

QTEST_MAIN(TestTickets)
#include "tst_tickets.moc"
