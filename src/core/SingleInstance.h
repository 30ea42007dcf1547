#pragma once

#include <QObject>

class QLocalServer;

// One running copy of a program per installation and user. The first start listens on a local
// socket of the key in the user's private folder; a second start finds it answering, asks it to
// come forward and ends. Only this user's processes count, on either side.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // "name-hash": the hash of the program directory, so two installations never meet. The user
    // is the private folder's (its user id), never an environment variable.
    static QString keyFor(const QString &name);

    // True: this is the first instance, now listening. False: another runs, or error() says why
    // the private folder cannot be used (then nothing runs and nothing can be told).
    bool acquire();
    bool notifyRunning();   // second instance: ask the first to come forward
    QString error() const { return m_error; }

signals:
    void activateRequested();

private:
    QString m_key;
    QString m_error;
    QLocalServer *m_server = nullptr;
};
