#pragma once

class QMessageBox;
class QString;

// The text of a message box, shown as typed. No box grows past what a
// 1024x768 screen holds, nor past the screen it stands on: a text too tall
// for that goes into a scrollable area, with the box's buttons below it
// always in view. A shorter text is the box's own, as Qt lays it out.
void DefineTextoCaixa(QMessageBox &caixa, const QString &texto);
