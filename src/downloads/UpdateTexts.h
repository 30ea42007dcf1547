#pragma once

#include <QString>

// Every text the updater shows, in one place.
namespace UpdateTexts {

QString title();                                   // window and box title
QString infoMalformed(const QString &detail);
QString lineNo(int line);
QString twice(const QString &name);
QString notText();
QString missingSection(const QString &section);
QString badValue(const QString &section, const QString &key);
QString nameEmpty();
QString outside(const QString &name);
QString notNewer(int running, int offered);

QString askUpgrade(int running, int offered);
QString lostConnection();
QString missingFile(const QString &path);
QString noServer();
QString sizeWrong(const QString &name);
QString hashWrong(const QString &name);
QString signatureWrong(const QString &name, const QString &reason);
QString cannotStage(const QString &reason);
QString cannotBackup(const QString &name);
QString cannotSwap(const QString &name);
QString cannotRestart(const QString &program);

QString checking();
QString downloading(const QString &name);
QString verifying();
QString installing();
QString restarting();
QString upToDate();

} // namespace UpdateTexts
