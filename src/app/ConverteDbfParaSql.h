#pragma once

#include "db/Esquema.h"
#include "dbase/FicheiroDbf.h"

#include <QString>
#include <vector>

// Copies one source dBase file of the folder txtCaminho into a staging table
// of its own, named as the file in upper case without ".DBF". The name is
// upper-cased in place. Errors reach the caller.
void CopiaFicheiroDbfParaSql(QString &nomeFicheiro);

// The staging table of a file: NumRegisto (identity, key "PRK_" + table),
// CONVERTIDO, then one column per field that has a value to copy, in field order.
DefinicaoTabela DefinicaoTabelaStaging(const QString &tabela, const std::vector<CampoDbf> &campos);
