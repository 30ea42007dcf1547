#pragma once

#include <QObject>

class QLocalServer;

// One running copy of a program per installation and user. The first start listens on a local
// socket of the key; a second start finds it answering, asks it to come forward and ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // "name-user-hash": the hash of the program directory, so two installations never meet.
    static QString keyFor(const QString &name);

    bool acquire();         // true: this is the first instance, now listening
    bool notifyRunning();   // second instance: ask the first to come forward

signals:
    void activateRequested();

private:
    QString m_key;
    QLocalServer *m_server = nullptr;
};
