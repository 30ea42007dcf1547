#pragma once

#include <QByteArray>
#include <QString>

// Exit statuses of corvane-cli (the README lists them).
namespace Exit {
constexpr int Ok = 0;
constexpr int Findings = 1;   // check found problems, or an import refused rows
constexpr int Usage = 2;      // unknown command or option, bad value; nothing written
constexpr int NoClub = 3;     // the data directory is missing or not Corvane's
constexpr int Busy = 4;       // Corvane runs on the data or another program holds its lock
constexpr int Failed = 5;     // the command failed (disk, damaged file, archive)
} // namespace Exit

// Standard output for results, standard error for messages: every error in Korean with the
// English under it, so a log read by either reader says what went wrong.
namespace CliOutput {

void out(const QString &line);
void outBytes(const QByteArray &bytes);
// Prints both texts to standard error and returns code.
int error(int code, const QString &korean, const QString &english);
// The Korean message of a rule (its "\r" line breaks made plain) with the English summary.
int failure(int code, const QString &ruleText, const QString &english);

// A progress line on a terminal only: a nightly job's log gets no carriage returns.
class Progress
{
public:
    explicit Progress(const QString &label);
    ~Progress();
    void set(double fraction);
    void end(); // ends the line before the result is printed

private:
    QString m_label;
    int m_last = -1;
    bool m_shown;
};

} // namespace CliOutput
