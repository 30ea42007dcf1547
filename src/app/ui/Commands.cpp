#include "StartSequence.h"

#include "TFrmMain.h"
#include "TFrmSetup.h"
#include "TFrmUser.h"
#include "TFrmUserList.h"

#include "cashbook/ui/TFrmAccount.h"
#include "core/LoginState.h"
#include "core/Paths.h"
#include "core/Prompter.h"
#include "datastore/Database.h"
#include "downloads/ui/DownloadTexts.h"
#include "downloads/ui/TFrmDownload.h"
#include "downloads/ui/TFrmUrlDownLoad.h"
#include "downloads/ui/TFrmZipcodeDownload.h"
#include "handoff/Recipients.h"
#include "handoff/SendSms.h"
#include "maintenance/BackupReminder.h"
#include "maintenance/ui/ClearingCommand.h"
#include "maintenance/ui/TFrmAutoBackup.h"
#include "maintenance/ui/TFrmBackup.h"
#include "maintenance/ui/TFrmDataRebuild.h"
#include "maintenance/ui/TFrmRestore.h"
#include "maintenance/ui/TFrmTableImport.h"
#include "maintenance/ZipcodeImport.h"
#include "members/MemberCommands.h"
#include "members/MemberRules.h"
#include "members/MemberStore.h"
#include "members/PhoneCleanup.h"
#include "members/ui/MemberEntry.h"
#include "members/ui/PhotoCommands.h"
#include "reports/ui/ReportLauncher.h"
#include "reports/ui/TFrmAnalyze.h"
#include "members/ui/TFrmBirthDayCalcu.h"
#include "members/ui/TFrmCustomer.h"
#include "sales/ui/SalesCommands.h"
#include "sales/ui/TFrmDamdang.h"
#include "sales/ui/TFrmDayIn.h"
#include "sales/ui/TFrmProInit.h"
#include "sales/ui/TFrmProgram.h"
#include "sales/ui/TFrmSangpum.h"
#include "sales/ui/TFrmTicket.h"
#include "sales/ui/TicketLockerCommands.h"
#include "visits/ui/VisitCommands.h"
#include "zipcode/ui/TFrmZipcode.h"
#include "zipcode/ui/ZipcodeCommands.h"

#include <QApplication>
#include <QProgressBar>

