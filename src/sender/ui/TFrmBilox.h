#pragma once

#include "ScreenBusy.h"
#include "handoff/Recipients.h"
#include "sender/MsgList.h"
#include "sender/SendRun.h"
#include "sender/SmsLibrary.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QDateEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QTabWidget;
class TNumIntEdit;

// Talvern's group send screen: one message, optionally personalised, to a list of recipients.
// Every control carries the object name the rest of Talvern (and the tests) look it up by.
class TFrmBilox : public QWidget, public SendGrid
{
    Q_OBJECT
public:
    enum Layout { FullLayout, ImportedLayout };
    enum MessageType { Sms = 0, Lms = 1 };

    // iniFile is talvern.ini in the program directory; section "SMSID" is read here and
    // written only by closing (the reception deletes a screen without its closing step).
    explicit TFrmBilox(const QString &iniFile, QWidget *parent = nullptr);
    ~TFrmBilox() override;

    // Replaces the grid with the handed-over recipients (full layout). Records without a
    // mobile number of at least 10 digits starting "01" are left out.
    void LoadCustList(const QList<Recipient> &list);

    // "명단 추가" and "명단 삭제".
    void btnAddClick();
    void btnDeleteClick();

    // "로그인" (also Enter in the password field) and "잔액 조회"; true when the service
    // answered with success. The balance query is what a send run calls to refresh the balance
    // and the possible count.
    bool btnLogInClick();
    bool btnJanpayClick();
    // "전송": the send run over the ticked rows. While it runs the window keeps painting, and
    // "중지" (or Esc) ends it after the current message.
    void btnSendClick();
    void btnStopClick();
    bool isSending() const { return m_run != nullptr; }
    // A send runs or a box or dialog of this screen is open: a hand-off must not delete or
    // refill the screen now. becameIdle() follows when the last of them ends.
    bool busy() const { return m_busy.busy(); }
    // The note that a hand-off waits for this screen; empty hides it.
    void showWaiting(const QString &note);
    QString waitingNote() const;

    // Imports replace the grid (imported layout); false with a message and the grid unchanged
    // when the file cannot be read. The Click handlers ask for the file first.
    void btnOpenExcelClick();
    void btnOPenTextClick();
    bool importExcel(const QString &path);
    bool importText(const QString &path);
    // "명단 저장": the grid as an .xls workbook.
    void MenuSaveClick();
    bool saveList(const QString &path);

    // Saved messages.
    void btnAddEmoticonClick();
    void btnDelEmoticonClick();
    void useSavedMessage(int row); // the list's double click
    const QList<SavedMessage> &savedMessages() const { return m_saved; }

    // Web pages on the SMS company's server; the address is talvern.ini [Gateway] Web.
    void btnChargeClick();
    void BtnReportClick();
    void btnYeyakClick();
    void btnRegClick();

    // What a send run reads.
    QString messageText() const;
    QString userId() const;
    QString senderName() const;
    QStringList senderParts() const;
    QDate reservationDate() const;
    QString reservationTime() const; // "hh:mm"
    SmsLibrary &smsLibrary() { return m_sms; }
    QTableWidget *grid() const { return m_grid; }
    QProgressBar *progressBar() const { return m_progress; }
    QPushButton *sendButton() const { return m_btnSend; }
    // The result column (the last one) of data row row (0-based).
    void setRowResult(int row, const QString &text);

    Layout layout() const { return m_layout; }
    int messageType() const;
    int dataRowCount() const;
    QString settingsFile() const { return m_iniFile; }

    // Balance and SMS price as the login or balance query reports them; 0 until then.
    void setBalance(qint64 janpay, qint64 danga);
    qint64 janpay() const { return m_janpay; }
    qint64 danga() const { return m_danga; }

    // The grid texts, for the send run and the checks: column col of data row row (0-based).
    QString cellText(int row, int col) const override;
    bool isTicked(int row) const override;
    // The grid as the send run writes it.
    int columnCount() const override;
    int rowCount() const override { return dataRowCount(); }
    void setCellText(int row, int col, const QString &text) override;
    void untick(int row) override;

signals:
    void closed();
    void becameIdle();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTopBar(class QVBoxLayout *outer);
    QWidget *buildLeftPanel();
    QWidget *buildRightSide();
    void buildStatusBar(class QVBoxLayout *outer);
    void fillSymbolGrid();
    void setGridLayout(Layout layout);
    void initRow(int row);
    void renumberFrom(int row);
    void messageChanged();
    void symbolClicked(int row, int col);
    void tickAll(int mode); // 0 untick, 1 tick, 2 invert
    void readSettings();
    void writeSettings();
    void updateJanCount();
    bool libraryReady();
    void alert(const QString &text, const QString &title = QStringLiteral("알림"));
    void loadSavedMessages();
    void saveSavedMessages();
    void showSavedMessages();
    void fillImported(const QList<QStringList> &rows);
    void openPage(const QString &path, const QString &caption, bool needsId);

    QString m_iniFile;
    Layout m_layout = FullLayout;
    qint64 m_janpay = 0;
    qint64 m_danga = 0;
    SmsLibrary m_sms;
    MmsLibrary m_mms;      // held only during an LMS run
    SendRun *m_run = nullptr; // the running send, if any
    ScreenBusy m_busy{[this] { emit becameIdle(); }};
    QList<SavedMessage> m_saved;
    bool m_savedWritable = true; // false while an unreadable msglist.db could not be moved aside
    bool m_closedOnce = false;
    bool m_placed = false; // kept inside the screen at the first show
    QString URL; // the page opened last

    QLineEdit *m_edtUserId = nullptr;
    QLineEdit *m_edtPassword = nullptr;
    QPushButton *m_btnLogIn = nullptr;
    TNumIntEdit *m_dspTotalJanpay = nullptr;
    TNumIntEdit *m_dspJanCount = nullptr;
    QLineEdit *m_edtUserName = nullptr;
    QLineEdit *m_edtSenderTel[3] = {};
    QPlainTextEdit *m_edtMessage = nullptr;
    QLabel *m_dspLen = nullptr;
    QDateEdit *m_edtDate = nullptr;
    QLineEdit *m_edtTime = nullptr;
    QLineEdit *m_edtTitle = nullptr;
    QTableWidget *m_dbGrid = nullptr;
    QButtonGroup *m_gubun = nullptr;
    QPushButton *m_btnSend = nullptr;
    QPushButton *m_btnStop = nullptr;
    TNumIntEdit *m_dspTotal = nullptr;
    TNumIntEdit *m_dspCurrent = nullptr;
    QCheckBox *m_cbEmbedBr = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableWidget *m_symbols = nullptr;
    QTableWidget *m_grid = nullptr;
    QProgressBar *m_progress = nullptr;
    QMenu *m_gridMenu = nullptr;
    QStatusBar *m_status = nullptr;
    QLabel *m_panels[4] = {};
    QLabel *m_waiting = nullptr;
};
