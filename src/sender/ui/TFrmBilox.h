#pragma once

#include "handoff/Recipients.h"

#include <QList>
#include <QString>
#include <QWidget>

class QButtonGroup;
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
class TFrmBilox : public QWidget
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

    Layout layout() const { return m_layout; }
    int messageType() const;
    int dataRowCount() const;
    QString settingsFile() const { return m_iniFile; }

    // Balance and SMS price as the login or balance query reports them; 0 until then.
    void setBalance(qint64 janpay, qint64 danga);
    qint64 janpay() const { return m_janpay; }
    qint64 danga() const { return m_danga; }

    // The grid texts, for the send run and the checks: column col of data row row (0-based).
    QString cellText(int row, int col) const;
    bool isTicked(int row) const;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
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

    QString m_iniFile;
    Layout m_layout = FullLayout;
    qint64 m_janpay = 0;
    qint64 m_danga = 0;

    QLineEdit *m_edtUserId = nullptr;
    QLineEdit *m_edtPassword = nullptr;
    QPushButton *m_btnLogIn = nullptr;
    TNumIntEdit *m_dspTotalJanpay = nullptr;
    TNumIntEdit *m_dspJanCount = nullptr;
    QLineEdit *m_edtUserName = nullptr;
    QLineEdit *m_edtSenderTel[3] = {};
    QPlainTextEdit *m_edtMessage = nullptr;
    QLabel *m_dspLen = nullptr;
    QButtonGroup *m_gubun = nullptr;
    QPushButton *m_btnSend = nullptr;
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
};
