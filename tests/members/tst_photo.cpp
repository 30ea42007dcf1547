/*
 * Checks member photos: MemberPhoto::importFile and remove called directly, the photo command run
 * through MemberCommands with a scripted file chooser and prompter, and the photo area on
 * TFrmCustomer. init creates a fresh TestHome with two members and installs PhotoCommands. cleanup
 * resets the chooser and the command before dropping the prompter and the home. Imports are judged
 * by content, not by suffix. BMP and JPEG are stored as 000042.jpg, and any other format, a
 * damaged picture or an oversized one is refused. A refusal leaves an earlier file and its
 * Gomast.imgpath as they were.
 */
#include "LockedFile.h"
#include "MemberFixture.h"
#include "PhotoFixture.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"
#include "core/LoginState.h"
#include "core/Paths.h"
#include "members/MemberCommands.h"
#include "members/MemberPhoto.h"
#include "members/MemberTexts.h"
#include "members/ui/PhotoCommands.h"
#include "members/ui/TFrmCustomer.h"

#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QtEndian>

using namespace Fixture;
using namespace PhotoFixture;

namespace {

const QString Gono = QStringLiteral("000042");

// Returns the stored photo file name from Gomast, or an empty string when the member has none.
QString imgpath(Database &db, const QString &gono = Gono)
{
    return db.scalar(QStringLiteral("SELECT imgpath FROM Gomast WHERE Gono = ?"), {gono}).toString();
}

// Every import for member 000042 is expected to land under this one name in the image folder.
QString photoPath()
{
    return Paths::imageDir() + QStringLiteral("/000042.jpg");
}

QStringList imageFolder()
{
    // Hidden files are listed too, so a temporary file left behind by a failed import would show
    // up in the comparison.
    return QDir(Paths::imageDir()).entryList(QDir::Files | QDir::Hidden);
}

// Reads the format from the bytes through QImageReader, which gives lower-case names such as
// "jpeg", whatever the file is called.
QByteArray contentFormat(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QImageReader reader(&f);
    return reader.format();
}

// A bitmap header claiming 10000 x 10000 pixels, with no pixels behind it.
QByteArray hugeBmpHeader()
{
    // 54 bytes is the 14-byte file header plus the 40-byte info header. The pixel-data offset at
    // byte 10 is set to 54, which points exactly at the end of the file.
    QByteArray b(54, '\0');
    auto *p = reinterpret_cast<uchar *>(b.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(54, p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    // Width at byte 18 and height at byte 22, with 24 bits per pixel at byte 28. At 3 bytes a
    // pixel that claims 300,000,000 bytes of pixels.
    qToLittleEndian<qint32>(10000, p + 18);
    qToLittleEndian<qint32>(10000, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(24, p + 28);
    return b;
}

// A real small JPEG whose frame header says 60000 x 60000.
QByteArray hugeJpegHeader()
{
    QByteArray b = encoded(solid({16, 16}, Qt::gray), "JPEG");
    // The baseline frame marker is followed by a 2-byte length and a 1-byte precision. So the
    // big-endian height sits at +5 and the width at +7, and both are overwritten with 60000.
    const qsizetype sof = b.indexOf(QByteArrayLiteral("\xFF\xC0"));
    Q_ASSERT(sof >= 0);
    qToBigEndian<quint16>(60000, reinterpret_cast<uchar *>(b.data()) + sof + 5);
    qToBigEndian<quint16>(60000, reinterpret_cast<uchar *>(b.data()) + sof + 7);
    return b;
}

// A complete GIF file, used for the row where GIF content carries a .bmp name.
const QByteArray TinyGif = QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");

} // namespace

class TstPhoto : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void importTakesBmpAndJpegByContent_data();
    void importTakesBmpAndJpegByContent();
    void importRefusesAndKeepsEarlierPhoto_data();
    void importRefusesAndKeepsEarlierPhoto();
    void lockedStoreKeepsFolderAndRow();
    void deleteAsksThenRemovesFileAndName();
    void memberScreenPhotoArea();

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void TstPhoto::init()
{
    LoginState::set("마스터", LoginState::Unrestricted);
    m_home = std::make_unique<TestHome>();
    m_prompter = std::make_unique<ScriptedPrompter>();
    member(m_home->db(), Gono, "홍길동");
    member(m_home->db(), "000043", "김철수");
    // Registers the photo command, so MemberCommands::run and the screen buttons reach it. cleanup
    // unregisters it with set(Photo, nullptr).
    PhotoCommands::install();
}

void TstPhoto::cleanup()
{
    PhotoCommands::resetFileChooser();
    MemberCommands::set(MemberCommands::Photo, nullptr);
    m_prompter.reset();
    m_home.reset();
}

void TstPhoto::importTakesBmpAndJpegByContent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    // The name column can lie about the content. The format column is how the bytes are really
    // encoded.
    QTest::newRow("bmp") << "face.bmp" << QByteArray("BMP");
    QTest::newRow("bmp-called-png") << "face.png" << QByteArray("BMP");
    QTest::newRow("bmp-without-suffix") << "scan" << QByteArray("BMP");
    QTest::newRow("jpeg") << "face.JPG" << QByteArray("JPEG");
    QTest::newRow("jpeg-called-bmp") << "face.bmp" << QByteArray("JPEG");
}

void TstPhoto::importTakesBmpAndJpegByContent()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    const QImage picture = solid({40, 30}, QColor(200, 30, 40));
    const QByteArray source = encoded(picture, format.constData());
    const QString path = write(m_home->dir() + "pick/" + name, source);

    const auto r = MemberPhoto::importFile(m_home->db(), Gono, path);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(imgpath(m_home->db()), QStringLiteral("000042.jpg"));
    QCOMPARE(imageFolder(), QStringList{"000042.jpg"});
    // BMP input is re-encoded on import, so the stored file is JPEG in every row.
    QCOMPARE(contentFormat(photoPath()), QByteArray("jpeg"));
    if (format == "JPEG")
        QCOMPARE(readAll(photoPath()), source); // kept as it was, not re-encoded
    const QImage stored(photoPath());
    QCOMPARE(stored.size(), picture.size());
    // near tolerates JPEG loss. The pixel at (20, 15) is the centre of the 40 x 30 picture.
    QVERIFY(near(stored.pixel(20, 15), QColor(200, 30, 40)));
    // Only the member named in the call is changed, so 000043 keeps an empty imgpath.
    QCOMPARE(imgpath(m_home->db(), "000043"), QString());
}

void TstPhoto::importRefusesAndKeepsEarlierPhoto_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    const QImage small = solid({20, 20}, Qt::blue);
    const QByteArray jpeg = encoded(noise({200, 150}), "JPEG");
    const QByteArray bmp = encoded(noise({64, 64}), "BMP");
    QTest::newRow("png") << "a.png" << encoded(small, "PNG") << MemberText::PhotoFormat;
    QTest::newRow("png-called-jpg") << "a.jpg" << encoded(small, "PNG") << MemberText::PhotoFormat;
    QTest::newRow("gif-called-bmp") << "a.bmp" << TinyGif << MemberText::PhotoFormat;
    // An empty file has no readable format, so it gets PhotoFormat rather than PhotoDamaged.
    QTest::newRow("empty-called-jpg") << "a.jpg" << QByteArray() << MemberText::PhotoFormat;
    // Keeping 6/10 of the bytes leaves a readable header but cuts the picture data short. That is
    // the case expected to give PhotoDamaged.
    QTest::newRow("truncated-jpeg") << "a.jpg" << jpeg.left(jpeg.size() * 6 / 10) << MemberText::PhotoDamaged;
    QTest::newRow("truncated-bmp") << "a.bmp" << bmp.left(bmp.size() * 6 / 10) << MemberText::PhotoDamaged;
    QTest::newRow("huge-bmp-header") << "a.bmp" << hugeBmpHeader() << MemberText::PhotoTooLarge;
    QTest::newRow("huge-jpeg-header") << "a.jpg" << hugeJpegHeader() << MemberText::PhotoTooLarge;
}

