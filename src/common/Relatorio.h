#pragma once

#include "common/JanelaConversor.h"

#include <QString>
#include <QStringList>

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
// A command that ends before its first row, refused or failed: the words of
// its box are the report's last line too ("Execução Terminada com Erro-> ",
// then where it was, when said), on top of the report's box and at the end of
// the file the command keeps; then the box, over a full bar as under any
// message a command ends with. Whatever stops a command before it starts says
// so here, and so reaches both.
void TerminaAntesDoInicio(const QString &texto, JanelaConversor::Icone icone, const QString &onde = QString());
// A text as one line of the report: its line breaks, blank lines among them, as one blank each.
QString NumaLinha(const QString &texto);

// The report lines of a source row while it converts, held until it ends: a
// row converted again after a question asked outside its unit says its lines
// once. Released (said, in their order) when it ends, unless Descarta.
class RetemRelatorio {
public:
    RetemRelatorio();
    ~RetemRelatorio();
    RetemRelatorio(const RetemRelatorio &) = delete;
    RetemRelatorio &operator=(const RetemRelatorio &) = delete;

    void Liberta();
    void Descarta();

private:
    RetemRelatorio *anterior_;
    QStringList linhas_;
    bool activa_ = true;
    friend void EscreveRelatorio(const QString &texto);
};
