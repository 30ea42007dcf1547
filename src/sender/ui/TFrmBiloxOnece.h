#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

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
    // The picture a barcode hand-off names, in the temporary folder.
    static QString barcodeFile();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void messageChanged();
    void readSettings();
    void writeSettings();
    void setTel(QLineEdit *const parts[3], const QString &number);

    QString m_iniFile;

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
    QList<QLineEdit *> m_inputs; // the nine fields Up/Down move between
};
