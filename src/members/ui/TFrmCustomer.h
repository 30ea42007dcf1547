#pragma once

#include "datastore/schema/Schema.h"

#include <QSqlRecord>

#include "members/MemberRules.h"

#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <functional>

class HistoryModel;
class QAbstractItemModel;
class MemberListModel;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;
class TableGridModel;

// "회원관리": the front desk. The member list with details, photo and history, and every
// member-centred command by button and key. Opened modal and maximised by the main window.
class TFrmCustomer : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmCustomer(QWidget *parent = nullptr);
    ~TFrmCustomer() override;

    // The devices part attaches its card reader and caller-ID drivers here when the screen is
    // created (they become children of the screen and go with it); see OnReaderCard/OnCallerId.
    static void setDeviceAttach(std::function<void(TFrmCustomer *)> attach);

    // Current member (empty / 0 when the list is empty).
    QString currentGono() const;
    qint64 currentNo() const;
    bool gotoGono(const QString &gono); // positions the member list; false when absent
    bool gotoNo(qint64 no);

    QString keyIn() const { return KeyIn; }
    QString lastCidGono() const { return LastCidGono; }
    QPlainTextEdit *log() const { return m_log; }
    void appendLog(const QString &line);

    QPushButton *button(const QString &objectName) const;
    QTableView *grid(const QString &objectName) const;
    QLabel *totalLabel(int which) const; // 0 members, 1 period, 2 coupon
    QCheckBox *totalsBox() const { return CheckBox1; }
    QLabel *photo() const { return Image1; }
    QString detailText(const QString &field) const;

public slots:
    // The card reader delivered a member number (already cut to its valid digits).
    void OnReaderCard(const QString &cardNo);
    // The caller-ID unit reported a call: telephone T and the member number M (or empty).
    void OnCallerId(const QDateTime &when, const QString &tel, const QString &gono);

    void RefreshTotals();
    void btnInPutClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnFindClick();
    void btnVisitClick();
    void btnDayInClick();
    void btnRegistryClick();
    void btnSalesClick();
    void btnInPayClick();
    void btnCloseClick();
    void btnClothClick();
    void SortGonoClick();
    void SortNameClick();
    void MenuSmsClick();
    void MenuLockDeleteClick();
    void MenuFindCidTelClick();
    void Label42Click();

private slots:
    void showMemberTab();
    void membersChangedElsewhere();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void done(int result) override;

private:
    QWidget *buildMemberPage();
    QWidget *buildDetails();
    QTableView *makeGrid(const QString &objectName, QAbstractItemModel *model);
    QPushButton *makeButton(const QString &objectName, const QString &caption, void (TFrmCustomer::*slot)());
    void FormActivate(bool firstShow);
    void applyPermissions();
    void LoadLayout();
    void SaveLayout();
    void designedLayout(QTableView *grid, const QSqlRecord &rec, const Schema::Table &table);
    void memberChanged();
    bool selectMemberRow(int row); // true when the current row moved (and so the member was shown)
    void loadPhoto(const QString &imgpath);
    void reloadMembers(); // keeps the current member
    void reloadHistories();
    void afterCommand(bool changed);
    void handleEnter();
    void lookUpCard(const QString &number);
    void deleteMember();
    void deleteHistoryRow(QTableView *grid, const QString &question, const QString &hook, const QString &table);
    void runPhoto(int action);
    void setOrder(const QString &field);
    void updateBanners();
    QTableView *focusedGrid() const;
    QVariantMap current() const { return m_current; }

    QString KeyIn;
    QString LastCidGono;
    int DspRacaCnt = 0;

    MemberRules::Permissions m_perm;
    MemberListModel *m_members = nullptr;
    HistoryModel *m_visits = nullptr, *m_regist = nullptr, *m_sales = nullptr, *m_coupons = nullptr,
                 *m_lockers = nullptr;
    TableGridModel *m_tickets = nullptr;
    QVariantMap m_current;

    QTabWidget *m_pages = nullptr;
    QWidget *m_memberPage = nullptr;
    QWidget *m_lockerBoard = nullptr;
    QTabWidget *m_history = nullptr;
    QSplitter *m_lower = nullptr;
    QTableView *DBGridCust = nullptr, *DBGridVisit = nullptr, *DBGridRegist = nullptr, *DBGridSales = nullptr,
               *DBGridCoupone = nullptr, *DBGridTicket = nullptr, *DBGridLocker = nullptr;
    QTableView *m_lastGrid = nullptr;
    QList<QTableView *> m_grids;
    QHash<QString, QPushButton *> m_buttons;
    QHash<QString, QLineEdit *> m_details;
    QPlainTextEdit *m_memo = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label42 = nullptr;
    QLabel *m_totals[3] = {};
    QCheckBox *CheckBox1 = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QMenu *m_popup = nullptr;
    QAction *m_actSms = nullptr, *m_actLockDelete = nullptr, *m_actFindCid = nullptr;
    QList<QLabel *> m_banners;
    QString m_title;
};
