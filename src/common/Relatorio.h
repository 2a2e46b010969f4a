#pragma once

#include <QString>

// Puts a line on top of the report of inconsistencies (txtRelatorio). Its
// cost does not grow with the report.
void EscreveRelatorio(const QString &texto);
// Replaces the status caption (lblStatus) by a line break and the text.
void MostraEstado(const QString &texto);
