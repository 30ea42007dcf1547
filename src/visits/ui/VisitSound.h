#pragma once

#include <QString>

// Voice prompts of the check-in windows. Playing never blocks: the sound is loaded and played
// in the background and outlives the window that started it.
namespace VisitSound {

// Full path of a prompt in the sound folder ("OK.wav", "NO1.wav", ...).
QString path(const QString &fileName);

// Starts the prompt when the file exists and the machine has an audio output. Returns true
// when playing was started.
bool play(const QString &file);

} // namespace VisitSound
