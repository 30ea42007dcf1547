// The basic settings dialog and the business details: what is saved, what a cancel leaves,
// and the update choice written on every close. Also the menu commands that open them.
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "app/BasicSettings.h"
#include "app/ui/StartSequence.h"
#include "app/ui/TFrmMain.h"
#include "app/ui/TFrmSetup.h"
#include "app/ui/TFrmUser.h"
#include "core/Clock.h"
#include "core/LoginState.h"
#include "core/Paths.h"
#include "core/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

namespace {

QVariantMap setupRow()
{
    QVariantMap row;
    QSqlQuery q = Database::current().select(QStringLiteral("SELECT * FROM Setup"));
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            row.insert(q.record().fieldName(i), q.value(i));
    if (q.next())
        row.insert(QStringLiteral("second row"), true);
    return row;
}

int autoChoice() { return Settings::readInt(QStringLiteral("UPDATE"), QStringLiteral("AUTO"), -1); }

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("CORVANE_OFFLINE", "1");
        Clock::setFixed(QDateTime(QDate(2015, 3, 1), QTime(10, 0)));
    }

    void comboListsAreExact()
    {
        TestHome home;
        ScriptedPrompter p;
        TFrmSetup dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("기초설정"));
        auto items = [](QComboBox *c) {
            QStringList out;
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
            return out;
        };
        QCOMPARE(items(dlg.DBComboBox1()), QStringList({"KBTYPE", "KT2220", "JST1320", "WMR-100", "MST1222", "ZEBRA", "NONE"}));
        QCOMPARE(items(dlg.DBComboBox2()), QStringList({"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "NONE"}));
        QCOMPARE(items(dlg.DBComboBox3()), QStringList({"SRP-350", "SEEID", "NONE"}));
        QCOMPARE(items(dlg.DBComboBox4()), items(dlg.DBComboBox2()));
        QCOMPARE(dlg.onlineCheckBox()->text(), QStringLiteral("온라인 버전 확인후 자동업데이트 실행"));
        QCOMPARE(dlg.DBCheckBox1()->text(), QStringLiteral("일일중복방문 허용"));
    }

    void portClash_data()
    {
        QTest::addColumn<QString>("readerPort");
        QTest::addColumn<QString>("printerPort");
        QTest::addColumn<bool>("saved");
        QTest::newRow("same COM port") << "COM3" << "COM3" << false;
        QTest::newRow("both NONE") << "NONE" << "NONE" << true;
        QTest::newRow("different ports") << "COM1" << "COM2" << true;
        QTest::newRow("one NONE") << "NONE" << "COM2" << true;
    }
    void portClash()
    {
        QFETCH(QString, readerPort);
        QFETCH(QString, printerPort);
        QFETCH(bool, saved);
        TestHome home;
        ScriptedPrompter p;
        Settings::write(QStringLiteral("UPDATE"), QStringLiteral("AUTO"), 0);
        home.db().exec(QStringLiteral("UPDATE Setup SET Port = 'COM5', Port2 = 'COM6'"));
        const QVariantMap before = setupRow();

        TFrmSetup dlg;
        dlg.show();
        dlg.DBComboBox1()->setCurrentText(QStringLiteral("ZEBRA"));
        dlg.DBComboBox2()->setCurrentText(readerPort);
        dlg.DBComboBox4()->setCurrentText(printerPort);
        dlg.DBEdit4()->setText(QStringLiteral("2.5"));
        dlg.DBCheckBox1()->setChecked(true);
        QTest::mouseClick(dlg.btnOk(), Qt::LeftButton);

        const QVariantMap after = setupRow();
        if (saved) {
            QVERIFY(p.shown.isEmpty());
            QVERIFY(!dlg.isVisible());
            QCOMPARE(after.value("Reader").toString(), QStringLiteral("ZEBRA"));
            QCOMPARE(after.value("Port").toString(), readerPort);
            QCOMPARE(after.value("Port2").toString(), printerPort);
            QCOMPARE(after.value("CashRate").toDouble(), 2.5);
            QCOMPARE(after.value("PrinterUse").toInt(), 1);
            QCOMPARE(after.value("No"), before.value("No"));
        } else {
            QCOMPARE(p.shown, QStringList{BasicSettings::PortClash});
            QVERIFY(dlg.isVisible());
            QCOMPARE(after, before);
        }
    }

    void emptiedBackupPathIsRefilled()
    {
        TestHome home;
        ScriptedPrompter p;
        home.db().exec(QStringLiteral("UPDATE Setup SET BackupPath = ''"));
        TFrmSetup dlg;
        QCOMPARE(dlg.DBEdit3()->text(), Paths::programDir() + QStringLiteral("Backup"));
    }

    void applyStoresTodayWhenBackupDateIsEmpty()
    {
        TestHome home;
        ScriptedPrompter p;
        home.db().exec(QStringLiteral("UPDATE Setup SET BackupDate = '', BackupPath = ''"));
        TFrmSetup dlg;
        dlg.btnOkClick();
        QCOMPARE(setupRow().value("BackupDate").toString(), QStringLiteral("2015-03-01"));
        QCOMPARE(setupRow().value("BackupPath").toString(), Paths::programDir() + QStringLiteral("Backup"));

        // A date already there stays.
        home.db().exec(QStringLiteral("UPDATE Setup SET BackupDate = '2014-12-31'"));
        TFrmSetup again;
        again.btnOkClick();
        QCOMPARE(setupRow().value("BackupDate").toString(), QStringLiteral("2014-12-31"));
    }

    void cancelLeavesTheRowButWritesTheUpdateChoice()
    {
        TestHome home;
        ScriptedPrompter p;
        Settings::write(QStringLiteral("UPDATE"), QStringLiteral("AUTO"), 1);
        const QVariantMap before = setupRow();
        TFrmSetup dlg;
        QVERIFY(dlg.onlineCheckBox()->isChecked());
        dlg.onlineCheckBox()->setChecked(false);
        dlg.DBComboBox1()->setCurrentText(QStringLiteral("ZEBRA"));
        dlg.DBEdit3()->setText(QStringLiteral("/elsewhere"));
        QTest::mouseClick(dlg.btnCancel(), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(setupRow(), before);
        QCOMPARE(autoChoice(), 0);
        QVERIFY(p.shown.isEmpty());

        // Closed with Esc after ticking it again: 1.
        TFrmSetup esc;
        esc.show();
        esc.onlineCheckBox()->setChecked(true);
        QTest::keyClick(&esc, Qt::Key_Escape);
        QVERIFY(!esc.isVisible());
        QCOMPARE(autoChoice(), 1);
    }

    void updateChoiceNeverMadeIsAskedOnOpening_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("stored");
        QTest::newRow("yes") << true << 1;
        QTest::newRow("no") << false << 0;
    }
    void updateChoiceNeverMadeIsAskedOnOpening()
    {
        QFETCH(bool, yes);
        QFETCH(int, stored);
        TestHome home;
        ScriptedPrompter p;
        p.answers << yes;
        TFrmSetup dlg;
        QCOMPARE(p.shown, QStringList{QStringLiteral("프로그램 실행시 새로운 버전을\r\n확인하시겠습니까?")});
        QCOMPARE(dlg.onlineCheckBox()->isChecked(), yes);
        QCOMPARE(autoChoice(), stored);
    }

    void emptySettingsTableGetsItsRowOnApply()
    {
        TestHome home;
        ScriptedPrompter p;
        home.db().exec(QStringLiteral("DELETE FROM Setup"));
        {
            TFrmSetup dlg;
            QCOMPARE(dlg.DBComboBox1()->currentText(), QStringLiteral("KBTYPE"));
            dlg.reject();
        }
        QVERIFY(setupRow().isEmpty());
        TFrmSetup dlg;
        dlg.btnOkClick();
        const QVariantMap row = setupRow();
        QCOMPARE(row.value("Reader").toString(), QStringLiteral("KBTYPE"));
        QCOMPARE(row.value("ReadEnd").toInt(), 5);
        QCOMPARE(row.value("BackupDate").toString(), QStringLiteral("2015-03-01"));
        QVERIFY(!row.contains("second row"));
    }

    void numericFieldsTakeNumbersOnly()
    {
        TestHome home;
        ScriptedPrompter p;
        TFrmSetup dlg;
        dlg.DBEdit5()->clear();
        QTest::keyClicks(dlg.DBEdit5(), "1a2-");
        QCOMPARE(dlg.DBEdit5()->text(), QStringLiteral("12"));
    }

    // Out-of-range numbers are refused by the rule and by the dialog, which names the box and
    // keeps the focus on it; nothing is stored.
    void numbersOutOfRangeAreRefused_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: saved
        const QString startMsg = QStringLiteral("유효자리의 시작 위치(부터)를 1에서 40 사이로 입력하세요.");
        const QString lengthMsg = QStringLiteral("유효자리의 자리수(자리)를 1에서 20 사이로 입력하세요.");
        const QString cashMsg = QStringLiteral("현금 적립율을 0에서 100 사이로 입력하세요.");
        const QString creditMsg = QStringLiteral("카드적립율을 0에서 100 사이로 입력하세요.");
        QTest::newRow("cash rate 150") << "DBEdit4" << "CashRate" << "150" << cashMsg;
        QTest::newRow("cash rate empty") << "DBEdit4" << "CashRate" << "" << cashMsg;
        QTest::newRow("cash rate 100") << "DBEdit4" << "CashRate" << "100" << QString();
        QTest::newRow("credit rate 100.5") << "DBEdit6" << "CreditRate" << "100.5" << creditMsg;
        QTest::newRow("credit rate 0") << "DBEdit6" << "CreditRate" << "0" << QString();
        QTest::newRow("ReadStart 0") << "DBEdit1" << "ReadStart" << "0" << startMsg;
        QTest::newRow("ReadStart empty") << "DBEdit1" << "ReadStart" << "" << startMsg;
        QTest::newRow("ReadStart 41") << "DBEdit1" << "ReadStart" << "41" << startMsg;
        QTest::newRow("ReadStart 7 beyond the length") << "DBEdit1" << "ReadStart" << "7" << QString();
        QTest::newRow("ReadEnd empty") << "DBEdit2" << "ReadEnd" << "" << lengthMsg;
        QTest::newRow("ReadEnd 0") << "DBEdit2" << "ReadEnd" << "0" << lengthMsg;
        QTest::newRow("ReadEnd 21") << "DBEdit2" << "ReadEnd" << "21" << lengthMsg;
        QTest::newRow("ReadEnd 20") << "DBEdit2" << "ReadEnd" << "20" << QString();
        QTest::newRow("birthday period empty") << "DBEdit5" << "BirthChk" << ""
                                               << QStringLiteral("생일 체크 기간을 0에서 365 사이로 입력하세요.");
        QTest::newRow("backup interval 400") << "DBEdit7" << "BackupChk" << "400"
                                             << QStringLiteral("자료 백업 주기를 0에서 365 사이로 입력하세요.");
    }
    void numbersOutOfRangeAreRefused()
    {
        QFETCH(QString, box);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TestHome home;
        ScriptedPrompter p;
        Settings::write(QStringLiteral("UPDATE"), QStringLiteral("AUTO"), 0);
        QVariantMap before = setupRow();

        // The rule alone.
        QVariantMap row = BasicSettings::open();
        row.insert(field, typed.isEmpty() ? QVariant() : QVariant(typed.toDouble()));
        QCOMPARE(BasicSettings::apply(row), message);
        if (message.isEmpty())
            QCOMPARE(setupRow().value(field).toDouble(), typed.toDouble());
        else
            QCOMPARE(setupRow(), before);
        before = setupRow();

        // The dialog, typed as a user would.
        TFrmSetup dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        auto *edit = dlg.findChild<QLineEdit *>(box);
        QVERIFY(edit);
        edit->clear();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), typed);
        dlg.DBComboBox1()->setFocus();
        QTest::mouseClick(dlg.btnOk(), Qt::LeftButton);
        if (message.isEmpty()) {
            QVERIFY(p.shown.isEmpty());
            QVERIFY(!dlg.isVisible());
            QCOMPARE(setupRow().value(field).toDouble(), typed.toDouble());
        } else {
            QCOMPARE(p.shown, QStringList{message});
            QVERIFY(dlg.isVisible());
            QCOMPARE(QApplication::focusWidget(), edit);
            QCOMPARE(setupRow(), before);
        }
    }

    void businessDetails()
    {
        TestHome home;
        ScriptedPrompter p;
        {
            TFrmUser dlg;
            QCOMPARE(dlg.windowTitle(), QStringLiteral("사용자 정보"));
            dlg.edit("Sangho")->setText(QStringLiteral("코르베인 휘트니스"));
            dlg.edit("Juso2")->setText(QStringLiteral("2층"));
            QTest::mouseClick(dlg.btnOk(), Qt::LeftButton);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        {
            TFrmUser dlg;
            QCOMPARE(dlg.edit("Sangho")->text(), QStringLiteral("코르베인 휘트니스"));
            dlg.edit("Sangho")->setText(QStringLiteral("바뀜"));
            QTest::mouseClick(dlg.btnCancel(), Qt::LeftButton);
        }
        QCOMPARE(home.db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"User\"")).toInt(), 1);
        QCOMPARE(home.db().scalar(QStringLiteral("SELECT Sangho FROM \"User\"")).toString(), QStringLiteral("코르베인 휘트니스"));
        QCOMPARE(home.db().scalar(QStringLiteral("SELECT Juso2 FROM \"User\"")).toString(), QStringLiteral("2층"));
    }

    void menuOpensTheScreens_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("caption");
        QTest::newRow("logins") << "menuManagerClick" << "FrmUserList" << "관리자";
        QTest::newRow("business") << "menuUserClick" << "FrmUser" << "사용자 정보";
        QTest::newRow("settings") << "menuSetupClick" << "FrmSetup" << "기초설정";
    }
    void menuOpensTheScreens()
    {
        QFETCH(QString, handler);
        QFETCH(QString, screen);
        QFETCH(QString, caption);
        TestHome home;
        ScriptedPrompter p;
        Settings::write(QStringLiteral("UPDATE"), QStringLiteral("AUTO"), 1);
        LoginState::set(QStringLiteral("마스터"), LoginState::Unrestricted);
        StartSequence::registerCommands();
        TFrmMain main;
        QString seen;
        QTimer::singleShot(0, [&] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                seen = w->objectName() + QLatin1Char('/') + w->windowTitle();
                if (auto *setup = qobject_cast<TFrmSetup *>(w))
                    setup->onlineCheckBox()->setChecked(false);
                static_cast<QDialog *>(w)->reject();
            }
        });
        main.runHandler(handler);
        QCOMPARE(seen, screen + QLatin1Char('/') + caption);
        QCOMPARE(autoChoice(), handler == QLatin1String("menuSetupClick") ? 0 : 1);
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
