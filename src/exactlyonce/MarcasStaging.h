#pragma once

#include <QStringList>

class Ligacao;

// The staging marks (Convertido) follow the record of conversions, never the
// other way: they commit after it, on another connection, so a crash between
// the two leaves them behind, and each section mends them before it reads.

// Sets the marks of the staging tables to what the record holds for the
// current copy: "S" for a row recorded (by the target rows it wrote, or by a
// record of its own when it wrote none), "N" for any other; only the latter
// when soRepoe (the delete option setting its rows back).
void AcertaMarcas(Ligacao &destino, Ligacao &staging, const QStringList &tabelasStaging, bool soRepoe = false);
