#pragma once

#include "db/ExecucaoOdbc.h"

#include <QString>
#include <cstdint>

class FicheiroDbf;
class Ligacao;

// The text values of a staging copy that a code page of the databases cannot
// hold: the staging database's (1252: the program creates it
// Latin1_General_CI_AS) or the target's. SQL Server changes such a character
// without a word when it stores it (a box-drawing line, a dotless i of DOS
// code page 850 ...); the embedded engine keeps it. Either way each such value
// is named in the report once, with the staging table, its NumRegisto, the
// field and the value, where the consultant can still mend the source row.
class PaginaCodigoCopia {
public:
    // The target's code page is asked of the target itself on SQL Server;
    // the embedded engine stands for a server of code page 1252.
    PaginaCodigoCopia(const Ligacao &staging, const QString &tabela);

    // One text field of the record the file stands on; called for every text
    // field of every record copied, so that the staging row's NumRegisto
    // follows the records (in file order, deleted ones left out).
    void Verifica(const FicheiroDbf &ficheiro, int campo, const QString &valor);

private:
    QString tabela_;
    bool embebida_ = false;
    PaginaServidor staging_;
    PaginaServidor destino_;
    int registoFicheiro_ = 0;
    int32_t numRegisto_ = 0;
};
