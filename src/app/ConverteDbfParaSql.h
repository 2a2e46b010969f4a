#pragma once

#include <QString>

// Copies one source dBase file of the folder txtCaminho into a staging table
// of its own, named as the file in upper case without ".DBF". The name is
// upper-cased in place. Errors reach the caller.
void CopiaFicheiroDbfParaSql(QString &nomeFicheiro);
