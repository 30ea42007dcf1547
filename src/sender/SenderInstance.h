#pragma once

#include <QObject>
#include <memory>

class QLocalServer;

// One Talvern per installation and user, keyed by its title. The first start listens on a
// local socket of that key; a second start finds it answering, asks it to come forward and ends.
class SenderInstance : public QObject
{
    Q_OBJECT
public:
    explicit SenderInstance(QObject *parent = nullptr);
    ~SenderInstance() override;

    static QString key(); // from the title, the user and the program directory

    bool acquire();       // true: this is the first instance, now listening
    bool notifyRunning(); // second instance: ask the first to come forward

signals:
    void activateRequested();

private:
    QString m_key;
    QLocalServer *m_server = nullptr;
};