void TstPhoto::importRefusesAndKeepsEarlierPhoto()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    Database &db = m_home->db();
    const QByteArray earlier = encoded(solid({10, 10}, Qt::green), "JPEG");
    // An earlier photo and its imgpath are set up by hand, so the refusal can be shown to leave
    // both untouched.
    write(photoPath(), earlier);
    db.exec("UPDATE Gomast SET imgpath = '000042.jpg' WHERE Gono = ?", {Gono});
    const QString path = write(m_home->dir() + "pick/" + name, content);

    // Through the button's command, so the user is told why.
    PhotoCommands::setFileChooser([path](QWidget *) { return path; });
    // run returns false when the import is refused, after the reason has gone through the
    // prompter.
    QVERIFY(!MemberCommands::run(MemberCommands::Photo, {nullptr, Gono, MemberCommands::PhotoImport}));
    // Exactly one message is expected, and it must be the one matching the kind of refusal.
    QCOMPARE(m_prompter->shown, QStringList{message});
    QCOMPARE(readAll(photoPath()), earlier);
    QCOMPARE(imgpath(db), QStringLiteral("000042.jpg"));
    QCOMPARE(imageFolder(), QStringList{"000042.jpg"});
}

void TstPhoto::lockedStoreKeepsFolderAndRow()
{
    Database &db = m_home->db();
    const QString path = write(m_home->dir() + "face.bmp", encoded(solid({8, 8}, Qt::red), "BMP"));
    {
        // While this second holder keeps the lock, the import must fail with an error starting
        // with DataText::Busy.
        LockedFile other(db, true);
        QVERIFY(other.held());
        const auto r = MemberPhoto::importFile(db, Gono, path);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.startsWith(DataText::Busy), qPrintable(r.error));
    }
    QCOMPARE(imgpath(db), QString());
    QCOMPARE(imageFolder(), QStringList()); // no photo and no half-written temporary

    // Delete: the file stays while the row cannot change.
    QVERIFY(MemberPhoto::importFile(db, Gono, path).ok);
    {
        LockedFile other(db, true);
        // Removal is also refused while locked. The file stays because the row still names it.
        QVERIFY(!MemberPhoto::remove(db, Gono).ok);
    }
    QCOMPARE(imgpath(db), QStringLiteral("000042.jpg"));
    QCOMPARE(imageFolder(), QStringList{"000042.jpg"});
}

