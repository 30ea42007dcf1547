#pragma once

#include <QLockFile>
#include <QObject>
#include <memory>

class QLocalServer;

// One Corvane per installation. The first start holds a lock file and listens; a second
// start finds the lock, asks the first to come forward and ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString keyForThisInstallation(); // from the program directory

    bool acquire();         // true: this is the first instance, now listening
    bool notifyRunning();   // second instance: ask the first to come forward

signals:
    void activateRequested();

private:
    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
