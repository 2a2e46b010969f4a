#pragma once

#include <QString>

#include <exception>

// Puts a line on top of the report of inconsistencies (txtRelatorio) and,
// while the command keeps one, at the end of the report's file
// (common/FicheiroRelatorio.h). Its cost does not grow with the report.
void EscreveRelatorio(const QString &texto);
// Replaces the status caption (lblStatus) by a line break and the text.
void MostraEstado(const QString &texto);

// The error that ends a command, as one line of the report (the box shows it
// only until the user answers it; the report's file is the record of the
// run): where the command was (the list row as the list shows it, the file
// it copied; empty when at neither) and the error's number and text, the
// staging row among it when a row ended the command.
void RelataErroFinal(const QString &onde, const std::exception &erro);
