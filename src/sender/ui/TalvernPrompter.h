#pragma once

#include "core/Prompter.h"

// Talvern's message boxes: modal Qt boxes with Korean buttons. Talvern does not link the
// club's database, so it keeps its own (the main program's one sizes inputs from the schema).
class TalvernPrompter : public Prompter
{
public:
    void message(Kind kind, const QString &text, const QString &title = {}) override;
    bool question(Kind kind, const QString &text, const QString &title = {}) override;
    bool input(const QString &title, const QString &prompt, QString &value, int maxBytes = 0) override;
};
