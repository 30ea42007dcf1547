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
