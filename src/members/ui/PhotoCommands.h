#pragma once

#include <QString>
#include <functional>

class QWidget;

// The member screen's three photo buttons: "사진" (import a picture file), "캠" (the capture
// window) and "삭제" (delete after a question).
namespace PhotoCommands {

// Asks for the picture to import; an empty name cancels. Replaceable so tests choose the file.
using FileChooser = std::function<QString(QWidget *parent)>;
void setFileChooser(FileChooser chooser);
void resetFileChooser();

void install();

} // namespace PhotoCommands
