#include "ZipcodeImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "Restore.h"
#include "core/Paths.h"
#include "datastore/BulkInsert.h"
#include "datastore/Database.h"
#include "datastore/schema/Schema.h"

namespace ZipcodeImport {

namespace {
const QString CsvName = QStringLiteral("RoadZipcode.csv");
const QString TableName = QStringLiteral("RoadZipcode");
} // namespace

QStringList splitCsv(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

QString run(Database &db, const QString &archive)
{
    // Beside the data directory: never inside it, and on the same disk.
    const QFileInfo data(QDir::cleanPath(Paths::dataDir()));
    QTemporaryDir aside(data.absolutePath() + QLatin1Char('/') + data.fileName() + QStringLiteral(".zipcode-XXXXXX"));
    if (!aside.isValid())
        return aside.errorString();
    const QString unpacked = Restore::unpackFiles(archive, aside.path());
    if (!unpacked.isEmpty())
        return unpacked;
    QString csvPath;
    for (const QString &name : QDir(aside.path()).entryList(QDir::Files))
        if (name.compare(CsvName, Qt::CaseInsensitive) == 0)
            csvPath = aside.filePath(name);
    QFile csv(csvPath);
    if (csvPath.isEmpty() || !csv.open(QIODevice::ReadOnly))
        return QStringLiteral("압축 파일에 %1 파일이 없습니다.").arg(CsvName);

    QString text = QString::fromUtf8(csv.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QLatin1Char('\n'));
    const Schema::Table *table = Schema::table(TableName);
    QStringList columns;
    for (QString name : splitCsv(lines.takeFirst().trimmed())) {
        name = name.trimmed();
        const Schema::Field *f = table ? table->field(name) : nullptr;
        if (!f || f->name.compare(QStringLiteral("Num"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("%1의 첫 줄에 알 수 없는 항목이 있습니다: %2").arg(CsvName, name);
        columns << f->name;
    }

    Transaction tx(db);
    if (!tx.ok())
        return db.lastError();
    if (!db.exec(QStringLiteral("DELETE FROM RoadZipcode")))
        return db.lastError();
    BulkInsert insert(db, TableName, columns);
    int lineNo = 1;
    for (QString line : lines) {
        ++lineNo;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = splitCsv(line);
        if (fields.size() != columns.size())
            return QStringLiteral("%1의 %2번째 줄의 항목 수가 맞지 않습니다.").arg(CsvName).arg(lineNo);
        QVariantList values;
        for (const QString &f : fields)
            values << f;
        if (!insert.add(values))
            return insert.lastError();
    }
    if (!tx.commit())
        return db.lastError();
    return {};
}

} // namespace ZipcodeImport
