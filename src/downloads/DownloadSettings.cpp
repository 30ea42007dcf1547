#include "DownloadSettings.h"

#include "core/IniFile.h"

namespace DownloadSettings {

QString notConfiguredText()
{
    return QStringLiteral("다운로드 서버가 설정되지 않았습니다.\r\n설정 파일의 [Download] Server= 항목에 "
                          "서버 주소(http:// 또는 https://)를 적어 주세요.");
}

QUrl serverUrl(const QString &iniPath, QString *error)
{
    const QString text = IniFile(iniPath).value(QStringLiteral("Download"), QStringLiteral("Server"))
                             .value_or(QString()).trimmed();
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (text.isEmpty() || !url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        if (error)
            *error = notConfiguredText();
        return {};
    }
    return url;
}

QUrl join(const QUrl &server, const QString &path)
{
    QUrl url = server;
    QString base = server.path();
    while (base.endsWith('/'))
        base.chop(1);
    url.setPath(base + (path.startsWith('/') ? path : '/' + path));
    return url;
}

QUrl fileUrl(const QString &iniPath, const QString &path, QString *error)
{
    const QUrl server = serverUrl(iniPath, error);
    return server.isEmpty() ? QUrl() : join(server, path);
}

} // namespace DownloadSettings
