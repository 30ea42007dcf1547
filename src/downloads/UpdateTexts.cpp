#include "UpdateTexts.h"

namespace UpdateTexts {

QString title() { return QStringLiteral("프로그램 업데이트"); }

QString infoMalformed(const QString &detail)
{
    return QStringLiteral("업데이트 정보 파일의 형식이 잘못되었습니다.\r(%1)\r업데이트를 하지 않습니다.").arg(detail);
}
QString lineNo(int line) { return QStringLiteral("%1번째 줄").arg(line); }
QString twice(const QString &name) { return QStringLiteral(" [%1] 중복").arg(name); }
QString notText() { return QStringLiteral("텍스트 파일이 아님"); }
QString missingSection(const QString &section) { return QStringLiteral("[%1] 항목 없음").arg(section); }
QString badValue(const QString &section, const QString &key)
{
    return QStringLiteral("[%1] %2 값이 없거나 잘못됨").arg(section, key);
}
QString nameEmpty() { return infoMalformed(QStringLiteral("파일 이름 없음")); }
QString outside(const QString &name)
{
    return QStringLiteral("업데이트 정보 파일이 프로그램 폴더 밖의 파일 [%1]을 가리킵니다.\r업데이트를 하지 않습니다.").arg(name);
}
QString notNewer(int running, int offered)
{
    return QStringLiteral("새로운 버전이 없습니다.\r(현재 버전 %1, 서버 버전 %2)").arg(running).arg(offered);
}

QString askUpgrade(int running, int offered)
{
    return QStringLiteral("새로운 버전이 있습니다. (현재 버전 %1, 새 버전 %2)\r\r지금 업그레이드 하시겠습니까?")
        .arg(running)
        .arg(offered);
}
QString lostConnection() { return QStringLiteral("업데이트 서버와의 연결이 끊어졌습니다.\r현재 버전으로 계속합니다."); }
QString missingFile(const QString &path)
{
    return QStringLiteral("업데이트 서버에 파일 [%1]이 없습니다.\r현재 버전으로 계속합니다.").arg(path);
}
QString noServer() { return QStringLiteral("업데이트 서버 주소가 설정되어 있지 않습니다."); }
QString sizeWrong(const QString &name)
{
    return QStringLiteral("받은 파일 [%1]의 크기가 맞지 않습니다.\r업데이트를 취소했습니다.").arg(name);
}
QString hashWrong(const QString &name)
{
    return QStringLiteral("받은 파일 [%1]의 내용이 정보 파일과 다릅니다.\r업데이트를 취소했습니다.").arg(name);
}
QString signatureWrong(const QString &name, const QString &reason)
{
    return QStringLiteral("받은 파일 [%1]의 서명을 확인할 수 없습니다.\r(%2)\r업데이트를 취소했습니다.").arg(name, reason);
}
QString cannotStage(const QString &reason)
{
    return QStringLiteral("업데이트 파일을 저장할 수 없습니다.\r(%1)").arg(reason);
}
QString cannotBackup(const QString &name)
{
    return QStringLiteral("현재 파일 [%1]을 backup 폴더에 복사할 수 없습니다.\r업데이트를 취소했습니다.").arg(name);
}
QString cannotSwap(const QString &name)
{
    return QStringLiteral("파일 [%1]을 바꿀 수 없습니다.\r이전 파일로 되돌렸습니다.").arg(name);
}
QString cannotRestart(const QString &program)
{
    return QStringLiteral("새 버전은 설치되었지만 [%1]을 다시 실행할 수 없습니다.\r직접 실행해 주세요.").arg(program);
}

QString checking() { return QStringLiteral("새로운 버전을 확인하는 중..."); }
QString downloading(const QString &name) { return QStringLiteral("[%1] 내려받는 중...").arg(name); }
QString verifying() { return QStringLiteral("받은 파일을 확인하는 중..."); }
QString installing() { return QStringLiteral("새 버전을 설치하는 중..."); }
QString restarting() { return QStringLiteral("프로그램을 다시 실행합니다."); }
QString upToDate() { return QStringLiteral("최신 버전을 사용하고 있습니다."); }

} // namespace UpdateTexts
