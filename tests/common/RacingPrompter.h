#pragma once

#include "ScriptedPrompter.h"

#include <functional>
#include <utility>

// A prompter that lets another desk act while its first one-line input is open.
class RacingPrompter : public ScriptedPrompter
{
public:
    std::function<void()> whileAsking;
    bool input(const QString &title, const QString &prompt, QString &value, int maxBytes = 0) override
    {
        if (auto race = std::exchange(whileAsking, nullptr))
            race();
        return ScriptedPrompter::input(title, prompt, value, maxBytes);
    }
};
