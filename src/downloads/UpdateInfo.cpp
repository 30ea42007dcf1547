#include "UpdateInfo.h"

#include "UpdateTexts.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>

namespace {

struct Section {
    QString name;
    QHash<QString, QString> values; // keys in lower case
};

UpdateInfo::Parsed fail(UpdateInfo::Status status, const QString &error)
{
    UpdateInfo::Parsed p;
    p.status = status;
    p.error = error;
    return p;
}

UpdateInfo::Parsed malformed(const QString &detail)
{
    return fail(UpdateInfo::Status::Malformed, UpdateTexts::infoMalformed(detail));
}

// Whole decimal numbers only: "2", not "2.0", "+2" or "0x2".
bool readNumber(const QString &text, qint64 &out)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    if (!digits.match(text).hasMatch())
        return false;
    out = text.toLongLong();
    return true;
}

// Strict INI: sections, key=value, blank lines and ';' / '#' comments; nothing else.
bool readSections(const QString &text, QList<Section> &sections, QString &detail)
{
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        const QString where = UpdateTexts::lineNo(i + 1);
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            if (!line.endsWith(']') || line.size() < 3)
                return detail = where, false;
            const QString name = line.mid(1, line.size() - 2).trimmed();
            for (const Section &s : sections)
                if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                    return detail = where + UpdateTexts::twice(name), false;
            sections.append({name, {}});
            continue;
        }
        const int eq = line.indexOf('=');
        if (eq <= 0 || sections.isEmpty())
            return detail = where, false;
        const QString key = line.left(eq).trimmed().toLower();
        if (sections.last().values.contains(key))
            return detail = where + UpdateTexts::twice(key), false;
        sections.last().values.insert(key, line.mid(eq + 1).trimmed());
    }
    return true;
}

const Section *find(const QList<Section> &sections, const QString &name)
{
    for (const Section &s : sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// A server path on the configured server: absolute, no host, no climbing, no backslashes.
bool serverPathOk(const QString &path)
{
    if (!path.startsWith('/') || path.contains('\\') || path.contains(QStringLiteral("//"))
        || path.contains(':') || path.contains('?') || path.contains('#'))
        return false;
    const QStringList parts = path.mid(1).split('/');
    for (const QString &p : parts)
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String(".."))
            return false;
    return true;
}

} // namespace

QString UpdateInfo::checkName(const QString &name)
{
    if (name.isEmpty())
        return UpdateTexts::nameEmpty();
    if (name.startsWith('/') || name.contains('\\') || name.contains(':'))
        return UpdateTexts::outside(name);
    for (const QString &part : name.split('/')) {
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return UpdateTexts::outside(name);
        if (part.isEmpty())
            return UpdateTexts::outside(name);
        // Windows drops trailing dots and spaces from a name: ".. " would climb out there.
        if (part.endsWith(QLatin1Char('.')) || part.endsWith(QLatin1Char(' ')))
            return UpdateTexts::outside(name);
    }
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return UpdateTexts::outside(name);
    return {};
}

QString UpdateInfo::infoPath(const QString &program)
{
    QString base = QFileInfo(program).fileName().toLower();
    if (base.endsWith(QLatin1String(".exe")))
        base.chop(4);
    return QStringLiteral("/update/") + base + QStringLiteral(".inf");
}

UpdateInfo::Parsed UpdateInfo::parse(const QByteArray &bytes, int runningVersion)
{
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError() || text.contains(QChar(0)))
        return malformed(UpdateTexts::notText());

    QList<Section> sections;
    QString detail;
    if (!readSections(text, sections, detail))
        return malformed(detail);

    const Section *head = find(sections, QStringLiteral("Update"));
    if (!head)
        return malformed(UpdateTexts::missingSection(QStringLiteral("Update")));
    qint64 version = 0;
    if (!readNumber(head->values.value(QStringLiteral("version")), version) || version > INT_MAX)
        return malformed(UpdateTexts::badValue(QStringLiteral("Update"), QStringLiteral("Version")));

    UpdateInfo info;
    info.version = int(version);
    for (int n = 1;; ++n) {
        const QString sectionName = QStringLiteral("File%1").arg(n);
        const Section *s = find(sections, sectionName);
        if (!s)
            break;
        UpdateFile f;
        f.name = s->values.value(QStringLiteral("name"));
        if (f.name.isEmpty())
            return malformed(UpdateTexts::badValue(sectionName, QStringLiteral("Name")));
        if (const QString why = checkName(f.name); !why.isEmpty())
            return fail(Status::Outside, why);
        for (const UpdateFile &other : info.files)
            if (other.name.compare(f.name, Qt::CaseInsensitive) == 0)
                return malformed(UpdateTexts::twice(f.name));

        f.path = s->values.value(QStringLiteral("path"), QStringLiteral("/upfile/") + f.name);
        if (!serverPathOk(f.path))
            return malformed(UpdateTexts::badValue(sectionName, QStringLiteral("Path")));
        // The signature lies beside the file on the server.
        const QString sigName = s->values.value(QStringLiteral("signature"),
                                                f.path.section('/', -1) + QStringLiteral(".sig"));
        if (sigName.isEmpty() || sigName.contains('/') || sigName.contains('\\')
            || !serverPathOk(f.path.section('/', 0, -2) + '/' + sigName))
            return malformed(UpdateTexts::badValue(sectionName, QStringLiteral("Signature")));
        f.signature = f.path.section('/', 0, -2) + '/' + sigName;

        if (!readNumber(s->values.value(QStringLiteral("size")), f.size))
            return malformed(UpdateTexts::badValue(sectionName, QStringLiteral("Size")));
        static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
        const QString sha = s->values.value(QStringLiteral("sha256"));
        if (!hex.match(sha).hasMatch())
            return malformed(UpdateTexts::badValue(sectionName, QStringLiteral("SHA256")));
        f.sha256 = sha.toLower().toLatin1();
        info.files.append(f);
    }
    if (info.files.isEmpty())
        return malformed(UpdateTexts::missingSection(QStringLiteral("File1")));
    // A [File3] without [File2] is a list cut short or mistyped, not a shorter list.
    for (const Section &s : sections) {
        static const QRegularExpression fileSection(QStringLiteral("^file([0-9]+)$"),
                                                    QRegularExpression::CaseInsensitiveOption);
        const auto m = fileSection.match(s.name);
        if (m.hasMatch() && m.captured(1).toLongLong() > info.files.size())
            return malformed(UpdateTexts::missingSection(QStringLiteral("File%1").arg(info.files.size() + 1)));
    }

    if (info.version <= runningVersion)
        return fail(Status::NotNewer, UpdateTexts::notNewer(runningVersion, info.version));
    Parsed p;
    p.status = Status::Ok;
    p.info = info;
    return p;
}
