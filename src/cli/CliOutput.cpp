/*
 * Writes results to standard output and messages to standard error, each as a UTF-8 line. error
 * flushes standard output first and prints the Korean text with blank lines dropped, then the
 * English text. Progress redraws a percentage line on standard error with a carriage return, only
 * when standard error is a terminal. Its destructor calls end.
 */
#include "CliOutput.h"

#include <QStringList>

#include <cstdio>
#include <unistd.h>

namespace CliOutput {

namespace {
void write(FILE *f, const QString &line)
{
    const QByteArray b = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), f);
}

QString plain(const QString &text)
{
    QStringList lines;
    // Turns "\r\n" and lone "\r" into "\n", then trims each line and drops blank ones, so "a\r\r b
    // " becomes "a\nb".
    for (const QString &l : QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            lines << l.trimmed();
    return lines.join(QLatin1Char('\n'));
}
} // namespace

void out(const QString &line) { write(stdout, line); }

void outBytes(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

int error(int code, const QString &korean, const QString &english)
{
    // Results already printed reach the shared output before the message.
    std::fflush(stdout);
    write(stderr, QStringLiteral("오류: ") + plain(korean));
    write(stderr, QStringLiteral("error: ") + english);
    return code;
}

int failure(int code, const QString &ruleText, const QString &english) { return error(code, ruleText, english); }

Progress::Progress(const QString &label) : m_label(label), m_shown(isatty(fileno(stderr)) == 1) {}

Progress::~Progress() { end(); }

void Progress::end()
{
    // A newline is written only if a percentage was drawn.
    if (m_shown && m_last >= 0)
        std::fputs("\n", stderr);
    m_last = -1;
    m_shown = false;
}

void Progress::set(double fraction)
{
    // Truncates, then clamps: 0.456 shows 45, and 1.2 shows 100. A percentage equal to the last
    // one drawn is not redrawn.
    const int percent = qBound(0, int(fraction * 100), 100);
    if (!m_shown || percent == m_last)
        return;
    m_last = percent;
    const QByteArray b = QStringLiteral("\r%1 %2%").arg(m_label).arg(percent).toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
    std::fflush(stderr);
}

} // namespace CliOutput
