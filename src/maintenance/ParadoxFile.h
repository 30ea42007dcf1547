#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

struct px_doc;

// One Paradox table (.DB) of the older release, read-only. The header is checked against the
// file before pxlib sees it, so a damaged or cut file is refused with a reason instead of
// reaching a reader that trusts its sizes. Values come by field name: dates and times as text
// ("YYYY-MM-DD", "hh:mm:ss"), numbers as double, whole numbers as int, logical as 0/1, text
// and memos decoded from CP949; a blank field is a null QVariant.
class ParadoxFile
{
public:
    struct Field {
        QString name;
        int type = 0; // pxlib's pxf* type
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
    px_doc *m_doc = nullptr;
    void *m_stream = nullptr; // FILE* over m_data for pxlib
    QString m_pxError;
};
