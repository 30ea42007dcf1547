#pragma once

#include "ScreenBusy.h"
#include "sender/SmsLibrary.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class TNumIntEdit;

// Talvern's single send screen: one message to one recipient, sender typed in and remembered.
class TFrmBiloxOnece : public QWidget
{
    Q_OBJECT
public:
    enum MessageType { Sms = 0, Lms = 1, Mms = 2 };

    // iniFile is talvern.ini; section "SMS" is read here and written only by closing.
    explicit TFrmBiloxOnece(const QString &iniFile, QWidget *parent = nullptr);
    ~TFrmBiloxOnece() override;

    // The fields of a text hand-off (split at ";" only). Two fields: recipient name and
    // number; four: the same, then the barcode picture, sender name and number, and three
    // lines added to the message. Any other count fills nothing.
    void applyHandOff(const QStringList &fields);

    int messageType() const;
    QString settingsFile() const { return m_iniFile; }

    // A box or dialog of this screen is open: a hand-off must not delete or refill it now.
    // becameIdle() follows when the last of them closed.
    bool busy() const { return m_busy.busy(); }
    // The note that a hand-off waits for this screen; empty hides it.
    void showWaiting(const QString &note);
    QString waitingNote() const;

    // "전송": the checks, then the SMS or the picture path.
    void btnSendClick();
    // "잔액": true when the service answered with success.
    bool btnQueryPayClick();
    // "첨부" asks for the file through the chooser, then confirms it in the preview.
    void btnImgFileClick();
    void btnPreViewClick();
    // Web pages on the SMS company's server; the address is talvern.ini [Gateway] Web.
    void btnChargeClick();
    void BtnReportClick();

    // The picture check of a picture message: an empty text when the file can go, else the
    // title of its refusal ("파일 크기 오류" or "이미지 크기 오류").
    static QString pictureRefusal(const QString &path);

    // The open dialog of "첨부"; tests replace it. Returns the chosen file or an empty text.
    using FileChooser = std::function<QString(QWidget *parent)>;
    static void setFileChooser(FileChooser chooser);

    qint64 callPrice() const { return FCallPrice; }
    // The picture a barcode hand-off names, in the temporary folder.
    static QString barcodeFile();

signals:
    void closed();
    void becameIdle();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void messageChanged();
    void readSettings();
    void writeSettings();
    void setTel(QLineEdit *const parts[3], const QString &number);
    void alert(const QString &text, const QString &title = QStringLiteral("알림"));
    bool libraryReady(BiloxLibraryBase &library);
    bool checkInputs();
    void smsPath();
    void picturePath();
    void openPage(const QString &path, const QString &caption);
    QString userId() const;
    QStringList parts(QLineEdit *const edits[3]) const;

    QString m_iniFile;
    bool m_placed = false; // kept inside the screen at the first show
    QString URL; // the page opened last
    qint64 FCallPrice = 0;
    SmsLibrary m_sms;
    MmsLibrary m_mms;
    ScreenBusy m_busy{[this] { emit becameIdle(); }};

    QLineEdit *m_edtUserName = nullptr;
    QLineEdit *m_edtSenderTel[3] = {};
    QLineEdit *m_edtUserId = nullptr;
    TNumIntEdit *m_dspCurrent = nullptr;
    QCheckBox *m_cbEmbedBr = nullptr;
    QLineEdit *m_edtImgFile = nullptr;
    QPushButton *m_btnImgFile = nullptr;
    QPushButton *m_btnPreView = nullptr;
    QPlainTextEdit *m_edtMessage = nullptr;
    QLabel *m_dspLen = nullptr;
    QLineEdit *m_edtCustName = nullptr;
    QLineEdit *m_edtCustTel[3] = {};
    QButtonGroup *m_gubun = nullptr;
    QPushButton *m_btnSend = nullptr;
    QStatusBar *m_status = nullptr;
    QLabel *m_panels[4] = {};
    QLabel *m_waiting = nullptr;
    QList<QLineEdit *> m_inputs; // the nine fields Up/Down move between
};
