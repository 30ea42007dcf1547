#include "ScriptedPrompter.h"

ScriptedPrompter::ScriptedPrompter() { Prompter::install(this); }
ScriptedPrompter::~ScriptedPrompter() { Prompter::install(nullptr); }

void ScriptedPrompter::message(Kind kind, const QString &text, const QString &)
{
    shown << text;
    kinds << kind;
}

bool ScriptedPrompter::question(Kind kind, const QString &text, const QString &)
{
    shown << text;
    kinds << kind;
    return answers.isEmpty() ? false : answers.takeFirst();
}

bool ScriptedPrompter::input(const QString &, const QString &prompt, QString &value)
{
    shown << prompt;
    kinds << Kind::Information;
    if (inputs.isEmpty())
        return false;
    const QString answer = inputs.takeFirst();
    if (answer.isNull())
        return false;
    value = answer;
    return true;
}
