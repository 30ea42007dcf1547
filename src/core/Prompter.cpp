#include "Prompter.h"

#include <cstdio>

namespace {

class SilentPrompter : public Prompter
{
public:
    void message(Kind, const QString &text, const QString &) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(displayText(text)));
    }
    bool question(Kind, const QString &text, const QString &) override
    {
        std::fprintf(stderr, "%s (아니요)\n", qPrintable(displayText(text)));
        return false;
    }
    bool input(const QString &, const QString &, QString &, int) override { return false; }
};

Prompter *&installed()
{
    static Prompter *p = nullptr;
    return p;
}

} // namespace

Prompter &Prompter::current()
{
    static SilentPrompter silent;
    return installed() ? *installed() : silent;
}

void Prompter::install(Prompter *prompter) { installed() = prompter; }

QString displayText(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace('\r', '\n');
    return t;
}
