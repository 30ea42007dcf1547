#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>
#include <functional>

// The SMS company's two libraries: "bilox" (login, balance, SMS; CP949 strings) and "biloxms"
// (LMS/MMS; UTF-16 strings). Both are loaded at run time by name from the program directory.
namespace Bilox {

QString CompanyCode();   // the fixed client code
QString CompanyName();

// Codes 1 and 79 of the SMS library mean success.
bool smsOk(int code);
// The texts of the two libraries' codes; any other code: "알수 없는 오류 : (" + number + ")".
QString smsCodeText(int code);
QString mmsCodeText(int code);

} // namespace Bilox

// Loading shared by both libraries. A library that cannot be loaded (or lacks an entry) is
// offered for download once; after a confirmed download the load is tried once more.
class BiloxLibraryBase
{
public:
    using DownloadOffer = std::function<bool(const QString &fileName)>;
    // Called with the missing file's name; true when the file was fetched. Default: none.
    static void setDownloadOffer(DownloadOffer offer);

    virtual ~BiloxLibraryBase();

    // Loads from dir, or from Paths::programDir() when dir is empty.
    bool load(const QString &dir = {});
    bool isLoaded() const { return m_loaded; }
    void unload();

    // The library's file name on this platform ("bilox.dll", "libbilox.so").
    QString fileName() const;
    QString errorString() const { return m_lib.errorString(); }

protected:
    explicit BiloxLibraryBase(const char *baseName);
    QFunctionPointer entry(const char *name) { return m_lib.resolve(name); }
    virtual bool resolveEntries() = 0;
    virtual void clearEntries() = 0;

private:
    bool tryLoad(const QString &dir);

    QString m_baseName;
    QLibrary m_lib;
    bool m_loaded = false;
};

// "bilox": every call returns the library's code; -1 ("접속 실패") when the library is not loaded.
class SmsLibrary : public BiloxLibraryBase
{
public:
    SmsLibrary();
    ~SmsLibrary() override;

    int UserCashCheck(const QString &id, const QString &company, int &balance, int &price);
    // senderParts: the three parts of the registered sender number.
    int UserLogin(const QString &id, const QString &password, QString &name,
                  QStringList &senderParts, int &balance, int &price);
    int SMSConnect(int &handle);
    int SMSClose(int handle);
    // to / from: the three parts of each number.
    int SMSSend(int handle, int batchTotal, int batchIndex, int overallIndex, const QString &id,
                const QString &senderName, const QString &company, const QString &companyName,
                const QStringList &to, const QString &toName, const QStringList &from,
                const QString &message, const QString &date, const QString &time,
                int &out1, int &out2);
    int SMSUnitSend(const QString &id, const QString &senderName, const QString &company,
                    const QString &companyName, const QStringList &from, const QString &toName,
                    const QStringList &to, const QString &message, const QString &date,
                    const QString &time, int count);

private:
    bool resolveEntries() override;
    void clearEntries() override;
    struct Entries;
    Entries *m_fn;
};

// "biloxms": every call returns whether the call was done (false when not loaded); the
// outcome is in result.
class MmsLibrary : public BiloxLibraryBase
{
public:
    MmsLibrary();
    ~MmsLibrary() override;

    bool MMSConnect(int &handle);
    bool MMSClose(int handle, int &result);   // result 0: closed
    bool MMSSend(int handle, bool first, bool last, const QString &sequence, const QString &kind,
                 const QString &id, const QString &company, const QString &to,
                 const QString &from, const QString &toName, const QString &message,
                 const QString &datetime, int &result);   // result 1: sent
    bool MMSSendDongbo(const QString &sequence, const QString &kind, const QString &id,
                       const QString &company, const QString &to, const QString &from,
                       const QString &toName, const QString &message, const QString &datetime,
                       const QString &picture, int &result);

private:
    bool resolveEntries() override;
    void clearEntries() override;
    struct Entries;
    Entries *m_fn;
};
