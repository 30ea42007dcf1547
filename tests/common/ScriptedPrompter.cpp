#include "ScriptedPrompter.h"

#include "textutil/Cp949.h"

ScriptedPrompter::ScriptedPrompter() { Prompter::install(this); }
ScriptedPrompter::~ScriptedPrompter() { Prompter::install(nullptr); }

void ScriptedPrompter::message(Kind kind, const QString &text, const QString &title)
{
    shown << text;
    kinds << kind;
    messageTitles << title;
}

bool ScriptedPrompter::question(Kind kind, const QString &text, const QString &)
{
    shown << text;
    kinds << kind;
    return answers.isEmpty() ? false : answers.takeFirst();
}

bool ScriptedPrompter::input(const QString &title, const QString &prompt, QString &value, int maxBytes)
{
    inputTitles << title;
    shown << prompt;
    kinds << Kind::Information;
    inputWidths << maxBytes;
    if (inputs.isEmpty())
        return false;
    const QString answer = inputs.takeFirst();
    if (answer.isNull())
        return false;
    value = maxBytes > 0 ? Cp949::cutToBytes(answer, maxBytes) : answer; // as the bound box would
    return true;
}
