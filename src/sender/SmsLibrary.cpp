#include "SmsLibrary.h"

#include "textutil/Cp949.h"
#include "core/Paths.h"

#include <QDir>
#include <QHash>

#ifdef Q_OS_WIN
#define BILOX_CALL __stdcall
#else
#define BILOX_CALL
#endif

namespace Bilox {

QString CompanyCode() { return QStringLiteral("KX-3RM-QD"); }
QString CompanyName() { return QStringLiteral("노르윅시스템"); }

bool smsOk(int code) { return code == 1 || code == 79; }

static QString unknownCode(int code)
{
    return QStringLiteral("알수 없는 오류 : (") + QString::number(code) + QStringLiteral(")");
}

QString smsCodeText(int code)
{
    static const QHash<int, QString> texts = {
        {0, QStringLiteral("전화번호 중복")},
        {11, QStringLiteral("전화번호 이상")},
        {21, QStringLiteral("서버 접속 실패")},
        {22, QStringLiteral("서버 전송 실패")},
        {23, QStringLiteral("결과 수신 실패")},
        {41, QStringLiteral("타 회사 가입고객 또는 미가입 아이디 ")},
        {67, QStringLiteral("잔액부족")},
        {68, QStringLiteral("고객사 코드 이상")},
        {73, QStringLiteral("미등록 회원 또는 기본료미납")},
        {77, QStringLiteral("호출할 메시지의 내용이 없음.")},
        {78, QStringLiteral("국번 또는 전화번호 뒤 4자리 이상")},
        {80, QStringLiteral("이동통사 번호 이상")},
        {82, QStringLiteral("\"700\",\"800\" 금지업체")},
        {84, QStringLiteral("예약일자 이상")},
        {85, QStringLiteral("호출 URL이 없음")},
        {88, QStringLiteral("데이터 포맷 오류, 비밀번호 맞지 않음 ,기타 오류")},
        {90, QStringLiteral("수신거부 전화번호")},
        {-1, QStringLiteral("접속 실패")},
        {-2, QStringLiteral("잘못된 패킷 사이즈 전송")},
        {-3, QStringLiteral("잘못된 패킷 사이즈 수신")},
    };
    return texts.value(code, unknownCode(code));
}

QString mmsCodeText(int code)
{
    static const QHash<int, QString> texts = {
        {67, QStringLiteral("잔액부족")},
        {69, QStringLiteral("알수없는 시스템 에러")},
        {70, QStringLiteral("건수 제한")},
        {73, QStringLiteral("미등록 아이디")},
        {78, QStringLiteral("파일경로오류")},
        {79, QStringLiteral("파일열기오류")},
        {80, QStringLiteral("전화번호 이상")},
        {84, QStringLiteral("미등록 컨텐츠 타입")},
        {85, QStringLiteral("미지원 파일존재")},
    };
    return texts.value(code, unknownCode(code));
}

} // namespace Bilox

// ---- loading ----

static BiloxLibraryBase::DownloadOffer &downloadOffer()
{
    static BiloxLibraryBase::DownloadOffer offer;
    return offer;
}

void BiloxLibraryBase::setDownloadOffer(DownloadOffer offer) { downloadOffer() = std::move(offer); }

BiloxLibraryBase::BiloxLibraryBase(const char *baseName) : m_baseName(QString::fromLatin1(baseName)) {}

// Derived classes unload first; isLoaded() of QLibrary would also see another instance's load.
BiloxLibraryBase::~BiloxLibraryBase()
{
    if (m_loaded)
        m_lib.unload();
}

QString BiloxLibraryBase::fileName() const
{
#ifdef Q_OS_WIN
    return m_baseName + QStringLiteral(".dll");
#else
    return QStringLiteral("lib") + m_baseName + QStringLiteral(".so");
#endif
}

bool BiloxLibraryBase::tryLoad(const QString &dir)
{
    // The full file name, so that only the program directory's copy is ever taken.
    m_lib.setFileName(QDir(dir).filePath(fileName()));
    // Both send screens may hold the same library; Qt 6.4 unmaps it on the first holder's
    // unload, which would leave the other's entry points dangling. It stays mapped instead.
    m_lib.setLoadHints(QLibrary::PreventUnloadHint);
    if (!m_lib.load())
        return false;
    if (!resolveEntries()) {
        clearEntries();
        m_lib.unload();
        return false;
    }
    return true;
}

bool BiloxLibraryBase::load(const QString &dir)
{
    if (m_loaded)
        return true;
    const QString from = dir.isEmpty() ? Paths::programDir() : dir;
    m_loaded = tryLoad(from);
    if (!m_loaded && downloadOffer() && downloadOffer()(fileName()))
        m_loaded = tryLoad(from);
    return m_loaded;
}

void BiloxLibraryBase::unload()
{
    if (!m_loaded)
        return;
    clearEntries();
    m_lib.unload();
    m_loaded = false;
}

