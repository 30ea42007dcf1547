#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// One Paradox table (.DB) of the older release, read-only. Every size and offset of the header,
// the block chain and the memo file is checked against the bytes before it is followed, so a
// damaged or cut file is refused with a reason. (pxlib trusts the header: a damaged one made
// it free twice, and it overran its stack on a memo file it wrote itself; it stays the
// independent writer of the test tables.) Values come by field name: dates and times as text
// ("YYYY-MM-DD", "hh:mm:ss"), numbers as double, whole numbers as int, logical as 0/1, text
// and memos decoded from CP949; a blank field is a null QVariant.
class ParadoxFile
{
public:
    // Field types as the format numbers them (pxlib's pxf* values).
    enum Type : int {
        Alpha = 0x01, Date = 0x02, Short = 0x03, Long = 0x04, Currency = 0x05, Number = 0x06, Logical = 0x09,
        MemoBlob = 0x0C, Blob = 0x0D, FmtMemoBlob = 0x0E, Ole = 0x0F, Graphic = 0x10, Time = 0x14,
        Timestamp = 0x15, AutoInc = 0x16, Bcd = 0x17, Bytes = 0x18,
    };

    struct Field {
        QString name;
        int type = 0; // Type
        int size = 0;
    };

    ParadoxFile();
    ~ParadoxFile();
    ParadoxFile(const ParadoxFile &) = delete;
    ParadoxFile &operator=(const ParadoxFile &) = delete;

    // Reads the file, and the .MB beside it (any letter case) when a field keeps its text there.
    bool open(const QString &path);
    // The same from bytes; blob is the .MB's content, none when there is no .MB.
    bool open(const QByteArray &data, const QString &fileName, const std::optional<QByteArray> &blob);

    QString error() const { return m_error; } // Korean, names the file
    QString fileName() const { return m_name; }
    const QList<Field> &fields() const { return m_fields; }
    int codePage() const { return m_codePage; }
    int recordCount() const { return m_records; }

    // Record index (0-based) by field name; false with error() set when it cannot be read.
    bool record(int index, QVariantMap &values);
    // The same values in the order of fields().
    bool record(int index, QVariantList &values);

private:
    bool fail(const QString &reason);
    bool checkHeader();
    bool checkBlocks();
    QVariant blobValue(const Field &field, const char *data, bool &ok);

    QString m_name;
    QString m_error;
    QByteArray m_data;
    std::optional<QByteArray> m_blob;
    QList<Field> m_fields;
    QList<qsizetype> m_offsets; // of each record in m_data, in file order
    int m_recordSize = 0;
    int m_headerSize = 0;
    int m_blockSize = 0;
    int m_fileBlocks = 0;
    int m_firstBlock = 0;
    int m_records = 0;
    int m_codePage = 0;
};