void TstPhoto::deleteAsksThenRemovesFileAndName()
{
    Database &db = m_home->db();
    const MemberCommands::Args del{nullptr, Gono, MemberCommands::PhotoDelete};

    // Without a photo file there is nothing to ask.
    QVERIFY(!MemberCommands::run(MemberCommands::Photo, del));
    QVERIFY(m_prompter->shown.isEmpty());

    const QString path = write(m_home->dir() + "face.jpg", encoded(solid({8, 8}, Qt::red), "JPEG"));
    QVERIFY(MemberPhoto::importFile(db, Gono, path).ok);
    // The scripted answer false declines the confirmation, so the file and imgpath must both
    // survive.
    m_prompter->answers = {false};
    QVERIFY(!MemberCommands::run(MemberCommands::Photo, del));
    QCOMPARE(m_prompter->shown, QStringList{MemberText::PhotoDelete});
    QVERIFY(QFile::exists(photoPath()));
    QCOMPARE(imgpath(db), QStringLiteral("000042.jpg"));

    m_prompter->answers = {true};
    QVERIFY(MemberCommands::run(MemberCommands::Photo, del));
    QVERIFY(!QFile::exists(photoPath()));
    QCOMPARE(imgpath(db), QString());
    QCOMPARE(imageFolder(), QStringList());
}

void TstPhoto::memberScreenPhotoArea()
{
    // Both pictures are imported under the same stored name, 000042.jpg, one after the other.
    const QString red = write(m_home->dir() + "red.bmp", encoded(solid({64, 75}, Qt::red), "BMP"));
    const QString blue = write(m_home->dir() + "blue.bmp", encoded(solid({64, 75}, Qt::blue), "BMP"));
    TFrmCustomer screen;
    screen.show();
    QVERIFY(screen.gotoGono(Gono));
    QLabel *area = screen.photo();
    QVERIFY(area->pixmap().isNull());
    // Samples the centre pixel of whatever pixmap the area holds at the moment it is called.
    auto shownColour = [area] {
        const QImage img = area->pixmap().toImage();
        return img.pixel(img.width() / 2, img.height() / 2);
    };

    QString chosen = red;
    // The chooser captures chosen by reference, so changing the variable makes the next click pick
    // the other file.
    PhotoCommands::setFileChooser([&chosen](QWidget *) { return chosen; });
    screen.button("btnPhotoIn")->click();
    QVERIFY(!area->pixmap().isNull());
    QVERIFY(near(shownColour(), Qt::red));

    // A new picture under the same name at once: the area shows the new one.
    chosen = blue;
    screen.button("btnPhotoIn")->click();
    // This would fail if the area kept showing a pixmap loaded earlier under the unchanged file
    // name.
    QVERIFY(near(shownColour(), Qt::blue));

    // It follows the current member.
    QVERIFY(screen.gotoGono("000043"));
    // Moving to a member without a photo must clear the area, not keep the previous member's
    // picture.
    QVERIFY(area->pixmap().isNull());
    QVERIFY(screen.gotoGono(Gono));
    QVERIFY(near(shownColour(), Qt::blue));

    m_prompter->answers = {true};
    screen.button("btnPhotoDel")->click();
    QVERIFY(area->pixmap().isNull());
    QVERIFY(!QFile::exists(photoPath()));
}

QTEST_MAIN(TstPhoto)
#include "tst_photo.moc"