// ---- bilox ----

namespace {
using CashCheckFn = int(BILOX_CALL *)(const char *, const char *, int, int *, int *);
using LoginFn = int(BILOX_CALL *)(const char *, const char *, char *, char *, char *, char *, int *, int *);
using ConnectFn = int(BILOX_CALL *)(int *);
using CloseFn = int(BILOX_CALL *)(int);
using SendFn = int(BILOX_CALL *)(int, int, int, int, const char *, const char *, const char *,
                                  const char *, const char *, const char *, const char *,
                                  const char *, const char *, const char *, const char *,
                                  const char *, const char *, const char *, int *, int *);
using UnitSendFn = int(BILOX_CALL *)(const char *, const char *, const char *, const char *,
                                      const char *, const char *, const char *, const char *,
                                      const char *, const char *, const char *, const char *,
                                      const char *, const char *, int);

using MmsConnectFn = int(BILOX_CALL *)(int *);
using MmsCloseFn = int(BILOX_CALL *)(int, int *);
using MmsSendFn = int(BILOX_CALL *)(int, int, int, const char16_t *, const char16_t *,
                                     const char16_t *, const char16_t *, const char16_t *,
                                     const char16_t *, const char16_t *, const char16_t *,
                                     const char16_t *, int, int, int, int *);
using MmsUnitFn = int(BILOX_CALL *)(const char16_t *, const char16_t *, const char16_t *,
                                     const char16_t *, const char16_t *, const char16_t *,
                                     const char16_t *, const char16_t *, const char16_t *,
                                     const char16_t *, int, int, int *);

constexpr int notLoaded = -1;

QString part(const QStringList &parts, int i) { return i < parts.size() ? parts.at(i) : QString(); }

// CP949 text from a NUL-terminated buffer of the given size, never reading past it.
QString fromBuffer(const char *buf, int size)
{
    return Cp949::decode(QByteArray(buf, int(qstrnlen(buf, size))));
}

const char16_t *u16(const QString &s) { return reinterpret_cast<const char16_t *>(s.utf16()); }
} // namespace

struct SmsLibrary::Entries {
    CashCheckFn cashCheck = nullptr;
    LoginFn login = nullptr;
    ConnectFn connect = nullptr;
    CloseFn close = nullptr;
    SendFn send = nullptr;
    UnitSendFn unitSend = nullptr;
};

SmsLibrary::SmsLibrary() : BiloxLibraryBase("bilox"), m_fn(new Entries) {}

SmsLibrary::~SmsLibrary()
{
    unload();
    delete m_fn;
}

bool SmsLibrary::resolveEntries()
{
    m_fn->cashCheck = reinterpret_cast<CashCheckFn>(entry("UserCashCheck"));
    m_fn->login = reinterpret_cast<LoginFn>(entry("UserLogin"));
    m_fn->connect = reinterpret_cast<ConnectFn>(entry("SMSConnect"));
    m_fn->close = reinterpret_cast<CloseFn>(entry("SMSClose"));
    m_fn->send = reinterpret_cast<SendFn>(entry("SMSSend"));
    m_fn->unitSend = reinterpret_cast<UnitSendFn>(entry("SMSUnitSend"));
    return m_fn->cashCheck && m_fn->login && m_fn->connect && m_fn->close && m_fn->send
           && m_fn->unitSend;
}

void SmsLibrary::clearEntries() { *m_fn = Entries(); }

int SmsLibrary::UserCashCheck(const QString &id, const QString &company, int &balance, int &price)
{
    if (!isLoaded())
        return notLoaded;
    balance = price = 0;
    return m_fn->cashCheck(Cp949::encode(id).constData(), Cp949::encode(company).constData(), 0,
                           &balance, &price);
}

int SmsLibrary::UserLogin(const QString &id, const QString &password, QString &name,
                          QStringList &senderParts, int &balance, int &price)
{
    if (!isLoaded())
        return notLoaded;
    char nameBuf[32] = {};
    char p1[10] = {}, p2[10] = {}, p3[10] = {};
    balance = price = 0;
    const int code = m_fn->login(Cp949::encode(id).constData(), Cp949::encode(password).constData(),
                                 nameBuf, p1, p2, p3, &balance, &price);
    name = fromBuffer(nameBuf, sizeof nameBuf);
    senderParts = {fromBuffer(p1, sizeof p1), fromBuffer(p2, sizeof p2), fromBuffer(p3, sizeof p3)};
    return code;
}

int SmsLibrary::SMSConnect(int &handle)
{
    if (!isLoaded())
        return notLoaded;
    handle = 0;
    return m_fn->connect(&handle);
}

int SmsLibrary::SMSClose(int handle)
{
    if (!isLoaded())
        return notLoaded;
    return m_fn->close(handle);
}