namespace StartSequence {

// Each screen that arrives hooks its menu command here.
void registerCommands()
{
    TFrmMain::setCommand("menuProInitClick", [](TFrmMain *w) { TFrmProInit dlg(w); dlg.exec(); });
    TFrmMain::setCommand("menuProgItemsClick", [](TFrmMain *w) { TFrmProgram dlg(w); dlg.exec(); });
    TFrmMain::setCommand("menuTicketClick", [](TFrmMain *w) { TFrmTicket dlg(w); dlg.exec(); });
    TFrmMain::setCommand("menuGoodsClick", [](TFrmMain *w) { TFrmSangpum dlg(w); dlg.exec(); });
    TFrmMain::setCommand("menuDamdangClick", [](TFrmMain *w) { TFrmDamdang dlg(w); dlg.exec(); });
    TFrmMain::setCommand(QStringLiteral("menuCustomerClick"), [](TFrmMain *w) {
        TFrmCustomer dlg(w);
        dlg.setWindowState(Qt::WindowMaximized);
        dlg.exec();
    });
    TFrmMain::setCommand(QStringLiteral("menuDayInClick"), [](TFrmMain *w) {
        TFrmDayIn dlg(w);
        dlg.exec();
    });
    TFrmMain::setCommand(QStringLiteral("menuEventDayClick"), [](TFrmMain *w) {
        TFrmBirthDayCalcu dlg(w);
        dlg.exec();
    });
    TFrmMain::setCommand(QStringLiteral("MenuTelClick"), [](TFrmMain *w) {
        BatchProgress progress;
        progress.begin = [w](int total) {
            w->progressBar()->setRange(0, total);
            w->progressBar()->setValue(0);
            w->showProgress(true);
        };
        progress.step = [w](int row) {
            w->progressBar()->setValue(row);
            if (row % 200 == 0)
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        progress.end = [w] { w->showProgress(false); };
        PhoneCleanup::run(Database::current(), progress);
    });
    SalesCommands::install();
    TFrmMain::setCommand(QStringLiteral("menuManagerClick"), [](TFrmMain *w) {
        TFrmUserList dlg(w);
        dlg.exec();
    });
    TFrmMain::setCommand(QStringLiteral("menuUserClick"), [](TFrmMain *w) {
        TFrmUser dlg(w);
        dlg.exec();
    });
    // "적용" saves the settings row; any other way out leaves it as it was.
    TFrmMain::setCommand(QStringLiteral("menuSetupClick"), [](TFrmMain *w) {
        TFrmSetup dlg(w);
        dlg.exec();
    });
    VisitCommands::install();
    ZipcodeCommands::install();
    TFrmMain::setCommand(QStringLiteral("menuZipcodeClick"), [](TFrmMain *w) {
        TFrmZipcode dlg(w);
        dlg.exec();
    });
    PhotoCommands::install();
    TicketLockerCommands::install();
    TFrmMain::setCommand("menuAccountClick", [](TFrmMain *w) {
        TFrmAccount dlg(Database::current(), w);
        dlg.exec();
    });
    const QList<QPair<const char *, DataClearing::Command>> clearing{
        {"menuClearVisitClick", DataClearing::Command::Visit},
        {"menuClearRegistClick", DataClearing::Command::Regist},
        {"menuClearTicketClick", DataClearing::Command::Ticket},
        {"menuClearSalesListClick", DataClearing::Command::SalesList},
        {"menuClearCustomerPayClick", DataClearing::Command::CustomerPay},
        {"menuClearCustomerJunoClick", DataClearing::Command::CustomerJuno}};
    for (const auto &[handler, command] : clearing)
        TFrmMain::setCommand(QString::fromLatin1(handler), [command](TFrmMain *w) { ClearingCommand::run(command, w); });
    TFrmMain::setCommand(QStringLiteral("menuDataRebuildClick"), [](TFrmMain *w) {
        TFrmDataRebuild dlg(Database::current(), w);
        dlg.exec();
    });
    // The menu follows the login's level again, as after a log-off.
    TFrmMain::setCommand(QStringLiteral("menuRestoreClick"), [](TFrmMain *w) {
        {
            TFrmRestore dlg(Database::current(), w);
            dlg.exec();
        }
        w->ApplyRights();
    });
    // The imported club brings its own logins: the menu follows the login's level again.
    TFrmMain::setCommand(QStringLiteral("menuTableImportClick"), [](TFrmMain *w) {
        {
            TFrmTableImport dlg(Database::current(), w);
            dlg.exec();
        }
        w->ApplyRights();
    });
    TFrmMain::setReportOpener([](TFrmMain *w, int report, int days) { ReportLauncher::open(w, report, days); });
    // Ctrl+Enter in the member list: the member form, with the login's rights on the period.
    TFrmAnalyze::setMemberOpener([](QWidget *owner, const QString &gono) {
        const QVariant no = Database::current().scalar(QStringLiteral("SELECT No FROM Gomast WHERE Gono = ?"), {gono});
        if (!no.isNull())
            MemberEntry::editMember(owner, no.toLongLong(), MemberRules::permissionsFor(LoginState::level()).periodReadOnly);
    });
    TFrmMain::setCommand(QStringLiteral("menuBackupClick"), [](TFrmMain *w) {
        TFrmBackup dlg(Database::current(), w);
        dlg.exec();
    });
    // Runs as the main window closes; it finishes closing after the dialog.
    TFrmMain::setCommand(QStringLiteral("backupReminder"), [](TFrmMain *w) {
        if (!Database::hasCurrent())
            return;
        const BackupReminder::Result due = BackupReminder::check(Database::current());
        if (!due.due)
            return;
        if (!due.error.isEmpty())
            Prompter::current().error(due.error);
        TFrmAutoBackup dlg(Database::current(), w);
        dlg.exec();
    });
    TFrmMain::setCommand(QStringLiteral("menuUtilDownClick"), [](TFrmMain *w) {
        TFrmDownload dlg(w);
        dlg.exec();
    });
    TFrmMain::setCommand(QStringLiteral("helpDownload"), [](TFrmMain *w) {
        TFrmHelpDown dlg(w);
        dlg.exec();
    });
    TFrmMain::setCommand(QStringLiteral("menuSoundDownLoadClick"), [](TFrmMain *w) {
        TFrmSoundDownload dlg(w);
        dlg.exec();
    });
    TFrmZipcodeDownload::setImporter([](const QString &archive) {
        return ZipcodeImport::run(Database::current(), archive);
    });
    TFrmMain::setCommand(QStringLiteral("menuZipcodeDownClick"), [](TFrmMain *w) {
        TFrmZipcodeDownload dlg(w);
        dlg.exec();
    });
    // A missing sender is fetched from the download server, kept only when signed by us.
    TSendSms::setDownloadOffer([](QWidget *owner) {
        return TFrmUrlDownLoad::offer(owner, Paths::settingsFile(), QStringLiteral("/upfile/Talvern.exe"),
                                      Paths::programDir() + Paths::talvernExecutable(), DownloadTexts::SenderExplain);
    });
    // Recipients go to the sender program; one hand-off object per command.
    HandOff::setListSender([](const QList<Recipient> &list) {
        TSendSms sms(QApplication::activeWindow());
        for (const Recipient &r : list)
            sms.append(r);
        sms.SendBulkSms();
    });
    MemberCommands::set(MemberCommands::Message, [](const MemberCommands::Args &a) {
        const qint64 no = MemberStore::noOfGono(Database::current(), a.gono);
        if (no < 0)
            return false;
        const QVariantMap member = MemberStore::load(Database::current(), no);
        TSendSms sms(a.owner);
        sms.SendOneceSms(member.value(QStringLiteral("Name")).toString(),
                         member.value(QStringLiteral("HandPhone")).toString());
        return false;
    });
}

} // namespace StartSequence
