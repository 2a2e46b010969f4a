#pragma once

#include <QString>

// Puts a line on top of the report of inconsistencies (txtRelatorio) and,
// while the command keeps one, at the end of the report's file
// (common/FicheiroRelatorio.h). Its cost does not grow with the report.
void EscreveRelatorio(const QString &texto);
// Replaces the status caption (lblStatus) by a line break and the text.
void MostraEstado(const QString &texto);