int SmsLibrary::SMSSend(int handle, int batchTotal, int batchIndex, int overallIndex,
                        const QString &id, const QString &senderName, const QString &company,
                        const QString &companyName, const QStringList &to, const QString &toName,
                        const QStringList &from, const QString &message, const QString &date,
                        const QString &time, int &out1, int &out2)
{
    if (!isLoaded())
        return notLoaded;
    const QByteArray a[] = {Cp949::encode(id), Cp949::encode(senderName), Cp949::encode(company),
                            Cp949::encode(companyName), Cp949::encode(part(to, 0)),
                            Cp949::encode(part(to, 1)), Cp949::encode(part(to, 2)),
                            Cp949::encode(toName), Cp949::encode(part(from, 0)),
                            Cp949::encode(part(from, 1)), Cp949::encode(part(from, 2)),
                            Cp949::encode(message), Cp949::encode(date), Cp949::encode(time)};
    out1 = out2 = 0;
    return m_fn->send(handle, batchTotal, batchIndex, overallIndex, a[0].constData(),
                      a[1].constData(), a[2].constData(), a[3].constData(), a[4].constData(),
                      a[5].constData(), a[6].constData(), a[7].constData(), a[8].constData(),
                      a[9].constData(), a[10].constData(), a[11].constData(), a[12].constData(),
                      a[13].constData(), &out1, &out2);
}

int SmsLibrary::SMSUnitSend(const QString &id, const QString &senderName, const QString &company,
                            const QString &companyName, const QStringList &from,
                            const QString &toName, const QStringList &to, const QString &message,
                            const QString &date, const QString &time, int count)
{
    if (!isLoaded())
        return notLoaded;
    const QByteArray a[] = {Cp949::encode(id), Cp949::encode(senderName), Cp949::encode(company),
                            Cp949::encode(companyName), Cp949::encode(part(from, 0)),
                            Cp949::encode(part(from, 1)), Cp949::encode(part(from, 2)),
                            Cp949::encode(toName), Cp949::encode(part(to, 0)),
                            Cp949::encode(part(to, 1)), Cp949::encode(part(to, 2)),
                            Cp949::encode(message), Cp949::encode(date), Cp949::encode(time)};
    return m_fn->unitSend(a[0].constData(), a[1].constData(), a[2].constData(), a[3].constData(),
                          a[4].constData(), a[5].constData(), a[6].constData(), a[7].constData(),
                          a[8].constData(), a[9].constData(), a[10].constData(), a[11].constData(),
                          a[12].constData(), a[13].constData(), count);
}

// ---- biloxms ----

struct MmsLibrary::Entries {
    MmsConnectFn connect = nullptr;
    MmsCloseFn close = nullptr;
    MmsSendFn send = nullptr;
    MmsUnitFn unitSend = nullptr;
};

MmsLibrary::MmsLibrary() : BiloxLibraryBase("biloxms"), m_fn(new Entries) {}

MmsLibrary::~MmsLibrary()
{
    unload();
    delete m_fn;
}

bool MmsLibrary::resolveEntries()
{
    m_fn->connect = reinterpret_cast<MmsConnectFn>(entry("MMSConnect"));
    m_fn->close = reinterpret_cast<MmsCloseFn>(entry("MMSClose"));
    m_fn->send = reinterpret_cast<MmsSendFn>(entry("MMSSend"));
    m_fn->unitSend = reinterpret_cast<MmsUnitFn>(entry("MMSSendDongbo"));
    return m_fn->connect && m_fn->close && m_fn->send && m_fn->unitSend;
}

void MmsLibrary::clearEntries() { *m_fn = Entries(); }

bool MmsLibrary::MMSConnect(int &handle)
{
    handle = 0;
    return isLoaded() && m_fn->connect(&handle) != 0;
}

bool MmsLibrary::MMSClose(int handle, int &result)
{
    result = -1;
    return isLoaded() && m_fn->close(handle, &result) != 0;
}

bool MmsLibrary::MMSSend(int handle, bool first, bool last, const QString &sequence,
                         const QString &kind, const QString &id, const QString &company,
                         const QString &to, const QString &from, const QString &toName,
                         const QString &message, const QString &datetime, int &result)
{
    result = 0;
    if (!isLoaded())
        return false;
    return m_fn->send(handle, first ? 1 : 0, last ? 1 : 0, u16(sequence), u16(kind), u16(id),
                      u16(company), u16(to), u16(from), u16(toName), u16(message), u16(datetime),
                      0, 0, 0, &result)
           != 0;
}

bool MmsLibrary::MMSSendDongbo(const QString &sequence, const QString &kind, const QString &id,
                               const QString &company, const QString &to, const QString &from,
                               const QString &toName, const QString &message,
                               const QString &datetime, const QString &picture, int &result)
{
    result = 0;
    if (!isLoaded())
        return false;
    return m_fn->unitSend(u16(sequence), u16(kind), u16(id), u16(company), u16(to), u16(from),
                          u16(toName), u16(message), u16(datetime), u16(picture), 0, 0, &result)
           != 0;
}
