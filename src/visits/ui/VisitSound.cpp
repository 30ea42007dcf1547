/*
 * Finds and plays the check-in voice prompts. Each play creates a QSoundEffect owned by the
 * application object, so it outlives the window that started it. The effect deletes itself once it
 * stops after loading, or when loading fails.
 */
#include "VisitSound.h"

#include "core/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace VisitSound {

QString path(const QString &fileName)
{
    // No name gives an empty path, which play then refuses.
    if (fileName.isEmpty())
        return {};
    return QDir(Paths::soundDir()).filePath(fileName);
}

bool play(const QString &file)
{
    if (file.isEmpty() || !QFileInfo::exists(file))
        return false;
    // Without an output device QSoundEffect still claims to play; stay silent instead.
    if (QMediaDevices::audioOutputs().isEmpty())
        return false;
    auto *effect = new QSoundEffect(QCoreApplication::instance());
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        // playingChanged also fires when playing starts; only the stop of a loaded effect frees
        // it.
        if (!effect->isPlaying() && effect->status() == QSoundEffect::Ready)
            effect->deleteLater();
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error)
            effect->deleteLater();
    });
    effect->setSource(QUrl::fromLocalFile(file));
    effect->play();
    return true;
}

} // namespace VisitSound
