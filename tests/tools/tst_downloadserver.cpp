// The download server the download tests and demos run against: it serves its folder, plays
// each fault on request and records what clients sent.
#include <QEventLoop>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>

#include "DownloadServer.h"

// Each slot talks to the one DownloadServer over real HTTP through net, so every check covers the
// server's actual answers on the wire.
class TestDownloadServer : public QObject
{
    Q_OBJECT
    DownloadServer server;
    QNetworkAccessManager net;

    // What fetch reads off a finished reply. status stays 0 when no HTTP answer came.
    struct Answer {
        int status = 0;
        QByteArray body;
        QByteArray location;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
    };
    // Blocks in a local event loop until the reply finishes, so each test reads as straight-line
    // code. The 5 s transfer timeout ends a stalled reply instead of hanging the test.
    Answer fetch(const QString &path)
    {
        QNetworkRequest req(QUrl(server.base() + path));
        // Manual redirects make a 302 come back as itself, with its Location header, instead of
        // being followed to its target.
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // servesTheFolderAndRecordsCalls expects to find this fixed agent in the call record.
        req.setRawHeader("User-Agent", "probe/1");
        req.setTransferTimeout(5000);
        QNetworkReply *reply = net.get(req);
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        Answer a{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                 reply->rawHeader("Location"), reply->error()};
        // The Answer already holds what was read. The reply is freed once control returns to an
        // event loop.
        reply->deleteLater();
        return a;
    }

private slots:
    void initTestCase() { QVERIFY2(server.start().isEmpty(), "server did not start"); }
    void init()
    {
        // Each test starts from the same two files and an empty call record. The count of 3 in
        // servesTheFolderAndRecordsCalls depends on that.
        server.reset();
        server.put("/upfile/prog.exe", "0123456789");
        // The signature is 64 bytes of 'S', base64-encoded, so playsFaults can tell a badsig
        // answer apart by decoding it.
        server.put("/upfile/prog.exe.sig", QByteArray(64, 'S').toBase64());
    }

    void servesTheFolderAndRecordsCalls()
    {
        const Answer a = fetch("/upfile/prog.exe");
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body, QByteArray("0123456789"));
        QCOMPARE(fetch("/upfile/none.exe").status, 404);
        // A path with .. segments must get 404, never a file outside the served folder.
        QCOMPARE(fetch("/upfile/../../etc/passwd").status, 404);
        const QJsonArray calls = server.calls();
        // Misses are recorded too: the two 404s count along with the hit.
        QCOMPARE(calls.size(), 3);
        QCOMPARE(calls.first().toObject().value("path").toString(), "/upfile/prog.exe");
        QCOMPARE(calls.first().toObject().value("userAgent").toString(), "probe/1");
    }

    void playsFaults()
    {
        server.setMode("/upfile/prog.exe", "302");
        Answer a = fetch("/upfile/prog.exe");
        QCOMPARE(a.status, 302);
        QVERIFY(!a.location.isEmpty());
        server.setMode("/upfile/prog.exe", "404");
        QCOMPARE(fetch("/upfile/prog.exe").status, 404);
        server.setMode("/upfile/prog.exe", "truncate");
        a = fetch("/upfile/prog.exe");
        // A truncated transfer may surface either as a network error or as fewer than the file's
        // 10 bytes.
        QVERIFY(a.error != QNetworkReply::NoError || a.body.size() < 10);
        // badsig is set on the program but shows on its .sig. The answer is still 200 and still
        // decodes to 64 bytes, just different ones.
        server.setMode("/upfile/prog.exe", "badsig");
        a = fetch("/upfile/prog.exe.sig");
        QCOMPARE(a.status, 200);
        QVERIFY(QByteArray::fromBase64(a.body.trimmed()) != QByteArray(64, 'S'));
        QCOMPARE(QByteArray::fromBase64(a.body.trimmed()).size(), 64);
        server.setMode("/upfile/prog.exe", "normal");
        QCOMPARE(fetch("/upfile/prog.exe").body, QByteArray("0123456789"));
    }

    void slowHoldsTheBodyBack()
    {
        // The third argument is the hold-back in milliseconds. It stays under fetch's 5000 ms
        // transfer timeout.
        server.setMode("/upfile/prog.exe", "slow", 1500);
        QElapsedTimer t;
        t.start();
        const Answer a = fetch("/upfile/prog.exe");
        QCOMPARE(a.body, QByteArray("0123456789"));
        // Checking 1400 rather than 1500 leaves 100 ms of slack while still proving the body was
        // held back.
        QVERIFY(t.elapsed() >= 1400);
    }
};

QTEST_GUILESS_MAIN(TestDownloadServer)
#include "tst_downloadserver.moc"
